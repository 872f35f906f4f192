// Screenshots of the weighing list on the demo data, one per tab, for docs/. Taken only when
// BALANCAO_SCREENSHOTS names a folder (run under xvfb-run with the xcb platform); skipped
// otherwise.
#include "framework/db/query.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "screens/balanca.h"
#include "screens/balancalookup.h"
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
