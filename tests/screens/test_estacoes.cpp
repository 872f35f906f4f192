// Two stations on one database, each logged in as an operator's own login (zanto_user): the
// weighing detail form saves through the server's rights, is refused when the other station
// changed the weighing since it was read, takes turns on the same plate, ends a wait on a
// locked row in a message without freezing the screen, and survives losing its session in
// the middle of a save.
#include "framework/db/connection.h"
#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/forms/guard.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "screens/balancadetalhe.h"
#include "session/utils.h"
#include "support/listapesagens.h"
#include "support/test_forms_support.h"
#include "support/testdb.h"
#include "weighing/divergencia.h"
#include "weighing/maintable.h"
#include "weighing/savechecks.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace MainTableField;

// These names are spelled out again inside kDados, which gives both logins their company and
// categories, so a change here has to be made there too.
const char* kEstacaoA = "balancao_teste_estacao_a";
const char* kEstacaoB = "balancao_teste_estacao_b";
const char* kSenha = "estacao-teste";

// Runs before each test. The deletes come first so that the fixed ids 2 and 3 can be inserted
// again. Both logins get company 1 alone, which leaves weighing 3 of company 2 as the one they
// must not see. The sequence is set to 1000, so the next number drawn is 1001, clear of the ids
// written by hand (2, 3, 900 and 901).
const char* kDados = R"sql(
DELETE FROM zanto_ven.item_pedido; DELETE FROM zanto_ven.pedido; DELETE FROM zanto_ven.romaneio;
DELETE FROM zanto_pec.pesagem_item; DELETE FROM zanto_pec.pesagem; DELETE FROM zanto_pec.categoria_pesagem_usuario;
DELETE FROM zanto_pec.categoria_pesagem; DELETE FROM zanto.usuario_empresa; DELETE FROM zanto.permissao_tela;
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Um'), (2, 'Dois')
  ON CONFLICT (codigo_empresa) DO NOTHING;
INSERT INTO zanto.usuario_empresa (usuario, codigo_empresa)
  VALUES ('balancao_teste_estacao_a', 1), ('balancao_teste_estacao_b', 1);
INSERT INTO zanto_pec.categoria_pesagem (id_categoria_pesagem, descricao, confere_faturamento)
  VALUES (10, 'Diversos', 0), (20, 'Carregamento', 1);
INSERT INTO zanto_pec.categoria_pesagem_usuario (id_categoria_pesagem, usuario, permite_estornar_peso_balancao)
  SELECT c, u, 1 FROM unnest(ARRAY[10, 20]) c, unnest(ARRAY['balancao_teste_estacao_a', 'balancao_teste_estacao_b']) u;
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, tara, data_tara, peso_liquido, id_categoria_pesagem,
    codigo_empresa, data_criacao, cancelado, usuario) VALUES
  (2, 'ABC-1234', 0, 9000, current_date, 0, 10, 1, current_date, 0, 'balancao_teste_estacao_a'),
  (3, 'OUT-0002', 0, 9000, current_date, 0, 10, 2, current_date, 0, 'balancao_teste_estacao_a');
SELECT setval('zanto_pec.sq_pesagem', 1000);
UPDATE zanto.config_zanto SET arquivo_balancao = NULL;
)sql";

// Returns the first column of the first row. A failed statement or an empty result marks the test
// as failed but does not stop it: the caller gets an invalid QVariant, which toInt() turns into 0.
QVariant valor(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    return q.value(0);
}

// Runs raw SQL on the given connection, past the module's own Query class. The tests use it to
// play station B, whose BEGIN and COMMIT are therefore sent as plain statements and hold their
// locks until the test ends the transaction.
bool executar(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    const bool ok = q.exec(sql);
    EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return ok;
}

// Station A is the connection the module's code works on, through Database1(); station B exists
// just as a second session driven by SQL. Results are checked through db, the fixture's own
// access, so a check does not depend on what either station has on screen.
class Estacoes : public DatabaseTest, protected ListaPesagens {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        for (const char* estacao : {kEstacaoA, kEstacaoB})
            db->ensureLogin(QString::fromLatin1(estacao), QString::fromLatin1(kSenha));
        db->exec(QString::fromUtf8(kDados));
        a = db->connectAs(QString::fromLatin1(kEstacaoA), QString::fromLatin1(kSenha), QStringLiteral("estacao-a"));
        b = db->connectAs(QString::fromLatin1(kEstacaoB), QString::fromLatin1(kSenha), QStringLiteral("estacao-b"));
        // A fatal failure in SetUp skips the test body, but TearDown still runs, so TearDown has
        // to cope with a form that was never created.
        ASSERT_TRUE(a.isOpen()) << a.lastError().text().toStdString();
        ASSERT_TRUE(b.isOpen()) << b.lastError().text().toStdString();
        Database1().Bind(a);  // this station is the module
        PrepararLista(false);
        LigarPesos();
        // The flag follows the confere_faturamento values of kDados: 0 for category 10, 1 for
        // category 20. The category is read when the insert happens, not when the handler is set,
        // so a test may change categoria after SetUp and still get the right new weighing.
        q.AfterInsert = [this](Query& t) { NovaPesagem(t, categoria, categoria == 20 ? 1 : 0, PesosDaPesagem()); };
        // Hooks the module's check into the post of the list's query. The duplicate plate test
        // relies on it: there the refusal comes while the form is saving, before a second weighing
        // exists.
        q.BeforePost = [this](Query&) {
            TContextoGravacao c;
            c.MainTable = &q;
            VerificarAntesDeGravar(c);
        };
        abrir();
        form = std::make_unique<TF_BalancaDetalhe>();
        form->DefinirLista(&lista);
        // The form asks its "changed by another station" question with this text, and the tests
        // compare the prompt with the same function, so the wording is kept in one place.
        form->TextoRegistroAlterado = MensagemPesagemAlterada();
    }
    void TearDown() override
    {
        // The order matters: the form goes first, while its connection is still open, and
        // Database1() is moved to the fixture's connection before a and b are closed, so that no
        // later code reaches a closed station.
        form.reset();
        // Holds for every test, including those whose save is refused or loses its session: no
        // path may leave a transaction open.
        EXPECT_FALSE(Database1().InTransaction());
        Database1().Bind(db->connection());
        for (QSqlDatabase* c : {&a, &b}) {
            // The name is taken while the handle still knows it. Qt wants no QSqlDatabase object
            // left on a connection when removeDatabase() is called, hence the handle is replaced
            // by an empty one before the removal.
            const QString name = c->connectionName();
            c->close();
            *c = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
        }
    }
    void abrir()
    {
        q.Close();
        // The period runs from yesterday to today, so the weighings created with current_date fall
        // inside it. The category comes from the field, so a test that changes it must call this
        // again to see the other list.
        SetMainTableParams(q, QStringLiteral("P"), 1, QDate::currentDate().addDays(-1), QDate::currentDate(),
                           categoria);
        q.Open();
    }
    // Opens the form on one weighing and runs the steps while it is on screen. The script has to
    // exist before AlteraRegistro is called, since the steps run from inside that call. A failed
    // Locate leaves this helper alone; the calling test goes on with its later checks.
    void alterar(int id, const std::function<void(QWidget&)>& passos)
    {
        ASSERT_TRUE(q.Locate(NumeroPesagem, id));
        ModalScript script([&](QWidget& w) {
            ShowActive(w);
            passos(w);
            return 0;
        });
        form->AlteraRegistro(q);
    }
    // NULL comes back as '-', so a remark that was never written can be told from one saved as
    // empty text. The tests read '-' as proof that nothing reached the table.
    QString observacaoNoServidor(int id)
    {
        return db->value(QStringLiteral("SELECT COALESCE(observacao, '-') FROM zanto_pec.pesagem WHERE id_pesagem = %1")
                             .arg(id))
            .toString();
    }

    QSqlDatabase a, b;
    // Category 10 holds weighing 2, which most tests edit. The plate test switches to 20.
    int categoria = 10;
    PromptScript prompts;
    ErrorCapture erros;
    std::unique_ptr<TF_BalancaDetalhe> form;
};

} // namespace

TEST_F(Estacoes, TheOperatorsLoginSeesAndSavesOnlyItsCompanysWeighings)
{
    EXPECT_EQ(UsuarioAtual(), QString::fromLatin1(kEstacaoA));
    EXPECT_EQ(q.RecordCount(), 1);  // weighing 3 belongs to company 2
    alterar(2, [&](QWidget&) {
        q.SetValue(QStringLiteral("OBSERVACAO"), QStringLiteral("lona nova"));
        form->B_Grava->click();
        EXPECT_FALSE(form->isVisible());
    });
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(u'\n').toStdString();
    EXPECT_EQ(observacaoNoServidor(2), QStringLiteral("lona nova"));
    // The test never sets this column, so the value shows that the save was recorded under the
    // station's own login.
    EXPECT_EQ(db->value(QStringLiteral("SELECT usuario_alteracao FROM zanto_pec.pesagem WHERE id_pesagem = 2")).toString(),
              QString::fromLatin1(kEstacaoA));
}

TEST_F(Estacoes, AWeighingChangedByTheOtherStationIsNotOverwrittenAndCanBeReloaded)
{
    alterar(2, [&](QWidget& w) {
        // Station B fills the carrier and the driver and saves while this station has the form open.
        executar(b, QStringLiteral("UPDATE zanto_pec.pesagem SET transportadora = 'TRANSPORTES B', "
                                   "motorista = 'JOSÉ' WHERE id_pesagem = 2"));
        q.SetValue(QStringLiteral("OBSERVACAO"), QStringLiteral("lona rasgada"));
        // Answering No keeps the form in edit with the typed remark, writes nothing and does not
        // mix in station B's values: the carrier stays empty on screen although the server already
        // has it.
        prompts.answer(PromptAnswer::No);
        form->B_Grava->click();
        EXPECT_EQ(prompts.texts(), QStringList{MensagemPesagemAlterada()});
        EXPECT_TRUE(prompts.texts().first().startsWith(QStringLiteral("Esta pesagem foi alterada por outra estação")));
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(q.GetState(), Query::State::Edit);
        EXPECT_EQ(q.AsString(QStringLiteral("OBSERVACAO")), QStringLiteral("lona rasgada"));  // kept on screen
        EXPECT_EQ(observacaoNoServidor(2), QStringLiteral("-"));
        EXPECT_EQ(q.AsString(QStringLiteral("TRANSPORTADORA")), QString());

        // The operator reloads: the other station's weighing is on the screen, and saving works.
        prompts.clear();
        // Answering Yes reads the weighing again and drops what was typed, which is why the remark
        // is empty afterwards and has to be entered a second time.
        prompts.answer(PromptAnswer::Yes);
        form->B_Grava->click();
        EXPECT_EQ(prompts.texts(), QStringList{MensagemPesagemAlterada()});
        EXPECT_EQ(q.GetState(), Query::State::Edit);
        EXPECT_EQ(q.AsString(QStringLiteral("TRANSPORTADORA")), QStringLiteral("TRANSPORTES B"));
        EXPECT_EQ(q.AsString(QStringLiteral("OBSERVACAO")), QString());
        q.SetValue(QStringLiteral("OBSERVACAO"), QStringLiteral("lona rasgada"));
        prompts.clear();
        // No answer is queued, as none should be needed: the reload also renewed what the save
        // compares against, so B's change no longer counts as a conflict.
        form->B_Grava->click();
        EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join(u'\n').toStdString();
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(u'\n').toStdString();
    EXPECT_EQ(observacaoNoServidor(2), QStringLiteral("lona rasgada"));
    // B's two columns survive A's save, so the later save did not put back the empty values A had
    // first read.
    EXPECT_EQ(db->value(QStringLiteral("SELECT transportadora || ' ' || motorista FROM zanto_pec.pesagem "
                                       "WHERE id_pesagem = 2")).toString(),
              QStringLiteral("TRANSPORTES B JOSÉ"));
}

TEST_F(Estacoes, AReloadedWeighingThatLeftTheListClosesTheForm)
{
    alterar(2, [&](QWidget& w) {
        // Station B takes the gross weight from its scale (declared, as its module does): the
        // weighing is closed, no longer pending.
        executar(b, QStringLiteral("BEGIN"));
        executar(b, QStringLiteral("INSERT INTO zanto_pec.pesagem_leitura_declarada (id_pesagem, tipo_peso, operacao, "
                                   "origem, peso, estacao, data_leitura) VALUES (2, 'BRUTO', 'LEITURA', 'INDICADOR', "
                                   "30000, 'ESTACAO-B', now())"));
        // The net weight is the gross less the tare of kDados: 30000 - 9000 = 21000. It shares a
        // transaction with the declared reading above, so both become visible at once.
        executar(b, QStringLiteral("UPDATE zanto_pec.pesagem SET peso_bruto = 30000, peso_liquido = 21000, "
                                   "usuario = session_user, data_peso_bruto = now() WHERE id_pesagem = 2"));
        executar(b, QStringLiteral("COMMIT"));
        q.SetValue(QStringLiteral("OBSERVACAO"), QStringLiteral("lona rasgada"));
        // The reload asked for here finds no row in the list any more. That brings the second
        // message and closes the form, and the typed remark is dropped.
        prompts.answer(PromptAnswer::Yes);
        form->B_Grava->click();
        // Fatal, because the next lines index both texts.
        ASSERT_EQ(prompts.texts().size(), 2);
        EXPECT_EQ(prompts.texts()[0], MensagemPesagemAlterada());
        EXPECT_TRUE(prompts.texts()[1].startsWith(QStringLiteral("O registro não está mais nesta lista")));
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(observacaoNoServidor(2), QStringLiteral("-"));
    EXPECT_EQ(db->value(QStringLiteral("SELECT peso_bruto FROM zanto_pec.pesagem WHERE id_pesagem = 2")).toDouble(), 30000);
}

TEST_F(Estacoes, TwoStationsOpeningTheSamePlateGetOneWeighingAndOneMessage)
{
    categoria = 20;
    abrir();
    // Station B is in the middle of its own save of a new weighing of the plate.
    executar(b, QStringLiteral("BEGIN"));
    // The lock is keyed by a fixed text and the plate, so other plates are not held up, and it is
    // released when B's transaction ends. B takes it before inserting, so A cannot decide on the
    // plate while B's row is still uncommitted and invisible to it.
    executar(b, QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('zanto_pec.pesagem aberta'), hashtext('DUP-0001'))"));
    executar(b, QStringLiteral("INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, tara, peso_liquido, "
                               "id_categoria_pesagem, codigo_empresa, data_criacao, usuario) VALUES "
                               "(nextval('zanto_pec.sq_pesagem'), 'DUP-0001', 0, 0, 0, 20, 1, current_date, session_user)"));
    ModalScript script([&](QWidget& w) {
        ShowActive(w);
        q.SetValue(Placa, QStringLiteral("DUP-0001"));
        // B commits while this station waits for the plate.
        QTimer::singleShot(300, [&] { executar(b, QStringLiteral("COMMIT")); });
        // The click does not return until the save has ended, so the commit had to be scheduled
        // beforehand. It can fire in time just because the wait keeps the event loop running.
        form->B_Grava->click();
        EXPECT_TRUE(w.isVisible());
        form->B_Sair->click();
        return 0;
    });
    // Answers are used in the order they are queued: Ok for the refusal, then No for the question
    // asked on leaving the form. They are queued before NovoRegistro, which runs the whole script.
    prompts.answer(PromptAnswer::Ok);
    prompts.answer(PromptAnswer::No);  // leave without saving
    form->NovoRegistro(q);
    ASSERT_GE(prompts.texts().size(), 1);
    EXPECT_EQ(prompts.texts().first(),
              QStringLiteral("Operação não Permitida! Já existe uma pesagem aberta para este caminhão!"));
    EXPECT_EQ(db->value(QStringLiteral("SELECT count(*) FROM zanto_pec.pesagem WHERE placa = 'DUP-0001'")).toInt(), 1);
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(u'\n').toStdString();
}

TEST_F(Estacoes, TheServerRefusesASecondOpenWeighingOfThePlateWhateverTheClient)
{
    // Neither station runs the module's check: the server's own one holds.
    executar(b, QStringLiteral("BEGIN"));
    executar(b, QStringLiteral("INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, tara, peso_liquido, "
                               "id_categoria_pesagem, codigo_empresa, data_criacao, usuario) VALUES "
                               "(900, 'SRV-0001', 0, 0, 0, 20, 1, current_date, session_user)"));
    QTimer::singleShot(300, [&] { executar(b, QStringLiteral("COMMIT")); });
    Query insere;
    insere.SetSQL(QStringLiteral("INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, tara, peso_liquido, "
                                 "id_categoria_pesagem, codigo_empresa, data_criacao, usuario) VALUES "
                                 "(901, 'SRV-0001', 0, 0, 0, 20, 1, current_date, session_user)"));
    try {
        // Ids 900 and 901 differ, so the refusal is about the plate and not a repeated key. B's
        // row is uncommitted when this starts, and the commit 300 ms later needs the event loop to
        // run inside this call. The final count of 1 confirms that it did.
        insere.ExecSQL();
        ADD_FAILURE() << "a second open weighing of the plate was accepted";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Já existe uma pesagem aberta para este caminhão!")))
            << e.message().toStdString();
    }
    EXPECT_EQ(db->value(QStringLiteral("SELECT count(*) FROM zanto_pec.pesagem WHERE placa = 'SRV-0001'")).toInt(), 1);
}

TEST_F(Estacoes, ARowHeldByTheOtherStationEndsInAMessageWhileTheScreenKeepsRunning)
{
    executar(b, QStringLiteral("BEGIN"));
    executar(b, QStringLiteral("SELECT 1 FROM zanto_pec.pesagem WHERE id_pesagem = 2 FOR UPDATE"));
    int batidas = 0;
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, [&] { ++batidas; });
    alterar(2, [&](QWidget& w) {
        q.SetValue(QStringLiteral("OBSERVACAO"), QStringLiteral("em espera"));
        // Started right before the click and stopped right after it, so the ticks measure the save
        // itself. More than 10 ticks of 20 ms means the loop was served for at least about 220 ms;
        // a blocked screen would give next to none.
        relogio.start(20);
        form->B_Grava->click();
        relogio.stop();
        ASSERT_EQ(erros.errors.size(), 1);
        EXPECT_TRUE(erros.errors.first().contains(QStringLiteral("em uso por outra estação"))) << erros.errors.first().toStdString();
        EXPECT_GT(batidas, 10);  // the event loop ran while the save waited
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(q.AsString(QStringLiteral("OBSERVACAO")), QStringLiteral("em espera"));
        // Frees the row. The same form, with the text still in it, then saves without being
        // reopened or retyped.
        executar(b, QStringLiteral("ROLLBACK"));
        form->B_Grava->click();
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(erros.errors.size(), 1);
    EXPECT_EQ(observacaoNoServidor(2), QStringLiteral("em espera"));
}

TEST_F(Estacoes, ASessionKilledInTheMiddleOfTheSaveIsReportedOnceAndTheSecondSaveWorks)
{
    // Read before the save, because afterwards the session with this number is gone. The
    // comparison at the end uses it to show that a new session took over.
    const int pid = valor(a, QStringLiteral("SELECT pg_backend_pid()")).toInt();
    alterar(2, [&](QWidget& w) {
        q.SetValue(QStringLiteral("OBSERVACAO"), QStringLiteral("depois da queda"));
        // The hook is called during the save, so the session is lost with the work under way and
        // not before it began. It is replaced by an empty one before the second click, which must
        // run undisturbed.
        form->OnCommit = [&](bool) { db->terminate(pid); };
        form->B_Grava->click();
        form->OnCommit = [](bool) {};
        ASSERT_EQ(erros.errors.size(), 1);
        EXPECT_TRUE(erros.errors.first().startsWith(QStringLiteral("A conexão com o banco de dados foi perdida")))
            << erros.errors.first().toStdString();
        EXPECT_TRUE(erros.errors.first().contains(QStringLiteral("restabelecida")));
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(q.AsString(QStringLiteral("OBSERVACAO")), QStringLiteral("depois da queda"));
        EXPECT_EQ(observacaoNoServidor(2), QStringLiteral("-"));

        form->B_Grava->click();
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(erros.errors.size(), 1) << erros.errors.join(u'\n').toStdString();
    EXPECT_EQ(observacaoNoServidor(2), QStringLiteral("depois da queda"));
    EXPECT_NE(valor(Database1().Handle(), QStringLiteral("SELECT pg_backend_pid()")).toInt(), pid);
    // The module's statements wait for locks as long as before (their own setting).
    Query ajuste;
    // The quotes keep the column name in capitals, which PostgreSQL would otherwise fold to lower
    // case. The value is a session setting, so finding it here shows that it was applied again to
    // the new session.
    ajuste.SetSQL(QStringLiteral("SELECT current_setting('lock_timeout') AS \"LOCK_TIMEOUT\""));
    ajuste.Open();
    EXPECT_EQ(ajuste.AsString(QStringLiteral("LOCK_TIMEOUT")), QStringLiteral("5s"));
}

// The session ends while the screens sit idle (a backend killed, a server restarted): the
// next use of each opens a new one and says so once, whole; nothing typed is lost and nothing
// is written until the user asks again.
TEST_F(Estacoes, ASessionKilledWhileTheFormAndTheListSitOpenIsReopenedByTheNextSaveAndListRead)
{
    // Asks the current handle for its process number each time, since every loss brings a new
    // session and an old number would hit nothing. It returns the number it ended, for comparison
    // with the next one.
    const auto derrubar = [&] {
        const int pid = valor(Database1().Handle(), QStringLiteral("SELECT pg_backend_pid()")).toInt();
        db->terminate(pid);
        return pid;
    };
    const QString umaMensagem = MensagemConexaoPerdida(true);
    alterar(2, [&](QWidget& w) {
        q.SetValue(QStringLiteral("OBSERVACAO"), QStringLiteral("escrita antes da queda"));
        const int pid = derrubar();
        // This click meets the dead session: it reopens the connection and reports the loss, but
        // does not repeat the save. The second click is what writes the remark.
        form->B_Grava->click();
        EXPECT_EQ(erros.errors, QStringList{umaMensagem});
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(q.AsString(QStringLiteral("OBSERVACAO")), QStringLiteral("escrita antes da queda"));
        EXPECT_EQ(observacaoNoServidor(2), QStringLiteral("-"));  // not saved behind the user's back
        EXPECT_NE(valor(Database1().Handle(), QStringLiteral("SELECT pg_backend_pid()")).toInt(), pid);
        form->B_Grava->click();
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(erros.errors, QStringList{umaMensagem});
    EXPECT_EQ(observacaoNoServidor(2), QStringLiteral("escrita antes da queda"));

    // The list, read again after another loss: one message, and the next read shows the rows.
    derrubar();
    // Cleared so that the message expected next cannot be the one left by the form.
    erros.errors.clear();
    // Guard returns false when the read inside it failed and true when it went through. The first
    // read uses up the loss and gives the one message; the second works on the new session and
    // adds none.
    EXPECT_FALSE(Guard([&] { abrir(); }));
    EXPECT_EQ(erros.errors, QStringList{umaMensagem});
    EXPECT_TRUE(Guard([&] { abrir(); }));
    ASSERT_TRUE(q.Locate(NumeroPesagem, 2));
    EXPECT_EQ(q.AsString(QStringLiteral("OBSERVACAO")), QStringLiteral("escrita antes da queda"));
    EXPECT_EQ(erros.errors.size(), 1);
}
