#pragma once
// A fresh database for a test suite, cloned from the template that holds the schema and the
// server routines (or the demo template), reached through the cluster that scripts/testdb
// started. The database is bound as Database1() for the lifetime of the object and dropped
// afterwards.
#include <QSqlDatabase>
#include <QString>
#include <gtest/gtest.h>

class TestDatabase {
public:
    enum class Template { Schema, Demo };

    // `suite` names the database (made unique per process). Fails the test when no cluster is
    // reachable (tests are run through scripts/test, which starts one).
    explicit TestDatabase(const QString& suite, Template kind = Template::Schema);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    QString name() const { return name_; }
    // The superuser connection the module shares (bound as Database1()).
    QSqlDatabase connection() const;
    // A new connection to the same database as another login role (password checked).
    QSqlDatabase connectAs(const QString& user, const QString& password,
                           const QString& connectionName) const;
    // A login role of the module's users (in zanto_user) with that password, made unless the
    // cluster has it already (roles outlive the suite's database and other suites make theirs).
    void ensureLogin(const QString& user, const QString& password) const;
    // Runs statements on the superuser connection; a statement that fails fails the test with
    // its number in the batch and the server's message.
    void exec(const QString& sql) const;
    // Reads one value on the superuser connection.
    QVariant value(const QString& sql) const;
    // Ends another server session (as an administrator's command would) and waits until it
    // is gone.
    void terminate(int pid) const;

    static bool available();

private:
    QString name_;
    QString connectionName_;
};

// The usual fixture: one database per test suite, bound as Database1() for each test.
class DatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    static TestDatabase* db;
};
