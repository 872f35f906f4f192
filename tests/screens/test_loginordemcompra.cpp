// The supervisor login on the real database: each try opens a second connection with the
// typed name and password (scram over the cluster's socket), and only that decides.
#include "framework/db/connection.h"
#include "framework/db/query.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "screens/loginordemcompra.h"
#include "support/test_forms_support.h"
#include "support/testdb.h"

#include <QLabel>
#include <QLibraryInfo>
#include <QTranslator>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QSqlQuery>
#include <QTest>

namespace {

// The two roles are created once for the suite and shared by its tests, while each test builds its
// own dialogs.
class LoginOrdemCompra : public DatabaseTest {
protected:
    // PostgreSQL roles belong to the whole cluster and not to one database, so the process id is
    // added to keep test programs running side by side apart: process 4242 gets chefe_login_4242.
    // The base class goes first because db is used right after it.
    static void SetUpTestSuite()
    {
        DatabaseTest::SetUpTestSuite();
        const QString sufixo = QString::number(QCoreApplication::applicationPid());
        chefe = QStringLiteral("chefe_login_") + sufixo;
        balanceiro = QStringLiteral("balanceiro_login_") + sufixo;
        db->exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'chefe123'; "
                                "CREATE ROLE %2 LOGIN PASSWORD 'balanca9'")
                     .arg(chefe, balanceiro));
    }
    static void TearDownTestSuite()
    {
        // The statement is run through a fresh TestDatabase after the base teardown, when db is no
        // longer there to use. IF EXISTS lets it pass even if the roles were never created.
        const QString drop = QStringLiteral("DROP ROLE IF EXISTS %1; DROP ROLE IF EXISTS %2").arg(chefe, balanceiro);
        DatabaseTest::TearDownTestSuite();
        TestDatabase limpeza(QStringLiteral("login_limpeza"));
        limpeza.exec(drop);
    }

    // Types into a field as a user would, key by key.
    static void digitar(QLineEdit* edit, const QString& texto)
    {
        // The name field may already hold the proposed user, and keyClicks would add to it. With
        // an empty text the field is just left empty, which the empty-user and empty-password
        // cases depend on.
        edit->clear();
        QTest::keyClicks(edit, texto);
    }
    // The backend's process id is added to the name so that two sessions of the same role still
    // compare as different, as in chefe_login_4242/9001. A failed query gives an empty string.
    static QString sessionUser(QSqlDatabase conexao)
    {
        QSqlQuery q(conexao);
        q.exec(QStringLiteral("SELECT session_user || '/' || pg_backend_pid()"));
        return q.next() ? q.value(0).toString() : QString();
    }

    // Static because SetUpTestSuite is static and googletest makes a new fixture object for each
    // test.
    static QString chefe, balanceiro;
};
QString LoginOrdemCompra::chefe;
QString LoginOrdemCompra::balanceiro;

TEST_F(LoginOrdemCompra, LayoutCaptionsKeysAndMenu)
{
    // The dialog is neither shown nor activated here, so these are the values its constructor
    // leaves. The parts are found by object name, which makes those names something the tests
    // depend on.
    TF_LoginOrdemCompra dlg;
    EXPECT_EQ(dlg.windowTitle(), "Login");
    EXPECT_EQ(dlg.findChild<QLabel*>("Label1")->text(), "Digite o nome e a Senha do Usuário");
    EXPECT_EQ(dlg.findChild<QLabel*>("Label2")->text(), "Usuário");
    EXPECT_EQ(dlg.findChild<QLabel*>("Label3")->text(), "Senha");
    EXPECT_NE(dlg.findChild<QLabel*>("Image1"), nullptr);
    EXPECT_EQ(dlg.findChild<TSpeedButton*>("B_Ok")->text(), "&OK");
    EXPECT_EQ(dlg.findChild<TSpeedButton*>("B_Cancel")->text(), "&Cancel");
    auto* ok1 = dlg.findChild<TMenuItem*>("Ok1");
    auto* cancel1 = dlg.findChild<TMenuItem*>("Cancel1");
    ASSERT_TRUE(ok1 && cancel1);
    EXPECT_EQ(ok1->text(), "&Ok");
    EXPECT_EQ(ok1->shortcut(), QKeySequence(Qt::Key_Return));
    EXPECT_EQ(cancel1->text(), "&Cancel");
    EXPECT_EQ(cancel1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(dlg.findChild<QMenu*>("PopupMenu1")->actions().contains(ok1));

    auto* senha = dlg.findChild<QLineEdit*>("Edit2");
    EXPECT_EQ(senha->echoMode(), QLineEdit::Password);
    // Asked through the field's own style, because the mask character normally comes from the
    // platform style and is often a bullet.
    EXPECT_EQ(senha->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, senha), '*');
    EXPECT_FALSE(dlg.conectou);
    EXPECT_EQ(dlg.codigo_user, 0);
    EXPECT_EQ(dlg.ConexaoVerificacao(), nullptr);
}

TEST_F(LoginOrdemCompra, RightPasswordOpensASeparateSessionOfThatUser)
{
    PromptScript prompts;
    // Remembered with its process id, so the later comparison can tell that this very session is
    // still the one in use, not just the same user.
    const QString principal = sessionUser(db->connection());
    {
        TF_LoginOrdemCompra dlg;
        Activate(dlg);
        EXPECT_EQ(dlg.Edit1->text(), "postgres");  // the current user is proposed
        digitar(dlg.Edit1, chefe);
        digitar(dlg.Edit2, QStringLiteral("chefe123"));
        dlg.B_Ok->click();

        EXPECT_TRUE(prompts.records().isEmpty());
        EXPECT_TRUE(dlg.conectou);
        EXPECT_EQ(dlg.current_user, chefe);
        // The id is the role's oid in pg_roles, looked up by exact name.
        EXPECT_EQ(dlg.codigo_user,
                  db->value(QStringLiteral("SELECT oid FROM pg_roles WHERE rolname = '%1'").arg(chefe)).toInt());
        // Needed beside the comparison above: had the role not been found, both sides could be 0
        // and still be equal.
        EXPECT_NE(dlg.codigo_user, 0);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);

        // The verification connection is the supervisor's own session, open for the caller.
        ASSERT_NE(dlg.ConexaoVerificacao(), nullptr);
        // Database_Login() gives the Qt handle of the verification session, while
        // ConexaoVerificacao() gives the connection that a Query takes; both are tried, and both
        // must answer as the supervisor.
        const QString verificacao = sessionUser(dlg.Database_Login());
        EXPECT_TRUE(verificacao.startsWith(chefe + "/")) << verificacao.toStdString();
        EXPECT_NE(verificacao, principal);
        Query q(*dlg.ConexaoVerificacao());
        q.SetSQL(QStringLiteral("SELECT session_user AS quem"));
        q.Open();
        EXPECT_EQ(q.AsString("quem"), chefe);
        // The module's own connection is untouched.
        EXPECT_EQ(sessionUser(db->connection()), principal);
        // Exactly one backend for the supervisor shows that a successful login leaves no second
        // session behind.
        EXPECT_EQ(db->value(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = '%1'").arg(chefe))
                      .toInt(),
                  1);
    }
    // Released with the dialog (the server ends the backend a moment after the client left).
    int sessoes = -1;
    // Starting at -1 makes sure the count is read at least once. The first read comes without a
    // pause and up to 99 more follow 50 ms apart, so the server gets about five seconds to end the
    // backend.
    for (int i = 0; i < 100 && sessoes != 0; ++i) {
        if (i > 0)
            QTest::qWait(50);
        sessoes = db->value(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = '%1'").arg(chefe))
                      .toInt();
    }
    EXPECT_EQ(sessoes, 0);
}

TEST_F(LoginOrdemCompra, EveryFailureGivesOneMessageAndProposesTheCurrentUserAgain)
{
    struct Caso {
        const char* nome;
        QString usuario;
        QString senha;
    };
    // Each case breaks one thing. The third pairs an existing role with the other role's valid
    // password, so a password that is right for somebody must still be refused for this name.
    const Caso casos[] = {
        {"wrong password", chefe, QStringLiteral("errada99")},
        {"unknown user", QStringLiteral("ninguem_login_x"), QStringLiteral("chefe123")},
        {"another user's password", balanceiro, QStringLiteral("chefe123")},
        {"empty password", chefe, QString()},
        {"empty user", QString(), QStringLiteral("chefe123")},
    };
    // The prompt script and the dialog are new for each case, so exactly one message is expected
    // each time and nothing carries over from the case before.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        PromptScript prompts;
        TF_LoginOrdemCompra dlg;
        ShowActive(dlg);
        digitar(dlg.Edit1, c.usuario);
        digitar(dlg.Edit2, c.senha);
        dlg.B_Ok->click();

        // ASSERT and not EXPECT, because the next lines read the first record.
        ASSERT_EQ(prompts.records().size(), 1);
        EXPECT_EQ(prompts.records()[0].icon, PromptIcon::Error);
        // The same text for a wrong password and an unknown user, so the message does not tell
        // whether the name exists.
        EXPECT_EQ(prompts.records()[0].text, "Senha e usuário não combinam !");
        EXPECT_EQ(prompts.records()[0].buttons, PromptButtons::Ok);
        EXPECT_FALSE(dlg.conectou);
        EXPECT_TRUE(dlg.current_user.isEmpty());
        EXPECT_EQ(dlg.ConexaoVerificacao(), nullptr);
        EXPECT_TRUE(dlg.isVisible());                // another try
        EXPECT_EQ(dlg.Edit1->text(), "postgres");   // the current user proposed again
        EXPECT_TRUE(dlg.Edit2->text().isEmpty());   // the wrong password is gone
        EXPECT_TRUE(dlg.usuario_conectado.isEmpty());
        // The name is already filled in again, so typing can go on in the password field. A focus
        // widget exists only in an active window, hence ShowActive.
        EXPECT_EQ(QApplication::focusWidget(), dlg.Edit2);
    }
}

// With the toolkit's Portuguese translation installed (as the module installs it at start-up)
// the cancel button speaks Portuguese like every standard button.
TEST_F(LoginOrdemCompra, CancelIsInTheToolkitsPortuguese)
{
    QTranslator qt;
    // Qt builds the file name from these parts, trying qtbase_pt_BR before the plainer qtbase_pt.
    ASSERT_TRUE(qt.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    // Installed before the dialog is constructed, so that the translation is there when the button
    // and the menu item get their texts.
    QCoreApplication::installTranslator(&qt);
    {
        TF_LoginOrdemCompra dlg;
        EXPECT_EQ(dlg.B_Cancel->text(), "&Cancelar");
        EXPECT_EQ(dlg.findChild<TMenuItem*>("Cancel1")->text(), "&Cancelar");
    }
    // A translator acts on the whole application; left installed, it would turn the "&Cancel"
    // expected by the layout test into Portuguese.
    QCoreApplication::removeTranslator(&qt);
}

TEST_F(LoginOrdemCompra, CancelAfterAFailedTryLeavesConectouFalse)
{
    PromptScript prompts;
    TF_LoginOrdemCompra dlg;
    ShowActive(dlg);
    digitar(dlg.Edit1, chefe);
    digitar(dlg.Edit2, QStringLiteral("errada99"));
    dlg.B_Ok->click();
    // Both fields are typed again because the failed try put the current user back and emptied the
    // password. The pair is now valid, so conectou stays false purely because B_Ok was not
    // clicked.
    digitar(dlg.Edit1, chefe);
    digitar(dlg.Edit2, QStringLiteral("chefe123"));
    dlg.B_Cancel->click();
    EXPECT_FALSE(dlg.conectou);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(dlg.ConexaoVerificacao(), nullptr);
}

TEST_F(LoginOrdemCompra, CapitalLettersOfThePasswordAreTypedInLowerCase)
{
    PromptScript prompts;
    TF_LoginOrdemCompra dlg;
    ShowActive(dlg);
    digitar(dlg.Edit1, chefe);
    digitar(dlg.Edit2, QStringLiteral("CHEFE123"));
    // The letters are already lowered while being typed, before the check starts. The role's
    // password is chefe123, so the login below could not succeed with the capitals.
    EXPECT_EQ(dlg.Edit2->text(), "chefe123");
    dlg.B_Ok->click();
    EXPECT_TRUE(prompts.records().isEmpty());
    EXPECT_TRUE(dlg.conectou);
}

TEST_F(LoginOrdemCompra, EnterInTheUserFieldStartsTheCheckAndEscCancels)
{
    PromptScript prompts;
    {
        TF_LoginOrdemCompra dlg;
        ShowActive(dlg);
        // The password goes in first, because Return in the name field starts the check with
        // whatever both fields hold by then.
        digitar(dlg.Edit2, QStringLiteral("chefe123"));
        digitar(dlg.Edit1, chefe);
        dlg.Edit1->setFocus();
        QTest::keyClick(dlg.Edit1, Qt::Key_Return);
        EXPECT_TRUE(dlg.conectou);
        EXPECT_EQ(dlg.current_user, chefe);
        EXPECT_TRUE(prompts.records().isEmpty());
    }
    {
        TF_LoginOrdemCompra dlg;
        ShowActive(dlg);
        // Sent from the password field, so Escape is shown to close the dialog from there without
        // any button having the focus.
        QTest::keyClick(dlg.Edit2, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_FALSE(dlg.conectou);
    }
}

TEST_F(LoginOrdemCompra, TheOwnPasswordOfTheCurrentUserSucceedsAndANameInCapitalsIsAcceptedWithoutId)
{
    PromptScript prompts;
    QSqlDatabase proprio = db->connectAs(balanceiro, QStringLiteral("balanca9"), QStringLiteral("proprio"));
    ASSERT_TRUE(proprio.isOpen());
    // The dialog proposes the user of the bound session, so it now offers balanceiro where the
    // other tests see postgres, and just the password has to be typed.
    Database1().Bind(proprio);
    {
        TF_LoginOrdemCompra dlg;
        Activate(dlg);
        EXPECT_EQ(dlg.Edit1->text(), balanceiro);
        digitar(dlg.Edit2, QStringLiteral("balanca9"));
        dlg.B_Ok->click();
        EXPECT_TRUE(dlg.conectou);
        EXPECT_EQ(dlg.current_user, balanceiro);
        EXPECT_NE(dlg.codigo_user, 0);
    }
    {
        // The server knows its roles in lower case: a name typed in capitals logs in as that
        // role, is kept as typed, and (compared exactly) has no id.
        TF_LoginOrdemCompra dlg;
        ShowActive(dlg);
        digitar(dlg.Edit1, balanceiro.toUpper());
        digitar(dlg.Edit2, QStringLiteral("balanca9"));
        dlg.B_Ok->click();
        EXPECT_TRUE(prompts.records().isEmpty());
        EXPECT_TRUE(dlg.conectou);
        EXPECT_EQ(dlg.current_user, balanceiro.toUpper());
        // The two names differ on purpose: current_user keeps the typed capitals, while
        // usuario_conectado holds the role in lower case, as the server knows it.
        EXPECT_EQ(dlg.usuario_conectado, balanceiro);
        EXPECT_EQ(dlg.codigo_user, 0);
        ASSERT_NE(dlg.ConexaoVerificacao(), nullptr);
        EXPECT_TRUE(sessionUser(dlg.Database_Login()).startsWith(balanceiro + QLatin1Char('/')));
    }
    // Database1() outlives the test, so it is put back on the fixture's connection for the tests
    // that follow.
    Database1().Bind(db->connection());
}

}  // namespace
