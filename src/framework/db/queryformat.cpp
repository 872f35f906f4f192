#include "framework/db/queryformat.h"

#include <QStringList>
#include <cmath>

namespace {

// Splits a mask into its ';' sections, honouring quoted literals.
QStringList sections(const QString& mask)
{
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

QString formatSection(const QString& section, double value, const QLocale& locale, bool withSign)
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
        if (isPlaceholder(c)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    QString sign = withSign && value < 0 ? locale.negativeSign() : QString();
    const double magnitude = std::fabs(value);
    if (first < 0) // no digits at all: the mask is all literal
        return sign + literal(section);

    const QString prefix = literal(QStringView(section).left(first));
    const QString suffix = literal(QStringView(section).mid(last + 1));
    const QString run = section.mid(first, last - first + 1);

    const qsizetype point = run.indexOf(u'.');
    const QString intPart = point < 0 ? run : run.left(point);
    const QString decPart = point < 0 ? QString() : run.mid(point + 1);
    const bool grouping = intPart.contains(u',');
    const int minInt = int(intPart.count(u'0'));
    const int minDec = int(decPart.count(u'0'));
    const int maxDec = minDec + int(decPart.count(u'#'));

    // Round half away from zero at the last decimal shown.
    const double scale = std::pow(10.0, maxDec);
    const double rounded = std::round(magnitude * scale) / scale;
    QString digits = QString::number(rounded, 'f', maxDec);
    QString whole = digits, fraction;
    if (const qsizetype dot = digits.indexOf(u'.'); dot >= 0) {
        whole = digits.left(dot);
        fraction = digits.mid(dot + 1);
    }
    while (fraction.size() > minDec && fraction.endsWith(u'0'))
        fraction.chop(1);
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(u'0');
    if (grouping && whole.size() > 3) {
        const QString sep = locale.groupSeparator();
        for (qsizetype pos = whole.size() - 3; pos > 0; pos -= 3)
            whole.insert(pos, sep);
    }
    if (rounded == 0)
        sign.clear();
    QString out = sign + prefix + whole;
    if (!fraction.isEmpty())
        out += locale.decimalPoint() + fraction;
    return out + suffix;
}

} // namespace

QString FormatFloat(const QString& mask, double value, const QLocale& locale)
{
    if (mask.isEmpty())
        return DefaultDisplayText(value, locale);
    const QStringList parts = sections(mask);
    if (value < 0 && parts.size() > 1 && !parts.at(1).isEmpty())
        return formatSection(parts.at(1), value, locale, false);
    if (value == 0 && parts.size() > 2 && !parts.at(2).isEmpty())
        return formatSection(parts.at(2), value, locale, false);
    return formatSection(parts.at(0), value, locale, true);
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
        QString s = QString::number(value.toDouble(), 'g', 15);
        s.replace(u'.', locale.decimalPoint());
        if (s.startsWith(u'-'))
            s.replace(0, 1, locale.negativeSign());
        return s;
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.date().isValid())
            return QString();
        const QString date = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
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
