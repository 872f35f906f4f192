#include "framework/export/export.h"

#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/export/xls.h"
#include "framework/export/xlsx.h"
#include "framework/forms/prompt.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>

namespace {

ExportDialogRunner& runner()
{
    static ExportDialogRunner r = [](QFileDialog& dialog) {
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    return r;
}

// Pixels of a column title in characters of the spreadsheet's default font.
constexpr double kPixelsPerCharacter = 7.0;

} // namespace

GridExportSource::GridExportSource(const QTableView& grid)
{
    auto* model = qobject_cast<QueryModel*>(grid.model());
    if (!model)
        return;
    query_ = model->GetQuery();
    const QHeaderView* header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || grid.isColumnHidden(logical))
            continue;
        ExportColumn column;
        column.caption = model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        column.width = qMax(1.0, header->sectionSize(logical) / kPixelsPerCharacter);
        const QString field = model->ColumnField(logical);
        const int index = query_ ? query_->FieldIndex(field) : -1;
        if (index >= 0) {
            const FieldKind kind = query_->Kind(index);
            if (kind == FieldKind::Integer || kind == FieldKind::Float)
                ExportFormatFromDisplay(query_->DisplayFormat(field), column);
        }
        columns_ << column;
        fieldIndex_ << index;
    }
}

int GridExportSource::RowCount() const
{
    return query_ && query_->Active() ? query_->RecordCount() : 0;
}

ExportCell GridExportSource::Cell(int row, int column) const
{
    const int field = fieldIndex_[column];
    if (field < 0)
        return {};
    return ExportCellOf(query_->ValueAt(row, field));
}

ExportDialogRunner SetExportDialogRunner(ExportDialogRunner r)
{
    ExportDialogRunner previous = std::move(runner());
    runner() = std::move(r);
    return previous;
}

QString EscolherArquivoExportacao()
{
    QFileDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Exportar dados do grid"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Excel XLSX (*.xlsx *.XLSX)"), QStringLiteral("Excel XLS (*.xls *.XLS)")});
    dialog.setDefaultSuffix(QStringLiteral("Null"));
    // The replace question is ours, with the module's own text.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    QString name = runner()(dialog);
    if (name.isEmpty())
        return {};
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + dialog.defaultSuffix();
    if (QFileInfo::exists(name) &&
        Prompt(PromptIcon::Confirmation, DefaultCaption(PromptIcon::Confirmation),
               QStringLiteral("Arquivo já existe. Deseja substituí-lo?"), PromptButtons::YesNo) != PromptAnswer::Yes)
        return {};
    return name;
}

void ExportarGridPara(const QTableView& grid, const QString& fileName)
{
    const QString extension = QLatin1Char('.') + QFileInfo(fileName).suffix().toUpper();
    if (extension != QLatin1String(".XLS") && extension != QLatin1String(".XLSX"))
        throw Error(QStringLiteral("Extensão de arquivo não suportada!"));
    const GridExportSource source(grid);
    if (extension == QLatin1String(".XLS"))
        WriteXls(fileName, source);
    else
        WriteXlsx(fileName, source);
}

void ExportarGrid(const QTableView& grid)
{
    const QString fileName = EscolherArquivoExportacao();
    if (fileName.isEmpty())
        return;
    ExportarGridPara(grid, fileName);
    ShowInformation(QStringLiteral("Exportação do grid concluída."));
}
