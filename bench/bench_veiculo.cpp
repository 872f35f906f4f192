// The vehicle look-up that runs each time the operator leaves the plate field, on a generated
// database (20 000 vehicles, 2 000 000 weighings):
//
//   scripts/db-bench-generate balancao_bench
//   bench_veiculo [--plans] [benchmark options]
//
// The database is BALANCAO_BENCH_DB (default balancao_bench) on the server named by PGHOST,
// PGPORT and PGUSER. Each iteration looks up the next of 500 plates taken from the weighings
// (as the operator types them: with the blank, state code given or not) through the Query the
// form uses. With --plans the plans of both statements are printed first (EXPLAIN ANALYZE).
#include "framework/db/connection.h"
#include "framework/db/query.h"
#include "framework/db/queryparams.h"
#include "weighing/veiculo.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

QString env(const char* name, const char* fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(fallback) : v;
}

struct Placa {
    QString placa;
    QString uf;
};

SharedConnection* conexao = nullptr;
QList<Placa> placas;

void buscar(benchmark::State& state, bool comUf)
{
    Query q(*conexao);
    q.SetSQL(veiculo::SqlBuscaVeiculo(comUf));
    int i = 0;
    qlonglong linhas = 0;
    for (auto _ : state) {
        const Placa& p = placas.at(i++ % placas.size());
        q.Close();
        q.SetParam(QStringLiteral("NUMERO_PLACA"), veiculo::PlacaDeBusca(p.placa));
        if (comUf)
            q.SetParam(QStringLiteral("UF_PLACA"), p.uf);
        q.Open();
        linhas += q.RecordCount();
    }
    state.counters["rows/lookup"] = double(linhas) / double(state.iterations());
}

void imprimirPlano(bool comUf)
{
    QSqlDatabase db = conexao->Handle();
    const ParsedStatement parsed = ParseStatement(veiculo::SqlBuscaVeiculo(comUf).join(QLatin1Char('\n')));
    QSqlQuery q(db);
    q.exec(QStringLiteral("DEALLOCATE ALL"));
    if (!q.exec(QStringLiteral("PREPARE bench_veiculo AS ") + parsed.text)) {
        std::fprintf(stderr, "PREPARE failed: %s\n", qPrintable(q.lastError().text()));
        return;
    }
    const Placa& p = placas.first();
    QStringList args;
    for (const QString& name : parsed.names)
        args << (name.compare(QLatin1String("NUMERO_PLACA"), Qt::CaseInsensitive) == 0
                     ? QStringLiteral("'%1'").arg(veiculo::PlacaDeBusca(p.placa))
                     : QStringLiteral("'%1'").arg(p.uf));
    std::printf("\n== plan of the look-up %s the state code (%s %s) ==\n", comUf ? "with" : "without",
                qPrintable(p.placa), qPrintable(p.uf));
    if (!q.exec(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) EXECUTE bench_veiculo(%1)").arg(args.join(u','))))
        std::fprintf(stderr, "EXPLAIN failed: %s\n", qPrintable(q.lastError().text()));
    while (q.next())
        std::printf("%s\n", qPrintable(q.value(0).toString()));
    q.exec(QStringLiteral("DEALLOCATE bench_veiculo"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool planos = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plans") == 0)
            planos = true;
        else
            args.push_back(argv[i]);
    }
    int benchArgc = int(args.size());

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench"));
    db.setHostName(env("PGHOST", "/tmp"));
    db.setPort(env("PGPORT", "5432").toInt());
    db.setUserName(env("PGUSER", "postgres"));
    db.setDatabaseName(env("BALANCAO_BENCH_DB", "balancao_bench"));
    if (!db.open()) {
        std::fprintf(stderr, "cannot open the bench database: %s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    SharedConnection c;
    c.Bind(db);
    conexao = &c;
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT (SELECT count(*) FROM zanto_fro.equipamento), count(*) FROM zanto_pec.pesagem"));
        if (!q.next() || q.value(1).toLongLong() == 0) {
            std::fprintf(stderr, "the bench database holds no weighings\n");
            return 1;
        }
        std::printf("vehicles: %lld, weighings: %lld\n", q.value(0).toLongLong(), q.value(1).toLongLong());
        q.exec(QStringLiteral("SELECT placa, uf_placa FROM zanto_pec.pesagem WHERE id_pesagem % 3989 = 0 "
                              "ORDER BY id_pesagem LIMIT 500"));
        while (q.next())
            placas.append({q.value(0).toString(), q.value(1).toString()});
    }
    if (placas.isEmpty())
        return 1;
    if (planos) {
        imprimirPlano(true);
        imprimirPlano(false);
    }
    benchmark::RegisterBenchmark("VehicleLookUp/withState", buscar, true)
        ->Unit(benchmark::kMillisecond)->Iterations(500)->Repetitions(15)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("VehicleLookUp/withoutState", buscar, false)
        ->Unit(benchmark::kMillisecond)->Iterations(500)->Repetitions(15)->ReportAggregatesOnly(true);
    benchmark::Initialize(&benchArgc, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    c.Unbind();
    return 0;
}
