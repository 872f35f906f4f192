// The libpq path of Query gives the same values and types as the Qt driver does.
#include "framework/db/connection.h"
#include "framework/db/errors.h"
#include "framework/db/querypg.h"
#include "support/localzone.h"
#include "support/testdb.h"

#include <QDateTime>

#include <cmath>
#include <cstdlib>

namespace {

// Runs statements on a live PostgreSQL session and checks each converted cell against a second
// reading of the same value: the Qt driver's result, the server's own text for it, or a QDateTime
// built by hand. A statement first goes through ParseStatement, and RunStatement then takes the
// original text, the parsed form and the values by position. The result keeps its rows behind
// `source`, which converts a cell or a row when asked, so tests that call ConvertCell need
// `source` to be set. The zone tests also depend on the process's local zone at the moment a value
// is read.
class QueryPgTest : public DatabaseTest {
protected:
    // Hides the two shapes a result can have: rows still behind `source`, converted here, or rows
    // already held as QVariants. Row 0 must exist, so callers assert a row count of 1 first.
    static std::vector<QVariant> firstRow(const StatementResult& r)
    {
        if (r.source) {
            std::vector<QVariant> row;
            r.source->ConvertRow(0, row, r.columns.size());
            return row;
        }
        return r.rows.at(0);
    }
};

TEST_F(QueryPgTest, RowsAndParametersMatchTheQtDriver)
{
    // The casts fix each column's type whatever type the parameter was sent as. The checks after
    // the loop use column positions: f is 4, ts is 8, bytes is 10 and unicode is 14, so a column
    // added in the middle shifts them.
    const QString text = QStringLiteral(
        "select CAST(:I2 AS int2) i2, CAST(:I4 AS int4) i4, CAST(:I8 AS int8) i8, CAST(:N AS numeric(14,3)) n,"
        " CAST(:F AS float8) f, CAST(:B AS bool) b, CAST(:D AS date) d, CAST(:T AS time) t,"
        " CAST(:TS AS timestamp(3)) ts, CAST('2024-03-07 09:05:04+00' AS timestamptz) tz,"
        " CAST(:BY AS bytea) bytes, CAST(:S AS text) s, CAST(:V AS varchar(10)) v,"
        " CAST(NULL AS numeric) nothing, 'ção ' || chr(8364) unicode");
    const ParsedStatement parsed = ParseStatement(text);
    // Values are matched by position with the order in which the names first appear, :I2 to :V.
    // The byte array needs its explicit length of 3, because its first byte is zero and a length
    // found by scanning would be 0.
    const QVariantList values{7, 123456, Q_INT64_C(9000000000), 1234.567, -0.125, true, QDate(2024, 3, 7),
                              QTime(9, 5, 4), QDateTime(QDate(2024, 3, 7), QTime(9, 5, 4, 250)),
                              QByteArray("\x00\x01\xff", 3), QStringLiteral("texto 'com' aspas"),
                              QStringLiteral("curto")};
    // Twelve names for twelve values. The colons inside the quoted '2024-03-07 09:05:04+00' must
    // not count as parameters, or the sizes would differ.
    ASSERT_EQ(parsed.names.size(), values.size());
    QSqlDatabase handle = Database1().Handle();
    const StatementResult fast = RunStatement(handle, text, parsed, values, {});
    const StatementResult qt = RunStatementWithQSqlQuery(handle, text, parsed, values, {});
    // Without this check the test could pass by comparing the Qt driver with itself.
    ASSERT_TRUE(fast.source) << "the PostgreSQL session runs through libpq";
    ASSERT_TRUE(fast.hasRows && qt.hasRows);
    ASSERT_EQ(fast.rowCount, 1);
    // The loop indexes both rows by the same column number, so unequal widths have to stop the
    // test here.
    ASSERT_EQ(fast.columns.size(), qt.columns.size());
    const std::vector<QVariant> a = firstRow(fast), b = firstRow(qt);
    for (size_t c = 0; c < fast.columns.size(); ++c) {
        const std::string name = fast.columns[c].name.toStdString();
        EXPECT_EQ(fast.columns[c].name, qt.columns[c].name);
        EXPECT_EQ(fast.columns[c].type, qt.columns[c].type) << name;
        EXPECT_EQ(a[c].isValid(), b[c].isValid()) << name;
        if (b[c].isValid()) {
            // the driver hands out non-negative int8 values as unsigned; ours stay qlonglong
            if (name != "i8") {
                // The type is compared separately because QVariant equality converts between
                // numeric types: an int 7 equals a qlonglong 7, so the value check alone would
                // miss a changed type.
                EXPECT_EQ(a[c].metaType(), b[c].metaType()) << name << " " << a[c].metaType().name() << " / "
                                                            << b[c].metaType().name();
            }
            EXPECT_EQ(a[c], b[c]) << name << ": " << a[c].toString().toStdString() << " / " << b[c].toString().toStdString();
        }
    }
    // and the values made the round trip
    EXPECT_EQ(a[4].toDouble(), -0.125);
    // The 250 milliseconds survive because the column is timestamp(3).
    EXPECT_EQ(a[8].toDateTime(), QDateTime(QDate(2024, 3, 7), QTime(9, 5, 4, 250)));
    EXPECT_EQ(a[10].toByteArray(), QByteArray("\x00\x01\xff", 3));
    // 8364 is the code point of the euro sign, so this covers characters of two and of three bytes
    // in UTF-8.
    EXPECT_EQ(a[14].toString(), QStringLiteral("ção €"));
}

// Numbers come out as the nearest double to the server's text, as strtod reads it, whatever
// their length, sign or form.
TEST_F(QueryPgTest, NumbersReadAsTheNearestDoubleToTheirText)
{
    // The first row's cast makes the whole column numeric. The values include 15 and 16 digits, a
    // 20-digit integer part beyond 2^53 that has to be rounded, and '-0.000', which the server
    // shows as 0.000 because numeric has no negative zero.
    const QString numerics = QStringLiteral(
        "select x, CAST(x AS text) shown from (values"
        " (CAST('0.1' AS numeric)), ('-0.000'), ('0.300'), ('123456789012345'), ('1234567890123456'),"
        " ('99999999999.999'), ('-18162.125'), ('0.000000000000001'), ('12345678901234567890.5'),"
        " ('42968112278371.893'), ('NaN'), (NULL)) v(x)");
    // 5e-324 is the smallest positive double, and 1e20 comes back as text with an exponent.
    const QString floats = QStringLiteral(
        "select y, CAST(y AS text) shown from (values (CAST(1e20 AS float8)), (-0.1), (3.141592653589793),"
        " (CAST('-Infinity' AS float8)), (5e-324), (CAST('NaN' AS float8))) f(y)");
    QSqlDatabase handle = Database1().Handle();
    for (const QString& statement : {numerics, floats}) {
        const StatementResult r = RunStatement(handle, statement, ParseStatement(statement), {}, {});
        ASSERT_TRUE(r.source);
        // The lists have 12 and 6 rows, so a result cut short cannot pass by looping over too
        // little.
        ASSERT_GT(r.rowCount, 5);
        for (int row = 0; row < r.rowCount; ++row) {
            const QVariant value = r.source->ConvertCell(row, 0);
            const QVariant shown = r.source->ConvertCell(row, 1);
            SCOPED_TRACE(shown.toString().toStdString());
            // The cast of NULL is NULL too. It has to leave the loop before strtod, which would
            // turn the empty text into 0.
            if (shown.isNull()) {
                EXPECT_FALSE(value.isValid());
                continue;
            }
            ASSERT_EQ(value.metaType(), QMetaType::fromType<double>());
            const double expected = std::strtod(shown.toString().toLatin1().constData(), nullptr);
            // NaN is unequal to itself, so it needs its own branch.
            if (std::isnan(expected)) {
                EXPECT_TRUE(std::isnan(value.toDouble()));
            } else {
                EXPECT_EQ(value.toDouble(), expected);
                // 0.0 == -0.0 is true, so a lost or invented sign on zero shows only here.
                EXPECT_EQ(std::signbit(value.toDouble()), std::signbit(expected));
            }
        }
    }
}

TEST_F(QueryPgTest, StatementsWithoutParametersMayBeSeveralAndErrorsKeepTheirState)
{
    QSqlDatabase handle = Database1().Handle();
    // Two commands in one text work only without parameters, as libpq's parameterised call accepts
    // a single command. The temporary table lasts for the session, so the failing select below
    // must use the same handle.
    const QString two = QStringLiteral("create temp table qpg(x int); insert into qpg values (1), (2)");
    // The 2 is the insert's count, the last command's result.
    EXPECT_EQ(RunStatement(handle, two, ParseStatement(two), {}, {}).rowsAffected, 2);
    const QString bad = QStringLiteral("select x from qpg where x = :X and y = 1");
    try {
        // The value goes in twice: by position for the execution, and paired with its name, which
        // the error text shows as X = 1.
        RunStatement(handle, bad, ParseStatement(bad), {1}, {{QStringLiteral("X"), 1}});
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        // 42703 is PostgreSQL's code for an undefined column. It is y that fails, since the table
        // and x exist by now.
        EXPECT_EQ(e.sqlState(), QStringLiteral("42703"));
        // The error carries the statement as written, with :X and not $1.
        EXPECT_EQ(e.statement(), bad);
        EXPECT_TRUE(e.technicalText().contains(QStringLiteral("X = 1")));
    }
}

// Timestamps read in a zone with daylight saving time: Sao Paulo moved its clocks from 00:00
// to 01:00 on 2018-11-04 and back from 00:00 to 23:00 on 2019-02-17, so the same instant
// reads an hour apart on either side, and 23:30 of 2019-02-16 happened twice.
TEST_F(QueryPgTest, TimestampsReadInTheLocalZoneAcrossDaylightSavingChanges)
{
    // Must come before any local time is built or read, because Qt::LocalTime is resolved against
    // the process's zone.
    const LocalZone zone("America/Sao_Paulo");

    struct Case {
        QDateTime utc;
        QDateTime local;
    };
    // In 2018 the offset goes from -03 to -02 at 03:00 UTC: 02:30 UTC reads 23:30 the day before,
    // and 03:30 UTC reads 01:30. In 2019 it returns to -03 at 02:00 UTC, so 01:30 and 02:30 UTC
    // both read 23:30.
    const Case cases[] = {
        {QDateTime(QDate(2018, 11, 4), QTime(2, 30), Qt::UTC), QDateTime(QDate(2018, 11, 3), QTime(23, 30))},
        {QDateTime(QDate(2018, 11, 4), QTime(3, 30), Qt::UTC), QDateTime(QDate(2018, 11, 4), QTime(1, 30))},
        {QDateTime(QDate(2019, 2, 17), QTime(1, 30), Qt::UTC), QDateTime(QDate(2019, 2, 16), QTime(23, 30))},
        {QDateTime(QDate(2019, 2, 17), QTime(2, 30, 0, 500), Qt::UTC),
         QDateTime(QDate(2019, 2, 16), QTime(23, 30, 0, 500))},
    };
    // The inner select binds the parameter once, so both columns come from one instant: tz as an
    // instant, ts as the wall-clock time the server works out for the zone.
    const QString text = QStringLiteral(
        "select x tz, CAST(x AT TIME ZONE 'America/Sao_Paulo' AS timestamp(3)) ts"
        " from (select CAST(:AT AS timestamptz) x) s");
    const ParsedStatement parsed = ParseStatement(text);
    QSqlDatabase handle = Database1().Handle();
    for (const Case& c : cases) {
        // The +00 is literal text in the pattern. It keeps the server from reading the time in its
        // session's zone.
        const QString utc = c.utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz+00"));
        SCOPED_TRACE(utc.toStdString());
        const StatementResult r = RunStatement(handle, text, parsed, {utc}, {});
        ASSERT_EQ(r.rowCount, 1);
        const std::vector<QVariant> row = firstRow(r);
        const QDateTime tz = row[0].toDateTime();
        // Only the instant tells the two 23:30 cases of 2019 apart, as their dates and hours are
        // equal.
        EXPECT_EQ(tz.toMSecsSinceEpoch(), c.utc.toMSecsSinceEpoch());
        EXPECT_EQ(tz.date(), c.local.date());
        EXPECT_EQ(tz.time(), c.local.time());
        // a timestamp without zone keeps its wall-clock time
        const QDateTime ts = row[1].toDateTime();
        EXPECT_EQ(ts.date(), c.local.date());
        EXPECT_EQ(ts.time(), c.local.time());
    }

    // Many wall-clock times in one result, around both changes and in the hour that does not
    // exist, read as the same local times as a QDateTime made from their date and time.
    const QString walls = QStringLiteral(
        "select CAST(w AS timestamp(3)) w, w shown from (values ('2018-11-03 23:00:00'), ('2018-11-03 23:59:59.999'),"
        " ('2018-11-04 00:00:00'), ('2018-11-04 00:30:00'), ('2018-11-04 01:00:00'), ('2018-11-04 01:15:30'),"
        " ('2018-11-03 23:10:00'), ('2019-02-16 22:59:59'), ('2019-02-16 23:00:00'), ('2019-02-16 23:30:00.5'),"
        " ('2019-02-17 00:00:00'), ('2024-06-16 11:41:00'), ('2024-06-16 11:42:00'), ('2024-06-16 11:41:00')) v(w)");
    // The expected QDateTime is built in the zone current at the call, so the same helper serves
    // both zones. A failed ASSERT leaves only this lambda, and the test goes on.
    const auto readAsMade = [&](const QString& statement, int rows) {
        const StatementResult r = RunStatement(handle, statement, ParseStatement(statement), {}, {});
        ASSERT_EQ(r.rowCount, rows);
        for (int row = 0; row < r.rowCount; ++row) {
            const QDateTime read = r.source->ConvertCell(row, 0).toDateTime();
            const QString shown = r.source->ConvertCell(row, 1).toString();
            SCOPED_TRACE(shown.toStdString());
            // Characters 0 to 9 are the date and the time starts at 11, after the blank:
            // "2019-02-16 23:30:00.5" gives 23:30:00.500.
            const QDateTime made(QDate::fromString(shown.left(10), Qt::ISODate),
                                 QTime::fromString(shown.mid(11), Qt::ISODateWithMs));
            // a time the clocks skipped is as invalid as QDateTime makes it
            EXPECT_EQ(read.isValid(), made.isValid());
            if (!made.isValid())
                continue;
            EXPECT_EQ(read.timeSpec(), Qt::LocalTime);
            EXPECT_EQ(read.toMSecsSinceEpoch(), made.toMSecsSinceEpoch());
            // For a wall-clock time that happened twice, the offset shows which of the two was
            // chosen; both readings must choose the same one.
            EXPECT_EQ(read.offsetFromUtc(), made.offsetFromUtc());
            EXPECT_EQ(read.toString(Qt::ISODateWithMs), made.toString(Qt::ISODateWithMs));
        }
    };
    readAsMade(walls, 14);
    // Lord Howe Island moves its clocks by half an hour, from 02:00 back to 01:30: the change
    // falls inside an hour.
    const LocalZone howe("Australia/Lord_Howe");
    // In April, 01:00 and 01:20 happen once but 01:45 and 01:59:59 twice, so one answer for the
    // whole hour would be wrong. In October the clocks jump from 02:00 to 02:30, so 02:15 does not
    // exist and 02:45 does.
    readAsMade(QStringLiteral("select CAST(w AS timestamp(0)) w, w shown from (values ('2019-04-07 01:00:00'),"
                              " ('2019-04-07 01:20:00'), ('2019-04-07 01:45:00'), ('2019-04-07 01:59:59'),"
                              " ('2019-10-06 02:15:00'), ('2019-10-06 02:45:00')) v(w)"),
               6);
}

} // namespace
