// The weighing list and its detail form together: "&Novo" opens the weighing detail form, the
// list's save checks refuse a negative net weight, a corrected weighing is saved in one
// transaction and listed under "Fechadas".
#include "framework/db/query.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "screens/balanca.h"
#include "screens/balancadetalhe.h"
#include "screens/balancalookup.h"
#include "support/testdb.h"
#include "support/toledo.h"
#include "weighing/maintable.h"

#include "support/test_forms_support.h"

#include <QLineEdit>
#include <QTabWidget>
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
