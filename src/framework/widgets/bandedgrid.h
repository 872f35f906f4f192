#pragma once
// BandedGrid: the module's grid over a QueryModel. Columns are grouped under bands whose
// captions stand in a second header row above the column titles; columns can be hidden
// (QTableView::isColumnHidden) or read-only; rows can take their own colours; the selected
// row is drawn white on navy; Enter moves to the next visible column, wrapping to the first;
// Tab leaves the grid; the current cell is framed while the grid has the focus.
// A click on a column title emits TitleClicked with the column's field name, which the form
// binds to its re-ordering (CliqueTitulo). The scroll bars' thumb is drawn darker than its track.
// Over a list read by pages, the vertical scroll bar measures the whole window: the rows still
// to come count below the last row read, and dragging the thumb there reads down to it.
#include <QColor>
#include <QHash>
#include <QHeaderView>
#include <QList>
#include <QSet>
#include <QString>
#include <QTableView>
#include <functional>

class Query;
class QueryModel;

// The colours of one row; an invalid colour keeps the grid's own.
struct RowColors {
    QColor text;
    QColor background;
};

class BandedGrid : public QTableView {
    Q_OBJECT
public:
    explicit BandedGrid(QWidget* parent = nullptr);
    ~BandedGrid() override;

    // The grid shows `model` (not owned). Bands and column settings are by logical column
    // and survive a reset of the model.
    void SetQueryModel(QueryModel* model);
    QueryModel* GetQueryModel() const { return queryModel_; }
    Query* DataSet() const;  // the query behind the model, or null

    // --- bands
    int BandCount() const;
    QString BandCaption(int band) const;
    int AddBand(const QString& caption);  // returns the new band's index
    void SetBandCaption(int band, const QString& caption);
    void ClearBands();
    // -1 puts the column under no band (its band cell is blank).
    void SetColumnBand(int logicalColumn, int band);
    int ColumnBand(int logicalColumn) const;  // -1 when none

    // --- columns
    // The logical column of a field of the query (case-insensitive), -1 when none.
    int ColumnOfField(const QString& field) const;
    QString ColumnField(int logicalColumn) const;
    QString ColumnCaption(int logicalColumn) const;  // the title shown
    void SetColumnReadOnly(int logicalColumn, bool readOnly);
    bool IsColumnReadOnly(int logicalColumn) const;
    // The whole grid read-only (what a plain data-bound grid's ReadOnly means).
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return readOnly_; }
    bool IsColumnEditable(int logicalColumn) const;

    // --- rows
    using RowColorFunction = std::function<RowColors(int row)>;
    void SetRowColors(RowColorFunction colors);
    RowColors ColorsOfRow(int row) const;
    const RowColorFunction& RowColorsFunction() const { return rowColors_; }
    static QColor SelectedText() { return QColor(Qt::white); }
    static QColor SelectedBackground() { return QColor(10, 36, 106); }
    // The frame of the current cell while the grid has the focus.
    static QColor FocusFrame() { return QColor(255, 190, 0); }

    // The height that shows the column titles (with the bands), `rows` rows and a horizontal
    // scroll bar.
    int HeightForRows(int rows) const;

    // --- keyboard
    // Moves the current cell to the next visible column of the row; from the last one back
    // to the first. Returns the new logical column.
    int MoveToNextColumn();

signals:
    void TitleClicked(const QString& fieldName, int logicalColumn);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void updateGeometries() override;

private:
    class BandHeader;
    class RowDelegate;
    class ScrollBarStyle;
    ScrollBarStyle* scrollBarStyle_ = nullptr;
    QueryModel* queryModel_ = nullptr;
    BandHeader* header_ = nullptr;
    QStringList bands_;
    QHash<int, int> columnBand_;
    QSet<int> readOnlyColumns_;
    bool readOnly_ = false;
    RowColorFunction rowColors_;
    void readDownToScrollPosition(int value);
    friend class BandHeader;
    friend class RowDelegate;
};
