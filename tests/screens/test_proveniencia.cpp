// Where each weight came from, on the real database and as an operator's own login: a live
// reading, a reversal and a typed weight each leave their row (source, station, login, frame)
// written with the save and only with it; the login can neither change nor delete a row nor
// write one in another name; the history window lists them; typed weights carry their mark in
// the list's grid and on the ticket.
#include "framework/db/connection.h"
#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "scale/capturabalanca.h"
#include "screens/balancadetalhe.h"
#include "screens/historicopesos.h"
#include "session/utils.h"
#include "support/listapesagens.h"
#include "support/porta.h"
#include "support/test_forms_support.h"
#include "support/testdb.h"
#include "support/toledo.h"
#include "weighing/balancarules.h"
#include "weighing/divergencia.h"
#include "weighing/maintable.h"
#include "weighing/savechecks.h"
#include "weighing/ticket.h"
#include "weighing/tickettexto.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace MainTableField;

// Plays weighings on the form through a loopback indicator while Database1 is bound to a
// restricted operator login, then reads the stored rows back over the separate connection that db
// holds, so privileges apply to the save but not to the checks. pesagemComDigitado performs one
// complete weighing that three tests share, and linhas turns its rows into text to compare. Setup
// order matters: login, seed, binding, list query, listening port, and the form last.
const char* kOperador = "balancao_teste_origem";
const char* kSenha = "origem-teste";

// The login name is written out in this SQL, so it must stay equal to kOperador. Category 10 gives
// that login permission to change and to reverse weights, which the reversal in pesagemComDigitado
// depends on. With the sequence set to 1000, the next number drawn from it is 1001.
const char* kDados = R"sql(
DELETE FROM zanto_pec.pesagem_origem_peso; DELETE FROM zanto_pec.pesagem_item; DELETE FROM zanto_pec.pesagem; DELETE FROM zanto_pec.categoria_pesagem_usuario;
DELETE FROM zanto_pec.categoria_pesagem; DELETE FROM zanto.usuario_empresa; DELETE FROM zanto.permissao_tela;
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Um')
  ON CONFLICT (codigo_empresa) DO NOTHING;
INSERT INTO zanto.usuario_empresa (usuario, codigo_empresa) VALUES ('balancao_teste_origem', 1);
INSERT INTO zanto_pec.categoria_pesagem (id_categoria_pesagem, descricao, confere_faturamento) VALUES (10, 'Diversos', 0);
INSERT INTO zanto_pec.categoria_pesagem_usuario (id_categoria_pesagem, usuario, permite_alterar_peso_balancao,
    permite_estornar_peso_balancao) VALUES (10, 'balancao_teste_origem', 1, 1);
SELECT setval('zanto_pec.sq_pesagem', 1000);
UPDATE zanto.config_zanto SET arquivo_balancao = NULL;
)sql";

// Members used below without a declaration here, such as db, q and lista, are inherited from the
// two bases.
class OrigemPeso : public DatabaseTest, protected ListaPesagens {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db->ensureLogin(QString::fromLatin1(kOperador), QString::fromLatin1(kSenha));
        db->exec(QString::fromUtf8(kDados));
        // A second connection under its own name, opened after the login has been created and its
        // rows seeded.
        operador = db->connectAs(QString::fromLatin1(kOperador), QString::fromLatin1(kSenha), QStringLiteral("origem"));
        // A fatal failure here leaves SetUp and skips the test body, but TearDown still runs, so
        // it has to cope with form being null.
        ASSERT_TRUE(operador.isOpen()) << operador.lastError().text().toStdString();
        // From here on, whatever goes through Database1 runs with the operator's rights; db keeps
        // its own connection.
        Database1().Bind(operador);
        PrepararLista();
        LigarPesos();
        // These two hooks go on before the query is opened, so that a row the form inserts gets
        // its starting values and every post goes through the list's save checks.
        q.AfterInsert = [](Query& t) { NovaPesagem(t, 10, 0, PesosDaPesagem()); };
        q.BeforePost = [this](Query&) {
            TContextoGravacao c;
            c.MainTable = &q;
            VerificarAntesDeGravar(c);
        };
        abrir(QStringLiteral("P"));
        // The server must be listening before serverPort() is read, since Qt returns 0 until then.
        ASSERT_TRUE(EscutarPortaBaixa(indicador));
        toledo = ToledoLoopback(QStringLiteral("0"), indicador.serverPort());
        // lista keeps the address of the member, not a copy, so toledo has to stay alive and in
        // place for as long as the form uses the list.
        lista.parametroPeriferico = &toledo;
        form = std::make_unique<TF_BalancaDetalhe>();
        form->DefinirLista(&lista);
    }
    void TearDown() override
    {
        // The form goes while its connection is still open and bound.
        form.reset();
        // Asked before the rebinding below: afterwards the answer would be about the other
        // connection and a transaction left open by the operator would go unnoticed.
        EXPECT_FALSE(Database1().InTransaction());
        Database1().Bind(db->connection());
        // Qt wants no QSqlDatabase copy left when a connection is removed, so the name is saved
        // first and the member is then overwritten with an empty object.
        const QString nome = operador.connectionName();
        operador.close();
        operador = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome);
    }
    // Reopens the list query for another situation, with company 1, category 10 and the days from
    // yesterday to today. SetUp uses "P"; the last test uses "F" to find the finished weighing.
    void abrir(const QString& situacao)
    {
        q.Close();
        SetMainTableParams(q, situacao, 1, QDate::currentDate().addDays(-1), QDate::currentDate(), 10);
        q.Open();
    }
    // The indicator's connection, once the form has opened it.
    QTcpSocket* conexao()
    {
        // A connection may already have been accepted by the event loop. Waiting without asking
        // first would then sit out the 3 seconds for a second one that does not come.
        if (!indicador.hasPendingConnections() && !indicador.waitForNewConnection(3000))
            return nullptr;
        // The socket is a child of the server, so callers do not delete it. Taking it removes it
        // from the queue: call this once per form connection and keep the pointer.
        return indicador.nextPendingConnection();
    }
    // A stable weight sent by the indicator, read by the form's live link.
    static void estavel(QTcpSocket& s, TF_BalancaDetalhe& f, int peso)
    {
        // For 9000 this sends a frame of 9010 with the flag true and then one of 9000 with it
        // false. The wait needs exactly 9000, so the first frame cannot end it early.
        s.write(QuadroToledo(peso + 10, true) + QuadroToledo(peso, false));
        // qWaitFor keeps the event loop running, without which the form's socket would not read
        // the frames.
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.Captura().PesoAtual() == peso; }, 5000));
    }
    static void digitar(QLineEdit* edit, const QString& texto)
    {
        // Focus needs an active window, so ShowActive comes first in the scripts. Selecting the
        // old text makes the typing replace it, and the Tab leaves the field, which is when the
        // form takes the value.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, texto);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    // The weighing's rows as "tipo|operacao|origem|peso|quadro|estacao|usuario", in order.
    QStringList linhas(const QString& numero)
    {
        QStringList r;
        QSqlQuery s(db->connection());
        // concat_ws drops NULL arguments, which would shift the later columns, so a missing source
        // or frame is written as "-": a reversal reads TARA|ESTORNO|-|9000|- and then station and
        // login. The escape encoding leaves the frame's low control bytes as they are, so the text
        // can be compared with QuadroToledo's output.
        EXPECT_TRUE(s.exec(QStringLiteral("SELECT concat_ws('|', tipo_peso, operacao, COALESCE(origem, '-'), peso::int, "
                                          "COALESCE(encode(quadro, 'escape'), '-'), estacao, usuario) "
                                          "FROM zanto_pec.pesagem_origem_peso WHERE id_pesagem = %1 "
                                          "ORDER BY id_origem_peso").arg(numero)));
        while (s.next())
            r << s.value(0).toString();
        return r;
    }
    // A weighing with a live tare, reversed and then typed, and a live gross weight. (The edits
    // are open to typing only after a reversal when the user may reverse weights.)
    QString pesagemComDigitado()
    {
        // Filled by the script while the form is open. It stays empty if the script does not run,
        // which is why callers assert on it before using it in SQL.
        QString numero;
        // The script must exist before NovoRegistro is called below, because that call returns
        // only after the form has been dealt with.
        ModalScript script([&](QWidget& w) {
            ShowActive(w);
            auto& f = *form;
            numero = f.DBText1->text();
            QTcpSocket* s = conexao();
            if (!s) {
                ADD_FAILURE() << "the form did not connect to the indicator";
                return 0;
            }
            digitar(f.DBEdit1, QStringLiteral("ORI0001"));
            estavel(*s, f, 9000);
            f.SpeedButton2->click();
            EXPECT_EQ(q.AsFloat(Tara), 9000);
            // With a tare already held, the same button takes it back. The field returns to 0,
            // while the row for the reversal keeps the 9000 that was undone.
            f.SpeedButton2->click();  // reversed
            EXPECT_EQ(q.AsFloat(Tara), 0);
            digitar(f.DBEdit3, QStringLiteral("8950"));
            EXPECT_EQ(q.AsFloat(Tara), 8950);
            // Leaving the field again adds nothing; neither do the save's own exit handlers.
            f.DBEdit3->setFocus();
            QTest::keyClick(f.DBEdit3, Qt::Key_Tab);
            // The gross weight has to exceed the tare for the save checks to accept it: 31000 -
            // 8950 leaves a net of 22050.
            estavel(*s, f, 31000);
            f.SpeedButton1->click();
            EXPECT_EQ(q.AsFloat(PesoBruto), 31000);
            f.B_Grava->click();
            // A hidden form is the sign that the save went through; a refused one leaves it open.
            EXPECT_FALSE(w.isVisible());
            return 0;
        });
        form->NovoRegistro(q);
        return numero;
    }

    QSqlDatabase operador;
    // Owns the sockets that conexao hands out.
    QTcpServer indicador;
    TParametrizacaoPeriferico toledo;
    PromptScript prompts;
    // Collects the errors raised during a test: the first test wants none, the failing save
    // exactly one.
    ErrorCapture erros;
    std::unique_ptr<TF_BalancaDetalhe> form;
};

TEST_F(OrigemPeso, LiveReadingReversalAndTypedWeightEachLeaveTheirRow)
{
    const QString numero = pesagemComDigitado();
    ASSERT_FALSE(numero.isEmpty());
    EXPECT_TRUE(prompts.records().isEmpty()) << prompts.texts().join(u'|').toStdString();
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(u'|').toStdString();
    const QString onde = QStringLiteral("|%1|%2").arg(NomeEstacao(), QString::fromLatin1(kOperador));
    // Four rows in the order of the clicks. The frame kept for a live weight is the settled one,
    // not the one 10 above it, and the reversal has neither source nor frame.
    EXPECT_EQ(linhas(numero), (QStringList{
                                  QStringLiteral("TARA|LEITURA|INDICADOR|9000|") +
                                      QString::fromLatin1(QuadroToledo(9000, false)) + onde,
                                  QStringLiteral("TARA|ESTORNO|-|9000|-") + onde,
                                  QStringLiteral("TARA|LEITURA|DIGITADO|8950|-") + onde,
                                  QStringLiteral("BRUTO|LEITURA|INDICADOR|31000|") +
                                      QString::fromLatin1(QuadroToledo(31000, false)) + onde,
                              }));
    // Readings carry the server time stamped on them and, when live, how long they stood.
    EXPECT_EQ(db->value(QStringLiteral("SELECT count(*) FROM zanto_pec.pesagem_origem_peso WHERE id_pesagem = %1 "
                                       "AND operacao = 'LEITURA' AND data_leitura IS NULL").arg(numero)).toInt(), 0);
    // A NULL duration fails the comparison, so a count of 2 shows that both live readings have
    // one.
    EXPECT_EQ(db->value(QStringLiteral("SELECT count(*) FROM zanto_pec.pesagem_origem_peso WHERE id_pesagem = %1 "
                                       "AND origem = 'INDICADOR' AND estavel_ms >= 0").arg(numero)).toInt(), 2);

    // The operator's login writes rows only through the save: no change, no removal, no other
    // name or time.
    struct Recusa {
        const char* o_que;
        QString sql;
    };
    // The first two statements have no WHERE, so they would touch every row if allowed. The last
    // two are ordinary inserts except for the one column each tries to set itself.
    const Recusa recusas[] = {
        {"update", QStringLiteral("UPDATE zanto_pec.pesagem_origem_peso SET origem = 'INDICADOR'")},
        {"delete", QStringLiteral("DELETE FROM zanto_pec.pesagem_origem_peso")},
        {"other login", QStringLiteral("INSERT INTO zanto_pec.pesagem_origem_peso (id_pesagem, tipo_peso, operacao, "
                                       "origem, peso, estacao, usuario) VALUES (%1, 'TARA', 'LEITURA', 'DIGITADO', 1, "
                                       "'X', 'postgres')").arg(numero)},
        {"other time", QStringLiteral("INSERT INTO zanto_pec.pesagem_origem_peso (id_pesagem, tipo_peso, operacao, "
                                      "origem, peso, estacao, data_registro) VALUES (%1, 'TARA', 'LEITURA', 'DIGITADO', "
                                      "1, 'X', now() - interval '1 day')").arg(numero)},
    };
    for (const Recusa& r : recusas) {
        QSqlQuery s(operador);
        EXPECT_FALSE(s.exec(r.sql)) << r.o_que;
        // 42501 is PostgreSQL's insufficient_privilege. Checking it tells a refusal by rights from
        // a statement that failed for another reason, such as a wrong column name.
        EXPECT_EQ(s.lastError().nativeErrorCode(), QStringLiteral("42501")) << r.o_que;
    }
    EXPECT_EQ(linhas(numero).size(), 4);
    // The tare stands as typed; the gross weight is the scale's.
    EXPECT_EQ(db->value(QStringLiteral("SELECT concat_ws('|', zanto_pec.peso_digitado(%1, 'BRUTO'), "
                                       "zanto_pec.peso_digitado(%1, 'TARA'))").arg(numero)).toString(),
              QStringLiteral("0|1"));
}

TEST_F(OrigemPeso, ASaveThatFailsWritesNothingAndTheRetryWritesEachReadingOnce)
{
    // The server refuses the first commit that carries a provenance row (a deferred check).
    db->exec(QStringLiteral(R"sql(
CREATE SEQUENCE IF NOT EXISTS public.falha_origem;
CREATE OR REPLACE FUNCTION public.falha_primeira_vez() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$
BEGIN
  IF nextval('public.falha_origem') = 1 THEN
    RAISE EXCEPTION 'falha simulada no commit';
  END IF;
  RETURN NULL;
END $$;
DROP TRIGGER IF EXISTS tg_falha ON zanto_pec.pesagem_origem_peso;
CREATE CONSTRAINT TRIGGER tg_falha AFTER INSERT ON zanto_pec.pesagem_origem_peso
  DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION public.falha_primeira_vez();
)sql"));
    QString numero;
    ModalScript script([&](QWidget& w) {
        ShowActive(w);
        auto& f = *form;
        numero = f.DBText1->text();
        QTcpSocket* s = conexao();
        if (!s)
            return 0;
        digitar(f.DBEdit1, QStringLiteral("ORI0002"));
        estavel(*s, f, 9000);
        f.SpeedButton2->click();
        f.B_Grava->click();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(erros.errors.size(), 1);
        // The weighing itself is gone too, which shows that it and its provenance rows share one
        // transaction.
        EXPECT_EQ(db->value(QStringLiteral("SELECT count(*) FROM zanto_pec.pesagem WHERE id_pesagem = %1").arg(numero))
                      .toInt(),
                  0);
        EXPECT_TRUE(linhas(numero).isEmpty());
        EXPECT_EQ(f.OrigemPesos.Pendentes().size(), 1);  // kept for the retry
        f.B_Grava->click();
        EXPECT_FALSE(w.isVisible());
        return 0;
    });
    form->NovoRegistro(q);
    // Dropped so that saves in later tests do not fire it.
    db->exec(QStringLiteral("DROP TRIGGER tg_falha ON zanto_pec.pesagem_origem_peso"));
    // One row, not two: the failed attempt left nothing behind and the retry did not queue the
    // reading again.
    EXPECT_EQ(linhas(numero).size(), 1);
    EXPECT_TRUE(form->OrigemPesos.Pendentes().isEmpty());
}

TEST_F(OrigemPeso, HistoryWindowListsTheRowsInOrderWithTypedOnesMarked)
{
    const QString numero = pesagemComDigitado();
    ASSERT_FALSE(numero.isEmpty());
    TF_HistoricoPesos h;
    h.Abrir(numero.toDouble());
    QTableWidget& g = *h.grdHistorico;
    ASSERT_EQ(g.rowCount(), 4);
    const QStringList origens{g.item(0, TF_HistoricoPesos::Origem)->text(), g.item(1, TF_HistoricoPesos::Origem)->text(),
                              g.item(2, TF_HistoricoPesos::Origem)->text(), g.item(3, TF_HistoricoPesos::Origem)->text()};
    // A reversal has no source, so this column names the operation in its place.
    EXPECT_EQ(origens, (QStringList{QStringLiteral("Indicador"), QStringLiteral("Estorno"), QStringLiteral("Digitado"),
                                    QStringLiteral("Indicador")}));
    EXPECT_EQ(g.item(0, TF_HistoricoPesos::Tipo)->text(), QStringLiteral("Tara"));
    EXPECT_EQ(g.item(3, TF_HistoricoPesos::Tipo)->text(), QStringLiteral("Peso bruto"));
    // The frame's control bytes are shown by name, since they would be invisible in a cell.
    EXPECT_EQ(g.item(0, TF_HistoricoPesos::Quadro)->text(), QStringLiteral("<STX>100009000000000<CR>"));
    EXPECT_EQ(g.item(3, TF_HistoricoPesos::Usuario)->text(), QString::fromLatin1(kOperador));
    // The typed row stands out from the scale's.
    EXPECT_NE(g.item(2, TF_HistoricoPesos::Peso)->background(), g.item(3, TF_HistoricoPesos::Peso)->background());
    if (qEnvironmentVariableIsSet("BALANCAO_SCREENSHOT_DIR")) {
        h.show();
        // Gives the event loop time to lay out and paint the window before it is grabbed.
        QTest::qWait(50);
        h.grab().save(qEnvironmentVariable("BALANCAO_SCREENSHOT_DIR") + QStringLiteral("/historico-pesos.png"));
    }
}

TEST_F(OrigemPeso, TypedWeightsCarryTheirMarkInTheGridAndOnTheTickets)
{
    const QString numero = pesagemComDigitado();
    ASSERT_FALSE(numero.isEmpty());
    abrir(QStringLiteral("F"));
    // Makes this weighing the current row, which the field checks below and DadosTicketTexto(q) at
    // the end both read.
    ASSERT_TRUE(q.Locate(NumeroPesagem, numero.toInt()));
    EXPECT_EQ(q.AsInteger(QStringLiteral("BRUTO_DIGITADO")), 0);
    EXPECT_EQ(q.AsInteger(QStringLiteral("TARA_DIGITADA")), 1);
    EXPECT_EQ(q.AsString(QStringLiteral("PESO_DIGITADO")), QStringLiteral("Tara"));
    // The same two flags, gross false and tare true, are passed for both columns: the tare's cell
    // takes the typed colour and the gross one keeps its column's own background.
    EXPECT_EQ(FundoDaCelula(EstiloColuna::Tara, false, true), CorPesoDigitado);
    EXPECT_EQ(FundoDaCelula(EstiloColuna::Bruto, false, true), FundoDaColuna(EstiloColuna::Bruto));

    // The page layouts print the ticket statement's mark beside the weight.
    Query ticket;
    ticket.SetSQL(QTicketSQL());
    ticket.SetParam(QStringLiteral("ID_PESAGEM"), numero.toDouble());
    ticket.Open();
    EXPECT_EQ(ticket.AsString(CampoMarcaTara), TextoPesoDigitado);
    // A weight from the scale gives a NULL mark, not a text saying so.
    EXPECT_TRUE(ticket.IsNull(CampoMarcaBruto));
    for (const QVector<ItemTicket>& layout : {LayoutTicketB(), LayoutTicketD(), LayoutTicketC(true)}) {
        // Looks for a field item bound to the tare's mark. A layout without one would print a
        // typed tare with nothing to tell it apart.
        const bool marca = std::any_of(layout.begin(), layout.end(), [](const ItemTicket& i) {
            return i.tipo == ItemTicket::Campo && i.texto == CampoMarcaTara;
        });
        EXPECT_TRUE(marca);
    }
    // The text ticket reads the list's row.
    const TDadosTicketTexto d = DadosTicketTexto(q);
    EXPECT_FALSE(d.brutoDigitado);
    EXPECT_TRUE(d.taraDigitada);
}

} // namespace
