// Opening the weighing detail form for an existing weighing, with every statement of its
// opening (states, category flags, permissions, configuration, loaded weight, fleet limits).
//
//   createdb -T balancao_demo_template balancao_bench_detalhe
//   BALANCAO_BENCH_DB=balancao_bench_detalhe QT_QPA_PLATFORM=offscreen bench_detail
//
// The database is BALANCAO_BENCH_DB (default balancao_bench_detalhe) on the server named by
// PGHOST, PGPORT and PGUSER. The weighing is the newest closed one of category 1 that has
// loading lists (the demo's meat dispatch), so the loaded-weight comparison runs in full.
#include "benchlista.h"
#include "framework/db/connection.h"
#include "framework/db/query.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "screens/balancadetalhe.h"
#include "weighing/divergencia.h"
#include "weighing/maintable.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

struct Setup {
    Query* mainTable = nullptr;
    TF_BalancaDetalhe* form = nullptr;
};
Setup* setup = nullptr;

void OpenDetail(benchmark::State& state)
{
    ModalScript script([](QWidget& w) {
        w.show();  // the opening runs here
        w.hide();
        return 0;
    });
    for (auto _ : state)
        setup->form->AlteraRegistro(*setup->mainTable);
}

} // namespace

int main(int argc, char** argv)
{
    BenchPlataforma();
    QApplication app(argc, argv);
    QSqlDatabase db;
    if (!OpenBenchDatabase(db, "balancao_bench_detalhe"))
        return 1;
    Database1().Bind(db);

    PesagemBench p;
    if (!PrimeiraPesagem(db,
                         QStringLiteral("SELECT p.id_pesagem, p.codigo_empresa, CAST(p.data_criacao AS date) FROM zanto_pec.pesagem p"
                                        " WHERE p.id_categoria_pesagem = 1 AND p.peso_bruto <> 0 AND p.tara <> 0"
                                        "   AND EXISTS (SELECT 1 FROM zanto_ven.romaneio r WHERE r.id_pesagem = p.id_pesagem)"
                                        " ORDER BY p.id_pesagem DESC LIMIT 1"),
                         "no closed weighing with loading lists in category 1", p))
        return 1;

    PromptScript prompts;  // the workstation has no scale configured here
    ListaPesagens l;
    l.PrepararLista();
    l.LigarPesos();
    if (!AbrirNaPesagem(l, p, 1))
        return 1;
    l.lista.ParametrosVenda = [] {
        TParametrosVenda pv;
        pv.PESO_MAXIMO_BALANCAO = 200;
        pv.PESO_MINIMO_BALANCAO = 200;
        return pv;
    };
    l.lista.UtilizaCtrlPesagemParcial = [] { return 1; };
    TF_BalancaDetalhe form;
    form.DefinirLista(&l.lista);
    Setup s{&l.q, &form};
    setup = &s;
    std::printf("weighing %lld of company %lld, %s\n", p.id, p.empresa, qPrintable(p.dia.toString(Qt::ISODate)));

    benchmark::RegisterBenchmark("OpenDetail", OpenDetail)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(15)
        ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("nDiferencaPeso after the last opening: %.1f\n", l.nDiferencaPeso);
    return 0;
}
