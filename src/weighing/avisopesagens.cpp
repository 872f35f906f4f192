/*
 * Turns the database's notifications on one channel into batched signals. The constructor notes
 * the server process of the module's session, joins or opens the shared listening session and
 * connects its driver to chegou, which drops the module's own changes and gathers the other
 * numbers in juntas_ until juntar_ fires and emits them. SessaoOcupada stands apart from this and
 * asks libpq about a connection's state.
 */
#include "weighing/avisopesagens.h"

#include "framework/db/connection.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

// The listening session, shared by the listeners of one module connection and closed with
// the last of them.
struct AvisoPesagens::Escuta {
    QString nome;
    QSqlDatabase db;
    ~Escuta()
    {
        if (db.isOpen()) {
            db.driver()->unsubscribeFromNotification(QString::fromLatin1(Canal));
            db.close();
        }
        // Qt expects no QSqlDatabase copy to hold a connection when it is removed by name, so the
        // member is emptied first.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome);
    }
};

namespace {

Q_LOGGING_CATEGORY(logAvisos, "balancao.avisos")

QHash<QString, std::weak_ptr<AvisoPesagens::Escuta>>& escutas()
{
    // Weak pointers let the last listener close the session; an expired entry locks to null and
    // the constructor then replaces it.
    static QHash<QString, std::weak_ptr<AvisoPesagens::Escuta>> e;
    return e;
}

qint64 pidDe(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next() ? q.value(0).toLongLong() : 0;
}

} // namespace

AvisoPesagens::AvisoPesagens(QObject* parent) : AvisoPesagens(Database1().Handle(), parent) {}

AvisoPesagens::AvisoPesagens(const QSqlDatabase& modulo, QObject* parent) : QObject(parent)
{
    juntar_.setSingleShot(true);
    juntar_.setInterval(JuntarMs);
    connect(&juntar_, &QTimer::timeout, this, [this] {
        const QList<int> ids(juntas_.cbegin(), juntas_.cend());
        juntas_.clear();
        if (!ids.isEmpty())
            emit PesagensAlteradas(ids);
    });
    if (!modulo.isValid() || !modulo.isOpen())
        return;
    pidModulo_ = pidDe(modulo);
    const QString chave = modulo.connectionName();
    escuta_ = escutas().value(chave).lock();
    if (!escuta_) {
        auto e = std::make_shared<Escuta>();
        e->nome = QStringLiteral("balancao-avisos-") + chave;
        e->db = QSqlDatabase::cloneDatabase(modulo, e->nome);
        // On failure the session is not entered in the map, so e is destroyed on return, its
        // connection name is freed and the next listener tries again.
        if (!e->db.open() || !e->db.driver()->subscribeToNotification(QString::fromLatin1(Canal))) {
            qCWarning(logAvisos).noquote() << "Sem aviso das outras estações:" << e->db.lastError().text();
            return;
        }
        escutas().insert(chave, e);
        escuta_ = e;
    }
    connect(escuta_->db.driver(), &QSqlDriver::notification, this,
            [this](const QString& nome, QSqlDriver::NotificationSource, const QVariant& payload) {
                if (nome == QLatin1String(Canal))
                    chegou(payload.toString());
            });
}

AvisoPesagens::~AvisoPesagens() = default;

bool AvisoPesagens::Ativo() const { return escuta_ && escuta_->db.isOpen(); }

void AvisoPesagens::chegou(const QString& payload)
{
    // "<weighing> <server process of the session that changed it>"
    const QStringList partes = payload.split(QLatin1Char(' '));
    // "123 4567" gives weighing 123 changed by process 4567. A payload that does not start with a
    // number is dropped.
    bool ok = false;
    const int id = partes.value(0).toInt(&ok);
    if (!ok || partes.value(1).toLongLong() == pidModulo_)
        return;
    juntas_.insert(id);
    // A running timer is not restarted, so a steady stream of announcements cannot postpone the
    // signal.
    if (!juntar_.isActive())
        juntar_.start();
}

bool SessaoOcupada(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.isOpen() || !db.driver())
        return false;
    const QVariant handle = db.driver()->handle();
    // QPSQL hands out its connection as "pg_conn*" (the struct behind libpq's PGconn)
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
        return false;
    // The QVariant stores the pointer itself, so data() needs one more dereference. An open
    // transaction with no statement running is not PQTRANS_ACTIVE and gives false.
    auto* conn = *static_cast<PGconn* const*>(handle.data());
    return conn && PQtransactionStatus(conn) == PQTRANS_ACTIVE;
}
