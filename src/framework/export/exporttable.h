#pragma once
// What a spreadsheet writer needs of a grid: the columns (caption, width, number format) and
// typed cells. Writers pull cells one at a time, so a list of 100 000 rows is never copied.
#include <QString>
#include <QVariant>

enum class ExportCellKind { Empty, Text, Number, Date };

struct ExportCell {
    ExportCellKind kind = ExportCellKind::Empty;
    QString text;      // Text
    double number = 0; // Number; Date: days since 1899-12-30 (the spreadsheet serial)
    bool hasTime = false;  // Date: a time of day other than midnight
};

struct ExportColumn {
    QString caption;
    double width = 10;     // in characters of the default font
    int decimals = -1;     // numbers: fixed decimals; -1 the general format
    bool thousands = false;// numbers: thousands separator
};

class ExportSource {
public:
    virtual ~ExportSource() = default;
    virtual int ColumnCount() const = 0;
    virtual ExportColumn Column(int column) const = 0;
    virtual int RowCount() const = 0;
    virtual ExportCell Cell(int row, int column) const = 0;
};

// The serial number of a date-time in the 1900 date system.
double SpreadsheetSerial(const QDateTime& value);

// A typed cell from a value as the record set holds it.
ExportCell ExportCellOf(const QVariant& value);

// The spreadsheet number format of a column ("0", "#,##0.0", ... or "General").
QString ExportNumberFormat(const ExportColumn& column);

// The decimals and separator a display format (",0", "##,###,##0.00") asks for.
void ExportFormatFromDisplay(const QString& displayFormat, ExportColumn& column);
