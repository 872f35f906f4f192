// Opening the weighing detail form for an existing weighing, with every statement of its
// opening (states, category flags, permissions, configuration, loaded weight, fleet limits).
//
//   createdb -T balancao_demo_template balancao_bench_detalhe
//   BALANCAO_BENCH_DB=balancao_bench_detalhe QT_QPA_PLATFORM=offscreen bench_detail
//
// The database is BALANCAO_BENCH_DB (default balancao_bench_detalhe) on the server named by
// PGHOST, PGPORT and PGUSER. The weighing is the newest closed one of category 1 that has
// loading lists (the demo's meat dispatch), so the loaded-weight comparison runs in full.
#include "benchdb.h"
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
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QSqlDatabase db;
    if (!OpenBenchDatabase(db, "balancao_bench_detalhe"))
        return 1;
    Database1().Bind(db);

    QSqlQuery w(db);
    w.exec(QStringLiteral("SELECT p.id_pesagem, p.codigo_empresa, CAST(p.data_criacao AS date) FROM zanto_pec.pesagem p"
                          " WHERE p.id_categoria_pesagem = 1 AND p.peso_bruto <> 0 AND p.tara <> 0"
                          "   AND EXISTS (SELECT 1 FROM zanto_ven.romaneio r WHERE r.id_pesagem = p.id_pesagem)"
                          " ORDER BY p.id_pesagem DESC LIMIT 1"));
    if (!w.next()) {
        std::fprintf(stderr, "no closed weighing with loading lists in category 1\n");
        return 1;
    }
    const qlonglong id = w.value(0).toLongLong();
    const qlonglong empresa = w.value(1).toLongLong();
    const QDate dia = w.value(2).toDate();

    PromptScript prompts;  // the workstation has no scale configured here
    Query mainTable, qPeso, qFrota;
    UpdateSql upd;
    SetUpMainTable(mainTable, upd);
    SetMainTableDisplayFormats(mainTable);
    SetMainTableParams(mainTable, QStringLiteral("F"), empresa, dia, dia, 1);
    mainTable.Open();
    if (!mainTable.Locate(MainTableField::NumeroPesagem, id)) {
        std::fprintf(stderr, "weighing %lld not in its list\n", id);
        return 1;
    }
    qPeso.SetSQL(PesoRomaneioSQL());
    qFrota.SetSQL(PesoTipoFrotaSQL());
    double nDiferencaPeso = 0;
    TContextoLista lista;
    lista.MainTable = &mainTable;
    lista.Q_PesoRomaneio = &qPeso;
    lista.Q_PesoTipoFrota = &qFrota;
    lista.nDiferencaPeso = &nDiferencaPeso;
    lista.ParametrosVenda = [] {
        TParametrosVenda p;
        p.PESO_MAXIMO_BALANCAO = 200;
        p.PESO_MINIMO_BALANCAO = 200;
        return p;
    };
    lista.UtilizaCtrlPesagemParcial = [] { return 1; };
    TF_BalancaDetalhe form;
    form.DefinirLista(&lista);
    Setup s{&mainTable, &form};
    setup = &s;
    std::printf("weighing %lld of company %lld, %s\n", id, empresa, qPrintable(dia.toString(Qt::ISODate)));

    benchmark::RegisterBenchmark("OpenDetail", OpenDetail)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(15)
        ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("nDiferencaPeso after the last opening: %.1f\n", nDiferencaPeso);
    return 0;
}
