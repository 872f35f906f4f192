// The four search dialogs on a real database: the fifth generation's single-row pick, silent
// stop, quoted search text, ordering kept across searches and hidden ROWID; the second
// generation showing its rows; the first binding its search as a parameter; the multi-select
// dialog with ticks and the active-state filter.
#include "framework/db/markers.h"
#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/filter/pesquisaglobal.h"
#include "framework/filter/pesquisaglobal2.h"
#include "framework/filter/pesquisaglobal5.h"
#include "framework/filter/pesquisaglobal5report.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"
#include "support/test_forms_support.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString kSql5 = QStringLiteral(
    "SELECT codigo AS \"Código\", nome AS \"Nome\", CAST(ctid AS text) AS \"ROWID\", cidade AS \"Cidade\" "
    "FROM public.t_pesquisa");

class Pesquisa : public DatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        DatabaseTest::SetUpTestSuite();
        db->exec(QStringLiteral(
            "CREATE TABLE public.t_pesquisa (codigo integer PRIMARY KEY, nome varchar(40), cidade varchar(40), "
            "ativo integer NOT NULL);"
            "INSERT INTO public.t_pesquisa VALUES "
            "(101, 'JOÃO DA SILVA', 'Bauru', 1), (102, 'PEDRO SILVA', 'Assis', 1), (103, 'ANA D''AVILA', 'Marília', 1),"
            "(104, 'CARLOS LIMA', 'Bauru', 0), (105, 'MARIA SOUZA', 'Assis', 0)"));
    }

    // Runs `passos` while the dialog shows; the dialog's own result ends the modal call.
    template <class D>
    static ModalScript enquanto(std::function<void(D&)> passos)
    {
        return ModalScript([passos](QWidget& w) {
            auto& d = static_cast<D&>(w);
            ShowActive(d);
            passos(d);
            const int r = d.result();
            d.hide();
            return r;
        });
    }
    static void digitar(QLineEdit* e, const QString& texto)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, texto);
    }

    PromptScript prompts;
    ErrorCapture erros;
};

TEST_F(Pesquisa, FifthGenerationPicksTheOnlyRowAndStopsSilentlyOnTwo)
{
    TF_PesquisaGlobal5 d;
    int linhasAoParar = -1;
    bool visivelAoParar = false;
    auto script = enquanto<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5& p) {
        EXPECT_TRUE(p.Word_Search->hasFocus());
        EXPECT_FALSE(p.B_Localiza->isEnabled()) << "no search without a text";
        EXPECT_EQ(p.ComboBox1->currentText(), QStringLiteral("Nome"));
        EXPECT_EQ(p.ComboBox2->currentText(), QStringLiteral("Contendo"));
        digitar(p.Word_Search, QStringLiteral("silva"));
        QTest::keyClick(p.Word_Search, Qt::Key_Return);  // search, then the grid
        linhasAoParar = p.Query->RecordCount();
        visivelAoParar = p.isVisible();
        EXPECT_EQ(p.Query->RecNo(), 0);
        EXPECT_TRUE(p.DBGrid1->hasFocus());
        digitar(p.Word_Search, QStringLiteral("d'avila"));  // a quote in the text
        p.B_Localiza->click();
    });
    const QVariant v = d.Open(kSql5, 1, 2, 3, pgStyle::pgWordSearch, QStringLiteral("Código"));
    EXPECT_EQ(linhasAoParar, 2);
    EXPECT_TRUE(visivelAoParar) << "two rows: the dialog stays open";
    EXPECT_EQ(v.toInt(), 103);
    EXPECT_TRUE(prompts.records().isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(d.Query->Active());

    // The next use keeps the search text; Cancel returns nothing.
    auto script2 = enquanto<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5& p) {
        EXPECT_EQ(p.Word_Search->text(), QStringLiteral("d'avila"));
        EXPECT_EQ(p.Word_Search->selectedText(), QStringLiteral("d'avila"));
        QTest::keyClick(&p, Qt::Key_Escape);
    });
    EXPECT_TRUE(d.Open(kSql5, 1, 2, 3, pgStyle::pgWordSearch).isNull());
}

// A list that opens with one row (a truck's only open gate entry) is picked with one Enter.
TEST_F(Pesquisa, FifthGenerationOpeningOnASingleRowTakesItWithOneEnter)
{
    TF_PesquisaGlobal5 d;
    auto script = enquanto<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5& p) {
        ASSERT_EQ(p.Query->RecordCount(), 1);
        EXPECT_TRUE(p.DBGrid1->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(p.isVisible());
    });
    EXPECT_EQ(d.Open(kSql5 + QStringLiteral(" WHERE codigo = 103"), 1, 2, 3, pgStyle::pgWordSearch).toInt(), 103);
}

TEST_F(Pesquisa, FifthGenerationHidesRowidAndKeepsTheOrderingAcrossSearches)
{
    TF_PesquisaGlobal5 d;
    auto script = enquanto<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5& p) {
        const int rowid = p.DataSource1->ColumnOfField(QStringLiteral("ROWID"));
        ASSERT_GE(rowid, 0);
        EXPECT_TRUE(p.DBGrid1->isColumnHidden(rowid));
        EXPECT_EQ(p.ComboBox1->findText(QStringLiteral("ROWID")), -1);
        EXPECT_EQ(p.ComboBox1->count(), 3);
        // Ordered by the order field at first: 101 first.
        EXPECT_EQ(p.Query->ValueAt(0, 0).toInt(), 101);

        p.ComboBox1->setCurrentText(QStringLiteral("Cidade"));
        digitar(p.Word_Search, QStringLiteral("i"));
        p.B_Localiza->click();  // Assis, Marília, Assis: three rows
        EXPECT_EQ(p.Query->RecordCount(), 3);
        emit p.DBGrid1->TitleClicked(QStringLiteral("Nome"), 1);
        EXPECT_EQ(p.Query->ValueAt(0, 1).toString(), QStringLiteral("ANA D'AVILA"));
        EXPECT_TRUE(p.DBGrid1->isColumnHidden(rowid)) << "hidden after every opening";

        digitar(p.Word_Search, QStringLiteral("ASSIS"));
        p.B_Localiza->click();  // the condition is replaced, the ordering stays
        EXPECT_EQ(p.Query->RecordCount(), 2);
        EXPECT_EQ(p.Query->ValueAt(0, 1).toString(), QStringLiteral("MARIA SOUZA"));
        const QStringList texto = p.Query->SQL();
        EXPECT_EQ(std::count_if(texto.cbegin(), texto.cend(), [](const QString& l) { return l.startsWith(QStringLiteral("WHERE ")); }), 1)
            << texto.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(texto.last(), QStringLiteral("ORDER BY \"Nome\""));
        EXPECT_EQ(texto.at(texto.size() - 3), QStringLiteral("WHERE Upper(\"Cidade\") LIKE '%ASSIS%' "));

        // A number column in a case mode is searched as its text.
        p.ComboBox1->setCurrentText(QString::fromUtf8("Código"));
        digitar(p.Word_Search, QStringLiteral("10"));
        p.B_Localiza->click();
        EXPECT_EQ(p.Query->RecordCount(), 5);
        QTest::keyClick(p.DBGrid1, Qt::Key_Down);
        QTest::keyClick(p.DBGrid1, Qt::Key_Return);  // Enter in the grid: OK
    });
    // Still ordered by name: ANA, CARLOS, ...; the second row chosen.
    EXPECT_EQ(d.Open(kSql5, 1, 2, 3, pgStyle::pgWordSearch, QString::fromUtf8("Código")).toInt(), 104);
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(Pesquisa, FifthGenerationWithoutAColumnOrInPickStyle)
{
    TF_PesquisaGlobal5 d;
    QStringList antes;
    auto script = enquanto<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5& p) {
        antes = p.Query->SQL();
        p.ComboBox1->setCurrentIndex(-1);
        digitar(p.Word_Search, QStringLiteral("x"));
        p.B_Localiza->click();
        EXPECT_EQ(p.Query->SQL(), antes) << "nothing sent";
        EXPECT_TRUE(p.Query->Active());
    });
    d.Open(kSql5, 1, 2, 3, pgStyle::pgWordSearch);
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Selecione a coluna da pesquisa!")});
    EXPECT_TRUE(erros.errors.isEmpty());

    auto script2 = enquanto<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5& p) {
        EXPECT_TRUE(p.Panel1->isHidden());
        EXPECT_TRUE(p.B_Localiza->isHidden());
        EXPECT_FALSE(p.Pesquisar1->isEnabled());
        EXPECT_TRUE(p.DBGrid1->hasFocus());
        p.Query->Last();
        emit p.DBGrid1->doubleClicked(p.DataSource1->index(p.Query->RecNo(), 1));
    });
    EXPECT_EQ(d.Open(kSql5, 2, 2, 3, pgStyle::pgSingle, QString::fromUtf8("Código")).toString(),
              QStringLiteral("MARIA SOUZA"));
}

TEST_F(Pesquisa, SecondGenerationShowsTheRowsWithoutPicking)
{
    TF_PesquisaGlobal2 d;
    auto script = enquanto<TF_PesquisaGlobal2>([&](TF_PesquisaGlobal2& p) {
        EXPECT_EQ(p.ComboBox2->currentText(), QStringLiteral("Finalizado"));
        EXPECT_EQ(p.ComboBox1->itemText(2), QStringLiteral("ROWID")) << "offered here";
        EXPECT_FALSE(p.DBGrid1->isColumnHidden(2));
        digitar(p.Word_Search, QStringLiteral("lima"));
        p.B_Pesquisa->click();
        EXPECT_EQ(p.Query->RecordCount(), 1);
        EXPECT_TRUE(p.isVisible()) << "no automatic pick";
        p.RadioIdentico->setChecked(true);
        p.ComboBox2->setCurrentText(QStringLiteral(">"));
        p.ComboBox1->setCurrentIndex(0);
        digitar(p.Word_Search, QStringLiteral("103"));
        QTest::keyClick(&p, Qt::Key_F3);
        EXPECT_EQ(p.Query->RecordCount(), 2) << "compared as numbers";
        p.B_OK->click();
    });
    EXPECT_EQ(d.Open(kSql5, 2, 2, 3, pgStyle::pgWordSearch).toString(), QStringLiteral("CARLOS LIMA"));
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(Pesquisa, FirstGenerationBindsTheSearchAndKeepsTheRow)
{
    TF_PesquisaGlobal d;
    d.Query->SetSQL(QStringLiteral("SELECT codigo AS \"Código\", nome AS \"Nome\" FROM public.t_pesquisa "
                                   "WHERE upper(nome) LIKE :WordSearch ORDER BY codigo"));
    d.ResultField = 2;
    d.WordSearch = true;
    auto script = enquanto<TF_PesquisaGlobal>([&](TF_PesquisaGlobal& p) {
        EXPECT_EQ(p.Query->Param(QStringLiteral("WordSearch")).toString(), QStringLiteral("%%"));
        EXPECT_EQ(p.Query->RecordCount(), 5) << "an empty text matches every row";
        EXPECT_TRUE(p.Word_Search->hasFocus());
        digitar(p.Word_Search, QStringLiteral(" silva' "));
        p.B_Pesquisa->click();
        EXPECT_EQ(p.Query->Param(QStringLiteral("WordSearch")).toString(), QStringLiteral("%SILVA'%"));
        EXPECT_EQ(p.Query->RecordCount(), 0) << "the quote is part of the value, not of the text";
        p.RadioButton3->setChecked(true);
        digitar(p.Word_Search, QStringLiteral("silva"));
        QTest::keyClick(p.Word_Search, Qt::Key_Return);
        EXPECT_EQ(p.Query->RecordCount(), 2);
        emit p.DBGrid1->TitleClicked(QStringLiteral("Nome"), 1);  // ascending by name
        emit p.DBGrid1->TitleClicked(QStringLiteral("Nome"), 1);  // descending
        EXPECT_EQ(p.Query->AsString(QStringLiteral("Nome")), QStringLiteral("PEDRO SILVA"));
        p.B_OK->click();
    });
    EXPECT_EQ(d.Open().toString(), QStringLiteral("PEDRO SILVA"));
    EXPECT_EQ(d.GetResults(1).toInt(), 102);
    EXPECT_EQ(d.GetResults(2).toString(), QStringLiteral("PEDRO SILVA"));
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(Pesquisa, MultiSelectTicksAndActiveFilter)
{
    TF_PesquisaGlobal5Report d;
    const QString sql = QStringLiteral(
        "SELECT 0 AS \"SEL\", codigo AS \"CODIGO\", nome AS \"NOME\", cidade AS \"CIDADE\", ativo AS \"ATIVO\" "
        "FROM public.t_pesquisa ORDER BY codigo");
    d.parametrosPesquisa.Sql = sql;
    d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    auto script = enquanto<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report& p) {
        EXPECT_TRUE(p.pnlAtivo->isVisible());
        EXPECT_TRUE(p.pnlMultiplasSelecao->isVisible());
        EXPECT_TRUE(p.chkAtivos->isChecked());
        EXPECT_FALSE(p.chkInativos->isChecked());
        EXPECT_EQ(p.ComboBox1->findText(QStringLiteral("SEL")), -1);
        EXPECT_EQ(p.ComboBox1->findText(QStringLiteral("ATIVO")), -1);
        EXPECT_EQ(p.ComboBox1->currentText(), QStringLiteral("NOME"));
        EXPECT_FALSE(p.DBGrid1->isColumnHidden(p.grdColunSelecionado));
        EXPECT_TRUE(p.DBGrid1->isColumnHidden(p.grdAtivo()));
        EXPECT_EQ(p.Query->RecordCount(), 3) << "the first search lists the active rows";
        // Tick the first and the third row, and invert twice.
        p.DataSource1->setData(p.DataSource1->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        p.DataSource1->setData(p.DataSource1->index(2, 0), Qt::Checked, Qt::CheckStateRole);
        p.Query->MoveTo(1);
        p.b_InverterSelecao->click();
        EXPECT_EQ(p.DataSource1->data(p.DataSource1->index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        EXPECT_EQ(p.Query->RecNo(), 1) << "back on the remembered row";
        p.b_InverterSelecao->click();
        p.B_OK->click();
    });
    const std::unique_ptr<QStringList> lista = d.Open();
    ASSERT_TRUE(lista);
    EXPECT_EQ(*lista, (QStringList{QStringLiteral("101"), QStringLiteral("103")}));
    EXPECT_TRUE(d.parametrosPesquisa.Sql.isEmpty()) << "parameters reset after a pick";
    EXPECT_EQ(d.parametrosPesquisa.DefaultOperator.toInt(), 3);

    // Inactive rows only, drawn in red; a single row is picked unticked.
    d.parametrosPesquisa.Sql = sql;
    d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    int inativas = -1;
    auto script2 = enquanto<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report& p) {
        p.chkInativos->setChecked(true);
        EXPECT_EQ(p.Query->RecordCount(), 5);
        p.chkAtivos->setChecked(false);
        inativas = p.Query->RecordCount();
        for (int r = 0; r < p.Query->RecordCount(); ++r)
            EXPECT_EQ(p.DBGrid1->ColorsOfRow(r).text, QColor(Qt::red)) << r;
        p.chkInativos->setChecked(false);  // neither: the user is told, nothing searched
        EXPECT_EQ(p.Query->RecordCount(), 2);
        p.chkInativos->setChecked(true);
        digitar(p.Word_Search, QStringLiteral("lima"));
        p.B_Localiza->click();  // one row: picked at once
    });
    const std::unique_ptr<QStringList> uma = d.Open();
    EXPECT_EQ(inativas, 2);
    ASSERT_TRUE(uma);
    EXPECT_EQ(*uma, QStringList{QStringLiteral("104")});
    EXPECT_EQ(prompts.texts(), QStringList{QString::fromUtf8("Informe uma das situações, \"Ativo\" ou \"Inativo\" !")});
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(Pesquisa, MultiSelectFindsTheActiveColumnByNameAndFailsQuietly)
{
    TF_PesquisaGlobal5Report d;
    // A column named INATIVO_DESDE makes the dialog look for ATIVO.
    d.parametrosPesquisa.Sql = QStringLiteral(
        "SELECT codigo AS \"CODIGO\", nome AS \"NOME\", NULL AS \"INATIVO_DESDE\", ativo AS \"ATIVO\" "
        "FROM public.t_pesquisa");
    d.parametrosPesquisa.DefaultField = 2;
    auto script = enquanto<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report& p) {
        EXPECT_EQ(p.CampoAtivo(), QStringLiteral("ATIVO"));
        EXPECT_TRUE(p.pnlAtivo->isVisible());
        EXPECT_FALSE(p.pnlMultiplasSelecao->isVisible());
        EXPECT_TRUE(p.DBGrid1->isColumnHidden(p.grdColunSelecionado));
        EXPECT_EQ(p.DBGrid1->ColorsOfRow(0).text, QColor(Qt::black));
        p.Query->MoveTo(1);
        p.B_OK->click();
    });
    const std::unique_ptr<QStringList> lista = d.Open();
    ASSERT_TRUE(lista);
    EXPECT_EQ(*lista, QStringList{QStringLiteral("102")});

    // A statement the server refuses: nothing shown, nothing returned, parameters reset.
    d.parametrosPesquisa.Sql = QStringLiteral("SELECT nada FROM public.nao_existe");
    ModalScript nunca([](QWidget&) { ADD_FAILURE() << "shown"; return 0; });
    EXPECT_FALSE(d.Open());
    EXPECT_TRUE(d.parametrosPesquisa.Sql.isEmpty());
    EXPECT_TRUE(erros.errors.isEmpty());
}

} // namespace
