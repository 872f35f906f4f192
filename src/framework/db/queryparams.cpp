/*
 * Rewrites named parameters into numbered markers in one left-to-right pass, and tells whether a
 * text holds anything to run. The skip helpers take the index where a run starts and return the
 * index just past it, or the text's size when the run is never closed. ParseStatement copies such
 * runs unchanged, so a colon inside them is not read as a parameter; IsBlankStatement needs just
 * the two comment helpers. No state is kept between calls.
 */
#include "framework/db/queryparams.h"

#include <QHash>

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// Index just past a quoted run that starts at i (the opening quote), doubled quotes included.
qsizetype skipQuoted(const QString& s, qsizetype i, QChar quote)
{
    const qsizetype n = s.size();
    ++i;
    while (i < n) {
        if (s.at(i) == quote) {
            // A doubled quote is part of the content: 'it''s' is one run of seven characters, not
            // two.
            if (i + 1 < n && s.at(i + 1) == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return n;
}

qsizetype skipBlockComment(const QString& s, qsizetype i)
{
    const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
    return end < 0 ? s.size() : end + 2;
}

// A dollar-quoted string ($$...$$ or $tag$...$tag$) starting at i; i itself when there is none.
qsizetype skipDollarQuoted(const QString& s, qsizetype i)
{
    qsizetype j = i + 1;
    // A tag cannot start with a digit, so $1 is not taken for an opening. In "$a$x$a$" j stops at
    // 2, the tag is "$a$", its next occurrence is at 4 and the result is 7.
    while (j < s.size() && (s.at(j).isLetterOrNumber() || s.at(j) == u'_') && !s.at(i + 1).isDigit())
        ++j;
    if (j >= s.size() || s.at(j) != u'$')
        return i;
    const QString tag = s.mid(i, j - i + 1);
    const qsizetype end = s.indexOf(tag, j + 1);
    return end < 0 ? s.size() : end + tag.size();
}

qsizetype skipLineComment(const QString& s, qsizetype i)
{
    const qsizetype end = s.indexOf(u'\n', i);
    return end < 0 ? s.size() : end + 1;
}

} // namespace

ParsedStatement ParseStatement(const QString& text)
{
    ParsedStatement out;
    QHash<QString, int> numbers;
    const qsizetype n = text.size();
    out.text.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype j = skipQuoted(text, i, c);
            out.text += QStringView(text).mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && text.at(i + 1) == u'*') {
            const qsizetype j = skipBlockComment(text, i);
            out.text += QStringView(text).mid(i, j - i);
            i = j;
        } else if (c == u'-' && i + 1 < n && text.at(i + 1) == u'-') {
            const qsizetype j = skipLineComment(text, i);
            out.text += QStringView(text).mid(i, j - i);
            i = j;
        } else if (c == u'$' && skipDollarQuoted(text, i) != i) {
            const qsizetype j = skipDollarQuoted(text, i);
            out.text += QStringView(text).mid(i, j - i);
            i = j;
        } else if (c == u':' && i + 1 < n && (text.at(i + 1) == u':' || text.at(i + 1) == u'=')) {
            out.text += QStringView(text).mid(i, 2);
            i += 2;
        } else if (c == u':' && i + 1 < n
                   && (isNameStart(text.at(i + 1)) || text.at(i + 1).isDigit()
                       || text.at(i + 1) == u'"')) {
            QString name;
            qsizetype j = i + 1;
            if (text.at(j) == u'"') {
                const qsizetype end = skipQuoted(text, j, u'"');
                name = text.mid(j + 1, end - j - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
                j = end;
            } else {
                while (j < n && isNameChar(text.at(j)))
                    ++j;
                name = text.mid(i + 1, j - i - 1);
            }
            const QString key = NameKey(name);
            auto it = numbers.find(key);
            if (it == numbers.end()) {
                // The number is the name's position in the list plus one, taken before it is
                // appended, so names, keys and markers stay aligned. ":a + :B + :A" becomes "$1 +
                // $2 + $1", with names a and B.
                it = numbers.insert(key, int(out.names.size()) + 1);
                out.names << name;
                out.keys << key;
            }
            out.text += QLatin1Char('$') + QString::number(it.value());
            i = j;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

bool IsBlankStatement(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        // Semicolons count as blank too, so ";;" and an empty text both give true.
        if (c.isSpace() || c == u';') {
            ++i;
        } else if (c == u'/' && i + 1 < n && text.at(i + 1) == u'*') {
            i = skipBlockComment(text, i);
        } else if (c == u'-' && i + 1 < n && text.at(i + 1) == u'-') {
            i = skipLineComment(text, i);
        } else {
            return false;
        }
    }
    return true;
}
