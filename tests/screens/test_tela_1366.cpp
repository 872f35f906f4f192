// The operator's screens on the smallest screen of a plant office, 1366 x 768 (ctest runs this
// suite on such a screen; on any other it skips itself): the weighing list, the detail form
// of each demo category and with every panel shown, and the two-stage form keep inside the
// screen, no control is cut by its panel or squashed below the height its text needs, and the
// item grid shows several rows. With BALANCAO_SCREENSHOT_DIR set, each is saved there as a
// picture.
#include "framework/db/query.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"
#include "screens/balanca.h"
#include "screens/balancadetalhe.h"
#include "screens/balancalookup.h"
#include "support/test_forms_support.h"
#include "support/testdb.h"
#include "weighing/detalherules.h"
#include "weighing/maintable.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace MainTableField;

class Tela1366x768 : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = new TestDatabase(QStringLiteral("tela_1366"), TestDatabase::Template::Demo);
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        const QSize tela = QGuiApplication::primaryScreen()->size();
        if (tela != QSize(1366, 768))
            GTEST_SKIP() << "a 1366 x 768 screen is needed (ctest's Screens.FitOn1366x768 runs these)";
        db->exec(QStringLiteral("SELECT zanto_demo.atualizar_datas(); CALL pkg_zanto.set_empresa(1)"));
        // Pictures for the README show the numbers as the plant reads them.
        if (!qEnvironmentVariableIsEmpty("BALANCAO_SCREENSHOT_DIR"))
            QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Every control shown lies inside the window and inside each panel that holds it, and a
    // field is never lower than its text needs.
    static void conferir(QWidget& janela, const char* nome)
    {
        SCOPED_TRACE(nome);
        QApplication::processEvents();
        const QRect tela = janela.screen()->availableGeometry();
        EXPECT_LE(janela.width(), tela.width());
        EXPECT_LE(janela.height() + detalhe::kMolduraJanela, tela.height());
        EXPECT_TRUE(tela.contains(janela.frameGeometry()))
            << janela.frameGeometry().x() << "," << janela.frameGeometry().y() << " "
            << janela.frameGeometry().width() << "x" << janela.frameGeometry().height();
        int conferidos = 0;
        for (QWidget* w : janela.findChildren<QWidget*>()) {
            if (!w->isVisible() || w->isWindow())
                continue;
            const bool campo = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                               qobject_cast<QAbstractSpinBox*>(w);
            const bool controle = campo || qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                                  qobject_cast<QPlainTextEdit*>(w) ||
                                  (qobject_cast<QLabel*>(w) && !static_cast<QLabel*>(w)->text().isEmpty());
            if (!controle || (campo && qobject_cast<QComboBox*>(w->parentWidget())))
                continue;
            // Inner parts of composite controls (a spin box's edit, a view's viewport) belong to them.
            if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QAbstractItemView*>(w->parentWidget()))
                continue;
            ++conferidos;
            const QString quem = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) +
                                                                 QStringLiteral(" \"") +
                                                                 (qobject_cast<QLabel*>(w) ? static_cast<QLabel*>(w)->text()
                                                                                          : QString()) +
                                                                 QLatin1Char('"')
                                                           : w->objectName();
            for (QWidget* pai = w->parentWidget(); pai; pai = pai->parentWidget()) {
                const QRect dentro(w->mapTo(pai, QPoint(0, 0)), w->size());
                EXPECT_TRUE(pai->rect().contains(dentro))
                    << quem.toStdString() << " is cut by " << pai->objectName().toStdString() << " ("
                    << pai->metaObject()->className() << ")";
                if (pai == &janela)
                    break;
            }
            if (campo) {
                EXPECT_GE(w->height(), w->minimumSizeHint().height()) << quem.toStdString() << " is squashed";
            } else if (auto* rotulo = qobject_cast<QLabel*>(w);
                       rotulo && w->objectName().isEmpty() && !rotulo->wordWrap()) {
                EXPECT_GE(w->width(), w->minimumSizeHint().width()) << quem.toStdString() << " is cut";
            }
        }
        EXPECT_GT(conferidos, 10);
        const QString pasta = qEnvironmentVariable("BALANCAO_SCREENSHOT_DIR");
        if (!pasta.isEmpty())
            janela.grab().save(QDir(pasta).filePath(QString::fromLatin1(nome) + QStringLiteral("-1366x768.png")));
    }

    std::unique_ptr<TF_Balanca> lista(int categoria, int aba)
    {
        auto l = std::make_unique<TF_Balanca>();
        ShowActive(*l);
        l->DBLookupComboBox2->SetKeyValue(categoria);
        l->PageControl1->setCurrentIndex(aba);
        l->B_Localiza->click();
        return l;
    }

    static TestDatabase* db;
    PromptScript prompts;
};

TestDatabase* Tela1366x768::db = nullptr;

} // namespace

TEST_F(Tela1366x768, TheListFits)
{
    auto l = lista(1, 1);
    ASSERT_GT(l->MainTable->RecordCount(), 0);
    conferir(*l, "lista");
}

// Every demo category as a plant has them: meat expedition (registered tare, loaded weight,
// check-weighing, item grid), grain reception (classification fields), animal reception
// (control document), sundry weighings (no details); and a category that shows every panel
// at once. The item grid always shows several rows.
TEST_F(Tela1366x768, TheDetailFormFitsInEachCategoryAndWithEveryPanel)
{
    struct Caso {
        const char* nome;
        int categoria;
        int pesagem;
        QStringList paineis;  // shown
    };
    const QString itens = QStringLiteral("pnlItemPesagem"), graos = QStringLiteral("pnlDadosClassificacaoGraos"),
                  documento = QStringLiteral("pnlDocumentoControle"), tara = QStringLiteral("PnlTaraVeiculo");
    const auto abrir = [&](const Caso& c) {
        SCOPED_TRACE(c.nome);
        auto l = lista(c.categoria, 0);
        ASSERT_TRUE(l->MainTable->Locate(NumeroPesagem, c.pesagem));
        bool visto = false;
        ModalScript modal([&](QWidget& w) {
            auto* d = qobject_cast<TF_BalancaDetalhe*>(&w);
            if (!d)
                return int(QDialog::Rejected);
            ShowActive(w);
            for (const QString& nome : c.paineis) {
                QWidget* painel = d->findChild<QWidget*>(nome);
                EXPECT_TRUE(painel && painel->isVisible()) << nome.toStdString();
            }
            if (d->grdPesagens->isVisible()) {
                const int linhas = d->grdPesagens->viewport()->height() / d->grdPesagens->verticalHeader()->defaultSectionSize();
                EXPECT_GE(linhas, detalhe::kLinhasItensVisiveis);
            }
            conferir(w, c.nome);
            visto = true;
            prompts.answer(PromptAnswer::No);
            d->B_Sair->click();
            return int(QDialog::Rejected);
        });
        l->B_Altera->click();
        EXPECT_TRUE(visto);
    };
    abrir({"detalhe-carnes", 1, 7, {tara, itens}});
    abrir({"detalhe-graos", 2, 12, {graos}});
    abrir({"detalhe-documento", 4, 17, {documento}});
    abrir({"detalhe-diversos", 5, 63, {}});

    // Every panel: the meat expedition that also classifies grain, takes a control document
    // and check-weighs both weights; weighing 4 has three items.
    const QString flags = QStringLiteral("informa_classificacao_graos, informa_doc_controle, conferir_tara");
    db->exec(QStringLiteral("UPDATE zanto_pec.categoria_pesagem SET (%1) = (1, 1, 1) WHERE id_categoria_pesagem = 1").arg(flags));
    abrir({"detalhe", 1, 4, {tara, QStringLiteral("pnlDadosAdicionais"), graos, documento, itens}});
    db->exec(QStringLiteral("UPDATE zanto_pec.categoria_pesagem SET (%1) = (0, 0, 0) WHERE id_categoria_pesagem = 1").arg(flags));
}

TEST_F(Tela1366x768, TheTwoStageFormFits)
{
    Query categoria;
    categoria.SetSQL(QStringLiteral("SELECT id_categoria_pesagem FROM zanto_pec.categoria_pesagem "
                                    "WHERE pesagem_local_embarque = 1 ORDER BY 1 LIMIT 1"));
    categoria.Open();
    ASSERT_FALSE(categoria.IsEmpty());
    auto l = lista(int(categoria.AsInteger(QStringLiteral("id_categoria_pesagem"))), 0);
    ASSERT_GT(l->MainTable->RecordCount(), 0);
    bool visto = false;
    ModalScript modal([&](QWidget& w) {
        if (w.objectName() != QLatin1String("F_BalancaDetalheLocalEmbarque"))
            return int(QDialog::Rejected);
        ShowActive(w);
        conferir(w, "detalhe-local-embarque");
        visto = true;
        prompts.answer(PromptAnswer::No);
        w.close();
        return int(QDialog::Rejected);
    });
    l->B_Altera->click();
    EXPECT_TRUE(visto);
}
