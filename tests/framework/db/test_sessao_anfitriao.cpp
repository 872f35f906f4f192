// The session the module shares with the host keeps the host's settings: the module's own
// (lock wait, JIT, literal escapes) hold for its statements and transactions only, whatever
// the host set.
#include "framework/db/connection.h"
#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/filter/filtrocriteria.h"
#include "support/testdb.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

class SessaoAnfitriao : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        host = QSqlDatabase::cloneDatabase(db->connection(), QStringLiteral("anfitriao"));
        ASSERT_TRUE(host.open()) << host.lastError().text().toStdString();
        // A host whose server (or own code) runs with other settings than the module's.
        for (const char* sql : {"SET standard_conforming_strings = off", "SET escape_string_warning = off",
                                "SET lock_timeout = '7s'", "SET jit = on"})
            ASSERT_TRUE(QSqlQuery(host).exec(QString::fromLatin1(sql))) << sql;
        Database1().Bind(host);
    }
    void TearDown() override
    {
        Database1().Bind(db->connection());
        host.close();
        host = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("anfitriao"));
    }
    // The host's own view of its settings, outside the module.
    QString doAnfitriao()
    {
        QSqlQuery q(host);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT concat_ws('|', current_setting('lock_timeout'), "
                                          "current_setting('jit'), current_setting('standard_conforming_strings'))")));
        return q.next() ? q.value(0).toString() : QString();
    }
    static QString doModulo()
    {
        Query q;
        q.SetSQL(QStringLiteral("SELECT concat_ws('|', current_setting('lock_timeout'), current_setting('jit'), "
                                "current_setting('standard_conforming_strings')) AS \"AJUSTES\""));
        q.Open();
        return q.AsString(QStringLiteral("AJUSTES"));
    }
    QSqlDatabase host;
};

TEST_F(SessaoAnfitriao, TheModulesSettingsHoldForItsStatementsAndTransactionsOnly)
{
    EXPECT_EQ(doModulo(), QStringLiteral("5s|off|on"));
    EXPECT_EQ(doAnfitriao(), QStringLiteral("7s|on|off"));

    SharedConnection& conexao = Database1();
    conexao.StartTransaction();
    EXPECT_EQ(doModulo(), QStringLiteral("5s|off|on"));
    conexao.Commit();
    EXPECT_EQ(doAnfitriao(), QStringLiteral("7s|on|off"));

    // A failing statement leaves no transaction of its own behind.
    Query falha;
    falha.SetSQL(QStringLiteral("SELECT 1/0"));
    EXPECT_THROW(falha.Open(), DatabaseError);
    EXPECT_EQ(doAnfitriao(), QStringLiteral("7s|on|off"));
    QSqlQuery foraDeTransacao(host);
    ASSERT_TRUE(foraDeTransacao.exec(QStringLiteral("SELECT now() = statement_timestamp()")));
    ASSERT_TRUE(foraDeTransacao.next());
    EXPECT_TRUE(foraDeTransacao.value(0).toBool());
}

// A search text that, with backslashes read as escapes, would end the literal and make the
// condition true: the module's literal stays one literal.
TEST_F(SessaoAnfitriao, ASearchTextWithABackslashStaysOneLiteral)
{
    struct Caso {
        const char* texto;
        int linhas;
    };
    for (const Caso& c : {Caso{"\\' OR 1=1 --", 0}, Caso{"b", 1}, Caso{"a\\b", 1}, Caso{"\\", 0}}) {
        Query q;
        q.SetSQL(QStringLiteral("SELECT count(*) AS \"N\" FROM (VALUES ('a'), ('b'), ('a\\b')) v(x) WHERE x = %1")
                     .arg(QuotedStr(QString::fromLatin1(c.texto))));
        q.Open();
        EXPECT_EQ(q.AsInteger(QStringLiteral("N")), c.linhas) << c.texto;
    }
    // Inside a transaction of the module too (the host's setting was off when it began).
    Database1().StartTransaction();
    Query q;
    q.SetSQL(QStringLiteral("SELECT count(*) AS \"N\" FROM (VALUES ('a'), ('b')) v(x) WHERE x = %1")
                 .arg(QuotedStr(QStringLiteral("\\' OR 1=1 --"))));
    q.Open();
    EXPECT_EQ(q.AsInteger(QStringLiteral("N")), 0);
    Database1().Commit();
    EXPECT_EQ(doAnfitriao(), QStringLiteral("7s|on|off"));
}

} // namespace
