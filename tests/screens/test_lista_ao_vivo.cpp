// Two stations on one database, each a list of the module on its own operator's login: a
// weighing one station saves through its detail form shows on the other's list within a
// second, in both directions, without either list being searched again by hand; the other
// list keeps its current weighing and its scroll; a weighing being edited at one station is
// marked on the other's list until the edit ends; a weighing the other station creates
// appears.
#include "framework/db/connection.h"
#include "framework/db/query.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"
#include "screens/balanca.h"
#include "screens/balancadetalhe.h"
#include "screens/balancalookup.h"
#include "support/alterarnalista.h"
#include "support/test_forms_support.h"
#include "support/esperar.h"
#include "support/testdb.h"
#include "weighing/avisopesagens.h"
#include "weighing/balancarules.h"
#include "weighing/maintable.h"

#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using namespace MainTableField;

// Both logins are repeated as plain text inside kDados (company access, category rights, creator
// of the weighings), and station B's again in an INSERT further down, so a rename has to be made
// in all of those places.
const char* kEstacaoA = "balancao_teste_vivo_a";
const char* kEstacaoB = "balancao_teste_vivo_b";

// SetUp hands this password to ensureLogin and again to connectAs; the two have to agree or
// neither station can connect.
const char* kSenha = "vivo-teste";

// Each seeded weighing has a tare and no gross weight, which keeps it on the pending tab. Number
// 5, for example, is plate VIV0005 with tare 9005, taken at 06:05 today. The sequence is set to
// 1000, so the next number drawn from it would be 1001, clear of the sixty fixed ones.
const char* kDados = R"sql(
DELETE FROM zanto_ven.item_pedido; DELETE FROM zanto_ven.pedido; DELETE FROM zanto_ven.romaneio;
DELETE FROM zanto_pec.pesagem_item; DELETE FROM zanto_pec.pesagem; DELETE FROM zanto_pec.categoria_pesagem_usuario;
DELETE FROM zanto_pec.categoria_pesagem; DELETE FROM zanto.usuario_empresa; DELETE FROM zanto.permissao_tela;
DELETE FROM zanto.config_zanto;
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Um')
  ON CONFLICT (codigo_empresa) DO NOTHING;
INSERT INTO zanto.config_zanto (id_config, layout_ticket_balancao, utiliza_validacao_carga_exped) VALUES (1, 'LAYOUT_A', 0);
INSERT INTO zanto.usuario_empresa (usuario, codigo_empresa)
  VALUES ('balancao_teste_vivo_a', 1), ('balancao_teste_vivo_b', 1);
INSERT INTO zanto_pec.categoria_pesagem (id_categoria_pesagem, descricao, confere_faturamento) VALUES (10, 'Diversos', 0);
INSERT INTO zanto_pec.categoria_pesagem_usuario (id_categoria_pesagem, usuario, permite_estornar_peso_balancao)
  SELECT 10, u, 1 FROM unnest(ARRAY['balancao_teste_vivo_a', 'balancao_teste_vivo_b']) u;
-- Sixty trucks waiting for their gross weight: more than a screen of rows.
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, tara, data_tara, peso_liquido, id_categoria_pesagem,
    codigo_empresa, data_criacao, cancelado, usuario)
  SELECT i, 'VIV' || lpad(i::text, 4, '0'), 0, 9000 + i, CURRENT_DATE + TIME '06:00' + i * interval '1 minute', 0, 10, 1,
         CURRENT_DATE, 0, 'balancao_teste_vivo_a'
    FROM generate_series(1, 60) i;
SELECT setval('zanto_pec.sq_pesagem', 1000);
)sql";


// Both lists live in one process and share the single Database1(), so a test binds the session of
// a station before that station acts or waits. The binding is global state: it stays on whatever
// was bound last until TearDown puts the fixture's own connection back.
class ListaAoVivo : public DatabaseTest {
protected:
    // The order matters: the logins must exist before connectAs uses them, and the rows must be
    // there before abrir searches. When it ends, Database1() is bound to station B, the last list
    // opened.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        for (const char* estacao : {kEstacaoA, kEstacaoB})
            db->ensureLogin(QString::fromLatin1(estacao), QString::fromLatin1(kSenha));
        db->exec(QString::fromUtf8(kDados));
        a = db->connectAs(QString::fromLatin1(kEstacaoA), QString::fromLatin1(kSenha), QStringLiteral("vivo-a"));
        b = db->connectAs(QString::fromLatin1(kEstacaoB), QString::fromLatin1(kSenha), QStringLiteral("vivo-b"));
        ASSERT_TRUE(a.isOpen()) << a.lastError().text().toStdString();
        ASSERT_TRUE(b.isOpen()) << b.lastError().text().toStdString();
        listaA = abrir(a);
        listaB = abrir(b);
        // Checked here so that a list without active notices fails at once, and not later as a
        // wait that runs out.
        ASSERT_TRUE(listaA->Avisos()->Ativo());
        ASSERT_TRUE(listaB->Avisos()->Ativo());
    }
    void TearDown() override
    {
        // The lists go first, while the sessions they were opened on are still connected.
        listaA.reset();
        listaB.reset();
        // Rebound before the stations' connections are closed, so that Database1() is not left
        // pointing at a removed one.
        Database1().Bind(db->connection());
        for (QSqlDatabase* c : {&a, &b}) {
            // The name is taken before the handle is replaced, since an empty QSqlDatabase no
            // longer knows it. Qt wants no handle left on a connection when removeDatabase is
            // called, hence the assignment between close and removal.
            const QString name = c->connectionName();
            c->close();
            *c = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
        }
    }
    // A station: the module's list on that station's session, on the pending tab of category 10.
    std::unique_ptr<TF_Balanca> abrir(const QSqlDatabase& sessao)
    {
        // Bound before the list is constructed, so that its constructor and its first search both
        // run with this station's session in place.
        Database1().Bind(sessao);
        auto lista = std::make_unique<TF_Balanca>();
        ShowActive(*lista);
        lista->DBLookupComboBox2->SetKeyValue(10);
        // The fixture searches once, here. Whatever a list shows later has to reach it without
        // another click.
        lista->B_Localiza->click();
        return lista;
    }
    // The station works: the module's connection is its session while it does.
    void naEstacao(const QSqlDatabase& sessao, const std::function<void()>& passos)
    {
        // The earlier binding is not restored afterwards, so a test that goes on to wait at the
        // other station binds that station itself.
        Database1().Bind(sessao);
        passos();
    }
    static int linhaDe(const TF_Balanca& lista, int numero)
    {
        // Rows are read by index and not with Locate, which the tests use to move the current
        // weighing; a lookup made while polling must not disturb the position under test. The
        // result counts from zero and is -1 when the number is not in the list.
        for (int r = 0; r < lista.MainTable->RecordCount(); ++r)
            if (lista.MainTable->ValueAt(r, NumeroPesagem).toInt() == numero)
                return r;
        return -1;
    }
    static QString observacao(const TF_Balanca& lista, int numero)
    {
        const int r = linhaDe(lista, numero);
        // The marker keeps a missing row apart from a row whose remark is empty. Neither equals
        // the awaited text, so a wait simply goes on polling in both cases.
        return r < 0 ? QStringLiteral("<ausente>") : lista.MainTable->ValueAt(r, QStringLiteral("OBSERVACAO")).toString();
    }

    QSqlDatabase a, b;
    std::unique_ptr<TF_Balanca> listaA, listaB;
    // Being members, the prompt script and the error capture are constructed before SetUp runs, so
    // they are already in place when the lists open.
    PromptScript prompts;
    ErrorCapture erros;
};

} // namespace

TEST_F(ListaAoVivo, EachStationSeesTheOthersSaveWithinASecondKeepingItsRowAndScroll)
{
    // Station A's operator is far down the list, on weighing 50.
    BandedGrid* gradeA = listaA->cxGridDBPendentes;
    naEstacao(a, [&] { ASSERT_TRUE(listaA->MainTable->Locate(NumeroPesagem, 50)); });
    // Set after Locate, because moving the current row can itself scroll the grid. Three steps
    // short of the end leaves room both ways: a jump to the top or to the bottom would change the
    // value.
    gradeA->verticalScrollBar()->setValue(gradeA->verticalScrollBar()->maximum() - 3);
    const int rolagem = gradeA->verticalScrollBar()->value();
    // On a grid with little or nothing to scroll the bar would stop at 0 (a maximum of 2 asks for
    // -1, which is clamped), and an unchanged scroll would then prove nothing.
    ASSERT_GT(rolagem, 0);

    // Station B saves weighing 5 through its detail form.
    naEstacao(b, [&] {
        // The remark is written to the list's own MainTable and saved by the form's B_Grava.
        AlterarNaLista(*listaB, 5, [&](TF_BalancaDetalhe& d) {
            listaB->MainTable->SetValue(QStringLiteral("OBSERVACAO"), QStringLiteral("lona nova B"));
            d.B_Grava->click();
        });
    });
    // Looked at before the wait, so that a failed save is reported with its own message and not as
    // a change that never arrived.
    ASSERT_TRUE(erros.errors.isEmpty()) << erros.errors.join(u'\n').toStdString();
    Database1().Bind(a);
    // Esperar gives back the milliseconds it took, or a negative number if the condition never
    // held; that is why the result is compared with 0 and then recorded.
    const qint64 ateA = Esperar([&] { return observacao(*listaA, 5) == QLatin1String("lona nova B"); });
    EXPECT_GE(ateA, 0) << "station A never saw B's save";
    RecordProperty("ms_b_para_a", int(ateA));
    // Three things must survive the refresh: the table still stands on weighing 50, the grid's
    // current row is the table's row, and the scroll bar has not moved.
    EXPECT_EQ(listaA->MainTable->AsInteger(NumeroPesagem), 50);
    EXPECT_EQ(gradeA->currentIndex().row(), listaA->MainTable->RecNo());
    EXPECT_EQ(gradeA->verticalScrollBar()->value(), rolagem);

    // And the other way round.
    naEstacao(a, [&] {
        AlterarNaLista(*listaA, 6, [&](TF_BalancaDetalhe& d) {
            listaA->MainTable->SetValue(QStringLiteral("OBSERVACAO"), QStringLiteral("lacre conferido A"));
            d.B_Grava->click();
        });
    });
    ASSERT_TRUE(erros.errors.isEmpty()) << erros.errors.join(u'\n').toStdString();
    Database1().Bind(b);
    const qint64 ateB = Esperar([&] { return observacao(*listaB, 6) == QLatin1String("lacre conferido A"); });
    EXPECT_GE(ateB, 0) << "station B never saw A's save";
    RecordProperty("ms_a_para_b", int(ateB));
    // Covers both directions: neither the saves nor the refreshes may have put a message in front
    // of an operator.
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join(u'\n').toStdString();
}

TEST_F(ListaAoVivo, AWeighingOpenAtOneStationIsMarkedAtTheOtherUntilItsFormCloses)
{
    // Everything up to the click on B_Sair happens while B's detail form is open, so A's list is
    // watched from inside B's edit.
    naEstacao(b, [&] {
        AlterarNaLista(*listaB, 7, [&](TF_BalancaDetalhe& d) {
            // While B's form is open, A's list marks the row with B's login.
            Database1().Bind(a);
            // The row is looked up again on each poll, since a refresh may move weighing 7 to
            // another index.
            const qint64 marcada = Esperar([&] { return !listaA->EditadaPor(linhaDe(*listaA, 7)).isEmpty(); });
            EXPECT_GE(marcada, 0);
            RecordProperty("ms_marca", int(marcada));
            const int linha = linhaDe(*listaA, 7);
            EXPECT_EQ(listaA->EditadaPor(linha), QString::fromLatin1(kEstacaoB));
            EXPECT_EQ(listaA->cxGridDBPendentes->ColorsOfRow(linha).background, CorEmEdicao);
            // The neighbouring weighing stays unmarked, which shows that the mark belongs to one
            // row and not to the whole list.
            EXPECT_TRUE(listaA->EditadaPor(linhaDe(*listaA, 8)).isEmpty());
            // The picture is taken when the variable names a directory. The current row is moved
            // to weighing 10 first, so that row 7 appears in its edit colour and not as the
            // current row; nothing later in the test relies on A's position.
            if (const QString shots = qEnvironmentVariable("BALANCAO_SCREENSHOT_DIR"); !shots.isEmpty()) {
                listaA->MainTable->Locate(NumeroPesagem, 10);
                BandedGrid* grade = listaA->cxGridDBPendentes;
                grade->scrollTo(grade->model()->index(linhaDe(*listaA, 7), 0), QAbstractItemView::PositionAtCenter);
                EXPECT_TRUE(listaA->grab().save(shots + QStringLiteral("/lista-em-edicao.png")));
            }
            // B's own list never marks what B itself edits.
            EXPECT_TRUE(listaB->EditadaPor(linhaDe(*listaB, 7)).isEmpty());
            // Bound back to B before its form is closed, because the closing belongs to B's
            // session. B_Sair leaves the form without a save, so the mark has to go although no
            // weighing was stored.
            Database1().Bind(b);
            d.B_Sair->click();
        });
    });
    Database1().Bind(a);
    EXPECT_GE(Esperar([&] { return listaA->EditadaPor(linhaDe(*listaA, 7)).isEmpty(); }), 0);
    // An invalid QColor means the row has no background of its own any more, not that it was given
    // a neutral one.
    EXPECT_FALSE(listaA->cxGridDBPendentes->ColorsOfRow(linhaDe(*listaA, 7)).background.isValid());
}

TEST_F(ListaAoVivo, AWeighingTheOtherStationCreatesOrCancelsAppearsOrGoes)
{
    // Written directly through B's session, with no form or list involved, so A has to notice the
    // change in the table itself.
    QSqlQuery q(b);
    ASSERT_TRUE(q.exec(QStringLiteral(
        "INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, tara, peso_liquido,"
        " id_categoria_pesagem, codigo_empresa, data_criacao, usuario) VALUES (1001, 'NOV0001', 0, 0,"
        " 0, 10, 1, CURRENT_DATE, 'balancao_teste_vivo_b')")))
        << q.lastError().text().toStdString();
    Database1().Bind(a);
    // Counted after the INSERT but before the wait in which A's list catches up, so it should
    // still be the sixty seeded rows and become 61.
    const int antes = listaA->MainTable->RecordCount();
    EXPECT_GE(Esperar([&] { return linhaDe(*listaA, 1001) >= 0; }), 0);
    EXPECT_EQ(listaA->MainTable->RecordCount(), antes + 1);
    // The row is cancelled, not deleted: it remains in the table and has to leave A's list because
    // of cancelado = 1.
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE zanto_pec.pesagem SET cancelado = 1, usuario_cancelamento = session_user,"
                                      " data_cancelamento = CURRENT_DATE WHERE id_pesagem = 1001")))
        << q.lastError().text().toStdString();
    EXPECT_GE(Esperar([&] { return linhaDe(*listaA, 1001) < 0; }), 0);
}
