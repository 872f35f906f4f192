// Screenshots of the weighing list on the demo data, one per tab, and renders of the tickets
// and the weighing report, for docs/. Taken only when
// BALANCAO_SCREENSHOTS names a folder (run under xvfb-run with the xcb platform); skipped
// otherwise.
#include "framework/db/query.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "screens/balanca.h"
#include "screens/balancalookup.h"
#include "screens/balancarelatorio.h"
#include "screens/balancaticket.h"
#include "session/utils.h"
#include "support/testdb.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

TEST(BalancaScreens, EachTabWithDemoData)
{
    const QString folder = qEnvironmentVariable("BALANCAO_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "BALANCAO_SCREENSHOTS not set";
    TestDatabase db(QStringLiteral("screens"), TestDatabase::Template::Demo);
    db.exec(QStringLiteral("SELECT zanto_demo.atualizar_datas(); CALL pkg_zanto.set_empresa(1);"));
    PromptScript quiet;
    TF_Balanca list;
    list.resize(1280, 600);
    list.show();
    QApplication::setActiveWindow(&list);
    QTest::qWait(200);
    list.DBLookupComboBox2->SetKeyValue(1);  // EXPEDIÇÃO DE CARNES
    list.B_Localiza->click();
    const char* names[] = {"list-pendentes.png", "list-fechadas.png", "list-canceladas.png"};
    for (int tab = 0; tab < 3; ++tab) {
        list.PageControl1->setCurrentIndex(tab);
        list.MainTable->First();
        QTest::qWait(300);
        EXPECT_GT(list.MainTable->RecordCount(), 0) << tab;
        EXPECT_TRUE(list.grab().save(QDir(folder).filePath(QString::fromLatin1(names[tab]))));
    }
}

// The ticket layouts and a weighing report page on the demo data, as PDF files for docs/
// (turned into pictures with pdftoppm). Written only when BALANCAO_SCREENSHOTS names a folder.
TEST(BalancaScreens, TicketLayoutsAndReportPages)
{
    const QString folder = qEnvironmentVariable("BALANCAO_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "BALANCAO_SCREENSHOTS not set";
    TestDatabase db(QStringLiteral("screens_tickets"), TestDatabase::Template::Demo);
    db.exec(QStringLiteral("SELECT zanto_demo.atualizar_datas(); CALL pkg_zanto.set_empresa(1);"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    PromptScript quiet;
    TF_Balanca list;
    list.show();
    list.DBLookupComboBox2->SetKeyValue(1);  // EXPEDIÇÃO DE CARNES
    list.B_Localiza->click();
    list.PageControl1->setCurrentIndex(1);
    ASSERT_TRUE(list.MainTable->Locate(QStringLiteral("Número Pesagem"), 8));  // sealed loading list
    const struct {
        LayoutTicket layout;
        const char* file;
    } tickets[] = {{LayoutTicket::B, "ticket-layout-b.pdf"}, {LayoutTicket::C, "ticket-layout-c.pdf"},
                   {LayoutTicket::D, "ticket-layout-d.pdf"}};
    for (const auto& t : tickets)
        list.TicketPagina(t.layout)->Build().SavePdf(QDir(folder).filePath(QString::fromLatin1(t.file)));
    TF_BalancaRelatorio relatorio(list);
    relatorio.LogoSource = [] { return LogotipoEmpresa(); };  // as the data module installs it
    relatorio.SavePdf(QDir(folder).filePath(QStringLiteral("relatorio-balanca.pdf")));
    QLocale::setDefault(QLocale::c());
}
