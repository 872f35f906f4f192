// The weighing detail form on the real database: a whole weighing read live from an
// indicator on a loopback socket, the weight file, the permission, order and billed-list
// rules of the capture buttons, the tare tolerance memo, check-weighing refusals, and what
// each opening sets.
#include "framework/db/connection.h"
#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"
#include "framework/widgets/dateedit.h"
#include "scale/capturabalanca.h"
#include "screens/balancadetalhe.h"
#include "screens/vinculos.h"
#include "session/utils.h"
#include "support/listapesagens.h"
#include "support/porta.h"
#include "support/test_forms_support.h"
#include "support/testdb.h"
#include "support/toledo.h"
#include "weighing/detalherules.h"
#include "weighing/divergencia.h"
#include "weighing/maintable.h"
#include "weighing/savechecks.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace MainTableField;

const char* kDados = R"sql(
DELETE FROM zanto.notificacao;
DELETE FROM zanto_ven.item_pedido; DELETE FROM zanto_ven.pedido; DELETE FROM zanto_ven.romaneio;
DELETE FROM zanto_pec.pesagem_item; DELETE FROM zanto_pec.pesagem; DELETE FROM zanto_pec.controle_veiculo;
DELETE FROM zanto_fro.equipamento; DELETE FROM zanto_pec.categoria_pesagem_usuario; DELETE FROM zanto_pec.categoria_pesagem;
DELETE FROM zanto_ven.parametros; DELETE FROM zanto_pec.parametros; DELETE FROM zanto_fis.empresa;
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Um');
INSERT INTO zanto_pec.categoria_pesagem (id_categoria_pesagem, descricao, confere_faturamento, conferir_peso_bruto)
  VALUES (10, 'Expedição', 0, 1), (20, 'Carregamento', 1, 0);
INSERT INTO zanto_pec.categoria_pesagem_usuario (id_categoria_pesagem, usuario, permite_alterar_peso_balancao,
    permite_estornar_peso_balancao, permite_conferir_pesagem) VALUES (10, session_user, 0, 0, 1), (20, session_user, 0, 1, 0);
INSERT INTO zanto_fro.equipamento (codigo_equipamento, numero_placa, tara_kg) VALUES (100, 'CAR-0001', 9000);
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, tara, data_tara, peso_liquido, id_categoria_pesagem,
    codigo_empresa, data_criacao, cancelado) VALUES
  (2, 'FAT-0001', 0, 9000, current_date, 0, 10, 1, current_date, 0),
  (3, 'CAR0001', 0, 0, NULL, 0, 20, 1, current_date, 0),
  (4, 'CAN-0001', 0, 9000, current_date, 0, 10, 1, current_date, 1);
INSERT INTO zanto_ven.romaneio (sequencial_romaneio, sequencial_romaneio_mestre, id_pesagem, codigo_empresa)
  VALUES (200, NULL, 2, 1), (201, 200, NULL, 1);
INSERT INTO zanto_ven.pedido (sequencial_pedido, sequencial_romaneio, codigo_empresa, expedido, situacao)
  VALUES (2010, 201, 1, 1, 'F');
SELECT setval('zanto_pec.sq_pesagem', 1000);
UPDATE zanto.config_zanto SET arquivo_balancao = NULL, utiliza_validacao_carga_exped = 1, layout_ticket_balancao = 'LAYOUT_X';
)sql";

QByteArray Toledo(int peso, bool movimento) { return QuadroToledo(peso, movimento); }

TParametrizacaoPeriferico ToledoTcp(quint16 porta) { return ToledoLoopback(QStringLiteral("0"), porta); }

class Detalhe : public DatabaseTest, protected ListaPesagens {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db->exec(QString::fromUtf8(kDados));
        nDiferencaPeso = -1;
        PrepararLista();
        LigarPesos();
        lista.ParametrosVenda = [this] { return pv; };
        lista.UtilizaCtrlPesagemParcial = [this] { return parcial; };
        lista.MostrarAba = [this](bool fechadas) { abas << fechadas; };
        pv.PERCENTUAL_TOLERANCIA_TARA = 5;
        // What the list does with a new row and around its save.
        q.AfterInsert = [this](Query& t) { NovaPesagem(t, categoria, 0, PesosDaPesagem()); };
        q.BeforePost = [this](Query&) { VerificarAntesDeGravar(contexto()); };
        q.AfterPost = [this](Query&) { ExecutarAposGravar(contexto(), pv); };
        abrir(QStringLiteral("P"));
        form = std::make_unique<TF_BalancaDetalhe>();
        form->DefinirLista(&lista);
    }
    void TearDown() override
    {
        form.reset();
        EXPECT_FALSE(Database1().InTransaction());
    }
    TContextoGravacao contexto()
    {
        TContextoGravacao c;
        c.MainTable = &q;
        c.justificativaEditavel = form->JustificativaEditavel();
        c.cmbUFVisivel = form->cmbUF->isVisible();
        return c;
    }
    void abrir(const QString& situacao)
    {
        q.Close();
        SetMainTableParams(q, situacao, 1, QDate::currentDate().addDays(-1), QDate::currentDate(), categoria);
        q.Open();
    }
    // Opens the weighing for change and runs `passos` while the form is showing.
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
    // Closes the form without saving.
    void sair()
    {
        prompts.answer(PromptAnswer::No);
        form->B_Sair->click();
    }
    static void escrever(const QString& caminho, const QByteArray& conteudo)
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }

    TParametrosVenda pv;
    int parcial = 0;
    int categoria = 10;
    QList<bool> abas;
    PromptScript prompts;
    ErrorCapture erros;
    std::unique_ptr<TF_BalancaDetalhe> form;
};

TEST_F(Detalhe, WholeWeighingReadLiveFromTheIndicator)
{
    QTcpServer indicador;
    ASSERT_TRUE(EscutarPortaBaixa(indicador));
    const TParametrizacaoPeriferico toledo = ToledoTcp(indicador.serverPort());
    lista.parametroPeriferico = &toledo;
    QString numero;
    ModalScript script([&](QWidget& w) {
        ShowActive(w);
        auto& f = *form;
        EXPECT_EQ(nDiferencaPeso, 0);
        EXPECT_TRUE(f.Captura().pnlVisorPesagem()->isEnabled());
        EXPECT_TRUE(indicador.hasPendingConnections() || indicador.waitForNewConnection(3000));
        QTcpSocket* s = indicador.nextPendingConnection();
        if (!s)
            return 0;
        numero = f.DBText1->text();
        // The plate, typed.
        f.DBEdit1->setFocus();
        QTest::keyClicks(f.DBEdit1, QStringLiteral("abc-1234"));
        QTest::keyClick(f.DBEdit1, Qt::Key_Tab);
        EXPECT_EQ(q.AsString(Placa), QStringLiteral("ABC1234")) << "the plate's mask takes no hyphen";

        // Empty truck: a moving reading, then a stable one; the tare button takes it.
        s->write(Toledo(8990, true) + Toledo(9000, false));
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.Numero() == 9000; }, 5000));
        QTest::mouseClick(f.SpeedButton2, Qt::LeftButton);
        EXPECT_EQ(q.AsFloat(Tara), 9000);
        EXPECT_FALSE(q.IsNull(DataTara));
        EXPECT_EQ(q.AsString(HorarioTara).size(), 5);
        EXPECT_EQ(f.Numero(), 0);

        // Loaded: the gross button, reached by its keyboard shortcut.
        s->write(Toledo(30000, true) + Toledo(31000, false));
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.Numero() == 31000; }, 5000));
        EXPECT_EQ(f.Captura().lblPesoBruto()->text().remove(QRegularExpression(QStringLiteral("\\D"))),
                  QStringLiteral("31000"));
        if (qEnvironmentVariableIsSet("DETALHE_SCREENSHOT"))
            w.grab().save(qEnvironmentVariable("DETALHE_SCREENSHOT"));
        f.SpeedButton1->click();
        EXPECT_EQ(q.AsFloat(PesoBruto), 31000);
        EXPECT_EQ(q.AsFloat(Liquido), 22000);
        EXPECT_EQ(q.AsString(Usuario), UsuarioAtual());

        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);  // save
        EXPECT_FALSE(w.isVisible());
        return 0;
    });
    form->NovoRegistro(q);
    EXPECT_TRUE(prompts.records().isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(numero.isEmpty());
    EXPECT_EQ(db->value(QStringLiteral("SELECT concat_ws('|', placa, peso_bruto, tara, peso_liquido, usuario = session_user) "
                                       "FROM zanto_pec.pesagem WHERE id_pesagem = %1").arg(numero)).toString(),
              QStringLiteral("ABC1234|31000.000|9000.000|22000.000|t"));
    EXPECT_EQ(abas, QList<bool>{true});
    abrir(QStringLiteral("F"));
    EXPECT_TRUE(q.Locate(NumeroPesagem, numero.toInt()));  // listed under "Fechadas"
    EXPECT_EQ(form->Captura().Cliente()->state(), QAbstractSocket::UnconnectedState);
}

TEST_F(Detalhe, SaveAndNewKeepsTheScaleAndOpensAgain)
{
    QTcpServer indicador;
    ASSERT_TRUE(EscutarPortaBaixa(indicador));
    const TParametrizacaoPeriferico toledo = ToledoTcp(indicador.serverPort());
    lista.parametroPeriferico = &toledo;
    QString primeiro, segundo;
    ModalScript script([&](QWidget& w) {
        ShowActive(w);
        auto& f = *form;
        EXPECT_TRUE(indicador.hasPendingConnections() || indicador.waitForNewConnection(3000));
        QTcpSocket* s = indicador.nextPendingConnection();
        primeiro = f.DBText1->text();
        f.DBEdit1->setFocus();
        QTest::keyClicks(f.DBEdit1, QStringLiteral("NOV-0001"));
        PesoEstavelNaBalanca(f.Captura(), 9000);
        f.SpeedButton2->click();
        f.B_Novo->click();  // saves, appends a new weighing and opens it
        segundo = f.DBText1->text();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(q.GetState(), Query::State::Insert);
        EXPECT_EQ(q.AsFloat(Tara), 0);
        EXPECT_TRUE(f.SpeedButton1->isEnabled());
        EXPECT_TRUE(f.SpeedButton2->isEnabled());
        // The opening links to the indicator again; readings reach the new weighing.
        if (indicador.hasPendingConnections() || indicador.waitForNewConnection(3000))
            s = indicador.nextPendingConnection();
        if (s)
            s->write(Toledo(7000, false));
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.Numero() == 7000; }, 5000));
        sair();
        return 0;
    });
    form->NovoRegistro(q);
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_NE(primeiro, segundo);
    EXPECT_EQ(db->value(QStringLiteral("SELECT concat_ws('|', placa, tara) FROM zanto_pec.pesagem WHERE id_pesagem = %1")
                            .arg(primeiro))
                  .toString(),
              QStringLiteral("NOV0001|9000.000"));
    EXPECT_EQ(db->value(QStringLiteral("SELECT count(*) FROM zanto_pec.pesagem WHERE id_pesagem = %1").arg(segundo)).toInt(), 0);
}

TEST_F(Detalhe, WeightFileReadOncePerPress)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("peso.txt"));
    db->exec(QStringLiteral("UPDATE zanto.config_zanto SET arquivo_balancao = '%1'").arg(arquivo));
    ModalScript script([&](QWidget& w) {
        ShowActive(w);
        auto& f = *form;
        EXPECT_FALSE(f.Captura().pnlVisorPesagem()->isEnabled());
        escrever(arquivo, "009000");
        f.SpeedButton2->click();
        EXPECT_EQ(q.AsFloat(Tara), 9000) << prompts.texts().join(QLatin1Char('|')).toStdString() << erros.errors.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(QFile::exists(arquivo));
        escrever(arquivo, "030500\r\n");
        f.SpeedButton1->click();
        EXPECT_EQ(q.AsFloat(PesoBruto), 30500);
        EXPECT_EQ(q.AsFloat(Liquido), 21500);
        // The user has no reversal right: pressing again is refused before the file is looked for.
        prompts.clear();
        f.SpeedButton1->click();
        EXPECT_EQ(prompts.records().size(), 1);
        EXPECT_EQ(q.AsFloat(PesoBruto), 30500);
        f.DBEdit1->setText(QStringLiteral("ARQ0001"));
        f.Vinculos().Gravar(f.DBEdit1);
        f.B_Grava->click();
        return 0;
    });
    form->NovoRegistro(q);
    EXPECT_EQ(db->value(QStringLiteral("SELECT concat_ws('|', peso_bruto, tara) FROM zanto_pec.pesagem WHERE placa = 'ARQ0001'"))
                  .toString(),
              QStringLiteral("30500.000|9000.000"));
}

TEST_F(Detalhe, ReversalRightOrderRuleAndBilledLists)
{
    const QString semEstorno = QStringLiteral("Atenção! Operação não permitida, usuário sem permissão de estorno na "
                                              "Categoria de Pesagem 10-Expedição");
    const QString faturado = QStringLiteral("Atenção! A Pesagem não pode ser alterada, romaneio 2 já foi faturado.");
    alterar(2, [&](QWidget&) {
        auto& f = *form;
        // Tare taken and no reversal right: the warning, the tare stays.
        f.SpeedButton2->click();
        // No gross weight yet: the billed list refuses the gross button.
        f.SpeedButton1->click();
        EXPECT_EQ(prompts.texts(), (QStringList{semEstorno, faturado}));
        EXPECT_EQ(prompts.records()[1].icon, PromptIcon::Information);
        EXPECT_EQ(q.AsFloat(Tara), 9000);
        EXPECT_EQ(q.AsFloat(PesoBruto), 0);
        sair();
    });

    // With the reversal right: a dated tare is reversed; a truck weighed loaded first gets its
    // tare on the live scale after its gross weight (nothing is being reversed).
    categoria = 20;
    abrir(QStringLiteral("P"));
    prompts.clear();
    alterar(3, [&](QWidget&) {
        auto& f = *form;
        PesoEstavelNaBalanca(f.Captura(), 8000);
        f.SpeedButton2->click();  // taken
        EXPECT_EQ(q.AsFloat(Tara), 8000);
        f.SpeedButton2->click();  // reversed
        EXPECT_EQ(q.AsFloat(Tara), 0);
        EXPECT_TRUE(q.IsNull(DataTara));
        EXPECT_TRUE(q.IsNull(HorarioTara));
        PesoEstavelNaBalanca(f.Captura(), 30000);
        f.SpeedButton1->click();
        EXPECT_EQ(q.AsFloat(PesoBruto), 30000);
        PesoEstavelNaBalanca(f.Captura(), 9000);
        prompts.clear();
        f.SpeedButton2->click();
        EXPECT_EQ(prompts.texts(), QStringList{});
        EXPECT_EQ(q.AsFloat(Tara), 9000);
        EXPECT_FALSE(q.IsNull(DataTara));
        EXPECT_EQ(q.AsFloat(Liquido), 21000);
        sair();
    });
}

TEST_F(Detalhe, TareToleranceOpensTheJustification)
{
    categoria = 20;  // compared with billing
    abrir(QStringLiteral("P"));
    alterar(3, [&](QWidget&) {
        auto& f = *form;
        EXPECT_FALSE(f.JustificativaEditavel());
        PesoEstavelNaBalanca(f.Captura(), 8549);
        f.SpeedButton2->click();
        EXPECT_EQ(prompts.texts().value(0), QStringLiteral("A tara pesada está menor do que a permitida(%1), deve-se justificar!")
                                                 .arg(detalhe::NumeroCurto(8550)));
        EXPECT_TRUE(f.JustificativaEditavel());
        EXPECT_EQ(q.AsFloat(QStringLiteral("DIFERENCA_TARA")), 451);
        // Saving without the justification is refused.
        prompts.clear();
        f.B_Grava->click();
        EXPECT_EQ(prompts.texts().value(0), QStringLiteral("É necessário justificar a diferença de peso da tara, por favor verifique!"));
        EXPECT_TRUE(f.isVisible());
        sair();
    });
    // The next opening starts with the memo read-only again.
    alterar(3, [&](QWidget&) { EXPECT_FALSE(form->JustificativaEditavel()); sair(); });
}

TEST_F(Detalhe, OpeningSetsPermissionsPanelsLocksAndHeight)
{
    int alturaSemItens = 0;
    alterar(2, [&](QWidget&) {
        auto& f = *form;
        // No right to type weights: the edits stay read-only (unlocking only made them
        // writable), never greyed; date texts instead of editors.
        for (QLineEdit* e : {f.DBEdit2, f.DBEdit3}) {
            EXPECT_TRUE(e->isReadOnly());
            EXPECT_TRUE(e->isEnabled());
        }
        EXPECT_FALSE(f.adrock_tara->isVisible());
        EXPECT_TRUE(f.DBText3->isVisible());
        // Check-weighing of the gross weight only.
        EXPECT_TRUE(f.Pnl_Conferencia->isEnabled());
        EXPECT_TRUE(f.EdtBrutoConferencia->isEnabled());
        EXPECT_FALSE(f.EdtTaraConferencia->isEnabled());
        EXPECT_FALSE(f.pnlItemPesagem->isVisible());
        EXPECT_FALSE(f.btnLiberarDivergencia->isVisible());
        EXPECT_TRUE(f.SpeedButton1->isEnabled());
        // Check-weighing refusals.
        f.Spd_Bruto->click();
        EXPECT_EQ(prompts.texts().value(0),
                  QStringLiteral("Não é possível conferir o Peso Bruto, pois o mesmo ainda não foi capturado! Verifique! "));
        alturaSemItens = f.height();
        sair();
    });
    parcial = 1;
    alterar(2, [&](QWidget&) {
        EXPECT_TRUE(form->pnlItemPesagem->isVisible());
        // 162 taller, or what the grid needs for its titles and rows when that is more, as far
        // as the screen lets it (never beyond its height).
        const int itens = std::max(162, form->pnlItemPesagem->minimumSizeHint().height());
        EXPECT_EQ(form->height(), detalhe::AlturaNaTela(alturaSemItens + itens, form->screen()->availableGeometry().height()));
        sair();
    });
    // A cancelled weighing opens locked.
    abrir(QStringLiteral("C"));
    alterar(4, [&](QWidget&) {
        EXPECT_FALSE(form->SpeedButton1->isEnabled());
        EXPECT_FALSE(form->cmbUF->isEnabled());
        EXPECT_TRUE(form->DBEdit1->isReadOnly());
        sair();
    });
}

// The list leaves the registered vehicle and the gate entry to the form: opening a weighing
// reads them for it (an active vehicle of the plate in another form, not the inactive one of a
// higher code). Closed untouched, the form asks nothing and writes nothing. A gate entry the
// truck has left by locks the weighing.
TEST_F(Detalhe, OpeningReadsTheVehicleAndGateEntryAndAnUntouchedCloseWritesNothing)
{
    db->exec(QStringLiteral(
        "INSERT INTO zanto_fro.equipamento (codigo_equipamento, numero_placa, ativo_inativo, tara_kg)"
        "  VALUES (101, 'car 0001', 'I', 9900);"
        "INSERT INTO zanto_pec.controle_veiculo (sequencial_controle_veiculo, codigo_empresa, placa_veiculo, motorista,"
        "    data_entrada, data_saida) VALUES (80, 1, 'CAR0001', 'MARIA', '2024-03-07 10:00:00', NULL),"
        "  (81, 1, 'SAI0001', 'PEDRO', '2024-03-07 08:00:00', '2024-03-07 09:00:00');"
        "INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, tara, data_tara, peso_liquido, id_categoria_pesagem,"
        "    codigo_empresa, data_criacao, cancelado, sequencial_controle_veiculo) VALUES"
        "  (5, 'CAR 0001', 0, 8500.5, current_date, 0, 10, 1, current_date, 0, 80),"
        "  (6, 'SAI 0001', 0, 9000, current_date, 0, 10, 1, current_date, 0, 81)"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    abrir(QStringLiteral("P"));
    const QString linha = QStringLiteral("SELECT concat(p::text, xmin) FROM zanto_pec.pesagem p WHERE id_pesagem = 5");
    const QString antes = db->value(linha).toString();
    alterar(5, [&](QWidget&) {
        auto& f = *form;
        EXPECT_EQ(f.DBTextTaraVeiculo->text(), QStringLiteral("9.000,0"));
        EXPECT_EQ(f.DBTextDiferencaTara->text(), QStringLiteral("499,5"));
        EXPECT_EQ(f.DBText6->text(), QStringLiteral("MARIA - Data Entrada: 2024-03-07 10:00:00"));
        EXPECT_TRUE(f.cmbUF->isEnabled());
        prompts.clear();
        f.B_Sair->click();
        EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join(u'|').toStdString();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(db->value(linha).toString(), antes);
    alterar(6, [&](QWidget&) {
        auto& f = *form;
        EXPECT_EQ(f.DBText6->text(), QStringLiteral("PEDRO - Data Entrada: 2024-03-07 08:00:00"));
        EXPECT_EQ(f.DBTextTaraVeiculo->text(), QString());
        EXPECT_EQ(f.DBTextDiferencaTara->text(), QStringLiteral("0,0"));
        EXPECT_FALSE(f.cmbUF->isEnabled());
        EXPECT_TRUE(f.DBEdit1->isReadOnly());
        sair();
    });
    QLocale::setDefault(QLocale::c());
}

// Captures take only the weight stable on the live scale now. Pressed while the weight moves
// or with the indicator gone, each warns and records nothing: no weight, no date, no user.
// With VISOR_SCREENSHOTS set to a folder, the form is saved in each state of the display.
TEST_F(Detalhe, CaptureWithoutAStableWeightWarnsAndRecordsNothing)
{
    const QString aguarde = QStringLiteral("Peso instável ou sem comunicação com a balança. Aguarde a estabilização.");
    const QString fotos = qEnvironmentVariable("VISOR_SCREENSHOTS");
    if (!fotos.isEmpty())
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); // as the plant reads it
    auto indicador = std::make_unique<QTcpServer>();
    ASSERT_TRUE(EscutarPortaBaixa(*indicador));
    const quint16 porta = indicador->serverPort();
    TParametrizacaoPeriferico toledo = ToledoTcp(porta);
    toledo.TempoSemLeitura = 500;
    lista.parametroPeriferico = &toledo;
    ModalScript script([&](QWidget& w) {
        ShowActive(w);
        auto& f = *form;
        TCapturaBalanca& c = f.Captura();
        auto foto = [&](const char* nome) {
            if (fotos.isEmpty())
                return;
            QTest::qWait(50); // the layout settles
            w.grab().save(QDir(fotos).filePath(QLatin1String(nome)));
        };
        auto estado = [&](EstadoBalanca e, int ms = 3000) {
            return QTest::qWaitFor([&] { return c.Estado() == e; }, ms);
        };
        // Each field a capture writes, as text: a press that records nothing leaves them all.
        auto registro = [&] {
            QStringList v;
            for (const QString& campo : {Tara, DataTara, HorarioTara, PesoBruto, DataPesoBruto, HorarioPeso, Usuario,
                                         QStringLiteral("PESO_BRUTO_CONFERENCIA"), QStringLiteral("DATA_CONFERENCIA_BRUTO"),
                                         QStringLiteral("USUARIO_CONFERENCIA_BRUTO")})
                v << q.AsString(campo);
            return v.join(u'|');
        };
        auto recusada = [&](QAbstractButton* botao, const char* quando) {
            const QString antes = registro();
            prompts.clear();
            botao->click();
            EXPECT_EQ(prompts.texts(), QStringList{aguarde}) << quando;
            EXPECT_EQ(registro(), antes) << quando;
        };
        // A continuous indicator: the current frame ten times a second.
        QPointer<QTcpSocket> s = indicador->hasPendingConnections() || indicador->waitForNewConnection(3000)
                                     ? indicador->nextPendingConnection()
                                     : nullptr;
        if (!s) {
            ADD_FAILURE() << "no connection";
            return 0;
        }
        QByteArray atual;
        QTimer envio;
        QObject::connect(&envio, &QTimer::timeout, [&] {
            if (s)
                s->write(atual);
        });
        envio.start(100);
        q.SetValue(Usuario, QStringLiteral("outro"));

        // Moving: yellow, "EM MOVIMENTO"; the tare button refuses.
        atual = Toledo(41780, true);
        EXPECT_TRUE(estado(EstadoBalanca::EmMovimento));
        foto("visor-em-movimento.png");
        recusada(f.SpeedButton2, "tare while moving");

        // Stable: green, "ESTÁVEL"; taken.
        atual = Toledo(15230, false);
        EXPECT_TRUE(estado(EstadoBalanca::Estavel));
        foto("visor-estavel.png");
        f.SpeedButton2->click();
        EXPECT_EQ(q.AsFloat(Tara), 15230);
        // The capture took it: pressed again at once, nothing is on offer until the next reading.
        EXPECT_EQ(c.PesoAtual(), std::nullopt);

        // The truck drives on; a press during motion records nothing.
        atual = Toledo(41780, true);
        EXPECT_TRUE(estado(EstadoBalanca::EmMovimento));
        recusada(f.SpeedButton1, "gross while moving");

        // The indicator is killed while the weight was stable: grey, "SEM COMUNICAÇÃO".
        atual = Toledo(41800, false);
        EXPECT_TRUE(estado(EstadoBalanca::Estavel));
        indicador.reset();
        EXPECT_TRUE(estado(EstadoBalanca::SemComunicacao, toledo.TempoSemLeitura + 500));
        foto("visor-sem-comunicacao.png");
        EXPECT_EQ(f.Captura().lblEstadoBalanca()->text(), QStringLiteral("SEM COMUNICAÇÃO"));
        recusada(f.SpeedButton1, "gross without the indicator");

        // It comes back: the form connects again by itself, and the gross weight is taken.
        QTcpServer devolta;
        EXPECT_TRUE(devolta.listen(QHostAddress::LocalHost, porta));
        s = QTest::qWaitFor([&] { return devolta.hasPendingConnections(); }, TCapturaBalanca::kReligarMaximoMs + 2000)
                ? devolta.nextPendingConnection()
                : nullptr;
        if (!s) {
            ADD_FAILURE() << "not connected again";
            return 0;
        }
        EXPECT_TRUE(estado(EstadoBalanca::Estavel));
        f.SpeedButton1->click();
        EXPECT_EQ(q.AsFloat(PesoBruto), 41800);

        // Check-weighing of the gross weight while the truck moves: refused the same way.
        atual = Toledo(41790, true);
        EXPECT_TRUE(estado(EstadoBalanca::EmMovimento));
        recusada(f.Spd_Bruto, "check-weighing while moving");
        atual = Toledo(41790, false);
        EXPECT_TRUE(estado(EstadoBalanca::Estavel));
        f.Spd_Bruto->click();
        EXPECT_EQ(q.AsFloat(QStringLiteral("PESO_BRUTO_CONFERENCIA")), 41790);
        sair();
        return 0;
    });
    form->NovoRegistro(q);
    QLocale::setDefault(QLocale::c());
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(Detalhe, UnlockingLeavesThePanelsTheFormSwitchedOff)
{
    // Category 20: no check-weighing right. A weighed truck: the item buttons are off.
    categoria = 20;
    parcial = 1;
    db->exec(QStringLiteral("INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, tara, peso_liquido, "
                            "id_categoria_pesagem, codigo_empresa, data_criacao, cancelado) "
                            "VALUES (5, 'PES-0005', 30000, 9000, 21000, 20, 1, current_date, 0)"));
    abrir(QStringLiteral("F"));
    alterar(5, [&](QWidget&) {
        auto& f = *form;
        EXPECT_FALSE(f.Pnl_Conferencia->isEnabled());
        EXPECT_FALSE(f.Spd_Bruto->isEnabled());
        EXPECT_FALSE(f.Spd_Tara->isEnabled());
        EXPECT_FALSE(f.MemoObsConferencia->isEnabled());
        EXPECT_FALSE(f.pnlItens->isEnabled());
        EXPECT_FALSE(f.btnInserirPesagens->isEnabled());
        // What the panels do not switch is unlocked.
        EXPECT_TRUE(f.SpeedButton1->isEnabled());
        EXPECT_TRUE(f.cmbUF->isEnabled());
        EXPECT_TRUE(f.grdPesagens->isEnabled());
        sair();
    });
}

TEST_F(Detalhe, ACaptureWinsOverAWeightBeingTyped)
{
    categoria = 20;
    // The right to type weights, not to reverse them: the edits stay open beside the buttons.
    db->exec(QStringLiteral("UPDATE zanto_pec.categoria_pesagem_usuario SET permite_alterar_peso_balancao = 1, "
                            "permite_estornar_peso_balancao = 0 WHERE id_categoria_pesagem = 20"));
    abrir(QStringLiteral("P"));
    alterar(3, [&](QWidget&) {
        auto& f = *form;
        ASSERT_TRUE(f.DBEdit2->isEnabled());
        f.DBEdit2->setFocus();
        QTest::keyClicks(f.DBEdit2, QStringLiteral("12345"));
        PesoEstavelNaBalanca(f.Captura(), 31000);
        f.SpeedButton1->click();  // a speed button leaves the focus in the edit
        EXPECT_EQ(q.AsFloat(PesoBruto), 31000);
        EXPECT_EQ(f.DBEdit2->text(), QStringLiteral("31000"));
        QTest::keyClick(f.DBEdit2, Qt::Key_Tab);  // leaving the edit keeps the capture
        EXPECT_EQ(q.AsFloat(PesoBruto), 31000);
        EXPECT_EQ(q.AsFloat(Liquido), 31000);
        // A weight typed with no capture in between is still written.
        f.DBEdit3->setFocus();
        QTest::keyClicks(f.DBEdit3, QStringLiteral("9000"));
        QTest::keyClick(f.DBEdit3, Qt::Key_Tab);
        EXPECT_EQ(q.AsFloat(Tara), 9000);
        EXPECT_EQ(q.AsFloat(Liquido), 22000);
        sair();
    });
}

TEST_F(Detalhe, StateListShowsTheRowsStateDateEditorsShowAndTakeTheTime)
{
    db->exec(QStringLiteral("UPDATE zanto_pec.pesagem SET uf_placa = 'SP', data_tara = '2026-12-10 14:35:00' "
                            "WHERE id_pesagem = 2;"
                            "UPDATE zanto_pec.categoria_pesagem_usuario SET permite_alterar_peso_balancao = 1 "
                            "WHERE id_categoria_pesagem = 10"));
    abrir(QStringLiteral("P"));
    for (int vez = 1; vez <= 2; ++vez)  // every opening, not only the first
        alterar(2, [&](QWidget&) {
            auto& f = *form;
            EXPECT_EQ(f.cmbUF->currentText(), QStringLiteral("SP")) << vez;
            EXPECT_EQ(q.AsString(UfPlaca), QStringLiteral("SP")) << vez;
            EXPECT_EQ(f.adrock_tara->text(), QStringLiteral("10/12/2026 14:35")) << vez;
            f.adrock_tara->setFocus();
            f.adrock_tara->setCurrentSection(QDateTimeEdit::HourSection);
            f.adrock_tara->stepUp();
            EXPECT_EQ(q.AsDateTime(DataTara), QDateTime(QDate(2026, 12, 10), QTime(15, 35))) << vez;
            sair();
        });
}

TEST_F(Detalhe, TheLoadDifferenceSavedIsThatOfTheNetWeightSaved)
{
    categoria = 20;
    db->exec(QStringLiteral(
        "UPDATE zanto_pec.categoria_pesagem_usuario SET permite_alterar_peso_balancao = 1, "
        "  permite_estornar_peso_balancao = 0 WHERE id_categoria_pesagem = 20;"
        "UPDATE zanto.config_zanto SET utiliza_validacao_carga_exped = 0;"
        "INSERT INTO zanto_ven.romaneio (sequencial_romaneio, sequencial_romaneio_mestre, id_pesagem, codigo_empresa) "
        "  VALUES (300, NULL, 3, 1);"
        "INSERT INTO zanto_ven.pedido (sequencial_pedido, sequencial_romaneio, codigo_empresa, expedido, situacao) "
        "  VALUES (3000, 300, 1, 1, 'A');"
        "INSERT INTO zanto_ven.item_pedido (sequencial_pedido, sequencial_item, expedido, quantidade_peso_bruto) "
        "  VALUES (3000, 1, 1, 20000)"));
    abrir(QStringLiteral("P"));
    // What the list records after the post, without its save checks.
    q.BeforePost = nullptr;
    double gravado = -1;
    q.AfterPost = [&](Query&) { gravado = nDiferencaPeso; };
    alterar(3, [&](QWidget&) {
        auto& f = *form;
        PesoEstavelNaBalanca(f.Captura(), 30000);
        f.SpeedButton1->click();
        EXPECT_EQ(nDiferencaPeso, 0);  // no tare yet: no net weight, so no load difference
        f.DBEdit3->setFocus();
        f.DBEdit3->selectAll();
        QTest::keyClicks(f.DBEdit3, QStringLiteral("10000"));
        QTest::keyClick(f.DBEdit3, Qt::Key_Tab);
        EXPECT_EQ(q.AsFloat(Liquido), 20000);
        f.B_Grava->click();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(gravado, 0) << "20 000 net against 20 000 dispatched is no divergence";
}

TEST_F(Detalhe, CancelledWeighingOpensReadOnlyWholeAndTheNextOneEditable)
{
    // A user who may type weights: the cancelled weighing's weights stay read-only all the same.
    db->exec(QStringLiteral("UPDATE zanto.config_zanto SET layout_ticket_balancao = 'LAYOUT_B';"
                            "UPDATE zanto_pec.categoria_pesagem SET informa_classificacao_graos = 1 "
                            "WHERE id_categoria_pesagem = 10;"
                            "UPDATE zanto_pec.categoria_pesagem_usuario SET permite_alterar_peso_balancao = 1"));
    abrir(QStringLiteral("C"));
    alterar(4, [&](QWidget&) {
        auto& f = *form;
        ASSERT_TRUE(f.pnlDadosClassificacaoGraos->isVisible());
        EXPECT_TRUE(f.DBEdit2->isReadOnly());
        EXPECT_TRUE(f.DBEdit3->isReadOnly());
        EXPECT_TRUE(f.edtUmidade->isReadOnly());
        EXPECT_TRUE(f.edtTransportadora->isReadOnly());
        EXPECT_TRUE(f.EdtBrutoConferencia->isReadOnly());
        EXPECT_FALSE(f.B_Grava->isEnabled());
        EXPECT_FALSE(f.B_Novo->isEnabled());
        EXPECT_FALSE(f.Grava1->isEnabled());
        EXPECT_FALSE(f.Novo1->isEnabled());
        QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);  // no save by its shortcut either
        EXPECT_TRUE(f.isVisible());
        sair();
    });
    abrir(QStringLiteral("P"));
    alterar(2, [&](QWidget&) {
        auto& f = *form;
        EXPECT_FALSE(f.edtUmidade->isReadOnly());
        EXPECT_FALSE(f.DBEdit2->isReadOnly()) << "no gross weight yet: it may be typed";
        EXPECT_TRUE(f.B_Grava->isEnabled());
        EXPECT_TRUE(f.Grava1->isEnabled());
        sair();
    });
}

TEST_F(Detalhe, EscAfterASaveRefusedByACheckAsksAndKeepsTheCapture)
{
    ModalScript script([&](QWidget& w) {
        ShowActive(w);
        auto& f = *form;
        PesoEstavelNaBalanca(f.Captura(), 9000);
        f.SpeedButton2->click();
        EXPECT_EQ(q.AsFloat(Tara), 9000);
        f.B_Grava->click();  // no plate: refused
        EXPECT_EQ(prompts.texts().value(0),
                  QStringLiteral("Atenção! A placa não foi informada corretamente! Por favor verifique"));
        EXPECT_TRUE(w.isVisible());
        prompts.clear();
        prompts.answer(PromptAnswer::Cancel);
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Dados alterados. Deseja gravar o registro?")});
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(q.AsFloat(Tara), 9000);
        sair();
        return 0;
    });
    form->NovoRegistro(q);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(Detalhe, CaptureAndSaveAnswerTheirAltLetters)
{
    categoria = 20;  // reversal right: the buttons stay usable after a capture
    db->exec(QStringLiteral("UPDATE zanto.config_zanto SET utiliza_validacao_carga_exped = 0"));
    abrir(QStringLiteral("P"));
    alterar(3, [&](QWidget& w) {
        auto& f = *form;
        for (QWidget* foco : std::initializer_list<QWidget*>{f.cmbUF, f.DBEdit1}) {
            foco->setFocus();
            PesoEstavelNaBalanca(f.Captura(), 9000);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);  // "         &Tara"
            EXPECT_TRUE(QTest::qWaitFor([&] { return q.AsFloat(Tara) == 9000; }, 500)) << foco->objectName().toStdString();
            PesoEstavelNaBalanca(f.Captura(), 30000);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);  // "Peso &Bruto"
            EXPECT_TRUE(QTest::qWaitFor([&] { return q.AsFloat(PesoBruto) == 30000; }, 500));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);  // reversed
            EXPECT_TRUE(QTest::qWaitFor([&] { return q.AsFloat(PesoBruto) == 0; }, 500));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor([&] { return q.AsFloat(Tara) == 0; }, 500));
        }
        q.SetValue(Placa, QStringLiteral("ABC-1234"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);  // "&Grava"
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 500))
            << prompts.texts().join(QLatin1Char('|')).toStdString();
    });
}

} // namespace

// Weighing 3 has 20 000 kg dispatched on its loading list: with the tare alone there is no net
// weight and no load difference (not -20 000 in red); with the gross weight the difference is
// shown and, beyond the limits, in red; the next weighing opened, with nothing loaded, keeps
// none of that red.
TEST_F(Detalhe, HalfDoneWeighingShowsNoNetNorDifferenceAndNoColourOfAnother)
{
    categoria = 20;
    db->exec(QStringLiteral(
        "UPDATE zanto.config_zanto SET utiliza_validacao_carga_exped = 0;"
        "INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, tara, peso_liquido, id_categoria_pesagem,"
        "    codigo_empresa, data_criacao, cancelado) VALUES (5, 'SEM0005', 0, 0, 0, 20, 1, current_date, 0);"
        "INSERT INTO zanto_ven.romaneio (sequencial_romaneio, sequencial_romaneio_mestre, id_pesagem, codigo_empresa) "
        "  VALUES (300, NULL, 3, 1);"
        "INSERT INTO zanto_ven.pedido (sequencial_pedido, sequencial_romaneio, codigo_empresa, expedido, situacao) "
        "  VALUES (3000, 300, 1, 1, 'A');"
        "INSERT INTO zanto_ven.item_pedido (sequencial_pedido, sequencial_item, expedido, quantidade_peso_bruto) "
        "  VALUES (3000, 1, 1, 20000)"));
    abrir(QStringLiteral("P"));
    auto vermelho = [this] {
        return form->Label11->palette().color(QPalette::WindowText) == QColor(Qt::red) ||
               form->Panel3->palette().color(QPalette::Window) == QColor(Qt::red);
    };
    alterar(3, [&](QWidget&) {
        auto& f = *form;
        PesoEstavelNaBalanca(f.Captura(), 9000);
        f.SpeedButton2->click();
        EXPECT_EQ(q.AsFloat(Tara), 9000);
        EXPECT_EQ(f.DBText2->text(), QString());
        EXPECT_EQ(f.Label11->text(), QString());
        EXPECT_FALSE(f.Label10->text().isEmpty());
        EXPECT_FALSE(vermelho());
        EXPECT_EQ(nDiferencaPeso, 0);

        PesoEstavelNaBalanca(f.Captura(), 31000);
        f.SpeedButton1->click();
        EXPECT_FALSE(f.DBText2->text().isEmpty());
        EXPECT_EQ(f.Label11->text(), detalhe::FormatarCarga(2000));  // 22 000 net against 20 000
        EXPECT_TRUE(vermelho());
        sair();
    });
    alterar(5, [&](QWidget&) {
        EXPECT_FALSE(vermelho());
        EXPECT_EQ(form->DBText2->text(), QString());
        sair();
    });
}

// A captured weight reads as the live one: dark text on a read-only field, thousands grouped
// ("15.200"); the tare button shows the reversal look only once there is a tare.
TEST_F(Detalhe, CapturedWeightsAreReadOnlyGroupedAndTheReversalLookNeedsAWeight)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    categoria = 20;
    abrir(QStringLiteral("P"));
    alterar(3, [&](QWidget&) {
        auto& f = *form;
        // Nothing taken yet: both buttons read, whatever the right to reverse.
        EXPECT_EQ(f.SpeedButton2->toolTip(), QStringLiteral("Ler a tara"));
        EXPECT_EQ(f.SpeedButton1->toolTip(), QStringLiteral("Ler o peso bruto"));
        PesoEstavelNaBalanca(f.Captura(), 15200);
        f.SpeedButton2->click();
        EXPECT_EQ(q.AsFloat(Tara), 15200);
        EXPECT_TRUE(f.DBEdit3->isEnabled());
        EXPECT_TRUE(f.DBEdit3->isReadOnly());
        EXPECT_EQ(f.DBEdit3->text(), QStringLiteral("15.200"));
        EXPECT_NE(f.DBEdit3->palette().color(QPalette::Text), f.DBEdit3->palette().color(QPalette::Disabled, QPalette::Text));
        EXPECT_EQ(f.SpeedButton2->toolTip(), QStringLiteral("Estornar Tara"));
        sair();
    });
    QLocale::setDefault(QLocale::c());
}
