/*
 * Builds a printed listing from a grid. Each CriaRelatorio finds the query behind the grid, makes
 * it the report's data set, reads the columns in screen order and hands them to AddColumns. That
 * places a title in the header band and a field in the detail band for each column, from left to
 * right. The state carried from column to column is the items already in the header band, the
 * page's orientation and the running number used in item names.
 */
#include "framework/report/listing.h"

#include "framework/db/querymodel.h"
#include "framework/widgets/bandedgrid.h"

#include <QHeaderView>
#include <QTableView>

Qt::Alignment ListingAlignment(ListingSource source, FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer:
    case FieldKind::Float:
        return Qt::AlignRight;
    case FieldKind::Text:
    case FieldKind::DateTime:
        return source == ListingSource::TableView ? Qt::AlignRight : Qt::AlignLeft;
    // Blob and Other; columnsOf also gives Other to a column whose field the query does not have.
    default:
        return Qt::AlignLeft;
    }
}

TF_Listagem5::TF_Listagem5()
{
    QRBand2->height = 66;
    QRShape2->enabled = false;
    ShapeRodape->enabled = false;
    ColumnHeaderBand1 = AddBand(BandKind::ColumnHeader, QStringLiteral("ColumnHeaderBand1"), 20);
    ColumnHeaderBand1->color = QColor(192, 192, 192);
    DetailBand1 = AddBand(BandKind::Detail, QStringLiteral("DetailBand1"), 17);
    DetailBand1->color = Qt::white;
}

void TF_Listagem5::addColumn(const ListingColumn& column, ListingSource source)
{
    // Columns that are dropped below count too, so no name comes twice: if the third does not fit,
    // the next one is QRLabel_4.
    ++columnCount_;
    const Qt::Alignment alignment = ListingAlignment(source, column.kind);
    // The header band sets the position for both bands, which keeps a title above its values. With
    // the last edge at 100, the next column starts at 110.
    const double left = ColumnHeaderBand1->Items().empty() ? 0 : ColumnHeaderBand1->RightmostEdge() + 10;

    ReportItem* label = ColumnHeaderBand1->AddLabel(QStringLiteral("QRLabel_%1").arg(columnCount_),
                                                    column.caption, left, 3, column.width, 15);
    label->bold = true;
    label->alignment = alignment;

    ReportItem* field = DetailBand1->AddField(QStringLiteral("QRDBText_%1").arg(columnCount_), column.field,
                                              left, 2, column.width, 14);
    field->alignment = alignment;

    // The test for portrait makes the footer items move once only. The page stays in landscape
    // even if this column is then dropped.
    if (field->right() > BandWidth() && orientation == QPageLayout::Portrait) {
        orientation = QPageLayout::Landscape;
        for (ReportItem* item : {QRLabel5, QRSysData1, QRLabel6, QRSysData2})
            item->left += LandscapeShift;
    }
    // BandWidth is asked again because the turn may have made room. Title and field are removed
    // together, and the columns after this one are still tried.
    if (field->right() > BandWidth()) {
        ColumnHeaderBand1->RemoveItem(label);
        DetailBand1->RemoveItem(field);
    }
}

void TF_Listagem5::AddColumns(const QList<ListingColumn>& columns, ListingSource source)
{
    for (const ListingColumn& column : columns)
        addColumn(column, source);
}

namespace {

// The width a column has on screen; a hidden column keeps the width it had when shown.
int screenWidth(QTableView* view, int logical)
{
    QHeaderView* header = view->horizontalHeader();
    if (!header->isSectionHidden(logical))
        return header->sectionSize(logical);
    // A hidden section reports size 0, so it is shown for a moment to read its width. Signals are
    // blocked meanwhile to keep listeners from reacting, and the former blocking state is put
    // back.
    const bool blocked = header->blockSignals(true);
    header->showSection(logical);
    const int width = header->sectionSize(logical);
    header->hideSection(logical);
    header->blockSignals(blocked);
    return width;
}

QList<ListingColumn> columnsOf(QTableView* view, const Query* query, bool visibleOnly)
{
    QList<ListingColumn> columns;
    QAbstractItemModel* model = view->model();
    if (!model)
        return columns;
    QHeaderView* header = view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        // The loop runs over screen positions, so columns the user has dragged print in the order
        // seen.
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || (visibleOnly && view->isColumnHidden(logical)))
            continue;
        ListingColumn column;
        column.caption = model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        column.field = model->headerData(logical, Qt::Horizontal, QueryModel::FieldRole).toString();
        column.width = screenWidth(view, logical);
        column.kind = query->HasField(column.field) ? query->Kind(column.field) : FieldKind::Other;
        columns << column;
    }
    return columns;
}

// The data set behind the grid's model; every grid kind shows a QueryModel.
const Query* dataSetOf(QTableView* view)
{
    if (view)
        if (auto* model = qobject_cast<QueryModel*>(view->model()))
            return model->GetQuery();
    return nullptr;
}

}  // namespace

// A null grid, or one whose model is no QueryModel, leaves the report as it was. Hidden columns
// are printed here. A second call would add its columns after those already present.
void TF_Listagem5::CriaRelatorio(QTableView* Grid)
{
    const Query* query = dataSetOf(Grid);
    if (!query)
        return;
    SetDataSet(query);
    AddColumns(columnsOf(Grid, query, false), ListingSource::DataGrid);
}

void TF_Listagem5::CriaRelatorio(GridTableView cxGridTV)
{
    const Query* query = dataSetOf(cxGridTV.view);
    if (!query)
        return;
    SetDataSet(query);
    AddColumns(columnsOf(cxGridTV.view, query, false), ListingSource::TableView);
}

void TF_Listagem5::CriaRelatorio(GridBandedTableView cxGridBDTV)
{
    const Query* query = dataSetOf(cxGridBDTV.view);
    if (!query)
        return;
    SetDataSet(query);
    // Only the banded view leaves out hidden columns; the other two overloads pass false.
    AddColumns(columnsOf(cxGridBDTV.view, query, true), ListingSource::TableView);
}
