#include "framework/db/querypg.h"

#include "framework/db/errors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <libpq-fe.h>

#include <poll.h>
#include <time.h>

#include <charconv>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Type oids of pg_type that the conversions distinguish.
enum : Oid {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, OidOid = 26,
    Float4Oid = 700, Float8Oid = 701, DateOid = 1082, TimeOid = 1083, TimestampOid = 1114,
    TimestampTzOid = 1184, NumericOid = 1700,
};

enum class Conv { Text, Int, LongLong, UInt, Double, Bool, Date, Time, Timestamp, TimestampTz, Bytea };

Conv convOf(Oid type)
{
    switch (type) {
    case BoolOid: return Conv::Bool;
    case ByteaOid: return Conv::Bytea;
    case Int8Oid: return Conv::LongLong;
    case Int2Oid: case Int4Oid: return Conv::Int;
    case OidOid: return Conv::UInt;
    case Float4Oid: case Float8Oid: case NumericOid: return Conv::Double;
    case DateOid: return Conv::Date;
    case TimeOid: return Conv::Time;
    case TimestampOid: return Conv::Timestamp;
    case TimestampTzOid: return Conv::TimestampTz;
    default: return Conv::Text;
    }
}

QMetaType metaTypeOf(Conv c)
{
    switch (c) {
    case Conv::Int: return QMetaType::fromType<int>();
    case Conv::LongLong: return QMetaType::fromType<qlonglong>();
    case Conv::UInt: return QMetaType::fromType<uint>();
    case Conv::Double: return QMetaType::fromType<double>();
    case Conv::Bool: return QMetaType::fromType<bool>();
    case Conv::Date: return QMetaType::fromType<QDate>();
    case Conv::Time: return QMetaType::fromType<QTime>();
    case Conv::Timestamp: case Conv::TimestampTz: return QMetaType::fromType<QDateTime>();
    case Conv::Bytea: return QMetaType::fromType<QByteArray>();
    case Conv::Text: break;
    }
    return QMetaType::fromType<QString>();
}

// Reads `count` digits at p; false when one is not a digit.
bool digits(const char*& p, const char* end, int count, int& out)
{
    out = 0;
    for (int i = 0; i < count; ++i, ++p) {
        if (p >= end || *p < '0' || *p > '9')
            return false;
        out = out * 10 + (*p - '0');
    }
    return true;
}

bool expect(const char*& p, const char* end, char c)
{
    if (p >= end || *p != c)
        return false;
    ++p;
    return true;
}

// "YYYY-MM-DD", the date style every QPSQL session is set to (ISO).
bool parseDate(const char*& p, const char* end, QDate& date)
{
    int y, m, d;
    if (!digits(p, end, 4, y) || !expect(p, end, '-') || !digits(p, end, 2, m) || !expect(p, end, '-')
        || !digits(p, end, 2, d))
        return false;
    date = QDate(y, m, d);
    return date.isValid();
}

// "HH:MM:SS[.ffffff]"
bool parseTime(const char*& p, const char* end, QTime& time)
{
    int h, mi, s, ms = 0;
    if (!digits(p, end, 2, h) || !expect(p, end, ':') || !digits(p, end, 2, mi) || !expect(p, end, ':')
        || !digits(p, end, 2, s))
        return false;
    if (p < end && *p == '.') {
        ++p;
        int scale = 100;
        while (p < end && *p >= '0' && *p <= '9') {
            ms += (*p - '0') * scale;
            scale /= 10;
            ++p;
        }
    }
    time = QTime(h, mi, s, ms);
    return time.isValid();
}

// "+HH[:MM[:SS]]" or "-HH..."
bool parseOffset(const char*& p, const char* end, int& seconds)
{
    if (p >= end || (*p != '+' && *p != '-'))
        return false;
    const int sign = *p == '-' ? -1 : 1;
    ++p;
    int h, m = 0, s = 0;
    if (!digits(p, end, 2, h))
        return false;
    if (p < end && *p == ':' && (++p, !digits(p, end, 2, m)))
        return false;
    if (p < end && *p == ':' && (++p, !digits(p, end, 2, s)))
        return false;
    seconds = sign * (h * 3600 + m * 60 + s);
    return true;
}

// A plain decimal of at most 15 digits ("-12345.678", numeric's usual text): its digits as
// an integer are exact in a double, and so is a power of ten up to 1e22, so one division
// rounds exactly as from_chars would. Anything else (exponents, NaN, longer) is left to it.
bool shortDecimal(const char* p, const char* end, double& out)
{
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    qint64 digits = 0;
    int count = 0, decimals = -1;
    for (; p < end; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits = digits * 10 + (*p - '0');
            if (++count > 15)
                return false;
            if (decimals >= 0)
                ++decimals;
        } else if (*p == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (count == 0)
        return false;
    out = double(digits) / powers[decimals < 0 ? 0 : decimals];
    if (negative)
        out = -out;
    return true;
}

// Local wall-clock times of one result. A QDateTime made from a date and a time has the C
// library search the zone for it (mktime) every time; one made from an instant only converts
// (localtime_r), several times cheaper. So each hour's offset from UTC is found once, and used
// only for an hour that has one offset throughout; an hour with a daylight-saving change in
// it takes the slow way for every value.
class LocalClock {
public:
    QDateTime At(QDate date, QTime time)
    {
        const qint64 day = date.toJulianDay();
        const qint64 hour = day * 24 + time.hour();
        Hour& slot = hours[size_t(hour) % std::size(hours)];
        if (slot.key != hour) {
            slot.key = hour;
            slot.offsetMs = steadyOffsetMs(date, time.hour());
        }
        if (slot.offsetMs == Unsteady)
            return QDateTime(date, time);
        constexpr qint64 unixEpochDay = 2440588;
        const qint64 local = (day - unixEpochDay) * 86400000 + time.msecsSinceStartOfDay();
        return QDateTime::fromMSecsSinceEpoch(local - slot.offsetMs, Qt::LocalTime);
    }

private:
    static constexpr qint64 Unsteady = std::numeric_limits<qint64>::min();
    struct Hour {
        qint64 key = -1;
        qint64 offsetMs = Unsteady;
    };
    static qint64 steadyOffsetMs(QDate date, int hour)
    {
        const QDateTime first(date, QTime(hour, 0));
        const QDateTime last(date, QTime(hour, 59, 59, 999));
        if (!first.isValid() || !last.isValid() || first.offsetFromUtc() != last.offsetFromUtc()
            || first.msecsTo(last) != 3599999)
            return Unsteady;
        return qint64(first.offsetFromUtc()) * 1000;
    }
    Hour hours[64];
};

QVariant convert(Conv conv, const char* s, int len, LocalClock& clock)
{
    const char* end = s + len;
    switch (conv) {
    case Conv::Text:
        return QString::fromUtf8(s, len);
    case Conv::Int: {
        int v = 0;
        std::from_chars(s, end, v);
        return v;
    }
    case Conv::LongLong: {
        qlonglong v = 0;
        std::from_chars(s, end, v);
        return v;
    }
    case Conv::UInt: {
        uint v = 0;
        std::from_chars(s, end, v);
        return v;
    }
    case Conv::Double: {
        double v = 0;
        if (!shortDecimal(s, end, v) && std::from_chars(s, end, v).ec != std::errc())
            v = QByteArray(s, len).toDouble();
        return v;
    }
    case Conv::Bool:
        return len > 0 && (*s == 't' || *s == 'T');
    case Conv::Date: {
        QDate d;
        const char* p = s;
        if (parseDate(p, end, d) && p == end)
            return d;
        return QDate::fromString(QString::fromLatin1(s, len), Qt::ISODate);
    }
    case Conv::Time: {
        QTime t;
        const char* p = s;
        if (parseTime(p, end, t))
            return t;
        return QTime::fromString(QString::fromLatin1(s, len), Qt::ISODate);
    }
    case Conv::Timestamp:
    case Conv::TimestampTz: {
        QDate d;
        QTime t;
        int offset = 0;
        const char* p = s;
        if (parseDate(p, end, d) && expect(p, end, ' ') && parseTime(p, end, t)) {
            if (conv == Conv::Timestamp && p == end)
                return clock.At(d, t);
            if (conv == Conv::TimestampTz && parseOffset(p, end, offset) && p == end)
                return QDateTime(d, t, Qt::OffsetFromUTC, offset).toLocalTime();
        }
        // infinity, years beyond four digits, BC dates
        return QDateTime::fromString(QString::fromLatin1(s, len), Qt::ISODate);
    }
    case Conv::Bytea: {
        size_t n = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
        QByteArray out(reinterpret_cast<const char*>(raw), qsizetype(n));
        PQfreemem(raw);
        return out;
    }
    }
    return QVariant();
}

// Without TZ, glibc looks at /etc/localtime again (stat calls) on every local-time
// conversion, and a local QDateTime costs one or two of those: reading a list's timestamps
// spent more time there than in everything else. TZ naming that same file makes glibc keep
// the zone it has read, so the zone is read once per process. A TZ already set is left alone.
void keepLocalTimeZone()
{
    static const bool kept = [] {
        if (!qEnvironmentVariableIsSet("TZ"))
            qputenv("TZ", ":/etc/localtime");
        ::tzset();
        return true;
    }();
    Q_UNUSED(kept);
}

// A parameter as libpq takes it: text (format 0), or the raw bytes of a byte array (format 1).
struct ParamText {
    QByteArray data;
    bool isNull = false;
    bool binary = false;
};

ParamText paramText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {QByteArray(), true, false};
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return {v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1()};
    case QMetaType::QDate:
        return {v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1()};
    case QMetaType::QTime:
        return {v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1()};
    case QMetaType::Bool:
        // flags are numbers here; "1"/"0" is also valid input for a boolean
        return {v.toBool() ? QByteArray("1") : QByteArray("0")};
    case QMetaType::Double:
    case QMetaType::Float:
        return {QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest)};
    case QMetaType::QByteArray:
        return {v.toByteArray(), false, true};
    default:
        return {v.toString().toUtf8()};
    }
}

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The result kept whole; a cell is converted when it is read.
class LibpqRows : public RowSource {
public:
    explicit LibpqRows(Result r) : result(std::move(r)) { keepLocalTimeZone(); }
    int Columns() const override { return int(convs.size()); }
    QVariant ConvertCell(int row, int column) const override
    {
        PGresult* res = result.get();
        if (column >= int(convs.size()))
            return QVariant();
        // a null has length 0, as the empty text has
        const int len = PQgetlength(res, row, column);
        if (len == 0 && PQgetisnull(res, row, column))
            return QVariant();
        const char* text = PQgetvalue(res, row, column);
        const Conv conv = convs[column];
        if (conv != Conv::Timestamp)
            return convert(conv, text, len, clock);
        // Even so a local time costs a zone conversion; columns such as a creation date repeat
        // the same time row after row.
        if (lastTimestamps.empty())
            lastTimestamps.resize(convs.size());
        LastTimestamp& last = lastTimestamps[size_t(column)];
        if (len != last.length || std::memcmp(text, last.text, size_t(len)) != 0) {
            last.value = convert(conv, text, len, clock);
            last.length = len <= int(sizeof last.text) ? len : -1;
            if (last.length >= 0)
                std::memcpy(last.text, text, size_t(len));
        }
        return last.value;
    }
    bool DecimalText(int row, int column, QString& out) const override
    {
        if (column >= int(numeric.size()) || !numeric[size_t(column)] || PQgetisnull(result.get(), row, column))
            return false;
        out = QString::fromLatin1(PQgetvalue(result.get(), row, column), PQgetlength(result.get(), row, column));
        return true;
    }
    Result result;
    std::vector<Conv> convs;
    std::vector<bool> numeric;  // the column is a numeric: its text has digits a double loses

private:
    struct LastTimestamp {
        char text[32];
        int length = -1;
        QVariant value;
    };
    mutable std::vector<LastTimestamp> lastTimestamps;
    mutable LocalClock clock;
};

PGconn* libpqConnection(const QSqlDatabase& db)
{
    if (!db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // QPSQL hands out its connection as "pg_conn*" (the struct behind libpq's PGconn)
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.data());
}

DatabaseError errorFrom(PGconn* conn, PGresult* res, const QString& text, const QVariantMap& bound)
{
    QString state, message;
    if (res) {
        state = QString::fromLatin1(PQresultErrorField(res, PG_DIAG_SQLSTATE));
        message = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
    }
    if (message.isEmpty())
        message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    // A session that died under the statement says so by its status, often without a state.
    if (PQstatus(conn) == CONNECTION_BAD && !IsConnectionLostState(state))
        state = QStringLiteral("08006");
    return DatabaseError(state, message, text, bound);
}

[[noreturn]] void raise(PGconn* conn, PGresult* res, const QString& text, const QVariantMap& bound)
{
    throw errorFrom(conn, res, text, bound);
}

// How long a statement may keep the thread before the wait lets the event loop run
// (painting, the scale's readings, timers; never the user's input).
constexpr int WaitBeforeEventLoopMs = 30;
constexpr int EventLoopSliceMs = 50;

// Connections with a statement in flight: a statement started from an event handled while
// another one waits on the same session would take its results.
QList<PGconn*>& busyConnections()
{
    static QList<PGconn*> busy;
    return busy;
}

bool pollReadable(int socket, int ms)
{
    pollfd p{socket, POLLIN, 0};
    return ::poll(&p, 1, ms) != 0;
}

// Waits until the server's answer is complete. Short statements never leave this function's
// own wait; longer ones (a lock wait, a slow plan) wait in an event loop that excludes user
// input, so the screen keeps painting and the live weight keeps coming.
void waitForAnswer(PGconn* conn)
{
    const int socket = PQsocket(conn);
    if (socket < 0)
        return;
    const bool mayLoop = QCoreApplication::instance() &&
                         QThread::currentThread() == QCoreApplication::instance()->thread();
    // While the answer keeps arriving (a result of thousands of rows comes in many reads),
    // the thread reads on without an event loop per read, for at most the same span as the
    // first wait since the events last ran; a socket that falls silent (a lock wait) hands
    // over to the event loop.
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    bool arriving = true;
    while (true) {
        if (!PQconsumeInput(conn) || !PQisBusy(conn))
            return;
        if (!mayLoop) {
            pollReadable(socket, EventLoopSliceMs);
            continue;
        }
        const qint64 left = WaitBeforeEventLoopMs - sinceEvents.elapsed();
        if (arriving && left > 0) {
            arriving = pollReadable(socket, int(left));
            continue;
        }
        QEventLoop loop;
        QSocketNotifier notifier(qintptr(socket), QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
            arriving = true;
            loop.quit();
        });
        arriving = false;
        QTimer::singleShot(EventLoopSliceMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        sinceEvents.restart();
    }
}

// Sends the statement and collects its answer the way PQexec does (the last result, or the
// first error), waiting as above.
PGresult* execWaiting(PGconn* conn, const QString& text, const ParsedStatement& parsed,
                      const std::vector<const char*>& values, const std::vector<int>& lengths,
                      const std::vector<int>& formats)
{
    const QByteArray sql = (parsed.names.isEmpty() ? text : parsed.text).toUtf8();
    const int sent = parsed.names.isEmpty()
        ? PQsendQuery(conn, sql.constData())
        : PQsendQueryParams(conn, sql.constData(), int(values.size()), nullptr, values.data(),
                            lengths.data(), formats.data(), 0);
    if (!sent)
        return nullptr;
    busyConnections().append(conn);
    struct Done {
        PGconn* conn;
        ~Done() { busyConnections().removeOne(conn); }
    } done{conn};
    waitForAnswer(conn);
    PGresult* kept = nullptr;
    while (PGresult* r = PQgetResult(conn)) {
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(r);
            continue;
        }
        if (kept)
            PQclear(kept);
        kept = r;
    }
    return kept;
}

// Runs a statement of the simple protocol (no parameters, several statements allowed).
Result runSimple(PGconn* conn, const char* sql)
{
    return Result(execWaiting(conn, QString::fromLatin1(sql), ParsedStatement{}, {}, {}, {}));
}

bool accepted(const Result& res)
{
    const ExecStatusType status = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// A statement outside any transaction runs in one of its own, opened here with the module's
// settings and ended right after it; inside a transaction (the module's opened them already)
// only a literal's meaning is made sure of.
class LocalSettings {
public:
    LocalSettings(PGconn* conn, const QString& text, const QVariantMap& bound) : conn_(conn)
    {
        const PGTransactionStatusType tx = PQtransactionStatus(conn);
        if (tx == PQTRANS_IDLE) {
            const QByteArray begin = QByteArrayLiteral("BEGIN; ") + ModuleLocalSettings();
            Result res = runSimple(conn, begin.constData());
            if (!accepted(res)) {
                const DatabaseError failure = errorFrom(conn, res.get(), text, bound);
                if (PQtransactionStatus(conn) == PQTRANS_INERROR || PQtransactionStatus(conn) == PQTRANS_INTRANS)
                    runSimple(conn, "ROLLBACK");
                throw failure;
            }
            own_ = true;
        } else if (tx == PQTRANS_INTRANS) {
            const char* scs = PQparameterStatus(conn, "standard_conforming_strings");
            if (!scs || qstrcmp(scs, "on") != 0) {
                Result res = runSimple(conn, "SET LOCAL standard_conforming_strings = on");
                if (!accepted(res))
                    raise(conn, res.get(), text, bound);
            }
        }
    }
    LocalSettings(const LocalSettings&) = delete;
    LocalSettings& operator=(const LocalSettings&) = delete;
    // Ends the statement's own transaction: rolled back after a failure (whose report is the
    // statement's own).
    void Abandon()
    {
        if (own_ && PQstatus(conn_) == CONNECTION_OK)
            runSimple(conn_, "ROLLBACK");
        own_ = false;
    }
    // Commits it after success; a commit the server refuses (a deferred check) raises.
    void Commit(const QString& text, const QVariantMap& bound)
    {
        if (!own_)
            return;
        own_ = false;
        Result res = runSimple(conn_, "COMMIT");
        if (!accepted(res))
            raise(conn_, res.get(), text, bound);
    }
    ~LocalSettings()
    {
        if (own_ && PQstatus(conn_) == CONNECTION_OK)
            runSimple(conn_, "ROLLBACK");
    }

private:
    PGconn* conn_;
    bool own_ = false;
};

// The values of a statement as libpq takes them.
struct BoundValues {
    explicit BoundValues(const QVariantList& values, int n)
    {
        params.reserve(size_t(n));
        ptrs.resize(size_t(n));
        lengths.resize(size_t(n));
        formats.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            params.push_back(paramText(values[i]));
            ptrs[size_t(i)] = params[size_t(i)].isNull ? nullptr : params[size_t(i)].data.constData();
            lengths[size_t(i)] = int(params[size_t(i)].data.size());
            formats[size_t(i)] = params[size_t(i)].binary ? 1 : 0;
        }
    }
    std::vector<ParamText> params;
    std::vector<const char*> ptrs;
    std::vector<int> lengths, formats;
};

bool failed(const Result& res)
{
    const ExecStatusType status = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    return status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY;
}

// A statement with parameters outside any transaction: BEGIN, the module's settings, the
// statement and COMMIT go to the server at once (libpq's pipeline), one round trip where they
// took three. Nothing when the session cannot take a pipeline now (the caller runs it step by step).
std::optional<Result> runInOwnTransaction(PGconn* conn, const QString& text, const ParsedStatement& parsed,
                                          const BoundValues& v, const QVariantMap& bound)
{
    if (!PQenterPipelineMode(conn))
        return std::nullopt;
    QList<QByteArray> before{QByteArrayLiteral("BEGIN")};
    for (const QByteArray& setting : QByteArray(ModuleLocalSettings()).split(';'))
        before << setting.trimmed();
    const QByteArray sql = parsed.text.toUtf8();
    bool sent = true;
    for (const QByteArray& command : before)
        sent = sent && PQsendQueryParams(conn, command.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    sent = sent && PQsendQueryParams(conn, sql.constData(), int(v.ptrs.size()), nullptr, v.ptrs.data(),
                                     v.lengths.data(), v.formats.data(), 0);
    sent = sent && PQsendQueryParams(conn, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
    sent = sent && PQpipelineSync(conn);

    Result statement, failure;  // the statement's answer; the first failure of the others
    if (sent) {
        busyConnections().append(conn);
        struct Done {
            PGconn* conn;
            ~Done() { busyConnections().removeOne(conn); }
        } done{conn};
        const int commands = int(before.size()) + 2;
        for (int i = 0; i <= commands && PQstatus(conn) == CONNECTION_OK; ++i) {
            // each command's results end with a null; the sync's is a result of its own
            while (true) {
                waitForAnswer(conn);
                PGresult* r = PQgetResult(conn);
                if (!r)
                    break;
                const ExecStatusType status = PQresultStatus(r);
                if (status == PGRES_PIPELINE_SYNC) {
                    PQclear(r);
                    i = commands;
                    break;
                }
                if (i == int(before.size()) && !statement)
                    statement.reset(r);
                else if (status == PGRES_FATAL_ERROR && !failure)
                    failure.reset(r);
                else
                    PQclear(r);
            }
        }
    }
    if (PQstatus(conn) == CONNECTION_OK && !PQexitPipelineMode(conn))
        throw DatabaseError(QString(), QString::fromUtf8(PQerrorMessage(conn)).trimmed(), text, bound);
    if (!sent || failed(statement) || failure) {
        // The statement's own error first, taken before the rollback changes the session's.
        PGresult* cause = statement.get();
        if (failure && !(statement && PQresultStatus(statement.get()) == PGRES_FATAL_ERROR))
            cause = failure.get();
        const DatabaseError error = errorFrom(conn, cause, text, bound);
        if (PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) != PQTRANS_IDLE)
            runSimple(conn, "ROLLBACK");
        throw error;
    }
    return statement;
}

StatementResult runLibpq(PGconn* conn, const QString& text, const ParsedStatement& parsed,
                         const QVariantList& values, const QVariantMap& bound, int spare)
{
    if (busyConnections().contains(conn))
        throw Error(QStringLiteral("O banco de dados ainda está atendendo o comando anterior desta tela. "
                                   "Tente novamente em instantes."));
    // A query of the driver still being read row by row would make libpq refuse a new
    // command; its remaining rows are dropped, as the driver itself does before a new query.
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE) {
        while (PGresult* pending = PQgetResult(conn))
            PQclear(pending);
    }

    const BoundValues v(values, parsed.names.isEmpty() ? 0 : int(values.size()));
    std::optional<Result> pipelined;
    if (!parsed.names.isEmpty() && PQtransactionStatus(conn) == PQTRANS_IDLE)
        pipelined = runInOwnTransaction(conn, text, parsed, v, bound);
    Result res;
    if (pipelined) {
        res = std::move(*pipelined);
    } else {
        LocalSettings settings(conn, text, bound);
        res.reset(execWaiting(conn, text, parsed, v.ptrs, v.lengths, v.formats));
        if (failed(res)) {
            // The statement's own error, taken before the rollback changes the session's.
            const DatabaseError failure = errorFrom(conn, res.get(), text, bound);
            settings.Abandon();
            throw failure;
        }
        settings.Commit(text, bound);
    }
    const ExecStatusType status = PQresultStatus(res.get());

    StatementResult out;
    const char* affected = PQcmdTuples(res.get());
    out.rowsAffected = affected && *affected ? std::atoi(affected) : (status == PGRES_COMMAND_OK ? 0 : -1);
    if (status != PGRES_TUPLES_OK)
        return out;

    out.hasRows = true;
    auto source = std::make_shared<LibpqRows>(std::move(res));
    const int fields = PQnfields(source->result.get());
    source->convs.resize(fields);
    source->numeric.resize(size_t(fields));
    out.columns.reserve(fields);
    for (int c = 0; c < fields; ++c) {
        source->convs[c] = convOf(PQftype(source->result.get(), c));
        source->numeric[size_t(c)] = PQftype(source->result.get(), c) == NumericOid;
        out.columns.push_back({QString::fromUtf8(PQfname(source->result.get(), c)), metaTypeOf(source->convs[c])});
    }
    out.rowCount = PQntuples(source->result.get());
    out.source = std::move(source);
    Q_UNUSED(spare);
    return out;
}

// Dates go to the server as text in ISO form, keeping the wall-clock time as it was read.
QVariant bindable(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return QString::fromLatin1(paramText(v).data);
    default:
        return v;
    }
}

StatementResult runQSqlQuery(QSqlDatabase db, const QString& text, const ParsedStatement& parsed,
                             const QVariantList& values, const QVariantMap& bound, int spare)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    auto fail = [&] {
        const QSqlError e = q.lastError();
        const QString message = e.databaseText().trimmed().isEmpty() ? e.text().trimmed() : e.databaseText().trimmed();
        throw DatabaseError(e.nativeErrorCode(), message, text, bound);
    };
    if (parsed.names.isEmpty()) {
        if (!q.exec(text))
            fail();
    } else {
        // the driver's own positional markers
        QString positional = parsed.text;
        for (qsizetype i = parsed.names.size(); i >= 1; --i)
            positional.replace(QLatin1Char('$') + QString::number(i), QStringLiteral(":p%1").arg(i));
        if (!q.prepare(positional))
            fail();
        for (qsizetype i = 0; i < values.size(); ++i)
            q.bindValue(QStringLiteral(":p%1").arg(i + 1), bindable(values[i]));
        if (!q.exec())
            fail();
    }
    StatementResult out;
    out.rowsAffected = q.numRowsAffected();
    if (!q.isSelect())
        return out;
    out.hasRows = true;
    const QSqlRecord record = q.record();
    const int fields = record.count();
    for (int c = 0; c < fields; ++c)
        out.columns.push_back({record.fieldName(c), record.field(c).metaType()});
    while (q.next()) {
        std::vector<QVariant> row(size_t(fields) + size_t(spare));
        for (int c = 0; c < fields; ++c) {
            QVariant v = q.value(c);
            if (!v.isNull())
                row[c] = std::move(v);
        }
        out.rows.push_back(std::move(row));
    }
    out.rowCount = int(out.rows.size());
    if (q.lastError().isValid())
        fail();
    return out;
}

} // namespace

StatementResult RunStatement(QSqlDatabase db, const QString& text, const ParsedStatement& parsed,
                             const QVariantList& values, const QVariantMap& bound, int spare)
{
    if (PGconn* conn = libpqConnection(db)) {
        if (PQstatus(conn) == CONNECTION_OK)
            return runLibpq(conn, text, parsed, values, bound, spare);
        throw DatabaseError(QStringLiteral("08003"), QStringLiteral("a sessão com o servidor foi encerrada"), text, bound);
    }
    return runQSqlQuery(db, text, parsed, values, bound, spare);
}

const char* ModuleLocalSettings()
{
    return "SET LOCAL lock_timeout = 5000; SET LOCAL jit = off; SET LOCAL standard_conforming_strings = on";
}

bool SessionBroken(const QSqlDatabase& db)
{
    if (PGconn* conn = libpqConnection(db))
        return PQstatus(conn) == CONNECTION_BAD;
    return !db.isOpen();
}

StatementResult RunStatementWithQSqlQuery(QSqlDatabase db, const QString& text, const ParsedStatement& parsed,
                                          const QVariantList& values, const QVariantMap& bound, int spare)
{
    return runQSqlQuery(db, text, parsed, values, bound, spare);
}
