/*
 * Exercises the free functions of session/utils, first on plain values and widgets built in the
 * test, then against the test database. The UtilsTest cases prepare rows, roles or session state
 * through db and let the functions read them back. The role test alone binds Database1() to a
 * second login, and it must bind the host's connection again before that login is closed and its
 * roles are dropped.
 */
#include "framework/db/connection.h"
#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "session/utils.h"
#include "support/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(NomeEstacao, ClientNameIsUsedOnlyWhenItLooksLikeAName)
{
    const QString host = QStringLiteral("balanca-pc");
    struct Case {
        const char* clientName;
        // Three letters are refused while the four of "doca" pass, and four blanks count as
        // nothing because the test is made on the trimmed name. Either name comes out in upper
        // case, the host's included.
        const char* expected;
    } cases[] = {
        {"term-042", "TERM-042"},
        {" term-042 ", " TERM-042 "},  // tested trimmed, used as read
        {"ABC", "BALANCA-PC"},
        {"ws?01", "BALANCA-PC"},
        {"", "BALANCA-PC"},
        {"    ", "BALANCA-PC"},
        {"Console", "BALANCA-PC"},
        {"MS Sans Serif", "BALANCA-PC"},
        {"abcÿd", "BALANCA-PC"},
        {"doca", "DOCA"},
    };
    // The ÿ takes more than one byte in UTF-8, so the names are decoded as such to reach the
    // function as the intended characters.
    for (const auto& c : cases)
        EXPECT_EQ(NomeEstacaoDe(QString::fromUtf8(c.clientName), host), QString::fromUtf8(c.expected))
            << c.clientName;
}

TEST(NomeEmpresa, AllCompaniesWithoutTouchingTheDatabase)
{
    // No connection is bound here: a query would fail.
    Database1().Unbind();
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(-1), QStringLiteral("<Todas>"));
}

TEST(SeSenao, PicksByCondition)
{
    EXPECT_EQ(SeSenao(true, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a"));
    EXPECT_EQ(SeSenao(false, 1, 2), 2);
}

TEST(HabilitarControles, EditsBecomeReadOnlyOtherControlsDisabled)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new QLineEdit(&form);
    auto* group = new QGroupBox(&form);
    // The group's two children are not in the form's own layout; they are reached only by going
    // down through the group.
    auto* inner = new QLineEdit(group);
    auto* check = new QCheckBox(group);
    auto* combo = new QComboBox(&form);
    // An editable combo has a line edit of its own inside. A walk that went into the combo would
    // make that edit read-only, which is what the check on lineEdit() rules out.
    combo->setEditable(true);
    auto* button = new QPushButton(&form);
    // The casts give the braced list a single element type; with four different pointer types the
    // loop would not compile.
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(group),
                       static_cast<QWidget*>(combo), static_cast<QWidget*>(button)})
        layout->addWidget(w);

    HabilitarControles(&form, false);
    EXPECT_TRUE(edit->isReadOnly());
    // A read-only edit stays enabled, so its text can still be selected and copied.
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(inner->isReadOnly());
    EXPECT_FALSE(check->isEnabled());
    EXPECT_TRUE(group->isEnabled()) << "a panel is walked into, never switched itself";
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_FALSE(combo->lineEdit()->isReadOnly()) << "a combo is switched as one control";
    EXPECT_FALSE(button->isEnabled());

    HabilitarControles(&form, true);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_FALSE(inner->isReadOnly());
    EXPECT_TRUE(check->isEnabled());
    EXPECT_TRUE(group->isEnabled());
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_TRUE(button->isEnabled());

    // A panel the form switched off stays off when its container is unlocked: its controls
    // are unlocked but cannot be used until the panel itself is switched on.
    group->setEnabled(false);
    // Qt reports a child as disabled for as long as its parent is, whatever the child's own state.
    // So the check box still reads as disabled after this call, and becomes usable when the group
    // is switched on, with no second unlock.
    HabilitarControles(&form, true);
    EXPECT_FALSE(group->isEnabled());
    EXPECT_FALSE(check->isEnabled());
    group->setEnabled(true);
    EXPECT_TRUE(check->isEnabled());
}

class UtilsTest : public DatabaseTest {};

TEST_F(UtilsTest, ServerClockUserAndCompany)
{
    const QDateTime server = DataHoraServidor();
    // Five seconds either way leave room for the query and a small clock difference, while a
    // time-zone slip of an hour would still fail.
    EXPECT_LE(std::abs(server.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(UsuarioAtual(), QStringLiteral("postgres"));
    // The company is set by the server's own procedure, so EmpresaAtual must read it from the
    // session.
    db->exec(QStringLiteral("CALL pkg_zanto.set_empresa(7)"));
    EXPECT_EQ(EmpresaAtual(), 7);
}

TEST_F(UtilsTest, NomeEmpresaIsUpperCaseAndEmptyForUnknownCompany)
{
    db->exec(QStringLiteral("INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) "
                            "VALUES (901, 'Frigorífico Água Boa Ltda')"));
    // The accented letters must change too: í becomes Í and á becomes Á.
    EXPECT_EQ(NomeEmpresa(901), QStringLiteral("FRIGORÍFICO ÁGUA BOA LTDA"));
    // A null QString compares equal to an empty one, so the check accepts either.
    EXPECT_EQ(NomeEmpresa(902), QString());
}

TEST_F(UtilsTest, ProximoSequencialTrimsTheNameAndNamesTheMissingSequence)
{
    const double first = ProximoSequencial(QStringLiteral("  ZANTO_PEC.SQ_PESAGEM  "));
    // Each call uses up a number. The padded and the plain name must reach the same sequence for
    // the second result to be exactly one higher.
    EXPECT_EQ(ProximoSequencial(QStringLiteral("ZANTO_PEC.SQ_PESAGEM")), first + 1);
    try {
        ProximoSequencial(QStringLiteral(" ZANTO_PEC.SQ_NAO_HA "));
        FAIL() << "expected an error";
    } catch (const Error& e) {
        // The message carries the trimmed name, in the case the caller gave.
        EXPECT_EQ(e.message(), QStringLiteral("Sequence ZANTO_PEC.SQ_NAO_HA não existe!"));
    }
}

TEST_F(UtilsTest, ValorConfiguracaoIsNullWithoutARow)
{
    db->exec(QStringLiteral("DELETE FROM zanto.config_zanto"));
    const QVariant value = ValorConfiguracao(QStringLiteral("CALCULO_FATURAMENTO"));
    EXPECT_TRUE(value.isNull());
    // A null value turns into an empty string, so a caller that compares it with a method's name
    // simply finds no match.
    EXPECT_NE(value.toString(), QStringLiteral("METODO_C"));
    db->exec(QStringLiteral("INSERT INTO zanto.config_zanto (calculo_faturamento) VALUES ('METODO_C')"));
    EXPECT_EQ(ValorConfiguracao(QStringLiteral("CALCULO_FATURAMENTO")).toString(), QStringLiteral("METODO_C"));
}

TEST_F(UtilsTest, UsuarioPossuiPapelCountsDirectGrantsOnly)
{
    // Roles belong to the whole PostgreSQL server, not to one database, so any left by an
    // interrupted run would make the CREATE ROLE statements fail.
    db->exec(QStringLiteral("DROP ROLE IF EXISTS papel_direto, papel_indireto, papel_tester"));
    db->exec(QStringLiteral("CREATE ROLE papel_indireto NOLOGIN"));
    // The roles form a chain: papel_tester is a member of papel_direto, which is a member of
    // papel_indireto. The tester therefore holds papel_indireto only through the other role, and
    // that must not count.
    db->exec(QStringLiteral("CREATE ROLE papel_direto NOLOGIN IN ROLE papel_indireto"));
    db->exec(QStringLiteral("CREATE ROLE papel_tester LOGIN PASSWORD 'tester' IN ROLE papel_direto"));
    db->exec(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO papel_tester").arg(db->name()));
    QSqlDatabase tester = db->connectAs(QStringLiteral("papel_tester"), QStringLiteral("tester"), QStringLiteral("papel"));
    ASSERT_TRUE(tester.isOpen());
    Database1().Bind(tester);
    // Asked in upper case although the role was created in lower case, so the comparison must not
    // depend on case.
    EXPECT_TRUE(UsuarioPossuiPapel(QStringLiteral("PAPEL_DIRETO")));
    EXPECT_FALSE(UsuarioPossuiPapel(QStringLiteral("papel_indireto")));
    EXPECT_FALSE(UsuarioPossuiPapel(QStringLiteral("zanto_admin")));
    Database1().Bind(db->connection());
    tester.close();
    // PostgreSQL refuses to drop a role that still holds a privilege, so the grant on the database
    // is taken back first.
    db->exec(QStringLiteral("REVOKE CONNECT ON DATABASE %1 FROM papel_tester").arg(db->name()));
    db->exec(QStringLiteral("DROP ROLE papel_tester, papel_direto, papel_indireto"));
}

TEST_F(UtilsTest, LerParametrosSessaoBuildsLinesAndConsumesRows)
{
    // B is inserted before A, yet the lines come out as A, then B. The *BDE* mark and the star
    // after it are cut from the name, and the text comes from c_value, not from n_value.
    db->exec(QStringLiteral("INSERT INTO zanto.zanto_session (name, n_value, c_value) VALUES "
                            "('*BDE*B', 2, 'dois'), ('*BDE*A', 1, 'um'), ('X', 3, 'fica')"));
    EXPECT_EQ(LerParametrosSessao(), QStringLiteral("A=um\nB=dois"));
    // The first call removed the rows it read, so a second one finds nothing. The row X has no
    // mark and is the one still counted below.
    EXPECT_EQ(LerParametrosSessao(), QString());
    EXPECT_EQ(db->value(QStringLiteral("SELECT count(*) FROM zanto.zanto_session")).toInt(), 1);
}
