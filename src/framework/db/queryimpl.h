#pragma once
// The inside of Query, shared by its source files (reading and navigation in query.cpp,
// editing and cached updates in queryediting.cpp). Not for use elsewhere.
#include "framework/db/query.h"
#include "framework/db/queryparams.h"
#include "framework/db/querypg.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace queryimpl {

enum class RowStatus : quint8 { Unmodified, Modified, Inserted, Deleted };

struct Row {
    std::vector<QVariant> values;
    std::vector<QVariant> original; // the server's values of a row changed in the cache
    double order = 0;               // position among the rows as read (restored on cancel)
    int raw = -1;                   // >= 0: not converted yet, row `raw` of the result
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
    std::shared_ptr<const RowSource> source; // the rows as read, converted on first use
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

    // One value: a row not yet changed is read from the result, converting only that cell.
    QVariant value(const Row& row, int field) const
    {
        return row.raw >= 0 ? source->ConvertCell(row.raw, field) : row.values[size_t(field)];
    }
    QVariant value(int row, int field) const { return value(rows[size_t(row)], field); }

    // The values of a row, converted from the result when the row is first changed.
    std::vector<QVariant>& values(Row& row)
    {
        if (row.raw >= 0) {
            source->ConvertRow(row.raw, row.values, fields.size());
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

