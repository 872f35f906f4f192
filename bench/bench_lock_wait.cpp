// A save that meets a row another station holds: the module's statement waits until the lock
// timeout and fails; meanwhile the event loop must keep running. Prints, over several runs, the
// median of the longest gap between two ticks of a 5 ms timer (the longest stall of the
// screen) and of the whole wait, for the module's Query and, as the baseline, for a plain
// blocking QSqlQuery on the same connection.
//
//   createdb -T balancao_demo_template balancao_bench_travas
//   BALANCAO_BENCH_DB=balancao_bench_travas QT_QPA_PLATFORM=offscreen bench_lock_wait [runs]
//
// The database is BALANCAO_BENCH_DB (default balancao_bench_travas) on the server named by
// PGHOST, PGPORT and PGUSER.
#include "framework/db/connection.h"
#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/db/querypg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QString env(const char* name, const char* fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(fallback) : v;
}

QSqlDatabase open(const QString& name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(env("PGHOST", "/tmp"));
    db.setPort(env("PGPORT", "5432").toInt());
    db.setUserName(env("PGUSER", "postgres"));
    db.setDatabaseName(env("BALANCAO_BENCH_DB", "balancao_bench_travas"));
    if (!db.open()) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(db.lastError().text()));
        std::exit(1);
    }
    return db;
}

struct Figures {
    double longestStallMs;
    double waitMs;
};

// Runs `save` while a 5 ms timer ticks; the longest gap between ticks (and from the start to
// the first tick, and from the last tick to the end) is the longest stall.
Figures measure(const std::function<void()>& save)
{
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start(5);
    clock.start();
    save();
    const qint64 end = clock.nsecsElapsed();
    longest = std::max(longest, end - last);
    tick.stop();
    return {double(longest) / 1e6, double(end) / 1e6};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    QSqlDatabase module = open(QStringLiteral("modulo"));
    QSqlDatabase other = open(QStringLiteral("outra-estacao"));
    Database1().Bind(module);  // the module's statements run with its own lock timeout
    // The baseline waits as long as the module's statements do (its own session setting).
    QSqlQuery(module).exec(QStringLiteral("SET lock_timeout = 5000"));

    QSqlQuery pick(module);
    if (!pick.exec(QStringLiteral("SELECT min(id_pesagem) FROM zanto_pec.pesagem")) || !pick.next() || pick.value(0).isNull()) {
        std::fprintf(stderr, "no weighing in the database\n");
        return 1;
    }
    const int id = pick.value(0).toInt();
    const QString update = QStringLiteral("UPDATE zanto_pec.pesagem SET observacao = observacao WHERE id_pesagem = %1").arg(id);

    auto hold = [&] {
        QSqlQuery q(other);
        q.exec(QStringLiteral("BEGIN"));
        q.exec(QStringLiteral("SELECT 1 FROM zanto_pec.pesagem WHERE id_pesagem = %1 FOR UPDATE").arg(id));
    };
    auto release = [&] { QSqlQuery(other).exec(QStringLiteral("ROLLBACK")); };

    std::vector<double> stallQuery, waitQuery, stallPlain, waitPlain;
    int lockMessages = 0;
    for (int r = 0; r < runs; ++r) {
        hold();
        const Figures q = measure([&] {
            try {
                Query save;
                save.SetSQL(update);
                save.ExecSQL();
            } catch (const DatabaseError& e) {
                lockMessages += IsLockTimeoutState(e.sqlState()) ? 1 : 0;
            }
        });
        release();
        stallQuery.push_back(q.longestStallMs);
        waitQuery.push_back(q.waitMs);

        hold();
        const Figures p = measure([&] { QSqlQuery(module).exec(update); });
        release();
        stallPlain.push_back(p.longestStallMs);
        waitPlain.push_back(p.waitMs);
    }
    std::printf("lock timeout of the module's statements: %s, runs: %d, lock-timeout failures: %d/%d\n",
                ModuleLocalSettings(), runs, lockMessages, runs);
    std::printf("Query (module)      wait median %8.1f ms   longest stall median %7.1f ms\n", median(waitQuery),
                median(stallQuery));
    std::printf("QSqlQuery (blocking) wait median %8.1f ms   longest stall median %7.1f ms\n", median(waitPlain),
                median(stallPlain));
    Database1().Unbind();
    return 0;
}
