// The tare-divergence notice: template filling, the sender, the notification row, and a failed
// insert that does not spoil the save's transaction.
#include "framework/db/connection.h"
#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/forms/prompt.h"
#include "support/testdb.h"
#include "weighing/detalherules.h"
#include "weighing/notificacao.h"

namespace {

// The expected texts write decimals with a comma ("150,5"), so the locale is passed in explicitly
// and the result does not hang on the machine's settings.
const QLocale kBR(QLocale::Portuguese, QLocale::Brazil);

// The user name is stored with a blank on each side, so finding this employee by "postgres" works
// only if the lookup ignores blanks. The employee reaches the mail address through id_entidade
// 900, and process 5 is the one whose default sender is looked up.
const char* kDados = R"sql(
DELETE FROM zanto.notificacao; DELETE FROM zanto.processo_notificacao;
DELETE FROM zanto_ven.entidade_email; DELETE FROM zanto_rh.funcionario_subordinado; DELETE FROM zanto_rh.funcionario;
INSERT INTO zanto.processo_notificacao (id_processo_notificacao, descricao, remetente_default)
  VALUES (5, 'Divergência de tara', 'logistica@frigorifico.example');
INSERT INTO zanto_rh.funcionario (codigo_funcionario, id_entidade, nome, username)
  VALUES (1, 900, 'Operador', ' postgres ');
INSERT INTO zanto_ven.entidade_email (id_entidade, email, tipo_mail) VALUES (900, 'operador@frigorifico.example', 'PE');
)sql";

class Notificacao : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db->exec(QString::fromUtf8(kDados));
        // A one-row SELECT plays the weighing list, so no weighing has to be saved. The quoted
        // aliases keep the case, blanks and accents of the field names, and parameter J lets a
        // test change the justification and reopen.
        linha.SetSQL(QStringLiteral("SELECT 1234 AS \"Número Pesagem\", 'ABC1234' AS \"Placa\", 3 AS \"CODIGO_EMPRESA\","
                                    " CAST(:J AS varchar) AS \"JUSTIFICATIVA_TARA\""));
        linha.SetParam(QStringLiteral("J"), QStringLiteral("pneus trocados"));
        linha.Open();
        // Any value but zero asks for the notice. The 3 itself does not reach the row, which is
        // written under process 5; the 3 in the expected row is CODIGO_EMPRESA.
        p.ID_AUTO_TEXTO_TARA_LOGISTICA = 3;
        p.EMAIL_DEST_TARA_LOGISTICA = QStringLiteral("gerencia@frigorifico.example");
        p.ASSUNTO = QStringLiteral("Tara divergente");
        p.MENSAGEM = QStringLiteral("Placa <placa_veiculo>: <TARA_PESAGEM> contra <Tara_Veiculo> (<DIFERENCA_TARA>) - "
                                    "<MOTIVO_LIBERACAO>");
    }
    int notificacoes() const { return db->value(QStringLiteral("SELECT count(*) FROM zanto.notificacao")).toInt(); }

    Query linha;
    TParametrosVenda p;
    PromptScript prompts;
};

TEST(NotificacaoTexto, PlaceholdersInAnyCaseAndEveryOccurrence)
{
    // The numbers go in as difference, vehicle's tare, weighed tare: 9150.5 - 9000 = 150.5. A
    // whole number comes out as "9000", with no decimals and no thousands separator.
    EXPECT_EQ(PreencherMensagemTara(QStringLiteral("<DIFERENCA_TARA> kg; <placa_veiculo> / <Placa_Veiculo>; "
                                                   "<tara_veiculo> <TARA_PESAGEM> <motivo_liberacao>"),
                                    150.5, 9000, 9150.5, QStringLiteral("ABC1234"), QStringLiteral("chuva"), kBR),
              QStringLiteral("150,5 kg; ABC1234 / ABC1234; 9000 9150,5 chuva"));
}

TEST_F(Notificacao, DefaultSenderFirstThenTheUsersOwnMail)
{
    // The process default wins even though this user has a mail address of their own.
    EXPECT_EQ(RemetenteNotificacao(5, QStringLiteral("postgres")).value_or(QString()),
              QStringLiteral("logistica@frigorifico.example"));
    db->exec(QStringLiteral("DELETE FROM zanto.processo_notificacao"));
    // With the default gone the user's own address is used. The trailing blank here and the blanks
    // in the stored name must both be ignored for the match.
    EXPECT_EQ(RemetenteNotificacao(5, QStringLiteral("postgres ")).value_or(QString()),
              QStringLiteral("operador@frigorifico.example"));
    // An unknown user with no default gives an empty optional, not an empty string.
    EXPECT_FALSE(RemetenteNotificacao(5, QStringLiteral("outro")));
}

TEST_F(Notificacao, WritesTheRowWaitingForTheMailer)
{
    // The arguments run vehicle's tare, weighed tare, difference; the message below prints them as
    // 9150.5 against 9000 (150.5).
    gerarNotify(linha, p, 9000, 9150.5, 150.5, QString());
    EXPECT_TRUE(prompts.records().isEmpty());
    ASSERT_EQ(notificacoes(), 1);
    // concat_ws skips nulls, so the coalesce is what makes an empty tabela visible, as "-". The
    // date comparison gives the final "t" without fixing a day in the test.
    EXPECT_EQ(db->value(QStringLiteral(
                            "SELECT concat_ws('|', id_processo_notificacao, tipo, remetente, destinatario, assunto, "
                            "mensagem, enviado, coalesce(tabela, '-'), chave, codigo_empresa, usuario_criacao, "
                            "data_criacao = current_date) FROM zanto.notificacao"))
                  .toString(),
              QStringLiteral("5|E|logistica@frigorifico.example|gerencia@frigorifico.example|Tara divergente|"
                             "Placa ABC1234: %1 contra 9000 (%2) - pneus trocados|0|-|1234|3|postgres|t")
                  .arg(detalhe::NumeroCurto(9150.5), detalhe::NumeroCurto(150.5)));
}

TEST_F(Notificacao, NoTemplateNoCheckNoRow)
{
    // Both sources of a sender are removed on purpose: if the template id were tested after the
    // sender, this case would abort as the next test does.
    db->exec(QStringLiteral("DELETE FROM zanto.processo_notificacao; DELETE FROM zanto_ven.entidade_email"));
    p.ID_AUTO_TEXTO_TARA_LOGISTICA = 0;
    gerarNotify(linha, p, 9000, 9600, 600, QString());
    EXPECT_TRUE(prompts.records().isEmpty());
    EXPECT_EQ(notificacoes(), 0);
}

TEST_F(Notificacao, NoSenderStopsTheSave)
{
    db->exec(QStringLiteral("DELETE FROM zanto.processo_notificacao; DELETE FROM zanto_ven.entidade_email"));
    // The same data with the template id left at 3: a missing sender is a refusal that must reach
    // the caller as Abort, so the weighing is not saved.
    EXPECT_THROW(gerarNotify(linha, p, 9000, 9600, 600, QString()), Abort);
    // ASSERT rather than EXPECT, because the next lines index the first prompt.
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records()[0].icon, PromptIcon::Warning);
    EXPECT_EQ(prompts.texts()[0], QStringLiteral("Email do Remetente não configurado para envio das Divergências de "
                                                 "Taras, verifique as configurações no \"Notify\"!"));
    EXPECT_EQ(notificacoes(), 0);
}

TEST_F(Notificacao, FailedInsertIsReportedAndTheTransactionGoesOn)
{
    // The justification fills the body beyond its column: the insert fails.
    linha.Close();
    // The 4000 characters replace <MOTIVO_LIBERACAO> in the template, so the whole body is longer
    // still. The new value is used when the query is opened again.
    linha.SetParam(QStringLiteral("J"), QString(4000, QLatin1Char('x')));
    linha.Open();
    SharedConnection& c = Database1();
    // The transaction is opened here as a save would have it. In PostgreSQL a failed statement
    // blocks every later one in its transaction until a rollback, to a savepoint at least, so the
    // failure must be undone inside gerarNotify.
    c.StartTransaction();
    // Unlike a missing sender, a failed insert does not throw: the user gets one message and the
    // call returns.
    gerarNotify(linha, p, 9000, 9600, 600, QString());
    ASSERT_EQ(prompts.texts(), QStringList{QStringLiteral("Erro no Envio de Email!")});
    // The save's other statements still run and commit.
    Query q;
    q.SetSQL(QStringLiteral("INSERT INTO zanto.processo_notificacao (id_processo_notificacao, descricao) VALUES (6, 'x')"));
    EXPECT_NO_THROW(q.ExecSQL());
    c.Commit();
    // Process 5 from the seed data and the 6 just inserted.
    EXPECT_EQ(db->value(QStringLiteral("SELECT count(*) FROM zanto.processo_notificacao")).toInt(), 2);
    EXPECT_EQ(notificacoes(), 0);
}

} // namespace
