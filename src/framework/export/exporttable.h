#pragma once
// What a spreadsheet writer needs of a grid: the columns (caption, width, number and date
// formats) and typed cells. Writers pull cells one at a time, so a list of 100 000 rows is
// never copied. The rules both writers share live here too: the cell's text limit, the date
// serials of the 1900 date system, the formats and the widths a column needs.
#include <QString>
#include <QDateTime>
#include <QVariant>

enum class ExportCellKind { Empty, Text, Number, Date };

// How a date cell is shown when its column has no format of its own: the grid shows a
// date-time at midnight as a date, any other as a date and a time with seconds.
enum class ExportDateStyle { Date, DateTime, Time };

struct ExportCell {
    ExportCellKind kind = ExportCellKind::Empty;
    QString text;      // Text
    double number = 0; // Number; Date: the spreadsheet serial (days, the time as the fraction)
    ExportDateStyle dateStyle = ExportDateStyle::Date;
};

struct ExportColumn {
    QString caption;
    double width = 10;     // in characters of the default font
    int decimals = -1;     // numbers: fixed decimals; -1 the general format
    bool thousands = false;// numbers: thousands separator
    QString dateFormat;    // dates: the spreadsheet's format code; empty: by the cell's style
};

class ExportSource {
public:
    virtual ~ExportSource() = default;
    virtual int ColumnCount() const = 0;
    virtual ExportColumn Column(int column) const = 0;
    virtual int RowCount() const = 0;
    virtual ExportCell Cell(int row, int column) const = 0;
};

// The most characters a cell holds (in UTF-16 units, as Excel counts them).
constexpr int ExportMaxCellText = 32767;

// Cuts `text` to the cell limit without splitting a surrogate pair; true when it was cut.
bool CutToCellLimit(QString& text);

// The widest column both formats take, in characters.
constexpr double ExportMaxColumnWidth = 255;

// The serial number of a wall-clock date and time in Excel's 1900 date system (the day count
// Excel itself uses, with its 29 February 1900), or -1 for a date that system cannot hold.
double SpreadsheetSerial(const QDate& date, const QTime& time = QTime(0, 0));
double SpreadsheetSerial(const QDateTime& value);

// The first day all spreadsheet programs count alike: before it Excel counts a 29 February
// 1900 that LibreOffice does not, so earlier dates are written as the grid shows them.
QDate FirstSerialDate();

// True when a value is written as the text the grid shows rather than as a typed cell:
// booleans, and dates before FirstSerialDate().
bool ExportAsShown(const QVariant& value);

// A typed cell from a value as the record set holds it; NaN and the infinities are the texts
// "NaN", "Infinity" and "-Infinity".
ExportCell ExportCellOf(const QVariant& value);
ExportCell ExportTextCell(const QString& text);

// The spreadsheet number format of a column ("0", "#,##0.0", ... or "General").
QString ExportNumberFormat(const ExportColumn& column);

// The decimals and separator a display format (",0", "##,###,##0.00") asks for.
void ExportFormatFromDisplay(const QString& displayFormat, ExportColumn& column);

// The spreadsheet format code of a date-time display pattern ("dd/mm/yyyy hh:nn" gives
// "dd/mm/yyyy hh:mm"); empty for an empty pattern.
QString ExportDateFormat(const QString& displayPattern);

// The format code of a date cell in a column.
QString ExportDateCellFormat(const ExportColumn& column, ExportDateStyle style);

// Keeps, per column, how wide its numbers and dates are once formatted, so that no cell shows
// "###"; the writers ask for each column's width after the last row.
class ExportWidths {
public:
    explicit ExportWidths(const ExportColumn& column) : column_(column) {}
    void Add(const ExportCell& cell);
    // The column's width in characters: the grid's, widened for its values, at most the
    // formats' maximum.
    double Width() const;

private:
    ExportColumn column_;
    double maxAbs_ = 0;
    bool negative_ = false;
    int generalChars_ = 0;  // the widest non-integral value in the general format
    bool dateStyles_[3] = {false, false, false};
};
