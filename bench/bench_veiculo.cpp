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

#include "benchdb.h"

#include <cstdio>
#include <cstring>

namespace {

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
    const ParsedStatement parsed = ParseStatement(veiculo::SqlBuscaVeiculo(comUf).join(QLatin1Char('\n')));
    const Placa& p = placas.first();
    QStringList args;
    for (const QString& name : parsed.names)
        args << (name.compare(QLatin1String("NUMERO_PLACA"), Qt::CaseInsensitive) == 0
                     ? QStringLiteral("'%1'").arg(veiculo::PlacaDeBusca(p.placa))
                     : QStringLiteral("'%1'").arg(p.uf));
    PrintPlan(conexao->Handle(),
              QStringLiteral("the look-up %1 the state code (%2 %3)")
                  .arg(comUf ? QStringLiteral("with") : QStringLiteral("without"), p.placa, p.uf),
              parsed.text, args);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool planos = false;
    std::vector<char*> args = BenchArgs(argc, argv, planos);
    int benchArgc = int(args.size());

    QSqlDatabase db;
    if (!OpenBenchDatabase(db))
        return 1;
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
