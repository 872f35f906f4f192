/*
 * Supplies a query's rows to the spreadsheet writers and chooses the writer by file extension.
 * Field positions and formats are settled when the source is built, while rows and cells are read
 * from the query during writing, so the query must outlive the source.
 */
#include "framework/export/exportquery.h"

#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/export/xls.h"
#include "framework/export/xlsx.h"

#include <QFileInfo>

QueryExportSource::QueryExportSource(const Query& query, const QList<ColunaExportada>& colunas) : query_(query)
{
    for (const ColunaExportada& c : colunas) {
        ExportColumn column;
        column.caption = c.titulo;
        column.width = qBound(1.0, c.largura, ExportMaxColumnWidth);
        // Looked up once: a query closed at this point leaves every column at -1, and its cells
        // stay empty even if it is opened later.
        const int index = query_.Active() ? query_.FieldIndex(c.campo) : -1;
        if (index >= 0) {
            const FieldKind kind = query_.Kind(index);
            if (kind == FieldKind::Integer || kind == FieldKind::Float)
                ExportFormatFromDisplay(query_.DisplayFormat(c.campo), column);
            else if (kind == FieldKind::DateTime)
                column.dateFormat = ExportDateFormat(query_.DisplayFormat(c.campo));
        }
        columns_ << column;
        fieldIndex_ << index;
    }
}

int QueryExportSource::RowCount() const { return query_.Active() ? query_.RecordCount() : 0; }

ExportCell QueryExportSource::Cell(int row, int column) const
{
    const int field = fieldIndex_[column];
    return field < 0 ? ExportCell{} : ExportCellOfField(query_, row, field);
}

// Shared with the grid's source, so both exports type a value the same way.
ExportCell ExportCellOfField(const Query& query, int row, int field)
{
    const QVariant value = query.ValueAt(row, field);
    if (ExportAsShown(value))
        return ExportTextCell(query.DisplayText(row, field));
    return ExportCellOf(value);
}

int ExportarPara(const ExportSource& source, const QString& fileName)
{
    // Only the last suffix counts, in any case: "lista.2.xls" goes to the XLS writer.
    const QString extension = QFileInfo(fileName).suffix().toUpper();
    if (extension == QLatin1String("XLS"))
        return WriteXls(fileName, source);
    if (extension == QLatin1String("XLSX"))
        return WriteXlsx(fileName, source);
    throw Error(QStringLiteral("Extensão de arquivo não suportada!"));
}
