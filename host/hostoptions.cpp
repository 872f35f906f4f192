/*
 * Takes the host from its command line to a database that is ready for the module. The calls build
 * on each other: ParseHostOptions checks the arguments, OpenHostDatabase connects with them, and
 * WriteSessionRows stores what SessionRows reports about the open connection. Problems come back
 * as text for the caller to show: the parser returns nullopt and fills error, while the other two
 * return a message that is empty on success.
 */
#include "hostoptions.h"

#include "conninfo.h"

#include <QCommandLineParser>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// The server's first line says what went wrong; the rest (statement position, SQLSTATE) is noise
// on a terminal.
QString firstLine(const QSqlError& error)
{
    // Collapses runs of blanks too, so "FATAL:  no such role" followed by more lines becomes
    // "FATAL: no such role".
    return error.databaseText().trimmed().section(QLatin1Char('\n'), 0, 0).simplified();
}
}

std::optional<HostOptions> ParseHostOptions(const QStringList& arguments, QString* error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Opens the weighing module on a PostgreSQL database."));
    parser.addHelpOption();
    const QCommandLineOption conninfo(QStringLiteral("conninfo"),
        QStringLiteral("libpq connection string or postgresql:// URI (no password in it: use ~/.pgpass, PGPASSWORD or the prompt)."),
        QStringLiteral("conninfo"));
    const QCommandLineOption service(QStringLiteral("service"),
        QStringLiteral("Service of pg_service.conf (PGSERVICE works too)."), QStringLiteral("name"));
    // Capital H, because the help option already takes -h.
    const QCommandLineOption host({QStringLiteral("H"), QStringLiteral("host")}, QStringLiteral("Server host or socket folder."), QStringLiteral("host"));
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")}, QStringLiteral("Server port."), QStringLiteral("port"));
    const QCommandLineOption dbname({QStringLiteral("d"), QStringLiteral("dbname")}, QStringLiteral("Database name."), QStringLiteral("dbname"));
    const QCommandLineOption user({QStringLiteral("U"), QStringLiteral("user")}, QStringLiteral("Database user."), QStringLiteral("user"));
    const QCommandLineOption language(QStringLiteral("language"), QStringLiteral("1 Portuguese, 2 Spanish, 3 English."), QStringLiteral("1|2|3"), QStringLiteral("1"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Default company code."), QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption nonModal(QStringLiteral("non-modal"), QStringLiteral("Show the list non-modally."));
    const QCommandLineOption module(QStringLiteral("module"), QStringLiteral("Path of libbalancao.so."), QStringLiteral("path"));
    parser.addOptions({conninfo, service, host, port, dbname, user, language, company, nonModal, module});
    // parse() reports a bad option back to this function, where process() would print it and end
    // the program itself.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    // Help also leaves through error and nullopt. The host's main tells it from a failure by the
    // leading "Usage" and then exits with 0, so that start of the text matters.
    if (parser.isSet(QStringLiteral("help"))) {
        *error = parser.helpText();
        return std::nullopt;
    }
    HostOptions options;
    options.conninfo = parser.value(conninfo);
    // Only validates, so that a bad string is refused before any connection is tried; the settings
    // are parsed again in OpenHostDatabase. The test is on the optional, so an empty list passes.
    if (!ParseConnInfo(options.conninfo, error))
        return std::nullopt;
    options.service = parser.value(service);
    if (options.service.contains(QLatin1Char(';'))) {
        *error = QStringLiteral("--service: a name with ';' cannot be passed to the database driver");
        return std::nullopt;
    }
    options.host = parser.value(host);
    options.port = parser.value(port);
    options.dbname = parser.value(dbname);
    options.user = parser.value(user);
    bool ok = false;
    options.language = parser.value(language).toInt(&ok);
    // Left out, the option has its default of 1 and passes; "4" and "abc" are both refused.
    if (!ok || options.language < 1 || options.language > 3) {
        *error = QStringLiteral("--language takes 1, 2 or 3");
        return std::nullopt;
    }
    options.company = parser.value(company).toInt(&ok);
    if (!ok) {
        *error = QStringLiteral("--company takes a company code");
        return std::nullopt;
    }
    options.modal = !parser.isSet(nonModal);
    options.module = parser.value(module);
    return options;
}

// Settings are applied from weakest to strongest: service, connection string, then the single
// options. The connection is registered as "host", so before a second attempt the caller drops its
// handle and removes that name, as main does when it asks for a password. Main also looks for the
// word "password" in the returned message to decide whether to ask.
QString OpenHostDatabase(const HostOptions& options, QSqlDatabase& db, const QString& password)
{
    db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("host"));
    // A server that accepts and never answers must not hold the host forever.
    QStringList unknown{QStringLiteral("connect_timeout=%1").arg(HostConnectTimeoutSeconds)};
    // What libpq does not find by itself (PG* variables, the password file) comes from the
    // service and the connection string; host, port, database and user go to the driver's own
    // fields, which the module reads back, and every other keyword is handed on as it is.
    ConnInfo items;
    if (!options.service.isEmpty())
        items.append({QStringLiteral("service"), options.service});
    QString ignored;
    // ParseHostOptions has already reported a malformed string, so the error text is not needed a
    // second time.
    items += ParseConnInfo(options.conninfo, &ignored).value_or(ConnInfo());
    for (const auto& [key, value] : items) {
        bool numeric = false;
        const int port = value.toInt(&numeric);
        // A port that is not one number, such as "5432,5433" for several hosts, does not fit the
        // driver's integer field and falls through to the last branch, which hands it to libpq as
        // text. The default timeout is item 0 of the list, so a timeout from the connection string
        // replaces it instead of being added beside it.
        if (key == QLatin1String("host")) db.setHostName(value);
        else if (key == QLatin1String("port") && numeric) db.setPort(port);
        else if (key == QLatin1String("dbname")) db.setDatabaseName(value);
        else if (key == QLatin1String("user")) db.setUserName(value);
        else if (key == QLatin1String("connect_timeout")) unknown[0] = ConnOptionItem(key, value);
        else unknown << ConnOptionItem(key, value);
    }
    db.setConnectOptions(unknown.join(QLatin1Char(';')));
    // Runs after the loop so that the single options win: with host=a in the connection string and
    // --host b, the host is b. An empty option leaves the earlier setting alone.
    if (!options.host.isEmpty()) db.setHostName(options.host);
    if (!options.port.isEmpty()) db.setPort(options.port.toInt());
    if (!options.dbname.isEmpty()) db.setDatabaseName(options.dbname);
    if (!options.user.isEmpty()) db.setUserName(options.user);
    // An empty password is not set, which leaves libpq free to look in PGPASSWORD or the password
    // file.
    if (!password.isEmpty()) db.setPassword(password);
    if (!db.open())
        return QStringLiteral("cannot connect to the database: %1").arg(firstLine(db.lastError()));
    QSqlQuery check(db);
    // Only the success of the statement counts, so an empty table passes; a missing table, or one
    // the user may not read, ends here with the server's reason.
    if (!check.exec(QStringLiteral("SELECT 1 FROM zanto.zanto_session LIMIT 1")))
        return QStringLiteral("the database has no weighing schema (zanto.zanto_session): %1")
            .arg(firstLine(check.lastError()));
    return {};
}

// Needs the open connection, since the server's own answers come before the configured values. The
// order of the rows matters, because WriteSessionRows numbers them by position.
QList<QPair<QString, QString>> SessionRows(const HostOptions& options, const QSqlDatabase& db)
{
    // Where the connection went, also when a service or the PG* variables chose it.
    const ConnectedServer server = ServerOf(db);
    const auto either = [](const QString& connected, const QString& given) {
        // Falls back to the configured value when ServerOf could not reach the libpq handle or
        // libpq had nothing to report.
        return connected.isEmpty() ? given : connected;
    };
    QList<QPair<QString, QString>> rows{
        {QStringLiteral("LANGUAGE"), QString::number(options.language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(options.company)},
        {QStringLiteral("HOST"), either(server.host, db.hostName())},
        {QStringLiteral("PORT"), either(server.port, db.port() > 0 ? QString::number(db.port()) : QString())},
        {QStringLiteral("DATABASE NAME"), either(server.dbname, db.databaseName())},
        {QStringLiteral("USER NAME"), either(server.user, db.userName())},
    };
    return rows;
}

// Inserts one row per parameter and stops at the first that fails. Call it after OpenHostDatabase
// and before the module is loaded and started, as main does.
QString WriteSessionRows(const HostOptions& options, QSqlDatabase& db)
{
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO zanto.zanto_session (name, n_value, c_value) VALUES (:name, :n_value, :c_value)"));
    int order = 0;
    // The statement is prepared once and bound anew for each row. The counter is raised before
    // use, so *BDE*LANGUAGE is stored with 1 and *BDE*USER NAME with 6.
    for (const auto& [key, value] : SessionRows(options, db)) {
        insert.bindValue(QStringLiteral(":name"), QStringLiteral("*BDE*") + key);
        insert.bindValue(QStringLiteral(":n_value"), ++order);
        insert.bindValue(QStringLiteral(":c_value"), value);
        if (!insert.exec())
            return QStringLiteral("cannot write the session parameters: %1")
                .arg(firstLine(insert.lastError()));
    }
    return {};
}
