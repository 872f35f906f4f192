#include "framework/export/exporttable.h"

#include <QDateTime>
#include <QTimeZone>

double SpreadsheetSerial(const QDateTime& value)
{
    // The record set's date-times are local wall-clock values: count them as written.
    static const QDate epoch(1899, 12, 30);
    const qint64 days = epoch.daysTo(value.date());
    const double seconds = value.time().msecsSinceStartOfDay() / 1000.0;
    return double(days) + seconds / 86400.0;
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
        cell.kind = ExportCellKind::Number;
        cell.number = value.toDouble();
        return cell;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        cell.kind = ExportCellKind::Date;
        cell.number = SpreadsheetSerial(dt);
        cell.hasTime = dt.time().msecsSinceStartOfDay() != 0;
        return cell;
    }
    case QMetaType::QDate:
        cell.kind = ExportCellKind::Date;
        cell.number = SpreadsheetSerial(value.toDate().startOfDay());
        return cell;
    default:
        break;
    }
    cell.text = value.toString();
    cell.kind = cell.text.isEmpty() ? ExportCellKind::Empty : ExportCellKind::Text;
    return cell;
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
