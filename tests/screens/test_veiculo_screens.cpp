// Screenshots of the vehicle identification on the demo data, for docs/: the detail form
// after the look-up of a registered plate, and the gate-entry search of that plate. Taken only
// when BALANCAO_SCREENSHOTS names a folder (run under xvfb-run with the xcb platform).
#include "framework/db/query.h"
#include "framework/filter/pesquisaglobal5.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "screens/balanca.h"
#include "screens/balancadetalhe.h"
#include "screens/balancalookup.h"
#include "support/test_forms_support.h"
#include "support/testdb.h"
#include "weighing/maintable.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// Drives the weighing list and the two windows opened from it in one nested run. The click on
// B_Novo opens the detail form, and the script's callback fills it in there; btnControleVeiculo,
// clicked inside that callback, brings up the search, so the same callback runs again for it
// before the first call ends. The row count of the search leaves the callback through
// linhasPesquisa and is checked once both windows are done.
TEST(VeiculoScreens, LookUpAndGateEntrySearch)
{
    const QString pasta = qEnvironmentVariable("BALANCAO_SCREENSHOTS");
    // Tested before the database is created, so an ordinary run pays nothing for this test.
    if (pasta.isEmpty())
        GTEST_SKIP() << "BALANCAO_SCREENSHOTS not set";
    TestDatabase db(QStringLiteral("veiculo_screens"), TestDatabase::Template::Demo);
    db.exec(QStringLiteral("SELECT zanto_demo.atualizar_datas(); CALL pkg_zanto.set_empresa(1);"
                           "SET zanto.formato_data = 'DD/MM/YYYY HH24:MI'"));
    PromptScript quieto;
    TF_Balanca lista;
    lista.show();
    QApplication::setActiveWindow(&lista);
    QTest::qWait(200);
    lista.DBLookupComboBox2->SetKeyValue(1);  // EXPEDIÇÃO DE CARNES
    lista.B_Localiza->click();
    int linhasPesquisa = 0;
    ModalScript script([&](QWidget& w) {
        // The search has to be recognised first: any other window is cast to the detail form
        // without a check.
        if (auto* p = qobject_cast<TF_PesquisaGlobal5*>(&w)) {
            p->resize(640, 260);
            ShowActive(*p);
            QTest::qWait(300);
            linhasPesquisa = p->Query->RecordCount();
            EXPECT_TRUE(p->grab().save(QDir(pasta).filePath(QStringLiteral("pesquisa-controle-veiculo.png"))));
            p->hide();
            return int(QDialog::Rejected);
        }
        auto& f = static_cast<TF_BalancaDetalhe&>(w);
        ShowActive(f);
        f.cmbUF->setFocus();
        f.cmbUF->setCurrentIndex(f.cmbUF->findText(QStringLiteral("SP")));
        f.DBEdit1->setFocus();
        QTest::keyClicks(f.DBEdit1, QStringLiteral("qrs 4321"));
        // Tab takes the focus off the plate, and the tare is expected in MainTable straight after
        // it. The state is chosen beforehand, so plate and state are both in place by then.
        QTest::keyClick(f.DBEdit1, Qt::Key_Tab);
        EXPECT_EQ(f.MainTable->AsFloat(QStringLiteral("TARA_VEICULO")), 15500);
        QTest::qWait(300);
        EXPECT_TRUE(f.grab().save(QDir(pasta).filePath(QStringLiteral("detalhe-veiculo.png"))));
        f.btnControleVeiculo->click();
        quieto.answer(PromptAnswer::No);
        f.B_Sair->click();
        return 0;
    });
    lista.B_Novo->click();
    EXPECT_EQ(linhasPesquisa, 2);
}
