// The list base on a real database: permissions switch the actions, the Enter key moves
// through the controls, the texts follow the language dispatcher.
#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/forms/entrygrid.h"
#include "framework/forms/language.h"
#include "framework/forms/modal.h"
#include "framework/forms/singleform.h"
#include "framework/forms/toolbar.h"
#include "framework/report/preview.h"
#include "framework/widgets/bandedgrid.h"
#include "support/test_forms_support.h"
#include "support/test_reportpdf.h"
#include "support/testdb.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// Fixture whose two-row table lives for the whole suite while the permission rows are wiped before
// each test. A test writes its permission row first, then gives the list its SQL and shows it; no
// test opens MainTable itself, so the SQL and the permissions must be in place before ShowActive.
class ListForm : public DatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        // The base set-up comes first because the next statement already uses db. The table is
        // created once per suite, so a test that deletes rows has to take that back.
        DatabaseTest::SetUpTestSuite();
        db->exec(QStringLiteral("CREATE TABLE public.t_lista (id integer PRIMARY KEY, placa varchar(10));"
                                "INSERT INTO public.t_lista VALUES (1, 'AAA1111'), (2, 'BBB2222')"));
    }
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // permissions() only inserts, so a row left by an earlier test would still restrict this
        // one.
        db->exec(QStringLiteral("DELETE FROM zanto.permissao_tela"));
    }
    // null: no row for the user (the server functions return null)
    void permissions(int noInsert, int noUpdate, int noDelete)
    {
        // session_user is the role of the connection, so the row applies to the user the tests run
        // as. A 1 withdraws the right and a 0 leaves it: permissions(0, 0, 1) forbids deleting
        // only.
        db->exec(QStringLiteral("INSERT INTO zanto.permissao_tela (usuario, no_insert, no_update, no_delete) "
                                "VALUES (session_user, %1, %2, %3)")
                     .arg(noInsert)
                     .arg(noUpdate)
                     .arg(noDelete));
    }
    std::unique_ptr<TF_EntryGrid5> open(bool empty)
    {
        auto list = std::make_unique<TF_EntryGrid5>();
        // The inner select is wrapped so that a WHERE can simply be appended: "WHERE false" gives
        // zero rows but keeps the columns ID and PLACA.
        list->MainTable->SetSQL(QStringLiteral("SELECT * FROM (SELECT id AS \"ID\", placa AS \"PLACA\" "
                                               "FROM public.t_lista) q") +
                                (empty ? QStringLiteral(" WHERE false") : QString()));
        ShowActive(*list);
        return list;
    }
};

struct Actions {
    bool novo, altera, exclui, print;
};

Actions actionsOf(const TF_EntryGrid5& list)
{
    auto on = [&](const char* button, const char* item) {
        // The button's state is the result; the menu item is only compared with it. Both are
        // looked up by object name and used at once, so the names passed in must exist.
        const bool b = list.findChild<QWidget*>(QString::fromLatin1(button))->isEnabled();
        if (item) {
            EXPECT_EQ(list.findChild<QAction*>(QString::fromLatin1(item))->isEnabled(), b) << item;
        }
        return b;
    };
    // Braced initialisation runs left to right, so the calls must stay in the field order of
    // Actions.
    return {on("B_Novo", "Novo1"), on("B_Altera", "Altera1"), on("B_Exclui", "Exclui1"), on("B_Print", "Imprime1")};
}
}

TEST_F(ListForm, PermissionsSwitchTheActions)
{
    struct Case {
        const char* name;
        // Only noInsert is tested for -1. The other two numbers are then not written to the table,
        // but noUpdate still feeds the NoUpdate() check.
        int noInsert, noUpdate, noDelete;  // -1: no permission row at all
        bool empty;
        Actions expected;
    } cases[] = {
        {"null functions allow all", -1, 0, 0, false, {true, true, true, true}},
        {"no insert", 1, 0, 0, false, {false, true, true, true}},
        {"no delete", 0, 0, 1, false, {true, true, false, true}},
        {"no update keeps change enabled", 0, 1, 0, false, {true, true, true, true}},
        {"empty list", 0, 0, 0, true, {true, false, false, false}},
        {"empty list without insert", 1, 0, 0, true, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        // Each case starts without a row; otherwise the insert would add a second one for the same
        // user.
        db->exec(QStringLiteral("DELETE FROM zanto.permissao_tela"));
        if (c.noInsert >= 0)
            permissions(c.noInsert, c.noUpdate, c.noDelete);
        auto list = open(c.empty);
        const Actions a = actionsOf(*list);
        EXPECT_EQ(a.novo, c.expected.novo) << c.name;
        EXPECT_EQ(a.altera, c.expected.altera) << c.name;
        EXPECT_EQ(a.exclui, c.expected.exclui) << c.name;
        EXPECT_EQ(a.print, c.expected.print) << c.name;
        // Forbidding updates leaves the change button alone and is visible only here: with 0, 1, 0
        // all four actions stay enabled while NoUpdate() is true.
        EXPECT_EQ(list->NoUpdate(), c.noUpdate == 1) << c.name;
    }
}

TEST_F(ListForm, HiddenButtonKeepsItsStateAndItsItemCopiesIt)
{
    // With this row a visible delete button ends up disabled, as in the "no delete" case above.
    // Hidden and enabled by hand before the form is shown, it must stay enabled.
    permissions(0, 0, 1);
    auto list = std::make_unique<TF_EntryGrid5>();
    list->MainTable->SetSQL(QStringLiteral("SELECT id AS \"ID\" FROM public.t_lista"));
    list->B_Exclui->hide();
    list->B_Exclui->setEnabled(true);
    ShowActive(*list);
    EXPECT_TRUE(list->B_Exclui->isEnabled());
    EXPECT_TRUE(list->Exclui1->isEnabled());
    // The state follows the rows after a delete (and after each open and post).
    list->B_Exclui->show();
    // The table has two rows, so two deletes empty the list and the change action must go off, as
    // for a list opened empty.
    list->MainTable->Delete();
    list->MainTable->Delete();
    EXPECT_FALSE(list->B_Altera->isEnabled());
    EXPECT_FALSE(list->Altera1->isEnabled());
    // Drops the pending deletes: t_lista is shared, and later tests still look for AAA1111 and
    // BBB2222.
    list->MainTable->CancelUpdates();
}

TEST_F(ListForm, EnterMovesThroughControlsAndGridColumns)
{
    // The same keys run on both bases. They differ in the memo: the list, with key preview on,
    // moves on and leaves the text empty, while the single form lets the memo take the Enter as a
    // line break.
    for (bool listBase : {true, false}) {
        std::unique_ptr<QDialog> form;
        // Stays valid after the form is moved into the QDialog pointer, since only ownership
        // moves, not the widget.
        QWidget* client = nullptr;
        if (listBase) {
            auto list = std::make_unique<TF_EntryGrid5>();
            list->SetKeyPreview(true);
            list->MainTable->SetSQL(QStringLiteral("SELECT id AS \"ID\", placa AS \"PLACA\", 1 AS \"X\" FROM public.t_lista"));
            client = list->ClientArea();
            form = std::move(list);
        } else {
            auto single = std::make_unique<TF_Single_Form5>();
            client = single->ClientArea();
            form = std::move(single);
        }
        auto* layout = new QVBoxLayout(client);
        auto* first = new QLineEdit(client);
        auto* memo = new QPlainTextEdit(client);
        auto* last = new QLineEdit(client);
        auto* grid = new BandedGrid(client);
        layout->addWidget(first);
        layout->addWidget(memo);
        layout->addWidget(last);
        layout->addWidget(grid);
        Query own;
        // The constant X adds a third column, so the grid has a middle column to leave and a last
        // one to wrap from.
        own.SetSQL(QStringLiteral("SELECT id AS \"ID\", placa AS \"PLACA\", 1 AS \"X\" FROM public.t_lista ORDER BY id"));
        own.Open();
        QueryModel model(&own);
        grid->SetQueryModel(&model);
        ShowActive(*form);

        first->setFocus();
        // Fatal, because the key checks below mean nothing if the window did not get the focus.
        ASSERT_EQ(QApplication::focusWidget(), first);
        QTest::keyClick(first, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), memo) << listBase;

        // Focus is set again so that this step does not depend on the result of the one before.
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Return);
        if (listBase) {
            EXPECT_EQ(QApplication::focusWidget(), last);
            EXPECT_EQ(memo->toPlainText(), "");
        } else {
            EXPECT_EQ(QApplication::focusWidget(), memo);
            EXPECT_EQ(memo->toPlainText(), "\n");
        }

        grid->setFocus();
        // Starts in row 1, column 1 (PLACA). The first Enter goes to column 2 (X), the second back
        // to column 0 of the same row, without leaving the grid.
        grid->setCurrentIndex(model.index(1, 1));
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(grid->currentIndex().column(), 2);
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(grid->currentIndex().column(), 0) << "from the last column back to the first";
        EXPECT_EQ(grid->currentIndex().row(), 1);
        EXPECT_EQ(QApplication::focusWidget(), grid);
        // The query and model were declared after the form and are destroyed before it, so the
        // grid is taken off the screen first.
        form->hide();
    }
}

TEST_F(ListForm, TextsFollowTheLanguageDispatcher)
{
    auto& dispatcher = LanguageDispatcher();
    // One list serves all the languages, so the texts have to change on an existing form.
    TF_EntryGrid5 list;
    list.setWindowTitle(QStringLiteral("Pesagens"));
    struct Case {
        // Language 1 comes last on purpose of order: the dispatcher is shared, and the loop leaves
        // it at 1 for the tests that follow.
        int language;
        const char* altera;
        const char* localiza;
        const char* sair;
        const char* title;
    } cases[] = {
        {2, "&Edita", "En&contra", "&Salir", "ListadoPesagens"},
        {3, "&Edit", "&Find", "E&xit", "ReportPesagens"},
        {1, "&Altera", "&Localiza", "&Sair", "Listagem Pesagens"},
    };
    for (const Case& c : cases) {
        dispatcher.SetActiveLanguage(c.language);
        EXPECT_EQ(list.B_Altera->text(), c.altera);
        EXPECT_EQ(list.Altera1->text(), c.altera);
        EXPECT_EQ(list.B_Localiza->text(), c.localiza);
        EXPECT_EQ(list.Sair1->text(), c.sair);
        EXPECT_EQ(list.B_Altera->toolTip(), "Altera o registro corrente");  // hints are Portuguese only
        EXPECT_EQ(list.B_Pesquisa_Principal->text(), "&Pesquisa");
        EXPECT_EQ(list.ListingTitle(), c.title);
    }
    EXPECT_EQ(list.Altera1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Return));
    EXPECT_EQ(list.Exclui1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    EXPECT_EQ(list.Sair1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
    // The list is never shown, so isVisible() would be false for any child; isVisibleTo tells
    // whether the button itself is hidden.
    EXPECT_FALSE(list.B_Pesquisa_Principal->isVisibleTo(&list));
}

TEST_F(ListForm, TitleClicksReorderTheList)
{
    auto list = open(false);
    auto* grid = new BandedGrid(list->ClientArea());
    grid->SetQueryModel(list->DS_MainTable);
    // The grid only reports the field of the clicked title; the list does the sorting. With the
    // list as context, the connection ends when the list is destroyed.
    QObject::connect(grid, &BandedGrid::TitleClicked, list.get(), [&](const QString& field) { list->CliqueTitulo(field); });
    grid->show();
    const int lines = int(list->MainTable->SQL().size());
    // The header signal is emitted directly, so no mouse position is needed. Section 1 is PLACA
    // and section 0 is ID.
    emit grid->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(list->MainTable->SQL().last(), "ORDER BY \"PLACA\"");
    emit grid->horizontalHeader()->sectionClicked(0);
    // Two clicks add three lines in all: the second replaces the ORDER BY of the first instead of
    // appending another.
    EXPECT_EQ(list->MainTable->SQL().size(), lines + 3);  // marker lines written once
    EXPECT_TRUE(list->MainTable->Active());

    // The direction variant: the current column, reversed on each click.
    for (const char* expected : {"ORDER BY \"PLACA\" ASC", "ORDER BY \"PLACA\" DESC", "ORDER BY \"PLACA\" ASC"}) {
        // Only the grid is passed on, so the column comes from its current cell. The list was last
        // ordered by ID, so PLACA starts with ASC, then turns to DESC and back.
        grid->setCurrentIndex(list->DS_MainTable->index(0, 1));
        list->CliqueTituloCxGrid(grid);
        EXPECT_EQ(list->MainTable->SQL().last(), expected);
    }
    EXPECT_EQ(list->MainTable->AsString(QStringLiteral("PLACA")), "AAA1111");
}

TEST(SingleForm, EscapeAndTheExitButtonClose)
{
    TF_Single_Form5 form;
    EXPECT_EQ(form.windowTitle(), "<Inserir um Título>");
    EXPECT_EQ(form.B_Sair->toolTip(), "Fechar a tela");
    EXPECT_EQ(form.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    auto* edit = new QLineEdit(form.ClientArea());
    ShowActive(form);
    edit->setFocus();
    // The key goes to the edit, not the form, so Escape has to work from inside a control. The
    // same form is then shown again for the exit button.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    ShowActive(form);
    form.B_Sair->click();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ListForm, PrintListsTheFirstGridSetUnderTheListingTitle)
{
    auto list = open(false);
    list->setWindowTitle(QStringLiteral("Pesagens"));
    QString pdf;
    QTemporaryDir dir;
    // Must exist before the first click on print. While the preview is up, the script saves it as
    // a PDF in the temporary folder, which is removed when the test ends.
    ModalScript script([&](QWidget& window) {
        pdf = dir.filePath(QStringLiteral("listagem.pdf"));
        static_cast<TF_Preview&>(window).SalvarPdf(pdf);
        return 0;
    });
    list->B_Print->click();  // no grid: nothing
    EXPECT_TRUE(script.shown().isEmpty());

    auto* grid = new BandedGrid(list->ClientArea());
    grid->SetQueryModel(list->DS_MainTable);
    auto* other = new BandedGrid(list->ClientArea());
    list->Grid = grid;
    // This second grid has no model, so finding BBB2222 in the PDF proves that the other one was
    // printed.
    list->cxGridTV = other;  // the data grid comes first
    LanguageDispatcher().SetActiveLanguage(2);
    list->B_Print->click();
    // Set back right after printing, because the dispatcher is shared with other forms and tests.
    LanguageDispatcher().SetActiveLanguage(1);
    EXPECT_EQ(script.shown(), QList<QString>({QStringLiteral("F_Preview")}));
    const QString text = PdfPages(pdf).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("ListadoPesagens"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("BBB2222"))) << text.toStdString();
}
