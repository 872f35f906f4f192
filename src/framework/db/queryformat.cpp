/*
 * Turns numbers, decimal texts, date-times and plain variants into display text for a given
 * locale. FormatFloat and FormatDecimalText both reduce their input to a sign and a function that
 * yields rounded digits; formatNumber picks the mask section and formatSection lays the digits
 * out, so both follow the same mask rules. Decimal text never passes through a double and so keeps
 * its digits. FormatDateTime walks the pattern piece by piece, and DefaultDisplayText serves
 * values that come without a mask.
 */
#include "framework/db/queryformat.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Splits a mask into its ';' sections, honouring quoted literals.
QStringList sections(const QString& mask)
{
    // Quotes stay in the output because formatSection needs them to tell literals from
    // placeholders. The mask 0;"a;b" gives two sections, and an empty mask gives one empty
    // section, so the first always exists.
    QStringList out;
    QString cur;
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

bool isPlaceholder(QChar c) { return c == u'0' || c == u'#' || c == u'.' || c == u','; }

// Literal text of a mask piece, quotes removed.
QString literal(QStringView piece)
{
    // A quote is closed only by its own kind, so an apostrophe inside double quotes is kept as
    // text.
    QString out;
    QChar quote;
    for (const QChar c : piece) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

// A number to format: its sign, and its digits rounded half away from zero at a number of
// decimals ("1234.50", no sign; "0" when it rounds to nothing).
struct Rounding {
    bool negative = false;
    // A function rather than a string, because the number of decimals is known only once the
    // section has been parsed.
    std::function<QString(int decimals)> digits;
};

QString formatSection(const QString& section, const Rounding& value, const QLocale& locale, bool withSign)
{
    // The placeholder run: from the first to the last placeholder outside quotes.
    qsizetype first = -1, last = -1;
    QChar quote;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        // Points and commas count too, so an unquoted dot in a suffix stretches the run. Text
        // inside the run that is no placeholder is not printed; such a suffix has to be quoted.
        if (isPlaceholder(c)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    QString sign = withSign && value.negative ? locale.negativeSign() : QString();
    if (first < 0) // no digits at all: the mask is all literal
        return sign + literal(section);

    const QString prefix = literal(QStringView(section).left(first));
    const QString suffix = literal(QStringView(section).mid(last + 1));
    const QString run = section.mid(first, last - first + 1);

    const qsizetype point = run.indexOf(u'.');
    const QString intPart = point < 0 ? run : run.left(point);
    const QString decPart = point < 0 ? QString() : run.mid(point + 1);
    // A comma anywhere before the point turns grouping on; its position has no effect.
    const bool grouping = intPart.contains(u',');
    const int minInt = int(intPart.count(u'0'));
    const int minDec = int(decPart.count(u'0'));
    // For #,##0.0## this gives one whole digit at least, one decimal at least and three at most.
    const int maxDec = minDec + int(decPart.count(u'#'));

    // Round half away from zero at the last decimal shown.
    const QString digits = value.digits(maxDec);
    // Judged after rounding: -0.004 under 0.00 gives "0.00", and the sign is cleared below so that
    // no "-0.00" appears.
    const bool zero = std::all_of(digits.begin(), digits.end(), [](QChar c) { return c == u'0' || c == u'.'; });
    QString whole = digits, fraction;
    if (const qsizetype dot = digits.indexOf(u'.'); dot >= 0) {
        whole = digits.left(dot);
        fraction = digits.mid(dot + 1);
    }
    // Digits were made for the longest form, so zeros beyond the required ones go: 1.5 under 0.0##
    // arrives as 1.500 and becomes 1.5.
    while (fraction.size() > minDec && fraction.endsWith(u'0'))
        fraction.chop(1);
    // Without a 0 before the point a lone zero is dropped: 0.5 under #.00 starts at the decimal
    // point.
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(u'0');
    if (grouping && whole.size() > 3) {
        const QString sep = locale.groupSeparator();
        // Works from right to left so that positions still to come stay valid: 1234567 gets a
        // separator at 4, then at 1.
        for (qsizetype pos = whole.size() - 3; pos > 0; pos -= 3)
            whole.insert(pos, sep);
    }
    if (zero)
        sign.clear();
    QString out = sign + prefix + whole;
    if (!fraction.isEmpty())
        out += locale.decimalPoint() + fraction;
    return out + suffix;
}

// The section of the mask for the value ("pos;neg;zero") and the number in it.
QString formatNumber(const QString& mask, const Rounding& value, bool zero, const QLocale& locale)
{
    // Sections are chosen by the value before rounding, so 0.004 does not use the zero section.
    // The negative section prints no sign, as its own literals show it: (0.00) turns -5 into
    // (5.00). A missing or empty section falls back to the first, which adds the sign.
    const QStringList parts = sections(mask);
    if (value.negative && !zero && parts.size() > 1 && !parts.at(1).isEmpty())
        return formatSection(parts.at(1), value, locale, false);
    if (zero && parts.size() > 2 && !parts.at(2).isEmpty())
        return formatSection(parts.at(2), value, locale, false);
    return formatSection(parts.at(0), value, locale, true);
}

// The digits of a decimal text ("-12345.678", "9223372036854775807", "1.5e-07") rounded half
// away from zero at `decimals`, each digit the text's own.
QString roundDecimal(const QString& whole, const QString& fraction, int decimals)
{
    // Whole and kept decimals are joined so that a carry can cross the point. For 9.996 at 2
    // decimals, 999 is followed by a 6, turns into 000 and gets a 1 in front; 1000 is then split
    // into 10.00.
    QString kept = whole + fraction.left(decimals);
    if (fraction.size() < decimals)
        kept += QString(decimals - fraction.size(), u'0');
    if (fraction.size() > decimals && fraction.at(decimals) >= u'5') {
        qsizetype i = kept.size() - 1;
        for (; i >= 0 && kept.at(i) == u'9'; --i)
            kept[i] = u'0';
        if (i >= 0)
            kept[i] = QChar(kept.at(i).unicode() + 1);
        else
            kept.prepend(u'1');
    }
    // Counted from the right, since a carry may have added a digit. An empty whole part, as in .5,
    // is shown as 0 unless a carry filled it.
    const qsizetype wholeDigits = kept.size() - decimals;
    QString out = kept.left(wholeDigits);
    while (out.size() > 1 && out.startsWith(u'0'))
        out.remove(0, 1);
    if (out.isEmpty())
        out = QStringLiteral("0");
    if (decimals > 0)
        out += u'.' + kept.mid(wholeDigits);
    return out;
}

} // namespace

QString FormatFloat(const QString& mask, double value, const QLocale& locale)
{
    if (mask.isEmpty())
        return DefaultDisplayText(value, locale);
    Rounding r;
    r.negative = value < 0;
    const double magnitude = std::fabs(value);
    // Rounding works on the magnitude, so halves go away from zero for both signs: 2.5 and -2.5
    // give the digits 3 at no decimals.
    r.digits = [magnitude](int decimals) {
        const double scale = std::pow(10.0, decimals);
        return QString::number(std::round(magnitude * scale) / scale, 'f', decimals);
    };
    return formatNumber(mask, r, value == 0, locale);
}

QString FormatDecimalText(const QString& mask, const QString& text, const QLocale& locale)
{
    // "NaN", "Infinity", "-Infinity" and anything else that is no decimal are shown as they are.
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+'))
        negative = t.at(i++) == u'-';
    auto digitsFrom = [&](qsizetype from) {
        qsizetype j = from;
        while (j < t.size() && t.at(j) >= u'0' && t.at(j) <= u'9')
            ++j;
        return j;
    };
    qsizetype end = digitsFrom(i);
    QString whole = t.mid(i, end - i), fraction;
    if (end < t.size() && t.at(end) == u'.') {
        const qsizetype fractionEnd = digitsFrom(end + 1);
        fraction = t.mid(end + 1, fractionEnd - end - 1);
        end = fractionEnd;
    }
    // Digits on one side of the point are enough, so ".5" and "5." pass. Otherwise the text goes
    // back untrimmed.
    if (whole.isEmpty() && fraction.isEmpty())
        return text;
    if (end < t.size() && (t.at(end) == u'e' || t.at(end) == u'E')) {
        // Move the point: 1.5e-07 is 0.00000015; 1e+20 is 100000000000000000000.
        bool ok = false;
        const int exponent = t.mid(end + 1).toInt(&ok);
        // The limit bounds how many zeros the shift below can add.
        if (!ok || exponent > 400 || exponent < -400)
            return text;
        end = t.size();
        QString all = whole + fraction;
        // For 1.5e-07 the digits are 15 and the point lands at 1 - 7 = -6, so six zeros go in
        // front and all of it becomes the fraction.
        qsizetype point = whole.size() + exponent;
        if (point < 0) {
            all.prepend(QString(-point, u'0'));
            point = 0;
        } else if (point > all.size()) {
            all += QString(point - all.size(), u'0');
        }
        whole = all.left(point);
        fraction = all.mid(point);
    }
    // Leftover characters, as in "12abc", mean the text is no number.
    if (end != t.size())
        return text;
    const bool zero = std::all_of(whole.begin(), whole.end(), [](QChar c) { return c == u'0'; })
                   && std::all_of(fraction.begin(), fraction.end(), [](QChar c) { return c == u'0'; });
    // Without a mask nothing is rounded or grouped; only leading and trailing zeros go, so
    // -012.340 shows as -12.34 with the locale's signs.
    if (mask.isEmpty()) {
        QString out = (negative && !zero ? locale.negativeSign() : QString()) + roundDecimal(whole, {}, 0);
        while (fraction.endsWith(u'0'))
            fraction.chop(1);
        return fraction.isEmpty() ? out : out + locale.decimalPoint() + fraction;
    }
    Rounding r;
    r.negative = negative;
    // Works on the characters themselves: 1.005 at 2 decimals gives 1.01, with no binary fraction
    // in between.
    r.digits = [whole, fraction](int decimals) { return roundDecimal(whole, fraction, decimals); };
    return formatNumber(mask, r, zero, locale);
}

QString FormatDateTime(const QString& pattern, const QDateTime& value, const QLocale& locale)
{
    // A wall-clock value the local clock skipped (midnight of a daylight-saving day) is not
    // valid as a moment but keeps its date and time: it is shown as written.
    if (!value.date().isValid())
        return QString();
    const QDate date = value.date();
    const QTime time = value.time();
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // Searched in the whole pattern beforehand, because the hour usually comes before the marker
    // that changes it. Hour 0 then shows as 12 and 13 as 1.
    const bool twelveHour = pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
        || pattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    QString out;
    bool afterHour = false; // an "m" that follows an hour is minutes
    ForEachDatePatternPiece(pattern, [&](const DatePatternPiece& piece) {
        const qsizetype len = piece.text.size();
        const QChar lc = piece.letter;
        switch (piece.kind) {
        case DatePatternPiece::Quoted:
        case DatePatternPiece::Other:
            // Leaves afterHour alone, so the colon in hh:mm does not turn the minutes into a
            // month.
            out += piece.text;
            return;
        case DatePatternPiece::AmPm:
            out += time.hour() < 12 ? locale.amText() : locale.pmText();
            return;
        case DatePatternPiece::AP:
            out += time.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            return;
        case DatePatternPiece::Run:
            break;
        }
        if (lc == u'd') {
            if (len == 1) out += QString::number(date.day());
            else if (len == 2) out += two(date.day());
            else if (len == 3) out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            afterHour = false;
        } else if (lc == u'm') {
            // Three or more letters mean a month name even right after an hour.
            if (afterHour && len <= 2) {
                out += len == 1 ? QString::number(time.minute()) : two(time.minute());
            } else if (len == 1) out += QString::number(date.month());
            else if (len == 2) out += two(date.month());
            else if (len == 3) out += locale.monthName(date.month(), QLocale::ShortFormat);
            else out += locale.monthName(date.month(), QLocale::LongFormat);
            afterHour = false;
        } else if (lc == u'y') {
            out += len <= 2 ? two(date.year() % 100) : QString::number(date.year());
            afterHour = false;
        } else if (lc == u'h') {
            int h = time.hour();
            if (twelveHour) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += len == 1 ? QString::number(h) : two(h);
            afterHour = true;
        } else if (lc == u'n') {
            out += len == 1 ? QString::number(time.minute()) : two(time.minute());
            afterHour = false;
        } else if (lc == u's') {
            out += len == 1 ? QString::number(time.second()) : two(time.second());
            afterHour = false;
        } else if (lc == u'z') {
            // 7 milliseconds show as 007 with three letters and as 7 with fewer.
            out += len >= 3 ? QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'))
                            : QString::number(time.msec());
        } else {
            out += piece.text;
        }
    });
    return out;
}

QString DefaultDisplayText(const QVariant& value, const QLocale& locale)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as 0.3.
        QString s = QString::number(value.toDouble(), 'g', 15);
        s.replace(u'.', locale.decimalPoint());
        // Only the leading minus is localised; one in an exponent stays.
        if (s.startsWith(u'-'))
            s.replace(0, 1, locale.negativeSign());
        return s;
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Tests the date alone, so a time skipped by the local clock is still shown.
        if (!dt.date().isValid())
            return QString();
        const QString date = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        // A time of exactly midnight is left out, so such a value looks like a plain date.
        return dt.time() == QTime(0, 0) ? date : date + dt.time().toString(QStringLiteral(" hh:mm:ss"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QByteArray:
        return QStringLiteral("(BLOB)");
    default:
        return value.toString();
    }
}
