// The detail base on a real database: saving and deleting in one transaction of the shared
// connection, the close question, the exit handler before a save, and the read-only switch
// of a user without the right to change rows.
#include "framework/db/connection.h"
#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/forms/detailgrid.h"
#include "framework/forms/language.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"
#include "support/test_forms_support.h"
#include "support/testdb.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// A detail form as a screen would derive it: an edit field that writes to the row when it
// loses the focus, and a grid.
class TestDetail : public TF_DetailGrid5 {
public:
    TestDetail()
    {
        auto* layout = new QVBoxLayout(ClientArea());
        EditPlaca = new QLineEdit(ClientArea());
        EditPlaca->setObjectName(QStringLiteral("EditPlaca"));
        Grid1 = new BandedGrid(ClientArea());
        Grid1->setObjectName(QStringLiteral("Grid1"));
        layout->addWidget(EditPlaca);
        layout->addWidget(Grid1);
        connect(EditPlaca, &QLineEdit::editingFinished, this, [this] {
            if (MainTable && MainTable->GetState() != Query::State::Browse &&
                EditPlaca->text() != MainTable->AsString(QStringLiteral("PLACA")))
                MainTable->SetValue(QStringLiteral("PLACA"), EditPlaca->text());
        });
        FirstTabField = EditPlaca;
    }
    void FormShow() override
    {
        TF_DetailGrid5::FormShow();
        ++shows;
        EditPlaca->setText(MainTable ? MainTable->AsString(QStringLiteral("PLACA")) : QString());
    }
    // Types into the field the way a user does (the field has the focus).
    void type(const QString& text)
    {
        EditPlaca->setFocus();
        EditPlaca->selectAll();
        QTest::keyClicks(EditPlaca, text);
    }
    QLineEdit* EditPlaca;
    BandedGrid* Grid1;
    int shows = 0;
};

class DetailForm : public DatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        DatabaseTest::SetUpTestSuite();
        db->exec(QStringLiteral(
            "CREATE TABLE public.t_det (id integer PRIMARY KEY, placa varchar(10) NOT NULL "
            "CONSTRAINT ck_t_det_placa CHECK (placa <> 'FALHA'));"
            "CREATE TABLE public.t_ref (id_det integer REFERENCES public.t_det (id))"));
    }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        db->exec(QStringLiteral("DELETE FROM zanto.permissao_tela; DELETE FROM public.t_ref; DELETE FROM public.t_det;"
                                "INSERT INTO public.t_det VALUES (1, 'AAA1111'), (2, 'BBB2222'), (3, 'CCC3333');"
                                "INSERT INTO public.t_ref VALUES (2)"));
        other = QSqlDatabase::cloneDatabase(db->connection(), QStringLiteral("forms_committed"));
        ASSERT_TRUE(other.open());
        upd.ModifySQL = {QStringLiteral("UPDATE public.t_det SET placa = :PLACA WHERE id = :OLD_ID")};
        upd.InsertSQL = {QStringLiteral("INSERT INTO public.t_det (id, placa) VALUES (:ID, :PLACA)")};
        upd.DeleteSQL = {QStringLiteral("DELETE FROM public.t_det WHERE id = :OLD_ID")};
        list.SetSQL(QStringLiteral("SELECT id AS \"ID\", placa AS \"PLACA\" FROM public.t_det ORDER BY id"));
        list.SetCachedUpdates(true);
        list.SetUpdateObject(&upd);
        list.Open();
        form.OnCommit = [this](bool deleting) { commits << (deleting ? "delete" : "save") + QString(Database1().InTransaction() ? "+tx" : ""); };
    }

    void TearDown() override
    {
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("forms_committed"));
        EXPECT_FALSE(Database1().InTransaction());
    }

    // The row as another session sees it: only committed data.
    QString committed(int id)
    {
        QSqlQuery q(other);
        q.exec(QStringLiteral("SELECT placa FROM public.t_det WHERE id = %1").arg(id));
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }

    QSqlDatabase other;
    UpdateSql upd;
    Query list;
    TestDetail form;
    QStringList commits;
    PromptScript prompts;
    ErrorCapture errors;
};
}

TEST_F(DetailForm, SaveCommitsAndAFailingSaveRollsBackAndStaysInEdit)
{
    list.Locate(QStringLiteral("ID"), 1);
    ModalScript script([&](QWidget& w) {
        ShowActive(w);
        EXPECT_EQ(QApplication::focusWidget(), form.EditPlaca);
        form.type(QStringLiteral("FALHA"));
        form.B_Grava->click();  // the typed text reaches the row through the field's exit
        EXPECT_EQ(errors.errors.size(), 1);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(list.GetState(), Query::State::Edit);
        EXPECT_FALSE(Database1().InTransaction());
        EXPECT_EQ(committed(1), "AAA1111");
        EXPECT_TRUE(commits.isEmpty());

        form.type(QStringLiteral("NEW1234"));
        form.B_Grava->click();
        EXPECT_FALSE(w.isVisible());
        return 0;
    });
    form.AlteraRegistro(list);
    EXPECT_EQ(committed(1), "NEW1234");
    EXPECT_EQ(list.AsString(QStringLiteral("PLACA")), "NEW1234");
    EXPECT_EQ(list.GetState(), Query::State::Browse);
    EXPECT_FALSE(list.UpdatesPending());
    EXPECT_EQ(commits, QStringList({"save+tx"}));
    EXPECT_TRUE(prompts.records().isEmpty());
}

TEST_F(DetailForm, BeforePostAbortLeavesTheRowEditableWithoutAnErrorDialog)
{
    list.Locate(QStringLiteral("ID"), 3);
    int aborts = 0;
    list.BeforePost = [&](Query&) {
        ++aborts;
        SilentAbort();
    };
    ModalScript script([&](QWidget& w) {
        ShowActive(w);
        form.type(QStringLiteral("ZZZ9999"));
        form.B_Grava->click();
        EXPECT_EQ(aborts, 1);
        EXPECT_TRUE(errors.errors.isEmpty());
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(list.GetState(), Query::State::Edit);
        EXPECT_FALSE(Database1().InTransaction());
        prompts.answer(PromptAnswer::No);
        form.B_Sair->click();
        EXPECT_FALSE(w.isVisible());
        return 0;
    });
    form.AlteraRegistro(list);
    EXPECT_EQ(committed(3), "CCC3333");
    EXPECT_EQ(list.AsString(QStringLiteral("PLACA")), "CCC3333");
}

TEST_F(DetailForm, SaveAndNewStartsANewRowOnlyAfterASuccessfulSave)
{
    list.AfterInsert = [](Query& q) { q.SetValue(QStringLiteral("ID"), 10 + q.RecordCount()); };
    ModalScript script([&](QWidget& w) {
        ShowActive(w);
        EXPECT_EQ(list.GetState(), Query::State::Insert);
        form.type(QStringLiteral("FALHA"));
        form.B_Novo->click();
        EXPECT_EQ(list.RecordCount(), 4);
        EXPECT_EQ(list.GetState(), Query::State::Edit);
        const int showsBefore = form.shows;

        form.type(QStringLiteral("NEW0001"));
        form.B_Novo->click();
        EXPECT_EQ(list.RecordCount(), 5);
        EXPECT_EQ(list.GetState(), Query::State::Insert);
        EXPECT_EQ(form.shows, showsBefore + 1);  // the show handler prepared the new row
        EXPECT_EQ(form.EditPlaca->text(), "");
        prompts.answer(PromptAnswer::No);  // the new row has its number: it counts as changed
        form.B_Sair->click();
        EXPECT_FALSE(w.isVisible());
        return 0;
    });
    form.NovoRegistro(list);
    EXPECT_EQ(committed(14), "NEW0001");
    EXPECT_EQ(committed(15), "<none>");
    EXPECT_EQ(list.RecordCount(), 4);  // the new row was discarded
    EXPECT_EQ(errors.errors.size(), 1);
    EXPECT_EQ(prompts.records().size(), 1);
}

TEST_F(DetailForm, DeleteWithAndWithoutTheQuestion)
{
    struct Case {
        int id;
        bool pergunta;
        int retorno;
        PromptAnswer answer;
        bool deleted;
    } cases[] = {
        {1, true, 6, PromptAnswer::No, false},
        {1, false, 0, PromptAnswer::Yes, false},
        {1, true, 0, PromptAnswer::Yes, true},
        {3, false, 6, PromptAnswer::No, true},
    };
    for (const Case& c : cases) {
        prompts.clear();
        commits.clear();
        if (c.pergunta)
            prompts.answer(c.answer);
        ASSERT_TRUE(list.Locate(QStringLiteral("ID"), c.id));
        form.ExcluiRegistro(list, c.pergunta, c.retorno);
        if (c.pergunta) {
            ASSERT_EQ(prompts.records().size(), 1);
            EXPECT_EQ(prompts.records()[0].text, "Deseja excluir registro?");
            EXPECT_EQ(prompts.records()[0].buttons, PromptButtons::YesNo);
        } else {
            EXPECT_TRUE(prompts.records().isEmpty());
        }
        EXPECT_EQ(committed(c.id) == "<none>", c.deleted) << c.id << c.pergunta << c.retorno;
        EXPECT_EQ(list.Locate(QStringLiteral("ID"), c.id), !c.deleted);
        EXPECT_EQ(commits, c.deleted ? QStringList({"delete+tx"}) : QStringList());
    }
    EXPECT_FALSE(list.UpdatesPending());

    // The question follows the language dispatcher.
    prompts.clear();
    prompts.answer(PromptAnswer::No);
    auto& dispatcher = LanguageDispatcher();
    dispatcher.SetActiveLanguage(2);
    EXPECT_NO_THROW(form.ExcluiRegistro(list, true, 6));
    dispatcher.SetActiveLanguage(1);
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records()[0].text, "Desea borrar el registro?");

    // A row another table refers to: rolled back, back in the list.
    ASSERT_TRUE(list.Locate(QStringLiteral("ID"), 2));
    EXPECT_THROW(form.ExcluiRegistro(list, false, 6), DatabaseError);
    EXPECT_FALSE(Database1().InTransaction());
    EXPECT_TRUE(list.Locate(QStringLiteral("ID"), 2));
    EXPECT_FALSE(list.UpdatesPending());
    EXPECT_EQ(committed(2), "BBB2222");
}

TEST_F(DetailForm, CloseQuestionCancelNoAndYes)
{
    list.Locate(QStringLiteral("ID"), 1);
    ModalScript script([&](QWidget& w) {
        ShowActive(w);
        form.B_Sair->click();  // nothing changed: no question
        EXPECT_TRUE(prompts.records().isEmpty());
        EXPECT_FALSE(w.isVisible());
        return 0;
    });
    form.AlteraRegistro(list);

    struct Case {
        PromptAnswer answer;
        bool staysOpen;
        const char* committedAfter;
    } cases[] = {
        {PromptAnswer::Cancel, true, "AAA1111"},
        {PromptAnswer::No, false, "AAA1111"},
        {PromptAnswer::Yes, false, "YES0001"},
    };
    for (const Case& c : cases) {
        prompts.clear();
        ModalScript answer([&](QWidget& w) {
            ShowActive(w);
            form.type(QStringLiteral("YES0001"));
            prompts.answer(c.answer);
            w.close();
            EXPECT_EQ(w.isVisible(), c.staysOpen);
            if (c.staysOpen) {
                EXPECT_EQ(list.GetState(), Query::State::Edit);
                prompts.answer(PromptAnswer::No);
                w.close();
            }
            return 0;
        });
        form.AlteraRegistro(list);
        ASSERT_GE(prompts.records().size(), 1);
        EXPECT_EQ(prompts.records()[0].text, "Dados alterados. Deseja gravar o registro?");
        EXPECT_EQ(prompts.records()[0].buttons, PromptButtons::YesNoCancel);
        EXPECT_EQ(committed(1), c.committedAfter);
        EXPECT_EQ(list.GetState(), Query::State::Browse);
        EXPECT_FALSE(list.UpdatesPending());
    }
}

TEST_F(DetailForm, ExitHandlerRunsOnceBeforeTheSaveAndItsRejectionStopsIt)
{
    int runs = 0;
    form.SetOnExit(form.EditPlaca, [&](QWidget* sender) {
        ++runs;
        EXPECT_EQ(sender, form.EditPlaca);
        if (form.EditPlaca->text() == "BAD")
            throw Error(QStringLiteral("Placa inválida"));
    });
    list.Locate(QStringLiteral("ID"), 1);
    ModalScript script([&](QWidget& w) {
        ShowActive(w);
        form.type(QStringLiteral("BAD"));
        form.B_Grava->click();
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(errors.errors, QStringList({"Placa inválida"}));
        EXPECT_EQ(QApplication::focusWidget(), form.EditPlaca);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(committed(1), "AAA1111");

        runs = 0;
        form.type(QStringLiteral("GOOD001"));
        form.B_Grava->click();
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(w.isVisible());
        return 0;
    });
    form.AlteraRegistro(list);
    EXPECT_EQ(committed(1), "GOOD001");
}

TEST_F(DetailForm, ReadOnlySwitchUntilTheNextNewRecord)
{
    db->exec(QStringLiteral("INSERT INTO zanto.permissao_tela VALUES (session_user, 0, 1, 0)"));
    QueryModel model(&list);
    form.Grid1->SetQueryModel(&model);
    list.Locate(QStringLiteral("ID"), 1);
    ModalScript readOnly([&](QWidget& w) {
        ShowActive(w);
        Activate(w);
        for (const char* name : {"B_Novo", "B_Grava"})
            EXPECT_FALSE(w.findChild<QWidget*>(QString::fromLatin1(name))->isEnabled()) << name;
        EXPECT_TRUE(form.B_Sair->isEnabled());
        for (const char* name : {"Novo1", "Grava1", "Adiciona1", "Modifica1", "Exclui1"})
            EXPECT_FALSE(w.findChild<QAction*>(QString::fromLatin1(name))->isEnabled()) << name;
        EXPECT_TRUE(form.Sair1->isEnabled());
        EXPECT_TRUE(form.Grid1->IsReadOnly());
        EXPECT_EQ(form.SavedObjectsCount(), 1 + 2 + 5 + 1);
        EXPECT_FALSE(form.OnShow);
        form.type(QStringLiteral("RO12345"));
        form.B_Sair->click();  // no question for a read-only user
        EXPECT_FALSE(w.isVisible());
        return 0;
    });
    form.AlteraRegistro(list);
    EXPECT_TRUE(prompts.records().isEmpty());
    EXPECT_EQ(list.AsString(QStringLiteral("PLACA")), "AAA1111");
    EXPECT_EQ(list.GetState(), Query::State::Browse);

    list.AfterInsert = [](Query& q) { q.SetValue(QStringLiteral("ID"), 20); };
    const int showsBefore = form.shows;
    ModalScript restored([&](QWidget& w) {
        ShowActive(w);
        Activate(w);
        EXPECT_EQ(form.shows, showsBefore + 1);
        EXPECT_EQ(form.SavedObjectsCount(), 0);
        EXPECT_TRUE(form.B_Grava->isEnabled());
        EXPECT_TRUE(form.Grava1->isEnabled());
        EXPECT_TRUE(form.Adiciona1->isEnabled());
        EXPECT_FALSE(form.Grid1->IsReadOnly());
        form.type(QStringLiteral("NEW0020"));
        form.B_Grava->click();
        return 0;
    });
    form.NovoRegistro(list);
    EXPECT_EQ(committed(20), "NEW0020");
}

TEST_F(DetailForm, ConsultationSwitchesSavingOffForItsShowingOnly)
{
    form.B_Novo->setEnabled(false);  // states are given back as they were
    ModalScript script([&](QWidget&) {
        EXPECT_FALSE(form.B_Grava->isEnabled());
        EXPECT_FALSE(form.Grava1->isEnabled());
        EXPECT_FALSE(form.Novo1->isEnabled());
        EXPECT_EQ(list.GetState(), Query::State::Browse);
        return 0;
    });
    form.ConsultaRegistro(list);
    EXPECT_TRUE(form.B_Grava->isEnabled());
    EXPECT_TRUE(form.Grava1->isEnabled());
    EXPECT_TRUE(form.Novo1->isEnabled());
    EXPECT_FALSE(form.B_Novo->isEnabled());
}

TEST_F(DetailForm, TwoReadOnlyOpeningsInARowStillGiveTheStatesBack)
{
    db->exec(QStringLiteral("INSERT INTO zanto.permissao_tela VALUES (session_user, 0, 1, 0)"));
    QueryModel model(&list);
    form.Grid1->SetQueryModel(&model);
    list.Locate(QStringLiteral("ID"), 1);
    for (int opening = 1; opening <= 2; ++opening) {
        ModalScript readOnly([&](QWidget& w) {
            ShowActive(w);
            Activate(w);
            EXPECT_FALSE(form.B_Grava->isEnabled()) << opening;
            EXPECT_TRUE(form.Grid1->IsReadOnly()) << opening;
            form.B_Sair->click();
            return 0;
        });
        form.AlteraRegistro(list);
    }
    list.AfterInsert = [](Query& q) { q.SetValue(QStringLiteral("ID"), 21); };
    ModalScript restored([&](QWidget& w) {
        ShowActive(w);
        Activate(w);
        EXPECT_TRUE(form.B_Novo->isEnabled());
        EXPECT_TRUE(form.B_Grava->isEnabled());
        EXPECT_TRUE(form.Grava1->isEnabled());
        EXPECT_TRUE(form.Adiciona1->isEnabled());
        EXPECT_FALSE(form.Grid1->IsReadOnly());
        form.type(QStringLiteral("NEW0021"));
        form.B_Grava->click();
        return 0;
    });
    form.NovoRegistro(list);
    EXPECT_EQ(committed(21), "NEW0021");
}

TEST_F(DetailForm, NoToTheQuestionOnANewRowDiscardsItOnceWhileAGridFollowsTheList)
{
    // The list's grid follows the record set: the new row leaving it must not post it (and run
    // the list's checks) on the way out.
    QueryModel model(&list);
    BandedGrid grid;
    grid.SetQueryModel(&model);
    grid.show();
    int checks = 0;
    list.BeforePost = [&](Query&) {
        ++checks;
        Prompt(PromptIcon::Warning, DefaultCaption(PromptIcon::Warning), QStringLiteral("Placa inválida"));
        SilentAbort();
    };
    list.AfterInsert = [](Query& q) { q.SetValue(QStringLiteral("ID"), 30); };
    list.Locate(QStringLiteral("ID"), 2);
    ModalScript script([&](QWidget& w) {
        ShowActive(w);
        form.type(QStringLiteral("ABC"));
        prompts.answer(PromptAnswer::No);
        form.B_Sair->click();
        EXPECT_FALSE(w.isVisible());
        return 0;
    });
    form.NovoRegistro(list);
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Dados alterados. Deseja gravar o registro?")});
    EXPECT_EQ(checks, 0);
    EXPECT_TRUE(errors.errors.isEmpty());
    EXPECT_EQ(list.RecordCount(), 3);
    EXPECT_EQ(list.GetState(), Query::State::Browse);
    EXPECT_FALSE(list.UpdatesPending());
    EXPECT_EQ(committed(30), "<none>");
}

TEST_F(DetailForm, EscAfterAFailedSaveAsksAndCancelKeepsTheRow)
{
    list.Locate(QStringLiteral("ID"), 3);
    ModalScript script([&](QWidget& w) {
        ShowActive(w);
        form.type(QStringLiteral("FALHA"));  // the server's check refuses it
        form.B_Grava->click();
        EXPECT_EQ(errors.errors.size(), 1);
        EXPECT_TRUE(w.isVisible());
        prompts.answer(PromptAnswer::Cancel);
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Dados alterados. Deseja gravar o registro?")});
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(list.AsString(QStringLiteral("PLACA")), "FALHA");
        EXPECT_EQ(list.GetState(), Query::State::Edit);
        // The dialog's own dismissal (what Esc does without the menu) takes the same road.
        prompts.answer(PromptAnswer::Cancel);
        form.reject();
        EXPECT_EQ(prompts.texts().size(), 2);
        EXPECT_TRUE(w.isVisible());
        prompts.answer(PromptAnswer::No);
        form.reject();
        EXPECT_FALSE(w.isVisible());
        return 0;
    });
    form.AlteraRegistro(list);
    EXPECT_EQ(committed(3), "CCC3333");
    EXPECT_EQ(list.AsString(QStringLiteral("PLACA")), "CCC3333");
}
