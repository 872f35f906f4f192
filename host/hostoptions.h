#pragma once
// The host program's options and the session rows it writes for the module.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

struct HostOptions {
    QString conninfo;     // a libpq connection string or URI, or empty
    QString service;      // a service of pg_service.conf, or empty
    QString host, port, dbname, user;
    int language = 1;
    int company = 1;
    bool modal = true;
    QString module;       // path of libbalancao.so; next to the program when empty
};

// Parses the command line. Returns an error text in `error` for bad options.
std::optional<HostOptions> ParseHostOptions(const QStringList& arguments, QString* error);

// Seconds the host waits for the server to answer the connection (libpq's connect_timeout)
// unless the connection string names its own.
inline constexpr int HostConnectTimeoutSeconds = 10;

// Opens the connection. The password comes from PGPASSWORD or is asked on the terminal,
// never from the command line. Returns an error line when the database cannot be used.
QString OpenHostDatabase(const HostOptions& options, QSqlDatabase& db, const QString& password);

// The "*BDE*" rows the module reads at DBSync: language, default company, and the
// connection's own parameters except the password.
QList<QPair<QString, QString>> SessionRows(const HostOptions& options, const QSqlDatabase& db);

// Writes those rows into zanto.zanto_session through the open connection.
QString WriteSessionRows(const HostOptions& options, QSqlDatabase& db);
