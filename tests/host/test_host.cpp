#include "hostoptions.h"
#include "support/testdb.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTcpServer>
#include <gtest/gtest.h>

TEST(HostOptions, ParsesTheConnectionAndModuleOptions)
{
    QString error;
    auto options = ParseHostOptions({QStringLiteral("balancao"), QStringLiteral("--host"), QStringLiteral("/tmp/pg"),
                                     QStringLiteral("-U"), QStringLiteral("operador"), QStringLiteral("--language"),
                                     QStringLiteral("3"), QStringLiteral("--company"), QStringLiteral("7"),
                                     QStringLiteral("--non-modal")},
                                    &error);
    ASSERT_TRUE(options) << error.toStdString();
    EXPECT_EQ(options->host, QStringLiteral("/tmp/pg"));
    EXPECT_EQ(options->user, QStringLiteral("operador"));
    EXPECT_EQ(options->language, 3);
    EXPECT_EQ(options->company, 7);
    EXPECT_FALSE(options->modal);

    struct Bad {
        QStringList args;
        const char* expectedInError;
    } bad[] = {
        {{QStringLiteral("--language"), QStringLiteral("4")}, "--language"},
        {{QStringLiteral("--company"), QStringLiteral("x")}, "--company"},
        {{QStringLiteral("--conninfo"), QStringLiteral("dbname=x password=segredo")}, "password"},
        {{QStringLiteral("--senha")}, "senha"},
    };
    for (const auto& b : bad) {
        QString why;
        EXPECT_FALSE(ParseHostOptions(QStringList{QStringLiteral("balancao")} + b.args, &why));
        EXPECT_TRUE(why.contains(QString::fromLatin1(b.expectedInError))) << why.toStdString();
    }
}

class HostProgramTest : public DatabaseTest {
protected:
    // Runs the host program and returns (exit code, stderr).
    std::pair<int, QString> runHost(const QStringList& args, const QString& password)
    {
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), password);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        host.setProcessEnvironment(env);
        host.start(QStringLiteral(BALANCAO_BINARY_DIR "/balancao"), args);
        host.closeWriteChannel();
        EXPECT_TRUE(host.waitForFinished(30000));
        return {host.exitCode(), QString::fromUtf8(host.readAllStandardError())};
    }
    QStringList connection(const QString& dbname, const QString& user)
    {
        return {QStringLiteral("--host"), qEnvironmentVariable("PGHOST"), QStringLiteral("--port"),
                qEnvironmentVariable("PGPORT"), QStringLiteral("--dbname"), dbname, QStringLiteral("--user"), user};
    }
};

TEST_F(HostProgramTest, UnusableDatabaseEndsWithOneLineAndFailure)
{
    db->exec(QStringLiteral("DROP ROLE IF EXISTS host_tester"));
    db->exec(QStringLiteral("CREATE ROLE host_tester LOGIN PASSWORD 'certa'"));
    struct Case {
        QString dbname, password, expected;
    } cases[] = {
        {db->name(), QStringLiteral("errada"), QStringLiteral("cannot connect to the database")},
        {QStringLiteral("postgres"), QStringLiteral("certa"), QStringLiteral("no weighing schema")},
    };
    for (const auto& c : cases) {
        const auto [status, err] = runHost(connection(c.dbname, QStringLiteral("host_tester")), c.password);
        EXPECT_NE(status, 0);
        // Qt may add its own warnings on stderr; the program itself says one line.
        QStringList own;
        for (const QString& line : err.split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("balancao: ")))
                own << line;
        ASSERT_EQ(own.size(), 1) << err.toStdString();
        EXPECT_TRUE(own[0].contains(c.expected)) << err.toStdString();
        EXPECT_FALSE(err.contains(c.password)) << "the password is never printed";
    }
    db->exec(QStringLiteral("DROP ROLE host_tester"));
}

// A server that accepts the connection and never answers: the host gives up after the
// connect timeout (its own default, or the one the connection string names) with one line.
TEST(HostOptions, AServerThatNeverAnswersEndsInTheConnectTimeout)
{
    QTcpServer mudo;
    ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost));
    HostOptions options;
    options.host = QStringLiteral("127.0.0.1");
    options.port = QString::number(mudo.serverPort());
    options.dbname = QStringLiteral("x");
    options.user = QStringLiteral("x");
    options.conninfo = QStringLiteral("connect_timeout=2");
    QSqlDatabase db;
    const QString error = OpenHostDatabase(options, db, QString());
    EXPECT_TRUE(error.startsWith(QStringLiteral("cannot connect to the database"))) << error.toStdString();
    EXPECT_EQ(db.connectOptions(), QStringLiteral("connect_timeout=2"));
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("host"));

    options.conninfo.clear();
    options.port = QStringLiteral("1");  // refused at once
    OpenHostDatabase(options, db, QString());
    EXPECT_EQ(db.connectOptions(), QStringLiteral("connect_timeout=%1").arg(HostConnectTimeoutSeconds));
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("host"));
}

// With BALANCAO_REPORT_SHOWN the host says "shown" on stdout once the weighing list is on the
// screen (what bench_host_start times); without it, stdout stays silent.
TEST(HostProgram, SaysShownOnceTheListIsOnTheScreen)
{
    TestDatabase demo(QStringLiteral("host_shown"), TestDatabase::Template::Demo);
    for (const bool report : {true, false}) {
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("operador"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (report)
            env.insert(QStringLiteral("BALANCAO_REPORT_SHOWN"), QStringLiteral("1"));
        else
            env.remove(QStringLiteral("BALANCAO_REPORT_SHOWN"));
        host.setProcessEnvironment(env);
        host.start(QStringLiteral(BALANCAO_BINARY_DIR "/balancao"),
                   {QStringLiteral("--host"), qEnvironmentVariable("PGHOST"), QStringLiteral("--port"),
                    qEnvironmentVariable("PGPORT"), QStringLiteral("--dbname"), demo.name(),
                    QStringLiteral("--user"), QStringLiteral("operador")});
        QByteArray out;
        // The list is modal: the host runs until it is killed.
        while (!out.contains("shown") && host.waitForReadyRead(report ? 30000 : 3000))
            out += host.readAllStandardOutput();
        out += host.readAllStandardOutput();
        const bool running = host.state() == QProcess::Running;
        host.kill();
        host.waitForFinished();
        EXPECT_TRUE(running) << "the host ended: " << host.readAllStandardError().toStdString();
        EXPECT_EQ(out, report ? QByteArray("shown\n") : QByteArray()) << "report=" << report;
    }
}
