/*
 * Translates between libpq's view of a connection and Qt's. ParseConnInfo lets libpq split the
 * settings, ConnOptionItem writes one back in libpq's syntax for the driver, and ServerOf asks the
 * open libpq connection where it ended up. They share no state.
 */
#include "conninfo.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QVariant>
#include <libpq-fe.h>

std::optional<ConnInfo> ParseConnInfo(const QString& conninfo, QString* error)
{
    ConnInfo items;
    // A blank string is valid and sets nothing: the result is an empty list, not nullopt.
    if (conninfo.trimmed().isEmpty())
        return items;
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &message);
    if (!options) {
        *error = QStringLiteral("the connection string is not valid: %1")
                     .arg(message ? QString::fromUtf8(message).trimmed() : QStringLiteral("out of memory"));
        // The message belongs to libpq's allocator; its text has been copied into error by now.
        PQfreemem(message);
        return std::nullopt;
    }
    std::optional<ConnInfo> result = ConnInfo();
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        // libpq lists every keyword it knows; those the string did not set have a null value.
        if (!o->val)
            continue;
        const QString key = QString::fromUtf8(o->keyword);
        const QString value = QString::fromUtf8(o->val);
        if (key == QLatin1String("password")) {
            *error = QStringLiteral("the password is never given on the command line: "
                                    "use the password file (~/.pgpass), PGPASSWORD or the prompt");
            // Leaves the loop instead of returning, so that the options are still freed below.
            result.reset();
            break;
        }
        if (value.contains(QLatin1Char(';'))) {
            *error = QStringLiteral("%1: a value with ';' cannot be passed to the database driver").arg(key);
            result.reset();
            break;
        }
        result->append({key, value});
    }
    PQconninfoFree(options);
    return result;
}

QString ConnOptionItem(const QString& key, const QString& value)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.,:/@+-]+$"));
    if (plain.match(value).hasMatch())
        return key + QLatin1Char('=') + value;
    QString quoted = value;
    // Backslashes go first, or those added before the quotes would be doubled. The value it's
    // becomes 'it\'s', and an empty value, which fails the pattern, becomes ''.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return key + QStringLiteral("='") + quoted + QLatin1Char('\'');
}

ConnectedServer ServerOf(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return {};
    const QVariant handle = db.driver()->handle();
    // The same libpq type can appear under its struct name or its typedef name; any other handle
    // must not be cast.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return {};
    // The variant holds the pointer itself, so data() is the address of a PGconn*. The connection
    // stays the driver's and is not closed here.
    PGconn* conn = *static_cast<PGconn* const*>(handle.data());
    if (!conn)
        return {};
    return {QString::fromUtf8(PQhost(conn)), QString::fromUtf8(PQport(conn)), QString::fromUtf8(PQdb(conn)),
            QString::fromUtf8(PQuser(conn))};
}
