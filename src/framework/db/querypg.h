#pragma once
// Running one statement for a Query on the session of a QSqlDatabase. On a PostgreSQL
// connection the statement goes straight through libpq on the driver's own session (one
// round trip with bound parameters, each cell converted when it is read); QPSQL's per-cell
// conversion is several times too slow for lists of thousands of rows. A statement that
// takes longer than a few tens of milliseconds (a lock wait) waits in an event loop without
// user input, so the screen never freezes for its duration. Any other driver runs
// through QSqlQuery. Rows come out typed as QPSQL types them: int2/int4 Int, int8 LongLong,
// numeric and floats Double, bool Bool, date QDate, time QTime, timestamps QDateTime (local
// wall-clock time), bytea QByteArray, everything else QString; SQL null is an invalid QVariant.
#include "framework/db/queryparams.h"

#include <QMetaType>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <vector>

struct StatementColumn {
    QString name;
    QMetaType type;
};

// The rows of a result as the server sent them, converted a cell at a time when read (a grid
// shows a few dozen of thousands of rows; converting every cell up front, or keeping each
// converted cell, costs more than the round trip). Not for use from two threads at once.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int Columns() const = 0;
    // Cell `column` of row `row`; a column past the result's is null.
    virtual QVariant ConvertCell(int row, int column) const = 0;
    // The exact decimal text of a number cell that a double cannot hold (a numeric's), when
    // the source has it.
    virtual bool DecimalText(int row, int column, QString& out) const
    {
        Q_UNUSED(row);
        Q_UNUSED(column);
        Q_UNUSED(out);
        return false;
    }
    // Fills `out` (resized to `width`, at least the number of columns) with row `row`.
    void ConvertRow(int row, std::vector<QVariant>& out, size_t width) const
    {
        const int columns = Columns();
        out.assign(std::max(width, size_t(columns)), QVariant());
        for (int c = 0; c < columns; ++c)
            out[c] = ConvertCell(row, c);
    }
};

struct StatementResult {
    bool hasRows = false;   // the statement returned a result set (possibly empty)
    int rowsAffected = -1;
    std::vector<StatementColumn> columns;
    int rowCount = 0;
    // Either `source` converts the rows on demand, or `rows` holds them converted, each with
    // `spare` nulls after the columns.
    std::shared_ptr<const RowSource> source;
    std::vector<std::vector<QVariant>> rows;
};

// Runs `text` (its parameters already parsed) binding `values` in the order of
// `parsed.names`; raises DatabaseError with the SQLSTATE, the server's text, the statement
// and `bound` (the values by name, for the error's technical text).
StatementResult RunStatement(QSqlDatabase db, const QString& text, const ParsedStatement& parsed,
                             const QVariantList& values, const QVariantMap& bound, int spare = 0);

// The server session of the connection is gone (libpq reports it broken, or the driver has
// closed it).
bool SessionBroken(const QSqlDatabase& db);

// The settings every statement of the module runs under, for its own transaction only (SET
// LOCAL), so the session it shares with the host keeps the host's: a wait for a lock another
// session holds ends after 5 s (SQLSTATE 55P03) in a message instead of holding the screen; no
// JIT compilation of short interactive statements; a backslash in a literal is a plain
// character (the quoting of search and filter texts relies on it).
const char* ModuleLocalSettings();

// The same through QSqlQuery alone, the way any other driver runs (for comparing the two).
StatementResult RunStatementWithQSqlQuery(QSqlDatabase db, const QString& text, const ParsedStatement& parsed,
                                          const QVariantList& values, const QVariantMap& bound, int spare = 0);
