#pragma once
// The database a benchmark runs on: BALANCAO_BENCH_DB (else `fallback`) on the server named by
// PGHOST, PGPORT and PGUSER, bound as Database1(). Prints why and returns false when it cannot
// be opened.
#include "framework/db/connection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <cstdio>

inline QString BenchEnv(const char* name, const char* fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(fallback) : v;
}

inline bool OpenBenchDatabase(QSqlDatabase& db, const char* fallback)
{
    db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench"));
    db.setHostName(BenchEnv("PGHOST", "/tmp"));
    db.setPort(BenchEnv("PGPORT", "5432").toInt());
    db.setUserName(BenchEnv("PGUSER", "postgres"));
    db.setDatabaseName(BenchEnv("BALANCAO_BENCH_DB", fallback));
    if (!db.open()) {
        std::fprintf(stderr, "cannot open the bench database: %s\n", qPrintable(db.lastError().text()));
        return false;
    }
    Database1().Bind(db);
    return true;
}
