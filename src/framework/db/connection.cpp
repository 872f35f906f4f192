#include "framework/db/connection.h"

#include "framework/db/errors.h"
#include "framework/db/querypg.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
DatabaseError errorOf(const QSqlError& error, const QString& statement)
{
    return DatabaseError(error.nativeErrorCode(), error.databaseText().isEmpty() ? error.text()
                                                                                 : error.databaseText(),
                         statement);
}
}

void SharedConnection::Bind(const QSqlDatabase& host)
{
    if (ownOpen_)
        Close();
    db_ = host;
    bound_ = true;
    inTransaction_ = false;
}

void SharedConnection::Unbind()
{
    if (!bound_)
        return;
    db_ = QSqlDatabase();
    bound_ = false;
    inTransaction_ = false;
}

void SharedConnection::Close()
{
    if (bound_) {
        Unbind();
        return;
    }
    if (ownOpen_) {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(ConnectionNameForOwnSession());
        ownOpen_ = false;
        inTransaction_ = false;
    }
}

QString SharedConnection::Param(const QString& key) const
{
    for (const QString& line : params_) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

bool SharedConnection::Connected() const { return (bound_ || ownOpen_) && db_.isOpen(); }

QSqlDatabase SharedConnection::Handle()
{
    if (bound_ || (ownOpen_ && db_.isOpen()))
        return db_;

    // Not bound to the host: open our own session from the parameter list. The password is
    // never part of the list; libpq takes it from PGPASSWORD or the user's password file.
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), ConnectionNameForOwnSession());
    const QString host = Param(QStringLiteral("HOST"));
    if (!host.isEmpty())
        db_.setHostName(host);
    const QString port = Param(QStringLiteral("PORT"));
    if (!port.isEmpty())
        db_.setPort(port.toInt());
    const QString database = Param(QStringLiteral("DATABASE NAME"));
    if (!database.isEmpty())
        db_.setDatabaseName(database);
    const QString user = Param(QStringLiteral("USER NAME"));
    if (!user.isEmpty())
        db_.setUserName(user);
    // Waiting on a server that accepts and never answers must end.
    db_.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!db_.open()) {
        const DatabaseError failure = errorOf(db_.lastError(), QString());
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(ConnectionNameForOwnSession());
        throw failure;
    }
    ownOpen_ = true;
    if (AfterConnect) {
        try {
            AfterConnect(*this);
        } catch (...) {
            // A half set-up session must not be reused: the next statement connects again.
            Close();
            throw;
        }
    }
    return db_;
}

void SharedConnection::StartTransaction()
{
    if (inTransaction_)
        return;
    QSqlDatabase db = Handle();
    if (!db.transaction()) {
        // The session ended while the screen sat idle: a new one is opened, the user told once.
        const DatabaseError failure = errorOf(db.lastError(), QStringLiteral("BEGIN"));
        if (IsConnectionLostState(failure.sqlState()) || SessionLost())
            throw ConnectionLostError(failure, Reconnect());
        throw failure;
    }
    inTransaction_ = true;
    // The module's settings hold for its own transaction only: the session is the host's.
    QSqlQuery settings(db);
    if (!settings.exec(QString::fromLatin1(ModuleLocalSettings()))) {
        const DatabaseError failure = errorOf(settings.lastError(), QString::fromLatin1(ModuleLocalSettings()));
        RollbackQuietly();
        throw failure;
    }
}

void SharedConnection::Commit()
{
    QSqlDatabase db = Handle();
    inTransaction_ = false;
    if (!db.commit())
        throw errorOf(db.lastError(), QStringLiteral("COMMIT"));
}

void SharedConnection::Rollback()
{
    QSqlDatabase db = Handle();
    inTransaction_ = false;
    if (!db.rollback())
        throw errorOf(db.lastError(), QStringLiteral("ROLLBACK"));
}

void SharedConnection::RollbackQuietly() noexcept
{
    if (!inTransaction_)
        return;
    inTransaction_ = false;
    if (!Connected() || SessionLost())
        return;
    try {
        QSqlDatabase db = Handle();
        db.rollback();
    } catch (...) {
    }
}

bool SharedConnection::SessionLost() const
{
    if (!bound_ && !ownOpen_)
        return false;
    return SessionBroken(db_);
}

bool SharedConnection::Reconnect() noexcept
{
    inTransaction_ = false;
    try {
        if (bound_) {
            // The host's handle is the one to reopen: every copy of it shares the new session.
            db_.close();
            if (!db_.open())
                return false;
            if (AfterReconnect)
                AfterReconnect(*this);
            return true;
        }
        Close();
        Handle();
        return true;
    } catch (...) {
        return false;
    }
}

void SharedConnection::EnsureSession()
{
    if (!SessionLost())
        return;
    if (!Reconnect())
        throw ConnectionLostError(DatabaseError(QStringLiteral("08006"),
                                                QStringLiteral("o servidor não respondeu"), QString()),
                                  false);
}

namespace {
Database1Source database1Source = nullptr;
}

void InstallDatabase1Source(Database1Source source) { database1Source = source; }

SharedConnection& Database1()
{
    if (database1Source)
        return database1Source();
    static SharedConnection unowned;
    return unowned;
}
