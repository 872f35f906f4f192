#pragma once
// The two kinds of failure every operation of the module can end with.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <stdexcept>

// Ends an operation silently: the code that raises it has already told the user.
struct Abort {};
[[noreturn]] void SilentAbort();

// An error whose text is shown to the user (through the error dialog).
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message);
    QString message() const { return message_; }
    // The full text kept as the technical message; for plain errors it is the message.
    virtual QString technicalText() const { return message_; }

private:
    QString message_;
};

// A statement the server refused. `message()` is the server's own text; the technical
// text adds the SQLSTATE, the statement and the bound values. Passwords are never part
// of either.
class DatabaseError : public Error {
public:
    DatabaseError(const QString& sqlState, const QString& serverText, const QString& statement,
                  const QVariantMap& boundValues = {});
    QString sqlState() const { return sqlState_; }
    QString serverText() const { return serverText_; }
    QString statement() const { return statement_; }
    QString technicalText() const override;

private:
    QString sqlState_;
    QString serverText_;
    QString statement_;
    QVariantMap bound_;
};

// A modify or delete of a cached change found the row no longer as it was read (another
// station changed or removed it, or its version moved on): nothing was written.
class RowChangedError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The server session ended under a statement (the backend was terminated, the network or the
// server went away). `message()` says so in Portuguese, whole (MensagemConexaoPerdida); the
// server's own words stay in the technical text. `reconnected` tells whether a new session is
// already open.
class ConnectionLostError : public DatabaseError {
public:
    ConnectionLostError(const DatabaseError& cause, bool reconnected);
    bool reconnected() const { return reconnected_; }
    QString technicalText() const override;

private:
    bool reconnected_;
    QString cause_;
};
QString MensagemConexaoPerdida(bool reconnected);

// SQLSTATEs of a session that is gone: connection exceptions (class 08) and the ends of a
// backend (administrator command, crash, server shutdown).
bool IsConnectionLostState(const QString& sqlState);
// The wait for a lock ended by lock_timeout, or a deadlock.
bool IsLockTimeoutState(const QString& sqlState);
