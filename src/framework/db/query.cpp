/*
 * Runs a query's text on a shared connection and holds the result as a record set with a current
 * row, edit state and display formats. Opening either cuts the text into pages or sends it whole,
 * builds fields and rows in locals, and only then replaces the shared state and signals the
 * models. Navigation settles a pending edit first and reads further pages when it reaches the end
 * of the rows held. Values pass through one conversion on writing and through typed or formatted
 * readers on reading. Changing the text closes the query, while parameters, calculated fields and
 * display formats survive a reopen.
 */
#include "framework/db/query.h"
#include "framework/db/queryimpl.h"

#include "framework/db/connection.h"
#include "framework/db/errors.h"
#include "framework/db/queryformat.h"
#include "framework/db/queryparams.h"
#include "framework/db/querypg.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace queryimpl {

// Groups Qt types into the kinds that conversion, comparison and formatting branch on. Booleans
// count as Integer, so they compare and convert as 0 and 1; a type not listed, and an invalid one,
// gives Other.
FieldKind kindOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Bool:
        return FieldKind::Integer;
    case QMetaType::Double: case QMetaType::Float:
        return FieldKind::Float;
    case QMetaType::QDate: case QMetaType::QDateTime: case QMetaType::QTime:
        return FieldKind::DateTime;
    case QMetaType::QString: case QMetaType::QChar:
        return FieldKind::Text;
    case QMetaType::QByteArray:
        return FieldKind::Blob;
    default:
        return FieldKind::Other;
    }
}

// Not an exact inverse of kindOf: each kind gives its widest type, so Int goes to Integer and
// comes back as qlonglong. Other gives an invalid type. Calculated fields get their type here,
// having no server column to take it from.
QMetaType typeOf(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Text: return QMetaType::fromType<QString>();
    case FieldKind::DateTime: return QMetaType::fromType<QDateTime>();
    case FieldKind::Integer: return QMetaType::fromType<qlonglong>();
    case FieldKind::Float: return QMetaType::fromType<double>();
    case FieldKind::Blob: return QMetaType::fromType<QByteArray>();
    case FieldKind::Other: break;
    }
    return QMetaType();
}

// Asks valueOf for each parameter in the order of parsed.names and keeps the values twice: as a
// list for the statement and by name for the error report. A lost session is reopened here, but a
// statement that failed with the session is not repeated, because it may have taken effect
// already.
StatementResult execute(SharedConnection& connection, const QString& text, const ParsedStatement& parsed,
                        const std::function<QVariant(const QString&)>& valueOf, int spare)
{
    QVariantList values;
    QVariantMap bound;
    values.reserve(parsed.names.size());
    for (const QString& name : parsed.names) {
        const QVariant v = valueOf(name);
        bound.insert(name, v);
        values << v;
    }
    // A session lost earlier, whose loss the user has been told of already, is opened again
    // before the statement; inside a transaction its earlier statements are gone with it.
    if (connection.SessionLost()) {
        // Built by hand because no statement has run yet that could have raised it; 08003 is the
        // SQLSTATE for a connection that does not exist.
        const DatabaseError perdida(QStringLiteral("08003"), QStringLiteral("a sessão com o servidor foi encerrada"),
                                    text, bound);
        // The session is reopened here too, but the statement is not run: on its own it would work
        // without the earlier steps of its transaction. The error carries whether the reconnect
        // succeeded.
        if (connection.InTransaction())
            throw ConnectionLostError(perdida, connection.Reconnect());
        if (!connection.Reconnect())
            throw ConnectionLostError(perdida, false);
    }
    try {
        return RunStatement(connection.Handle(), text, parsed, values, bound, spare);
    } catch (const DatabaseError& e) {
        // The session ended under the statement (killed while the screen sat idle, or the
        // server restarted): a new one is opened now, and the user is told once; what the
        // user asked for runs again only when asked again.
        if (IsConnectionLostState(e.sqlState()) || connection.SessionLost())
            throw ConnectionLostError(e, connection.Reconnect());
        // A plain rethrow keeps the error's own type, so callers can still catch a more specific
        // class than DatabaseError.
        throw;
    }
}

} // namespace queryimpl

namespace {

// Tries the plain notation first and the default locale's second. "1.5" is therefore read the same
// under every locale, while "1,5" fails the first attempt and gives 1.5 only where the comma is
// the decimal sign. When both fail, `ok` is false and the returned number means nothing.
QVariant parseNumber(const QString& text, bool integer, bool* ok)
{
    const QString t = text.trimmed();
    QLocale locale;
    if (integer) {
        qlonglong v = t.toLongLong(ok);
        if (!*ok)
            v = locale.toLongLong(t, ok);
        return v;
    }
    double v = t.toDouble(ok);
    if (!*ok)
        v = locale.toDouble(t, ok);
    return v;
}

QVariant parseDateTime(const QString& text, bool* ok)
{
    const QString t = text.trimmed();
    // The first format that fits the whole text wins. "05/03/2024 14:30" fails the formats with
    // seconds and is read by "dd/MM/yyyy HH:mm" as 5 March; a text with a date alone gives
    // midnight.
    for (const char* f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss",
                          "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid()) {
            *ok = true;
            return dt;
        }
    }
    *ok = false;
    return QVariant();
}

} // namespace

// ------------------------------------------------------------------ construction

Query::Query(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}

Query::Query(SharedConnection& connection, QObject* parent) : Query(parent)
{
    d->connection = &connection;
}

// Defined here, where Impl is a complete type; unique_ptr could not delete it from the header,
// which only declares it.
Query::~Query() = default;

SharedConnection& Query::Connection() const
{
    return d->connection ? *d->connection : Database1();
}

// ------------------------------------------------------------------ text and parameters

const QStringList& Query::SQL() const { return d->sql; }

void Query::SetSQL(const QStringList& lines)
{
    // Closing comes before the assignment, so BeforeClose and AfterClose handlers still see the
    // text the rows came from. The parse of the old text is then marked invalid, since parameter
    // names and positions may have changed.
    Close();
    d->sql = lines;
    d->parsedValid = false;
}

// The whole text becomes one item even when it holds line breaks. The marker edits count items, so
// a marker inside such a text sits in the first item, for which MarkerLine gives 0.
void Query::SetSQL(const QString& text) { SetSQL(QStringList{text}); }

void Query::AddLine(const QString& line)
{
    Close();
    d->sql << line;
    d->parsedValid = false;
}

void Query::ClearSQL() { SetSQL(QStringList{}); }

QString Query::Text() const { return d->sql.join(QLatin1Char('\n')); }

// Accepts the name with or without its leading colon. Only the stored value changes: rows already
// open stay as they are until the query is opened again.
void Query::SetParam(const QString& name, const QVariant& value)
{
    QString n = name.startsWith(u':') ? name.mid(1) : name;
    d->params.insert(NameKey(n), value);
}

QVariant Query::Param(const QString& name) const
{
    return d->params.value(NameKey(name.startsWith(u':') ? name.mid(1) : name));
}

// Tells a parameter set to null from one never set; Param returns a null value for both.
bool Query::HasParamValue(const QString& name) const
{
    return d->params.contains(NameKey(name.startsWith(u':') ? name.mid(1) : name));
}

QStringList Query::ParamNames() const { return d->parse(Text()).names; }

// ------------------------------------------------------------------ running

namespace queryimpl {

// The server's fields of a result, then the calculated ones the result lacks.
void fieldsOf(const StatementResult& result, const std::vector<std::pair<QString, FieldKind>>& calculated,
              std::vector<Field>& fields, QHash<QString, int>& index)
{
    const int serverCount = int(result.columns.size());
    fields.reserve(serverCount + calculated.size());
    for (int i = 0; i < serverCount; ++i) {
        const StatementColumn& c = result.columns[i];
        Field field{c.name, NameKey(c.name), c.type, kindOf(c.type), false};
        // With duplicate column names the first one owns the name, but the later one still gets a
        // Field, so field numbers stay equal to column numbers. Columns id, name, id and a
        // calculated total give id 0, name 1, total 3; the second id is reachable by number only.
        if (!index.contains(field.key))
            index.insert(field.key, i);
        fields.push_back(std::move(field));
    }
    for (const auto& [name, kind] : calculated) {
        const QString key = NameKey(name);
        // A column the server returns takes precedence over a calculated one of the same name, and
        // keeps the server's type.
        if (index.contains(key))
            continue;
        index.insert(key, int(fields.size()));
        fields.push_back(Field{name, key, typeOf(kind), kind, true});
    }
}

// The rows of a result as rows of the record set: read from `source` number `sourceIndex`
// when the result converts on demand, else converted already.
void appendRows(StatementResult& result, int sourceIndex, size_t width, double firstOrder, std::vector<Row>& rows)
{
    rows.reserve(rows.size() + size_t(result.rowCount));
    for (int r = 0; r < result.rowCount; ++r) {
        Row row;
        if (result.source) {
            row.raw = r;
            row.source = sourceIndex;
        } else {
            row.values = std::move(result.rows[size_t(r)]);
            if (row.values.size() != width) // a client column the server also returns
                row.values.resize(width);
        }
        // Consecutive orders continue from firstOrder: three rows from 200 get 200, 201 and 202.
        // As a double, the order leaves room for values between two neighbours.
        row.order = firstOrder + r;
        rows.push_back(std::move(row));
    }
}

// A cell of a result as the server sent it: a numeric's exact text where there is one.
QVariant resultCell(const StatementResult& result, int row, int column)
{
    if (result.source) {
        QString exact;
        if (result.source->DecimalText(row, column, exact))
            return exact;
        return result.source->ConvertCell(row, column);
    }
    return result.rows[size_t(row)][size_t(column)];
}

// The ordering's values of row `row` of a page's result.
QVariantList orderValues(const StatementResult& result, int row, const QList<OrderItem>& order)
{
    QVariantList out;
    for (const OrderItem& item : order) {
        // Names are compared by key, without regard to case, and the first matching column counts.
        // An ordering field that the result lacks raises an error, because without its value the
        // end of the page cannot be described.
        const QString key = NameKey(item.field);
        int column = -1;
        for (int c = 0; c < int(result.columns.size()) && column < 0; ++c)
            if (NameKey(result.columns[size_t(c)].name) == key)
                column = c;
        if (column < 0)
            throw Error(QStringLiteral("Campo '%1' não encontrado.").arg(item.field));
        out << resultCell(result, row, column);
    }
    return out;
}

// Runs `lines` with the record set's parameters, and `extra` before them.
StatementResult runWith(Query& q, const QHash<QString, QVariant>& params, const QStringList& lines,
                        const PageParams& extra, int spare)
{
    const QString text = lines.join(QLatin1Char('\n'));
    // Parsed separately from d->parse, because the page and count texts differ from the query's
    // own text, whose parse has to remain usable.
    const ParsedStatement parsed = ParseStatement(text);
    return execute(q.Connection(), text, parsed, [&](const QString& name) {
        const QString key = NameKey(name);
        // Values in `extra` hide a parameter of the same name set by the caller, so the page size
        // cannot be displaced by one of the query's own parameters.
        for (const auto& [n, v] : extra)
            if (NameKey(n) == key)
                return v;
        return params.value(key);
    }, spare);
}
} // namespace queryimpl

// Handlers of BeforeOpen may still change text and parameters, since both are read after it.
// Whatever can fail comes before aboutToReset, so an error leaves the query closed and the models
// get no reset.
void Query::Open()
{
    if (d->active)
        return;
    if (BeforeOpen)
        BeforeOpen(*this);
    d->cut = CutForPages(d->sql, d->paging);
    StatementResult result;
    int windowRows = -1;
    if (d->cut) {
        const QStringList page = PageStatement(*d->cut, d->paging, QString());
        // An empty page statement means this text cannot be paged after all. Dropping the cut
        // sends it down the whole-text branch below, which is why that branch tests d->cut again
        // instead of being an else.
        if (page.isEmpty())
            d->cut.reset();
        else {
            const QStringList count = CountStatement(*d->cut, d->paging);
            if (!count.isEmpty()) {
                const StatementResult counted = runWith(*this, d->params, count, {}, 0);
                // The count is optional: without a count statement, or with an answer of other
                // than one row, windowRows stays -1, meaning unknown.
                if (counted.rowCount == 1 && !counted.columns.empty())
                    windowRows = resultCell(counted, 0, 0).toInt();
            }
            result = runWith(*this, d->params, page, {{PageRowsParam, d->paging.pageRows}},
                             int(d->calculated.size()));
        }
    }
    if (!d->cut) {
        const QString text = Text();
        const ParsedStatement& parsed = d->parse(text);
        result = execute(
            Connection(), text, parsed, [this](const QString& name) { return d->params.value(NameKey(name)); },
            int(d->calculated.size()));
    }
    // The statement has run on the server by now, so opening a text that changes data raises this
    // error but does not undo the change. Such texts belong in ExecSQL.
    if (!result.hasRows)
        throw Error(QStringLiteral("O comando não retornou registros."));

    std::vector<Field> fields;
    QHash<QString, int> index;
    fieldsOf(result, d->calculated, fields, index);
    std::vector<Row> rows;
    appendRows(result, 0, fields.size(), 0, rows);
    d->lastRead = d->cut && result.rowCount > 0 ? orderValues(result, result.rowCount - 1, d->cut->order) : QVariantList();
    // A full page is taken as a sign of more rows. With pages of 100, 40 rows end the window at
    // once, while exactly 100 leave `more` set until a further read settles it.
    d->more = d->cut && result.rowCount == d->paging.pageRows;
    d->windowRows = windowRows;

    emit aboutToReset();
    d->fields = std::move(fields);
    d->fieldIndex = std::move(index);
    d->rows = std::move(rows);
    d->deleted.clear();
    d->sources.clear();
    if (result.source)
        d->sources.push_back(std::move(result.source));
    d->active = true;
    d->state = State::Browse;
    // An empty result has no current row (-1) and is at both ends at once, so a loop that runs
    // until Eof does not enter its body.
    d->current = d->rows.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->rows.empty();
    emit resetDone();
    emit opened();
    if (AfterOpen)
        AfterOpen(*this);
    // Sent after AfterOpen and with the current row read again, so a move made in that handler is
    // the position reported. For an empty result the row is -1.
    emit scrolled(d->current);
    if (AfterScroll)
        AfterScroll(*this);
}

// Drops the rows together with an unposted edit and cached changes; nothing here posts or applies
// them. The field list stays, so after closing a known field name still resolves and its Value is
// null.
void Query::Close()
{
    if (!d->active)
        return;
    if (BeforeClose)
        BeforeClose(*this);
    emit aboutToReset();
    d->rows.clear();
    d->deleted.clear();
    d->sources.clear();
    d->cut.reset();
    d->lastRead.clear();
    d->more = false;
    d->windowRows = -1;
    d->active = false;
    d->state = State::Inactive;
    d->current = -1;
    d->bof = d->eof = true;
    d->editBackup.clear();
    d->modified = false;
    emit resetDone();
    emit closed();
    if (AfterClose)
        AfterClose(*this);
}

// Keeps the row number, not the record. From row 250 with pages of 100, pages are read until 300
// rows are held and row 250 is current again; if only 230 rows are left, the last one, 229,
// becomes current.
void Query::Refresh()
{
    const int row = d->current;
    Close();
    Open();
    while (row >= int(d->rows.size()) && CanFetchMore())
        FetchMore();
    if (row > 0 && !d->rows.empty())
        MoveTo(std::min(row, int(d->rows.size()) - 1));
}

// When the statement fails, the assignment is not reached and RowsAffected still gives the count
// of the previous successful run.
void Query::ExecSQL()
{
    Close();
    const QString text = Text();
    d->rowsAffected = execute(Connection(), text, d->parse(text), [this](const QString& name) {
                          return d->params.value(NameKey(name));
                      }).rowsAffected;
}

bool Query::Active() const { return d->active; }
int Query::RowsAffected() const { return d->rowsAffected; }

// ------------------------------------------------------------------ rows and fields

int Query::RecordCount() const { return int(d->rows.size()); }
int Query::RecNo() const { return d->current; }
bool Query::Bof() const { return d->bof; }
bool Query::Eof() const { return d->eof; }

namespace queryimpl {
// Settles a pending edit before the cursor moves: a changed row is posted, an untouched one
// cancelled. An exception from Post passes through the caller before it has changed the current
// row, so the user stays on the row that was refused.
void checkBrowseMode(Query& q)
{
    if (q.GetState() == Query::State::Edit || q.GetState() == Query::State::Insert) {
        if (q.Modified())
            q.Post();
        else
            q.Cancel();
    }
}
} // namespace queryimpl

void Query::First()
{
    checkBrowseMode(*this);
    if (d->rows.empty())
        return;
    d->current = 0;
    d->bof = true;
    d->eof = false;
    emit scrolled(d->current);
    if (AfterScroll)
        AfterScroll(*this);
}

void Query::Last()
{
    // The edit is settled before the remaining rows are read, so a refused post also saves the
    // cost of reading them.
    checkBrowseMode(*this);
    FetchAll();
    if (d->rows.empty())
        return;
    d->current = int(d->rows.size()) - 1;
    d->bof = false;
    d->eof = true;
    emit scrolled(d->current);
    if (AfterScroll)
        AfterScroll(*this);
}

// Eof is set only by a step beyond the last row, and the current row stays there. With three rows,
// the calls give row 1, row 2, then row 2 with Eof, so a loop testing Eof handles the last row
// too.
void Query::Next()
{
    checkBrowseMode(*this);
    if (d->eof)
        return;
    if (d->current + 1 >= int(d->rows.size()) && CanFetchMore())
        FetchMore();
    // The size is tested again after the read, because a further page may bring no rows; in that
    // case this is the end.
    if (d->current + 1 < int(d->rows.size())) {
        ++d->current;
        d->bof = false;
    } else {
        d->eof = true;
    }
    emit scrolled(d->current);
    if (AfterScroll)
        AfterScroll(*this);
}

// Mirrors Next: reaching row 0 does not set Bof, only a further step back does, and the current
// row stays 0.
void Query::Prior()
{
    checkBrowseMode(*this);
    if (d->bof)
        return;
    if (d->current > 0) {
        --d->current;
        d->eof = false;
    } else {
        d->bof = true;
    }
    emit scrolled(d->current);
    if (AfterScroll)
        AfterScroll(*this);
}

void Query::MoveTo(int row)
{
    // Asking for the current row is a no-op only while browsing. During an edit the call goes on,
    // so that the edit is posted or cancelled even though the row does not change.
    if (row == d->current && d->state == State::Browse)
        return;
    checkBrowseMode(*this);
    if (d->rows.empty())
        return;
    // Clamped only after the edit is settled, as that may change the number of rows. A row beyond
    // the end goes to the last one read; no further page is fetched here.
    row = std::clamp(row, 0, int(d->rows.size()) - 1);
    if (row == d->current)
        return;
    d->current = row;
    d->bof = d->eof = false;
    emit scrolled(d->current);
    if (AfterScroll)
        AfterScroll(*this);
}

namespace {
bool numeric(const QVariant& v)
{
    const FieldKind k = kindOf(v.metaType());
    return k == FieldKind::Integer || k == FieldKind::Float;
}

} // namespace

namespace queryimpl {
// Null equals only null. A number matches a text that reads as the same number, so 10 equals "
// 10.0 " but not "abc". Two dates compare as moments, a plain date as the start of its day; the
// rest compares as text, where case counts.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (isNull(a) || isNull(b))
        return isNull(a) && isNull(b);
    if (numeric(a) && numeric(b))
        return a.toDouble() == b.toDouble();
    if (numeric(a) || numeric(b)) {
        bool ok = false;
        const double x = (numeric(a) ? b : a).toString().trimmed().toDouble(&ok);
        return ok && x == (numeric(a) ? a : b).toDouble();
    }
    if (kindOf(a.metaType()) == FieldKind::DateTime && kindOf(b.metaType()) == FieldKind::DateTime)
        return a.toDateTime() == b.toDateTime();
    return a.toString() == b.toString();
}
} // namespace queryimpl

int Query::findRow(int from, int field, const QVariant& value) const
{
    for (int i = from; i < int(d->rows.size()); ++i)
        if (sameValue(d->value(i, field), value))
            return i;
    return -1;
}

bool Query::Locate(const QString& field, const QVariant& value)
{
    const int f = FieldIndex(field);
    if (f < 0)
        throw Error(QStringLiteral("Campo '%1' não encontrado.").arg(field));
    // Settled before the search, so a posted value is already in the row when it is compared. This
    // happens even when no row is found in the end.
    checkBrowseMode(*this);
    int i = findRow(0, f, value);
    if (i < 0 && CanFetchMore()) {
        const int read = int(d->rows.size());
        // For the paging key the server can find the row's place, so only the rows up to it are
        // read; for another field every remaining row has to be fetched and compared here.
        if (NameKey(field) == NameKey(d->paging.key)) {
            if (!fetchThroughKey(value))
                return false;
        } else {
            FetchAll();
        }
        // Starts at the first newly read row, because those before it were already compared.
        i = findRow(read, f, value);
    }
    if (i < 0)
        return false;
    if (i != d->current) {
        d->current = i;
        d->bof = d->eof = false;
        emit scrolled(i);
        if (AfterScroll)
            AfterScroll(*this);
    }
    return true;
}

int Query::FieldCount() const { return int(d->fields.size()); }

QString Query::FieldName(int index) const
{
    return index >= 0 && index < int(d->fields.size()) ? d->fields[index].name : QString();
}

int Query::FieldIndex(const QString& name) const { return d->fieldIndex.value(NameKey(name), -1); }

FieldKind Query::Kind(const QString& name) const { return Kind(FieldIndex(name)); }

FieldKind Query::Kind(int index) const
{
    return index >= 0 && index < int(d->fields.size()) ? d->fields[index].kind : FieldKind::Other;
}

namespace {
[[noreturn]] void noField(const QString& name)
{
    throw Error(QStringLiteral("Campo '%1' não encontrado.").arg(name));
}
} // namespace

QVariant Query::Value(const QString& name) const
{
    const int f = FieldIndex(name);
    if (f < 0)
        noField(name);
    // The field is checked first, so a wrong name raises even on an empty set, while a known one
    // gives null there.
    if (d->current < 0)
        return QVariant();
    return d->value(d->current, f);
}

// Looks for the value as read in order of age: a new row has none, a row with cached changes keeps
// it in `original`, and a row in its first edit has it in editBackup. Otherwise the row is
// unchanged and its current value is the old one.
QVariant Query::OldValue(const QString& name) const
{
    const int f = FieldIndex(name);
    if (f < 0)
        noField(name);
    if (d->current < 0)
        return QVariant();
    Row& row = d->rows[d->current];
    if (row.status == RowStatus::Inserted)
        return QVariant();
    if (!row.original.empty())
        return row.original[f];
    if (d->state == State::Edit && !d->editBackup.empty())
        return d->editBackup[f];
    return d->value(row, f);
}

QVariant Query::ValueAt(int row, const QString& name) const
{
    const int f = FieldIndex(name);
    if (f < 0)
        noField(name);
    return ValueAt(row, f);
}

QVariant Query::ValueAt(int row, int field) const
{
    if (row < 0 || row >= int(d->rows.size()) || field < 0 || field >= int(d->fields.size()))
        return QVariant();
    return d->value(row, field);
}

bool Query::IsNull(const QString& name) const { return isNull(Value(name)); }

QString Query::AsString(const QString& name) const
{
    const QVariant v = Value(name);
    if (isNull(v))
        return QString();
    if (v.metaType().id() == QMetaType::Double) {
        // whole numbers read from numeric columns print without a decimal part
        return QString::number(v.toDouble(), 'g', 15);
    }
    return v.toString();
}

double Query::AsFloat(const QString& name) const
{
    const QVariant v = Value(name);
    if (isNull(v))
        return 0;
    bool ok = false;
    const double x = v.toDouble(&ok);
    // Second chance for text that uses the locale's decimal sign. Text that is no number at all
    // gives 0 here, not an error.
    if (!ok && v.metaType().id() == QMetaType::QString) {
        QVariant parsed = parseNumber(v.toString(), false, &ok);
        if (ok)
            return parsed.toDouble();
    }
    return x;
}

qlonglong Query::AsInteger(const QString& name) const
{
    const QVariant v = Value(name);
    if (isNull(v))
        return 0;
    if (v.metaType().id() == QMetaType::Double)
        return qRound64(v.toDouble());
    return v.toLongLong();
}

QDateTime Query::AsDateTime(const QString& name) const
{
    const QVariant v = Value(name);
    if (isNull(v))
        return QDateTime();
    // startOfDay gives the first moment that exists on that day, which is later than 00:00 where
    // the clock skips midnight.
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return v.toDateTime();
}

namespace {
// Brings a value to the field's own type before it is stored. Null passes as null for every kind,
// blank text clears a number or date, and a value that cannot be read raises an error naming the
// field. A Float given to an Integer field is rounded: 2.6 becomes 3.
QVariant convertTo(const QVariant& v, const Field& field)
{
    if (isNull(v))
        return QVariant();
    bool ok = true;
    QVariant out;
    const bool isText = v.metaType().id() == QMetaType::QString;
    switch (field.kind) {
    case FieldKind::Text:
        return v.toString();
    case FieldKind::Integer:
    case FieldKind::Float: {
        const bool integer = field.kind == FieldKind::Integer;
        if (isText) {
            if (v.toString().trimmed().isEmpty())
                return QVariant();
            out = parseNumber(v.toString(), integer, &ok);
        } else if (integer) {
            out = numeric(v) && kindOf(v.metaType()) == FieldKind::Float
                ? QVariant(qRound64(v.toDouble()))
                : QVariant(v.toLongLong(&ok));
        } else {
            out = v.toDouble(&ok);
        }
        // Parsing works in qlonglong or double; this returns the number to the column's type, such
        // as int, so an edited cell has the same type as one read from the server.
        if (ok && field.type.isValid())
            out.convert(field.type);
        break;
    }
    case FieldKind::DateTime: {
        if (isText) {
            if (v.toString().trimmed().isEmpty())
                return QVariant();
            out = parseDateTime(v.toString(), &ok);
        } else if (v.metaType().id() == QMetaType::QDate) {
            out = v.toDate().startOfDay();
        } else {
            out = v.toDateTime();
            ok = out.toDateTime().isValid();
        }
        if (ok && field.type.id() == QMetaType::QDate)
            out = out.toDateTime().date();
        break;
    }
    case FieldKind::Blob:
        return v.toByteArray();
    case FieldKind::Other:
        return v;
    }
    if (!ok)
        throw Error(QStringLiteral("'%1' não é um valor válido para o campo '%2'.")
                        .arg(v.toString(), field.name));
    return out;
}
} // namespace

void Query::SetValue(const QString& name, const QVariant& value)
{
    const int f = FieldIndex(name);
    if (f < 0)
        noField(name);
    if (d->state != State::Edit && d->state != State::Insert)
        throw Error(QStringLiteral("O registro não está em edição."));
    // Conversion may raise, and it does so before anything is stored or marked, so a refused value
    // leaves the row and the Modified flag as they were.
    d->values(d->current)[f] = convertTo(value, d->fields[f]);
    // Set without comparing old and new, so writing the same value again also counts as a change
    // and makes leaving the row post it.
    d->modified = true;
    if (d->fields[f].kind == FieldKind::Blob) {
        d->blobModified.resize(d->fields.size());
        d->blobModified[f] = true;
    }
    emit fieldChanged(d->current, d->fields[f].name);
    emit rowChanged(d->current);
}

void Query::SetValueAsRead(const QString& name, const QVariant& value)
{
    const int f = FieldIndex(name);
    if (f < 0)
        noField(name);
    // A row being edited or holding cached changes is refused, because there the value would mix
    // with the user's changes. Modified and the blob flags are left alone, so leaving the row
    // posts nothing.
    if (d->state != State::Browse || d->current < 0 || d->rows[size_t(d->current)].status != RowStatus::Unmodified)
        throw Error(QStringLiteral("Só um registro sem alterações pode receber um valor lido."));
    d->values(d->current)[f] = convertTo(value, d->fields[f]);
    emit fieldChanged(d->current, d->fields[f].name);
    emit rowChanged(d->current);
}

bool Query::BlobModified(const QString& name) const
{
    const int f = FieldIndex(name);
    return f >= 0 && f < int(d->blobModified.size()) && d->blobModified[f];
}

bool Query::Modified() const { return d->modified; }

void Query::AddCalculatedField(const QString& name, FieldKind kind)
{
    const QString key = NameKey(name);
    auto known = std::find_if(d->calculated.begin(), d->calculated.end(),
                              [&](const auto& c) { return NameKey(c.first) == key; });
    // A name added twice keeps its first kind. The list outlives closing, which is how the column
    // comes back at each open.
    if (known == d->calculated.end())
        d->calculated.emplace_back(name, kind);
    // When closed, the next Open adds the column. When open, it is appended here, and stored rows
    // and backups must grow with the field list because all are indexed by field number.
    if (!d->active || d->fieldIndex.contains(key))
        return;
    emit aboutToReset();
    d->fieldIndex.insert(key, int(d->fields.size()));
    d->fields.push_back(Field{name, key, typeOf(kind), kind, true});
    for (Row& row : d->rows) {
        if (row.raw < 0) // a row converted later gets the new width then
            row.values.emplace_back();
        if (!row.original.empty())
            row.original.emplace_back();
    }
    for (Row& row : d->deleted) {
        row.values.emplace_back();
        if (!row.original.empty())
            row.original.emplace_back();
    }
    if (!d->editBackup.empty())
        d->editBackup.emplace_back();
    emit resetDone();
}

void Query::SetDisplayFormat(const QString& field, const QString& format)
{
    d->displayFormats.insert(NameKey(field), format);
    // The values are unchanged, but a reset is the signal that makes attached models ask for their
    // texts again.
    if (d->active && !d->rows.empty()) {
        emit aboutToReset();
        emit resetDone();
    }
}

QString Query::DisplayFormat(const QString& field) const { return d->displayFormats.value(NameKey(field)); }

QString Query::DisplayText(const QString& field) const { return DisplayText(d->current, field); }

QString Query::DisplayText(int row, const QString& field) const
{
    const int f = FieldIndex(field);
    if (f < 0)
        noField(field);
    return DisplayText(row, f);
}

QString Query::DisplayText(int row, int field) const
{
    // An invalid number gives an empty text, whereas the overloads taking a name raise an error
    // for an unknown field.
    if (field < 0 || field >= int(d->fields.size()))
        return QString();
    return FormattedText(row, field, d->displayFormats.value(d->fields[field].key));
}

QString Query::FormattedText(int row, int field, const QString& format) const
{
    const QVariant v = ValueAt(row, field);
    if (isNull(v))
        return QString();
    if (format.isEmpty())
        return DefaultDisplayText(v);
    switch (d->fields[field].kind) {
    case FieldKind::Integer:
    case FieldKind::Float: {
        // Exact values are formatted from their digits: a double has 15 to 17 of them and
        // would make up the rest of a bigint or a long numeric.
        const int type = v.metaType().id();
        // Smaller integer types go on to the double below, which holds every 32-bit value exactly.
        if (type == QMetaType::LongLong || type == QMetaType::ULongLong)
            return FormatDecimalText(format, v.toString());
        const Row& r = d->rows[size_t(row)];
        QString exact;
        // Only a row still unconverted (raw of 0 or more) can ask its source for the exact digits;
        // `source` tells which of the results read so far it came from.
        if (r.raw >= 0 && d->sources[size_t(r.source)]->DecimalText(r.raw, field, exact))
            return FormatDecimalText(format, exact);
        return FormatFloat(format, v.toDouble());
    }
    case FieldKind::DateTime:
        // A date is its midnight, also on a day whose midnight the local clock skipped.
        return FormatDateTime(format, v.metaType().id() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                                                                             : v.toDateTime());
    default:
        return DefaultDisplayText(v);
    }
}

