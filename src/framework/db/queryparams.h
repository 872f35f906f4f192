#pragma once
// Named parameters of a statement text (":NAME", or ':"Any Name"' for names with blanks and
// accents). The text is rewritten with PostgreSQL's positional markers ($1, $2 ...): every
// occurrence of one name shares one marker, so one value serves them all.
#include <QString>
#include <QStringList>

struct ParsedStatement {
    QString text;        // the statement with $n in place of the parameters
    QStringList names;   // distinct names, in order of first occurrence, as written
    QStringList keys;    // the same names folded for case-insensitive look-up
};

// Parameters are not looked for inside quoted strings, quoted identifiers or comments;
// "::" (a cast) and ":=" are left alone.
ParsedStatement ParseStatement(const QString& text);

// The look-up key of a parameter or field name (case-insensitive, accents kept).
inline QString NameKey(const QString& name) { return name.toCaseFolded(); }

// True when the text holds nothing but blanks and comments (such a statement is not sent).
bool IsBlankStatement(const QString& text);
