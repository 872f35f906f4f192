// Saving a report as PDF with its text layer made whole, beside Qt alone. A report of 5 000
// rows (number, plate, weight and a wrapping observation) is built once; each run writes it
// through ReportDocument::SavePdf (what the preview's "save as PDF" and Report::SavePdf run)
// and, as the floor, through a bare loop that paints the same steps with QPainter::drawText
// onto a QPdfWriter. "Plain" rows hold Portuguese text only; "Rare" rows carry two emoji and
// a Gothic letter in every observation, so that every observation is laid out by the layer
// and the file is rewritten afterwards.
//
//   bench_pdftextlayer --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "framework/report/report.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

class Rows : public ReportDataSource {
public:
    Rows(int rows, bool rare) : rows_(rows), rare_(rare) {}
    int RowCount() const override { return rows_; }
    QString Text(int row, const QString& field, const QString&) const override
    {
        if (field == QLatin1String("N"))
            return QString::number(100000 + row);
        if (field == QLatin1String("P"))
            return QStringLiteral("ABC%1").arg(row % 10000, 4, 10, QLatin1Char('0'));
        if (field == QLatin1String("W"))
            return QStringLiteral("%1.%2,50").arg(20 + row % 30).arg(row % 1000, 3, 10, QLatin1Char('0'));
        return rare_ ? QStringLiteral("Carga \U0001F69A %1 conferida \U0001F402 na saída \U00010330").arg(row)
                     : QStringLiteral("Carga %1 conferida e lacrada na saída").arg(row);
    }

private:
    int rows_;
    bool rare_;
};

ReportDocument buildReport(bool rare)
{
    Report r;
    r.SetDataSource(std::make_shared<Rows>(5000, rare));
    ReportBand* d = r.AddBand(BandKind::Detail, QStringLiteral("D"), 16);
    d->AddField(QStringLiteral("n"), QStringLiteral("N"), 0, 1, 60, 14);
    d->AddField(QStringLiteral("p"), QStringLiteral("P"), 70, 1, 80, 14);
    d->AddField(QStringLiteral("w"), QStringLiteral("W"), 160, 1, 90, 14)->alignment = Qt::AlignRight;
    d->AddField(QStringLiteral("o"), QStringLiteral("O"), 270, 1, 200, 14)->wordWrap = true;
    return r.Build();
}

// Qt alone: the same text steps painted straight onto the writer.
void qtOnly(const ReportDocument& doc, const QString& file)
{
    QPdfWriter writer(file);
    writer.setResolution(1200);
    writer.setPageLayout(doc.Layout());
    QPainter painter(&writer);
    const double k = 1200 / ReportUnitsPerInch;
    for (size_t p = 0; p < doc.pages.size(); ++p) {
        if (p > 0)
            writer.newPage();
        for (const ReportStep& s : doc.pages[p].steps) {
            if (s.kind != ReportStep::Text)
                continue;
            painter.setFont(s.font);
            painter.drawText(QRectF(s.rect.x() * k, s.rect.y() * k, s.rect.width() * k, s.rect.height() * k), s.flags,
                             s.text);
        }
    }
}

void BM_SavePdf(benchmark::State& state, bool rare, bool floor)
{
    const ReportDocument doc = buildReport(rare);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        if (floor)
            qtOnly(doc, file);
        else
            doc.SavePdf(file);
    }
    state.counters["pages"] = doc.PageCount();
    state.counters["pdf_kib"] = double(QFile(file).size()) / 1024.0;
}
BENCHMARK_CAPTURE(BM_SavePdf, Plain_SavePdf, false, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SavePdf, Plain_QtOnly, false, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SavePdf, Rare_SavePdf, true, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SavePdf, Rare_QtOnly, true, true)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
