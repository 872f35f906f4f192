#pragma once
// Query: the one record set of the module, over Database1 (or a given connection).
// Its text is a list of lines; open fetches every row; fields are found by name without
// regard to case; edits are cached and applied through an update object.
//
// NOTE: this header fixes the interface other code is written against; the implementation
// lives in query.cpp.
#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class SharedConnection;
class UpdateSql;

enum class FieldKind { Text, DateTime, Integer, Float, Blob, Other };

class Query : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Query(QObject* parent = nullptr);                       // on Database1()
    Query(SharedConnection& connection, QObject* parent = nullptr);  // on that connection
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
    // across changes of the text.
    void SetParam(const QString& name, const QVariant& value);
    QVariant Param(const QString& name) const;
    QStringList ParamNames() const;         // in order of first occurrence in the text

    // --- running
    void Open();           // runs the text and fetches every row; raises DatabaseError
    void Close();
    void ExecSQL();        // runs a statement that returns no rows
    bool Active() const;
    int RowsAffected() const;

    // --- rows and fields
    int RecordCount() const;
    int RecNo() const;     // 0-based current row, -1 when empty
    bool IsEmpty() const { return RecordCount() == 0; }
    bool Bof() const;
    bool Eof() const;
    void First();
    void Next();
    void Prior();
    void Last();
    void MoveTo(int row);
    bool Locate(const QString& field, const QVariant& value);

    int FieldCount() const;
    QString FieldName(int index) const;     // as the server named it
    int FieldIndex(const QString& name) const;  // -1 when missing; case-insensitive
    bool HasField(const QString& name) const { return FieldIndex(name) >= 0; }
    FieldKind Kind(const QString& name) const;

    QVariant Value(const QString& name) const;     // current value (null QVariant for SQL null)
    QVariant OldValue(const QString& name) const;  // as read from the server
    bool IsNull(const QString& name) const;
    QString AsString(const QString& name) const;   // null gives ""
    double AsFloat(const QString& name) const;     // null gives 0
    qlonglong AsInteger(const QString& name) const;// null gives 0
    QDateTime AsDateTime(const QString& name) const;
    void SetValue(const QString& name, const QVariant& value);  // needs Edit or Insert state
    bool BlobModified(const QString& name) const;

    // Adds a column the form computes on the client (written by no update statement).
    void AddCalculatedField(const QString& name, FieldKind kind);

    // Display formats ",0", "##,###,##0.00", "###,##0.0", "dd/mm/yyyy hh:nn", ...
    void SetDisplayFormat(const QString& field, const QString& format);
    QString DisplayFormat(const QString& field) const;
    QString DisplayText(const QString& field) const;           // current row
    QString DisplayText(int row, const QString& field) const;

    // --- editing
    State GetState() const;
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    // --- cached updates
    void SetCachedUpdates(bool on);
    bool CachedUpdates() const;
    void SetUpdateObject(UpdateSql* update);
    UpdateSql* UpdateObject() const;
    void ApplyUpdates();   // raises on the first failure and keeps the cache
    void CommitUpdates();  // forgets the applied cache
    void CancelUpdates();  // restores the rows as read
    bool UpdatesPending() const;

    // --- events (a BeforePost that raises Abort leaves the row in its edit or insert state)
    std::function<void(Query&)> AfterOpen, AfterInsert, BeforePost, AfterPost, BeforeDelete,
        AfterDelete, AfterScroll, AfterCancel, BeforeEdit, AfterEdit;

    SharedConnection& Connection() const;

signals:
    void dataChanged();   // rows or values changed (for models)
    void scrolled(int row);
    void opened();
    void closed();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The modify, insert and delete statements of a cached-update record set: ":FIELD" binds
// the row's new value, ":OLD_FIELD" the value read from the server.
class UpdateSql : public QObject {
    Q_OBJECT
public:
    explicit UpdateSql(QObject* parent = nullptr) : QObject(parent) {}
    QStringList ModifySQL, InsertSQL, DeleteSQL;
};
