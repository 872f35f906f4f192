/*
 * Creates a throwaway PostgreSQL database by cloning a template, binds it as the process-wide
 * Database1() and drops it on destruction. CREATE and DROP run on a short-lived connection to the
 * "postgres" database, because a session cannot drop the database it is connected to. The fixture
 * keeps one such object in a static pointer from suite setup to teardown, so the tests of a suite
 * see each other's data unless they reset it.
 */
#include "support/testdb.h"

#include "framework/db/connection.h"
#include "session/datamodule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <libpq-fe.h>

namespace {
// A variable that is set but empty counts as unset and gives the fallback.
QString env(const char* name, const char* fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

// A failed open is not reported here: the caller has to look at isOpen() and lastError().
QSqlDatabase openAs(const QString& connectionName, const QString& database, const QString& user,
                    const QString& password)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(env("PGHOST", "/tmp"));
    db.setPort(env("PGPORT", "5432").toInt());
    db.setDatabaseName(database);
    db.setUserName(user);
    if (!password.isEmpty())
        db.setPassword(password);
    db.open();
    return db;
}

void adminExec(const QString& sql)
{
    const QString name = QStringLiteral("testdb-admin");
    {
        QSqlDatabase admin = openAs(name, QStringLiteral("postgres"), env("PGUSER", "postgres"), {});
        if (!admin.isOpen())
            ADD_FAILURE() << "no test cluster: " << admin.lastError().text().toStdString()
                          << " (run the tests through scripts/test)";
        else {
            QSqlQuery q(admin);
            if (!q.exec(sql))
                ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        }
    }
    // The block above has already destroyed the query and the handle; Qt warns that the connection
    // is still in use if either outlives this call.
    QSqlDatabase::removeDatabase(name);
}
}

TestDatabase::TestDatabase(const QString& suite, Template kind)
{
    // Suite "Divergencia" in process 4242 gives t_divergencia_4242_ plus six hex digits. Lower
    // case matters: the server folds the unquoted name in CREATE DATABASE, while connecting by
    // name is case-sensitive.
    name_ = QStringLiteral("t_%1_%2_%3")
                .arg(suite.toLower())
                .arg(QCoreApplication::applicationPid())
                .arg(QUuid::createUuid().toString(QUuid::Id128).left(6));
    connectionName_ = QStringLiteral("test-") + name_;
    const QString templ = kind == Template::Demo ? env("BALANCAO_DEMO_TEMPLATE", "balancao_demo_template")
                                                 : env("BALANCAO_TEST_TEMPLATE", "balancao_template");
    adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name_, templ));
    QSqlDatabase db = openAs(connectionName_, name_, env("PGUSER", "postgres"), {});
    if (!db.isOpen())
        ADD_FAILURE() << "cannot open " << name_.toStdString() << ": "
                      << db.lastError().text().toStdString();
    Database1().Bind(db);
}

TestDatabase::~TestDatabase()
{
    Database1().Unbind();
    Database1().Close();
    for (const QString& c : QSqlDatabase::connectionNames())
        if (c.startsWith(connectionName_)) {
            // Passing false keeps database() from reopening a closed connection. The prefix test
            // also catches connections made by connectAs, whose names extend this one with a dot.
            QSqlDatabase::database(c, false).close();
            QSqlDatabase::removeDatabase(c);
        }
    // FORCE ends sessions still connected, which would otherwise make the drop fail; IF EXISTS
    // covers a database that was never created.
    adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
}

QSqlDatabase TestDatabase::connection() const { return QSqlDatabase::database(connectionName_, false); }

QSqlDatabase TestDatabase::connectAs(const QString& user, const QString& password,
                                     const QString& connectionName) const
{
    return openAs(connectionName_ + QStringLiteral(".") + connectionName, name_, user, password);
}

namespace {
// The variant holds the pointer itself, so data() is a pointer to a pointer. The type name is
// checked first because the cast would accept anything.
PGconn* libpqOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.data());
}
} // namespace

void TestDatabase::exec(const QString& sql) const
{
    // QPSQL looks at the first result of a batch only: a later statement that fails rolls the
    // whole batch back and says nothing. Each statement's result is read here, numbered as the
    // server runs them, and the first failure fails the test with the server's own message.
    PGconn* conn = libpqOf(connection());
    if (!conn) {
        ADD_FAILURE() << "no PostgreSQL session for " << name_.toStdString();
        return;
    }
    if (!PQsendQuery(conn, sql.toUtf8().constData())) {
        ADD_FAILURE() << sql.toStdString() << ": " << PQerrorMessage(conn);
        return;
    }
    int statement = 0;
    QString failure;
    // Reads on until null even after a failure, since libpq takes no new command on this shared
    // connection before that. If the second of three statements fails, the loop sees one good
    // result and one error, and reports statement 2.
    while (PGresult* result = PQgetResult(conn)) {
        const ExecStatusType status = PQresultStatus(result);
        ++statement;
        if (failure.isEmpty() && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK
            && status != PGRES_EMPTY_QUERY)
            failure = QStringLiteral("statement %1 of the batch failed (the batch was rolled back): %2")
                          .arg(statement)
                          .arg(QString::fromUtf8(PQresultErrorMessage(result)).trimmed());
        PQclear(result);
    }
    if (!failure.isEmpty())
        ADD_FAILURE() << failure.toStdString() << "\n" << sql.toStdString();
}

void TestDatabase::ensureLogin(const QString& user, const QString& password) const
{
    const auto literal = [](QString s) { return QLatin1Char('\'') + s.replace(u'\'', QStringLiteral("''")) + QLatin1Char('\''); };
    // A test program running beside this one may make the same role at the same moment.
    exec(QStringLiteral("DO $$ BEGIN\n"
                        "  EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE zanto_user', %1, %2);\n"
                        "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;\n"
                        "END $$")
             .arg(literal(user), literal(password)));
}

// An error and an empty result both fail the test and return an invalid variant, which toInt()
// reads as 0.
QVariant TestDatabase::value(const QString& sql) const
{
    QSqlQuery q(connection());
    if (!q.exec(sql) || !q.next()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    return q.value(0);
}

// pg_terminate_backend only signals the session, hence the polling every 20 ms, limited to about
// five seconds.
void TestDatabase::terminate(int pid) const
{
    exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    QElapsedTimer t;
    t.start();
    while (value(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(pid)).toInt() > 0
           && t.elapsed() < 5000)
        QThread::msleep(20);
}

// Looks only at the environment and tries no connection.
bool TestDatabase::available() { return !qEnvironmentVariableIsEmpty("PGHOST"); }

TestDatabase* DatabaseTest::db = nullptr;

void DatabaseTest::SetUpTestSuite()
{
    // The running suite's name goes into the database name.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_suite();
    db = new TestDatabase(QString::fromLatin1(info ? info->name() : "suite"));
}

void DatabaseTest::TearDownTestSuite()
{
    delete db;
    db = nullptr;
}

void DatabaseTest::SetUp()
{
    // The constructor has already bound the database for the first test; this binds it again after
    // a test that left Database1() unbound.
    if (Database1().Bound() == false && db)
        Database1().Bind(db->connection());
}
