#pragma once
// Display formats of record-set fields, written as the forms write them: number masks
// (",0", "##,###,##0.00", "###,##0.0", "0.000", sections "pos;neg;zero") and date-time
// patterns ("dd/mm/yyyy hh:nn:ss", where "nn" and an "mm" after an hour are minutes).
// Numbers use the separators of the given locale (the workstation's by default).
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

QString FormatFloat(const QString& mask, double value, const QLocale& locale = QLocale());
QString FormatDateTime(const QString& pattern, const QDateTime& value, const QLocale& locale = QLocale());

// How a value is shown when its field has no display format: numbers in general notation
// with the locale's decimal point and no grouping, dates as dd/mm/yyyy with the time of day
// unless it is midnight.
QString DefaultDisplayText(const QVariant& value, const QLocale& locale = QLocale());
