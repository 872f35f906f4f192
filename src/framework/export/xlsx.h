#pragma once
// The XLSX writer (libxlsxwriter): one sheet, the captions as the first row, numbers as
// numbers, dates and times with the grid's formats, the columns' widths.
#include <QString>

class ExportSource;

// Returns how many cells had a text longer than a cell holds and were cut to the limit.
// Raises Error when the file cannot be written.
int WriteXlsx(const QString& fileName, const ExportSource& source);

// A cell's text as the sheet's XML holds it before libxlsxwriter's own escaping: a literal
// "_xHHHH_" keeps its underscore ("_x005F_xHHHH_"), U+FFFE and U+FFFF become "_xFFFE_" and
// "_xFFFF_".
QString XlsxCellText(const QString& text);
