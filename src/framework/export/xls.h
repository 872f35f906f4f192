#pragma once
// The XLS writer: a BIFF8 workbook (one sheet, shared strings, numbers, dates with their
// formats, column widths) inside an OLE2 compound file, as Excel 97 and later, LibreOffice
// and xlrd read it.
#include <QByteArray>
#include <QString>

class ExportSource;

// The format's limits: 65 536 rows (the captions take the first) and 256 columns.
constexpr int XlsMaxRows = 65536;
constexpr int XlsMaxColumns = 256;

// The workbook stream alone (without the compound file) and how many cells had a text
// longer than a cell holds and were cut to the limit.
struct XlsStream {
    QByteArray workbook;
    int cutCells = 0;
};

// Raises Error when the source does not fit the format.
XlsStream XlsWorkbookStream(const ExportSource& source);

// Returns how many cells were cut (as above). Raises Error when the source does not fit the
// format (nothing is written then) or the file cannot be written.
int WriteXls(const QString& fileName, const ExportSource& source);
