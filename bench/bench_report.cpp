// Rendering to PDF, 10 000 rows each: the grid listing (listagemgerada.h), and side by side the
// weighing report (TF_BalancaRelatorio's layout: header lines, the "Peso" group, ten columns
// with a wrapping observation). The rows come from memory so that only the report layer is
// measured; the PDF is written with QPdfWriter.
//
// The 100 000-row listing, written page by page, has its baseline beside it: a bare QPainter
// loop drawing the same pages onto a QPdfWriter (bench_preview measures the operator's path
// through the preview). Peak memory is a figure of the whole process, so each is measured
// in a process of its own:
//
//   bench_report --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//   bench_report --peak=listing [rows]     peak resident memory of one listing PDF
//   bench_report --peak=painter [rows]     the same for the bare painter loop
//   bench_report --peak=built [rows]       the same for the whole document built first
#include "listagemgerada.h"
#include "screens/balancarelatorio.h"
#include "weighing/maintable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace {

void BM_Listing10000x8ToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("listing.pdf"));
    const int rows = int(state.range(0));
    qint64 bytes = 0;
    int pages = 0;
    for (auto _ : state) {
        TF_Listagem5 listing;
        MontarListagem(listing, rows);
        const ReportDocument doc = listing.Build();
        doc.SavePdf(file);
        pages = doc.PageCount();
        bytes = QFile(file).size();
    }
    state.counters["pages"] = pages;
    state.counters["pdf_kib"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_Listing10000x8ToPdf)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The listing straight to the file, a page at a time.
void listingToPdf(const QString& file, int rows)
{
    TF_Listagem5 listing;
    MontarListagem(listing, rows);
    listing.SavePdf(file);
}

// The floor: the same pages drawn by a bare QPainter loop onto a QPdfWriter.
void painterToPdf(const QString& file, int rows)
{
    QPdfWriter writer(file);
    writer.setResolution(1200);
    ListagemAMao(writer, 1200, rows);
}

// A 100 000-row PDF through `write` (the listing page by page, or the bare painter loop).
void BM_RowsToPdf(benchmark::State& state, void (*write)(const QString&, int))
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rows.pdf"));
    for (auto _ : state)
        write(file, int(state.range(0)));
    state.counters["pdf_kib"] = double(QFile(file).size()) / 1024.0;
}
BENCHMARK_CAPTURE(BM_RowsToPdf, ListingPaged, listingToPdf)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_RowsToPdf, BarePainter, painterToPdf)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

// Weighing-list rows as the list shows them; every tenth observation wraps onto two lines.
class WeighingRows : public ReportDataSource {
public:
    explicit WeighingRows(int rows) : rows_(rows) {}
    int RowCount() const override { return rows_; }
    QString Text(int row, const QString& field, const QString&) const override
    {
        using namespace MainTableField;
        if (field == NumeroPesagem)
            return QString::number(200000 - row);
        if (field == Placa)
            return QStringLiteral("ABC%1").arg(row % 10000, 4, 10, QLatin1Char('0'));
        if (field == QLatin1String("DATA_CRIACAO"))
            return QStringLiteral("%1/03/2026").arg(1 + row % 28, 2, 10, QLatin1Char('0'));
        if (field == PesoBruto)
            return QStringLiteral("%1.%2").arg(20 + row % 30).arg(row % 1000, 3, 10, QLatin1Char('0'));
        if (field == Tara)
            return QStringLiteral("%1.%2").arg(10 + row % 5).arg(row % 1000, 3, 10, QLatin1Char('0'));
        if (field == Liquido)
            return QStringLiteral("%1.%2").arg(10 + row % 20).arg(row % 1000, 3, 10, QLatin1Char('0'));
        if (field == HorarioPeso || field == HorarioTara)
            return QStringLiteral("%1:%2").arg(row % 24, 2, 10, QLatin1Char('0')).arg(row % 60, 2, 10, QLatin1Char('0'));
        if (field == Usuario)
            return QStringLiteral("balanca%1").arg(row % 7);
        if (row % 10 == 0)
            return QStringLiteral("Observação da pesagem %1, carga conferida e lacrada na saída").arg(row);
        return QStringLiteral("Pesagem %1").arg(row);
    }

private:
    int rows_;
};

void BM_BalancaRelatorio10000ToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("relatorio.pdf"));
    const int rows = int(state.range(0));
    qint64 bytes = 0;
    int pages = 0;
    for (auto _ : state) {
        TCF_BalancaRelatorio report;
        report.LogoSource = nullptr;  // no database here
        report.SetDataSource(std::make_shared<WeighingRows>(rows));
        report.PreencherCabecalho({QStringLiteral("(01) FRIGORÍFICO BOA VISTA LTDA"), QStringLiteral("01/03/2026"),
                                   QStringLiteral("28/03/2026"), QStringLiteral("EXPEDIÇÃO DE CARNES"),
                                   AbaBalanca::Fechadas});
        const ReportDocument doc = report.Build();
        doc.SavePdf(file);
        pages = doc.PageCount();
        bytes = QFile(file).size();
    }
    state.counters["pages"] = pages;
    state.counters["pdf_kib"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_BalancaRelatorio10000ToPdf)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    if (argc >= 2 && std::strncmp(argv[1], "--peak=", 7) == 0) {
        const QString what = QString::fromLatin1(argv[1] + 7);
        const int rows = argc >= 3 ? std::atoi(argv[2]) : 100000;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("peak.pdf"));
        if (what == QLatin1String("listing"))
            listingToPdf(file, rows);
        else if (what == QLatin1String("built")) {
            TF_Listagem5 listing;  // the whole document first, as the preview has it
            MontarListagem(listing, rows);
            listing.Build().SavePdf(file);
        }
        else if (what == QLatin1String("painter"))
            painterToPdf(file, rows);
        else
            return 2;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%s, %d rows: peak resident %ld KiB, pdf %lld KiB\n", argv[1] + 7, rows, usage.ru_maxrss,
                    QFile(file).size() / 1024);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
