#pragma once
// The inside of Query, shared by its source files (reading and navigation in query.cpp,
// editing and cached updates in queryediting.cpp). Not for use elsewhere.
#include "framework/db/query.h"
#include "framework/db/querypaging.h"
#include "framework/db/queryparams.h"
#include "framework/db/querypg.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace queryimpl {

enum class RowStatus : quint8 { Unmodified, Modified, Inserted, Deleted };

struct Row {
    std::vector<QVariant> values;
    std::vector<QVariant> original; // the server's values of a row changed in the cache
    double order = 0;               // position among the rows as read (restored on cancel)
    int raw = -1;                   // >= 0: not converted yet, row `raw` of result `source`
    int source = 0;                 // which result (page) the row was read from
    qint64 change = 0;              // > 0: the row is in the cache, in this order of changes
    RowStatus status = RowStatus::Unmodified;
    // Values the server returned for the applied change (RETURNING), taken into the row
    // once the change is committed: until then a rollback must find the row as it was read.
    std::vector<std::pair<int, QVariant>> returned;
};

struct Field {
    QString name;
    QString key;
    QMetaType type;
    FieldKind kind = FieldKind::Other;
    bool calculated = false;
};

enum class UpdateKind { Modify, Insert, Delete };

FieldKind kindOf(QMetaType type);
QMetaType typeOf(FieldKind kind);
inline bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Runs a statement on the connection; `valueOf` gives each parameter's value by name.
StatementResult execute(SharedConnection& connection, const QString& text, const ParsedStatement& parsed,
                        const std::function<QVariant(const QString&)>& valueOf, int spare = 0);

// The server's fields of a result, then the calculated ones the result lacks.
void fieldsOf(const StatementResult& result, const std::vector<std::pair<QString, FieldKind>>& calculated,
              std::vector<Field>& fields, QHash<QString, int>& index);
// Appends the rows of a result: read from source number `sourceIndex` when the result
// converts on demand, else converted already; sorting from `firstOrder` on.
void appendRows(StatementResult& result, int sourceIndex, size_t width, double firstOrder, std::vector<Row>& rows);
// A cell of a result as the server sent it: a numeric's exact text where there is one.
QVariant resultCell(const StatementResult& result, int row, int column);
// The ordering's values of row `row` of a page's result.
QVariantList orderValues(const StatementResult& result, int row, const QList<OrderItem>& order);
// Runs `lines` with the record set's parameters `params`, and `extra` before them.
StatementResult runWith(Query& q, const QHash<QString, QVariant>& params, const QStringList& lines,
                        const PageParams& extra, int spare);
// Values compared as Locate compares them.
bool sameValue(const QVariant& a, const QVariant& b);

// Leaves edit or insert mode before moving: a changed row is posted, an untouched one dropped.
void checkBrowseMode(Query& q);
} // namespace queryimpl

using namespace queryimpl;

struct Query::Impl {
    SharedConnection* connection = nullptr;
    QStringList sql;
    mutable bool parsedValid = false;
    mutable ParsedStatement parsed;
    QHash<QString, QVariant> params; // by folded name

    bool active = false;
    State state = State::Inactive;
    std::vector<Field> fields;
    QHash<QString, int> fieldIndex;
    std::vector<Row> rows;
    std::vector<Row> deleted;
    // The results the rows were read from (one per page), converted on first use.
    std::vector<std::shared_ptr<const RowSource>> sources;
    int current = -1;
    bool bof = true, eof = true;
    int rowsAffected = -1;
    qint64 changeSeq = 0;

    // the row being edited
    std::vector<QVariant> editBackup;
    std::vector<bool> blobModified;
    bool modified = false;

    bool cached = false;
    QPointer<UpdateSql> update;
    QHash<QString, QString> displayFormats; // by folded field name
    std::vector<std::pair<QString, FieldKind>> calculated;

    // paging: how (set by the supplier), and the state of the text open by pages
    Paging paging;
    std::optional<PageCut> cut;  // set while open by pages
    QVariantList lastRead;       // ordering values of the last row read from the server
    bool more = false;           // rows of the window not read yet
    int windowRows = -1;

    // One value: a row not yet changed is read from the result, converting only that cell.
    QVariant value(const Row& row, int field) const
    {
        return row.raw >= 0 ? sources[size_t(row.source)]->ConvertCell(row.raw, field) : row.values[size_t(field)];
    }
    QVariant value(int row, int field) const { return value(rows[size_t(row)], field); }

    // The values of a row, converted from the result when the row is first changed.
    std::vector<QVariant>& values(Row& row)
    {
        if (row.raw >= 0) {
            sources[size_t(row.source)]->ConvertRow(row.raw, row.values, fields.size());
            row.raw = -1;
        }
        return row.values;
    }
    std::vector<QVariant>& values(int row) { return values(rows[row]); }

    const ParsedStatement& parse(const QString& text) const
    {
        if (!parsedValid) {
            parsed = ParseStatement(text);
            parsedValid = true;
        }
        return parsed;
    }
};

