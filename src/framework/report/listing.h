#pragma once
// TF_Listagem5: the generic listing of a grid. It takes its columns from the grid as the
// user sees it (titles, widths, order) and prints every row of the grid's data set, turning
// the page to landscape when the columns need it and leaving out columns that do not fit.
#include "framework/db/query.h"
#include "framework/report/reportdefault.h"

#include <QList>

class BandedGrid;
class QTableView;

// The grid kinds a list screen shows: a plain data-bound grid is a QTableView over a
// QueryModel; the table view and the banded table view are the two views of BandedGrid.
struct GridTableView {
    BandedGrid* view = nullptr;
};
struct GridBandedTableView {
    BandedGrid* view = nullptr;
};

// One grid column as the listing takes it.
struct ListingColumn {
    QString caption;
    QString field;
    int width = 0;  // on screen, pixels (report units)
    FieldKind kind = FieldKind::Other;
};

enum class ListingSource { DataGrid, TableView };

// Which field kinds print right-aligned: numbers always; from the grid toolkit's views text
// and date-time fields too.
Qt::Alignment ListingAlignment(ListingSource source, FieldKind kind);

class TF_Listagem5 : public TF_Relatorio_Default5 {
public:
    TF_Listagem5();

    ReportBand* ColumnHeaderBand1;
    ReportBand* DetailBand1;

    void CriaRelatorio(QTableView* Grid);
    void CriaRelatorio(GridTableView cxGridTV);
    void CriaRelatorio(GridBandedTableView cxGridBDTV);

    // The units the footer items move right when the page turns to landscape: the width an
    // A4 page gains, at 96 units per inch.
    static constexpr double LandscapeShift = 328;

    // Adds the columns in order (steps 2.1 to 2.4 of the listing); the data set is set apart.
    void AddColumns(const QList<ListingColumn>& columns, ListingSource source);

private:
    void addColumn(const ListingColumn& column, ListingSource source);
    int columnCount_ = 0;
};
