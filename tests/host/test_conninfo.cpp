#include "conninfo.h"
#include "hostoptions.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString joined(const ConnInfo& items)
{
    QStringList out;
    for (const auto& [key, value] : items)
        out << key + QLatin1Char('=') + value;
    return out.join(QLatin1Char('|'));
}

// Sets environment variables for a scope and puts the previous values back.
class Env {
public:
    void set(const char* name, const QByteArray& value)
    {
        saved_.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv(name, value);
    }
    void unset(const char* name)
    {
        saved_.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qunsetenv(name);
    }
    ~Env()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            it->wasSet ? qputenv(it->name, it->value) : qunsetenv(it->name);
    }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> saved_;
};
}

TEST(ConnInfo, TakesConnectionStringsAndUrisAndRefusesPasswords)
{
    struct Case {
        QString conninfo;
        QString expected;    // keywords in libpq's order, or empty when refused
        QString errorPart;   // in the refusal
    } cases[] = {
        {QStringLiteral("host=erp port=5433 dbname='balança planta' sslmode=require"),
         QStringLiteral("dbname=balança planta|host=erp|port=5433|sslmode=require"), {}},
        {QStringLiteral("postgresql://operador@erp:5433/zanto?sslmode=verify-full&application_name=balancao"),
         QStringLiteral("user=operador|dbname=zanto|host=erp|port=5433|application_name=balancao|sslmode=verify-full"), {}},
        {QStringLiteral("service=planta"), QStringLiteral("service=planta"), {}},
        {QStringLiteral(""), QString(), {}},
        {QStringLiteral("dbname=x password=segredo"), {}, QStringLiteral("password is never given")},
        {QStringLiteral("postgresql://operador:segredo@erp/zanto"), {}, QStringLiteral("password is never given")},
        {QStringLiteral("dbname='sem fim"), {}, QStringLiteral("not valid")},
        {QStringLiteral("nao_existe=1"), {}, QStringLiteral("not valid")},
        {QStringLiteral("application_name='a;b'"), {}, QStringLiteral("';'")},
    };
    for (const auto& c : cases) {
        QString error;
        const auto items = ParseConnInfo(c.conninfo, &error);
        if (c.errorPart.isEmpty()) {
            ASSERT_TRUE(items) << c.conninfo.toStdString() << ": " << error.toStdString();
            EXPECT_EQ(joined(*items), c.expected) << c.conninfo.toStdString();
        } else {
            EXPECT_FALSE(items) << c.conninfo.toStdString();
            EXPECT_TRUE(error.contains(c.errorPart)) << error.toStdString();
            EXPECT_FALSE(error.contains(QStringLiteral("segredo"))) << "the refusal repeats the password";
        }
    }
    // The host's own command line takes the same refusals.
    QString error;
    EXPECT_FALSE(ParseHostOptions({QStringLiteral("balancao"), QStringLiteral("--conninfo"),
                                   QStringLiteral("postgresql://u:segredo@h/db")}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("password"))) << error.toStdString();
    auto options = ParseHostOptions({QStringLiteral("balancao"), QStringLiteral("--service"), QStringLiteral("planta")}, &error);
    ASSERT_TRUE(options) << error.toStdString();
    EXPECT_EQ(options->service, QStringLiteral("planta"));
}

TEST(ConnInfo, QuotesWhatIsNotAPlainWordForTheDriver)
{
    EXPECT_EQ(ConnOptionItem(QStringLiteral("sslmode"), QStringLiteral("verify-full")), QStringLiteral("sslmode=verify-full"));
    EXPECT_EQ(ConnOptionItem(QStringLiteral("sslrootcert"), QStringLiteral("/etc/ssl/erp.crt")),
              QStringLiteral("sslrootcert=/etc/ssl/erp.crt"));
    EXPECT_EQ(ConnOptionItem(QStringLiteral("application_name"), QStringLiteral("balança d'água \\ 1")),
              QStringLiteral("application_name='balança d\\'água \\\\ 1'"));
    EXPECT_EQ(ConnOptionItem(QStringLiteral("options"), QString()), QStringLiteral("options=''"));
}

class HostConnectionTest : public DatabaseTest {
protected:
    // Roles are the cluster's: each test program gets its own (ctest runs tests side by side).
    void SetUp() override
    {
        DatabaseTest::SetUp();
        role = QStringLiteral("host_servico_%1").arg(QCoreApplication::applicationPid());
        db->exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
        db->exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'servico' IN ROLE zanto_user").arg(role));
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        QSqlDatabase::removeDatabase(QStringLiteral("host"));
        db->exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    }
    QString role;
    QString write(const QString& name, const QByteArray& text, QFileDevice::Permissions permissions)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        file.setPermissions(permissions);
        return file.fileName();
    }
    QTemporaryDir dir;
};

// A plant configures the host as every PostgreSQL client: the service names the server,
// database and user, the password file holds the password, the session rows say where the
// connection went, and the connection string's other keywords reach the server.
TEST_F(HostConnectionTest, AServiceAndThePasswordFileAreEnough)
{
    const QString services = write(QStringLiteral("pg_service.conf"),
        QStringLiteral("[planta]\nhost=%1\nport=%2\ndbname=%3\nuser=%4\n")
            .arg(qEnvironmentVariable("PGHOST"), qEnvironmentVariable("PGPORT", QStringLiteral("5432")), db->name(), role)
            .toUtf8(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString passwords = write(QStringLiteral("pgpass"),
        QStringLiteral("*:*:%1:%2:servico\n").arg(db->name(), role).toUtf8(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString socketFolder = qEnvironmentVariable("PGHOST");
    Env env;
    for (const char* name : {"PGHOST", "PGPORT", "PGUSER", "PGDATABASE", "PGPASSWORD", "PGSERVICE"})
        env.unset(name);
    env.set("PGSERVICEFILE", services.toUtf8());
    env.set("PGPASSFILE", passwords.toUtf8());

    QString error;
    auto options = ParseHostOptions({QStringLiteral("balancao"), QStringLiteral("--service"), QStringLiteral("planta"),
                                     QStringLiteral("--conninfo"), QStringLiteral("application_name='balanca 1' options='-c statement_timeout=4321'")},
                                    &error);
    ASSERT_TRUE(options) << error.toStdString();
    QSqlDatabase host;
    const QString problem = OpenHostDatabase(*options, host, QString());
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    QSqlQuery who(host);
    ASSERT_TRUE(who.exec(QStringLiteral(
        "SELECT session_user, current_database(), current_setting('application_name'), current_setting('statement_timeout')")));
    ASSERT_TRUE(who.next());
    EXPECT_EQ(who.value(0).toString(), role);
    EXPECT_EQ(who.value(1).toString(), db->name());
    EXPECT_EQ(who.value(2).toString(), QStringLiteral("balanca 1"));
    EXPECT_EQ(who.value(3).toString(), QStringLiteral("4321ms"));

    const auto rows = SessionRows(*options, host);
    const auto row = [&](const char* key) {
        for (const auto& [k, v] : rows)
            if (k == QLatin1String(key))
                return v;
        return QString();
    };
    EXPECT_EQ(row("HOST"), socketFolder);
    EXPECT_EQ(row("DATABASE NAME"), db->name());
    EXPECT_EQ(row("USER NAME"), role);
    for (const auto& [k, v] : rows)
        EXPECT_NE(v, QStringLiteral("servico")) << "the password is never a session row (" << k.toStdString() << ")";
    host.close();
    host = QSqlDatabase();
}

// Without the password file's line, the same service fails with the server's word for it
// (the host then asks for the password; it is never read from the command line).
TEST_F(HostConnectionTest, WithoutAPasswordTheConnectionSaysSo)
{
    const QString services = write(QStringLiteral("pg_service.conf"),
        QStringLiteral("[planta]\nhost=%1\nport=%2\ndbname=%3\nuser=%4\n")
            .arg(qEnvironmentVariable("PGHOST"), qEnvironmentVariable("PGPORT", QStringLiteral("5432")), db->name(), role)
            .toUtf8(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Env env;
    for (const char* name : {"PGHOST", "PGPORT", "PGUSER", "PGDATABASE", "PGPASSWORD", "PGSERVICE"})
        env.unset(name);
    env.set("PGSERVICEFILE", services.toUtf8());
    env.set("PGPASSFILE", dir.filePath(QStringLiteral("nenhum")).toUtf8());
    HostOptions options;
    options.service = QStringLiteral("planta");
    QSqlDatabase host;
    const QString problem = OpenHostDatabase(options, host, QString());
    EXPECT_TRUE(problem.startsWith(QStringLiteral("cannot connect to the database"))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QStringLiteral("password"))) << problem.toStdString();
    host = QSqlDatabase();
}
