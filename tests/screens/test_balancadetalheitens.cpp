// Item weighings in the weighing detail form on the real database: the item dialog read live
// from the indicator, the checks before a new item, the divergent item drawn red and released
// by a supervisor with a second login, the justification dialog, and the detail form's scale
// link around the item dialog.
#include "framework/db/query.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/db/querymodel.h"
#include "framework/widgets/bandedgrid.h"
#include "framework/widgets/memopopup.h"
#include "scale/capturabalanca.h"
#include "screens/balancadetalhe.h"
#include "screens/balancadetalheitem.h"
#include "screens/balancadetalheitemjustificativa.h"
#include "screens/loginordemcompra.h"
#include "support/listapesagens.h"
#include "support/porta.h"
#include "support/test_forms_support.h"
#include "support/testdb.h"
#include "support/toledo.h"
#include "weighing/divergencia.h"
#include "weighing/itempesagem.h"
#include "weighing/maintable.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QApplication>
#include <QTest>

namespace {

using namespace MainTableField;

// The seed can be run over its own leftovers: items go before the weighings they refer to, and
// every table it fills is emptied first. It leaves weighing 5 in category 30 with a tare of 9000
// and no gross weight. SetUp runs it before each test, and a test that loops over cases runs it
// again to get back to that state.
const char* kDados = R"sql(
DELETE FROM zanto_pec.pesagem_item; DELETE FROM zanto_pec.pesagem;
DELETE FROM zanto_fro.equipamento; DELETE FROM zanto_pec.categoria_pesagem_usuario; DELETE FROM zanto_pec.categoria_pesagem;
DELETE FROM zanto_rh.funcionario; DELETE FROM zanto_ven.parametros; DELETE FROM zanto_pec.parametros; DELETE FROM zanto_fis.empresa;
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Um');
INSERT INTO zanto_ven.parametros (codigo_empresa, peso_minimo_balancao, peso_maximo_balancao) VALUES (1, 200, 200);
INSERT INTO zanto_pec.categoria_pesagem (id_categoria_pesagem, descricao, confere_faturamento, utiliza_ctrl_pesagem_parcial)
  VALUES (30, 'Carregamento parcial', 0, 1);
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, tara, data_tara, peso_liquido, id_categoria_pesagem,
    codigo_empresa, data_criacao, cancelado) VALUES (5, 'ITM0001', 0, 9000, current_date, 0, 30, 1, current_date, 0);
UPDATE zanto.config_zanto SET arquivo_balancao = NULL, utiliza_validacao_carga_exped = 0, layout_ticket_balancao = 'LAYOUT_X';
)sql";

// Waits, with the event loop running, until the indicator has a connection waiting.
bool AguardarConexao(QTcpServer& servidor, int ms = 10000)
{
    // The client socket lives in this same thread, so the loop alternates between processing
    // events, which lets the client connect, and a short wait on the server. Blocking on the
    // server alone would starve the client. The result is false when the deadline passes with
    // nothing queued; a connection that is found stays queued for the caller to take.
    QDeadlineTimer prazo(ms);
    while (!servidor.hasPendingConnections() && !prazo.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        servidor.waitForNewConnection(20);
    }
    return servidor.hasPendingConnections();
}

// Fixture that opens weighing 5 in the real detail form and answers the windows it raises. SetUp
// seeds the database, wires the list and builds the form; a test adds items with item(), registers
// one handler per window name in janelas, then runs its steps through alterar(). Checks on the
// stored rows go through itemDb() or db, outside the form's own queries.
class Itens : public DatabaseTest, protected ListaPesagens {
public:
    static void SetUpTestSuite()
    {
        DatabaseTest::SetUpTestSuite();
        // Roles belong to the whole PostgreSQL server, not to one database, so the process id
        // keeps two test runs on the same server from creating the same login.
        supervisor = QStringLiteral("sup_itens_") + QString::number(QCoreApplication::applicationPid());
        // An operator's login of the module, allowed to release (below) and to use company 1.
        db->exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'chefe123' IN ROLE zanto_user").arg(supervisor));
    }
    static void TearDownTestSuite()
    {
        DatabaseTest::TearDownTestSuite();
        // The role outlives the suite's database, so it is dropped from a second one after the
        // base teardown. PostgreSQL refuses to drop a role while objects still depend on it, which
        // is why the order matters; IF EXISTS covers a suite that failed before creating it.
        TestDatabase limpeza(QStringLiteral("itens_limpeza"));
        limpeza.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(supervisor));
    }
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db->exec(QString::fromUtf8(kDados));
        // This has to follow the seed, which empties the employee table and creates company 1. The
        // seed does not touch usuario_empresa, so the supervisor's row is deleted before it is
        // inserted, or the second test would add it twice.
        db->exec(QStringLiteral("INSERT INTO zanto_rh.funcionario (codigo_funcionario, id_entidade, nome, username, "
                                "libera_carregamento_divergente) VALUES (1, 1, 'Chefe', '%1', 1);"
                                "DELETE FROM zanto.usuario_empresa WHERE usuario = '%1';"
                                "INSERT INTO zanto.usuario_empresa (usuario, codigo_empresa) VALUES ('%1', 1)")
                     .arg(supervisor));
        PrepararLista();
        LigarPesos();
        qFuncionario.SetSQL(item::FuncionarioSQL());
        lista.Q_Funcionario = &qFuncionario;
        lista.UtilizaCtrlPesagemParcial = [] { return 1; };
        toledo = ToledoGenerico(QStringLiteral("0"));
        // The list gets the address of the fixture's member, not a copy, so a test may still
        // change toledo after SetUp and before it opens the form.
        lista.parametroPeriferico = &toledo;
        q.Close();
        // The range runs from yesterday to today so that weighing 5, created on the server's
        // current date, falls inside it; the last argument is the seeded category. The query is
        // closed first and opened only with its parameters set.
        SetMainTableParams(q, QStringLiteral("P"), 1, QDate::currentDate().addDays(-1), QDate::currentDate(), 30);
        q.Open();
        form = std::make_unique<TF_BalancaDetalhe>();
        form->DefinirLista(&lista);
    }
    // The form works on the list, the queries and toledo of this fixture, so it is destroyed while
    // they are still alive.
    void TearDown() override { form.reset(); }

    // Inserts an item of weighing 5 directly, bypassing the form. An entrada of 0 means the truck
    // has not come back: the entry time stays NULL although the weight is written as 0. An empty
    // justificativa becomes NULL, and any other text is placed between quotes as it is, so it must
    // not contain a single quote.
    void item(int id, double saida, double entrada, const QString& justificativa = {})
    {
        db->exec(QStringLiteral("INSERT INTO zanto_pec.pesagem_item (id_pesagem_item, id_pesagem, data_saida, "
                                "peso_saida, usuario_saida, data_entrada, peso_entrada, usuario_entrada, justificativa) "
                                "VALUES (%1, 5, now(), %2, 'op', %3, %4, 'op', %5)")
                     .arg(id)
                     .arg(saida)
                     .arg(entrada != 0 ? QStringLiteral("now()") : QStringLiteral("NULL"))
                     .arg(entrada)
                     .arg(justificativa.isEmpty() ? QStringLiteral("NULL") : "'" + justificativa + "'"));
    }

    // Opens weighing 5 for change; every modal window is answered by the step of its name.
    void alterar(const std::function<void()>& passos)
    {
        // A failed assertion returns from this helper only; the calling test goes on, with shown
        // still holding the previous run's windows.
        ASSERT_TRUE(q.Locate(NumeroPesagem, 5));
        // One handler serves all nested windows. When the detail form appears it runs the steps,
        // and a dialog opened by a step comes back into this same handler, where janelas is
        // searched by object name. A window without an entry is dismissed with 0, yet its name can
        // still be looked for in shown.
        ModalScript script([&](QWidget& w) {
            if (w.objectName() == QLatin1String("F_BalancaDetalhe") || w.objectName().isEmpty() ||
                &w == form.get()) {
                ShowActive(w);
                passos();
                // The answer is queued after the steps, so a prompt raised by a step cannot use up
                // the one meant for leaving the form.
                prompts.answer(PromptAnswer::No);
                form->B_Sair->click();
                return 0;
            }
            const auto passo = janelas.find(w.objectName());
            if (passo == janelas.end())
                return 0;
            ShowActive(w);
            return passo->second(w);
        });
        form->AlteraRegistro(q);
        // Copied only once AlteraRegistro has returned, so shown is to be checked after alterar(),
        // not inside the steps. Each run replaces the previous list.
        shown = script.shown();
    }

    // A reading of the item dialog's own indicator, processed.
    static void leitura(TF_BalancaDetalheItem& dlg, int peso, bool movimento)
    {
        // The spy exists before the packet is delivered, because the reading may be processed
        // within the call itself. The wait, of at most three seconds, is entered only when the
        // signal has not come yet; waiting without that test would miss a signal already emitted.
        QSignalSpy processada(&dlg.Captura(), &TCapturaBalanca::leituraProcessada);
        dlg.Captura().ComDataPacketBalancaPacket(QString::fromLatin1(QuadroToledo(peso, movimento)));
        if (processada.isEmpty()) {
            ASSERT_TRUE(processada.wait(3000));
        }
    }
    // The supervisor's login, typed.
    std::function<int(QWidget&)> login(const QString& senha)
    {
        // Builds a handler for the login window. After a refused password the window stays open,
        // so it is cancelled here; otherwise the modal loop would not end. The result is 1 only
        // when the second login really connected.
        return [this, senha](QWidget& w) {
            auto& l = static_cast<TF_LoginOrdemCompra&>(w);
            l.Edit1->setText(supervisor);
            l.Edit2->clear();
            QTest::keyClicks(l.Edit2, senha);
            l.B_Ok->click();
            if (l.isVisible())
                l.B_Cancel->click();
            return l.conectou ? 1 : 0;
        };
    }
    QVariant itemDb(int id, const char* coluna)
    {
        // The column text goes into the SELECT unquoted, so a whole SQL expression can be passed
        // as well, as the check on the justification time does.
        return db->value(QStringLiteral("SELECT %1 FROM zanto_pec.pesagem_item WHERE id_pesagem_item = %2")
                             .arg(QString::fromLatin1(coluna))
                             .arg(id));
    }

    // Static because the login is created once for the suite, before any fixture object exists.
    static QString supervisor;
    Query qFuncionario;
    TParametrizacaoPeriferico toledo;
    PromptScript prompts;
    ErrorCapture erros;
    // Handlers by object name; what a handler returns becomes the result of its window. Entries
    // last for the whole test, so a case that needs another behaviour overwrites the one before.
    std::map<QString, std::function<int(QWidget&)>> janelas;
    QList<QString> shown;
    // Declared last, so that even without TearDown it would be destroyed before the members it
    // uses.
    std::unique_ptr<TF_BalancaDetalhe> form;
};
QString Itens::supervisor;

TEST_F(Itens, ExitBelowTheTareRefusedAtTheTareAcceptedAndTheLinkReopenedAfterTheDialog)
{
    QTcpServer indicador;
    ASSERT_TRUE(EscutarPortaBaixa(indicador));
    toledo.balancaComunicacao = QStringLiteral("I");
    toledo.balancaIP = QStringLiteral("127.0.0.1");
    toledo.balancaIpPortaConfigurada = indicador.serverPort();
    // The port is also kept as a signed 16-bit number, which is why the server must listen on a
    // low one: 40000 would turn into -25536 here, while anything up to 32767 keeps its value.
    toledo.balancaIpPorta = qint16(indicador.serverPort());
    bool linkFechadoDuranteItem = false;
    QStringList avisos;
    janelas["F_BalancaDetalheItem"] = [&](QWidget& w) {
        auto& dlg = static_cast<TF_BalancaDetalheItem&>(w);
        // The state is read while the item dialog is open, because the link is expected to be back
        // as soon as it closes.
        linkFechadoDuranteItem =
            form->Captura().Cliente()->state() == QAbstractSocket::UnconnectedState;
        // A new item begins with its exit weight; the entry button stays disabled until there is
        // an exit to compare with.
        EXPECT_TRUE(dlg.btnPesoBrutoSaida->isEnabled());
        EXPECT_FALSE(dlg.btnPesoBrutoEntrada->isEnabled());
        EXPECT_EQ(dlg.txtPesagem->text(), "5");
        // No stable weight yet: nothing is taken.
        leitura(dlg, 8990, true);
        dlg.btnPesoBrutoSaida->click();
        EXPECT_EQ(dlg.MainTable->AsFloat("PESO_SAIDA"), 0);
        // One below the tare of 9000. The stable reading is taken into the field all the same; it
        // is the save that refuses it, so Numero() is still 0 before and the dialog stays open
        // after.
        leitura(dlg, 8999, false);
        dlg.btnPesoBrutoSaida->click();
        EXPECT_EQ(dlg.MainTable->AsFloat("PESO_SAIDA"), 8999);
        EXPECT_EQ(dlg.Numero(), 0);
        dlg.B_Grava->click();
        EXPECT_TRUE(dlg.isVisible());  // refused: the item stays in the dialog unposted
        // Exactly the tare: the limit itself is accepted, and the same dialog can save after a
        // refusal once a new weight is read.
        leitura(dlg, 9000, false);
        dlg.btnPesoBrutoSaida->click();
        dlg.B_Grava->click();
        EXPECT_FALSE(dlg.isVisible());
        // Taken before the dialog returns, so prompts raised later, on leaving the detail form,
        // are not in the comparison.
        avisos = prompts.texts();
        return 1;
    };
    alterar([&] {
        ASSERT_TRUE(AguardarConexao(indicador));
        // The first connection is removed from the queue; left there, it would satisfy the wait
        // after the dialog at once and prove nothing about reopening.
        delete indicador.nextPendingConnection();
        form->btnInserirPesagens->click();
        // The detail form's link is opened again once the dialog has closed.
        EXPECT_TRUE(AguardarConexao(indicador));
        ASSERT_EQ(form->Q_PesagemItem->RecordCount(), 1);
        EXPECT_EQ(form->Q_PesagemItem->AsFloat("PESO_SAIDA"), 9000);
    });
    EXPECT_TRUE(shown.contains("F_BalancaDetalheItem"));
    EXPECT_TRUE(linkFechadoDuranteItem);
    // One warning per refused step: the moving 8990 when the button was clicked, and 8999 when it
    // was saved. The save at 9000 adds none.
    EXPECT_EQ(avisos, (QStringList{"Peso instável ou sem comunicação com a balança. Aguarde a estabilização.",
                                   "Atenção! O peso de Saída não pode ser menor que a Tara"}));
    EXPECT_EQ(db->value("SELECT count(*) FROM zanto_pec.pesagem_item WHERE id_pesagem = 5 AND peso_saida = 9000 "
                        "AND usuario_saida = session_user AND data_saida IS NOT NULL")
                  .toInt(),
              1);
    // Both exit readings were taken from the scale; the item's save wrote them, in order.
    EXPECT_EQ(db->value("SELECT string_agg(concat_ws('|', o.tipo_peso, o.origem, o.peso::int, o.estacao <> ''), ',' "
                        "ORDER BY o.id_origem_peso) FROM zanto_pec.pesagem_origem_peso o "
                        "JOIN zanto_pec.pesagem_item i USING (id_pesagem_item) "
                        "WHERE i.id_pesagem = 5 AND i.peso_saida = 9000 AND o.id_pesagem = 5")
                  .toString(),
              QStringLiteral("ITEM_SAIDA|INDICADOR|8999|t,ITEM_SAIDA|INDICADOR|9000|t"));
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join("\n").toStdString();
}

TEST_F(Itens, ANewItemIsRefusedWithoutTareAfterAnOpenExitAndBeforeADivergenceIsJustified)
{
    // Each case puts the database into one state that must block a new item, together with the
    // warning expected for it.
    struct Caso {
        const char* nome;
        std::function<void(Itens&)> preparar;
        QString aviso;
    };
    const Caso casos[] = {
        {"no tare", [](Itens& t) { t.db->exec("UPDATE zanto_pec.pesagem SET tara = 0 WHERE id_pesagem = 5"); },
         "É Necessário informar a tara!"},
        {"exit without entry", [](Itens& t) { t.item(1, 12000, 0); },
         "Atenção! Possui um registro de saída sem o peso de Entrada!"},
        {"divergent, not justified",
         [](Itens& t) {
             // Item 1 came back 500 lighter (12000 - 11500) and is divergent; item 2 came back 100
             // heavier and is not. The refusal therefore holds even when a regular item was
             // weighed after the divergent one.
             t.item(1, 12000, 11500);
             t.item(2, 12000, 12100);
         },
         "Atenção! É necessário justificar o ultimo registro divergente!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Back to the seed before every case, or the zeroed tare and the open exit would carry
        // over and raise their own warnings in the next one.
        db->exec(QString::fromUtf8(kDados));
        c.preparar(*this);
        // The list query was opened in SetUp, before these changes, and would otherwise hand the
        // form the old tare.
        q.Refresh();
        prompts.clear();
        alterar([&] { form->btnInserirPesagens->click(); });
        EXPECT_FALSE(shown.contains("F_BalancaDetalheItem"));
        ASSERT_FALSE(prompts.records().isEmpty());
        // Only the first prompt is compared, as leaving the form may raise others after it.
        EXPECT_EQ(prompts.records()[0].text, c.aviso);
    }
}

TEST_F(Itens, ADivergentItemIsDrawnRedAndReleasedBySupervisorInTheSupervisorsNameAndServerTime)
{
    // The divergent item gets the higher number. The grid shows it in row 0, as its difference of
    // 500 confirms further down, and item 1 in row 1.
    item(1, 12000, 12100);
    item(2, 12000, 11500);
    // The fifteen leading letters are replaced by a fifteen-character phrase, so the text stays at
    // 300 characters, and a shortened copy in the database would not compare equal.
    const QString longa = QString(300, QLatin1Char('x')).replace(0, 15, QStringLiteral("Carga devolvida"));
    janelas["F_LoginOrdemCompra"] = login(QStringLiteral("chefe123"));
    int tentativasJustificativa = 0;
    janelas["F_BalancaDetalheItemJustificativa"] = [&](QWidget& w) {
        auto& j = static_cast<TF_BalancaDetalheItemJustificativa&>(w);
        ++tentativasJustificativa;
        // With its outer blanks the text has 16 characters, past the fifteen named in the warning,
        // so the refusal shows that blanks around it do not count.
        j.edtJustificativa->setPlainText(QStringLiteral("  14 caractere  "));  // 14 after trimming
        j.btnOk->click();
        EXPECT_TRUE(j.isVisible());
        EXPECT_FALSE(j.vConfirma);
        j.edtJustificativa->setPlainText(longa);
        j.btnOk->click();
        EXPECT_FALSE(j.isVisible());
        return 1;
    };
    janelas["F_BalancaDetalheItem"] = [this](QWidget& w) {
        prompts.answer(PromptAnswer::No);  // leave the new item without saving it
        static_cast<TF_BalancaDetalheItem&>(w).B_Sair->click();
        return 0;
    };
    QStringList avisos;
    alterar([&] {
        Query& itens = *form->Q_PesagemItem;
        ASSERT_EQ(itens.RecordCount(), 2);
        EXPECT_EQ(itens.ValueAt(0, "DIFERENCA").toDouble(), 500);
        EXPECT_EQ(itens.ValueAt(0, "DIVERGENTE").toInt(), 1);
        EXPECT_EQ(itens.ValueAt(1, "DIVERGENTE").toInt(), 0);
        // The cursor is moved to row 1 so that row 0 can be seen without the selection colours:
        // red text for the divergence, against white on dark blue for the current row. Moving back
        // shows that row 1 is plain black once it is no longer current.
        itens.MoveTo(1);
        EXPECT_EQ(form->grdPesagens->ColorsOfRow(0).text, QColor(Qt::red));
        EXPECT_EQ(form->grdPesagens->ColorsOfRow(1).text, QColor(Qt::white));
        EXPECT_EQ(form->grdPesagens->ColorsOfRow(1).background, QColor(10, 36, 106));
        itens.MoveTo(0);
        EXPECT_EQ(form->grdPesagens->ColorsOfRow(1).text, QColor(Qt::black));

        // The order of the clicks is the test: a new item is refused, the current row 0 is
        // released through login and justification, a second release finds it already justified,
        // and only then does the new item open. Browse state after the release means that no edit
        // is left pending on the grid's query.
        form->btnInserirPesagens->click();
        form->btnLiberarDivergencia->click();
        EXPECT_EQ(itens.GetState(), Query::State::Browse);
        form->btnLiberarDivergencia->click();  // already justified
        // Read before the last click, whose item dialog brings a prompt of its own.
        avisos = prompts.texts();
        form->btnInserirPesagens->click();     // now a new item may start
    });
    EXPECT_EQ(tentativasJustificativa, 1);
    EXPECT_EQ(avisos, (QStringList{"Atenção! É necessário justificar o ultimo registro divergente!",
                                   "É necessário informar uma justificativa maior que quinze caracteres!",
                                   "Atenção! Registro já Justificado!"}));
    EXPECT_TRUE(shown.contains("F_BalancaDetalheItem"));
    // Stored whole, by the server on the supervisor's own session, in the supervisor's name and
    // at the server's time.
    EXPECT_EQ(itemDb(2, "justificativa").toString(), longa);
    EXPECT_EQ(itemDb(2, "usuario_justificativa").toString(), supervisor);
    // Both times come from the server, so a difference between its clock and this machine's does
    // not matter; two minutes leave room for a slow run.
    EXPECT_TRUE(itemDb(2, "abs(extract(epoch from now() - data_justificativa)) < 120").toBool());
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join("\n").toStdString();
}

TEST_F(Itens, ReleaseRefusedWithoutTheRightOrAfterTheCloseBox)
{
    item(1, 12000, 11500);
    struct Caso {
        const char* nome;
        int libera;
        bool fecharComCaixa;
        QStringList avisos;
    };
    // The first case must stop at the permission. If the justification dialog opened there, its
    // short text would add a second warning and the comparison would fail.
    const Caso casos[] = {
        {"no right", 0, false, {"Usuário sem permissão para Liberar Divergência de Peso!"}},
        {"close box after 14 characters", 1, true,
         {"É necessário informar uma justificativa maior que quinze caracteres!"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // No WHERE is needed: the supervisor is the only employee after the seed.
        db->exec(QStringLiteral("UPDATE zanto_rh.funcionario SET libera_carregamento_divergente = %1").arg(c.libera));
        prompts.clear();
        janelas["F_LoginOrdemCompra"] = login(QStringLiteral("chefe123"));
        janelas["F_BalancaDetalheItemJustificativa"] = [](QWidget& w) {
            auto& j = static_cast<TF_BalancaDetalheItemJustificativa&>(w);
            // Fourteen letters without blanks, refused by length. The window is then closed
            // without a valid text, and the item must stay unjustified.
            j.edtJustificativa->setPlainText(QStringLiteral("abcdefghijklmn"));
            j.btnOk->click();
            j.close();
            return 0;
        };
        QStringList avisos;
        alterar([&] {
            form->btnLiberarDivergencia->click();
            EXPECT_EQ(form->Q_PesagemItem->GetState(), Query::State::Browse);
            avisos = prompts.texts();
        });
        EXPECT_EQ(avisos, c.avisos);
        EXPECT_TRUE(itemDb(1, "justificativa").isNull());
    }
    // A wrong password: the login refuses and nothing else happens. (The release answers its
    // Alt letter, as on the list.)
    prompts.clear();
    bool loginAberto = false;
    // Wraps the ordinary login handler to record that the window was opened at all; without it, a
    // shortcut that did nothing would pass the check for the missing justification dialog. The
    // right to release is still 1 from the last case, so only the password can stop the flow.
    janelas["F_LoginOrdemCompra"] = [&, senha = login(QStringLiteral("errada99"))](QWidget& w) {
        loginAberto = true;
        return senha(w);
    };
    alterar([&] {
        // The key goes to whichever widget has the focus, as a user's would. The login may open
        // later from the event loop, hence the wait of up to a second.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return loginAberto; }, 1000));
    });
    EXPECT_FALSE(shown.contains("F_BalancaDetalheItemJustificativa"));
}

TEST_F(Itens, AnEntryAboveTheExitIsNotDivergentButItsDifferenceIsRedInTheDialog)
{
    // The difference is exit minus entry: 12000 - 12150 = -150. Only a loss marks an item as
    // divergent, so this gain is not, although the dialog shows the figure in red.
    item(1, 12000, 12150);
    QString diferenca;
    QColor cor;
    bool saida = true, entrada = false;
    janelas["F_BalancaDetalheItem"] = [&](QWidget& w) {
        auto& dlg = static_cast<TF_BalancaDetalheItem&>(w);
        diferenca = dlg.txtDiferenca->text();
        cor = dlg.txtDiferenca->palette().color(QPalette::WindowText);
        saida = dlg.btnPesoBrutoSaida->isEnabled();
        // Unlike a new item, one that already has both weights opens with both buttons enabled.
        entrada = dlg.btnPesoBrutoEntrada->isEnabled();
        dlg.B_Sair->click();
        return 0;
    };
    alterar([&] {
        EXPECT_EQ(form->Q_PesagemItem->AsInteger("DIVERGENTE"), 0);
        // The only row is also the current one, so it carries the selection background.
        EXPECT_EQ(form->grdPesagens->ColorsOfRow(0).background, QColor(10, 36, 106));
        form->btnAlterarPesagens->click();
    });
    EXPECT_EQ(diferenca, "-150");
    EXPECT_EQ(cor, QColor(Qt::red));
    EXPECT_TRUE(saida);
    EXPECT_TRUE(entrada);
}

}  // namespace

namespace {

// The grid shows the beginning of a long justification; its cell (clicked, or F4 on it) opens
// the whole text in a read-only memo of 160 × 140 under the cell.
TEST_F(Itens, TheJustificationCellShowsTheWholeTextInAReadOnlyMemo)
{
    // 300 characters with a distinct ending: a text cut short for the grid would lose the final
    // word and fail the comparison.
    const QString longa = QStringLiteral("Carga devolvida ") + QString(280, QLatin1Char('y')) + QStringLiteral(" fim");
    item(1, 12000, 11500, longa);
    alterar([&] {
        ASSERT_EQ(form->Q_PesagemItem->RecordCount(), 1);
        // The position is looked up by field name, so the test does not depend on the column
        // order; a negative result would mean that the grid lacks the column.
        const int coluna = form->dsPesagemItem->ColumnOfField(QStringLiteral("JUSTIFICATIVA_GRADE"));
        ASSERT_GE(coluna, 0);
        MemoPopup* popup = form->popupJustificativa;
        form->MostrarJustificativaItem(form->dsPesagemItem->index(0, 0));  // another cell: nothing
        EXPECT_FALSE(popup->isVisible());

        // F4 acts on the current cell of the grid, so both the focus and the current index are set
        // before the key is sent.
        form->grdPesagens->setFocus();
        form->grdPesagens->setCurrentIndex(form->dsPesagemItem->index(0, coluna));
        QTest::keyClick(form->grdPesagens, Qt::Key_F4);
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->size(), QSize(160, 140));
        EXPECT_TRUE(popup->Memo()->isReadOnly());
        EXPECT_EQ(popup->Memo()->toPlainText(), longa);
        // Closed here so that only the detail form is left when alterar() clicks its exit button.
        popup->close();
    });
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join("\n").toStdString();
}

} // namespace
