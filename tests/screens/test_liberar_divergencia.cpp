// Releasing a loading-weight divergence from the weighing list on the demo database: the
// supervisor's login, the right read from the employee, the justification dialog, the release
// recorded by the server on the supervisor's own connection, and the notice that reaches a
// real SMTP server on a loopback port.
#include "framework/db/query.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/mail/segundoplano.h"
#include "screens/balanca.h"
#include "screens/balancalookup.h"
#include "screens/loginordemcompra.h"
#include "screens/pesagemjustificativadivergenciacarregamento.h"
#include "support/smtpsink.h"
#include "support/test_forms_support.h"
#include "support/testdb.h"
#include "weighing/balancarules.h"
#include "weighing/maintable.h"

#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace MainTableField;

// The demo's divergent weighing 2 (loading list 5002, -1080 kg, category 1, company 1).
constexpr int kPesagem = 2;

// An unset and an empty variable are treated alike: both fall back to the user name as the demo
// password. A database with other passwords needs just the environment variable, no change to the
// tests.
QString senhaDemo(const char* usuario, const char* variavel)
{
    const QString s = qEnvironmentVariable(variavel);
    return s.isEmpty() ? QString::fromLatin1(usuario) : s;
}

// Fixture for the whole path from the list's button through login and justification to the stored
// release and the mail. All tests share one database, so what a test changes stays until SetUp
// puts it back. A test that alters further rows has to restore them itself.
class LiberarDivergencia : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Built once for the suite from the demo template, and deleted after the last test. The
        // pointer is static because these two functions run without a fixture object.
        db = new TestDatabase(QStringLiteral("liberar_divergencia"), TestDatabase::Template::Demo);
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        // Each test starts from the demo's state of weighing 2, a second loading list for it,
        // and a third superior of the supervisor (the administrator, with a "PE" address).
        db->exec(QStringLiteral(
            "SELECT zanto_demo.atualizar_datas(); CALL pkg_zanto.set_empresa(1);"
            "UPDATE zanto_ven.romaneio SET data_liberacao_peso = NULL, usuario_liberacao_peso = NULL,"
            "  justificativa_liberacao_peso = NULL WHERE id_pesagem = 2;"
            "INSERT INTO zanto_ven.romaneio (sequencial_romaneio, id_pesagem, codigo_empresa, diferenca_peso)"
            "  VALUES (5012, 2, 1, 0) ON CONFLICT DO NOTHING;"
            "INSERT INTO zanto_rh.funcionario_subordinado (codigo_funcionario, codigo_subordinado) VALUES (3, 2)"
            "  ON CONFLICT DO NOTHING;"
            "INSERT INTO zanto_ven.entidade_email (id_entidade, email, tipo_mail)"
            "  SELECT 1003, 'administrador@boavista.example', 'PE' WHERE NOT EXISTS"
            "  (SELECT 1 FROM zanto_ven.entidade_email WHERE id_entidade = 1003);"
            "UPDATE zanto_rh.funcionario SET libera_carregamento_divergente = 1 WHERE username = 'supervisor';"
            "UPDATE zanto_fis.empresa SET smtp = '127.0.0.1' WHERE codigo_empresa = 1;"
            "UPDATE zanto_ven.parametros SET permite_pesagem_mult_romaneio = 0 WHERE codigo_empresa = 1;"));
    }
    // A mail still being sent in the background would otherwise run on into the next test, which
    // resets the same rows. The wait ends after 30 seconds at the latest.
    void TearDown() override { AguardarSegundoPlano(30000); }

    void portaSmtp(int porta)
    {
        db->exec(QStringLiteral("UPDATE zanto_fis.empresa SET porta = %1 WHERE codigo_empresa = 1").arg(porta));
    }

    // The list on "Fechadas" of category 1 with weighing 2 current.
    std::unique_ptr<TF_Balanca> lista()
    {
        // Category and tab are set before the search button is clicked, because the search works
        // on what is selected at that moment. EXPECT is used since an ASSERT cannot leave a
        // function that returns a value.
        auto l = std::make_unique<TF_Balanca>();
        ShowActive(*l);
        l->DBLookupComboBox2->SetKeyValue(1);
        l->PageControl1->setCurrentIndex(1);
        l->B_Localiza->click();
        EXPECT_TRUE(l->MainTable->Locate(NumeroPesagem, kPesagem));
        return l;
    }

    // Answers the login with the user's password; the justification dialog with `justificar`.
    struct Roteiro {
        QString usuario, senha;
        // Runs while the dialog is open and returns its modal result. Left empty, the dialog is
        // rejected, which suits tests where it should not appear at all.
        std::function<int(TF_PesagemJustificativaDivergenciaCarregamento&)> justificar;
    };
    static std::function<int(QWidget&)> responder(const Roteiro& r)
    {
        // The script is copied into the returned function because callers pass a temporary. The
        // `justificar` lambdas, however, capture the test's variables by reference, so those have
        // to be declared before the ModalScript that uses them.
        return [r](QWidget& w) -> int {
            if (auto* login = qobject_cast<TF_LoginOrdemCompra*>(&w)) {
                login->Edit1->setText(r.usuario);
                login->Edit2->setText(r.senha);
                login->B_Ok->click();
                // The result is read after the real button was clicked, so a login that the dialog
                // turns down is not reported as accepted.
                return login->result();
            }
            if (auto* j = qobject_cast<TF_PesagemJustificativaDivergenciaCarregamento*>(&w)) {
                ShowActive(*j);
                return r.justificar ? r.justificar(*j) : int(QDialog::Rejected);
            }
            // Any other window is rejected. It still turns up in shown(), where the tests that
            // compare that list would notice it.
            return int(QDialog::Rejected);
        };
    }
    // Replaces the text, clicks the real save button and returns the dialog's result. When the
    // save is refused the dialog stays open and the result is not Accepted, which is how the tests
    // tell the two outcomes apart.
    static int gravar(TF_PesagemJustificativaDivergenciaCarregamento& j, const QString& texto)
    {
        j.memoJustificativa->setPlainText(texto);
        j.btnGravar->click();
        return j.result();
    }

    // Reads the release from the database itself, one line per loading list in the form
    // number|user|time|justification, with '-' for a null. An unreleased list reads "5002|-|-|-",
    // so the ending "|-|-|-" proves that nothing was recorded. The tests split at '|', so a
    // justification used here must not contain that character.
    QStringList liberacoes() const
    {
        Query q;
        q.SetSQL(QStringLiteral("SELECT sequencial_romaneio || '|' || COALESCE(usuario_liberacao_peso, '-') || '|' ||"
                                " COALESCE(CAST(data_liberacao_peso AS text), '-') || '|' ||"
                                " COALESCE(justificativa_liberacao_peso, '-') AS l"
                                " FROM zanto_ven.romaneio WHERE id_pesagem = 2 ORDER BY 1"));
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.AsString(QStringLiteral("l"));
        return out;
    }

    static TestDatabase* db;
    const QString supervisor = QStringLiteral("supervisor");
    const QString senhaSupervisor = senhaDemo("supervisor", "BALANCAO_SENHA_SUPERVISOR");
};

TestDatabase* LiberarDivergencia::db = nullptr;

} // namespace

TEST_F(LiberarDivergencia, SupervisorReleasesEveryListAndTheSuperiorsGetTheNotice)
{
    SmtpSink sink;
    ASSERT_GT(sink.porta(), 0);
    // The sink chooses its port when it starts, so the company's row can be set only afterwards.
    portaSmtp(sink.porta());
    auto l = lista();
    ASSERT_TRUE(l->btnLiberarDivergencia->isEnabled());
    // Read before the click, because a successful release searches the list again.
    const double liquido = l->MainTable->AsFloat(Liquido);

    TDadosJustificativa dados;
    QStringList paineis;
    PromptScript prompts;
    ErrorCapture erros;
    ModalScript script(responder({supervisor, senhaSupervisor, [&](TF_PesagemJustificativaDivergenciaCarregamento& j) {
        // Copied while the dialog is open, since the values are compared long after it has gone.
        dados = j.dadosJustificativa;
        for (const char* nome : {"pnlMensagemSuperior", "pnlCol01", "pnlLin01", "pnlLin03", "pnlLin04", "pnlLin05"})
            paineis << j.findChild<QLabel*>(QString::fromLatin1(nome))->text();
        // The blanks around the text are deliberate: the database must keep them, and the mail
        // must drop them.
        return gravar(j, QStringLiteral("  Carga conferida no pátio  "));
    }}));
    l->btnLiberarDivergencia->click();
    // The mail leaves in the background after the click has returned. Reading the sink without
    // this wait could find it still empty.
    ASSERT_TRUE(AguardarSegundoPlano(30000));

    EXPECT_EQ(script.shown(), (QList<QString>{QStringLiteral("F_LoginOrdemCompra"),
                                              QStringLiteral("F_PesagemJustificativaDivergenciaCarregamento")}));
    // A short confirmation that says the superiors are being told.
    ASSERT_EQ(prompts.records().size(), 1) << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(prompts.records()[0].icon, PromptIcon::Information);
    EXPECT_EQ(prompts.records()[0].text, QStringLiteral("Divergência da pesagem 2 liberada.\n\nO aviso aos superiores "
                                                        "está sendo enviado por e-mail."));
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(QLatin1Char('|')).toStdString();

    // What the list handed over, and what the dialog showed of it.
    EXPECT_EQ(dados.codigoEmpresa, 1);
    EXPECT_EQ(dados.tipo, QLatin1Char('P'));
    EXPECT_EQ(dados.idPesagem, kPesagem);
    EXPECT_EQ(dados.placa, QStringLiteral("DEF 5678 / MS"));
    EXPECT_DOUBLE_EQ(dados.pesagem1, liquido);
    EXPECT_DOUBLE_EQ(dados.diferenca, -1080);  // the lists' summed difference
    EXPECT_DOUBLE_EQ(dados.limiteMaior, 800);  // the truck's fleet type, not the company's 300 / 200
    EXPECT_DOUBLE_EQ(dados.limiteMenor, 600);
    EXPECT_EQ(dados.usuario, supervisor);
    // Six captions were collected in the order of the names above: the first two are fixed texts
    // and the other four are weights, checked for their unit.
    EXPECT_EQ(paineis.mid(0, 2), (QStringList{QStringLiteral("\"Diferença de peso maior que o limite permitido\""),
                                              QStringLiteral("Pesagem Caminhão")}));
    for (const QString& p : paineis.mid(2))
        EXPECT_TRUE(p.endsWith(QStringLiteral(" Kg"))) << p.toStdString();

    // Both lists carry the same release, in the supervisor's name, the justification as typed.
    const QStringList rel = liberacoes();
    // One release covers the weighing as a whole, so list 5012 is marked too although its own
    // difference is 0. The time is compared with that of the first list, which shows that both got
    // the same one.
    ASSERT_EQ(rel.size(), 2);
    for (const QString& r : rel) {
        const QStringList c = r.split(QLatin1Char('|'));
        EXPECT_EQ(c[1], supervisor);
        EXPECT_NE(c[2], QStringLiteral("-"));
        EXPECT_EQ(c[2], rel[0].split(QLatin1Char('|'))[2]);
        EXPECT_EQ(c[3], QStringLiteral("  Carga conferida no pátio  "));
    }
    // The list was searched again, the weighing still current: it counts as released and is
    // marked so.
    EXPECT_EQ(l->MainTable->AsInteger(NumeroPesagem), kPesagem);
    EXPECT_EQ(l->AbaAtiva(), AbaBalanca::Fechadas);
    ASSERT_TRUE(l->MainTable->Locate(NumeroPesagem, kPesagem));
    // A released divergence no longer counts as an existing one, so the two flags change places
    // and the button has nothing left to release.
    EXPECT_EQ(l->MainTable->AsInteger(QStringLiteral("EXISTE_DIVERGENCIA")), 0);
    EXPECT_EQ(l->MainTable->AsInteger(QStringLiteral("DIVERGENCIA_LIBERADA")), 1);
    EXPECT_FALSE(l->btnLiberarDivergencia->isEnabled());

    // The notice: three superiors, the subject, the body line by line with the trimmed text.
    const QList<QJsonObject> m = sink.mensagens();
    // One message with three recipients is expected, not three messages. The third address is the
    // one SetUp adds.
    ASSERT_EQ(m.size(), 1);
    QStringList para;
    for (const QJsonValue& v : m[0]["rcpt_tos"].toArray())
        para << v.toString();
    EXPECT_EQ(para, (QStringList{QStringLiteral("gerente@boavista.example"), QStringLiteral("diretor@boavista.example"),
                                 QStringLiteral("administrador@boavista.example")}));
    EXPECT_EQ(m[0]["mail_from"].toString(), QStringLiteral("faturamento@boavista.example"));
    EXPECT_EQ(m[0]["subject"].toString(), QStringLiteral("Liberação Romaneio ") + dados.romaneio +
                                              QStringLiteral(" com divergência de peso"));
    const QStringList linhas = m[0]["body"].toString().split(QStringLiteral("\r\n"));
    ASSERT_GE(linhas.size(), 8);
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("Em ")));
    // The blanks before the minus sign are part of the expected text, as the number is padded and
    // has three decimals and a point, whatever the display language.
    EXPECT_TRUE(linhas[0].contains(QStringLiteral(" o usuário supervisor, liberou para faturamento o romaneio ") +
                                   dados.romaneio + QStringLiteral(" que apresenta uma diferença de pesagem no "
                                                                   "Balanção de   -1080.000 kg. ")))
        << linhas[0].toStdString();
    EXPECT_EQ(linhas[1], QString());
    // The net weight appears in whole kilograms, hence the rounding before the comparison.
    EXPECT_EQ(linhas[2], QStringLiteral("Peso Balanção:       %1 kg ").arg(qRound(liquido)));
    EXPECT_TRUE(linhas[3].startsWith(QStringLiteral("Peso Carregamento: ")));
    // The stored justification kept its two blanks at either end; here they are gone.
    EXPECT_EQ(linhas[5], QStringLiteral("Justificativa da liberação: Carga conferida no pátio"));
    EXPECT_TRUE(linhas[7].startsWith(QStringLiteral("Para maiores detalhes")));
}

// The demo's own mail sink, started as scripts/run starts it, in a folder that does not exist
// yet (a fresh clone) and in an empty folder an older demo left behind: the notice of a
// release is delivered into its Maildir.
TEST_F(LiberarDivergencia, TheDemosMailSinkDeliversTheNotice)
{
    for (const bool pastaExiste : {false, true}) {
        SCOPED_TRACE(pastaExiste ? "empty folder left behind" : "fresh clone");
        // The first pass releases weighing 2, so the second needs the starting state again. gtest
        // calls SetUp just once per test.
        SetUp();
        QTemporaryDir raiz;
        ASSERT_TRUE(raiz.isValid());
        const QString pasta = raiz.filePath(QStringLiteral("mail"));
        if (pastaExiste) {
            ASSERT_TRUE(QDir().mkpath(pasta));
        }
        // Listening without a port number makes the system pick a free one. The socket is closed
        // again before the sink starts, because the sink has to bind that same port.
        QTcpServer livre;
        ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
        const quint16 porta = livre.serverPort();
        livre.close();

        QProcess sink;
        sink.setProcessChannelMode(QProcess::ForwardedChannels);
        sink.start(QStringLiteral(BALANCAO_SCRIPTS "/mail-sink"),
                   {pasta, QStringLiteral("127.0.0.1:%1").arg(porta)});
        ASSERT_TRUE(sink.waitForStarted(10000));
        bool ouvindo = false;
        // A started process is not yet a listening one, so the port is tried until it answers.
        // With up to 200 ms per attempt and a pause of 100 ms, 100 rounds take about 30 seconds at
        // most. The loop ends early if the process dies.
        for (int i = 0; i < 100 && !ouvindo && sink.state() == QProcess::Running; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, porta);
            ouvindo = s.waitForConnected(200);
            if (!ouvindo)
                QThread::msleep(100);
        }
        ASSERT_TRUE(ouvindo) << "the demo's mail sink did not start";
        portaSmtp(porta);

        auto l = lista();
        PromptScript prompts;
        ErrorCapture erros;
        ModalScript script(responder({supervisor, senhaSupervisor, [&](TF_PesagemJustificativaDivergenciaCarregamento& j) {
            return gravar(j, QStringLiteral("Carga conferida no pátio"));
        }}));
        l->btnLiberarDivergencia->click();
        ASSERT_TRUE(AguardarSegundoPlano(30000));
        sink.terminate();
        sink.waitForFinished(5000);
        EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(QLatin1Char('|')).toStdString();

        // A Maildir keeps newly delivered messages in its "new" folder, one file each, so one file
        // means one delivery.
        const QStringList entregues = QDir(pasta + QStringLiteral("/new")).entryList(QDir::Files);
        ASSERT_EQ(entregues.size(), 1);
        QFile f(pasta + QStringLiteral("/new/") + entregues[0]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // With plain line feeds the first empty line, which ends the headers, is found as two
        // consecutive '\n', whichever line ends the sink wrote.
        const QByteArray mensagem = f.readAll().replace("\r\n", "\n");
        EXPECT_TRUE(mensagem.contains("To: gerente@boavista.example")) << mensagem.constData();
        const qsizetype corpo = mensagem.indexOf("\n\n");
        ASSERT_GT(corpo, 0);
        // The body starts two characters after that position and is Base64. Qt's decoder skips the
        // line breaks inside it by default, so the wrapped lines need no joining.
        EXPECT_TRUE(QString::fromUtf8(QByteArray::fromBase64(mensagem.mid(corpo + 2)))
                        .contains(QStringLiteral("Justificativa da liberação: Carga conferida no pátio")));
    }
}

TEST_F(LiberarDivergencia, OperatorWithoutTheRightIsWarnedAndNoDialogOpens)
{
    auto l = lista();
    PromptScript prompts;
    // The login itself succeeds; what is missing is the right. The empty handler is not reached,
    // as the list of windows shown confirms.
    ModalScript script(responder({QStringLiteral("operador"), senhaDemo("operador", "BALANCAO_SENHA_OPERADOR"), {}}));
    l->btnLiberarDivergencia->click();
    EXPECT_EQ(script.shown(), QList<QString>{QStringLiteral("F_LoginOrdemCompra")});
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Usuário sem permissão para Liberar Divergência de Peso!")});
    for (const QString& r : liberacoes())
        EXPECT_TRUE(r.endsWith(QStringLiteral("|-|-|-"))) << r.toStdString();
}

TEST_F(LiberarDivergencia, ShortJustificationOrLeavingRecordsNothing)
{
    auto l = lista();
    PromptScript prompts;
    int resultado = -1;
    ModalScript script(responder({supervisor, senhaSupervisor, [&](TF_PesagemJustificativaDivergenciaCarregamento& j) {
        j.memoJustificativa->setPlainText(QString(1100, QLatin1Char('x')));
        EXPECT_EQ(j.memoJustificativa->toPlainText().size(), 1020);  // the memo holds no more
        // The text is 16 characters long as typed but 9 once trimmed, one short of the minimum of
        // 10. The check must therefore count after trimming.
        resultado = gravar(j, QStringLiteral("   123456789    "));  // nine characters padded with blanks
        EXPECT_TRUE(j.memoJustificativa->hasFocus());
        // The failed save left the dialog open with the cursor in the memo, so it is left through
        // its own button, the second way of recording nothing.
        j.B_Sair->click();
        return int(QDialog::Rejected);
    }}));
    l->btnLiberarDivergencia->click();
    EXPECT_NE(resultado, int(QDialog::Accepted));
    EXPECT_EQ(prompts.texts(),
              QStringList{QStringLiteral("A justificativa deverá conter pelo menos 10 (Dez) caracteres!")});
    for (const QString& r : liberacoes())
        EXPECT_TRUE(r.endsWith(QStringLiteral("|-|-|-"))) << r.toStdString();
}

TEST_F(LiberarDivergencia, ARefusedReleaseKeepsTheDialogOpenAndMailsNothing)
{
    SmtpSink sink;
    portaSmtp(sink.porta());
    auto l = lista();
    PromptScript prompts;
    int resultado = -1;
    ModalScript script(responder({supervisor, senhaSupervisor, [&](TF_PesagemJustificativaDivergenciaCarregamento& j) {
        // The right is withdrawn after the login: the server refuses the release.
        db->exec(QStringLiteral("UPDATE zanto_rh.funcionario SET libera_carregamento_divergente = 0 "
                                "WHERE username = 'supervisor'"));
        // The login has already accepted the user, so the refusal can come only from the server's
        // own check at the moment of saving.
        resultado = gravar(j, QStringLiteral("Carga conferida no pátio"));
        EXPECT_TRUE(j.isVisible());
        return resultado;
    }}));
    l->btnLiberarDivergencia->click();
    // Gives a mail sent by mistake the time to arrive; without the wait the empty sink further
    // down would prove little.
    AguardarSegundoPlano(30000);
    EXPECT_NE(resultado, int(QDialog::Accepted));
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records()[0].icon, PromptIcon::Error);
    // The fixed text, a line break, then the server's own error text.
    const QString texto = prompts.records()[0].text;
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Operação Cancelada! Erro ao gravar justificativa. \n"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Usuário sem permissão para Liberar Divergência de Peso!")))
        << texto.toStdString();
    EXPECT_TRUE(sink.mensagens().isEmpty());
    for (const QString& r : liberacoes())
        EXPECT_TRUE(r.endsWith(QStringLiteral("|-|-|-"))) << r.toStdString();
}

TEST_F(LiberarDivergencia, WithoutMailSettingsSuperiorsOrAWillingServerTheReleaseStays)
{
    // One row per way the notice can fail. The release must stand in all of them, and the
    // confirmation must name the right reason. A refusal by the mail server comes after the
    // confirmation, so that case expects the "being sent" text plus a separate error.
    struct Caso {
        const char* nome;
        const char* sql;
        QStringList opcoesServidor;
        bool erroMostrado;
        const char* aviso;  // the confirmation's second paragraph
    } casos[] = {
        {"no mail server set", "UPDATE zanto_fis.empresa SET smtp = NULL WHERE codigo_empresa = 1", {}, false,
         "Nenhum aviso foi enviado aos superiores: a empresa não tem configuração de e-mail."},
        {"no superiors", "DELETE FROM zanto_rh.funcionario_subordinado WHERE codigo_subordinado = 2", {}, false,
         "Nenhum aviso foi enviado: nenhum superior do usuário tem e-mail cadastrado."},
        {"server refuses", "SELECT 1", {QStringLiteral("--recusar")}, true,
         "O aviso aos superiores está sendo enviado por e-mail."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        // The sink runs even where no mail should be attempted, so that an unexpected message
        // would be caught.
        SmtpSink sink(c.opcoesServidor);
        ASSERT_GT(sink.porta(), 0);
        portaSmtp(sink.porta());
        // Must follow SetUp, which would set the mail host and one superior again and so undo the
        // case. "SELECT 1" changes nothing, because there the sink's option makes the difference.
        db->exec(QString::fromLatin1(c.sql));
        auto l = lista();
        PromptScript prompts;
        ErrorCapture erros;
        int resultado = -1;
        ModalScript script(responder({supervisor, senhaSupervisor, [&](TF_PesagemJustificativaDivergenciaCarregamento& j) {
            resultado = gravar(j, QStringLiteral("Carga conferida no pátio"));
            return resultado;
        }}));
        l->btnLiberarDivergencia->click();
        ASSERT_TRUE(AguardarSegundoPlano(30000));
        EXPECT_EQ(resultado, int(QDialog::Accepted));  // closed: the release is recorded
        EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Divergência da pesagem 2 liberada.\n\n") +
                                               QString::fromUtf8(c.aviso)});
        EXPECT_TRUE(sink.mensagens().isEmpty());
        // The failure is reported through the error handler, not the confirmation. 554 is the SMTP
        // reply code for a failed transaction, so its presence shows that the server's answer
        // reaches the user.
        if (c.erroMostrado) {
            ASSERT_EQ(erros.errors.size(), 1);
            EXPECT_TRUE(erros.errors[0].contains(QStringLiteral("554"))) << erros.errors[0].toStdString();
        } else {
            EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(QLatin1Char('|')).toStdString();
        }
        for (const QString& r : liberacoes())
            EXPECT_TRUE(r.contains(QStringLiteral("|supervisor|"))) << r.toStdString();
        // SetUp puts back superior 3 but not 4 and 5, which the second case deletes. Without this
        // insert the later tests on the shared database would miss two recipients.
        db->exec(QStringLiteral("INSERT INTO zanto_rh.funcionario_subordinado (codigo_funcionario, codigo_subordinado)"
                                " VALUES (4, 2), (5, 2) ON CONFLICT DO NOTHING"));
    }
}

TEST_F(LiberarDivergencia, SeveralListsPerWeighingTakeTheDifferenceFromTheDetailFormsOwnStatement)
{
    // Set before the list is built and searched. SetUp returns the setting to 0 for the next test.
    db->exec(QStringLiteral("UPDATE zanto_ven.parametros SET permite_pesagem_mult_romaneio = 1 WHERE codigo_empresa = 1"));
    auto l = lista();
    const double liquido = l->MainTable->AsFloat(Liquido);
    // Works out the expected weight independently of the form: the gross weight of the shipped
    // items in the shipped orders of list 5002.
    Query expedido;
    expedido.SetSQL(QStringLiteral("SELECT SUM(ip.quantidade_peso_bruto) AS t FROM zanto_ven.pedido p JOIN "
                                   "zanto_ven.item_pedido ip ON ip.sequencial_pedido = p.sequencial_pedido "
                                   "WHERE p.sequencial_romaneio = 5002 AND p.expedido = 1 AND ip.expedido = 1"));
    expedido.Open();
    TDadosJustificativa dados;
    PromptScript prompts;
    ModalScript script(responder({supervisor, senhaSupervisor, [&](TF_PesagemJustificativaDivergenciaCarregamento& j) {
        dados = j.dadosJustificativa;
        // Rejecting is enough, since the values were already handed to the dialog when it opened,
        // and weighing 2 stays unreleased.
        return int(QDialog::Rejected);
    }}));
    l->btnLiberarDivergencia->click();
    // Guards the next two checks: with a sum of zero the difference would equal the net weight and
    // prove nothing about the shipped goods.
    EXPECT_GT(expedido.AsFloat(QStringLiteral("t")), 0);
    EXPECT_DOUBLE_EQ(dados.diferenca, liquido - expedido.AsFloat(QStringLiteral("t")));
    EXPECT_DOUBLE_EQ(dados.pesagem2, expedido.AsFloat(QStringLiteral("t")));
}

// The justification dialog as the supervisor sees it, for docs/ (only with BALANCAO_SCREENSHOT_DIR).
TEST_F(LiberarDivergencia, Screenshot)
{
    const QString pasta = qEnvironmentVariable("BALANCAO_SCREENSHOT_DIR");
    if (pasta.isEmpty())
        GTEST_SKIP() << "BALANCAO_SCREENSHOT_DIR not set";
    // Set before the list and dialog exist, because Qt's default locale applies to locale objects
    // created afterwards. The last line returns to the C locale so that later tests do not format
    // numbers the Brazilian way.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    auto l = lista();
    PromptScript prompts;
    ModalScript script(responder({supervisor, senhaSupervisor, [&](TF_PesagemJustificativaDivergenciaCarregamento& j) {
        j.memoJustificativa->setPlainText(QStringLiteral("Carga complementar de miúdos autorizada pelo cliente."));
        // Lets the event loop run for 300 ms so that layout and painting are finished before the
        // picture is taken.
        QTest::qWait(300);
        EXPECT_TRUE(j.grab().save(QDir(pasta).filePath(QStringLiteral("justificativa-divergencia.png"))));
        return int(QDialog::Rejected);
    }}));
    l->btnLiberarDivergencia->click();
    QLocale::setDefault(QLocale::c());
}
