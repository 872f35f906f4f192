// The filter dialog on a real list: the criteria reach the list's query at the WHERE marker,
// the list reopens filtered, and the list keeps the criteria of the last successful filter.
#include "framework/db/errors.h"
#include "framework/db/markers.h"
#include "framework/db/query.h"
#include "framework/filter/filtrocriteria.h"
#include "framework/filter/filtroglobal2.h"
#include "framework/forms/entrygrid.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"
#include "support/test_forms_support.h"
#include "support/testdb.h"

#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// The inner SELECT gives the columns their display names; the outer one turns these into real
// columns, so a WHERE added after the text can refer to "Placa" or "Tara (Kg)".
const QString baseText = QStringLiteral(
    "SELECT * FROM (SELECT id AS \"Id\", placa AS \"Placa\", tara AS \"Tara (Kg)\", data AS \"Data\", "
    "obs AS \"Obs\" FROM public.t_filtro) q");

// The table is created once for the suite and shared, so tests must only read it; each test gets
// its own list, prompts and errors.
class FilterDialog : public DatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        // This static method hides the base one, so the base setup must be called explicitly,
        // before db is used.
        DatabaseTest::SetUpTestSuite();
        // The rows are picked for the edge cases: a NULL obs, an apostrophe (doubled in SQL), a
        // time just before month end, and tares whose order (ids 1, 3, 2, 4) differs from the id
        // order.
        db->exec(QStringLiteral(
            "CREATE TABLE public.t_filtro (id integer PRIMARY KEY, placa varchar(10), tara numeric(12,2), "
            "data timestamp, obs varchar(50));"
            "INSERT INTO public.t_filtro VALUES "
            "(1, 'ABC1234', 500, '2024-01-05 10:00', 'ok'),"
            "(2, 'XYZ9999', 1500, '2024-02-10 08:30', NULL),"
            "(3, 'QWE1111', 800, '2024-01-31 23:59', 'D''Avila'),"
            "(4, 'ABC0001', 2000, '2023-12-31 12:00', 'x')"));
    }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        list = std::make_unique<TF_EntryGrid5>();
        list->setWindowTitle(QStringLiteral("Pesagens"));
        list->MainTable->SetSQL(baseText);
        ShowActive(*list);
        // A fatal failure here makes gtest skip the test body, so no test runs on a closed list.
        ASSERT_TRUE(list->MainTable->Active());
    }

    // Runs the filter button; the dialog, instead of waiting for the user, gets `criteria`
    // typed into its controls (replacing what it showed) and is confirmed or cancelled.
    // Returns the criteria the dialog showed when it opened.
    QList<Criterio> filter(const QList<Criterio>& criteria, bool confirm = true)
    {
        QList<Criterio> shown;
        // The script must exist before the button click below, which opens the dialog. The lambda
        // fills shown by reference, and its cast relies on the window being the filter dialog; the
        // name is checked only afterwards.
        ModalScript script([&](QWidget& window) {
            auto& dialog = static_cast<TF_FiltroGlobal2&>(window);
            // Copied before the loop below deletes the rows.
            shown = dialog.Q_Criterio->Rows();
            auto* remove = dialog.findChild<QToolButton*>(QStringLiteral("DBNavigator1_Delete"));
            // Ends only if each click removes a row.
            while (dialog.Q_Criterio->RecordCount() > 0)
                remove->click();
            for (const Criterio& c : criteria) {
                dialog.findChild<QToolButton*>(QStringLiteral("DBNavigator1_Insert"))->click();
                dialog.findChild<QComboBox*>(QStringLiteral("DBComboBox3"))->setCurrentText(c.CONECTOR);
                dialog.findChild<QComboBox*>(QStringLiteral("DBComboBox1"))->setCurrentText(c.CAMPO);
                // The operator goes in before the values because changing it can clear them:
                // switching to NULO empties DBEdit1.
                dialog.findChild<QComboBox*>(QStringLiteral("DBComboBox2"))->setCurrentText(c.OPERADOR);
                dialog.findChild<QLineEdit*>(QStringLiteral("DBEdit1"))->setText(c.VALOR1);
                dialog.findChild<QLineEdit*>(QStringLiteral("DBEdit2"))->setText(c.VALOR2);
            }
            dialog.findChild<QAbstractButton*>(confirm ? QStringLiteral("B_OK") : QStringLiteral("B_Cancela"))->click();
            return dialog.result();
        });
        list->findChild<QAbstractButton*>(QStringLiteral("B_Filtro"))->click();
        // Exactly one dialog must have opened. This is EXPECT because gtest's ASSERT macros cannot
        // be used in a function that returns a value.
        EXPECT_EQ(script.shown(), QList<QString>({QStringLiteral("F_FiltroGlobal2")}));
        return shown;
    }

    QList<int> ids() const
    {
        QList<int> out;
        for (int r = 0; r < list->MainTable->RecordCount(); ++r)
            out << list->MainTable->ValueAt(r, QStringLiteral("Id")).toInt();
        // The base query has no ORDER BY, so the ids are sorted to compare as a set; tests of
        // ordering read ValueAt instead.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Members are destroyed in reverse order, so the list goes last, after errors and prompts.
    std::unique_ptr<TF_EntryGrid5> list;
    PromptScript prompts;
    ErrorCapture errors;
};

// The arguments fill Criterio by position, so their order must match its fields. Values default to
// empty for operators such as NULO that take none.
Criterio crit(const char* c, const char* campo, const char* op, const char* v1 = "", const char* v2 = "")
{
    return {QString::fromUtf8(c), QString::fromUtf8(campo), QString::fromUtf8(op), QString::fromUtf8(v1),
            QString::fromUtf8(v2)};
}
}

TEST_F(FilterDialog, TwoCriteriaWithOrThenReplacedThenRemoved)
{
    // The connector of the first criterion does not reach the SQL, while OU on the second becomes
    // OR. Row 1 matches by plate, rows 2 and 4 by tare (1500 and 2000); row 3, with 800, drops
    // out.
    filter({crit("E", "Placa", "IGUAL", "ABC1234"), crit("OU", "Tara (Kg)", "MAIOR", "1000")});
    EXPECT_EQ(list->MainTable->SQL(), QStringList({baseText, WhereMarker, "WHERE ", "  \"Placa\" = 'ABC1234'",
                                                   "OR  \"Tara (Kg)\" > 1000"}));
    EXPECT_EQ(ids(), QList<int>({1, 2, 4}));
    // Fatal on a mismatch, since Row(1) is read next.
    ASSERT_EQ(list->Q_Criterio_Filtro2->RecordCount(), 2);
    EXPECT_EQ(list->Q_Criterio_Filtro2->Row(1).CONECTOR, "OU");

    // Opened again, the dialog starts with the last criteria; new ones replace the old lines.
    const QList<Criterio> shown = filter({crit("E", "Placa", "INICIADO", "ABC")});
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].VALOR1, "ABC1234");
    EXPECT_EQ(list->MainTable->SQL(), QStringList({baseText, WhereMarker, "WHERE ", "  \"Placa\" LIKE 'ABC%'"}));
    EXPECT_EQ(ids(), QList<int>({1, 4}));

    // With no criteria the marker goes too, so no empty WHERE is left in the query.
    filter({});
    EXPECT_EQ(list->MainTable->SQL(), QStringList({baseText}));
    EXPECT_EQ(ids(), QList<int>({1, 2, 3, 4}));
    EXPECT_EQ(list->Q_Criterio_Filtro2->RecordCount(), 0);
    EXPECT_TRUE(prompts.records().isEmpty());
    EXPECT_TRUE(errors.errors.isEmpty());
}

TEST_F(FilterDialog, AfterATitleClickTheOrderingFollowsTheCondition)
{
    // The grid is a local with a parent inside the list. It is destroyed at the end of the body,
    // before the list, and so detaches itself and is not deleted twice.
    BandedGrid grid(list->ClientArea());
    grid.SetQueryModel(list->DS_MainTable);
    // With the list as context object, the connection ends when either side is destroyed.
    QObject::connect(&grid, &BandedGrid::TitleClicked, list.get(),
                     [this](const QString& field) { list->CliqueTitulo(field); });
    grid.show();
    // Emitting the header's signal stands in for a mouse click; the field name then travels
    // through TitleClicked to CliqueTitulo.
    emit grid.horizontalHeader()->sectionClicked(grid.ColumnOfField(QStringLiteral("Tara (Kg)")));
    // The ordering is already in the query, so the condition has to go in between the base text
    // and ORDER BY; SQL does not accept WHERE after it.
    filter({crit("E", "Tara (Kg)", "MENOR", "1000")});
    EXPECT_EQ(list->MainTable->SQL(), QStringList({baseText, WhereMarker, "WHERE ", "  \"Tara (Kg)\" < 1000",
                                                   OrderByMarker, "ORDER BY \"Tara (Kg)\""}));
    ASSERT_EQ(list->MainTable->RecordCount(), 2);
    EXPECT_EQ(list->MainTable->ValueAt(0, QStringLiteral("Id")).toInt(), 1);  // 500 before 800
    EXPECT_EQ(list->MainTable->ValueAt(1, QStringLiteral("Id")).toInt(), 3);

    filter({});  // the filter goes, the ordering stays
    EXPECT_EQ(list->MainTable->SQL(), QStringList({baseText, OrderByMarker, "ORDER BY \"Tara (Kg)\""}));
    // All four rows are back in tare order 500, 800, 1500, 2000, so index 3 is id 4.
    EXPECT_EQ(list->MainTable->ValueAt(3, QStringLiteral("Id")).toInt(), 4);
}

TEST_F(FilterDialog, ValuesByColumnType)
{
    // An end date of 01/02/2024 takes in row 3 but not row 2, dated 10/02. DENTRO takes a
    // comma-separated list, with text items typed in quotes, while an apostrophe in a single value
    // is typed plain and doubled in the SQL.
    struct Case {
        Criterio criterio;
        QList<int> expected;
    } cases[] = {
        {crit("E", "Data", "ENTRE", "01/01/2024", "31/01/2024"), {1}},  // 31/01 23:59 is after midnight
        {crit("E", "Data", "ENTRE", "01/01/2024", "01/02/2024"), {1, 3}},
        {crit("E", "Obs", "NULO"), {2}},
        {crit("E", "Id", "DENTRO", "1, 3"), {1, 3}},
        {crit("E", "Placa", "DENTRO", "'XYZ9999','NONE'"), {2}},
        {crit("E", "Obs", "IGUAL", "D'Avila"), {3}},
        {crit("E", "Obs", "CONTENDO", "'"), {3}},
    };
    // The cases share one list, so a leftover condition would show: the second expects ids 1 and
    // 3, but joined by AND to the first it would give only 1.
    for (const Case& c : cases) {
        filter({c.criterio});
        EXPECT_EQ(ids(), c.expected) << c.criterio.OPERADOR.toStdString() << " " << c.criterio.VALOR1.toStdString();
    }
    EXPECT_TRUE(prompts.records().isEmpty());
    EXPECT_TRUE(errors.errors.isEmpty());
    // Each run replaced the condition of the one before.
    EXPECT_EQ(list->MainTable->SQL(), QStringList({baseText, WhereMarker, "WHERE ", "  \"Obs\" ILIKE '%''%'"}));
}

TEST_F(FilterDialog, RejectedCriteriaLeaveListAndMemoryAlone)
{
    filter({crit("E", "Placa", "IGUAL", "ABC1234")});
    const QStringList before = list->MainTable->SQL();
    // CONTENDO on a date column gets the date message even though the date itself is valid. The
    // other messages concern values that do not fit a numeric column.
    struct Case {
        Criterio criterio;
        const char* message;
    } cases[] = {
        {crit("E", "Data", "CONTENDO", "01/01/2024"), "Data Inválida!\n\rFormato válido : DD/MM/AAAA"},
        {crit("E", "Data", "IGUAL", "32/01/2024"), "Data Inválida!\n\rFormato válido : DD/MM/AAAA"},
        {crit("E", "Tara (Kg)", "IGUAL", "1000 OR 1=1"), "Erro no Critério de Seleção!"},
        {crit("E", "Id", "DENTRO", "1) OR (1=1"), "Erro no Critério de Seleção!"},
        {crit("E", "Tara (Kg)", "CONTENDO", "5"), "Erro no Critério de Seleção!"},  // LIKE '%5%' is no number
    };
    for (const Case& c : cases) {
        // Cleared so that the count below covers this case alone.
        prompts.clear();
        // A valid criterion comes first: if it were applied without the bad one, the list would
        // show id 3 instead of 1.
        filter({crit("E", "Placa", "IGUAL", "QWE1111"), c.criterio});
        ASSERT_EQ(prompts.records().size(), 1) << c.message;
        EXPECT_EQ(prompts.records()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(prompts.records()[0].icon, PromptIcon::Error);
        EXPECT_EQ(list->MainTable->SQL(), before);
        EXPECT_TRUE(list->MainTable->Active());
        EXPECT_EQ(ids(), QList<int>({1}));
        // The remembered criteria must still be the single one that worked, not the two just
        // refused.
        ASSERT_EQ(list->Q_Criterio_Filtro2->RecordCount(), 1);
        EXPECT_EQ(list->Q_Criterio_Filtro2->Row(0).VALOR1, "ABC1234");
    }
    EXPECT_TRUE(errors.errors.isEmpty());  // told by the messages, not by the error dialog
}

TEST_F(FilterDialog, CancelChangesNothing)
{
    filter({crit("E", "Placa", "IGUAL", "ABC1234")});
    const QStringList before = list->MainTable->SQL();
    filter({crit("E", "Placa", "IGUAL", "XYZ9999")}, false);
    EXPECT_EQ(list->MainTable->SQL(), before);
    EXPECT_EQ(ids(), QList<int>({1}));
    // What matters is what the dialog shows on opening: ABC1234 from the confirmed filter, not the
    // cancelled XYZ9999. The criterion passed here does not affect that check.
    const QList<Criterio> shown = filter({crit("E", "Placa", "IGUAL", "ABC1234")});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].VALOR1, "ABC1234");
}

TEST_F(FilterDialog, RowDefaultsAndValueFieldStates)
{
    TF_FiltroGlobal2 dialog;
    // The dialog is driven directly, without being shown: Prepara gives it the list's query, then
    // InsereCriterio adds a row with the defaults.
    dialog.Prepara(*list->MainTable);
    dialog.InsereCriterio();
    const Criterio& row = dialog.Q_Criterio->Row(0);
    EXPECT_EQ(row.CONECTOR, "E");
    EXPECT_EQ(row.OPERADOR, "IGUAL");
    EXPECT_EQ(row.CAMPO, "Id");  // the list's first column

    auto* op = dialog.findChild<QComboBox*>(QStringLiteral("DBComboBox2"));
    auto* v1 = dialog.findChild<QLineEdit*>(QStringLiteral("DBEdit1"));
    auto* v2 = dialog.findChild<QLineEdit*>(QStringLiteral("DBEdit2"));
    op->setCurrentText(QStringLiteral("ENTRE"));
    v1->setText(QStringLiteral("1"));
    v2->setText(QStringLiteral("2"));
    // The click handler is called by hand before each read-only check; whether the field can be
    // edited depends on the operator chosen at that time.
    dialog.DBEdit2Click();
    EXPECT_FALSE(v2->isReadOnly());
    // MAIOR takes one value, so the second is cleared and the first kept.
    op->setCurrentText(QStringLiteral("MAIOR"));
    EXPECT_EQ(v1->text(), "1");
    EXPECT_EQ(v2->text(), "");
    dialog.DBEdit2Click();
    EXPECT_TRUE(v2->isReadOnly());
    EXPECT_EQ(v2->cursor().shape(), Qt::ForbiddenCursor);
    op->setCurrentText(QStringLiteral("NULO"));
    EXPECT_EQ(v1->text(), "");
    // The stored row is cleared as well, not just the text in the control.
    EXPECT_EQ(dialog.Q_Criterio->Row(0).VALOR1, "");
    dialog.DBEdit1Click();
    EXPECT_TRUE(v1->isReadOnly());
    // Going back to an operator that takes a value makes the field editable again.
    op->setCurrentText(QStringLiteral("IGUAL"));
    dialog.DBEdit1Click();
    EXPECT_FALSE(v1->isReadOnly());
}

TEST_F(FilterDialog, ACriterionOnAColumnTheListLacksIsAnError)
{
    TF_FiltroGlobal2 dialog;
    dialog.Prepara(*list->MainTable);
    // Appended straight to the rows, bypassing the column combo box.
    dialog.Q_Criterio->Append(crit("E", "Nada", "IGUAL", "1"));
    const QStringList before = list->MainTable->SQL();
    try {
        dialog.AplicaFiltro(*list->MainTable);
        // Reached only if AplicaFiltro does not throw.
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Campo 'Nada' não encontrado."));
    }
    EXPECT_FALSE(dialog.OK);
    EXPECT_EQ(list->MainTable->SQL(), before);
    // Unlike a badly typed value, an unknown column is reported by the exception alone, with no
    // prompt.
    EXPECT_TRUE(prompts.records().isEmpty());
}
