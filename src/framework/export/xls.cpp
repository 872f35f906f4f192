#include "framework/export/xls.h"

#include "framework/db/errors.h"
#include "framework/export/exporttable.h"
#include "framework/export/xlsole.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QtEndian>
#include <cstring>

namespace {

constexpr int kMaxRecordData = 8224;  // longer data goes on in CONTINUE records
constexpr int kMaxCellText = 32767;

// Appends little-endian values to a record body.
class Body {
public:
    QByteArray data;
    Body& u8(quint8 v)
    {
        data.append(char(v));
        return *this;
    }
    Body& u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
        return *this;
    }
    Body& u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
        return *this;
    }
    Body& f64(double v)
    {
        char b[8];
        std::memcpy(b, &v, 8);  // IEEE 754, little endian on every platform we build for
        data.append(b, 8);
        return *this;
    }
    // XLUnicodeString: 16-bit length, flags (always UTF-16), characters.
    Body& unicode16(const QString& s)
    {
        u16(quint16(s.size())).u8(0x01);
        chars(s);
        return *this;
    }
    // ShortXLUnicodeString: 8-bit length.
    Body& unicode8(const QString& s)
    {
        u8(quint8(s.size())).u8(0x01);
        chars(s);
        return *this;
    }
    void chars(QStringView s)
    {
        for (QChar c : s)
            u16(c.unicode());
    }
};

void record(QByteArray& out, quint16 id, const QByteArray& body)
{
    char h[4];
    qToLittleEndian(id, h);
    qToLittleEndian(quint16(body.size()), h + 2);
    out.append(h, 4);
    out.append(body);
}

QByteArray bof(quint16 type)
{
    Body b;
    b.u16(0x0600).u16(type).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x00000006);
    return b.data;
}

QByteArray font(bool bold)
{
    Body b;
    b.u16(200).u16(0).u16(0x7FFF).u16(bold ? 700 : 400).u16(0).u8(0).u8(0).u8(0).u8(0);
    b.unicode8(QStringLiteral("Arial"));
    return b.data;
}

QByteArray xf(quint16 fontIndex, quint16 formatIndex, bool style)
{
    Body b;
    b.u16(fontIndex).u16(formatIndex);
    b.u16(style ? 0xFFF5 : 0x0001);  // style XF with no parent / locked cell XF under style 0
    b.u8(0x20).u8(0).u8(0);          // bottom-aligned, no rotation, no indent
    b.u8(style ? 0xF4 : 0xFC);       // the attribute groups this XF sets
    b.u32(0).u32(0).u16(0x20C0);     // no borders, automatic pattern colours
    return b.data;
}

// The shared-string table, split into CONTINUE records where it outgrows one record: a
// string's header never splits; a string split across records starts the next record with
// its flags byte again.
void sharedStrings(QByteArray& out, const QStringList& strings, quint32 total)
{
    Body rec;
    quint16 id = 0x00FC;
    rec.u32(total).u32(quint32(strings.size()));
    auto flush = [&] {
        record(out, id, rec.data);
        rec.data.clear();
        id = 0x003C;
    };
    for (const QString& s : strings) {
        if (rec.data.size() + 3 + (s.isEmpty() ? 0 : 2) > kMaxRecordData)
            flush();
        rec.u16(quint16(s.size())).u8(0x01);
        qsizetype pos = 0;
        while (pos < s.size()) {
            qsizetype room = (kMaxRecordData - rec.data.size()) / 2;
            if (room == 0) {
                flush();
                rec.u8(0x01);
                room = (kMaxRecordData - 1) / 2;
            }
            const qsizetype n = qMin(room, s.size() - pos);
            rec.chars(QStringView(s).mid(pos, n));
            pos += n;
        }
    }
    flush();
}

} // namespace

QByteArray XlsWorkbookStream(const ExportSource& source)
{
    const int columns = source.ColumnCount();
    const int rows = source.RowCount();
    if (rows + 1 > XlsMaxRows)
        throw Error(QStringLiteral("O formato XLS comporta no máximo %1 linhas de dados e o grid tem %2. "
                                   "Exporte em XLSX.")
                        .arg(QLocale(QStringLiteral("pt_BR")).toString(XlsMaxRows - 1),
                             QLocale(QStringLiteral("pt_BR")).toString(rows)));
    if (columns > XlsMaxColumns)
        throw Error(QStringLiteral("O formato XLS comporta no máximo %1 colunas e o grid tem %2. Exporte em XLSX.")
                        .arg(XlsMaxColumns)
                        .arg(columns));

    // Formats: 164 and 165 for dates, then one per distinct number format of the columns.
    const quint16 xfHeader = 16, xfDate = 17, xfDateTime = 18;
    QStringList customFormats{QStringLiteral("dd/mm/yyyy"), QStringLiteral("dd/mm/yyyy hh:mm")};
    QList<quint16> numberXf(columns, 15);
    QList<QPair<quint16, quint16>> extraXf;  // (format, xf)
    QList<ExportColumn> columnInfo;
    for (int c = 0; c < columns; ++c) {
        columnInfo << source.Column(c);
        const QString nf = ExportNumberFormat(columnInfo.last());
        if (nf == QLatin1String("General"))
            continue;
        int at = int(customFormats.indexOf(nf));
        if (at < 0) {
            customFormats << nf;
            at = int(customFormats.size()) - 1;
        }
        const quint16 fmt = quint16(164 + at);
        quint16 index = 0;
        for (const auto& e : extraXf)
            if (e.first == fmt)
                index = e.second;
        if (!index) {
            index = quint16(19 + extraXf.size());
            extraXf << qMakePair(fmt, index);
        }
        numberXf[c] = index;
    }

    // The sheet first: its strings fill the shared-string table.
    QHash<QString, quint32> stringIndex;
    QStringList strings;
    quint32 stringCells = 0;
    QByteArray sheet;
    record(sheet, 0x0809, bof(0x0010));
    {
        Body d;
        d.u32(0).u32(quint32(rows + 1)).u16(0).u16(quint16(columns)).u16(0);
        record(sheet, 0x0200, d.data);
    }
    for (int c = 0; c < columns; ++c) {
        Body d;
        const double width = qBound(1.0, columnInfo[c].width, 255.0);
        d.u16(quint16(c)).u16(quint16(c)).u16(quint16(width * 256)).u16(15).u16(0).u16(0);
        record(sheet, 0x007D, d.data);
    }
    {
        Body d;
        d.u16(0x06B6).u16(0).u16(0).u16(64).u16(0).u16(0).u16(0).u32(0);
        record(sheet, 0x023E, d.data);
    }
    auto label = [&](int row, int column, quint16 xfIndex, QString text) {
        if (text.size() > kMaxCellText)
            text.truncate(kMaxCellText);
        auto it = stringIndex.constFind(text);
        quint32 index;
        if (it == stringIndex.constEnd()) {
            index = quint32(strings.size());
            stringIndex.insert(text, index);
            strings << text;
        } else {
            index = *it;
        }
        ++stringCells;
        Body d;
        d.u16(quint16(row)).u16(quint16(column)).u16(xfIndex).u32(index);
        record(sheet, 0x00FD, d.data);
    };
    for (int c = 0; c < columns; ++c)
        label(0, c, xfHeader, columnInfo[c].caption);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const ExportCell cell = source.Cell(r, c);
            switch (cell.kind) {
            case ExportCellKind::Empty:
                break;
            case ExportCellKind::Text:
                label(r + 1, c, 15, cell.text);
                break;
            case ExportCellKind::Number:
            case ExportCellKind::Date: {
                const quint16 xfIndex = cell.kind == ExportCellKind::Number ? numberXf[c]
                                        : cell.hasTime                      ? xfDateTime
                                                                            : xfDate;
                Body d;
                d.u16(quint16(r + 1)).u16(quint16(c)).u16(xfIndex).f64(cell.number);
                record(sheet, 0x0203, d.data);
                break;
            }
            }
        }
    }
    record(sheet, 0x000A, {});

    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    record(globals, 0x0042, Body().u16(1200).data);  // UTF-16
    {
        Body d;
        d.u16(0).u16(0).u16(0x4000).u16(0x2000).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258);
        record(globals, 0x003D, d.data);
    }
    record(globals, 0x0022, Body().u16(0).data);  // the 1900 date system
    for (int i = 0; i < 4; ++i)
        record(globals, 0x0031, font(false));
    record(globals, 0x0031, font(true));  // index 5: index 4 does not exist in BIFF
    for (int i = 0; i < customFormats.size(); ++i) {
        Body d;
        d.u16(quint16(164 + i)).unicode16(customFormats[i]);
        record(globals, 0x041E, d.data);
    }
    record(globals, 0x00E0, xf(0, 0, true));
    for (int i = 1; i < 15; ++i)
        record(globals, 0x00E0, xf(0, 0, true));
    record(globals, 0x00E0, xf(0, 0, false));   // 15: the default cell format
    record(globals, 0x00E0, xf(5, 0, false));   // 16: captions, bold
    record(globals, 0x00E0, xf(0, 164, false)); // 17: date
    record(globals, 0x00E0, xf(0, 165, false)); // 18: date and time
    for (const auto& e : extraXf)
        record(globals, 0x00E0, xf(0, e.first, false));
    record(globals, 0x0293, Body().u16(0x8000).u8(0).u8(0xFF).data);  // the built-in Normal style
    const qsizetype boundSheetAt = globals.size();
    {
        Body d;
        d.u32(0).u8(0).u8(0).unicode8(QStringLiteral("Plan1"));
        record(globals, 0x0085, d.data);
    }
    sharedStrings(globals, strings, stringCells);
    record(globals, 0x000A, {});

    // The sheet's BOF follows the globals.
    qToLittleEndian(quint32(globals.size()), globals.data() + boundSheetAt + 4);
    return globals + sheet;
}

void WriteXls(const QString& fileName, const ExportSource& source)
{
    WriteCompoundFile(fileName, XlsWorkbookStream(source));
}
