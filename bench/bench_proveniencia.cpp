// A weighing's save with and without the provenance of its weights: the same change of a
// closed weighing saved through the detail form (one transaction: the row's update, then the
// provenance rows, then the commit), once with nothing to record and once with a live tare
// (with its 18-byte frame) and a typed gross weight to record. Medians side by side.
//
//   createdb -T balancao_demo_template balancao_bench_origem
//   BALANCAO_BENCH_DB=balancao_bench_origem PGUSER=operador PGPASSWORD=operador bench_proveniencia
//
// Run it as the demo's operador so the server's row-level security and grants are in the
// measurement, as at a plant.
#include "benchlista.h"
#include "framework/db/connection.h"
#include "framework/db/query.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "screens/balancadetalhe.h"
#include "support/toledo.h"
#include "weighing/divergencia.h"
#include "weighing/maintable.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

struct Setup {
    Query* mainTable = nullptr;
    TF_BalancaDetalhe* form = nullptr;
    int n = 0;
};
Setup* setup = nullptr;

void Salvar(benchmark::State& state, bool comOrigem)
{
    TF_BalancaDetalhe& f = *setup->form;
    const QByteArray quadro = QuadroToledo(9000, false) + '\x01';
    for (auto _ : state) {
        setup->mainTable->SetValue(QStringLiteral("OBSERVACAO"), QStringLiteral("bench %1").arg(++setup->n));
        if (comOrigem) {
            f.OrigemPesos.Leitura(TipoPeso::Tara, OrigemPeso::Indicador, 9000, QDateTime::currentDateTime(),
                                  LeituraAoVivo{quadro, 1500});
            f.OrigemPesos.Leitura(TipoPeso::Bruto, OrigemPeso::Digitado, 31000, QDateTime::currentDateTime());
        }
        f.Grava();
        state.PauseTiming();
        f.Altera();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv)
{
    BenchPlataforma();
    QApplication app(argc, argv);
    QSqlDatabase db;
    if (!OpenBenchDatabase(db, "balancao_bench_origem"))
        return 1;
    db.setPassword(qEnvironmentVariable("PGPASSWORD"));
    Database1().Bind(db);

    PesagemBench p;
    if (!PrimeiraPesagem(db,
                         QStringLiteral("SELECT p.id_pesagem, p.codigo_empresa, CAST(p.data_criacao AS date), p.id_categoria_pesagem"
                                        "  FROM zanto_pec.pesagem p WHERE p.peso_bruto <> 0 AND p.tara <> 0"
                                        "   AND COALESCE(p.cancelado, 0) = 0 ORDER BY p.id_pesagem DESC LIMIT 1"),
                         "no closed weighing", p))
        return 1;

    PromptScript prompts;  // the workstation has no scale configured here
    ListaPesagens l;
    l.PrepararLista(false);
    l.LigarPesos();
    if (!AbrirNaPesagem(l, p, p.categoria))
        return 1;
    TF_BalancaDetalhe form;
    form.DefinirLista(&l.lista);
    Setup s{&l.q, &form};
    setup = &s;
    std::printf("weighing %lld of company %lld, %s, as %s\n", p.id, p.empresa, qPrintable(p.dia.toString(Qt::ISODate)),
                qPrintable(db.userName()));

    benchmark::RegisterBenchmark("Save/without_provenance", Salvar, false)
        ->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(15)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("Save/with_provenance_2_rows", Salvar, true)
        ->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(15)->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    ModalScript script([](QWidget& dialogo) {
        dialogo.show();
        benchmark::RunSpecifiedBenchmarks();
        dialogo.hide();
        return 0;
    });
    form.AlteraRegistro(l.q);
    benchmark::Shutdown();
    std::printf("errors shown: %lld\n", qlonglong(prompts.records().size()));
    return 0;
}
