// From the click on "Imprimir &Ticket" to the ticket's preview ready (Q_Ticket reopened, the
// layout built, the pages produced into the preview's viewer), for each page layout, on a
// closed weighing of the demo data.
//
//   createdb -T balancao_demo_template balancao_bench_ticket
//   BALANCAO_BENCH_DB=balancao_bench_ticket QT_QPA_PLATFORM=offscreen bench_ticket
//
// The database is BALANCAO_BENCH_DB (default balancao_bench_ticket) on the server named by
// PGHOST, PGPORT and PGUSER; the benchmark changes its LAYOUT_TICKET_BALANCAO.
#include "benchdb.h"
#include "framework/db/connection.h"
#include "framework/db/query.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/report/preview.h"
#include "framework/widgets/dateedit.h"
#include "screens/balanca.h"
#include "screens/balancalookup.h"
#include "weighing/maintable.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Both pointers refer to locals of main, set before the benchmarks run and valid only while main
// is running.
TF_Balanca* lista = nullptr;
QSqlDatabase* banco = nullptr;

void TicketPreview(benchmark::State& state, const char* layout)
{
    // Runs outside the timed loop, each time the library calls this function, and has to precede
    // the first click. The update has no WHERE, so it changes every row of the table.
    QSqlQuery(*banco).exec(QStringLiteral("UPDATE zanto.config_zanto SET layout_ticket_balancao = '%1'")
                               .arg(QLatin1String(layout)));
    int pages = 0;
    // Plays the user's part in the modal preview. The cast is unchecked, so the click must open no
    // other kind of modal window while this script is in place.
    ModalScript script([&pages](QWidget& w) {
        auto& preview = static_cast<TF_Preview&>(w);
        preview.show();
        // Produces the pages only if showing the window has not already done so, which keeps them
        // from being built twice in one timing.
        if (!preview.IsExecuted())
            preview.Produce();
        pages = preview.PageCount();
        preview.hide();
        return 0;
    });
    for (auto _ : state)
        lista->SpeedButton11->click();
    // Each click overwrites the page count, so the counter holds that of the last preview.
    state.counters["pages"] = pages;
}

} // namespace

int main(int argc, char** argv)
{
    BenchPlataforma();
    // Qt removes the options it recognises from argc and argv; what remains goes to
    // benchmark::Initialize further down.
    QApplication app(argc, argv);
    QSqlDatabase db;
    if (!OpenBenchDatabase(db, "balancao_bench_ticket"))
        return 1;
    Database1().Bind(db);
    banco = &db;

    PesagemBench p;
    // A null cancelado counts as not cancelled, and the highest id wins, so the same data gives
    // the same weighing on each run.
    if (!PrimeiraPesagem(db,
                         QStringLiteral("SELECT p.id_pesagem, p.codigo_empresa, CAST(p.data_criacao AS date), p.id_categoria_pesagem"
                                        "  FROM zanto_pec.pesagem p"
                                        " WHERE p.peso_bruto <> 0 AND p.tara <> 0 AND p.peso_liquido > 0 AND COALESCE(p.cancelado, 0) = 0"
                                        "   AND EXISTS (SELECT 1 FROM zanto_ven.romaneio r WHERE r.id_pesagem = p.id_pesagem)"
                                        " ORDER BY p.id_pesagem DESC LIMIT 1"),
                         "no closed weighing with loading lists", p))
        return 1;
    const qlonglong id = p.id;
    const int empresa = int(p.empresa);
    const QDate dia = p.dia;
    const int categoria = int(p.categoria);
    QSqlQuery(db).exec(QStringLiteral("CALL pkg_zanto.set_empresa(%1)").arg(empresa));

    PromptScript prompts;  // the workstation has no scale configured here
    TF_Balanca list;
    list.show();
    // Company, category and day are set before the tab changes, because that change starts the
    // search. Both dates are the weighing's own day, which keeps the list short.
    list.DBLookupComboBox1->SetKeyValue(empresa);
    list.DBLookupComboBox2->SetKeyValue(categoria);
    list.AdrockDateTimeEdit1->SetValue(dia.startOfDay());
    list.AdrockDateTimeEdit2->SetValue(dia.startOfDay());
    list.PageControl1->setCurrentIndex(1);  // "Fechadas": searches
    // Locate also leaves the list on the weighing to print. The button must be enabled, since
    // click() on a disabled button does nothing and the loop would time an empty call.
    if (!list.MainTable->Locate(MainTableField::NumeroPesagem, id) || !list.SpeedButton11->isEnabled()) {
        std::fprintf(stderr, "weighing %lld not in its list\n", id);
        return 1;
    }
    lista = &list;
    std::printf("weighing %lld of company %d, %s\n", id, empresa, qPrintable(dia.toString(Qt::ISODate)));

    // Registered at run time under names such as TicketPreview/LAYOUT_B. The layout pointers are
    // string literals, so they remain valid when the benchmarks run after this loop.
    for (const char* layout : {"LAYOUT_B", "LAYOUT_C", "LAYOUT_D"}) {
        const std::string name = std::string("TicketPreview/") + layout;
        benchmark::RegisterBenchmark(name.c_str(), TicketPreview, layout)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(15)
            ->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
