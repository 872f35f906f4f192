// Opening the weighing list and fetching rows into a Query, on a generated database.
//
//   scripts/db-bench-generate balancao_bench      (2 000 000 weighings)
//   bench_list [--plans] [benchmark options]
//
// The database is BALANCAO_BENCH_DB (default balancao_bench) on the server named by the libpq
// variables PGHOST, PGPORT and PGUSER. The lists are those of the last seven creation days of
// the data for company BALANCAO_BENCH_EMPRESA (default 1) and category
// BALANCAO_BENCH_CATEGORIA (default 1). With --plans the query plans of both lists are printed
// first (EXPLAIN ANALYZE of the statement exactly as the Query sends it).
#include "framework/db/connection.h"
#include "framework/db/query.h"
#include "framework/db/queryparams.h"
#include "weighing/maintable.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include "benchdb.h"

#include <cstdio>
#include <cstring>

namespace {

struct Setup {
    SharedConnection connection;
    qlonglong empresa = 1;
    qlonglong categoria = 1;
    QDate last;
};

Setup* setup = nullptr;

void openList(benchmark::State& state, const char* situacao)
{
    Query q(setup->connection);
    UpdateSql upd;
    SetUpMainTable(q, upd);
    SetMainTableDisplayFormats(q);
    SetMainTableParams(q, QString::fromLatin1(situacao), setup->empresa, setup->last.addDays(-7), setup->last,
                       setup->categoria);
    int rows = 0;
    for (auto _ : state) {
        q.Close();
        q.Open();
        rows = q.RecordCount();
    }
    state.counters["rows"] = rows;
}

// Rows are converted when first read; `readAll` reads every value of every row as well.
void fetchRows(benchmark::State& state, bool readAll)
{
    Query q(setup->connection);
    q.SetSQL(QStringList{QStringLiteral("SELECT p.* FROM zanto_pec.pesagem p"),
                         QStringLiteral(" WHERE p.id_pesagem > :DESDE ORDER BY p.id_pesagem LIMIT :QUANTOS")});
    q.SetParam(QStringLiteral("DESDE"), 1000000);
    q.SetParam(QStringLiteral("QUANTOS"), qlonglong(state.range(0)));
    int rows = 0;
    for (auto _ : state) {
        q.Close();
        q.Open();
        rows = q.RecordCount();
        if (readAll) {
            for (int r = 0; r < rows; ++r)
                for (int f = 0; f < q.FieldCount(); ++f)
                    benchmark::DoNotOptimize(q.ValueAt(r, f));
        }
    }
    state.counters["rows"] = rows;
    state.counters["fields"] = q.FieldCount();
}

void printPlan(const char* situacao)
{
    const ParsedStatement parsed = ParseStatement(MainTableSQL().join(QLatin1Char('\n')));
    QStringList args;
    for (const QString& name : parsed.names) {
        if (name == QLatin1String("SITUACAO"))
            args << QStringLiteral("'%1'").arg(QString::fromLatin1(situacao));
        else if (name == QLatin1String("CODIGO_EMPRESA"))
            args << QString::number(setup->empresa);
        else if (name == QLatin1String("CATEGORIA_PESAGEM"))
            args << QString::number(setup->categoria);
        else if (name == QLatin1String("DATA_INICIAL"))
            args << QStringLiteral("'%1'").arg(setup->last.addDays(-7).toString(Qt::ISODate));
        else
            args << QStringLiteral("'%1'").arg(setup->last.toString(Qt::ISODate));
    }
    PrintPlan(setup->connection.Handle(), QStringLiteral("the %1 list").arg(QString::fromLatin1(situacao)),
              parsed.text, args);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool plans = false;
    std::vector<char*> args = BenchArgs(argc, argv, plans);
    int benchArgc = int(args.size());

    QSqlDatabase db;
    if (!OpenBenchDatabase(db))
        return 1;
    Setup s;
    s.connection.Bind(db);
    s.empresa = BenchEnv("BALANCAO_BENCH_EMPRESA", "1").toLongLong();
    s.categoria = BenchEnv("BALANCAO_BENCH_CATEGORIA", "1").toLongLong();
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT CAST(MAX(data_criacao) AS date), COUNT(*) FROM zanto_pec.pesagem"));
        if (!q.next() || q.value(1).toLongLong() == 0) {
            std::fprintf(stderr, "the bench database holds no weighings\n");
            return 1;
        }
        s.last = q.value(0).toDate();
        std::printf("weighings: %lld, lists of %s to %s, company %lld, category %lld\n", q.value(1).toLongLong(),
                    qPrintable(s.last.addDays(-7).toString(Qt::ISODate)), qPrintable(s.last.toString(Qt::ISODate)),
                    s.empresa, s.categoria);
    }
    setup = &s;
    if (plans) {
        printPlan("P");
        printPlan("F");
    }

    benchmark::RegisterBenchmark("OpenList/pending", openList, "P")->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("OpenList/closed", openList, "F")->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("FetchRows", fetchRows, false)->Arg(10000)
        ->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("FetchRows/readAll", fetchRows, true)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);
    benchmark::Initialize(&benchArgc, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s.connection.Unbind();
    return 0;
}
