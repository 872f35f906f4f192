#pragma once
// Database1: the module's one connection, under the alias "Data_Base". After DBSync it shares
// the host's server session (a copy of the host's QSqlDatabase); it never opens a second
// session while bound and never closes the host's. Unbound, it connects by itself from its
// parameter list the first time a statement needs it, and then runs AfterConnect.
#include <QSqlDatabase>
#include <QStringList>
#include <functional>

class SharedConnection {
public:
    static constexpr const char* Alias = "Data_Base";

    // Shares the host's open connection. Does not run AfterConnect.
    void Bind(const QSqlDatabase& host);
    // Drops the module's reference; the host's connection stays open.
    void Unbind();
    bool Bound() const { return bound_; }

    // Closes the module's own connection (a bound host connection is only unbound).
    void Close();

    // The connection parameters (key=value lines), as the host wrote them.
    QStringList& Params() { return params_; }
    const QStringList& Params() const { return params_; }
    QString Param(const QString& key) const;

    // The connection statements run on; connects by itself when neither bound nor connected.
    QSqlDatabase Handle();
    bool Connected() const;

    // Transactions of the shared session.
    void StartTransaction(); // starts one unless one is open
    void Commit();
    void Rollback();
    // Rolls back when a transaction is open and never raises: the failure that led here is the
    // one to report, not a rollback that fails on a session already gone.
    void RollbackQuietly() noexcept;
    bool InTransaction() const { return inTransaction_; }

    // The server session is gone (its backend ended, the network or the server went away).
    bool SessionLost() const;
    // Opens a new session in place of a lost one: the host's connection is reopened with its
    // own parameters (or the module's own session connects again), then the session is set up
    // as the module needs it (AfterReconnect). Returns false, raising nothing, when the
    // server cannot be reached yet.
    bool Reconnect() noexcept;
    // Reconnects when the session was lost; raises when that fails.
    void EnsureSession();

    // Runs right after the module connected by itself (never for a bound host connection).
    std::function<void(SharedConnection&)> AfterConnect;
    // Runs after a lost host session was reopened (the host's own set-up is gone with it).
    std::function<void(SharedConnection&)> AfterReconnect;

    // The role password used when the module connects by itself comes from the deployment
    // setting BALANCAO_ROLE_PASSWORD; kept only in memory and never logged.
    static QString ConnectionNameForOwnSession() { return QStringLiteral("Data_Base.own"); }

private:
    QSqlDatabase db_;
    QStringList params_;
    bool bound_ = false;
    bool ownOpen_ = false;
    bool inTransaction_ = false;
};

// The module's connection. Whoever owns it (the session layer's data module) installs where it
// lives; until then statements run on a connection of the framework's own.
SharedConnection& Database1();
using Database1Source = SharedConnection& (*)();
void InstallDatabase1Source(Database1Source source);
