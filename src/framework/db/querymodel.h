#pragma once
// QueryModel: a table model over a Query for the grids. Cells show the fields' display text
// (through their display formats) and edit through the record set (the row is put into edit
// on the first change); the view's current row and the query's current row follow each
// other. Columns are the query's fields, or the list a form sets with its own captions.
#include <QAbstractTableModel>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>

class Query;
class QItemSelectionModel;

class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The field name of a column, for headerData(section, Qt::Horizontal, FieldRole).
    static constexpr int FieldRole = Qt::UserRole + 1;

    explicit QueryModel(Query* query, QObject* parent = nullptr);
    ~QueryModel() override;
    Query* GetQuery() const { return query_; }

    // --- columns
    struct Column {
        QString field;
        QString caption;  // empty: the field name
    };
    // An empty list shows every field of the query, in its order, captioned by field name.
    void SetColumns(const QList<Column>& columns);
    // The same from parallel lists (a missing caption is the field name).
    void SetColumns(const QStringList& fields, const QStringList& captions = {});
    int AddColumn(const QString& field, const QString& caption = {});  // returns the column
    QString ColumnField(int column) const;
    int ColumnOfField(const QString& field) const;  // case-insensitive; -1 when none
    QString ColumnCaption(int column) const;
    void SetColumnCaption(int column, const QString& caption);

    // --- editing
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return readOnly_; }
    void SetColumnReadOnly(int column, bool readOnly);
    bool IsColumnReadOnly(int column) const;

    // Colours, fonts and the like supplied by the form: asked for Qt::ForegroundRole,
    // Qt::BackgroundRole, Qt::FontRole and Qt::ToolTipRole; an invalid QVariant keeps the
    // view's own. Asked for Qt::DisplayRole too: a valid QVariant replaces the field's text
    // (a value that has no meaning yet in that row can be shown empty).
    std::function<QVariant(int row, int column, int role)> CellStyle;

    // --- current row
    // Keeps the selection's current row and the query's current row in step (both ways).
    void BindSelection(QItemSelectionModel* selection);
    int CurrentRow() const;

    // --- QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A query open by pages gives its rows a page at a time, as the view scrolls to them.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // The rows of the whole window when the query is open by pages (-1 otherwise), for the
    // scroll bar's measure of what is still to come.
    int WindowRows() const;
    // Rows of the window not read yet (0 when every row is read or the query is not paged).
    int RowsToCome() const;
    // Reads the rows down to `row` in one statement, when they are still to come.
    void FetchThrough(int row);
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void currentRowChanged(int row);

private:
    void rebuildAutomaticColumns();
    void followQuery(int row);
    void followView(int row);

    QPointer<Query> query_;
    QList<Column> columns_;
    QList<int> fieldOfColumn_;  // the query's field index of each column, -1 when missing
    bool automatic_ = true;
    bool readOnly_ = false;
    QSet<int> readOnlyColumns_;
    QPointer<QItemSelectionModel> selection_;
    bool syncing_ = false;
};
