#include "framework/export/exporttable.h"

#include "framework/db/queryformat.h"

#include <QDateTime>
#include <cmath>
#include <xlsxwriter.h>

bool CutToCellLimit(QString& text)
{
    if (text.size() <= ExportMaxCellText)
        return false;
    qsizetype keep = ExportMaxCellText;
    if (text.at(keep - 1).isHighSurrogate())
        --keep;  // the pair's second half lies past the limit: the whole character goes
    text.truncate(keep);
    return true;
}

double SpreadsheetSerial(const QDate& date, const QTime& time)
{
    if (!date.isValid() || date < QDate(1900, 1, 1) || date > QDate(9999, 12, 31))
        return -1;
    // libxlsxwriter's own conversion: Excel's day count, with its 29 February 1900.
    lxw_datetime dt{date.year(), date.month(), date.day(), 0, 0, 0};
    if (time.isValid()) {
        dt.hour = time.hour();
        dt.min = time.minute();
        dt.sec = time.second() + time.msec() / 1000.0;
    }
    return lxw_datetime_to_excel_datetime(&dt);
}

double SpreadsheetSerial(const QDateTime& value)
{
    // The record set's date-times are wall-clock values: count them as written, also on a
    // day whose midnight the local clock skipped (such a value keeps its date and 00:00).
    return SpreadsheetSerial(value.date(), value.time());
}

QDate FirstSerialDate()
{
    return QDate(1900, 3, 1);
}

namespace {

bool serialDate(const QDate& date)
{
    return date.isValid() && date >= FirstSerialDate() && date <= QDate(9999, 12, 31);
}

} // namespace

bool ExportAsShown(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return true;
    case QMetaType::QDate:
        return !value.isNull() && !serialDate(value.toDate());
    case QMetaType::QDateTime:
        return !value.isNull() && !serialDate(value.toDateTime().date());
    default:
        return false;
    }
}

ExportCell ExportTextCell(const QString& text)
{
    ExportCell cell;
    cell.text = text;
    cell.kind = text.isEmpty() ? ExportCellKind::Empty : ExportCellKind::Text;
    return cell;
}

ExportCell ExportCellOf(const QVariant& value)
{
    ExportCell cell;
    if (!value.isValid() || value.isNull())
        return cell;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        cell.number = value.toDouble();
        // NaN and the infinities (numeric and float8 hold them) are no spreadsheet number:
        // they go as PostgreSQL writes them, a text every reader takes.
        if (std::isnan(cell.number))
            return ExportTextCell(QStringLiteral("NaN"));
        if (std::isinf(cell.number))
            return ExportTextCell(cell.number > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
        cell.kind = ExportCellKind::Number;
        return cell;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!serialDate(dt.date()))
            break;
        cell.kind = ExportCellKind::Date;
        cell.number = SpreadsheetSerial(dt);
        cell.dateStyle = dt.time() == QTime(0, 0) ? ExportDateStyle::Date : ExportDateStyle::DateTime;
        return cell;
    }
    case QMetaType::QDate:
        // A date alone is a whole day, never the first hour the local clock had that day.
        if (!serialDate(value.toDate()))
            break;
        cell.kind = ExportCellKind::Date;
        cell.number = SpreadsheetSerial(value.toDate());
        return cell;
    case QMetaType::QTime: {
        const QTime time = value.toTime();
        if (!time.isValid())
            break;
        cell.kind = ExportCellKind::Date;
        cell.number = time.msecsSinceStartOfDay() / 86400000.0;
        cell.dateStyle = ExportDateStyle::Time;
        return cell;
    }
    default:
        break;
    }
    return ExportTextCell(value.toString());
}

QString ExportNumberFormat(const ExportColumn& column)
{
    if (column.decimals < 0)
        return column.thousands ? QStringLiteral("#,##0") : QStringLiteral("General");
    QString format = column.thousands ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (column.decimals > 0)
        format += QLatin1Char('.') + QString(column.decimals, QLatin1Char('0'));
    return format;
}

void ExportFormatFromDisplay(const QString& displayFormat, ExportColumn& column)
{
    if (displayFormat.isEmpty())
        return;
    column.thousands = displayFormat.contains(QLatin1Char(','));
    const int dot = displayFormat.indexOf(QLatin1Char('.'));
    column.decimals = dot < 0 ? 0 : int(displayFormat.size() - dot - 1);
}

QString ExportDateFormat(const QString& pattern)
{
    // The display patterns write minutes as "nn" (or "mm" after an hour, as the spreadsheet
    // does) and milliseconds as "zzz"; other letters are literal there and are escaped here.
    QString out;
    ForEachDatePatternPiece(pattern, [&](const DatePatternPiece& piece) {
        const qsizetype len = piece.text.size();
        const QChar lc = piece.letter;
        switch (piece.kind) {
        case DatePatternPiece::Quoted:
            if (!piece.text.isEmpty()) {
                out += QLatin1Char('"');
                out += piece.text;
                out += QLatin1Char('"');
            }
            break;
        case DatePatternPiece::AmPm:
            out += QStringLiteral("AM/PM");
            break;
        case DatePatternPiece::AP:
            out += QStringLiteral("A/P");
            break;
        case DatePatternPiece::Run:
            if (lc == u'd' || lc == u'm' || lc == u'y' || lc == u'h' || lc == u's')
                out += QString(len, lc);
            else if (lc == u'n')
                out += QString(qMin<qsizetype>(len, 2), u'm');
            else if (lc == u'z')
                out += QString(len >= 3 ? 3 : 1, u'0');
            else
                for (QChar c : piece.text)
                    out += QLatin1Char('\\') + c;
            break;
        case DatePatternPiece::Other:
            if (piece.text == u"\\")
                out += QLatin1Char('\\');
            out += piece.text;
            break;
        }
    });
    return out;
}

QString ExportDateCellFormat(const ExportColumn& column, ExportDateStyle style)
{
    if (!column.dateFormat.isEmpty())
        return column.dateFormat;
    switch (style) {
    case ExportDateStyle::Date:
        return QStringLiteral("dd/mm/yyyy");
    case ExportDateStyle::DateTime:
        return QStringLiteral("dd/mm/yyyy hh:mm:ss");
    case ExportDateStyle::Time:
        return QStringLiteral("hh:mm:ss");
    }
    return {};
}

namespace {

// The characters a date format shows: month and day names at their longest.
int dateChars(const QString& format)
{
    int chars = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) {
            ++chars;
            continue;
        }
        if (c == u'\\')
            continue;
        if (c == u'm' || c == u'd') {
            qsizetype run = 1;
            while (i + run < format.size() && format.at(i + run) == c)
                ++run;
            chars += run >= 4 ? 13 : int(run == 3 ? 3 : 2);
            i += run - 1;
            continue;
        }
        if (format.mid(i, 5) == QLatin1String("AM/PM")) {
            chars += 2;
            i += 4;
            continue;
        }
        ++chars;
    }
    return chars;
}

int integerDigits(double absValue)
{
    return absValue < 10 ? 1 : int(std::floor(std::log10(absValue))) + 1;
}

} // namespace

void ExportWidths::Add(const ExportCell& cell)
{
    if (cell.kind == ExportCellKind::Number) {
        const double a = std::fabs(cell.number);
        if (a > maxAbs_)
            maxAbs_ = a;
        if (cell.number < 0)
            negative_ = true;
        if (column_.decimals < 0 && !column_.thousands && a < 1e11 && a != std::floor(a)) {
            // The general format shows up to 11 characters of a fraction.
            const int chars = int(qMin<qsizetype>(QString::number(a, 'g', 10).size(), 11));
            if (chars > generalChars_)
                generalChars_ = chars;
        }
    } else if (cell.kind == ExportCellKind::Date) {
        dateStyles_[int(cell.dateStyle)] = true;
    }
}

double ExportWidths::Width() const
{
    int chars = 0;
    if (maxAbs_ > 0 || negative_) {
        const int digits = integerDigits(std::round(maxAbs_));
        if (column_.decimals < 0 && !column_.thousands) {
            // General: integers up to 11 digits in full, larger ones in scientific notation.
            chars = qMax(digits <= 11 ? digits : 11, generalChars_);
        } else {
            chars = digits + (column_.thousands ? (digits - 1) / 3 : 0);
            if (column_.decimals > 0)
                chars += column_.decimals + 1;
        }
        if (negative_)
            ++chars;
    }
    for (int s = 0; s < 3; ++s)
        if (dateStyles_[s])
            chars = qMax(chars, dateChars(ExportDateCellFormat(column_, ExportDateStyle(s))));
    // One character more than the value: the cell keeps a margin on each side.
    const double needed = chars > 0 ? chars + 1 : 0;
    return qBound(1.0, qMax(column_.width, needed), ExportMaxColumnWidth);
}
