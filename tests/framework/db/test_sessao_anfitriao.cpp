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

// A statement with parameters outside a transaction goes with its own transaction and the
// module's settings at once: the settings hold for it, and a failure of the statement or of
// its commit leaves nothing behind and the host's session as it was.
TEST_F(SessaoAnfitriao, AStatementWithParametersRunsInItsOwnTransactionAtOnce)
{
    Query ajustes;
    ajustes.SetSQL(QStringLiteral("SELECT concat_ws('|', current_setting('lock_timeout'), current_setting('jit'), "
                                  "current_setting('standard_conforming_strings'))"
                                  " AS \"AJUSTES\" WHERE 1 = :UM"));
    ajustes.SetParam(QStringLiteral("UM"), 1);
    ajustes.Open();
    EXPECT_EQ(ajustes.AsString(QStringLiteral("AJUSTES")), QStringLiteral("5s|off|on"));
    EXPECT_EQ(doAnfitriao(), QStringLiteral("7s|on|off"));

    db->exec(QStringLiteral(R"sql(
DROP SCHEMA IF EXISTS sessao_pipe CASCADE; CREATE SCHEMA sessao_pipe;
CREATE TABLE sessao_pipe.linha (n integer);
CREATE FUNCTION sessao_pipe.recusa() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.n < 0 THEN RAISE EXCEPTION 'recusado no commit'; END IF;
  RETURN NULL;
END $$;
CREATE CONSTRAINT TRIGGER tg_recusa AFTER INSERT ON sessao_pipe.linha
  DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION sessao_pipe.recusa();
GRANT ALL ON SCHEMA sessao_pipe TO PUBLIC; GRANT ALL ON sessao_pipe.linha TO PUBLIC;
)sql"));
    const struct {
        const char* sql;
        int n;
        const char* state;  // empty: no failure
        const char* text;
    } casos[] = {
        {"INSERT INTO sessao_pipe.linha VALUES (:N)", 1, "", ""},
        {"INSERT INTO sessao_pipe.linha VALUES (10 / :N)", 0, "22012", "division by zero"},
        {"INSERT INTO sessao_pipe.linha VALUES (:N)", -1, "P0001", "recusado no commit"},  // at the commit
    };
    for (const auto& c : casos) {
        Query q;
        q.SetSQL(QString::fromLatin1(c.sql));
        q.SetParam(QStringLiteral("N"), c.n);
        try {
            q.ExecSQL();
            EXPECT_STREQ(c.state, "") << c.n;
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.sqlState(), QString::fromLatin1(c.state)) << c.n;
            EXPECT_TRUE(e.serverText().contains(QString::fromLatin1(c.text))) << e.serverText().toStdString();
        }
        EXPECT_EQ(doAnfitriao(), QStringLiteral("7s|on|off")) << c.n;
        QSqlQuery foraDeTransacao(host);
        ASSERT_TRUE(foraDeTransacao.exec(QStringLiteral("SELECT now() = statement_timestamp()")));
        ASSERT_TRUE(foraDeTransacao.next());
        EXPECT_TRUE(foraDeTransacao.value(0).toBool()) << c.n;
    }
    EXPECT_EQ(db->value(QStringLiteral("SELECT string_agg(n::text, ',') FROM sessao_pipe.linha")).toString(),
              QStringLiteral("1"));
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
