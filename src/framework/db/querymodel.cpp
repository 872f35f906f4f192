/*
 * Presents a record set to Qt views by turning its change signals into the model's begin/end
 * calls, so row counts and indexes stay valid while rows come and go. Cells are read by field
 * index through a table kept parallel to the columns, and written back through the query's current
 * row. The current row travels both ways, followQuery taking it to the view and followView to the
 * query, with one shared flag stopping either from answering its own echo. Record set calls that
 * may fail on Qt's initiative run inside Guard.
 */
#include "framework/db/querymodel.h"

#include "framework/db/query.h"
#include "framework/db/queryparams.h"
#include "framework/forms/guard.h"

#include <QItemSelectionModel>

QueryModel::QueryModel(Query* query, QObject* parent) : QAbstractTableModel(parent), query_(query)
{
    Q_ASSERT(query);
    connect(query, &Query::aboutToReset, this, [this] { beginResetModel(); });
    // Columns are rebuilt before endResetModel because a reopened query may have other fields, and
    // views reread the column count when the reset ends. The current row is restored afterwards,
    // since a reset clears the selection's current index.
    connect(query, &Query::resetDone, this, [this] {
        rebuildAutomaticColumns();
        endResetModel();
        followQuery(query_->RecNo());
    });
    connect(query, &Query::rowAboutToBeInserted, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(query, &Query::rowInserted, this, [this](int) { endInsertRows(); });
    connect(query, &Query::rowsAboutToBeAppended, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(query, &Query::rowsAppended, this, [this](int, int) { endInsertRows(); });
    connect(query, &Query::rowAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(query, &Query::rowRemoved, this, [this](int) { endRemoveRows(); });
    connect(query, &Query::rowChanged, this, [this](int row) {
        // A negative row or an empty column list has no valid index to report. With 5 columns the
        // range runs from column 0 to 4.
        if (row >= 0 && !columns_.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
    });
    connect(query, &Query::scrolled, this, [this](int row) { followQuery(row); });
    rebuildAutomaticColumns();
}

QueryModel::~QueryModel() = default;

void QueryModel::rebuildAutomaticColumns()
{
    if (automatic_) {
        columns_.clear();
        for (int i = 0; i < query_->FieldCount(); ++i)
            columns_.append(Column{query_->FieldName(i), QString()});
    }
    // Done for columns set by a form too: a field's index can differ after the query is reopened,
    // so it is looked up again by name. The list must stay as long as columns_, because data()
    // indexes it by column.
    fieldOfColumn_.clear();
    for (const Column& c : columns_)
        fieldOfColumn_.append(query_->FieldIndex(c.field));
}

void QueryModel::SetColumns(const QList<Column>& columns)
{
    beginResetModel();
    automatic_ = columns.isEmpty();
    columns_ = columns;
    // Read-only marks are kept by column position, so they mean nothing for a new list.
    readOnlyColumns_.clear();
    rebuildAutomaticColumns();
    endResetModel();
}

void QueryModel::SetColumns(const QStringList& fields, const QStringList& captions)
{
    QList<Column> columns;
    for (int i = 0; i < fields.size(); ++i)
        columns.append(Column{fields[i], i < captions.size() ? captions[i] : QString()});
    SetColumns(columns);
}

int QueryModel::AddColumn(const QString& field, const QString& caption)
{
    // The first explicit column replaces the automatic ones. They go in a reset of their own, so
    // that the insertion below starts from an empty, consistent model and returns column 0.
    if (automatic_) {
        beginResetModel();
        automatic_ = false;
        columns_.clear();
        fieldOfColumn_.clear();
        endResetModel();
    }
    // The new column's position is the old size, and views must be told of it before the list
    // grows.
    const int column = int(columns_.size());
    beginInsertColumns({}, column, column);
    columns_.append(Column{field, caption});
    fieldOfColumn_.append(query_->FieldIndex(field));
    endInsertColumns();
    return column;
}

QString QueryModel::ColumnField(int column) const
{
    return column >= 0 && column < columns_.size() ? columns_[column].field : QString();
}

int QueryModel::ColumnOfField(const QString& field) const
{
    // Both names are folded before comparing; when a field is shown in several columns, the
    // leftmost one is returned.
    const QString key = NameKey(field);
    for (int i = 0; i < columns_.size(); ++i)
        if (NameKey(columns_[i].field) == key)
            return i;
    return -1;
}

QString QueryModel::ColumnCaption(int column) const
{
    if (column < 0 || column >= columns_.size())
        return QString();
    return columns_[column].caption.isEmpty() ? columns_[column].field : columns_[column].caption;
}

void QueryModel::SetColumnCaption(int column, const QString& caption)
{
    if (column < 0 || column >= columns_.size())
        return;
    columns_[column].caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void QueryModel::SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

// The mark belongs to the position, not the field. AddColumn appends at the end, so existing marks
// stay on their columns.
void QueryModel::SetColumnReadOnly(int column, bool readOnly)
{
    if (readOnly)
        readOnlyColumns_.insert(column);
    else
        readOnlyColumns_.remove(column);
}

bool QueryModel::IsColumnReadOnly(int column) const
{
    return readOnly_ || readOnlyColumns_.contains(column);
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    // Table cells have no children, so a valid parent gives 0. query_ is a QPointer and turns null
    // when the query is destroyed before the model.
    return parent.isValid() || !query_ ? 0 : query_->RecordCount();
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !query_ || index.column() >= fieldOfColumn_.size())
        return QVariant();
    const int field = fieldOfColumn_[index.column()];
    // A column whose field the query lacks stays in the grid but is blank, and CellStyle is not
    // asked about it.
    if (field < 0)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // Only an invalid QVariant falls through to the field's text; a QVariant holding an empty
        // string is valid and blanks the cell.
        if (CellStyle) {
            const QVariant texto = CellStyle(index.row(), index.column(), role);
            if (texto.isValid())
                return texto;
        }
        return query_->DisplayText(index.row(), field);
    case Qt::EditRole:
        return query_->ValueAt(index.row(), field);
    case Qt::TextAlignmentRole: {
        const FieldKind kind = query_->Kind(field);
        if (kind == FieldKind::Integer || kind == FieldKind::Float)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant();
    }
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
    case Qt::FontRole:
    case Qt::ToolTipRole:
        return CellStyle ? CellStyle(index.row(), index.column(), role) : QVariant();
    default:
        return QVariant();
    }
}

bool QueryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !query_ || IsColumnReadOnly(index.column()))
        return false;
    const QString field = ColumnField(index.column());
    // Qt must not see the record set's errors: they go to the error handler.
    return Guard([&] {
        // The query edits only its current row, so it must move to the cell's row first. If the
        // move fails, Guard ends the sequence and the value is not written to the wrong row.
        if (query_->RecNo() != index.row())
            query_->MoveTo(index.row());
        // A row already in edit or insert mode is not put into edit again, so several cells can be
        // changed in one edit.
        if (query_->GetState() == Query::State::Browse)
            query_->Edit();
        query_->SetValue(field, value);
    });
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (query_ && query_->CanModify() && !IsColumnReadOnly(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return ColumnCaption(section);
    if (role == FieldRole)
        return ColumnField(section);
    return QVariant();
}

void QueryModel::BindSelection(QItemSelectionModel* selection)
{
    // The previous selection is disconnected so that only one selection drives the query.
    if (selection_)
        disconnect(selection_, nullptr, this, nullptr);
    selection_ = selection;
    if (!selection)
        return;
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (current.isValid())
                    followView(current.row());
            });
    // On binding, the query's row wins and the view is moved to it.
    followQuery(query_->RecNo());
}

int QueryModel::CurrentRow() const { return query_ ? query_->RecNo() : -1; }

void QueryModel::followQuery(int row)
{
    // Here the move began in the view, which already stands on the row, so only the signal is
    // sent.
    if (syncing_) {
        emit currentRowChanged(row);
        return;
    }
    syncing_ = true;
    // The flag makes followView ignore the currentRowChanged that setCurrentIndex causes. It is
    // cleared before the signal below, so that a listener may move the row again.
    if (selection_ && row >= 0 && row < rowCount() && !columns_.isEmpty()) {
        const QModelIndex current = selection_->currentIndex();
        if (!current.isValid() || current.row() != row) {
            // The user's column is kept when the row changes; column 0 serves when there was no
            // current cell.
            const int column = current.isValid() ? current.column() : 0;
            selection_->setCurrentIndex(index(row, column),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    }
    syncing_ = false;
    emit currentRowChanged(row);
}

void QueryModel::followView(int row)
{
    if (syncing_ || !query_ || row == query_->RecNo())
        return;
    syncing_ = true;
    // A failing post of the row being left (BeforePost refusing it) keeps the query where it
    // was; the view is put back on that row.
    Guard([&] { query_->MoveTo(row); });
    syncing_ = false;
    // If the view went from row 3 to 7 and the move failed, RecNo is still 3 and the view returns
    // there. The flag must be down by now, or followQuery would only emit its signal.
    if (query_->RecNo() != row)
        followQuery(query_->RecNo());
}

bool QueryModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && query_ && query_->CanFetchMore();
}

void QueryModel::fetchMore(const QModelIndex& parent)
{
    // Asked by a view while it paints or scrolls: a failure is reported, never thrown at Qt.
    if (!parent.isValid() && query_)
        Guard([this] { query_->FetchMore(); });
}

int QueryModel::WindowRows() const { return query_ ? query_->WindowRows() : -1; }

int QueryModel::RowsToCome() const
{
    // For example, a window of 500 rows with 200 loaded gives 300; with 510 loaded the difference
    // is negative and 0 is returned.
    if (!canFetchMore({}))
        return 0;
    // The count is the window's at open: rows added or gone since make it a measure, not a promise.
    return std::max(0, WindowRows() - rowCount());
}

void QueryModel::FetchThrough(int row)
{
    // Rows count from 0: asking for row 249 with 100 rows loaded leaves 150 missing. FetchMore may
    // read more, as it never asks for less than a page.
    const int missing = row + 1 - rowCount();
    if (missing > 0 && canFetchMore({}))
        Guard([&] { query_->FetchMore(missing); });
}
