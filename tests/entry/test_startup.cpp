/*
 * Checks program start and exit: the clock limit, the session rows that become parameters, the
 * opening of the scale list, the shared search dialogs, background work and the station that may
 * store a port. DBSyncWith binds the connection behind Database1(), so the database tests call it
 * before they use the list or the port. Database1(), F_Balanca and the data module are shared by
 * the whole process, which is why tests undo what they change there.
 */
#include "entry/startup.h"
#include "framework/db/connection.h"
#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/filter/pesquisaglobais.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/mail/segundoplano.h"
#include "scale/portas.h"
#include "screens/balanca.h"
#include "session/datamodule.h"
#include "support/testdb.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

// The limit itself is accepted: 10800 seconds pass in both directions and 10860 fail. A fixed
// server time keeps the result independent of the real clock.
TEST(ClockRule, ThreeHoursAreTheLimitAtBothEnds)
{
    const QDateTime server(QDate(2026, 12, 15), QTime(12, 0));
    struct Case {
        qint64 localOffsetSeconds;
        bool accepted;
    } cases[] = {
        {0, true},
        {3 * 3600, true},
        {-3 * 3600, true},
        {3 * 3600 + 60, false},
        {-(3 * 3600 + 60), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RelogioAceitavel(server, server.addSecs(c.localOffsetSeconds)), c.accepted)
            << "local offset " << c.localOffsetSeconds;
}

// The library is loaded after the test database is ready, so each test starts with both. Tests
// that need no database load and release the library themselves.
class StartupTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        LibraryLoad(QString());
    }
    void TearDown() override
    {
        DatabaseTest::TearDown();
        LibraryExit();
    }

    // The order goes into n_value, which decides the place in the parameter list. A failed ASSERT
    // leaves this helper but not the calling test.
    void writeSessionRow(const QString& name, int order, const QString& value)
    {
        QSqlQuery q(db->connection());
        q.prepare(QStringLiteral("INSERT INTO zanto.zanto_session (name, n_value, c_value) VALUES (?, ?, ?)"));
        q.addBindValue(name);
        q.addBindValue(order);
        q.addBindValue(value);
        ASSERT_TRUE(q.exec());
    }
    int sessionRows() { return db->value(QStringLiteral("SELECT count(*) FROM zanto.zanto_session")).toInt(); }
};

// Having no rows is a normal start: the connection is still bound and open, and the language falls
// back to 1, Portuguese.
TEST_F(StartupTest, DBSyncWithoutSessionRowsLeavesEmptyParametersAndPortuguese)
{
    DBSyncWith(db->connection());
    EXPECT_TRUE(Database1().Params().isEmpty());
    EXPECT_EQ(TDataModule_Library::Instance().siLangDispatcher_Main.ActiveLanguage(), 1);
    EXPECT_TRUE(Database1().Bound());
    EXPECT_TRUE(Database1().Handle().isOpen());
}

TEST_F(StartupTest, DBSyncTakesSessionRowsInOrderAndDeletesThem)
{
    // The rows are inserted out of order, so the expected list can only come from sorting by
    // n_value. The third name carries the marker twice and comes out as "DEFAULT COMPANY", so
    // inner markers are removed too.
    writeSessionRow(QStringLiteral("*BDE*USER NAME"), 3, QStringLiteral("operador"));
    writeSessionRow(QStringLiteral("*BDE*LANGUAGE"), 1, QStringLiteral("3"));
    writeSessionRow(QStringLiteral("*BDE*DEFAULT*BDE* COMPANY"), 2, QStringLiteral("7"));
    writeSessionRow(QStringLiteral("OTHER"), 4, QStringLiteral("kept"));
    DBSyncWith(db->connection());
    EXPECT_EQ(Database1().Params(),
              (QStringList{QStringLiteral("LANGUAGE=3"), QStringLiteral("DEFAULT COMPANY=7"),
                           QStringLiteral("USER NAME=operador")}));
    EXPECT_EQ(TDataModule_Library::Instance().siLangDispatcher_Main.ActiveLanguage(), 3);
    EXPECT_EQ(sessionRows(), 1) << "only the *BDE* rows are consumed";

    // A second DBSync without fresh rows empties the list and falls back to Portuguese.
    DBSyncWith(db->connection());
    EXPECT_TRUE(Database1().Params().isEmpty());
    EXPECT_EQ(TDataModule_Library::Instance().siLangDispatcher_Main.ActiveLanguage(), 1);
}

TEST_F(StartupTest, LanguageThatIsNotAWholeNumberIsPortuguese)
{
    for (const QString& value : {QStringLiteral("x"), QStringLiteral("2.5"), QString()}) {
        // Language 3 is set first, so that finding 1 afterwards proves DBSyncWith changed it and
        // did not merely leave the default. The row written in the previous round is already
        // consumed.
        TDataModule_Library::Instance().siLangDispatcher_Main.SetActiveLanguage(3);
        writeSessionRow(QStringLiteral("*BDE*LANGUAGE"), 1, value);
        DBSyncWith(db->connection());
        EXPECT_EQ(TDataModule_Library::Instance().siLangDispatcher_Main.ActiveLanguage(), 1)
            << value.toStdString();
    }
}

TEST_F(StartupTest, ModalListOpensWithinThreeHoursAndIsFreedAfterwards)
{
    DBSyncWith(db->connection());
    PromptScript prompts;
    QString caption;
    // The handler takes the place of the user. The title has to be read here, because the window
    // is gone when ExFBalancao returns.
    ModalScript modal([&](QWidget& window) {
        caption = window.windowTitle();
        return 0;
    });
    // Staying 30 seconds under the limit leaves room for a small difference between the clocks of
    // this computer and the server.
    EXPECT_TRUE(ExFBalancao(true, QDateTime::currentDateTime().addSecs(3 * 3600 - 30)));
    EXPECT_EQ(caption, QStringLiteral("Balança"));
    EXPECT_TRUE(prompts.records().isEmpty());
    EXPECT_EQ(F_Balanca, nullptr);
}

TEST_F(StartupTest, ModalListRefusedBeyondThreeHoursNonModalOpensAnyway)
{
    DBSyncWith(db->connection());
    // The time passing before the server's clock is read shrinks the difference, so two minutes
    // over the limit keep it clearly refused.
    const QDateTime farAhead = QDateTime::currentDateTime().addSecs(3 * 3600 + 120);
    {
        // The inner block ends both scripts before the second half installs its own, so the
        // warning is not counted there.
        PromptScript prompts;
        ModalScript modal;
        EXPECT_FALSE(ExFBalancao(true, farAhead));
        EXPECT_TRUE(modal.shown().isEmpty());
        ASSERT_EQ(prompts.records().size(), 1);
        EXPECT_EQ(prompts.records()[0].icon, PromptIcon::Warning);
        EXPECT_EQ(prompts.records()[0].text,
                  QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        EXPECT_EQ(F_Balanca, nullptr);
    }
    PromptScript prompts;
    // The same clock is no obstacle to a non-modal opening, and no prompt appears. This list
    // outlives the call, so the test deletes it, which must also reset F_Balanca.
    EXPECT_TRUE(ExFBalancao(false, farAhead));
    EXPECT_TRUE(prompts.records().isEmpty());
    ASSERT_NE(F_Balanca, nullptr);
    EXPECT_TRUE(F_Balanca->isVisible());
    delete F_Balanca;
    EXPECT_EQ(F_Balanca, nullptr);
}

TEST_F(StartupTest, AListWhoseClockCannotBeReadIsFreed)
{
    DBSyncWith(db->connection());
    // A failed statement aborts the transaction: the clock query that follows fails too.
    SharedConnection& connection = Database1();
    connection.StartTransaction();
    // The division by zero is meant to fail and its exception is dropped. PostgreSQL then refuses
    // further queries until the rollback.
    try {
        Query broken;
        broken.SetSQL(QStringLiteral("SELECT 1 / 0"));
        broken.Open();
    } catch (const std::exception&) {
    }
    // Both ways of opening must pass the error on and leave no list behind.
    for (bool modal : {true, false}) {
        ModalScript never([](QWidget&) {
            ADD_FAILURE() << "the list is not shown";
            return 0;
        });
        EXPECT_ANY_THROW(ExFBalancao(modal, QDateTime::currentDateTime())) << modal;
        EXPECT_EQ(F_Balanca, nullptr) << modal;
        int lists = 0;
        // A null F_Balanca would not reveal a list that was created and forgotten, so the living
        // widgets are searched as well.
        for (QWidget* w : QApplication::allWidgets())
            lists += qobject_cast<TF_Balanca*>(w) ? 1 : 0;
        EXPECT_EQ(lists, 0) << modal;
    }
    // Without this the shared connection would stay in the failed transaction for whatever uses it
    // next.
    connection.Rollback();
}

TEST(StartupSearchDialogs, CreatedOnceAtLoadAndReleasedAtExitButTheMultiSelect)
{
    LibraryLoad(QString());
    ASSERT_TRUE(F_PesquisaGlobal && F_PesquisaGlobal2 && F_PesquisaGlobal5 && F_PesquisaGlobal5Report);
    // The addresses are kept to tell a reused dialog from a new one: the second load must leave
    // the same object in place.
    auto* quinta = F_PesquisaGlobal5;
    auto* relatorio = F_PesquisaGlobal5Report;
    LibraryLoad(QString());
    EXPECT_EQ(F_PesquisaGlobal5, quinta) << "reused, not created again";
    LibraryExit();
    EXPECT_EQ(F_PesquisaGlobal, nullptr);
    EXPECT_EQ(F_PesquisaGlobal2, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
    // The report variant is the exception among the four: the exit leaves its pointer as it was.
    EXPECT_EQ(F_PesquisaGlobal5Report, relatorio) << "stays with the application";
}

TEST(StartupBackground, ExitWaitsForAMailStillUnderWay)
{
    LibraryLoad(QString());
    // Atomic because the background work sets it while this thread reads it. Both functions hold
    // references to locals of this test, so they must have finished before it returns.
    std::atomic<bool> terminou{false};
    QStringList avisos;
    EmSegundoPlano(
        [&] {
            // The pause keeps the work running when LibraryExit is called; an exit that did not
            // wait would find the flag still false.
            QThread::msleep(300);
            terminou = true;
        },
        [&](const QString& erro) { avisos << erro; });
    LibraryExit();
    EXPECT_TRUE(terminou);
    EXPECT_EQ(avisos, QStringList{QString()});  // its end was reported before the exit finished
    EXPECT_EQ(TrabalhosEmSegundoPlano(), 0);
}

// The log-in declares the workstation: the detected port of its scale is stored on that
// session only, never for another station, never by a second session of the same station, and
// again after the session was lost and reopened.
TEST_F(StartupTest, TheLogInDeclaresTheStationWhoseDetectedPortOnlyItsSessionStores)
{
    db->ensureLogin(QStringLiteral("balancao_teste_estacao"), QStringLiteral("estacao-teste"));
    // Two stations with one scale each, both on COM1, so a port stored by mistake shows up as a
    // changed value.
    db->exec(QStringLiteral(R"sql(
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'UM') ON CONFLICT DO NOTHING;
INSERT INTO zanto.usuario_empresa (usuario, codigo_empresa) VALUES ('balancao_teste_estacao', 1);
INSERT INTO zanto_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao)
  OVERRIDING SYSTEM VALUE VALUES (71, 1, 'PATIO-1'), (72, 1, 'PATIO-2');
INSERT INTO zanto_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, padrao, porta)
  OVERRIDING SYSTEM VALUE VALUES (71, 71, 1, 'COM1'), (72, 72, 1, 'COM1');
)sql"));
    // The variable belongs to the whole process, so its value is saved and put back at the end.
    // The lower-case "patio-1" has to match the station PATIO-1 of the table.
    const QByteArray clientName = qgetenv("ClientName");
    qputenv("ClientName", "patio-1");
    // Reads through the fixture's connection and not the one under test, so it sees what the other
    // session has committed.
    const auto porta = [&](int item) {
        return db->value(QStringLiteral("SELECT porta FROM zanto_pcp.parametro_balanca_item WHERE id_parametro_balanca_item = %1")
                             .arg(item))
            .toString();
    };
    const auto balanca = [](int item) {
        TParametrizacaoPeriferico p;
        p.id_parametro_balanca_item = double(item);
        return p;
    };
    // Two connections with the same login act as two modules running on one workstation.
    QSqlDatabase a = db->connectAs(QStringLiteral("balancao_teste_estacao"), QStringLiteral("estacao-teste"),
                                   QStringLiteral("estacao-a"));
    QSqlDatabase b = db->connectAs(QStringLiteral("balancao_teste_estacao"), QStringLiteral("estacao-teste"),
                                   QStringLiteral("estacao-b"));
    ASSERT_TRUE(a.isOpen() && b.isOpen()) << a.lastError().text().toStdString();

    // A session that has not logged in as the station stores nothing.
    Database1().Bind(b);
    // Bind attaches the connection without the log-in steps of DBSyncWith, so no station is
    // declared and the server refuses the port.
    EXPECT_THROW(SalvarPortaDetectada(balanca(71), QStringLiteral("/dev/ttyUSB0")), DatabaseError);

    DBSyncWith(a);
    SalvarPortaDetectada(balanca(71), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(porta(71), QStringLiteral("/dev/ttyUSB0"));
    // A try block instead of EXPECT_THROW, because the server's message is checked too: it must
    // name the scale and its station.
    try {
        SalvarPortaDetectada(balanca(72), QStringLiteral("/dev/ttyUSB0"));
        ADD_FAILURE() << "another station's port was stored";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.serverText().contains(QStringLiteral("Operação não permitida! A balança 72 é da estação PATIO-2, "
                                                           "que não é a estação desta sessão.")))
            << e.serverText().toStdString();
    }
    EXPECT_EQ(porta(72), QStringLiteral("COM1"));

    // A second module on the same station logs in, but the station stays with the first.
    DBSyncWith(b);
    // The log-in of b succeeds without taking the station over from a, so the first port must
    // survive.
    EXPECT_THROW(SalvarPortaDetectada(balanca(71), QStringLiteral("/dev/ttyUSB1")), DatabaseError);
    EXPECT_EQ(porta(71), QStringLiteral("/dev/ttyUSB0"));

    // The first session is lost; reopened, it declares the station again.
    DBSyncWith(a);
    // This is the server process of session a. Terminating it drops the connection from the
    // server's side, as a network or server failure would.
    const int pid = db->value(QStringLiteral("SELECT pid FROM zanto_pcp.estacao_sessao WHERE estacao = 'PATIO-1'")).toInt();
    db->terminate(pid);
    // The reconnected session has to declare the station again by itself, otherwise the next save
    // would throw. The changed pid below shows that a new session now holds it.
    ASSERT_TRUE(Database1().Reconnect());
    SalvarPortaDetectada(balanca(71), QStringLiteral("/dev/ttyUSB2"));
    EXPECT_EQ(porta(71), QStringLiteral("/dev/ttyUSB2"));
    EXPECT_NE(db->value(QStringLiteral("SELECT pid FROM zanto_pcp.estacao_sessao WHERE estacao = 'PATIO-1'")).toInt(), pid);

    // Database1() goes back to the fixture's connection before a and b are closed, so that it is
    // not left on a dead one.
    Database1().Bind(db->connection());
    for (QSqlDatabase* c : {&a, &b}) {
        // The name is taken while the handle still has it. Qt wants no handle left in use when
        // removeDatabase is called, so the handle is emptied in between.
        const QString name = c->connectionName();
        c->close();
        *c = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    // qgetenv returns an empty value for an unset variable, in which case it is removed again.
    if (clientName.isEmpty())
        qunsetenv("ClientName");
    else
        qputenv("ClientName", clientName);
}
