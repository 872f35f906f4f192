// The weighing list on the real database: what showing lists, the search by company,
// category, days and tab, creation, deletion and cancellation, the actions each tab and row
// allow, the rows' colours and the export of the list.
#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/export/export.h"
#include "framework/filter/filtroglobal2.h"
#include "framework/forms/detailgrid.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"
#include "screens/balanca.h"
#include "screens/balancadetalhelocalembarque.h"
#include "screens/balancalookup.h"
#include "support/testdb.h"
#include "session/preferencias.h"
#include "weighing/balancarules.h"
#include "weighing/maintable.h"

#include "support/test_forms_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QToolButton>
#include <QLineEdit>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QFileDialog>
#include <QTabWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "framework/widgets/dateedit.h"

namespace {

using namespace MainTableField;

// Company 1 (scale model "toledo") and 2 ("filizola"); category 10 is compared with its
// loading lists and controls partial weighings, 20 is not. Creation days are relative to the
// server's day d: the list shows d-7 to d.
const char* kData = R"sql(
DELETE FROM zanto_ven.item_pedido; DELETE FROM zanto_ven.pedido; DELETE FROM zanto_ven.romaneio;
DELETE FROM zanto_ven.recepcao_produto; DELETE FROM zanto_mat.nota_saida;
DELETE FROM zanto_pec.pesagem_item; DELETE FROM zanto_pec.pesagem; DELETE FROM zanto_pec.controle_veiculo;
DELETE FROM zanto_pec.pesagem_origem_peso;
DELETE FROM zanto_fro.equipamento; DELETE FROM zanto_pec.categoria_pesagem_usuario; DELETE FROM zanto_pec.categoria_pesagem;
DELETE FROM zanto_ven.parametros; DELETE FROM zanto_pec.parametros; DELETE FROM zanto.config_zanto;
DELETE FROM zanto.permissao_tela;
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Um'), (2, 'Dois')
  ON CONFLICT (codigo_empresa) DO NOTHING;
INSERT INTO zanto_pec.parametros (codigo_empresa, balanca) VALUES (1, 'toledo'), (2, 'filizola');
INSERT INTO zanto_pec.categoria_pesagem (id_categoria_pesagem, descricao, confere_faturamento, utiliza_ctrl_pesagem_parcial,
    pesagem_local_embarque) VALUES (10, 'Expedição', 1, 1, 0), (20, 'Grãos', 0, 0, 1);
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, tara, peso_liquido, id_categoria_pesagem, codigo_empresa,
    data_criacao, cancelado) VALUES
  (1, 'AAA0001', 30000, 10000, 20000, 10, 1, CURRENT_DATE - 1, 0),
  (2, 'AAA0002', 30000, 10000, 20000, 10, 1, CURRENT_DATE - 1, 0),
  (3, 'AAA0003', 30000, 10000, 20000, 10, 1, CURRENT_DATE - 1, 0),
  (4, 'AAA0004', 31000, 10000, 21000, 10, 1, CURRENT_DATE, 0),
  (5, 'AAA0005', 0, 9000, 0, 10, 1, CURRENT_DATE, 0),
  (6, 'AAA0006', 25000, 9000, 16000, 10, 1, CURRENT_DATE - 2, 1),
  (7, 'AAA0007', 25000, 9000, 16000, 10, 1, CURRENT_DATE - 2, 1),
  (8, 'AAA0008', 0, 9000, 0, 10, 1, CURRENT_DATE - 8, 0),
  (9, 'AAA0009', 18000, 0, 0, 10, 1, CURRENT_DATE - 7, 0),
  (10, 'BBB0010', 0, 9500, 0, 10, 2, CURRENT_DATE, 0),
  (11, 'CCC0011', 0, 7000, 0, 20, 1, CURRENT_DATE, 0);
INSERT INTO zanto_ven.romaneio (sequencial_romaneio, id_pesagem, codigo_empresa, diferenca_peso) VALUES
  (500, 1, 1, 250), (501, 1, 1, 0), (700, 7, 1, 300);
INSERT INTO zanto_ven.recepcao_produto (id_recepcao_produto, id_pesagem, codigo_empresa) VALUES (41, 2, 1), (42, 2, 1);
INSERT INTO zanto_mat.nota_saida (nota_saida, data_emissao, id_pesagem, codigo_empresa)
  VALUES (777, '2024-03-05 10:20:00', 3, 1);
INSERT INTO zanto_pec.pesagem_item (id_pesagem_item, id_pesagem, data_saida, peso_saida) VALUES
  (1, 5, now(), 100), (2, 6, now(), 100), (3, 5, now(), 50);
CALL pkg_zanto.set_empresa(1);
)sql";

class Balanca : public DatabaseTest {
protected:
    // The script runs before each test and begins by deleting, so it can be run again over changed
    // data, as one of the tests does.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db->exec(QString::fromUtf8(kData));
    }
    // The list is shown and made active because focus and shortcuts, which many tests use, need an
    // active window. Settings a test wants the list to find must be in the database before this
    // call.
    std::unique_ptr<TF_Balanca> open()
    {
        auto list = std::make_unique<TF_Balanca>();
        ShowActive(*list);
        return list;
    }
    // Chooses a category and presses "&Localiza".
    static void search(TF_Balanca& list, int categoria)
    {
        list.DBLookupComboBox2->SetKeyValue(categoria);
        list.B_Localiza->click();
    }
    // Sorted, so that tests compare which weighings are listed and not their order. Only the
    // records loaded so far are seen, which on a paged list is its first page.
    static QList<int> numbers(TF_Balanca& list)
    {
        QList<int> out;
        for (int r = 0; r < list.MainTable->RecordCount(); ++r)
            out << list.MainTable->ValueAt(r, NumeroPesagem).toInt();
        std::sort(out.begin(), out.end());
        return out;
    }
    static void select(TF_Balanca& list, int numero)
    {
        // A fatal failure inside a helper leaves the helper alone; the test that called it goes on
        // with whatever row is current.
        ASSERT_TRUE(list.MainTable->Locate(NumeroPesagem, numero)) << numero;
    }
    // A null flag counts as not cancelled, as do the weighings stored with 0.
    int cancelado(int numero) { return db->value(QStringLiteral("SELECT COALESCE(cancelado, 0) FROM zanto_pec.pesagem "
                                                                "WHERE id_pesagem = %1").arg(numero)).toInt(); }
};

} // namespace

// A station's preferences in a file of the test's own, for the test's lifetime.
class PreferenciasDoTeste {
public:
    // The variable belongs to the whole process, so the object must exist before a list is opened
    // and outlive it. On destruction the variable is emptied first and the folder removed
    // afterwards.
    PreferenciasDoTeste() { qputenv("BALANCAO_PREFERENCIAS", pasta_.filePath(QStringLiteral("estacao.ini")).toUtf8()); }
    ~PreferenciasDoTeste() { qputenv("BALANCAO_PREFERENCIAS", ""); }

private:
    QTemporaryDir pasta_;
};

// The list opens on the category this station searched last (per company), listing its
// weighings; the category list shows whole names.
TEST_F(Balanca, TheStationsLastCategoryIsShownAgain)
{
    // A long name gives the width check below something to measure.
    db->exec(QStringLiteral("UPDATE zanto_pec.categoria_pesagem SET descricao = 'EXPEDIÇÃO - CAIXARIA E TENDAL' "
                            "WHERE id_categoria_pesagem = 20"));
    PreferenciasDoTeste preferencias;
    {
        // The inner block destroys this first list. The second one can know category 20 only from
        // what was stored for the station.
        auto list = open();
        EXPECT_TRUE(list->DBLookupComboBox2->Text().isEmpty());  // nothing remembered yet
        search(*list, 20);
        const QFontMetrics fm(list->DBLookupComboBox2->font());
        EXPECT_GE(list->DBLookupComboBox2->width(), fm.horizontalAdvance(QStringLiteral("EXPEDIÇÃO - CAIXARIA E TENDAL")));
    }
    auto list = open();
    // Nothing is searched here by the test: the category and its weighing must be there as soon as
    // the list shows.
    EXPECT_EQ(list->CategoriaSelecionada(), 20);
    EXPECT_EQ(numbers(*list), QList<int>{11});
    // Another company has a category of its own (none yet).
    list->DBLookupComboBox1->SetKeyValue(2);
    // 0 stands for no category stored. Choosing company 2 must neither take over nor overwrite the
    // 20 kept for company 1.
    EXPECT_EQ(preferencias::UltimaCategoria(2), 0);
    EXPECT_EQ(preferencias::UltimaCategoria(1), 20);
}

// The list by keyboard: Alt letters reach the selectors, Enter on a row opens it, Tab leaves
// the grid.
TEST_F(Balanca, KeyboardAltLettersEnterOpensTabLeavesTheGrid)
{
    auto list = open();
    search(*list, 10);
    struct Atalho {
        Qt::Key tecla;
        QWidget* destino;
    };
    for (const Atalho& a : {Atalho{Qt::Key_M, list->DBLookupComboBox1}, Atalho{Qt::Key_D, list->AdrockDateTimeEdit1},
                            Atalho{Qt::Key_G, list->DBLookupComboBox2}}) {
        QTest::keyClick(list.get(), a.tecla, Qt::AltModifier);
        // A selector may pass the focus to an editor inside it, so a focused descendant counts as
        // well.
        EXPECT_TRUE(a.destino->hasFocus() || a.destino->isAncestorOf(QApplication::focusWidget()))
            << a.destino->objectName().toStdString();
    }
    EXPECT_EQ(list->btnLiberarDivergencia->text(), QStringLiteral("Liberar Di&vergência"));
    // No two controls of the list answer the same Alt letter.
    QStringList letras;
    // The letter is the one after the ampersand: "Liberar Di&vergência" gives "v". Hidden buttons
    // are left out, and labels count only with a buddy, since without one their letter leads
    // nowhere.
    for (QAbstractButton* b : list->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(list.get()) && b->text().contains(QLatin1Char('&')))
            letras << b->text().section(QLatin1Char('&'), 1).left(1).toLower();
    for (QLabel* l : list->findChildren<QLabel*>())
        if (l->buddy() && l->text().contains(QLatin1Char('&')))
            letras << l->text().section(QLatin1Char('&'), 1).left(1).toLower();
    // removeDuplicates shortens the list itself, so the count has to be taken before it. Equal
    // counts mean that no letter occurred twice.
    const int total = int(letras.size());
    letras.removeDuplicates();
    EXPECT_EQ(letras.size(), total) << letras.join(QLatin1Char(' ')).toStdString();

    BandedGrid* grade = list->cxGridDBPendentes;
    grade->setFocus();
    ASSERT_TRUE(list->MainTable->Locate(NumeroPesagem, 5));
    QList<qlonglong> aberta;
    // The script stands in for the user while the detail form is open. The number is read at that
    // moment, which shows that the form opened on the row the grid had.
    ModalScript modal([&](QWidget&) {
        aberta << list->MainTable->AsInteger(NumeroPesagem);
        return int(QDialog::Rejected);
    });
    QTest::keyClick(grade, Qt::Key_Return);
    EXPECT_EQ(modal.shown(), QList<QString>{QStringLiteral("F_BalancaDetalhe")});
    EXPECT_EQ(aberta, QList<qlonglong>{5});
    grade->setFocus();
    QTest::keyClick(grade, Qt::Key_Tab);
    EXPECT_FALSE(grade->hasFocus());
}

// A plate typed in the list's search box finds the truck's weighing whatever the tab (its
// open weighing first); an unknown plate is said so and the list stays where it was.
TEST_F(Balanca, APlateTypedFindsItsWeighingOnItsTab)
{
    auto list = open();
    search(*list, 10);
    PromptScript prompts;
    struct Caso {
        const char* digitada;
        AbaBalanca aba;
        int numero;
    };
    // Each plate lies on another tab than the one before it, so each search has to change tabs.
    // They also cover three ways of typing: lower case with a hyphen, the digits alone, and a
    // space in the middle.
    for (const Caso& c : {Caso{"aaa-0004", AbaBalanca::Fechadas, 4}, Caso{"0007", AbaBalanca::Canceladas, 7},
                          Caso{"AAA 0005", AbaBalanca::Pendentes, 5}}) {
        list->edtBuscaPlaca->setFocus();
        list->edtBuscaPlaca->setText(QString::fromLatin1(c.digitada));
        QTest::keyClick(list->edtBuscaPlaca, Qt::Key_Return);
        EXPECT_EQ(list->AbaAtiva(), c.aba) << c.digitada;
        EXPECT_EQ(list->MainTable->AsInteger(NumeroPesagem), c.numero) << c.digitada;
        // The grid's current row and the record of the table must agree, or an action would apply
        // to another weighing than the one highlighted. RecNo counts from 0 here, as the rows do.
        EXPECT_EQ(list->GradeDaAba(c.aba)->currentIndex().row(), list->MainTable->RecNo()) << c.digitada;
    }
    EXPECT_TRUE(prompts.records().isEmpty());
    // The message repeats the plate in upper case, the form in which it was looked up, and not as
    // it was typed.
    EXPECT_FALSE(list->BuscarPlaca(QStringLiteral("zzz9999")));
    EXPECT_EQ(prompts.texts(),
              QStringList{QStringLiteral("Nenhuma pesagem da placa ZZZ9999 nesta empresa, categoria e período.")});
    EXPECT_EQ(list->AbaAtiva(), AbaBalanca::Pendentes);
    EXPECT_EQ(list->MainTable->AsInteger(NumeroPesagem), 5);
    // The rule: an exact plate before one that only contains the text.
    EXPECT_EQ(LinhaDaPlaca({QStringLiteral("ABC1234X"), QStringLiteral("ABC-1234")}, PlacaDeBusca(QStringLiteral("abc 1234"))), 1);
    // -1 is the answer when no plate matches. In the case above the result is 1 although row 0
    // comes first, because "ABC-1234" equals the text once the hyphen is gone, while "ABC1234X"
    // merely contains it.
    EXPECT_EQ(LinhaDaPlaca({QStringLiteral("XYZ0001")}, QStringLiteral("ABC")), -1);
}

// A filter shows itself on the list in the grid's words, stays on (and says so) across a change
// of category, finds "contendo" in any case, offers the grid's columns by their titles, is what
// the export writes, and F12 drops it.
TEST_F(Balanca, TheFilterShowsItselfAndF12DropsIt)
{
    auto list = open();
    search(*list, 10);
    // Taken before filtering, to be compared once the filter has been dropped.
    const int todas = list->MainTable->RecordCount();
    QStringList oferecidos;
    // Runs while the filter dialog is up. It inserts a condition first, then sets its field,
    // operator and text, and leaves by the dialog's own button so that the result is the one a
    // user would produce.
    ModalScript script([&](QWidget& w) {
        auto& dialog = static_cast<TF_FiltroGlobal2&>(w);
        auto* campos = dialog.findChild<QComboBox*>(QStringLiteral("DBComboBox1"));
        dialog.findChild<QToolButton*>(QStringLiteral("DBNavigator1_Insert"))->click();
        for (int i = 0; i < campos->count(); ++i)
            oferecidos << campos->itemText(i);
        campos->setCurrentText(QStringLiteral("Placa"));
        dialog.findChild<QComboBox*>(QStringLiteral("DBComboBox2"))->setCurrentText(QStringLiteral("CONTENDO"));
        // Lower case and only part of the plate: it must still find AAA0005.
        dialog.findChild<QLineEdit*>(QStringLiteral("DBEdit1"))->setText(QStringLiteral("aa0005"));
        dialog.findChild<QAbstractButton*>(QStringLiteral("B_OK"))->click();
        return dialog.result();
    });
    list->B_Filtro->click();
    // The fields are offered under the titles of the grid, with the band added where a title alone
    // would be ambiguous, as "Data" is. Columns the grid does not show stay out.
    EXPECT_TRUE(oferecidos.contains(QStringLiteral("Nº Pesagem")));
    EXPECT_TRUE(oferecidos.contains(QStringLiteral("Criação – Data")));
    EXPECT_FALSE(oferecidos.contains(QStringLiteral("ID_CATEGORIA_PESAGEM")));
    EXPECT_EQ(numbers(*list), QList<int>{5});
    EXPECT_TRUE(list->pnlFiltro->isVisible());
    EXPECT_EQ(list->lblFiltro->text(), QStringLiteral("Filtro: Placa contendo aa0005"));
    EXPECT_EQ(GridExportSource(*list->GradeExportada()).RowCount(), 1);  // the export writes what the filter shows

    search(*list, 20);  // another category: the filter stays on and says so
    EXPECT_TRUE(list->pnlFiltro->isVisible());
    // The only weighing of category 20 has plate CCC0011, which the filter excludes. An empty list
    // shows that the filter is applied to the new search and not merely displayed.
    EXPECT_TRUE(numbers(*list).isEmpty());
    search(*list, 10);
    ShowActive(*list);  // back from the dialog, as a window manager gives the focus back
    list->cxGridDBPendentes->setFocus();
    QTest::keyClick(list->cxGridDBPendentes, Qt::Key_F12);
    EXPECT_FALSE(list->pnlFiltro->isVisible());
    EXPECT_EQ(list->MainTable->RecordCount(), todas);
}

TEST_F(Balanca, ShowingListsNothingUntilACategoryIsChosenAndSearched)
{
    // Stored before the list opens: this setting is what makes CheckBox3 appear, and the next test
    // shows the list without it.
    db->exec(QStringLiteral("INSERT INTO zanto.config_zanto (calculo_faturamento) VALUES ('METODO_C')"));
    auto list = open();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Balança"));
    EXPECT_TRUE(list->MainTable->Active());
    // The table is open but empty, so the list has its columns and fields before the first search.
    EXPECT_EQ(list->MainTable->RecordCount(), 0);
    EXPECT_EQ(list->EmpresaSelecionada(), 1);
    EXPECT_TRUE(list->DBLookupComboBox2->Text().isEmpty());
    EXPECT_EQ(list->DBLookupComboBox1->Text(), QStringLiteral("(01) Frigorífico Um"));
    // The days come from the database server, not from the workstation, whose clock may differ.
    const QDate server = db->value(QStringLiteral("SELECT CURRENT_DATE")).toDate();
    // The range includes its first day: weighing 9, created seven days ago, will be listed, and
    // weighing 8, one day older, will not.
    EXPECT_EQ(list->AdrockDateTimeEdit1->Value().date(), server.addDays(-7));
    EXPECT_EQ(list->AdrockDateTimeEdit2->Value().date(), server);
    EXPECT_EQ(list->AbaAtiva(), AbaBalanca::Pendentes);
    EXPECT_FALSE(list->btnCancela->isEnabled());
    EXPECT_FALSE(list->b_excel->isEnabled());
    EXPECT_TRUE(list->CheckBox3->isVisibleTo(list.get()));
    // No workstation configuration: the scale model of the company's parameters, upper case.
    EXPECT_FALSE(list->parametroPeriferico.Parametrizado);
    EXPECT_EQ(list->parametroPeriferico.Balanca, QStringLiteral("TOLEDO"));

    // Choosing a category does not search by itself.
    list->DBLookupComboBox2->SetKeyValue(10);
    // The choice alone leaves the list empty; the click that follows is what fills it.
    EXPECT_EQ(list->MainTable->RecordCount(), 0);
    list->B_Localiza->click();
    // Pending of company 1 in the last seven days and today: not 8 (eight days ago), not 10
    // (company 2), not 11 (category 20).
    EXPECT_EQ(numbers(*list), (QList<int>{5, 9}));
    EXPECT_TRUE(list->b_excel->isEnabled());
    EXPECT_TRUE(list->B_Exclui->isEnabled());
    EXPECT_TRUE(list->btnLiberarDivergencia->isVisibleTo(list.get()));

    // Category 20 is not compared: no release button, no compared columns.
    search(*list, 20);
    EXPECT_EQ(numbers(*list), (QList<int>{11}));
    EXPECT_FALSE(list->btnLiberarDivergencia->isVisibleTo(list.get()));
    // Columns are looked up by field name, so the check does not depend on where they stand in the
    // grid.
    EXPECT_TRUE(list->cxGridDBPendentes->isColumnHidden(list->cxGridDBPendentes->ColumnOfField(QStringLiteral("STATUS_VEICULO"))));
    EXPECT_TRUE(list->cxGridDBPendentes->isColumnHidden(list->cxGridDBPendentes->ColumnOfField(QStringLiteral("PENDENTE_SAIDA"))));
    search(*list, 10);
    // Back on a compared category the columns must return, so hiding them for category 20 cannot
    // be a one-way step.
    EXPECT_FALSE(list->cxGridDBPendentes->isColumnHidden(list->cxGridDBPendentes->ColumnOfField(QStringLiteral("PENDENTE_SAIDA"))));
}

TEST_F(Balanca, ConfigurationWithoutMetodoCHidesTheHeaderBox)
{
    // The fixture leaves the configuration table empty, which has to hide the box just as another
    // calculation method would leave it unrequested.
    auto list = open();
    EXPECT_FALSE(list->CheckBox3->isVisibleTo(list.get()));
}

TEST_F(Balanca, TabsListTheirStateAndSwitchTheActions)
{
    auto list = open();
    search(*list, 10);
    // The tab change runs the search, so no click on "Localiza" follows; the search helper is
    // needed only to choose the category.
    list->PageControl1->setCurrentIndex(1);  // as the user's click: searches
    // Weighings 1 to 4 have both weights and are not cancelled. The extra parentheses keep the
    // preprocessor from taking the commas of the list as separate macro arguments.
    EXPECT_EQ(numbers(*list), (QList<int>{1, 2, 3, 4}));
    EXPECT_FALSE(list->B_Exclui->isEnabled());
    // The menu entry must follow the button, or a deletion refused on one path would be open on
    // the other.
    EXPECT_FALSE(list->Exclui1->isEnabled());
    EXPECT_TRUE(list->btnCancela->isEnabled());
    EXPECT_FALSE(list->cxGridDBFechadas->isColumnHidden(list->cxGridDBFechadas->ColumnOfField(QStringLiteral("PESO_CARREGADO"))));
    list->PageControl1->setCurrentIndex(2);
    EXPECT_EQ(numbers(*list), (QList<int>{6, 7}));
    EXPECT_FALSE(list->B_Exclui->isEnabled());
    EXPECT_FALSE(list->btnCancela->isEnabled());
    list->PageControl1->setCurrentIndex(0);
    EXPECT_TRUE(list->B_Exclui->isEnabled());
    // Going back to the first tab has to restore both buttons: their state depends on the tab
    // shown, not on the tabs visited.
    EXPECT_FALSE(list->btnCancela->isEnabled());
}

TEST_F(Balanca, TicketAndReleaseFollowTheCurrentRow)
{
    auto list = open();
    search(*list, 10);
    select(*list, 5);  // net 0
    EXPECT_FALSE(list->SpeedButton11->isEnabled());
    list->PageControl1->setCurrentIndex(1);
    select(*list, 4);
    EXPECT_TRUE(list->SpeedButton11->isEnabled());
    // Weighing 4 is on no loading list, so there is no difference to release although it is closed
    // and has a net weight.
    EXPECT_FALSE(list->btnLiberarDivergencia->isEnabled());
    // Weighing 1 has two loading lists, one with a difference of 250 and one with 0; the one that
    // differs is enough.
    select(*list, 1);  // its loading lists differ from the net weight and are not released
    EXPECT_TRUE(list->btnLiberarDivergencia->isEnabled());
    PromptScript prompts;
    // Rejects whatever dialog opens and records its name, so the check below shows that the login
    // was the only one.
    ModalScript script([](QWidget&) { return int(QDialog::Rejected); });
    list->btnLiberarDivergencia->click();  // the supervisor's login first; cancelled, nothing more
    EXPECT_EQ(script.shown(), QList<QString>{QStringLiteral("F_LoginOrdemCompra")});
    EXPECT_TRUE(prompts.records().isEmpty());
}

TEST_F(Balanca, NovoNeedsACategoryAndFillsTheNewRow)
{
    auto list = open();
    {
        PromptScript prompts;
        // No dialog is expected; the script is there so that one opened by mistake is answered and
        // recorded instead of blocking the run.
        ModalScript modal([](QWidget&) { return int(QDialog::Rejected); });
        list->B_Novo->click();
        ASSERT_EQ(prompts.records().size(), 1);
        EXPECT_EQ(prompts.records()[0].text, QStringLiteral("É necessário selecionar a Categoria !"));
        EXPECT_EQ(prompts.records()[0].icon, PromptIcon::Error);
        EXPECT_TRUE(modal.shown().isEmpty());
        EXPECT_EQ(list->MainTable->RecordCount(), 0);
    }
    for (int categoria : {10, 20}) {
        search(*list, categoria);
        // The rows before the insertion, to show afterwards that an unsaved weighing leaves no
        // trace in the list.
        const QList<int> before = numbers(*list);
        QVariantMap row;
        ModalScript modal([&](QWidget&) {
            // The values are copied while the form is open, because the new row exists only until
            // the form is rejected.
            for (const QString& f : {NumeroPesagem, QStringLiteral("ID_CATEGORIA_PESAGEM"),
                                     QStringLiteral("CONFERE_FATURAMENTO"), QStringLiteral("CODIGO_EMPRESA"),
                                     QStringLiteral("DATA_CRIACAO"), PesoBruto, Tara, Liquido, Usuario,
                                     QStringLiteral("TARA_VEICULO")})
                row.insert(f, list->MainTable->Value(f));
            return int(QDialog::Rejected);
        });
        list->B_Novo->click();
        // Category 20 weighs at loading locations: the two-stage form.
        ASSERT_EQ(modal.shown(), QList<QString>{categoria == 20 ? QStringLiteral("F_BalancaDetalheLocalEmbarque")
                                                                : QStringLiteral("F_BalancaDetalhe")});
        // The flag comes from the category and also decides which form opens, so the two are
        // checked together.
        EXPECT_EQ(list->pesagem_local_Embarque, categoria == 20 ? 1 : 0);
        // The number is drawn from the sequence when the row is created and not when it is saved.
        // Closing without saving uses it up, so gaps in the numbering are normal.
        EXPECT_EQ(row.value(NumeroPesagem).toLongLong(),
                  db->value(QStringLiteral("SELECT last_value FROM zanto_pec.sq_pesagem")).toLongLong());
        EXPECT_EQ(numbers(*list), before);  // closed without saving: the list is searched again, unchanged
        EXPECT_EQ(row.value(QStringLiteral("ID_CATEGORIA_PESAGEM")).toInt(), categoria);
        // Copied from the category into the row: 1 for category 10, which is compared, and 0 for
        // 20.
        EXPECT_EQ(row.value(QStringLiteral("CONFERE_FATURAMENTO")).toInt(), categoria == 10 ? 1 : 0);
        EXPECT_EQ(row.value(QStringLiteral("CODIGO_EMPRESA")).toInt(), 1);
        EXPECT_EQ(row.value(QStringLiteral("DATA_CRIACAO")).toDate(), QDate::currentDate());
        for (const QString& f : {PesoBruto, Tara, Liquido, QStringLiteral("TARA_VEICULO")})
            EXPECT_EQ(row.value(f).toDouble(), 0.0) << f.toStdString();
        // The user is the database login, so it is compared with session_user and not with
        // anything the form holds.
        EXPECT_EQ(row.value(Usuario).toString(), db->value(QStringLiteral("SELECT session_user")).toString());
    }
}

TEST_F(Balanca, CancelIsRefusedByEveryLinkAndChangesNothing)
{
    // One weighing for each kind of link. The message for weighing 1 names both of its loading
    // lists, while that for weighing 2 names 41 alone although 42 is linked to it too.
    struct Case {
        int numero;
        QString warning;
    } cases[] = {
        {1, QStringLiteral("Não foi possível cancelar a Pesagem porque ela já está vinculada ao Romaneio 500, 501!")},
        {2, QStringLiteral("Não foi possível cancelar a Pesagem porque ela já está vinculada a Recepção de Produtos 41!")},
        {3, QStringLiteral("Não foi possível cancelar a Pesagem porque ela já está vinculada a Nota de Saída 777, de "
                           "05/03/2024 10:20:00!")},
    };
    auto list = open();
    search(*list, 10);
    list->PageControl1->setCurrentIndex(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numero);
        select(*list, c.numero);
        PromptScript prompts;
        // The answer is queued before the click, since the question appears while the click is
        // being handled.
        prompts.answer(PromptAnswer::Yes);
        list->btnCancela->click();
        // The question and then the refusal: the links are reported only after the user has
        // confirmed.
        ASSERT_EQ(prompts.records().size(), 2);
        EXPECT_EQ(prompts.records()[0].text, QStringLiteral("Confirma o cancelamento da Pesagem %1?").arg(c.numero));
        EXPECT_EQ(prompts.records()[0].buttons, PromptButtons::YesNo);
        EXPECT_EQ(prompts.records()[1].text, c.warning);
        EXPECT_EQ(prompts.records()[1].icon, PromptIcon::Warning);
        // The message alone would not prove a refusal; the stored flag shows that nothing was
        // written before or after it.
        EXPECT_EQ(cancelado(c.numero), 0);
        EXPECT_EQ(list->AbaAtiva(), AbaBalanca::Fechadas);
    }
    // "No" to the question: nothing either.
    select(*list, 4);
    // Weighing 4 has no link that could stop it, so only the answer "No" keeps it uncancelled.
    PromptScript prompts;
    prompts.answer(PromptAnswer::No);
    list->btnCancela->click();
    EXPECT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(cancelado(4), 0);
}

TEST_F(Balanca, CancelMovesTheWeighingToCanceladas)
{
    auto list = open();
    search(*list, 10);
    list->PageControl1->setCurrentIndex(1);
    select(*list, 4);
    PromptScript prompts;
    prompts.answer(PromptAnswer::Yes);
    list->btnCancela->click();
    // Just the question: a cancellation that succeeds shows no further message.
    EXPECT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(cancelado(4), 1);
    // The user and the time of the cancellation are written with the flag, both in one check on
    // the stored row.
    EXPECT_EQ(db->value(QStringLiteral("SELECT usuario_cancelamento = session_user AND data_cancelamento IS NOT NULL "
                                       "FROM zanto_pec.pesagem WHERE id_pesagem = 4")).toBool(), true);
    // The list moves to the tab where the weighing now is, and the buttons change with it.
    EXPECT_EQ(list->AbaAtiva(), AbaBalanca::Canceladas);
    EXPECT_EQ(numbers(*list), (QList<int>{4, 6, 7}));
    EXPECT_FALSE(list->B_Exclui->isEnabled());
    EXPECT_FALSE(list->btnCancela->isEnabled());
    list->PageControl1->setCurrentIndex(1);
    // Searched again on returning, so the closed tab no longer holds weighing 4.
    EXPECT_EQ(numbers(*list), (QList<int>{1, 2, 3}));
}

TEST_F(Balanca, ExcluiDeletesThePendingWeighingWithItsItems)
{
    auto list = open();
    search(*list, 10);
    select(*list, 5);
    PromptScript prompts;
    prompts.answer(PromptAnswer::Yes);
    list->B_Exclui->click();
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records()[0].icon, PromptIcon::Confirmation);
    EXPECT_EQ(db->value(QStringLiteral("SELECT count(*) FROM zanto_pec.pesagem WHERE id_pesagem = 5")).toInt(), 0);
    // Weighing 5 has two items, 1 and 3, which must go with it. The one left in the count below is
    // item 2, which belongs to weighing 6.
    EXPECT_EQ(db->value(QStringLiteral("SELECT count(*) FROM zanto_pec.pesagem_item WHERE id_pesagem = 5")).toInt(), 0);
    EXPECT_EQ(db->value(QStringLiteral("SELECT count(*) FROM zanto_pec.pesagem_item")).toInt(), 1);
}

// Another station changes, or removes, the weighing after this list read it: the cancellation
// and the deletion do nothing, and say which of the two happened.
TEST_F(Balanca, CancelAndDeleteOfAWeighingAnotherStationChangedOrRemovedDoNothingAndSayWhich)
{
    struct Caso {
        const char* nome;
        bool exclusao;  // "&Exclui" on a pending weighing, else "Cancela" on a closed one
        int numero;
        const char* outraEstacao;
        QString aviso;
    };
    // The changes touch observacao, a field that cancelling does not set, so the check has to
    // cover the row as it was read and not just the fields about to be written.
    const Caso casos[] = {
        {"cancel, changed", false, 4, "UPDATE zanto_pec.pesagem SET observacao = 'outra' WHERE id_pesagem = 4",
         AvisoPesagemAlteradaNaLista(false)},
        {"cancel, removed", false, 4, "DELETE FROM zanto_pec.pesagem WHERE id_pesagem = 4",
         AvisoPesagemExcluidaNaLista(false)},
        {"delete, changed", true, 5, "UPDATE zanto_pec.pesagem SET observacao = 'outra' WHERE id_pesagem = 5",
         AvisoPesagemAlteradaNaLista(true)},
        {"delete, removed", true, 5,
         "DELETE FROM zanto_pec.pesagem_item WHERE id_pesagem = 5; DELETE FROM zanto_pec.pesagem WHERE id_pesagem = 5",
         AvisoPesagemExcluidaNaLista(true)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The case before has altered or deleted rows, so the fixture is loaded afresh, and a new
        // list reads it.
        db->exec(QString::fromUtf8(kData));
        auto list = open();
        search(*list, 10);
        if (!c.exclusao)
            list->PageControl1->setCurrentIndex(1);
        select(*list, c.numero);
        // The order matters: the list has read the row, the other station writes, and only then
        // does the user click. Before the selection, the list would simply have read the new
        // state.
        db->exec(QString::fromLatin1(c.outraEstacao));
        PromptScript prompts;
        prompts.answer(PromptAnswer::Yes);
        (c.exclusao ? list->B_Exclui : list->btnCancela)->click();
        // The question comes as usual, and the warning takes the place of the action; the text
        // tells whether the row was changed or is gone.
        ASSERT_EQ(prompts.records().size(), 2);
        EXPECT_EQ(prompts.records()[1].icon, PromptIcon::Warning);
        EXPECT_EQ(prompts.records()[1].text, c.aviso);
        // Derived from how the statement begins, so a new case that removes the weighing has to
        // start with DELETE.
        const bool removida = QString::fromLatin1(c.outraEstacao).startsWith(QLatin1String("DELETE"));
        // Neither cancelled nor deleted; the list read again.
        EXPECT_EQ(db->value(QStringLiteral("SELECT count(*) FROM zanto_pec.pesagem WHERE id_pesagem = %1 "
                                           "AND COALESCE(cancelado, 0) = 0").arg(c.numero)).toInt(),
                  removida ? 0 : 1);
        // A removed weighing must have left the list as well, which shows that the list was
        // searched again after the warning.
        EXPECT_EQ(list->MainTable->Locate(NumeroPesagem, c.numero), !removida);
        if (c.exclusao && !removida) {  // the items of a weighing not deleted stay with it
            // Items 1 and 3 are still there: the deletion must not have removed them before
            // finding that the weighing had changed.
            EXPECT_EQ(db->value(QStringLiteral("SELECT count(*) FROM zanto_pec.pesagem_item WHERE id_pesagem = 5")).toInt(), 2);
        }
    }
}

TEST_F(Balanca, CompanyChangeSearchesBeforeReloadingTheScaleConfiguration)
{
    auto list = open();
    search(*list, 10);
    QVariant searchedCompany;
    // Called just before the scale configuration is read. It notes the company the list is
    // searching by at that moment; a 2 there means that the search came first.
    list->Q_BalancaPec->BeforeOpen = [&](Query&) {
        searchedCompany = list->MainTable->Active() ? list->MainTable->Param(QStringLiteral("CODIGO_EMPRESA")) : QVariant();
    };
    list->DBLookupComboBox1->SetKeyValue(2);
    // Setting the key makes the choice in code; the signal is what a user's closing of the
    // drop-down would send, and it starts the search.
    emit list->DBLookupComboBox1->CloseUp();
    EXPECT_EQ(searchedCompany.toInt(), 2);
    // Category 10 stays chosen across the change, so the list shows the one weighing company 2 has
    // in it.
    EXPECT_EQ(numbers(*list), (QList<int>{10}));
    EXPECT_EQ(list->parametroPeriferico.Balanca, QStringLiteral("FILIZOLA"));
}

TEST_F(Balanca, RowColoursOfTheClosedAndCancelledGrids)
{
    // Weighing 7 already has a loading list that differs. With an item that went out it meets both
    // conditions for a colour, which is what shows that red wins over blue.
    db->exec(QStringLiteral("INSERT INTO zanto_pec.pesagem_item (id_pesagem_item, id_pesagem, data_saida, peso_saida) "
                            "VALUES (9, 7, now(), 1);"
                            // 3: a divergence a supervisor released.
                            "INSERT INTO zanto_ven.romaneio (sequencial_romaneio, id_pesagem, codigo_empresa,"
                            "  diferenca_peso, data_liberacao_peso, usuario_liberacao_peso) VALUES"
                            "  (503, 3, 1, 120, now(), 'supervisor')"));
    auto list = open();
    search(*list, 10);
    // Looks the row up by number, so the order of the list does not matter. The lambda returns a
    // value, which rules out ASSERT; ADD_FAILURE reports a missing weighing and an invalid colour
    // goes back.
    auto colourOf = [&](BandedGrid* grid, int numero) {
        for (int r = 0; r < list->MainTable->RecordCount(); ++r)
            if (list->MainTable->ValueAt(r, NumeroPesagem).toInt() == numero)
                return grid->ColorsOfRow(r).text;
        ADD_FAILURE() << numero;
        return QColor();
    };
    list->PageControl1->setCurrentIndex(1);
    list->MainTable->Locate(NumeroPesagem, 4);  // the selected row takes the selection's colours
    EXPECT_EQ(colourOf(list->cxGridDBFechadas, 1), QColor(Qt::red));
    // An invalid colour means that the row has none of its own and the grid's applies. Weighing 2
    // is on no loading list, hence no difference.
    EXPECT_FALSE(colourOf(list->cxGridDBFechadas, 2).isValid());
    EXPECT_EQ(colourOf(list->cxGridDBFechadas, 3), CorDivergenciaLiberada);  // apart from 2, within limits
    EXPECT_TRUE(list->lblLegendaLiberada->text().contains(LegendaDivergenciaLiberada));
    // The legend must contain the very colour the rows use, so changing one without the other
    // fails here.
    EXPECT_TRUE(list->lblLegendaLiberada->text().contains(CorDivergenciaLiberada.name()));
    list->PageControl1->setCurrentIndex(2);
    list->MainTable->Locate(NumeroPesagem, 4);
    EXPECT_EQ(colourOf(list->cxGridDBCanceladas, 6), QColor(Qt::blue));  // exit pending
    EXPECT_EQ(colourOf(list->cxGridDBCanceladas, 7), QColor(Qt::red));   // divergence before exit
    // A category that is not compared keeps the grid's colours.
    EXPECT_FALSE(CorDaLinhaCanceladas(0, 1, QStringLiteral("Sim")).isValid());
    // The first argument is 0, a category that is not compared; neither a difference nor a release
    // may colour the row then.
    EXPECT_FALSE(CorDaLinhaFechadas(0, 1).isValid());
    EXPECT_FALSE(CorDaLinhaFechadas(0, 0, 1).isValid());
}

TEST_F(Balanca, TypedWeightsAreShadedInTheGridsWithALegend)
{
    // 2: gross typed; 3: gross typed, then reversed and read from the scale; 4: tare typed.
    db->exec(QStringLiteral(R"sql(
INSERT INTO zanto_pec.pesagem_origem_peso (id_pesagem, tipo_peso, operacao, origem, peso, estacao) VALUES
  (2, 'BRUTO', 'LEITURA', 'DIGITADO', 30000, 'E'),
  (3, 'BRUTO', 'LEITURA', 'DIGITADO', 29000, 'E'), (3, 'BRUTO', 'ESTORNO', NULL, 29000, 'E'),
  (3, 'BRUTO', 'LEITURA', 'INDICADOR', 30000, 'E'),
  (4, 'TARA', 'LEITURA', 'DIGITADO', 10000, 'E');
)sql"));
    auto list = open();
    search(*list, 10);
    list->PageControl1->setCurrentIndex(1);
    QueryModel* m = list->cxGridDBFechadas->GetQueryModel();
    // Positions in the model, looked up by field. They are checked right below, because -1 would
    // make an invalid index and empty answers.
    const int bruto = m->ColumnOfField(PesoBruto), tara = m->ColumnOfField(Tara);
    ASSERT_GE(bruto, 0);
    ASSERT_GE(tara, 0);
    // Asks the model for one cell by weighing number, as the grid does when painting. The role is
    // the background unless the caller names another, such as the tooltip.
    auto cor = [&](int numero, int coluna, int papel = Qt::BackgroundRole) {
        for (int r = 0; r < list->MainTable->RecordCount(); ++r)
            if (list->MainTable->ValueAt(r, NumeroPesagem).toInt() == numero)
                return m->data(m->index(r, coluna), papel);
        ADD_FAILURE() << numero;
        return QVariant();
    };
    EXPECT_EQ(cor(2, bruto).value<QColor>(), CorPesoDigitado);
    EXPECT_EQ(cor(2, bruto, Qt::ToolTipRole).toString(), QStringLiteral("PESO DIGITADO"));
    // The mark belongs to a single weight: the tare of weighing 2 keeps the background of its
    // column although the gross weight beside it is marked.
    EXPECT_EQ(cor(2, tara).value<QColor>(), FundoDaColuna(EstiloColuna::Tara));
    // The typed 29000 was reversed and 30000 then read from the scale. The reading now in force
    // decides, so an earlier typed one must leave no mark.
    EXPECT_EQ(cor(3, bruto).value<QColor>(), FundoDaColuna(EstiloColuna::Bruto));
    EXPECT_TRUE(cor(3, bruto, Qt::ToolTipRole).isNull());
    EXPECT_EQ(cor(4, tara).value<QColor>(), CorPesoDigitado);
    // The reverse of weighing 2: here the tare is marked and the gross weight is not.
    EXPECT_EQ(cor(4, bruto).value<QColor>(), FundoDaColuna(EstiloColuna::Bruto));
    EXPECT_TRUE(list->lblLegendaDigitado->isVisible());
    EXPECT_TRUE(list->lblLegendaDigitado->text().contains(LegendaPesoDigitado));
    EXPECT_TRUE(list->lblLegendaDigitado->text().contains(CorPesoDigitado.name()));
}

TEST_F(Balanca, ExportWritesThePendingGridOrTheClosedOneAndTitlesReorder)
{
    QTemporaryDir dir;
    auto list = open();
    search(*list, 10);
    // A title click re-orders the list through the markers.
    emit list->cxGridDBPendentes->TitleClicked(Placa, 1);
    // The title click changes the text of the query, so the order comes from the database and
    // holds for rows not loaded yet.
    EXPECT_TRUE(list->MainTable->Text().contains(QStringLiteral("ORDER BY \"Placa\"")));
    EXPECT_EQ(list->MainTable->ValueAt(0, Placa).toString(), QStringLiteral("AAA0005"));

    QList<int> columns;
    // Takes the place of the file dialog and returns the same path for both exports. The function
    // used before is kept and put back below, since it is shared by the whole process.
    auto previous = SetExportDialogRunner([&](QFileDialog&) { return dir.filePath(QStringLiteral("l.xlsx")); });
    PromptScript prompts;
    list->b_excel->click();
    // On "Canceladas" the export writes the grid of closed weighings, as the check on
    // GradeExportada shows.
    list->PageControl1->setCurrentIndex(2);
    // Queued only now: the first export finds no file and asks nothing, while the second finds the
    // one just written.
    prompts.answer(PromptAnswer::Yes);  // replace
    list->b_excel->click();
    SetExportDialogRunner(previous);
    EXPECT_EQ(prompts.texts(), (QStringList{QStringLiteral("Exportação do grid concluída."),
                                            QStringLiteral("Arquivo já existe. Deseja substituí-lo?"),
                                            QStringLiteral("Exportação do grid concluída.")}));
    EXPECT_EQ(list->GradeExportada(), list->cxGridDBFechadas);
    // Every title of the file is unique: the two "Data" and "Usuário" carry their band.
    const GridExportSource fonte(*list->cxGridDBFechadas);
    // Collected from the source the export itself reads, so the titles are those of the file and
    // not only those on screen.
    QStringList titulos;
    for (int c = 0; c < fonte.ColumnCount(); ++c)
        titulos << fonte.Column(c).caption;
    // removeDuplicates returns how many entries it removed, so 0 means that no title was repeated.
    EXPECT_EQ(titulos.removeDuplicates(), 0) << titulos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(titulos.contains(QStringLiteral("Criação – Data"))) << titulos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(titulos.contains(QStringLiteral("Última Alteração – Usuário")));
}

// A list of more rows than a page shows its first page; the export writes the whole list, in
// the list's order, each weighing once.
TEST_F(Balanca, ExportOfAListReadByPagesWritesTheWholeList)
{
    // 230 pending weighings, created on the server's day and the two before it so that the list's
    // range takes them all. Together with 5 and 9 of the fixture they make 232 rows.
    db->exec(QStringLiteral(
        "INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, tara, peso_liquido, id_categoria_pesagem,"
        "    codigo_empresa, data_criacao, cancelado)"
        " SELECT n, 'PGN' || n, 0, 9000, 0, 10, 1, CURRENT_DATE - n % 3, 0 FROM generate_series(2001, 2230) n"));
    QTemporaryDir dir;
    auto list = open();
    search(*list, 10);
    ASSERT_TRUE(list->MainTable->Paged());
    // Proves that the case is the intended one: just the first page is loaded, so the export
    // cannot get the rest from the rows in memory.
    ASSERT_EQ(list->MainTable->RecordCount(), MainTablePageRows);
    const QString path = dir.filePath(QStringLiteral("pendentes.xls"));
    auto previous = SetExportDialogRunner([&](QFileDialog&) { return path; });
    PromptScript prompts;
    list->b_excel->click();
    SetExportDialogRunner(previous);
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Exportação do grid concluída.")});

    // The file is read back by a separate program and not by the application's own code. Row 0
    // holds the titles, and column 0 of the rows after it the weighing number.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, xlrd\n"
                                 "sh = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                 "print(' '.join(str(int(sh.cell_value(r, 0))) for r in range(1, sh.nrows)))\n"),
                  path});
    ASSERT_TRUE(python.waitForFinished(60000));
    // A missing interpreter module would show here as a failed exit, with the text of its error.
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QList<int> written;
    for (const QString& n : QString::fromLatin1(python.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts))
        written << n.toInt();
    QList<int> expected;
    for (int n = 2230; n >= 2001; --n)
        expected << n;
    expected << 9 << 5;  // the fixture's pending weighings of the days listed, newest first
    std::sort(expected.begin(), expected.end(), std::greater<int>());
    // Comparing the full lists catches a missing row, one written twice where two pages meet, and
    // a change of order.
    EXPECT_EQ(written, expected);
}

TEST_F(Balanca, CancelaFollowsTheTabThatHoldsTheWeighingAfterTheDetailForm)
{
    auto list = open();
    search(*list, 10);
    EXPECT_FALSE(list->btnCancela->isEnabled());
    // Weighing 9 has its gross weight but no tare: still pending, whatever tab the detail form
    // asked for on closing; the list stays on "Pendentes" with 9 current.
    select(*list, 9);
    PromptScript prompts;
    ModalScript closedOnFechadas([&](QWidget&) {
        // Asks for the closed tab, as the detail form may do on closing. The list must decide by
        // the state of the weighing and not by this request.
        list->contextoDetalhe.MostrarAba(true);
        return 0;
    });
    list->B_Altera->click();
    EXPECT_EQ(list->AbaAtiva(), AbaBalanca::Pendentes);
    EXPECT_EQ(list->MainTable->AsInteger(NumeroPesagem), 9);
    EXPECT_FALSE(list->btnCancela->isEnabled());
    // Both buttons are checked because they depend on the tab: had the list moved to "Fechadas",
    // they would have changed places.
    EXPECT_TRUE(list->B_Exclui->isEnabled());

    // Weighing 4 is closed: opened from "Fechadas" and left, it stays there, current.
    list->PageControl1->setCurrentIndex(1);
    select(*list, 4);
    ModalScript closedOnPendentes([&](QWidget&) {
        // The opposite request for a closed weighing; it must have just as little effect.
        list->contextoDetalhe.MostrarAba(false);
        return 0;
    });
    list->B_Altera->click();
    EXPECT_EQ(list->AbaAtiva(), AbaBalanca::Fechadas);
    EXPECT_EQ(list->MainTable->AsInteger(NumeroPesagem), 4);
    EXPECT_TRUE(list->btnCancela->isEnabled());
    EXPECT_FALSE(list->B_Exclui->isEnabled());
}

TEST_F(Balanca, CancellingAWeighingNoLongerThereSaysSoAndIsNoSuccess)
{
    auto list = open();
    search(*list, 10);
    list->PageControl1->setCurrentIndex(1);
    select(*list, 4);
    db->exec(QStringLiteral("DELETE FROM zanto_pec.pesagem WHERE id_pesagem = 4"));  // another station
    PromptScript prompts;
    prompts.answer(PromptAnswer::Yes);
    // Collects errors raised while the click is handled. A row that is gone has to end in the
    // warning and not in an error.
    ErrorCapture errors;
    list->btnCancela->click();
    EXPECT_TRUE(errors.errors.isEmpty());
    EXPECT_EQ(prompts.texts(), (QStringList{PerguntaCancelamento(4), AvisoPesagemExcluidaNaLista(false)}));
    // A cancellation that succeeds moves to "Canceladas"; staying on this tab shows that this one
    // was not treated as a success.
    EXPECT_EQ(list->AbaAtiva(), AbaBalanca::Fechadas);
    // Weighings 1 to 3 are still listed, so there is a row the button can act on.
    EXPECT_TRUE(list->btnCancela->isEnabled());
}

TEST_F(Balanca, EscClosesTheListThroughFormCloseAndEnterMovesOn)
{
    auto list = open();
    search(*list, 10);
    // Enter in a selector moves to the next one, as Tab does.
    list->AdrockDateTimeEdit1->setFocus();
    QTest::keyClick(list->AdrockDateTimeEdit1, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), list->AdrockDateTimeEdit2);

    QTest::keyClick(list.get(), Qt::Key_Escape);
    // Closing has to do more than hide the window: the record sets are closed too, which the next
    // two checks show.
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(list->MainTable->Active()) << "FormClose closes the list's record sets";
    EXPECT_FALSE(list->Q_Empresa->Active());
}

TEST_F(Balanca, GridScrollBarsStartAtTheLeftWhereTheLeftmostColumnsShow)
{
    auto list = open();
    // Small enough that the columns cannot all fit, which is what makes the bars appear.
    list->resize(640, 420);
    search(*list, 10);
    for (int tab : {0, 1, 2}) {
        list->PageControl1->setCurrentIndex(tab);
        // Lets the layout that follows the tab change finish; before it the range of the bar may
        // still be the old one.
        QApplication::processEvents();
        BandedGrid* grid = list->GradeDaAba(AbaBalanca(tab));
        QScrollBar* bar = grid->horizontalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << tab << ": the columns do not fit, the bar is shown";
        // The variable holds a path with a %1 in it, which is replaced by the number of the tab,
        // so the three pictures do not overwrite one another.
        if (qEnvironmentVariableIsSet("LISTA_SCREENSHOT"))
            list->grab().save(qEnvironmentVariable("LISTA_SCREENSHOT").arg(tab));
        // Checks the view itself, and the next line the thumb: either could stand at the right
        // while the other is at the left.
        EXPECT_EQ(grid->horizontalHeader()->offset(), 0) << tab;
        EXPECT_EQ(bar->value(), bar->minimum()) << tab << ": the thumb stands where the view does";
        // Scrolled to the end and back, view and thumb still agree.
        bar->setValue(bar->maximum());
        // Shows that the bar really moves the columns; otherwise an offset of 0 at both ends would
        // pass unnoticed.
        EXPECT_GT(grid->horizontalHeader()->offset(), 0) << tab;
        bar->setValue(bar->minimum());
        EXPECT_EQ(grid->horizontalHeader()->offset(), 0) << tab;
    }
}

TEST_F(Balanca, ToolbarCaptionsAnswerTheirAltLetters)
{
    auto list = open();
    search(*list, 10);
    list->PageControl1->setCurrentIndex(1);  // closed weighings: a ticket to print
    list->cxGridDBFechadas->setFocus();
    struct Case {
        TSpeedButton* button;
        Qt::Key letter;
    } cases[] = {{list->B_Localiza, Qt::Key_L}, {list->SpeedButton11, Qt::Key_T}};
    for (const Case& c : cases) {
        ASSERT_TRUE(c.button->isEnabled());
        int clicks = 0;
        // Counts clicks in a variable local to this pass, so the connection is cut again before
        // the pass ends.
        const auto connection = QObject::connect(c.button, &QAbstractButton::clicked, [&] { ++clicks; });
        // Cuts the list's own handlers from the button, so the key presses neither search nor
        // print a ticket, and the count shows the shortcut alone.
        QObject::disconnect(c.button, &QAbstractButton::clicked, list.get(), nullptr);  // the key only
        QTest::keyClick(QApplication::focusWidget(), c.letter, Qt::AltModifier);
        // Qt animates a click made by shortcut and emits the signal a moment later, so the count
        // cannot be read right after the key.
        EXPECT_TRUE(QTest::qWaitFor([&] { return clicks == 1; }, 500)) << c.button->objectName().toStdString();
        QObject::disconnect(connection);
    }
}

TEST_F(Balanca, RowChangeRefreshesTheTwoStageFormWhileItShows)
{
    db->exec(QStringLiteral("INSERT INTO zanto.config_zanto (utiliza_validacao_carga_exped) VALUES (0)"));
    auto list = open();
    search(*list, 20);
    select(*list, 11);
    // The list owns this form from the start, so the test can hold it before it is opened. The
    // cast gives null if the form is of another type.
    auto* form = qobject_cast<TF_BalancaDetalheLocalEmbarque*>(list->F_BalancaDetalheLocalEmbarque);
    ASSERT_TRUE(form);
    PromptScript prompts;
    prompts.answer(PromptAnswer::No);
    ModalScript modal([&](QWidget& w) {
        ShowActive(w);
        // Weighing 11 has no partial weight yet, so there is nothing to close.
        EXPECT_FALSE(form->btnFecharPesagem->isEnabled());
        // A partial weight arrives on the row: the list's row change tells the form.
        list->MainTable->SetValue(PesoBrutoParcial, 18000.0);
        // Setting a value does not move to another row, so the handler of the row change is called
        // by hand.
        list->MainTableAfterScroll();
        EXPECT_TRUE(form->btnFecharPesagem->isEnabled());
        form->B_Sair->click();  // not saved
        return int(QDialog::Rejected);
    });
    list->B_Altera->click();
    ASSERT_EQ(modal.shown(), QList<QString>{QStringLiteral("F_BalancaDetalheLocalEmbarque")});
    // Hidden, the form is left alone.
    form->btnFecharPesagem->setEnabled(true);
    // For a weighing without a partial weight a refresh would disable the button again. It was
    // enabled by hand while the form is hidden, and its staying so shows that the form was not
    // touched.
    list->MainTableAfterScroll();
    EXPECT_TRUE(form->btnFecharPesagem->isEnabled());
}


// Reopening a two-stage weighing closed by hand takes its weight back to the partial stage:
// after the save the list shows "Pendentes", where the weighing now is, with it current.
TEST_F(Balanca, AReopenedWeighingIsShownOnItsNewTabAndKeptCurrent)
{
    // Weighing 12 has a gross weight, a tare and a manual closing, which puts it among the closed
    // ones of category 20, the category weighed in two stages.
    db->exec(QStringLiteral(
        "INSERT INTO zanto.config_zanto (utiliza_validacao_carga_exped) VALUES (0);"
        "INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, tara, peso_liquido, id_categoria_pesagem,"
        "    codigo_empresa, data_criacao, cancelado, local_pesagem_final, data_encerramento_manual,"
        "    usuario_encerramento_manual) VALUES"
        "  (12, 'CCC0012', 18000, 7000, 11000, 20, 1, CURRENT_DATE, 0, 2, now(), session_user)"));
    auto list = open();
    // The tab is chosen before the search, so the one search already lists closed weighings.
    list->SetAbaAtiva(AbaBalanca::Fechadas);
    search(*list, 20);
    select(*list, 12);
    PromptScript prompts;
    ModalScript modal([&](QWidget& w) {
        // Casting to a reference throws if another form opens, so the steps below cannot run on
        // the wrong one.
        auto& f = dynamic_cast<TF_BalancaDetalheLocalEmbarque&>(w);
        ShowActive(f);
        EXPECT_EQ(f.btnFecharPesagem->text(), QStringLiteral("&Reabrir Pesagem"));
        // Reopening takes effect in the form only; the save on the next line is what stores it. A
        // successful save closes the form, and if it stays open the failure prints the prompts
        // that appeared.
        f.btnFecharPesagem->click();
        f.B_Grava->click();
        EXPECT_FALSE(f.isVisible()) << prompts.texts().join(QLatin1Char('|')).toStdString();
        return int(QDialog::Accepted);
    });
    list->B_Altera->click();
    // concat_ws leaves out nulls, so the expected text also proves that the gross weight was set
    // to 0 and not to null. The 18000 must have moved to the partial field.
    EXPECT_EQ(db->value(QStringLiteral("SELECT concat_ws('|', peso_bruto, peso_bruto_parcial) FROM zanto_pec.pesagem "
                                       "WHERE id_pesagem = 12")).toString(),
              QStringLiteral("0.000|18000.000"));
    EXPECT_EQ(list->AbaAtiva(), AbaBalanca::Pendentes);
    EXPECT_EQ(list->MainTable->AsInteger(NumeroPesagem), 12);
    // Besides the record, the grid must have the row as its current one, so that what the user
    // sees highlighted is the weighing just reopened.
    EXPECT_EQ(list->GradeDaAba(AbaBalanca::Pendentes)->currentIndex().row(), list->MainTable->RecNo());
}
