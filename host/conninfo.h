#pragma once
// libpq's connection settings as the host takes them: a connection string or URI, a service
// of pg_service.conf, and what libpq finds by itself (PG* variables, the password file).
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <optional>

using ConnInfo = QList<QPair<QString, QString>>;

// The keywords a libpq connection string or postgresql:// URI sets, in libpq's order. A
// password is refused (it would stand in the process list), and so is a value the Qt driver
// cannot hand on (one with a ';'). Returns nullopt with the reason in `error`.
std::optional<ConnInfo> ParseConnInfo(const QString& conninfo, QString* error);

// A keyword=value item of the driver's connect options, quoted as libpq reads it when the
// value is not a plain word.
QString ConnOptionItem(const QString& key, const QString& value);

// Where an open connection really went (also when a service or the PG* variables chose):
// host or socket folder, port, database, user.
struct ConnectedServer {
    QString host, port, dbname, user;
};
ConnectedServer ServerOf(const QSqlDatabase& db);
