#include "framework/export/xlsx.h"

#include "framework/db/errors.h"
#include "framework/export/exporttable.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <xlsxwriter.h>

namespace {

void check(lxw_error error, const QString& fileName)
{
    if (error != LXW_NO_ERROR)
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                        .arg(QDir::toNativeSeparators(fileName), QString::fromUtf8(lxw_strerror(error))));
}

} // namespace

void WriteXlsx(const QString& fileName, const ExportSource& source)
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
    lxw_workbook* book = workbook_new_opt(path.constData(), &options);
    if (!book)
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QDir::toNativeSeparators(fileName)));
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Plan1");

    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm");

    const int columns = qMin(source.ColumnCount(), int(LXW_COL_MAX));
    QList<lxw_format*> numberFormat(columns, nullptr);
    for (int c = 0; c < columns; ++c) {
        const ExportColumn column = source.Column(c);
        const QString nf = ExportNumberFormat(column);
        if (nf != QLatin1String("General")) {
            numberFormat[c] = workbook_add_format(book);
            format_set_num_format(numberFormat[c], nf.toUtf8().constData());
        }
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), column.width, nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(c), column.caption.toUtf8().constData(), header);
    }
    const int rows = source.RowCount();
    QByteArray utf8;
    for (int r = 0; r < rows; ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        for (int c = 0; c < columns; ++c) {
            const ExportCell cell = source.Cell(r, c);
            switch (cell.kind) {
            case ExportCellKind::Empty:
                break;
            case ExportCellKind::Text:
                utf8 = cell.text.toUtf8();
                worksheet_write_string(sheet, row, lxw_col_t(c), utf8.constData(), nullptr);
                break;
            case ExportCellKind::Number:
                worksheet_write_number(sheet, row, lxw_col_t(c), cell.number, numberFormat[c]);
                break;
            case ExportCellKind::Date:
                worksheet_write_number(sheet, row, lxw_col_t(c), cell.number, cell.hasTime ? dateTime : date);
                break;
            }
        }
    }
    check(workbook_close(book), fileName);
}
