// The libpq path of Query gives the same values and types as the Qt driver does.
#include "framework/db/connection.h"
#include "framework/db/errors.h"
#include "framework/db/querypg.h"
#include "support/localzone.h"
#include "support/testdb.h"

#include <QDateTime>

namespace {

class QueryPgTest : public DatabaseTest {
protected:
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
    const QString text = QStringLiteral(
        "select CAST(:I2 AS int2) i2, CAST(:I4 AS int4) i4, CAST(:I8 AS int8) i8, CAST(:N AS numeric(14,3)) n,"
        " CAST(:F AS float8) f, CAST(:B AS bool) b, CAST(:D AS date) d, CAST(:T AS time) t,"
        " CAST(:TS AS timestamp(3)) ts, CAST('2024-03-07 09:05:04+00' AS timestamptz) tz,"
        " CAST(:BY AS bytea) bytes, CAST(:S AS text) s, CAST(:V AS varchar(10)) v,"
        " CAST(NULL AS numeric) nothing, 'ção ' || chr(8364) unicode");
    const ParsedStatement parsed = ParseStatement(text);
    const QVariantList values{7, 123456, Q_INT64_C(9000000000), 1234.567, -0.125, true, QDate(2024, 3, 7),
                              QTime(9, 5, 4), QDateTime(QDate(2024, 3, 7), QTime(9, 5, 4, 250)),
                              QByteArray("\x00\x01\xff", 3), QStringLiteral("texto 'com' aspas"),
                              QStringLiteral("curto")};
    ASSERT_EQ(parsed.names.size(), values.size());
    QSqlDatabase handle = Database1().Handle();
    const StatementResult fast = RunStatement(handle, text, parsed, values, {});
    const StatementResult qt = RunStatementWithQSqlQuery(handle, text, parsed, values, {});
    ASSERT_TRUE(fast.source) << "the PostgreSQL session runs through libpq";
    ASSERT_TRUE(fast.hasRows && qt.hasRows);
    ASSERT_EQ(fast.rowCount, 1);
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
                EXPECT_EQ(a[c].metaType(), b[c].metaType()) << name << " " << a[c].metaType().name() << " / "
                                                            << b[c].metaType().name();
            }
            EXPECT_EQ(a[c], b[c]) << name << ": " << a[c].toString().toStdString() << " / " << b[c].toString().toStdString();
        }
    }
    // and the values made the round trip
    EXPECT_EQ(a[4].toDouble(), -0.125);
    EXPECT_EQ(a[8].toDateTime(), QDateTime(QDate(2024, 3, 7), QTime(9, 5, 4, 250)));
    EXPECT_EQ(a[10].toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(a[14].toString(), QStringLiteral("ção €"));
}

TEST_F(QueryPgTest, StatementsWithoutParametersMayBeSeveralAndErrorsKeepTheirState)
{
    QSqlDatabase handle = Database1().Handle();
    const QString two = QStringLiteral("create temp table qpg(x int); insert into qpg values (1), (2)");
    EXPECT_EQ(RunStatement(handle, two, ParseStatement(two), {}, {}).rowsAffected, 2);
    const QString bad = QStringLiteral("select x from qpg where x = :X and y = 1");
    try {
        RunStatement(handle, bad, ParseStatement(bad), {1}, {{QStringLiteral("X"), 1}});
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("42703"));
        EXPECT_EQ(e.statement(), bad);
        EXPECT_TRUE(e.technicalText().contains(QStringLiteral("X = 1")));
    }
}

// Timestamps read in a zone with daylight saving time: Sao Paulo moved its clocks from 00:00
// to 01:00 on 2018-11-04 and back from 00:00 to 23:00 on 2019-02-17, so the same instant
// reads an hour apart on either side, and 23:30 of 2019-02-16 happened twice.
TEST_F(QueryPgTest, TimestampsReadInTheLocalZoneAcrossDaylightSavingChanges)
{
    const LocalZone zone("America/Sao_Paulo");

    struct Case {
        QDateTime utc;
        QDateTime local;
    };
    const Case cases[] = {
        {QDateTime(QDate(2018, 11, 4), QTime(2, 30), Qt::UTC), QDateTime(QDate(2018, 11, 3), QTime(23, 30))},
        {QDateTime(QDate(2018, 11, 4), QTime(3, 30), Qt::UTC), QDateTime(QDate(2018, 11, 4), QTime(1, 30))},
        {QDateTime(QDate(2019, 2, 17), QTime(1, 30), Qt::UTC), QDateTime(QDate(2019, 2, 16), QTime(23, 30))},
        {QDateTime(QDate(2019, 2, 17), QTime(2, 30, 0, 500), Qt::UTC),
         QDateTime(QDate(2019, 2, 16), QTime(23, 30, 0, 500))},
    };
    const QString text = QStringLiteral(
        "select x tz, CAST(x AT TIME ZONE 'America/Sao_Paulo' AS timestamp(3)) ts"
        " from (select CAST(:AT AS timestamptz) x) s");
    const ParsedStatement parsed = ParseStatement(text);
    QSqlDatabase handle = Database1().Handle();
    for (const Case& c : cases) {
        const QString utc = c.utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz+00"));
        SCOPED_TRACE(utc.toStdString());
        const StatementResult r = RunStatement(handle, text, parsed, {utc}, {});
        ASSERT_EQ(r.rowCount, 1);
        const std::vector<QVariant> row = firstRow(r);
        const QDateTime tz = row[0].toDateTime();
        EXPECT_EQ(tz.toMSecsSinceEpoch(), c.utc.toMSecsSinceEpoch());
        EXPECT_EQ(tz.date(), c.local.date());
        EXPECT_EQ(tz.time(), c.local.time());
        // a timestamp without zone keeps its wall-clock time
        const QDateTime ts = row[1].toDateTime();
        EXPECT_EQ(ts.date(), c.local.date());
        EXPECT_EQ(ts.time(), c.local.time());
    }
}

} // namespace
