#pragma once
// Display formats of record-set fields, written as the forms write them: number masks
// (",0", "##,###,##0.00", "###,##0.0", "0.000", sections "pos;neg;zero") and date-time
// patterns ("dd/mm/yyyy hh:nn:ss", where "nn" and an "mm" after an hour are minutes).
// Numbers use the separators of the given locale (the workstation's by default).
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

// One piece of a date-time pattern: a quoted literal (its text without the quotes), "am/pm",
// "a/p", a run of one letter in either case (its lower-case letter and length), or any other
// character.
struct DatePatternPiece {
    enum Kind { Quoted, AmPm, AP, Run, Other } kind;
    QStringView text;
    QChar letter;  // Run: lower case
};

// Calls `piece(const DatePatternPiece&)` for each piece of `pattern` in order.
template <class Piece>
void ForEachDatePatternPiece(QStringView p, Piece&& piece)
{
    const qsizetype n = p.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = p.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype end = p.indexOf(c, i + 1);
            piece(DatePatternPiece{DatePatternPiece::Quoted, p.mid(i + 1, (end < 0 ? n : end) - i - 1), {}});
            i = end < 0 ? n : end + 1;
        } else if (p.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            piece(DatePatternPiece{DatePatternPiece::AmPm, p.mid(i, 5), {}});
            i += 5;
        } else if (p.mid(i, 3).compare(u"a/p", Qt::CaseInsensitive) == 0) {
            piece(DatePatternPiece{DatePatternPiece::AP, p.mid(i, 3), {}});
            i += 3;
        } else if (c.isLetter()) {
            const QChar lc = c.toLower();
            qsizetype j = i + 1;
            while (j < n && p.at(j).toLower() == lc)
                ++j;
            piece(DatePatternPiece{DatePatternPiece::Run, p.mid(i, j - i), lc});
            i = j;
        } else {
            piece(DatePatternPiece{DatePatternPiece::Other, p.mid(i, 1), {}});
            ++i;
        }
    }
}

QString FormatFloat(const QString& mask, double value, const QLocale& locale = QLocale());
// The same for a number given by its decimal text ("9223372036854775807", a numeric's
// "-12345678901234567890.125", "1e+20"): every digit shown is the text's own, rounded half
// away from zero where the mask has fewer decimals; no double in between. An empty mask
// shows the number in full without grouping; a text that is no number ("NaN", "Infinity")
// is shown as it is.
QString FormatDecimalText(const QString& mask, const QString& text, const QLocale& locale = QLocale());
QString FormatDateTime(const QString& pattern, const QDateTime& value, const QLocale& locale = QLocale());

// How a value is shown when its field has no display format: numbers in general notation
// with the locale's decimal point and no grouping, dates as dd/mm/yyyy with the time of day
// unless it is midnight.
QString DefaultDisplayText(const QVariant& value, const QLocale& locale = QLocale());
