// Rendering to PDF, 10 000 rows each: the grid listing (8 columns: a number, dates, texts and
// weights, as the weighing list shows them, laid out by TF_Listagem5), and side by side the
// weighing report (TF_BalancaRelatorio's layout: header lines, the "Peso" group, ten columns
// with a wrapping observation). The rows come from memory so that only the report layer is
// measured; the PDF is written with QPdfWriter.
//
//   bench_report --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "framework/report/listing.h"
#include "screens/balancarelatorio.h"
#include "weighing/maintable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

void BM_Listing10000x8ToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("listing.pdf"));
    const int rows = int(state.range(0));
    qint64 bytes = 0;
    int pages = 0;
    for (auto _ : state) {
        TF_Listagem5 listing;
        listing.LogoSource = nullptr;  // no database here
        listing.QRLabel1->caption = QStringLiteral("Listagem Balança");
        listing.SetDataSource(std::make_shared<GeneratedRows>(rows));
        QList<ListingColumn> columns;
        const int widths[] = {70, 70, 80, 80, 60, 80, 80, 140};
        const FieldKind kinds[] = {FieldKind::Integer, FieldKind::Text, FieldKind::DateTime, FieldKind::Float,
                                   FieldKind::Text, FieldKind::Float, FieldKind::Text, FieldKind::Text};
        for (int c = 0; c < 8; ++c)
            columns << ListingColumn{QStringLiteral("Coluna %1").arg(c + 1), QStringLiteral("F%1").arg(c), widths[c], kinds[c]};
        listing.AddColumns(columns, ListingSource::TableView);
        const ReportDocument doc = listing.Build();
        doc.SavePdf(file);
        pages = doc.PageCount();
        bytes = QFile(file).size();
    }
    state.counters["pages"] = pages;
    state.counters["pdf_kib"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_Listing10000x8ToPdf)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
