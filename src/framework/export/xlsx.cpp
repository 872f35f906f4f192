#include "framework/export/xlsx.h"

#include "framework/db/errors.h"
#include "framework/export/exporttable.h"
#include "framework/export/xlsxnumbers.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <array>
#include <xlsxwriter.h>

namespace {

void check(lxw_error error, const QString& fileName)
{
    if (error != LXW_NO_ERROR)
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                        .arg(QDir::toNativeSeparators(fileName), QString::fromUtf8(lxw_strerror(error))));
}

// Frees the workbook (and its temporary files) when an error leaves before the close.
struct Book {
    lxw_workbook* book;
    ~Book()
    {
        if (book)
            lxw_workbook_free(book);
    }
};

} // namespace

QString XlsxCellText(const QString& text)
{
    // A text that reads like an escape ("_x000D_") is written with its underscore escaped,
    // or readers take it for the character it names. U+FFFE and U+FFFF may not stand in XML
    // at all: they go as escapes too. libxlsxwriter escapes the control characters itself.
    static const auto hex = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    auto escapeAt = [&](qsizetype i) {
        if (i + 7 > text.size() || text.at(i) != u'_' || text.at(i + 1) != u'x' || text.at(i + 6) != u'_')
            return false;
        return hex(text.at(i + 2)) && hex(text.at(i + 3)) && hex(text.at(i + 4)) && hex(text.at(i + 5));
    };
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool special = c == QChar(0xFFFE) || c == QChar(0xFFFF) || (c == u'_' && escapeAt(i));
        if (special && out.isEmpty())
            out = text.left(i);
        if (c == u'_' && special)
            out += QStringLiteral("_x005F_");
        else if (special)
            out += QStringLiteral("_x") + QString::number(c.unicode(), 16).toUpper() + QLatin1Char('_');
        else if (!out.isEmpty())
            out += c;
    }
    return out.isEmpty() ? text : out;
}

int WriteXlsx(const QString& fileName, const ExportSource& source)
{
    if (qint64(source.RowCount()) + 1 > qint64(LXW_ROW_MAX))
        throw Error(QStringLiteral("A planilha XLSX comporta no máximo %1 linhas de dados e o grid tem %2.")
                        .arg(LXW_ROW_MAX - 1)
                        .arg(source.RowCount()));
    // Rows are written in order, so the sheet can stream to disk instead of holding every
    // cell in memory.
    const QByteArray tmp = QDir::tempPath().toLocal8Bit();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmp.constData());
    const QByteArray path = QFile::encodeName(fileName);
    Book owner{workbook_new_opt(path.constData(), &options)};
    lxw_workbook* book = owner.book;
    if (!book)
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QDir::toNativeSeparators(fileName)));
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Plan1");

    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    QHash<QString, lxw_format*> formats;
    auto formatOf = [&](const QString& code) {
        lxw_format*& f = formats[code];
        if (!f) {
            f = workbook_add_format(book);
            format_set_num_format(f, code.toUtf8().constData());
        }
        return f;
    };

    int cut = 0;
    QByteArray utf8;
    auto writeText = [&](lxw_row_t row, lxw_col_t col, QString text, lxw_format* format) {
        if (CutToCellLimit(text))
            ++cut;
        utf8 = XlsxCellText(text).toUtf8();
        check(worksheet_write_string(sheet, row, col, utf8.constData(), format), fileName);
    };

    const int columns = qMin(source.ColumnCount(), int(LXW_COL_MAX));
    QList<ExportColumn> columnInfo;
    QList<ExportWidths> widths;
    QList<lxw_format*> numberFormat(columns, nullptr);
    QList<std::array<lxw_format*, 3>> dateFormat(columns);
    for (int c = 0; c < columns; ++c) {
        columnInfo << source.Column(c);
        widths << ExportWidths(columnInfo[c]);
        const QString nf = ExportNumberFormat(columnInfo[c]);
        if (nf != QLatin1String("General"))
            numberFormat[c] = formatOf(nf);
        for (int s = 0; s < 3; ++s)
            dateFormat[c][size_t(s)] = formatOf(ExportDateCellFormat(columnInfo[c], ExportDateStyle(s)));
        writeText(0, lxw_col_t(c), columnInfo[c].caption, header);
    }
    // A number reads back as the very double the grid holds. A date's serial is left at 16
    // digits: they place it within a microsecond, and nearly every time of day would need
    // the 17th.
    XlsxNumberPatches exact;
    auto writeNumber = [&](lxw_row_t row, lxw_col_t col, double value, lxw_format* format) {
        if (NeedsSeventeenDigits(value))
            exact.Add(row, col, value);
        check(worksheet_write_number(sheet, row, col, value, format), fileName);
    };
    const int rows = source.RowCount();
    for (int r = 0; r < rows; ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        for (int c = 0; c < columns; ++c) {
            const ExportCell cell = source.Cell(r, c);
            switch (cell.kind) {
            case ExportCellKind::Empty:
                break;
            case ExportCellKind::Text:
                writeText(row, lxw_col_t(c), cell.text, nullptr);
                break;
            case ExportCellKind::Number:
                widths[c].Add(cell);
                writeNumber(row, lxw_col_t(c), cell.number, numberFormat[c]);
                break;
            case ExportCellKind::Date:
                widths[c].Add(cell);
                check(worksheet_write_number(sheet, row, lxw_col_t(c), cell.number,
                                             dateFormat[c][size_t(cell.dateStyle)]),
                      fileName);
                break;
            }
        }
    }
    // The widths are known once every value is: the sheet's column list is written at the close.
    for (int c = 0; c < columns; ++c)
        check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c].Width(), nullptr), fileName);
    owner.book = nullptr;
    check(workbook_close(book), fileName);
    exact.Apply(fileName);
    return cut;
}
