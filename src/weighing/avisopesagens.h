#pragma once
// AvisoPesagens: what the other stations changed, as it happens. The server announces every
// change of a weighing (a save, a release, a cancellation, a deletion, an edit begun or left)
// on the channel "balancao_pesagem" when its transaction commits; this listens on a session of
// its own, opened like the module's (so that no statement of the module ever waits on it or
// takes its announcements), and hands over the numbers of the weighings changed by any other
// session than the module's, each once per burst. Every AvisoPesagens of the process shares
// one listening session.
#include <QList>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QTimer>
#include <memory>

class AvisoPesagens : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Canal = "balancao_pesagem";
    // How long a burst of announcements is gathered before it is handed over.
    static constexpr int JuntarMs = 60;

    // Listens beside the module's connection (Database1()).
    explicit AvisoPesagens(QObject* parent = nullptr);
    // Listens beside `modulo`: its parameters open the listening session, and the changes its
    // own session makes are left out.
    AvisoPesagens(const QSqlDatabase& modulo, QObject* parent = nullptr);
    ~AvisoPesagens() override;

    // False when no listening session could be opened (the list then refreshes only by itself).
    bool Ativo() const;

    struct Escuta;  // the listening session

signals:
    void PesagensAlteradas(const QList<int>& pesagens);

private:
    void chegou(const QString& payload);
    std::shared_ptr<Escuta> escuta_;
    qint64 pidModulo_ = 0;
    QSet<int> juntas_;
    QTimer juntar_;
};

// True while a statement is running on the session (a screen's timer that fires inside a
// long statement's wait must not start another one).
bool SessaoOcupada(const QSqlDatabase& db);
