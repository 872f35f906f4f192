#pragma once
// The XLSX writer (libxlsxwriter): one sheet, the captions as the first row, numbers as
// numbers, dates and times with the grid's formats, the columns' widths.
#include <QString>

class ExportSource;

// Returns how many cells had a text longer than a cell holds and were cut to the limit.
// Raises Error when the file cannot be written.
int WriteXlsx(const QString& fileName, const ExportSource& source);
