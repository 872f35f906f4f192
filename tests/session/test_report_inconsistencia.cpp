/*
 * Covers the list of accounting inconsistencies as a printed report and as a window. The report
 * test stores two rows, opens the form's query itself because the form is never shown there,
 * builds the report from that query with the form's Empresa and Periodo, and searches the text of
 * the saved PDF. The window test checks the title, the toolbar and the place of the grid, then
 * shows the form and leaves it with Esc.
 */
#include "framework/db/query.h"
#include "framework/forms/toolbar.h"
#include "support/test_forms_support.h"
#include "session/inconsistency.h"
#include "session/reportinconsistencia.h"
#include "support/test_reportpdf.h"
#include "support/testdb.h"

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class InconsistencyReportTest : public DatabaseTest {};

TEST_F(InconsistencyReportTest, PrintsCompanyPeriodEveryRowAndTheFullErrorText)
{
    QString longError;
    // Nine words of 9 characters and fifty-one of 10, blanks included, make 591; the end mark
    // brings the text to 601.
    for (int i = 1; i <= 60; ++i)
        longError += QStringLiteral("palavra%1 ").arg(i);
    longError += QStringLiteral("FIMDOTEXTO");
    ASSERT_GT(longError.size(), 500);
    // Leaves only the two rows inserted next, so that rows already in the table cannot affect the
    // report.
    db->exec(QStringLiteral("DELETE FROM zanto_fis.inconsistencia_contabilizacao"));
    // The later date is inserted first, so a report that merely kept the order of insertion would
    // fail the order check below.
    db->exec(QStringLiteral("INSERT INTO zanto_fis.inconsistencia_contabilizacao "
                            "(codigo_empresa, data, chave, especie, documento, descricao_erro) VALUES "
                            "(1, '2026-02-03 10:00', 'CH-1', 'NF', 'DOC-77', '%1'), "
                            "(2, '2026-02-01 09:00', 'CH-2', 'CT', 'DOC-78', 'Conta inexistente')")
                .arg(longError));

    TF_ProcessarContabilizacaoInconsistencia form;
    EXPECT_TRUE(form.B_Imprime->isEnabled());
    form.Q_Inconsistencia->Open();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("inconsistencias.pdf"));
    CriaRelatorioInconsistencia(form.Q_Inconsistencia, form.Empresa, form.Periodo)->Build().SavePdf(file);

    // The pages are joined into one text, so the checks hold whichever page a row falls on.
    const QString text = PdfPages(file).join(QString());
    EXPECT_TRUE(text.contains(QStringLiteral("Relação Inconsistências Contabilização")));
    // The pattern accepts whatever blanks the PDF text has between label and value; the company's
    // name is escaped because it may contain characters special to a pattern.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Empresa:\\s+") + QRegularExpression::escape(form.Empresa))));
    EXPECT_TRUE(text.contains(form.Periodo));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Empresa\\s+Data\\s+Chave\\s+Espécie\\s+Documento\\s+Descrição"))));
    // Ordered by date: the row of 01/02 first; the error text printed whole, past 250 characters.
    const int second = text.indexOf(QStringLiteral("DOC-78"));
    const int first = text.indexOf(QStringLiteral("DOC-77"));
    // A missing DOC-78 would give -1, which is less than any position found and would pass the
    // order check by itself. A missing DOC-77 needs no such guard, since -1 then fails that check.
    ASSERT_GE(second, 0);
    EXPECT_LT(second, first);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("2\\s+01/02/2026\\s+CH-2\\s+CT\\s+DOC-78\\s+Conta inexistente"))));
    EXPECT_TRUE(text.contains(QStringLiteral("palavra60")));
    EXPECT_TRUE(text.contains(QStringLiteral("FIMDOTEXTO")));
    EXPECT_TRUE(text.contains(QStringLiteral("Zanto - Sistemas Corporativos - RB")));
    EXPECT_TRUE(text.contains(QStringLiteral("Emissão:")));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pag\\.:\\s+1"))));
}

TEST_F(InconsistencyReportTest, TheListIsASimpleFrameworkDialog)
{
    TF_ProcessarContabilizacaoInconsistencia form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Inconsistências Contábeis"));
    // The toolbar look, "&Imprime" and "&Sair" in its bar, the grid below it.
    auto* bar = form.findChild<QWidget*>(QStringLiteral("ToolBar1"));
    // The buttons' parents are compared with this pointer below, and a null one would match a
    // button that has no parent.
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(form.findChild<QWidget*>(QStringLiteral("Panel_ToolBar"))->height(), 37);
    EXPECT_EQ(form.B_Imprime->parentWidget(), bar);
    EXPECT_EQ(form.B_Imprime->text(), QStringLiteral("&Imprime"));
    EXPECT_EQ(form.B_Imprime->toolTip(), QStringLiteral("Imprimir o relatório"));
    ASSERT_NE(form.B_Sair, nullptr);
    EXPECT_EQ(form.B_Sair->parentWidget(), bar);
    EXPECT_EQ(form.B_Sair->text(), QStringLiteral("&Sair"));
    EXPECT_TRUE(form.ClientArea()->isAncestorOf(form.Grid));
    // Esc leaves.
    ShowActive(form);
    // Positions are compared only once the form is shown, when the layout has placed the buttons.
    EXPECT_LT(form.B_Imprime->x(), form.B_Sair->x());
    // With the variable set to a file name, the form's picture is saved there for a person to look
    // at; no check depends on it.
    if (qEnvironmentVariableIsSet("INCONSISTENCIA_SCREENSHOT"))
        form.grab().save(qEnvironmentVariable("INCONSISTENCIA_SCREENSHOT"));
    // The key is sent to the grid, not to the form, so Esc has to work from inside the list as
    // well.
    QTest::keyClick(form.Grid, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}
