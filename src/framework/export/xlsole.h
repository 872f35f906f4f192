#pragma once
// The OLE2 compound file around a BIFF8 workbook stream: 512-byte sectors, one stream named
// "Workbook" under the root, a FAT (and DIFAT sectors once the FAT outgrows the header's 109
// entries). The stream must be at least 4096 bytes so that it lives in regular sectors and
// not in the mini-stream; WriteCompoundFile pads it.
#include <QByteArray>
#include <QString>

// The whole file for a workbook stream.
QByteArray CompoundFileOf(QByteArray workbook);

// Writes it; raises Error when the file cannot be written.
void WriteCompoundFile(const QString& fileName, const QByteArray& workbook);
