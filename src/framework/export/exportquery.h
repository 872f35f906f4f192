#pragma once
// A record set written as a spreadsheet without a grid on the screen: the columns named by
// the caller, every row of the query, values typed as the record set holds them and numbers
// and dates in the query's display formats.
#include "framework/export/exporttable.h"

#include <QList>

class Query;

struct ColunaExportada {
    QString titulo;
    QString campo;
    double largura = 12;  // characters
};

class QueryExportSource : public ExportSource {
public:
    QueryExportSource(const Query& query, const QList<ColunaExportada>& colunas);
    int ColumnCount() const override { return int(columns_.size()); }
    ExportColumn Column(int column) const override { return columns_[column]; }
    int RowCount() const override;
    ExportCell Cell(int row, int column) const override;

private:
    const Query& query_;
    QList<ExportColumn> columns_;
    QList<int> fieldIndex_;
};

// The cell of a field of a row: typed, or the shown text for values no spreadsheet counts alike.
ExportCell ExportCellOfField(const Query& query, int row, int field);

// Writes any source into `fileName` in the format of its extension (XLSX or XLS); raises
// "Extensão de arquivo não suportada!" for any other, writing nothing. Returns how many cells
// were cut to the cell limit.
int ExportarPara(const ExportSource& source, const QString& fileName);
