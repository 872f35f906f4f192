#include "framework/export/xls.h"

#include "framework/db/errors.h"
#include "framework/export/exporttable.h"
#include "framework/export/xlsole.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QtEndian>
#include <array>
#include <cstring>

namespace {

constexpr int kMaxRecordData = 8224;  // longer data goes on in CONTINUE records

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
// string's header never splits, nor does a character (a surrogate pair stays in one record);
// a string split across records starts the next record with its flags byte again.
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
    auto charUnits = [](const QString& s, qsizetype at) {
        return at + 1 < s.size() && s.at(at).isHighSurrogate() && s.at(at + 1).isLowSurrogate() ? 2 : 1;
    };
    for (const QString& s : strings) {
        if (rec.data.size() + 3 + (s.isEmpty() ? 0 : 2 * charUnits(s, 0)) > kMaxRecordData)
            flush();
        rec.u16(quint16(s.size())).u8(0x01);
        qsizetype pos = 0;
        while (pos < s.size()) {
            qsizetype n = qMin<qsizetype>((kMaxRecordData - rec.data.size()) / 2, s.size() - pos);
            if (n > 0 && pos + n < s.size() && charUnits(s, pos + n - 1) == 2)
                --n;  // the record ends between the halves of a pair: the pair goes on
            if (n == 0) {
                flush();
                rec.u8(0x01);
                continue;
            }
            rec.chars(QStringView(s).mid(pos, n));
            pos += n;
        }
    }
    flush();
}

} // namespace

XlsStream XlsWorkbookStream(const ExportSource& source)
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

    // Cell formats: 15 the default, 16 the captions, from 17 one per format code the columns
    // use (number formats 164 and up).
    const quint16 xfDefault = 15, xfHeader = 16;
    QStringList customFormats;
    QList<quint16> cellXfFormat;  // the format of XF 17 + i
    auto xfFor = [&](const QString& code) -> quint16 {
        if (code == QLatin1String("General"))
            return xfDefault;
        qsizetype at = customFormats.indexOf(code);
        if (at < 0) {
            customFormats << code;
            at = customFormats.size() - 1;
        }
        const quint16 fmt = quint16(164 + at);
        qsizetype x = cellXfFormat.indexOf(fmt);
        if (x < 0) {
            cellXfFormat << fmt;
            x = cellXfFormat.size() - 1;
        }
        return quint16(17 + x);
    };
    QList<ExportColumn> columnInfo;
    QList<ExportWidths> widths;
    QList<quint16> numberXf;
    QList<std::array<quint16, 3>> dateXf;
    for (int c = 0; c < columns; ++c) {
        columnInfo << source.Column(c);
        widths << ExportWidths(columnInfo.last());
        numberXf << xfFor(ExportNumberFormat(columnInfo.last()));
        std::array<quint16, 3> d{};
        for (int s = 0; s < 3; ++s)
            d[size_t(s)] = xfFor(ExportDateCellFormat(columnInfo.last(), ExportDateStyle(s)));
        dateXf << d;
    }

    // The cells first: their strings fill the shared-string table, their values the widths.
    int cut = 0;
    QHash<QString, quint32> stringIndex;
    QStringList strings;
    quint32 stringCells = 0;
    QByteArray cells;
    auto label = [&](int row, int column, quint16 xfIndex, QString text) {
        if (CutToCellLimit(text))
            ++cut;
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
        record(cells, 0x00FD, d.data);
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
                label(r + 1, c, xfDefault, cell.text);
                break;
            case ExportCellKind::Number:
            case ExportCellKind::Date: {
                widths[c].Add(cell);
                const quint16 xfIndex = cell.kind == ExportCellKind::Number ? numberXf[c]
                                                                            : dateXf[c][size_t(cell.dateStyle)];
                Body d;
                d.u16(quint16(r + 1)).u16(quint16(c)).u16(xfIndex).f64(cell.number);
                record(cells, 0x0203, d.data);
                break;
            }
            }
        }
    }

    QByteArray sheet;
    record(sheet, 0x0809, bof(0x0010));
    {
        Body d;
        d.u32(0).u32(quint32(rows + 1)).u16(0).u16(quint16(columns)).u16(0);
        record(sheet, 0x0200, d.data);
    }
    for (int c = 0; c < columns; ++c) {
        Body d;
        d.u16(quint16(c)).u16(quint16(c)).u16(quint16(widths[c].Width() * 256)).u16(15).u16(0).u16(0);
        record(sheet, 0x007D, d.data);
    }
    {
        Body d;
        d.u16(0x06B6).u16(0).u16(0).u16(64).u16(0).u16(0).u16(0).u32(0);
        record(sheet, 0x023E, d.data);
    }
    sheet += cells;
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
    for (quint16 format : cellXfFormat)          // 17 on: the columns' formats
        record(globals, 0x00E0, xf(0, format, false));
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
    return {globals + sheet, cut};
}

int WriteXls(const QString& fileName, const ExportSource& source)
{
    const XlsStream stream = XlsWorkbookStream(source);
    WriteCompoundFile(fileName, stream.workbook);
    return stream.cutCells;
}
