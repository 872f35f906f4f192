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
//
// Each measure has its baseline beside it: the same statement through raw libpq on a
// connection of its own (PQexecParams, then PQgetvalue of every cell), which is the floor
// that Query's fetching and reading is compared with.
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

#include <libpq-fe.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Setup {
    SharedConnection connection;
    PGconn* raw = nullptr;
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

// The list's statement and its arguments, as the Query of the list sends them.
struct ListStatement {
    QByteArray text;
    std::vector<QByteArray> args;
};

ListStatement listStatement(const char* situacao)
{
    const ParsedStatement parsed = ParseStatement(MainTableSQL().join(QLatin1Char('\n')));
    ListStatement out{parsed.text.toUtf8(), {}};
    for (const QString& name : parsed.names) {
        if (name == QLatin1String("SITUACAO"))
            out.args.push_back(QByteArray(situacao));
        else if (name == QLatin1String("CODIGO_EMPRESA"))
            out.args.push_back(QByteArray::number(setup->empresa));
        else if (name == QLatin1String("CATEGORIA_PESAGEM"))
            out.args.push_back(QByteArray::number(setup->categoria));
        else if (name == QLatin1String("DATA_INICIAL"))
            out.args.push_back(setup->last.addDays(-7).toString(Qt::ISODate).toLatin1());
        else
            out.args.push_back(setup->last.toString(Qt::ISODate).toLatin1());
    }
    return out;
}

// Runs `text` with `args` through raw libpq; with `readAll` reads every cell with PQgetvalue.
int rawRun(const QByteArray& text, const std::vector<QByteArray>& args, bool readAll)
{
    std::vector<const char*> values;
    for (const QByteArray& a : args)
        values.push_back(a.constData());
    PGresult* res = PQexecParams(setup->raw, text.constData(), int(values.size()), nullptr, values.data(),
                                 nullptr, nullptr, 0);
    if (PQresultStatus(res) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "libpq: %s\n", PQresultErrorMessage(res));
        PQclear(res);
        return 0;
    }
    const int rows = PQntuples(res);
    if (readAll) {
        const int fields = PQnfields(res);
        for (int r = 0; r < rows; ++r)
            for (int f = 0; f < fields; ++f)
                benchmark::DoNotOptimize(PQgetvalue(res, r, f));
    }
    PQclear(res);
    return rows;
}

void openListLibpq(benchmark::State& state, const char* situacao)
{
    const ListStatement st = listStatement(situacao);
    int rows = 0;
    for (auto _ : state)
        rows = rawRun(st.text, st.args, false);
    state.counters["rows"] = rows;
}

void fetchRowsLibpq(benchmark::State& state)
{
    const QByteArray text("SELECT p.* FROM zanto_pec.pesagem p WHERE p.id_pesagem > $1 ORDER BY p.id_pesagem LIMIT $2");
    const std::vector<QByteArray> args{QByteArray("1000000"), QByteArray::number(qlonglong(state.range(0)))};
    int rows = 0;
    for (auto _ : state)
        rows = rawRun(text, args, true);
    state.counters["rows"] = rows;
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
    // The module's session set-up (national settings; its statements turn JIT off themselves).
    QSqlQuery(db).exec(QStringLiteral("CALL zanto.set_nls_parameters()"));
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
    s.raw = PQconnectdb(("dbname=" + BenchEnv("BALANCAO_BENCH_DB", "balancao_bench").toStdString()).c_str());
    if (PQstatus(s.raw) != CONNECTION_OK) {
        std::fprintf(stderr, "libpq: %s\n", PQerrorMessage(s.raw));
        return 1;
    }
    // The floor runs under the settings the module's statements run under.
    PQclear(PQexec(s.raw, "CALL zanto.set_nls_parameters(); SET jit = off"));
    if (plans) {
        printPlan("P");
        printPlan("F");
    }

    // Each measure and its libpq baseline run one after the other, so that both see the same load.
    auto add = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true)->UseRealTime();
    };
    add(benchmark::RegisterBenchmark("OpenList/pending", openList, "P"));
    add(benchmark::RegisterBenchmark("OpenList/pending/libpq", openListLibpq, "P"));
    add(benchmark::RegisterBenchmark("OpenList/closed", openList, "F"));
    add(benchmark::RegisterBenchmark("OpenList/closed/libpq", openListLibpq, "F"));
    add(benchmark::RegisterBenchmark("FetchRows", fetchRows, false)->Arg(10000));
    add(benchmark::RegisterBenchmark("FetchRows/readAll", fetchRows, true)->Arg(10000));
    add(benchmark::RegisterBenchmark("FetchRows/libpq", fetchRowsLibpq)->Arg(10000));
    benchmark::Initialize(&benchArgc, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s.connection.Unbind();
    PQfinish(s.raw);
    return 0;
}
