#pragma once
// The XLSX writer (libxlsxwriter): one sheet, the captions as the first row, numbers as
// numbers, dates as dates, the columns' widths.
#include <QString>

class ExportSource;

// Raises Error when the file cannot be written.
void WriteXlsx(const QString& fileName, const ExportSource& source);
