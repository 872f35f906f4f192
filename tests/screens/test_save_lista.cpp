// The weighing list and its detail form together: "&Novo" opens the weighing detail form, the
// list's save checks refuse a negative net weight, a corrected weighing is saved in one
// transaction and listed under "Fechadas".
#include "framework/db/query.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"
#include "screens/balanca.h"
#include "screens/balancadetalhe.h"
#include "screens/balancalookup.h"
#include "session/preferencias.h"
#include "support/alterarnalista.h"
#include "support/testdb.h"
#include "support/toledo.h"
#include "weighing/balancarules.h"
#include "weighing/maintable.h"

#include "support/test_forms_support.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace MainTableField;

const char* kDados = R"sql(
DELETE FROM zanto_ven.item_pedido; DELETE FROM zanto_ven.pedido; DELETE FROM zanto_ven.romaneio;
DELETE FROM zanto_pec.pesagem_item; DELETE FROM zanto_pec.pesagem; DELETE FROM zanto_pec.categoria_pesagem_usuario;
DELETE FROM zanto_pec.categoria_pesagem; DELETE FROM zanto_ven.parametros; DELETE FROM zanto_pec.parametros;
DELETE FROM zanto.config_zanto; DELETE FROM zanto.permissao_tela;
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Um') ON CONFLICT (codigo_empresa) DO NOTHING;
INSERT INTO zanto_pec.parametros (codigo_empresa, balanca) VALUES (1, 'toledo');
INSERT INTO zanto.config_zanto (id_config, layout_ticket_balancao, utiliza_validacao_carga_exped) VALUES (1, 'LAYOUT_A', 0);
INSERT INTO zanto_pec.categoria_pesagem (id_categoria_pesagem, descricao, confere_faturamento) VALUES (30, 'Diversos', 0);
INSERT INTO zanto_pec.categoria_pesagem_usuario (id_categoria_pesagem, usuario, permite_estornar_peso_balancao)
  VALUES (30, session_user, 1);
CALL pkg_zanto.set_empresa(1);
)sql";

class ListaEDetalhe : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db->exec(QString::fromUtf8(kDados));
    }
};

} // namespace

TEST_F(ListaEDetalhe, NovoWeighsSavesThroughTheListsChecksAndListsItAsClosed)
{
    auto list = std::make_unique<TF_Balanca>();
    ShowActive(*list);
    list->DBLookupComboBox2->SetKeyValue(30);
    list->B_Localiza->click();
    PromptScript prompts;
    QStringList recusas;
    bool fechou = false;
    ModalScript modal([&](QWidget& w) {
        auto* d = qobject_cast<TF_BalancaDetalhe*>(&w);
        if (!d)
            return 0;
        ShowActive(w);
        d->DBEdit1->setFocus();
        QTest::keyClicks(d->DBEdit1, QStringLiteral("abc-1234"));
        PesoEstavelNaBalanca(d->Captura(), 9000);
        d->SpeedButton2->click();
        PesoEstavelNaBalanca(d->Captura(), 8000);
        d->SpeedButton1->click();
        prompts.clear();
        d->B_Grava->click();  // gross below the tare
        recusas = prompts.texts();
        EXPECT_TRUE(w.isVisible());
        d->SpeedButton1->click();  // reversed (the user may reverse)
        EXPECT_EQ(list->MainTable->AsFloat(PesoBruto), 0);
        PesoEstavelNaBalanca(d->Captura(), 30000);
        d->SpeedButton1->click();
        prompts.clear();
        d->B_Grava->click();
        fechou = !w.isVisible();
        EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
        return 0;
    });
    list->B_Novo->click();
    ASSERT_EQ(modal.shown(), QList<QString>{QStringLiteral("F_BalancaDetalhe")});
    EXPECT_EQ(recusas, QStringList{QStringLiteral("Operação não permitida! O Peso líquido não pode ser menor que zero! Verifique!")});
    EXPECT_TRUE(fechou);
    EXPECT_EQ(db->value(QStringLiteral("SELECT concat_ws('|', placa, peso_bruto, tara, peso_liquido) FROM zanto_pec.pesagem"))
                  .toString(),
              QStringLiteral("ABC1234|30000.000|9000.000|21000.000"));
    EXPECT_EQ(list->PageControl1->currentIndex(), 1);  // "Fechadas"
    EXPECT_EQ(list->MainTable->RecordCount(), 1);
    EXPECT_EQ(list->MainTable->AsString(Placa), QStringLiteral("ABC1234"));
}

// Closing weighing 13 while 15 is listed first on "Fechadas", and taking only the tare of 14
// while 16 is listed first on "Pendentes": after each save the list shows the tab that holds
// the weighing just saved, with that weighing current (a ticket printed next is its own).
TEST_F(ListaEDetalhe, AfterASaveTheListShowsTheWeighingsTabWithItCurrent)
{
    db->exec(QStringLiteral(
        "INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, tara, peso_liquido, id_categoria_pesagem,"
        "    codigo_empresa, data_criacao, cancelado) VALUES"
        "  (13, 'TRK0013', 0, 9000, -9000, 30, 1, CURRENT_DATE, 0),"
        "  (14, 'TRK0014', 0, 0, 0, 30, 1, CURRENT_DATE, 0),"
        "  (15, 'TRK0015', 31000, 9500, 21500, 30, 1, CURRENT_DATE, 0),"
        "  (16, 'TRK0016', 0, 8000, -8000, 30, 1, CURRENT_DATE, 0)"));
    auto list = std::make_unique<TF_Balanca>();
    ShowActive(*list);
    list->DBLookupComboBox2->SetKeyValue(30);
    list->B_Localiza->click();
    ASSERT_EQ(list->MainTable->AsInteger(NumeroPesagem), 16);  // the list's first row
    // A tare alone is no net weight: the stored -8 000 is not shown.
    auto liquido = [&](BandedGrid* grade) {
        const QModelIndex i = grade->model()->index(list->MainTable->RecNo(), grade->ColumnOfField(Liquido));
        return grade->model()->data(i).toString();
    };
    EXPECT_EQ(liquido(list->cxGridDBPendentes), QString());

    PromptScript prompts;
    auto atual = [&] {
        const int linha = list->GradeDaAba(list->AbaAtiva())->currentIndex().row();
        return std::make_pair(list->MainTable->AsInteger(NumeroPesagem), linha == list->MainTable->RecNo());
    };

    AlterarNaLista(*list, 13, [](TF_BalancaDetalhe& d) {
        PesoEstavelNaBalanca(d.Captura(), 30000);
        d.SpeedButton1->click();
        d.B_Grava->click();
    });
    EXPECT_EQ(list->AbaAtiva(), AbaBalanca::Fechadas);
    EXPECT_EQ(atual(), std::make_pair(qlonglong(13), true));
    EXPECT_TRUE(list->SpeedButton11->isEnabled());  // the ticket of 13: net 21 000
    EXPECT_FALSE(liquido(list->cxGridDBFechadas).isEmpty());

    list->SetAbaAtiva(AbaBalanca::Pendentes);
    list->B_Localiza->click();
    AlterarNaLista(*list, 14, [](TF_BalancaDetalhe& d) {
        PesoEstavelNaBalanca(d.Captura(), 8500);
        d.SpeedButton2->click();
        d.B_Grava->click();
    });
    EXPECT_EQ(list->AbaAtiva(), AbaBalanca::Pendentes);
    EXPECT_EQ(atual(), std::make_pair(qlonglong(14), true));
    EXPECT_EQ(db->value(QStringLiteral("SELECT tara FROM zanto_pec.pesagem WHERE id_pesagem = 14")).toDouble(), 8500);

    // Opened and left without a change: still the same weighing.
    AlterarNaLista(*list, 14, [](TF_BalancaDetalhe& d) { d.B_Sair->click(); });
    EXPECT_EQ(list->AbaAtiva(), AbaBalanca::Pendentes);
    EXPECT_EQ(atual(), std::make_pair(qlonglong(14), true));
}

// 400 pending weighings: the one changed is far down the list, past its first pages. After the
// save the list reads its first page again, then the rows down to that weighing, which is
// current and shown; the rows after it are read as the grid scrolls, not all at once.
TEST_F(ListaEDetalhe, AfterASaveFarDownTheListItsPageIsReadAndItStaysCurrent)
{
    db->exec(QStringLiteral(
        "INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, tara, peso_liquido, id_categoria_pesagem,"
        "    codigo_empresa, data_criacao, cancelado)"
        " SELECT n, 'FAR' || n, 0, 0, 0, 30, 1, CURRENT_DATE, 0 FROM generate_series(1001, 1400) n"));
    auto list = std::make_unique<TF_Balanca>();
    ShowActive(*list);
    list->DBLookupComboBox2->SetKeyValue(30);
    list->B_Localiza->click();
    ASSERT_TRUE(list->MainTable->Paged());
    EXPECT_EQ(list->MainTable->RecordCount(), MainTablePageRows);
    EXPECT_EQ(list->MainTable->WindowRows(), 400);

    ASSERT_TRUE(list->MainTable->Locate(NumeroPesagem, 1160));
    ASSERT_EQ(list->MainTable->RecNo(), 240);
    PromptScript prompts;
    ModalScript modal([&](QWidget& w) {
        if (auto* d = qobject_cast<TF_BalancaDetalhe*>(&w)) {
            ShowActive(w);
            PesoEstavelNaBalanca(d->Captura(), 8500);
            d->SpeedButton2->click();
            d->B_Grava->click();
        }
        return 0;
    });
    list->B_Altera->click();
    EXPECT_EQ(db->value(QStringLiteral("SELECT tara FROM zanto_pec.pesagem WHERE id_pesagem = 1160")).toDouble(), 8500);
    EXPECT_EQ(list->AbaAtiva(), AbaBalanca::Pendentes);
    EXPECT_EQ(list->MainTable->AsInteger(NumeroPesagem), 1160);
    EXPECT_EQ(list->MainTable->RecNo(), 240);
    EXPECT_LT(list->MainTable->RecordCount(), 400);  // read down to it (and a page the grid asked for)
    EXPECT_EQ(list->cxGridDBPendentes->currentIndex().row(), 240);
    EXPECT_TRUE(list->MainTable->CanFetchMore());
}

// The tab a weighing belongs to, and when it has a net weight at all.
TEST(RegrasDaLista, TabAndNetWeightOfHalfDoneWeighings)
{
    struct Caso {
        double bruto, parcial, tara;
        int cancelado;
        AbaBalanca aba;
        bool liquido;
    };
    const Caso casos[] = {
        {0, 0, 0, 0, AbaBalanca::Pendentes, false},
        {0, 0, 15200, 0, AbaBalanca::Pendentes, false},     // tare only: no net (not -15 200)
        {30000, 0, 0, 0, AbaBalanca::Pendentes, false},     // gross only: not closed
        {0, 21000, 9000, 0, AbaBalanca::Pendentes, true},   // two-stage after the first location
        {30000, 21000, 9000, 0, AbaBalanca::Fechadas, true},
        {30000, 0, 9000, 0, AbaBalanca::Fechadas, true},
        {30000, 0, 9000, 1, AbaBalanca::Canceladas, true},
        {0, 0, 9000, 1, AbaBalanca::Canceladas, false},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(AbaDaPesagem(c.bruto, c.tara, c.cancelado), c.aba) << c.bruto << '/' << c.tara << '/' << c.cancelado;
        EXPECT_EQ(LiquidoExiste(c.bruto, c.parcial, c.tara), c.liquido) << c.bruto << '/' << c.parcial << '/' << c.tara;
    }
}

// With the station's automatic ticket on, closing a weighing prints its ticket at once (the
// printer is asked as for "Imprimir &Ticket"); taking only a tare prints nothing.
TEST_F(ListaEDetalhe, AStationWithTheAutomaticTicketPrintsWhenAWeighingCloses)
{
    QTemporaryDir pasta;
    qputenv("BALANCAO_PREFERENCIAS", pasta.filePath(QStringLiteral("estacao.ini")).toUtf8());
    preferencias::DefinirTicketAutomatico(true);
    db->exec(QStringLiteral(
        "INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, tara, peso_liquido, id_categoria_pesagem,"
        "    codigo_empresa, data_criacao, cancelado) VALUES"
        "  (13, 'TRK0013', 0, 9000, 0, 30, 1, CURRENT_DATE, 0),"
        "  (14, 'TRK0014', 0, 0, 0, 30, 1, CURRENT_DATE, 0)"));
    auto list = std::make_unique<TF_Balanca>();
    ShowActive(*list);
    list->DBLookupComboBox2->SetKeyValue(30);
    list->B_Localiza->click();
    PromptScript prompts;
    auto alterar = [&](int numero, double peso, bool bruto) {
        EXPECT_TRUE(list->MainTable->Locate(NumeroPesagem, numero));
        ModalScript modal([&](QWidget& w) {
            if (auto* d = qobject_cast<TF_BalancaDetalhe*>(&w)) {
                ShowActive(w);
                PesoEstavelNaBalanca(d->Captura(), peso);
                (bruto ? d->SpeedButton1 : d->SpeedButton2)->click();
                d->B_Grava->click();
            }
            return int(QDialog::Rejected);  // the printer dialog: nothing printed
        });
        list->B_Altera->click();
        return modal.shown();
    };
    EXPECT_EQ(alterar(14, 8000, false), QList<QString>{QStringLiteral("F_BalancaDetalhe")});
    EXPECT_EQ(alterar(13, 30000, true),
              (QList<QString>{QStringLiteral("F_BalancaDetalhe"), QStringLiteral("TextPrintDialog")}));
    EXPECT_EQ(list->MainTable->AsInteger(NumeroPesagem), 13);
    // Reopened and saved again: already closed, no second ticket.
    list->SetAbaAtiva(AbaBalanca::Fechadas);
    list->B_Localiza->click();
    EXPECT_TRUE(list->MainTable->Locate(NumeroPesagem, 13));
    ModalScript modal([&](QWidget& w) {
        if (auto* d = qobject_cast<TF_BalancaDetalhe*>(&w))
            d->B_Sair->click();
        return int(QDialog::Rejected);
    });
    list->B_Altera->click();
    EXPECT_EQ(modal.shown(), QList<QString>{QStringLiteral("F_BalancaDetalhe")});
    qputenv("BALANCAO_PREFERENCIAS", "");
}
