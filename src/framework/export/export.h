#pragma once
// Export of a grid to a spreadsheet file chosen by the user: XLSX or XLS by the extension.
#include "framework/export/exporttable.h"

#include <QString>
#include <functional>

class BandedGrid;
class Query;
class QFileDialog;
class QTableView;

// The grid as the user sees it: visible columns in their order with their titles, widths and
// display formats, every row of the data set, values typed as the record set holds them
// (booleans and dates no spreadsheet counts alike as the grid's text).
class GridExportSource : public ExportSource {
public:
    explicit GridExportSource(const QTableView& grid);
    int ColumnCount() const override { return int(columns_.size()); }
    ExportColumn Column(int column) const override { return columns_[column]; }
    int RowCount() const override;
    ExportCell Cell(int row, int column) const override;

private:
    const Query* query_ = nullptr;
    QList<ExportColumn> columns_;
    QList<int> fieldIndex_;  // the query's field of each column, -1 when it has none
};

// The save dialog "Exportar dados do grid" with the XLSX and XLS filters, opening in the
// user's documents folder; a name typed without extension takes the chosen filter's (".xlsx"
// unless XLS is chosen); an existing file is replaced only when the user says so. Empty when
// the user gives up.
QString EscolherArquivoExportacao();
// Where the dialog opens: the user's documents folder, else the home folder.
QString PastaInicialExportacao();

// The column titles of a file: a title that more than one column has is told apart by its
// band ("Criação – Data"); one that still repeats is numbered ("Data (2)").
struct TituloExportado {
    QString banda;
    QString titulo;
};
QStringList TitulosUnicos(const QList<TituloExportado>& colunas);

// Runs the dialog and returns the name typed (empty for a cancel). Tests replace it to
// answer the dialog; returns the previous runner.
using ExportDialogRunner = std::function<QString(QFileDialog& dialog)>;
ExportDialogRunner SetExportDialogRunner(ExportDialogRunner runner);

// Asks for the file, writes the grid in the format of its extension and tells the user,
// saying so when texts were cut.
void ExportarGrid(const QTableView& grid);

// Writes the grid into `fileName` in the format of its extension; raises "Extensão de
// arquivo não suportada!" for any other extension, writing nothing. Returns how many cells
// had a text longer than a cell holds and were cut to the limit.
int ExportarGridPara(const QTableView& grid, const QString& fileName);

// The message shown when an export ends, given how many cells were cut.
QString ExportCompletionMessage(int cutCells);
