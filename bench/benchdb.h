#pragma once
// What the benchmarks on a database share: the database named by BALANCAO_BENCH_DB (else the
// benchmark's own default) on the server of PGHOST, PGPORT and PGUSER, and
// the --plans flag taken out of the benchmark's own options.
#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QString>

#include <cstdio>
#include <cstring>
#include <vector>

// Widgets without a display unless QT_QPA_PLATFORM names one; before the QApplication.
inline void BenchPlataforma()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
}

inline QString BenchEnv(const char* name, const char* fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(fallback) : v;
}

// Opens the bench database as the connection "bench"; reports on stderr when it cannot.
inline bool OpenBenchDatabase(QSqlDatabase& db, const char* fallback = "balancao_bench")
{
    db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench"));
    db.setHostName(BenchEnv("PGHOST", "/tmp"));
    db.setPort(BenchEnv("PGPORT", "5432").toInt());
    db.setUserName(BenchEnv("PGUSER", "postgres"));
    db.setDatabaseName(BenchEnv("BALANCAO_BENCH_DB", fallback));
    if (db.open())
        return true;
    std::fprintf(stderr, "cannot open the bench database: %s\n", qPrintable(db.lastError().text()));
    return false;
}

// The arguments without --plans (for benchmark::Initialize); `plans` tells whether it was given.
inline std::vector<char*> BenchArgs(int argc, char** argv, bool& plans)
{
    plans = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plans") == 0)
            plans = true;
        else
            args.push_back(argv[i]);
    }
    return args;
}

// Prints EXPLAIN (ANALYZE, BUFFERS) of `statement` (parameters $1, $2, ...) run with `args`
// (SQL literals), prepared as the module's Query sends it.
inline void PrintPlan(const QSqlDatabase& db, const QString& title, const QString& statement, const QStringList& args)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("DEALLOCATE ALL"));
    if (!q.exec(QStringLiteral("PREPARE bench_plan AS ") + statement)) {
        std::fprintf(stderr, "PREPARE failed: %s\n", qPrintable(q.lastError().text()));
        return;
    }
    std::printf("\n== plan of %s ==\n", qPrintable(title));
    if (!q.exec(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) EXECUTE bench_plan(%1)").arg(args.join(u','))))
        std::fprintf(stderr, "EXPLAIN failed: %s\n", qPrintable(q.lastError().text()));
    while (q.next())
        std::printf("%s\n", qPrintable(q.value(0).toString()));
    q.exec(QStringLiteral("DEALLOCATE bench_plan"));
}

// The weighing a benchmark works on: the first row of `sql` (id, company, day, and category when
// a fourth column is given). Reports `falta` on stderr when there is none.
struct PesagemBench {
    qlonglong id = 0;
    qlonglong empresa = 0;
    QDate dia;
    qlonglong categoria = 0;
};
inline bool PrimeiraPesagem(const QSqlDatabase& db, const QString& sql, const char* falta, PesagemBench& p)
{
    QSqlQuery w(db);
    w.exec(sql);
    if (!w.next()) {
        std::fprintf(stderr, "%s\n", falta);
        return false;
    }
    p.id = w.value(0).toLongLong();
    p.empresa = w.value(1).toLongLong();
    p.dia = w.value(2).toDate();
    p.categoria = w.value(3).toLongLong();
    return true;
}
