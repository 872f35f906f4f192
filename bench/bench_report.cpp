// Rendering to PDF, 10 000 rows each: the grid listing (8 columns: a number, dates, texts and
// weights, as the weighing list shows them, laid out by TF_Listagem5), and side by side the
// weighing report (TF_BalancaRelatorio's layout: header lines, the "Peso" group, ten columns
// with a wrapping observation). The rows come from memory so that only the report layer is
// measured; the PDF is written with QPdfWriter.
//
// The 100 000-row listing, written page by page, has its baseline beside it: a bare QPainter
// loop drawing the same strings in the same fonts and places onto a QPdfWriter. Peak memory
// is a figure of the whole process, so each is measured in a process of its own:
//
//   bench_report --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//   bench_report --peak=listing [rows]     peak resident memory of one listing PDF
//   bench_report --peak=painter [rows]     the same for the bare painter loop
//   bench_report --peak=built [rows]       the same for the whole document built first
#include "framework/report/listing.h"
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

class GeneratedRows : public ReportDataSource {
public:
    explicit GeneratedRows(int rows) : rows_(rows) {}
    int RowCount() const override { return rows_; }
    QString Text(int row, const QString& field, const QString&) const override
    {
        switch (field.at(1).unicode() - u'0') {
        case 0: return QString::number(100000 + row);
        case 1: return QStringLiteral("ABC%1").arg(row % 10000, 4, 10, QLatin1Char('0'));
        case 2: return QStringLiteral("%1/03/2026").arg(1 + row % 28, 2, 10, QLatin1Char('0'));
        case 3: return QStringLiteral("%1.%2").arg(20 + row % 30).arg(row % 1000, 3, 10, QLatin1Char('0'));
        case 4: return QStringLiteral("%1:%2").arg(row % 24, 2, 10, QLatin1Char('0')).arg(row % 60, 2, 10, QLatin1Char('0'));
        case 5: return QStringLiteral("%1.%2").arg(14 + row % 5).arg(row % 1000, 3, 10, QLatin1Char('0'));
        case 6: return QStringLiteral("balanca%1").arg(row % 7);
        default: return QStringLiteral("Observação da pesagem %1").arg(row);
        }
    }

private:
    int rows_;
};

const int kWidths[] = {70, 70, 80, 80, 60, 80, 80, 140};
const FieldKind kKinds[] = {FieldKind::Integer, FieldKind::Text, FieldKind::DateTime, FieldKind::Float,
                            FieldKind::Text, FieldKind::Float, FieldKind::Text, FieldKind::Text};

void setUpListing(TF_Listagem5& listing, int rows)
{
    listing.LogoSource = nullptr;  // no database here
    listing.QRLabel1->caption = QStringLiteral("Listagem Balança");
    listing.SetDataSource(std::make_shared<GeneratedRows>(rows));
    QList<ListingColumn> columns;
    for (int c = 0; c < 8; ++c)
        columns << ListingColumn{QStringLiteral("Coluna %1").arg(c + 1), QStringLiteral("F%1").arg(c), kWidths[c], kKinds[c]};
    listing.AddColumns(columns, ListingSource::TableView);
}

void BM_Listing10000x8ToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("listing.pdf"));
    const int rows = int(state.range(0));
    qint64 bytes = 0;
    int pages = 0;
    for (auto _ : state) {
        TF_Listagem5 listing;
        setUpListing(listing, rows);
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
    setUpListing(listing, rows);
    listing.SavePdf(file);
}

// The floor: the same strings in the same fonts and cells (an A4 landscape page, a header
// row in grey, rows 17 units apart) drawn by a bare QPainter loop onto a QPdfWriter.
void painterToPdf(const QString& file, int rows)
{
    QPdfWriter writer(file);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(), QPageLayout::Millimeter));
    QPainter painter(&writer);
    const double k = 1200 / ReportUnitsPerInch;
    const QFont font = ReportFont(QString(), 8);
    const QFont bold = ReportFont(QString(), 8, true);
    const double left = MmToUnits(10), top = MmToUnits(10) + 66, bottom = MmToUnits(210 - 10) - 33;
    const GeneratedRows data(rows);
    const QString fields[] = {QStringLiteral("F0"), QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3"),
                              QStringLiteral("F4"), QStringLiteral("F5"), QStringLiteral("F6"), QStringLiteral("F7")};
    double y = bottom;
    bool first = true;
    for (int row = 0; row < rows; ++row) {
        if (y + 17 > bottom) {
            if (!first)
                writer.newPage();
            first = false;
            painter.fillRect(QRectF(left * k, top * k, 1050 * k, 20 * k), QColor(192, 192, 192));
            painter.setFont(bold);
            double x = left;
            for (int c = 0; c < 8; ++c) {
                painter.drawText(QRectF(x * k, (top + 3) * k, kWidths[c] * k, 15 * k), Qt::AlignRight | Qt::AlignTop,
                                 QStringLiteral("Coluna %1").arg(c + 1));
                x += kWidths[c] + 10;
            }
            painter.setFont(font);
            y = top + 20;
        }
        double x = left;
        for (int c = 0; c < 8; ++c) {
            painter.drawText(QRectF(x * k, (y + 2) * k, kWidths[c] * k, 14 * k), Qt::AlignRight | Qt::AlignTop,
                             data.Text(row, fields[c], QString()));
            x += kWidths[c] + 10;
        }
        y += 17;
    }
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
            setUpListing(listing, rows);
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
