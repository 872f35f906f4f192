/*
 * Takes a table view to a finished spreadsheet: a file name is chosen, the remaining rows are
 * fetched, and a source built over the grid is handed to ExportarPara, which picks the format. The
 * source copies the column layout when constructed but reads row counts and cells from the query
 * on demand, so the query must stay alive until the writing ends. The save dialog runs through one
 * replaceable function shared by the whole process. An empty file name means the user gave up, and
 * nothing is written.
 */
#include "framework/export/export.h"

#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/export/exportquery.h"
#include "framework/forms/prompt.h"
#include "framework/widgets/bandedgrid.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QStandardPaths>
#include <QTableView>

namespace {

// Returned by reference so that SetExportDialogRunner can replace the stored function in place.
// The default one yields an empty string on cancel, and also for an empty selection, since
// value(0) does not fail on an empty list.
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
    // With any other model the source stays empty: no columns, a null query and a row count of 0.
    auto* model = qobject_cast<QueryModel*>(grid.model());
    if (!model)
        return;
    query_ = model->GetQuery();
    const auto* banded = qobject_cast<const BandedGrid*>(&grid);
    QList<TituloExportado> titulos;
    const QHeaderView* header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        // Walking visual positions keeps the order in which the user dragged the columns, while
        // the model, the bands and the hidden flags are asked by logical index.
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || grid.isColumnHidden(logical))
            continue;
        ExportColumn column;
        column.caption = model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        const int band = banded ? banded->ColumnBand(logical) : -1;
        titulos << TituloExportado{band >= 0 ? banded->BandCaption(band) : QString(), column.caption};
        // A section 140 pixels wide becomes 20 characters; one under 7 pixels is raised to 1.
        column.width = qBound(1.0, header->sectionSize(logical) / kPixelsPerCharacter, ExportMaxColumnWidth);
        const QString field = model->ColumnField(logical);
        const int index = query_ ? query_->FieldIndex(field) : -1;
        if (index >= 0) {
            const FieldKind kind = query_->Kind(index);
            if (kind == FieldKind::Integer || kind == FieldKind::Float)
                ExportFormatFromDisplay(query_->DisplayFormat(field), column);
            else if (kind == FieldKind::DateTime)
                column.dateFormat = ExportDateFormat(query_->DisplayFormat(field));
        }
        // The three lists grow together, after the hidden columns are skipped, so one position
        // means the same column in all of them.
        columns_ << column;
        fieldIndex_ << index;
    }
    // Only possible after the loop, as a repeated title is known once every visible column is
    // collected.
    const QStringList unicos = TitulosUnicos(titulos);
    for (int c = 0; c < columns_.size(); ++c)
        columns_[c].caption = unicos[c];
}

// Two passes. "Data" under the bands "Criação" and "Baixa" becomes "Criação – Data" and "Baixa –
// Data"; two "Data" columns without a band stay equal after the first pass and leave the second as
// "Data" and "Data (2)". The result has one title per column, in the given order.
QStringList TitulosUnicos(const QList<TituloExportado>& colunas)
{
    QHash<QString, int> vezes;
    for (const TituloExportado& c : colunas)
        ++vezes[c.titulo];
    QStringList out;
    for (const TituloExportado& c : colunas) {
        const bool repete = vezes.value(c.titulo) > 1 && !c.banda.trimmed().isEmpty();
        out << (repete ? c.banda.trimmed() + QStringLiteral(" – ") + c.titulo : c.titulo);
    }
    // What the bands did not tell apart is numbered in its order.
    QHash<QString, int> total, visto;
    // Counted before any number is added, so the loop below looks each title up in the form it was
    // counted in; the first of a group keeps its title.
    for (const QString& t : out)
        ++total[t];
    for (QString& t : out)
        if (total.value(t) > 1 && ++visto[t] > 1)
            t += QStringLiteral(" (%1)").arg(visto.value(t));
    return out;
}

int GridExportSource::RowCount() const
{
    return query_ && query_->Active() ? query_->RecordCount() : 0;
}

ExportCell GridExportSource::Cell(int row, int column) const
{
    // A column without a query field gives an empty cell, which also keeps query_ from being
    // dereferenced when null, as every index is then -1.
    const int field = fieldIndex_[column];
    return field < 0 ? ExportCell{} : ExportCellOfField(*query_, row, field);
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
    dialog.setDirectory(PastaInicialExportacao());
    // A name typed without extension is a workbook of the chosen kind, never a file the
    // export then refuses.
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    // The parenthesis in the tested prefix is what separates the two filters by their label, so a
    // change to the name filters must be repeated here.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filtro) {
        dialog.setDefaultSuffix(filtro.startsWith(QLatin1String("Excel XLS (")) ? QStringLiteral("xls")
                                                                               : QStringLiteral("xlsx"));
    });
    // The replace question is ours, with the module's own text.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    QString name = runner()(dialog);
    if (name.isEmpty())
        return {};
    // Covers a runner that returns a bare name: "lista" becomes "lista.xlsx". It has to come
    // before the existence check, which must look at the final name.
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + dialog.defaultSuffix();
    if (QFileInfo::exists(name) &&
        Prompt(PromptIcon::Confirmation, DefaultCaption(PromptIcon::Confirmation),
               QStringLiteral("Arquivo já existe. Deseja substituí-lo?"), PromptButtons::YesNo) != PromptAnswer::Yes)
        return {};
    return name;
}

QString PastaInicialExportacao()
{
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The location can be known without the folder existing, so both are checked.
    return !documentos.isEmpty() && QDir(documentos).exists() ? documentos : QDir::homePath();
}

int ExportarGridPara(const QTableView& grid, const QString& fileName)
{
    // Checked before the fetch, so a refused extension does not cost reading the whole list.
    // Upper-casing accepts "xlsx" and "XLSX" alike.
    const QString extension = QFileInfo(fileName).suffix().toUpper();
    if (extension != QLatin1String("XLS") && extension != QLatin1String("XLSX"))
        throw Error(QStringLiteral("Extensão de arquivo não suportada!"));
    // The export is of the whole list, also where the grid has read only its first pages.
    if (auto* model = qobject_cast<QueryModel*>(grid.model()); model && model->GetQuery())
        model->GetQuery()->FetchAll();
    return ExportarPara(GridExportSource(grid), fileName);
}

QString ExportCompletionMessage(int cutCells)
{
    const QString done = QStringLiteral("Exportação do grid concluída.");
    if (cutCells <= 0)
        return done;
    // Groups digits the Brazilian way, so 12000 cut cells read "12.000".
    const QLocale pt(QStringLiteral("pt_BR"));
    const QString limit = pt.toString(ExportMaxCellText);
    if (cutCells == 1)
        return done + QStringLiteral("\n1 célula tinha um texto com mais de %1 caracteres e foi cortada nesse limite.")
                          .arg(limit);
    return done + QStringLiteral("\n%1 células tinham textos com mais de %2 caracteres e foram cortadas nesse limite.")
                      .arg(pt.toString(cutCells), limit);
}

void ExportarGrid(const QTableView& grid)
{
    const QString fileName = EscolherArquivoExportacao();
    if (fileName.isEmpty())
        return;
    // An error raised here skips the completion message.
    const int cut = ExportarGridPara(grid, fileName);
    ShowInformation(ExportCompletionMessage(cut));
}
