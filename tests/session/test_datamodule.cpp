/*
 * Checks which role and company a session ends up with, depending on who opened it. In the first
 * test each module gets connection parameters of its own and becomes the global
 * DataModule_Library, so EmpresaAtual and the query in currentRole must answer from the session it
 * opens. In the second the host's connection is bound while the same parameters are present, and
 * they must have no effect. The last test needs no database fixture.
 */
#include "framework/db/query.h"
#include "session/datamodule.h"
#include "session/utils.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// The module opens its own session (not bound to the host) from its parameter list and sets
// it up; bound to the host it sends none of that.
class DataModuleTest : public DatabaseTest {
protected:
    QStringList ownSession(const QString& company)
    {
        QStringList params{QStringLiteral("HOST=") + qEnvironmentVariable("PGHOST"),
                           QStringLiteral("PORT=") + qEnvironmentVariable("PGPORT"),
                           QStringLiteral("DATABASE NAME=") + db->name(),
                           QStringLiteral("USER NAME=postgres")};
        // A null company leaves the parameter out, which is a different case from one present with
        // unusable text.
        if (!company.isNull())
            params << QStringLiteral("DEFAULT COMPANY=") + company;
        return params;
    }
    QString currentRole()
    {
        Query q;
        q.SetSQL(QStringLiteral("SELECT CAST(current_user AS text) AS \"R\""));
        q.Open();
        return q.AsString(QStringLiteral("R"));
    }
};

TEST_F(DataModuleTest, OwnSessionTakesRoleAndDefaultCompany)
{
    struct Case {
        QString company;
        // "7" is taken as given; a missing parameter and "x", which is no number, both end in
        // company 1.
        int expected;
    } cases[] = {{QStringLiteral("7"), 7}, {QString(), 1}, {QStringLiteral("x"), 1}};
    TDataModule_Library* shared = DataModule_Library;
    for (const auto& c : cases) {
        TDataModule_Library module;
        module.Database1.Params() = ownSession(c.company);
        DataModule_Library = &module;
        EXPECT_EQ(EmpresaAtual(), c.expected) << c.company.toStdString();
        EXPECT_EQ(currentRole(), QStringLiteral("zanto_user"));
        EXPECT_FALSE(module.Database1.Bound());
        module.SetEmpresa(12);
        EXPECT_EQ(EmpresaAtual(), 12);
        // Put back before the module is destroyed at the end of the turn, so the global is not
        // left pointing at a dead object.
        DataModule_Library = shared;
    }
}

TEST_F(DataModuleTest, BoundToTheHostNoSetUpIsSent)
{
    Database1().Params() = ownSession(QStringLiteral("7"));
    Database1().Bind(db->connection());
    EXPECT_EQ(currentRole(), QStringLiteral("postgres"));
    EXPECT_NE(EmpresaAtual(), 7);
    Database1().Params().clear();
}

TEST(DataModuleCreate, ToolkitTextsComeTranslatedWhenTheTranslationIsInstalled)
{
    TDataModule_Library module;
    ASSERT_TRUE(module.ToolkitTranslated());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
}
