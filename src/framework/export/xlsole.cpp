/*
 * Wraps a finished workbook stream in a compound file built whole in memory, then saves it. The
 * sector counts are settled first, because each later offset depends on them: after the header
 * come the stream, the directory, the FAT and any DIFAT sectors, in that order. A zeroed buffer of
 * the final size is then filled in place, and saving starts only once it is complete.
 */
#include "framework/export/xlsole.h"

#include "framework/db/errors.h"

#include <QDir>
#include <QSaveFile>
#include <QtEndian>
#include <cstring>

namespace {

constexpr int kSector = 512;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kDifSect = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kMiniCutoff = 4096;
constexpr int kHeaderDifat = 109;
constexpr int kPerFat = kSector / 4;         // 128
constexpr int kPerDifat = kSector / 4 - 1;   // 127 and the next-sector link

void put16(char* p, quint16 v) { qToLittleEndian(v, p); }
void put32(char* p, quint32 v) { qToLittleEndian(v, p); }

// Fills one 128-byte entry at `e`, which the caller must have room for. The stored name length is
// in bytes and counts the terminating zero: "Workbook" gives 2 * (8 + 1) = 18.
void directoryEntry(char* e, const QString& name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    std::memset(e, 0, 128);
    for (int i = 0; i < name.size(); ++i)
        put16(e + 2 * i, name.at(i).unicode());
    put16(e + 64, quint16(2 * (name.size() + 1)));
    e[66] = char(type);
    e[67] = 1;  // black
    put32(e + 68, kNoStream);
    put32(e + 72, kNoStream);
    put32(e + 76, child);
    put32(e + 116, start);
    put32(e + 120, size);
}

} // namespace

QByteArray CompoundFileOf(QByteArray workbook)
{
    // The padding counts as part of the stream: `streamSize` is taken after it, so 100 bytes are
    // recorded as 4096 and fill 8 sectors.
    if (workbook.size() < kMiniCutoff)
        workbook.append(QByteArray(kMiniCutoff - workbook.size(), '\0'));
    const quint32 streamSize = quint32(workbook.size());
    const int streamSectors = (workbook.size() + kSector - 1) / kSector;
    const int dirSectors = 1;  // root, Workbook and two unused entries

    // The FAT also maps its own sectors and the DIFAT's, so its size is found by repetition. With
    // 127 stream sectors, one FAT sector gives 129 sectors to map, which needs two; two give 130,
    // which still fit. The count only grows, so the loop ends.
    int fatSectors = 1, difatSectors = 0;
    for (;;) {
        difatSectors = fatSectors > kHeaderDifat ? (fatSectors - kHeaderDifat + kPerDifat - 1) / kPerDifat : 0;
        const int needed = (streamSectors + dirSectors + fatSectors + difatSectors + kPerFat - 1) / kPerFat;
        if (needed <= fatSectors)
            break;
        fatSectors = needed;
    }
    const quint32 dirStart = quint32(streamSectors);
    const quint32 fatStart = dirStart + dirSectors;
    const quint32 difatStart = fatStart + quint32(fatSectors);
    const int totalSectors = streamSectors + dirSectors + fatSectors + difatSectors;

    // The extra sector is the header. The zero fill also pads the stream's last sector.
    QByteArray out(kSector * (1 + totalSectors), '\0');
    char* h = out.data();
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(h, signature, 8);
    put16(h + 24, 0x003E);  // minor version
    put16(h + 26, 0x0003);  // major version 3: 512-byte sectors
    put16(h + 28, 0xFFFE);  // little endian
    put16(h + 30, 9);       // sector shift
    put16(h + 32, 6);       // mini sector shift
    put32(h + 44, quint32(fatSectors));
    put32(h + 48, dirStart);
    put32(h + 56, kMiniCutoff);
    put32(h + 60, kEndOfChain);  // no mini FAT
    put32(h + 64, 0);
    put32(h + 68, difatSectors ? difatStart : kEndOfChain);
    put32(h + 72, quint32(difatSectors));
    for (int i = 0; i < kHeaderDifat; ++i)
        put32(h + 76 + 4 * i, i < fatSectors ? fatStart + quint32(i) : kFree);

    auto sector = [&](quint32 n) { return out.data() + kSector * (1 + qsizetype(n)); };
    std::memcpy(sector(0), workbook.constData(), size_t(workbook.size()));

    char* dir = sector(dirStart);
    directoryEntry(dir, QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    directoryEntry(dir + 128, QStringLiteral("Workbook"), 2, kNoStream, 0, streamSize);
    // Unused entries keep type 0, but their links must be set: a zero would point to entry 0, the
    // root.
    for (int i = 2; i < 4; ++i) {
        char* e = dir + 128 * i;
        put32(e + 68, kNoStream);
        put32(e + 72, kNoStream);
        put32(e + 76, kNoStream);
    }

    auto setFat = [&](quint32 index, quint32 value) {
        put32(sector(fatStart + index / kPerFat) + 4 * (index % kPerFat), value);
    };
    // Runs before the chains are set: entries past the last sector must read as free, while a zero
    // would link to sector 0.
    for (int i = 0; i < fatSectors * kPerFat; ++i)
        setFat(quint32(i), kFree);
    for (int i = 0; i < streamSectors; ++i)
        setFat(quint32(i), i + 1 < streamSectors ? quint32(i + 1) : kEndOfChain);
    setFat(dirStart, kEndOfChain);
    for (int i = 0; i < fatSectors; ++i)
        setFat(fatStart + quint32(i), kFatSect);
    for (int i = 0; i < difatSectors; ++i)
        setFat(difatStart + quint32(i), kDifSect);

    // FAT sectors past the header's 109 are listed in the DIFAT chain.
    for (int d = 0; d < difatSectors; ++d) {
        char* s = sector(difatStart + quint32(d));
        // The first DIFAT sector continues at FAT sector 109, the second at 236.
        for (int i = 0; i < kPerDifat; ++i) {
            const int fat = kHeaderDifat + d * kPerDifat + i;
            put32(s + 4 * i, fat < fatSectors ? fatStart + quint32(fat) : kFree);
        }
        put32(s + 4 * kPerDifat, d + 1 < difatSectors ? difatStart + quint32(d + 1) : kEndOfChain);
    }
    return out;
}

void WriteCompoundFile(const QString& fileName, const QByteArray& workbook)
{
    QSaveFile file(fileName);
    // QSaveFile replaces the target only at commit, so a failure at any of the three steps leaves
    // an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(CompoundFileOf(workbook)) < 0 || !file.commit())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                        .arg(QDir::toNativeSeparators(fileName), file.errorString()));
}
