// The two-stage weighing form on the real database, with the weights read live from an
// indicator on a loopback socket (or from the weight file): a whole weighing at two loading
// locations, the reversal right asked at every reading, the tare-first and order rules, the
// stage validation, closing and reopening by hand, and what each opening sets.
#include "framework/db/connection.h"
#include "framework/db/query.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/dateedit.h"
#include "scale/capturabalanca.h"
#include "screens/balanca.h"
#include "screens/balancadetalhelocalembarque.h"
#include "screens/balancalookup.h"
#include "screens/vinculos.h"
#include "session/utils.h"
#include "support/listapesagens.h"
#include "support/porta.h"
#include "support/test_forms_support.h"
#include "support/testdb.h"
#include "support/toledo.h"
#include "weighing/detalherules.h"
#include "weighing/maintable.h"
#include "weighing/proveniencia.h"
#include "weighing/savechecks.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTabWidget>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace MainTableField;

const char* kDados = R"sql(
DELETE FROM zanto.notificacao;
DELETE FROM zanto_ven.item_pedido; DELETE FROM zanto_ven.pedido; DELETE FROM zanto_ven.romaneio;
DELETE FROM zanto_pec.pesagem_item; DELETE FROM zanto_pec.pesagem; DELETE FROM zanto_pec.controle_veiculo;
DELETE FROM zanto_pec.pesagem_origem_peso;
DELETE FROM zanto_fro.equipamento; DELETE FROM zanto_pec.categoria_pesagem_usuario; DELETE FROM zanto_pec.categoria_pesagem;
DELETE FROM zanto_ven.parametros; DELETE FROM zanto_pec.parametros; DELETE FROM zanto_fis.empresa;
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Um');
INSERT INTO zanto_pec.categoria_pesagem (id_categoria_pesagem, descricao, confere_faturamento, pesagem_local_embarque)
  VALUES (30, 'Caixaria e Tendal', 0, 1);
INSERT INTO zanto_pec.categoria_pesagem_usuario (id_categoria_pesagem, usuario, permite_alterar_peso_balancao,
    permite_estornar_peso_balancao, permite_conferir_pesagem) VALUES (30, session_user, 0, 1, 0);
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, tara, data_tara, peso_bruto_parcial, data_peso_bruto_parcial,
    local_pesagem_parcial, peso_bruto, data_peso_bruto, local_pesagem_final, peso_liquido, id_categoria_pesagem,
    codigo_empresa, data_criacao, cancelado) VALUES
  (2, 'TEN0001', 9000, current_date + time '06:00', 18000, current_date + time '07:00', 2, 0, NULL, NULL, 9000,
      30, 1, current_date, 0),
  (3, 'VAZ0001', 0, NULL, 0, NULL, NULL, 0, NULL, NULL, 0, 30, 1, current_date, 0),
  (4, 'DUA0001', 9000, NULL, 18000, NULL, 1, 30000, NULL, 2, 21000, 30, 1, current_date, 0),
  (5, 'SEM0001', 9000, NULL, 18000, NULL, NULL, 0, NULL, NULL, 9000, 30, 1, current_date, 0),
  (6, 'CAN0001', 9000, NULL, 0, NULL, NULL, 0, NULL, NULL, 0, 30, 1, current_date, 1),
  (7, 'FAT0001', 9000, NULL, 18000, NULL, 1, 0, NULL, NULL, 9000, 30, 1, current_date, 0);
INSERT INTO zanto_ven.romaneio (sequencial_romaneio, id_pesagem, codigo_empresa) VALUES (700, 7, 1);
INSERT INTO zanto_ven.pedido (sequencial_pedido, sequencial_romaneio, codigo_empresa, expedido, situacao)
  VALUES (7001, 700, 1, 1, 'F');
SELECT setval('zanto_pec.sq_pesagem', 1000);
UPDATE zanto.config_zanto SET arquivo_balancao = NULL, utiliza_validacao_carga_exped = 0, layout_ticket_balancao = 'LAYOUT_X';
)sql";

const QString kTaraPrimeiro = QStringLiteral("Primeiro deve-se registrar a pesagem da \"Tara\".");

// Chooses an entry of a location list as the user does: the list closes on it.
void escolher(QComboBox* lista, const QString& texto)
{
    const int i = lista->findText(texto);
    ASSERT_GE(i, 0) << texto.toStdString();
    lista->setCurrentIndex(i);
    emit lista->activated(i);
}

class LocalEmbarque : public DatabaseTest, protected ListaPesagens {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db->exec(QString::fromUtf8(kDados));
        nDiferencaPeso = -1;
        PrepararLista();
        lista.UtilizaCtrlPesagemParcial = [this] { return parcial; };
        lista.MostrarAba = [this](bool fechadas) { abas << fechadas; };
        q.AfterInsert = [](Query& t) { NovaPesagem(t, 30, 0, {PesoBruto, PesoBrutoParcial, Tara, Liquido}); };
        q.BeforePost = [this](Query&) {
            TContextoGravacao c;
            c.MainTable = &q;
            c.justificativaEditavel = form->JustificativaEditavel();
            c.cmbUFVisivel = form->cmbUF->isVisible();
            VerificarAntesDeGravar(c);
        };
        abrir(QStringLiteral("P"));
        ASSERT_TRUE(EscutarPortaBaixa(indicador));
        toledo = ToledoLoopback(QStringLiteral("0"), indicador.serverPort());
        lista.parametroPeriferico = &toledo;
        form = std::make_unique<TF_BalancaDetalheLocalEmbarque>();
        form->DefinirLista(&lista);
    }
    void TearDown() override
    {
        form.reset();
        EXPECT_FALSE(Database1().InTransaction());
    }
    void abrir(const QString& situacao)
    {
        q.Close();
        SetMainTableParams(q, situacao, 1, QDate::currentDate().addDays(-1), QDate::currentDate(), 30);
        q.Open();
    }
    void permissao(int alterar, int estornar)
    {
        db->exec(QStringLiteral("UPDATE zanto_pec.categoria_pesagem_usuario SET permite_alterar_peso_balancao = %1, "
                                "permite_estornar_peso_balancao = %2")
                     .arg(alterar)
                     .arg(estornar));
    }
    // The indicator's connection, once the form has linked to it.
    QTcpSocket* conexao()
    {
        if (indicador.hasPendingConnections() || indicador.waitForNewConnection(10000))
            socket = indicador.nextPendingConnection();
        return socket;
    }
    // A truck standing still on the scale: a moving reading, then a stable one.
    void pesar(int peso)
    {
        ASSERT_TRUE(socket);
        socket->write(QuadroToledo(peso - 10, true) + QuadroToledo(peso, false));
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->Numero() == peso; }, 10000)) << peso;
    }
    void alterar(int id, const std::function<void(TF_BalancaDetalheLocalEmbarque&)>& passos)
    {
        ASSERT_TRUE(q.Locate(NumeroPesagem, id));
        ModalScript script([&](QWidget& w) {
            ShowActive(w);
            if (conexao())
                passos(*form);
            else
                ADD_FAILURE() << "no link to the indicator";
            return 0;
        });
        form->AlteraRegistro(q);
    }
    void sair()
    {
        prompts.answer(PromptAnswer::No);
        form->B_Sair->click();
    }
    QString linha(int id, const char* colunas)
    {
        return db->value(QStringLiteral("SELECT concat_ws('|', %1) FROM zanto_pec.pesagem WHERE id_pesagem = %2")
                             .arg(QString::fromLatin1(colunas))
                             .arg(id))
            .toString();
    }

    int parcial = 0;
    QList<bool> abas;
    QTcpServer indicador;
    QTcpSocket* socket = nullptr;
    TParametrizacaoPeriferico toledo;
    PromptScript prompts;
    ErrorCapture erros;
    std::unique_ptr<TF_BalancaDetalheLocalEmbarque> form;
};

TEST_F(LocalEmbarque, WholeTwoStageWeighingReadLiveAndListedUnderFechadas)
{
    const QString mesmoLocal =
        QStringLiteral("A \"1ª Pesagem\" e a \"2ª Pesagem\" não podem ter o mesmo \"Local de carregamento\".");
    int numero = 0;
    ModalScript script([&](QWidget& w) {
        ShowActive(w);
        auto& f = *form;
        if (!conexao())
            return 0;
        numero = f.DBText1->text().toInt();
        f.DBEdit1->setFocus();
        QTest::keyClicks(f.DBEdit1, QStringLiteral("dua-2222"));
        QTest::keyClick(f.DBEdit1, Qt::Key_Tab);

        // Nothing taken: every button reads. Once a weight is taken its button reverses it,
        // and the weight reads as the live one (read-only, not greyed).
        EXPECT_EQ(f.SpeedButton2->toolTip(), QStringLiteral("Ler a tara"));
        EXPECT_EQ(f.btnBrutoParcial->toolTip(), QStringLiteral("Ler o Peso Bruto Parcial"));
        EXPECT_EQ(f.SpeedButton1->toolTip(), QStringLiteral("Ler o Peso Bruto Final"));
        pesar(9000);
        f.SpeedButton2->click();
        EXPECT_EQ(q.AsFloat(Tara), 9000);
        EXPECT_TRUE(q.IsNull(DataTara)) << "a live reading leaves its date empty";
        EXPECT_EQ(f.Numero(), 0);
        EXPECT_EQ(f.SpeedButton2->toolTip(), QStringLiteral("Estornar Tara"));
        EXPECT_TRUE(f.DBEdit3->isEnabled());
        EXPECT_TRUE(f.DBEdit3->isReadOnly());
        EXPECT_EQ(f.btnBrutoParcial->toolTip(), QStringLiteral("Ler o Peso Bruto Parcial"));
        // On the live scale the undated tare lets the partial reading through.
        pesar(18000);
        f.btnBrutoParcial->click();
        EXPECT_TRUE(prompts.records().isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(q.AsFloat(PesoBrutoParcial), 18000);
        EXPECT_EQ(q.AsFloat(Liquido), 9000);
        EXPECT_EQ(f.btnBrutoParcial->toolTip(), QStringLiteral("Estornar Peso Bruto Parcial"));
        EXPECT_EQ(f.SpeedButton1->toolTip(), QStringLiteral("Ler o Peso Bruto Final"));
        EXPECT_TRUE(f.btnFecharPesagem->isEnabled()) << "a partial weight without a final one can be closed";
        escolher(f.cbmPesagem1, QStringLiteral("Caixaria"));
        EXPECT_EQ(q.AsInteger(QStringLiteral("LOCAL_PESAGEM_PARCIAL")), 1);

        pesar(30000);
        f.SpeedButton1->click();
        EXPECT_EQ(q.AsFloat(PesoBruto), 30000);
        EXPECT_EQ(q.AsFloat(Liquido), 21000);
        EXPECT_EQ(f.SpeedButton1->toolTip(), QStringLiteral("Estornar Peso Bruto Final"));
        // Tare and final: the partial stage is over.
        EXPECT_FALSE(f.btnBrutoParcial->isEnabled());
        EXPECT_FALSE(f.adrock_bruto_parcial->isEnabled());
        EXPECT_FALSE(f.cbmPesagem1->isEnabled());
        EXPECT_TRUE(f.DBEdit8->isReadOnly());
        EXPECT_FALSE(f.btnFecharPesagem->isEnabled());

        // The same location twice: refused, the focus on the second list.
        escolher(f.cbmPesagem2, QStringLiteral("Caixaria"));
        f.B_Grava->click();
        EXPECT_EQ(prompts.texts(), QStringList{mesmoLocal});
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), f.cbmPesagem2);
        EXPECT_EQ(q.GetState(), Query::State::Insert);

        escolher(f.cbmPesagem2, QStringLiteral("Tendal"));
        prompts.clear();
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(w.isVisible()) << prompts.texts().join(QLatin1Char('|')).toStdString();
        return 0;
    });
    form->NovoRegistro(q);
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(QLatin1Char('|')).toStdString();
    ASSERT_GT(numero, 1000);
    EXPECT_EQ(linha(numero, "placa, tara, peso_bruto_parcial, local_pesagem_parcial, peso_bruto, local_pesagem_final, "
                            "peso_liquido, usuario = session_user"),
              QStringLiteral("DUA2222|9000.000|18000.000|1|30000.000|2|21000.000|t"));
    // Each stage's live reading left its provenance, with its frame and the server's time
    // (the row keeps live stage readings undated), written once although the first save was
    // refused.
    EXPECT_EQ(db->value(QStringLiteral("SELECT string_agg(concat_ws('|', tipo_peso, origem, peso::int, quadro IS NOT NULL, "
                                       "data_leitura IS NOT NULL), ',' ORDER BY id_origem_peso) "
                                       "FROM zanto_pec.pesagem_origem_peso WHERE id_pesagem = %1").arg(numero))
                  .toString(),
              QStringLiteral("TARA|INDICADOR|9000|t|t,BRUTO_PARCIAL|INDICADOR|18000|t|t,BRUTO|INDICADOR|30000|t|t"));
    EXPECT_EQ(abas, QList<bool>{true});
    abrir(QStringLiteral("F"));
    EXPECT_TRUE(q.Locate(NumeroPesagem, numero));
}

TEST_F(LocalEmbarque, WithoutTheReversalRightNotEvenTheFirstTare)
{
    permissao(1, 0);
    const QString recusa = QStringLiteral("Atenção! Operação não permitida, usuário sem permissão de estorno na "
                                          "Categoria de Pesagem 30-Caixaria e Tendal");
    alterar(3, [&](TF_BalancaDetalheLocalEmbarque& f) {
        pesar(9000);
        f.SpeedButton2->click();
        EXPECT_EQ(prompts.texts(), QStringList{recusa});
        EXPECT_EQ(prompts.records().value(0).icon, PromptIcon::Warning);
        EXPECT_EQ(q.AsFloat(Tara), 0);
        EXPECT_EQ(f.Numero(), 9000) << "the stable weight is still offered";
        // The right is read at the click: granted meanwhile, the same press takes the tare.
        permissao(1, 1);
        prompts.clear();
        f.SpeedButton2->click();
        EXPECT_TRUE(prompts.records().isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(q.AsFloat(Tara), 9000);
        sair();
    });
}

TEST_F(LocalEmbarque, BilledListsAndAMovingScaleTakeNothing)
{
    const QString faturado = QStringLiteral("Atenção! A Pesagem não pode ser alterada, romaneio 7 já foi faturado.");
    alterar(7, [&](TF_BalancaDetalheLocalEmbarque& f) {
        pesar(30000);
        for (TSpeedButton* botao : {f.SpeedButton2, f.btnBrutoParcial, f.SpeedButton1}) {
            prompts.clear();
            botao->click();
            EXPECT_EQ(prompts.texts(), QStringList{faturado}) << botao->objectName().toStdString();
        }
        EXPECT_EQ(q.AsFloat(Tara), 9000);
        EXPECT_EQ(q.AsFloat(PesoBrutoParcial), 18000);
        EXPECT_EQ(q.AsFloat(PesoBruto), 0);
        sair();
    });
    prompts.clear();
    alterar(3, [&](TF_BalancaDetalheLocalEmbarque& f) {
        // The truck still moving: warned, nothing recorded.
        socket->write(QuadroToledo(8800, true));
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.Captura().lblPesoBruto()->text().contains(QLatin1String("8")); }, 5000));
        f.SpeedButton2->click();
        EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral(
                                       "Peso instável ou sem comunicação com a balança. Aguarde a estabilização.")});
        EXPECT_EQ(q.AsFloat(Tara), 0);
        // F3 in the gate-entry field opens no search in this form (without a plate the search
        // would say "Informe a placa!").
        q.SetValue(Placa, QVariant());
        prompts.clear();
        f.edtControleVeiculo->setFocus();
        QTest::keyClick(f.edtControleVeiculo, Qt::Key_F3);
        EXPECT_TRUE(prompts.records().isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
        sair();
    });
}

TEST_F(LocalEmbarque, GrossReadingsWaitForTheTare)
{
    permissao(1, 1);  // a user who types weights: the tare edit can take the focus
    alterar(3, [&](TF_BalancaDetalheLocalEmbarque& f) {
        pesar(18000);
        f.btnBrutoParcial->click();
        EXPECT_EQ(prompts.texts(), QStringList{kTaraPrimeiro});
        EXPECT_EQ(QApplication::focusWidget(), f.DBEdit3);
        EXPECT_EQ(q.AsFloat(PesoBrutoParcial), 0);
        prompts.clear();
        f.SpeedButton1->click();
        EXPECT_EQ(prompts.texts(), QStringList{kTaraPrimeiro});
        EXPECT_EQ(q.AsFloat(PesoBruto), 0);
        // Typed by hand, the partial weight is cleared again.
        prompts.clear();
        f.DBEdit8->setFocus();
        QTest::keyClicks(f.DBEdit8, QStringLiteral("18000"));
        QTest::keyClick(f.DBEdit8, Qt::Key_Tab);
        EXPECT_EQ(prompts.texts(), QStringList{kTaraPrimeiro});
        EXPECT_EQ(q.AsFloat(PesoBrutoParcial), 0);
        EXPECT_TRUE(f.DBEdit8->text().isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == f.DBEdit3; }, 1000));
        // The same for the final weight.
        prompts.clear();
        f.DBEdit2->setFocus();
        QTest::keyClicks(f.DBEdit2, QStringLiteral("30000"));
        QTest::keyClick(f.DBEdit2, Qt::Key_Tab);
        EXPECT_EQ(prompts.texts(), QStringList{kTaraPrimeiro});
        EXPECT_EQ(q.AsFloat(PesoBruto), 0);
        EXPECT_TRUE(f.DBEdit2->text().isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == f.DBEdit3; }, 1000));
        // Nothing refused was recorded as typed; a tare and then a partial weight typed are.
        EXPECT_TRUE(f.OrigemPesos.Pendentes().isEmpty());
        QTest::keyClicks(f.DBEdit3, QStringLiteral("9000"));
        QTest::keyClick(f.DBEdit3, Qt::Key_Tab);
        f.DBEdit8->setFocus();
        QTest::keyClicks(f.DBEdit8, QStringLiteral("18000"));
        QTest::keyClick(f.DBEdit8, Qt::Key_Tab);
        QStringList digitados;
        for (const RegistroOrigemPeso& r : f.OrigemPesos.Pendentes())
            digitados << CodigoTipoPeso(r.tipo) + u'|' + CodigoOrigemPeso(r.origem) + u'|' + QString::number(r.peso);
        EXPECT_EQ(digitados, (QStringList{QStringLiteral("TARA|DIGITADO|9000"),
                                          QStringLiteral("BRUTO_PARCIAL|DIGITADO|18000")}));
        sair();
    });
}

TEST_F(LocalEmbarque, WeightFileDatesTheTareAndThePartialButtonRefuses)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("peso.txt"));
    db->exec(QStringLiteral("UPDATE zanto.config_zanto SET arquivo_balancao = '%1'").arg(arquivo));
    auto escrever = [&](const QByteArray& conteudo) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    };
    ASSERT_TRUE(q.Locate(NumeroPesagem, 3));
    ModalScript script([&](QWidget& w) {
        ShowActive(w);
        auto& f = *form;
        EXPECT_FALSE(f.Captura().pnlVisorPesagem()->isEnabled());
        escrever("009000");
        f.SpeedButton2->click();
        EXPECT_EQ(q.AsFloat(Tara), 9000);
        EXPECT_FALSE(q.IsNull(DataTara)) << "a reading from the file is dated";
        EXPECT_FALSE(QFile::exists(arquivo));
        // The partial date is empty, so earlier than the tare's: refused, the file left alone.
        escrever("018000");
        f.btnBrutoParcial->click();
        EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral(
                                       "Atenção! Antes de estornar o Peso Bruto Parcial é necessário estornar a Tara")});
        EXPECT_EQ(prompts.records().value(0).icon, PromptIcon::Information);
        EXPECT_EQ(q.AsFloat(PesoBrutoParcial), 0);
        EXPECT_TRUE(QFile::exists(arquivo));
        sair();
        return 0;
    });
    form->AlteraRegistro(q);
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(LocalEmbarque, ClosingByHandAndReopening)
{
    // A partial weight without its location cannot be closed.
    alterar(5, [&](TF_BalancaDetalheLocalEmbarque& f) {
        ASSERT_TRUE(f.btnFecharPesagem->isEnabled());
        f.btnFecharPesagem->click();
        EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Informe o Local de Carregamento da \"1ª Pesagem\".")});
        EXPECT_EQ(QApplication::focusWidget(), f.cbmPesagem1);
        EXPECT_EQ(q.AsFloat(PesoBrutoParcial), 18000);
        EXPECT_EQ(f.btnFecharPesagem->text(), QStringLiteral("&Fechar Pesagem"));
        sair();
    });
    prompts.clear();
    const QDateTime dataParcial(QDate::currentDate(), QTime(7, 0));
    alterar(2, [&](TF_BalancaDetalheLocalEmbarque& f) {
        EXPECT_EQ(f.cbmPesagem1->currentText(), QStringLiteral("Tendal"));
        EXPECT_EQ(f.btnFecharPesagem->text(), QStringLiteral("&Fechar Pesagem"));
        f.btnFecharPesagem->click();
        EXPECT_EQ(q.AsFloat(PesoBruto), 18000);
        EXPECT_EQ(q.AsInteger(QStringLiteral("LOCAL_PESAGEM_FINAL")), 2);
        EXPECT_EQ(q.AsDateTime(DataPesoBruto), dataParcial);
        EXPECT_TRUE(q.IsNull(PesoBrutoParcial));
        EXPECT_TRUE(q.IsNull(DataPesoBrutoParcial));
        EXPECT_TRUE(q.IsNull(QStringLiteral("LOCAL_PESAGEM_PARCIAL")));
        EXPECT_FALSE(q.IsNull(QStringLiteral("DATA_ENCERRAMENTO_MANUAL")));
        EXPECT_EQ(q.AsString(QStringLiteral("USUARIO_ENCERRAMENTO_MANUAL")), UsuarioAtual());
        EXPECT_EQ(q.AsFloat(Liquido), 9000);
        EXPECT_EQ(f.btnFecharPesagem->text(), QStringLiteral("&Reabrir Pesagem"));
        EXPECT_TRUE(f.btnFecharPesagem->isEnabled());
        EXPECT_EQ(f.cbmPesagem2->currentText(), QStringLiteral("Tendal"));
        EXPECT_EQ(f.cbmPesagem1->currentText(), QString());

        f.btnFecharPesagem->click();  // reopened
        EXPECT_EQ(q.AsFloat(PesoBrutoParcial), 18000);
        EXPECT_EQ(q.AsInteger(QStringLiteral("LOCAL_PESAGEM_PARCIAL")), 2);
        EXPECT_EQ(q.AsDateTime(DataPesoBrutoParcial), dataParcial);
        EXPECT_EQ(q.AsFloat(PesoBruto), 0);
        EXPECT_TRUE(q.IsNull(DataPesoBruto));
        EXPECT_TRUE(q.IsNull(QStringLiteral("LOCAL_PESAGEM_FINAL")));
        EXPECT_TRUE(q.IsNull(QStringLiteral("DATA_ENCERRAMENTO_MANUAL")));
        EXPECT_TRUE(q.IsNull(QStringLiteral("USUARIO_ENCERRAMENTO_MANUAL")));
        EXPECT_EQ(q.AsFloat(Liquido), 9000);
        EXPECT_EQ(f.btnFecharPesagem->text(), QStringLiteral("&Fechar Pesagem"));

        f.btnFecharPesagem->click();  // closed again, and saved
        f.B_Grava->click();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(prompts.records().isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(linha(2, "peso_bruto, local_pesagem_final, peso_bruto_parcial IS NULL, local_pesagem_parcial IS NULL, "
                       "data_encerramento_manual IS NOT NULL, usuario_encerramento_manual = session_user"),
              QStringLiteral("18000.000|2|t|t|t|t"));
    abrir(QStringLiteral("F"));
    EXPECT_TRUE(q.Locate(NumeroPesagem, 2));
}

// A user with the reversal right and without the typing right clears a wrong tare, partial or
// final weight with its button, the scale moving or silent: nothing is read, the weight, its
// date and the stage's location are cleared, and the reversal is what the trail records.
TEST_F(LocalEmbarque, ReversalNeedsNoStableWeight)
{
    permissao(0, 1);
    abrir(QStringLiteral("F"));
    alterar(4, [&](TF_BalancaDetalheLocalEmbarque& f) {
        socket->write(QuadroToledo(8800, true));
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.Captura().Estado() == EstadoBalanca::EmMovimento; }, 5000));
        ASSERT_EQ(f.Captura().PesoAtual(), std::nullopt);
        f.SpeedButton1->click();  // final
        EXPECT_EQ(q.AsFloat(PesoBruto), 0);
        EXPECT_TRUE(q.IsNull(DataPesoBruto));
        EXPECT_TRUE(q.IsNull(QStringLiteral("LOCAL_PESAGEM_FINAL")));
        f.btnBrutoParcial->click();  // partial, enabled again now that the final is gone
        EXPECT_TRUE(q.IsNull(PesoBrutoParcial));
        EXPECT_TRUE(q.IsNull(DataPesoBrutoParcial));
        EXPECT_TRUE(q.IsNull(QStringLiteral("LOCAL_PESAGEM_PARCIAL")));
        f.SpeedButton2->click();  // tare
        EXPECT_EQ(q.AsFloat(Tara), 0);
        EXPECT_TRUE(q.IsNull(DataTara));
        EXPECT_EQ(q.AsFloat(Liquido), 0);
        EXPECT_TRUE(prompts.records().isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
        QStringList trilha;
        for (const RegistroOrigemPeso& r : f.OrigemPesos.Pendentes())
            trilha << QStringLiteral("%1|%2|%3").arg(CodigoTipoPeso(r.tipo)).arg(r.estorno).arg(r.peso);
        EXPECT_EQ(trilha, (QStringList{"BRUTO|1|30000", "BRUTO_PARCIAL|1|18000", "TARA|1|9000"}));
        // With nothing left to reverse, every button looks as it reads, and reads only a stable weight.
        EXPECT_EQ(f.SpeedButton1->toolTip(), QStringLiteral("Ler o Peso Bruto Final"));
        EXPECT_EQ(f.btnBrutoParcial->toolTip(), QStringLiteral("Ler o Peso Bruto Parcial"));
        EXPECT_EQ(f.SpeedButton2->toolTip(), QStringLiteral("Ler a tara"));
        f.SpeedButton2->click();
        EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral(
                                       "Peso instável ou sem comunicação com a balança. Aguarde a estabilização.")});
        pesar(9100);
        prompts.clear();
        f.SpeedButton2->click();
        EXPECT_EQ(q.AsFloat(Tara), 9100);
        EXPECT_TRUE(prompts.records().isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
        sair();
    });
}

// Closing by hand moves the partial reading to the final weight with its origin: a weight read
// from the indicator stays one (never "PESO DIGITADO"), in the session that read it or in a
// later one, and so does reopening.
TEST_F(LocalEmbarque, ClosingByHandKeepsTheReadingsOrigin)
{
    int numero = 0;
    ModalScript script([&](QWidget& w) {
        ShowActive(w);
        auto& f = *form;
        if (!conexao())
            return 0;
        numero = f.DBText1->text().toInt();
        f.DBEdit1->setFocus();
        QTest::keyClicks(f.DBEdit1, QStringLiteral("fec-3333"));
        QTest::keyClick(f.DBEdit1, Qt::Key_Tab);
        pesar(9000);
        f.SpeedButton2->click();
        pesar(18000);
        f.btnBrutoParcial->click();
        escolher(f.cbmPesagem1, QStringLiteral("Tendal"));
        f.btnFecharPesagem->click();
        EXPECT_EQ(q.AsFloat(PesoBruto), 18000);
        f.B_Grava->click();
        EXPECT_FALSE(w.isVisible()) << prompts.texts().join(QLatin1Char('|')).toStdString();
        return 0;
    });
    form->NovoRegistro(q);
    ASSERT_GT(numero, 1000);
    const QString trilha = QStringLiteral(
        "SELECT string_agg(concat_ws('|', tipo_peso, operacao, origem, peso::int, quadro IS NOT NULL), ',' "
        "ORDER BY id_origem_peso) FROM zanto_pec.pesagem_origem_peso WHERE id_pesagem = %1");
    // The server writes the trail of what the save changed: the partial stage, read and moved
    // within this one save, ends empty, and the final weight carries the reading's origin.
    EXPECT_EQ(db->value(trilha.arg(numero)).toString().toStdString(),
              "TARA|LEITURA|INDICADOR|9000|t,BRUTO|LEITURA|INDICADOR|18000|t");
    EXPECT_EQ(db->value(QStringLiteral("SELECT zanto_pec.peso_digitado(%1, 'BRUTO')").arg(numero)).toInt(), 0);

    // A later session reopens it: the partial weight gets the stored reading's origin back.
    abrir(QStringLiteral("F"));
    prompts.clear();
    alterar(numero, [&](TF_BalancaDetalheLocalEmbarque& f) {
        EXPECT_EQ(f.btnFecharPesagem->text(), QStringLiteral("&Reabrir Pesagem"));
        f.btnFecharPesagem->click();
        EXPECT_EQ(q.AsFloat(PesoBrutoParcial), 18000);
        f.B_Grava->click();
        EXPECT_FALSE(f.isVisible()) << prompts.texts().join(QLatin1Char('|')).toStdString();
    });
    EXPECT_EQ(db->value(QStringLiteral("SELECT concat_ws('|', tipo_peso, origem, quadro IS NOT NULL) FROM "
                                       "zanto_pec.pesagem_origem_peso WHERE id_pesagem = %1 "
                                       "ORDER BY id_origem_peso DESC LIMIT 1").arg(numero))
                  .toString(),
              QStringLiteral("BRUTO_PARCIAL|INDICADOR|t"));
    EXPECT_EQ(db->value(QStringLiteral("SELECT zanto_pec.peso_digitado(%1, 'BRUTO_PARCIAL')").arg(numero)).toInt(), 0);
}

// The tolerance check runs after the tare button, as in the detail form: a tare lighter than
// the vehicle's registered one beyond the tolerance (0 % here: the company has no parameters)
// asks for a justification.
TEST_F(LocalEmbarque, TareButtonRunsTheTareToleranceCheck)
{
    db->exec(QStringLiteral("UPDATE zanto_pec.categoria_pesagem SET confere_faturamento = 1 WHERE id_categoria_pesagem = 30;"
                            "UPDATE zanto.config_zanto SET utiliza_validacao_carga_exped = 1;"
                            "INSERT INTO zanto_fro.equipamento (codigo_equipamento, numero_placa, tara_kg) "
                            "VALUES (300, 'VAZ-0001', 9000)"));
    abrir(QStringLiteral("P"));
    alterar(3, [&](TF_BalancaDetalheLocalEmbarque& f) {
        EXPECT_FALSE(f.JustificativaEditavel());
        pesar(8549);
        f.SpeedButton2->click();
        EXPECT_EQ(q.AsFloat(Tara), 8549);
        EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("A tara pesada está menor do que a permitida(%1), deve-se justificar!")
                                                   .arg(detalhe::NumeroCurto(9000))})
            << prompts.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(f.JustificativaEditavel());
        EXPECT_EQ(q.AsFloat(QStringLiteral("DIFERENCA_TARA")), 451);
        sair();
    });
}

// Until it is first shown, the form's loaded weight counts a dispatched item without a weight
// as 0: a loading list whose only item has no weight still adds its hooks.
TEST_F(LocalEmbarque, LoadedWeightBeforeTheFirstShowingCountsAnItemWithoutWeightAsZero)
{
    db->exec(QStringLiteral(
        "INSERT INTO zanto_ven.parametros (codigo_empresa, peso_medio_gancho, peso_medio_pallet) VALUES (1, 50, 20);"
        "INSERT INTO zanto_ven.romaneio (sequencial_romaneio, id_pesagem, codigo_empresa, quantidade_gancho) "
        "  VALUES (500, 5, 1, 10);"
        "INSERT INTO zanto_ven.pedido (sequencial_pedido, sequencial_romaneio, codigo_empresa, expedido, situacao) "
        "  VALUES (5001, 500, 1, 1, 'A');"
        "INSERT INTO zanto_ven.item_pedido (sequencial_pedido, sequencial_item, quantidade_peso_bruto, expedido) VALUES (5001, 1, NULL, 1)"));
    TF_BalancaDetalheLocalEmbarque novo;
    Query& peso = *novo.Q_PesoRomaneio;
    peso.SetParam(QStringLiteral("ID_PESAGEM"), 5);
    peso.Open();
    ASSERT_FALSE(peso.IsEmpty());
    EXPECT_EQ(peso.AsFloat(QStringLiteral("PESO_TOTAL_EXPEDIDO")), 500);
}

TEST_F(LocalEmbarque, OpeningShowsTheTwoStageScreen)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    int alturaSemAdicionais = 0;
    abrir(QStringLiteral("F"));
    alterar(4, [&](TF_BalancaDetalheLocalEmbarque& f) {
        EXPECT_FALSE(f.Pnl_Conferencia->isVisible());
        EXPECT_FALSE(f.DBText2->isVisible()) << "no net weight";
        EXPECT_TRUE(f.PnlTaraVeiculo->isVisible());
        EXPECT_FALSE(f.pnlItemPesagem->isVisible());
        EXPECT_FALSE(f.btnLiberarDivergencia->isVisible());
        // Without the right to type weights: no partial editor, the partial date as text.
        EXPECT_FALSE(f.adrock_bruto_parcial->isVisible());
        EXPECT_TRUE(f.DBText5->isVisible());
        // Tare and final present: the partial stage is locked. Captured weights are read-only,
        // never greyed, and show their thousands as the list does.
        EXPECT_FALSE(f.btnBrutoParcial->isEnabled());
        EXPECT_FALSE(f.cbmPesagem1->isEnabled());
        for (QLineEdit* e : {f.DBEdit2, f.DBEdit3, f.DBEdit8}) {
            EXPECT_TRUE(e->isEnabled()) << e->objectName().toStdString();
            EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
        }
        EXPECT_EQ(f.DBEdit3->text(), QStringLiteral("9.000"));
        EXPECT_EQ(f.DBEdit8->text(), QStringLiteral("18.000"));
        EXPECT_EQ(f.DBEdit2->text(), QStringLiteral("30.000"));
        EXPECT_NE(f.DBEdit3->palette().color(QPalette::Text), f.DBEdit3->palette().color(QPalette::Disabled, QPalette::Text));
        EXPECT_EQ(f.cbmPesagem1->currentText(), QStringLiteral("Caixaria"));
        EXPECT_EQ(f.cbmPesagem2->currentText(), QStringLiteral("Tendal"));
        // Mode all at activation: weights taken show the reversal look.
        EXPECT_EQ(f.SpeedButton1->toolTip(), QStringLiteral("Estornar Peso Bruto Final"));
        EXPECT_EQ(f.SpeedButton2->toolTip(), QStringLiteral("Estornar Tara"));
        EXPECT_EQ(f.height(), f.Captura().pnlVisorPesagem()->height() + f.pnlPesagens->height() +
                                  f.Panel10->height() + 67 + f.PnlTaraVeiculo->height() +
                                  f.pnlDadosAdicionais->height());
        alturaSemAdicionais = f.height() - f.pnlDadosAdicionais->height();
        sair();
    });
    // Item control: the release button and the item query, still no item panel.
    parcial = 1;
    permissao(1, 1);
    abrir(QStringLiteral("P"));
    alterar(3, [&](TF_BalancaDetalheLocalEmbarque& f) {
        EXPECT_TRUE(f.btnLiberarDivergencia->isVisible());
        EXPECT_FALSE(f.pnlItemPesagem->isVisible());
        EXPECT_TRUE(f.Q_PesagemItem->Active());
        EXPECT_TRUE(f.adrock_bruto_parcial->isVisible());
        EXPECT_FALSE(f.DBEdit8->isReadOnly());
        EXPECT_TRUE(f.btnBrutoParcial->isEnabled());
        EXPECT_EQ(f.SpeedButton2->toolTip(), QStringLiteral("Ler a tara"));
        EXPECT_FALSE(f.btnFecharPesagem->isEnabled());
        sair();
    });
    EXPECT_GT(alturaSemAdicionais, 0);
    QLocale::setDefault(QLocale::c());
}

TEST_F(LocalEmbarque, StageValidationStopsEverySave)
{
    const QString mesmoLocal =
        QStringLiteral("A \"1ª Pesagem\" e a \"2ª Pesagem\" não podem ter o mesmo \"Local de carregamento\".");
    abrir(QStringLiteral("F"));
    alterar(4, [&](TF_BalancaDetalheLocalEmbarque& f) {
        escolher(f.cbmPesagem2, QStringLiteral("Caixaria"));
        // Save and start another: refused, still on this weighing.
        f.B_Novo->click();
        EXPECT_EQ(prompts.texts(), QStringList{mesmoLocal});
        EXPECT_EQ(q.AsInteger(NumeroPesagem), 4);
        EXPECT_EQ(q.GetState(), Query::State::Edit);
        // Closing and answering Yes to the save question: refused, the form stays.
        prompts.clear();
        prompts.answer(PromptAnswer::Yes);
        f.B_Sair->click();
        EXPECT_EQ(prompts.texts().value(1), mesmoLocal);
        EXPECT_TRUE(f.isVisible());
        prompts.clear();
        sair();
    });
    EXPECT_EQ(linha(4, "local_pesagem_parcial, local_pesagem_final"), QStringLiteral("1|2"));
}

TEST_F(LocalEmbarque, ALockedWeighingKeepsItsPartialStageLocked)
{
    permissao(1, 1);
    abrir(QStringLiteral("C"));
    alterar(6, [&](TF_BalancaDetalheLocalEmbarque& f) {
        EXPECT_FALSE(f.btnBrutoParcial->isEnabled());
        EXPECT_FALSE(f.cbmPesagem1->isEnabled());
        EXPECT_FALSE(f.adrock_bruto_parcial->isEnabled());
        // Every weight stays read-only, although this user may type weights.
        for (QLineEdit* e : {f.DBEdit2, f.DBEdit3, f.DBEdit8})
            EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
        EXPECT_FALSE(f.SpeedButton2->isEnabled());
        sair();
    });
}

} // namespace

// The demo's two-stage category: a weighing pending at each stage goes on with the next
// reading, and the one at its last stage is closed and listed under "Fechadas". With
// BALANCAO_SCREENSHOT_DIR set (xvfb-run, xcb) the form is pictured on its way.
TEST(LocalEmbarqueDemo, PendingWeighingsGoOnToTheNextStage)
{
    TestDatabase db(QStringLiteral("local_embarque_demo"), TestDatabase::Template::Demo);
    // The picture shows the numbers as the plant reads them.
    const bool retrato = !qEnvironmentVariableIsEmpty("BALANCAO_SCREENSHOT_DIR");
    if (retrato)
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    db.exec(QStringLiteral("SELECT zanto_demo.atualizar_datas(); CALL pkg_zanto.set_empresa(1);"
                           "INSERT INTO zanto_pec.categoria_pesagem_usuario (id_categoria_pesagem, usuario,"
                           "  permite_alterar_peso_balancao, permite_estornar_peso_balancao, permite_conferir_pesagem)"
                           "  VALUES (3, session_user, 0, 1, 0) ON CONFLICT DO NOTHING"));
    PromptScript prompts;
    ErrorCapture erros;
    TF_Balanca lista;
    ShowActive(lista);
    lista.DBLookupComboBox2->SetKeyValue(3);  // EXPEDIÇÃO - CAIXARIA E TENDAL
    lista.B_Localiza->click();
    ASSERT_TRUE(lista.MainTable->Locate(NumeroPesagem, 23)) << "tare taken, waiting for the first location";
    ASSERT_TRUE(lista.MainTable->Locate(NumeroPesagem, 13)) << "first location done, waiting for the second";

    auto etapa = [&](int numero, const std::function<void(TF_BalancaDetalheLocalEmbarque&)>& passos) {
        ASSERT_TRUE(lista.MainTable->Locate(NumeroPesagem, numero));
        ModalScript script([&](QWidget& w) {
            auto& f = dynamic_cast<TF_BalancaDetalheLocalEmbarque&>(w);
            ShowActive(f);
            passos(f);
            f.B_Grava->click();
            EXPECT_FALSE(f.isVisible()) << prompts.texts().join(QLatin1Char('|')).toStdString();
            return 0;
        });
        lista.B_Altera->click();
    };
    etapa(23, [&](TF_BalancaDetalheLocalEmbarque& f) {
        PesoEstavelNaBalanca(f.Captura(), 24600);
        f.btnBrutoParcial->click();
        EXPECT_EQ(f.MainTable->AsFloat(PesoBrutoParcial), 24600) << prompts.texts().join(QLatin1Char('|')).toStdString();
        escolher(f.cbmPesagem1, QStringLiteral("Caixaria"));
    });
    etapa(13, [&](TF_BalancaDetalheLocalEmbarque& f) {
        EXPECT_EQ(f.cbmPesagem1->currentText(), QStringLiteral("Caixaria"));
        PesoEstavelNaBalanca(f.Captura(), 31500);
        f.SpeedButton1->click();
        EXPECT_EQ(f.MainTable->AsFloat(PesoBruto), 31500) << prompts.texts().join(QLatin1Char('|')).toStdString();
        escolher(f.cbmPesagem2, QStringLiteral("Tendal"));
        if (const QString pasta = qEnvironmentVariable("BALANCAO_SCREENSHOT_DIR"); !pasta.isEmpty()) {
            QTest::qWait(200);
            EXPECT_TRUE(f.grab().save(QDir(pasta).filePath(QStringLiteral("detalhe-local-embarque.png"))));
        }
    });
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(prompts.records().isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(db.value(QStringLiteral("SELECT concat_ws('|', peso_bruto_parcial, local_pesagem_parcial) "
                                      "FROM zanto_pec.pesagem WHERE id_pesagem = 23"))
                  .toString(),
              QStringLiteral("24600.000|1"));
    lista.PageControl1->setCurrentIndex(1);
    EXPECT_TRUE(lista.MainTable->Locate(NumeroPesagem, 13));
    if (retrato)
        QLocale::setDefault(QLocale::c());
}
