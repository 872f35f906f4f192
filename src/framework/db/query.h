#pragma once
// Query: the one record set of the module, over Database1 (or a given connection).
// Its text is a list of lines; open fetches every row; fields are found by name without
// regard to case; edits are cached and applied through an update object.
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>

class SharedConnection;
class UpdateSql;
struct Paging;
using PageParams = QList<std::pair<QString, QVariant>>;

enum class FieldKind { Text, DateTime, Integer, Float, Blob, Other };

class Query : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Query(QObject* parent = nullptr);                       // on Database1()
    explicit Query(SharedConnection& connection, QObject* parent = nullptr);  // on that connection
    ~Query() override;

    // --- text and parameters
    // The text as a list of lines (an item may hold line breaks); sent joined by "\n".
    const QStringList& SQL() const;
    void SetSQL(const QStringList& lines);  // closes the query
    void SetSQL(const QString& text);       // one item
    void AddLine(const QString& line);      // closes the query
    void ClearSQL();                        // closes the query
    QString Text() const;                   // the lines joined
    // Parameters by name (without the colon, case-insensitive); they keep their values
    // across changes of the text. A name written ':"With Blanks"' is named without quotes.
    // A parameter of the text that was never given a value fails the statement.
    void SetParam(const QString& name, const QVariant& value);
    QVariant Param(const QString& name) const;
    bool HasParamValue(const QString& name) const;
    QStringList ParamNames() const;         // in order of first occurrence in the text

    // --- running
    void Open();           // runs the text and fetches every row; raises DatabaseError.
                           // Opening an open query does nothing (and raises no AfterOpen).
    void Close();
    void Refresh();        // close and open again, keeping the current row number if it exists
    void ExecSQL();        // runs a statement that returns no rows
    bool Active() const;
    int RowsAffected() const;

    // --- paging (querypaging.h)
    // From the next open on, a text the supplier can cut opens a page at a time (the first
    // page, and the window counted); any other text opens whole, as without paging.
    void SetPaging(const Paging& paging);
    bool Paged() const;         // the text open was opened by pages
    bool CanFetchMore() const;  // rows of the window not read yet
    // The next page after the rows read; with `rows` above a page, that many rows in one statement
    // (a scroll bar dragged far down).
    void FetchMore(int rows = 0);
    void FetchAll();            // every row not read yet, in one statement
    int WindowRows() const;     // the window's rows when open by pages (counted at open), else -1
    // Reads again the rows of the given values of the paging key that the list holds unchanged
    // (another station saved them): their new values replace the old, and a row that left the
    // window goes. Rows of other keys, and rows with cached changes, stay as they are.
    void ReloadKeys(const QVariantList& keys);

    // --- rows and fields
    int RecordCount() const;   // the rows read (by pages: so far)
    int RecNo() const;     // 0-based current row, -1 when empty
    bool IsEmpty() const { return RecordCount() == 0; }
    bool Bof() const;
    bool Eof() const;
    void First();
    void Next();     // by pages: reads the next page at the last row read
    void Prior();
    void Last();     // by pages: reads every row first
    void MoveTo(int row);
    // Moves to the first row whose field equals the value (numbers by value, the rest as
    // text); stays and returns false when none does. By pages, a row not read yet is looked
    // for on the server: by the paging key, the rows up to its row are read in one statement;
    // by any other field, every row.
    bool Locate(const QString& field, const QVariant& value);

    int FieldCount() const;
    QString FieldName(int index) const;         // as the server named it
    int FieldIndex(const QString& name) const;  // -1 when missing; case-insensitive
    bool HasField(const QString& name) const { return FieldIndex(name) >= 0; }
    FieldKind Kind(const QString& name) const;
    FieldKind Kind(int index) const;

    // Field access raises Error for a field the query does not have.
    QVariant Value(const QString& name) const;     // current value (null QVariant for SQL null)
    QVariant OldValue(const QString& name) const;  // as read from the server (null on a new row)
    QVariant ValueAt(int row, const QString& name) const;
    QVariant ValueAt(int row, int field) const;
    bool IsNull(const QString& name) const;
    QString AsString(const QString& name) const;   // null gives ""
    double AsFloat(const QString& name) const;     // null gives 0
    qlonglong AsInteger(const QString& name) const;// null gives 0
    QDateTime AsDateTime(const QString& name) const;
    // Needs Edit or Insert state; the value is converted to the field's type (Error when it
    // cannot be).
    void SetValue(const QString& name, const QVariant& value);
    // A value of the current row read from elsewhere (a look-up a form runs for the row the
    // list read): it becomes the row's value as read, so the row is no more changed than
    // before. Browse state only, on a row without cached changes (Error otherwise).
    void SetValueAsRead(const QString& name, const QVariant& value);
    bool BlobModified(const QString& name) const;  // a blob set since Edit/Insert
    bool Modified() const;                         // any field set since Edit/Insert

    // Adds a column the form computes on the client (written by no update statement). It
    // exists from the next open on (at once when the query is open), null on every row; a
    // column the text already returns is left as it is.
    void AddCalculatedField(const QString& name, FieldKind kind);

    // Display formats ",0", "##,###,##0.00", "###,##0.0", "dd/mm/yyyy hh:nn", ...; kept by
    // field name across opens.
    void SetDisplayFormat(const QString& field, const QString& format);
    QString DisplayFormat(const QString& field) const;
    QString DisplayText(const QString& field) const;           // current row
    QString DisplayText(int row, const QString& field) const;
    QString DisplayText(int row, int field) const;
    // A value shown with a display format (or as it is without one); bigints and numerics
    // keep every digit they have.
    QString FormattedText(int row, int field, const QString& format) const;

    // --- editing
    State GetState() const;
    bool CanModify() const;  // cached updates or an update object
    void Append();
    void Insert();
    void Edit();     // on an empty record set, inserts
    void Post();     // a BeforePost that raises leaves the row in its edit or insert state
    void Cancel();
    void Delete();

    // --- cached updates
    void SetCachedUpdates(bool on);
    bool CachedUpdates() const;
    void SetUpdateObject(UpdateSql* update);
    UpdateSql* UpdateObject() const;
    // Posts a row being edited, then runs the statements of every cached change in the order
    // the changes were made; raises on the first failure and keeps the whole cache, so that
    // after a rollback the same changes can be applied again. A modify or delete that
    // touches no row fails with RowChangedError (the row is no longer as read), one that
    // touches more than one with DatabaseError. Columns a modify or insert returns
    // (RETURNING, by field name) become the row's values at CommitUpdates.
    void ApplyUpdates();
    void CommitUpdates();  // forgets the applied cache, taking in the returned columns
    void CancelUpdates();  // restores the rows as read
    bool UpdatesPending() const;

    // --- events
    std::function<void(Query&)> BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert,
        AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel,
        BeforeDelete, AfterDelete, AfterScroll;

    SharedConnection& Connection() const;

signals:
    // For models: structure and rows.
    void aboutToReset();
    void resetDone();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    // Rows read from the server after the open (a further page) at the end.
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended(int first, int last);
    // SetValue wrote a field of the current row (sent before rowChanged).
    void fieldChanged(int row, const QString& name);
    void scrolled(int row);
    void opened();
    void closed();

private:
    // Places a new empty row at `pos` (sorting as `order`) and enters the insert state.
    void InsertNewRow(int pos, double order);
    // Paging: reads rows after the last row read meeting `condition` (at most `limit`; null:
    // every one) and appends them; returns how many.
    int appendPage(const QString& condition, PageParams params, const QVariant& limit);
    bool fetchThroughKey(const QVariant& key);
    int findRow(int from, int field, const QVariant& value) const;

    struct Impl;
    std::unique_ptr<Impl> d;
    friend struct QueryAccess;
};

// The modify, insert and delete statements of a cached-update record set: ":FIELD" binds
// the row's new value, ":OLD_FIELD" the value read from the server; a field whose name has
// blanks is written ':"Field Name"' (':"OLD_Field Name"'). A statement that holds only
// comments does nothing.
class UpdateSql : public QObject {
    Q_OBJECT
public:
    explicit UpdateSql(QObject* parent = nullptr) : QObject(parent) {}
    QStringList ModifySQL, InsertSQL, DeleteSQL;
};
