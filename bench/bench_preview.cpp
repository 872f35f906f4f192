// The operator's print path for a long listing, through the code the screens call: a grid's
// listing (TF_Listagem5, rows from listagemgerada.h) shown in TF_Preview until its first page
// is on the screen and its pages are counted (between the window's events, as the user
// reads), then TF_Preview::SalvarPdf (what "Salvar PDF" does after its dialog), then
// TF_Preview::Imprime onto a QPrinter that writes a PDF file (what "Imprime" does after the
// print dialog). Its floor in the same run: the bare painter loop drawing the same pages onto
// a QPdfWriter and onto the same kind of QPrinter. Every run of each path is a process of its
// own, so that its peak resident memory is its own; path and floor take turns.
//
//   bench_preview [rows] [runs]     100 000 rows, 5 runs each: medians and the ratios
//   bench_preview --first [runs]    the first page on screen, 1 000 to 2 000 000 rows
//   bench_preview --path=preview|floor|first ROWS     one run, its figures on one line
#include "benchdb.h"
#include "listagemgerada.h"
#include "monitorlaco.h"

#include "framework/report/preview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

double ms(qint64 ns) { return double(ns) / 1e6; }

// The processor time the process has had, in ns: beside the wall clock, the figure that a
// machine shared with other work does not stretch.
qint64 cpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

long peakKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QString pdfIn(const QTemporaryDir& dir, const char* name) { return dir.filePath(QLatin1String(name)); }

void printer(QPrinter& p, const QString& file)
{
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(file);
    p.setFullPage(true);
}

// The preview opened on the listing, as B_PrintClick opens it; `wholePath` goes on to count,
// save and print. Prints "name=value" figures.
int previewPath(int rows, bool wholePath)
{
    QTemporaryDir dir;
    const qint64 startCpu = cpu();
    QElapsedTimer clock;
    clock.start();
    TF_Listagem5 listing;
    MontarListagem(listing, rows);
    TF_Preview preview;
    qint64 first = -1, firstCpu = 0;
    QObject::connect(preview.ppViewer1, &ReportPageView::pagePainted, [&](int page) {
        if (page == 1 && first < 0) {
            first = clock.nsecsElapsed();
            firstCpu = cpu();
        }
    });
    preview.Attach(listing);
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.show();
    preview.activateWindow();
    while (first < 0 && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (first < 0) {
        std::fprintf(stderr, "the first page was never drawn\n");
        return 1;
    }
    std::printf("first_ms=%.1f first_cpu_ms=%.1f", ms(first), ms(firstCpu - startCpu));
    if (!wholePath) {
        std::printf(" peak_kib=%ld\n", peakKib());
        return 0;
    }
    // The user reads while the pages are counted; the window stays answering.
    MonitorLaco stalls;
    stalls.Iniciar();
    const QString counting = QStringLiteral("…");
    while (preview.L_Status->text().endsWith(counting))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double stall = stalls.Parar();
    const qint64 counted = clock.nsecsElapsed(), countedCpu = cpu();
    const int pages = preview.PageCount();
    preview.SalvarPdf(pdfIn(dir, "salvo.pdf"));
    const qint64 saved = clock.nsecsElapsed(), savedCpu = cpu();
    QPrinter paper(QPrinter::HighResolution);
    printer(paper, pdfIn(dir, "impresso.pdf"));
    preview.Imprime(paper);
    const qint64 printed = clock.nsecsElapsed(), printedCpu = cpu();
    std::printf(" count_ms=%.1f stall_ms=%.1f save_ms=%.1f print_ms=%.1f total_ms=%.1f"
                " open_cpu_ms=%.1f save_cpu_ms=%.1f print_cpu_ms=%.1f total_cpu_ms=%.1f pages=%d peak_kib=%ld\n",
                ms(counted - first), stall, ms(saved - counted), ms(printed - saved), ms(printed),
                ms(countedCpu - startCpu), ms(savedCpu - countedCpu), ms(printedCpu - savedCpu),
                ms(printedCpu - startCpu), pages, peakKib());
    return 0;
}

// The same pages by the bare painter loop: saved, then printed.
int floorPath(int rows)
{
    QTemporaryDir dir;
    const qint64 startCpu = cpu();
    QElapsedTimer clock;
    clock.start();
    int pages = 0;
    {
        QPdfWriter writer(pdfIn(dir, "salvo.pdf"));
        writer.setResolution(1200);
        pages = ListagemAMao(writer, 1200, rows);
    }
    const qint64 saved = clock.nsecsElapsed(), savedCpu = cpu();
    {
        QPrinter paper(QPrinter::HighResolution);
        printer(paper, pdfIn(dir, "impresso.pdf"));
        ListagemAMao(paper, paper.resolution(), rows);
    }
    const qint64 printed = clock.nsecsElapsed(), printedCpu = cpu();
    std::printf("save_ms=%.1f print_ms=%.1f total_ms=%.1f save_cpu_ms=%.1f print_cpu_ms=%.1f total_cpu_ms=%.1f"
                " pages=%d peak_kib=%ld\n",
                ms(saved), ms(printed - saved), ms(printed), ms(savedCpu - startCpu), ms(printedCpu - savedCpu),
                ms(printedCpu - startCpu), pages, peakKib());
    return 0;
}

using Figures = std::map<std::string, double>;

// One run of a path in a process of its own.
Figures run(const char* path, int rows)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--path=%1").arg(QLatin1String(path)), QString::number(rows)});
    Figures out;
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s: %s\n", path, child.readAllStandardError().constData());
        return out;
    }
    for (const QString& pair : QString::fromUtf8(child.readAllStandardOutput()).simplified().split(QLatin1Char(' '))) {
        const QStringList kv = pair.split(QLatin1Char('='));
        if (kv.size() == 2)
            out[kv[0].toStdString()] = kv[1].toDouble();
    }
    return out;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double medianOf(const std::vector<Figures>& runs, const std::string& key)
{
    std::vector<double> v;
    for (const Figures& f : runs)
        if (f.count(key))
            v.push_back(f.at(key));
    return median(v);
}

int compare(int rows, int runs)
{
    std::vector<Figures> preview, bare;
    std::vector<double> time, cpuTime, memory, save, print;
    for (int i = 0; i < runs; ++i) {
        preview.push_back(run("preview", rows));
        bare.push_back(run("floor", rows));
        const Figures& p = preview.back();
        const Figures& b = bare.back();
        if (!p.count("total_ms") || !b.count("total_ms"))
            return 1;
        time.push_back(p.at("total_ms") / b.at("total_ms"));
        cpuTime.push_back(p.at("total_cpu_ms") / b.at("total_cpu_ms"));
        memory.push_back(p.at("peak_kib") / b.at("peak_kib"));
        save.push_back(p.at("save_ms") / b.at("save_ms"));
        print.push_back(p.at("print_ms") / b.at("print_ms"));
        std::printf("run %d: preview %.0f ms (cpu %.0f) %.0f KiB, floor %.0f ms (cpu %.0f) %.0f KiB\n", i + 1,
                    p.at("total_ms"), p.at("total_cpu_ms"), p.at("peak_kib"), b.at("total_ms"), b.at("total_cpu_ms"),
                    b.at("peak_kib"));
        std::fflush(stdout);
    }
    std::printf("\n%d rows, medians of %d runs (%g pages each way)\n", rows, runs, medianOf(preview, "pages"));
    std::printf("operator's path (preview, first page, count, Salvar PDF, Imprime):\n"
                "  first page %.0f ms (processor %.0f ms), count %.0f ms (longest stall %.0f ms), save %.0f ms,"
                " print %.0f ms,\n"
                "  total %.0f ms; processor: opening and count %.0f ms, save %.0f ms, print %.0f ms, total %.0f ms;\n"
                "  peak %.0f KiB\n",
                medianOf(preview, "first_ms"), medianOf(preview, "first_cpu_ms"), medianOf(preview, "count_ms"), medianOf(preview, "stall_ms"),
                medianOf(preview, "save_ms"), medianOf(preview, "print_ms"), medianOf(preview, "total_ms"),
                medianOf(preview, "open_cpu_ms"), medianOf(preview, "save_cpu_ms"), medianOf(preview, "print_cpu_ms"),
                medianOf(preview, "total_cpu_ms"), medianOf(preview, "peak_kib"));
    std::printf("floor (bare painter loop: save, print):\n  save %.0f ms, print %.0f ms, total %.0f ms;"
                " processor: save %.0f ms, print %.0f ms, total %.0f ms; peak %.0f KiB\n",
                medianOf(bare, "save_ms"), medianOf(bare, "print_ms"), medianOf(bare, "total_ms"),
                medianOf(bare, "save_cpu_ms"), medianOf(bare, "print_cpu_ms"), medianOf(bare, "total_cpu_ms"),
                medianOf(bare, "peak_kib"));
    std::printf("ratios path/floor (median of pairs): time %.2f (save %.2f, print %.2f), processor time %.2f,"
                " memory %.2f\n",
                median(time), median(save), median(print), median(cpuTime), median(memory));
    return 0;
}

int firstPages(int runs)
{
    for (int rows : {1000, 100000, 2000000}) {
        std::vector<Figures> r;
        for (int i = 0; i < runs; ++i)
            r.push_back(run("first", rows));
        std::printf("%7d rows: first page on screen %.0f ms (processor %.0f ms), medians of %d; peak %.0f KiB\n",
                    rows, medianOf(r, "first_ms"), medianOf(r, "first_cpu_ms"), runs, medianOf(r, "peak_kib"));
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    BenchPlataforma();
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString path = args.value(0);
    if (path.startsWith(QLatin1String("--path="))) {
        const int rows = args.value(1, QStringLiteral("100000")).toInt();
        const QString which = path.mid(7);
        if (which == QLatin1String("preview"))
            return previewPath(rows, true);
        if (which == QLatin1String("first"))
            return previewPath(rows, false);
        if (which == QLatin1String("floor"))
            return floorPath(rows);
        return 2;
    }
    if (path == QLatin1String("--first"))
        return firstPages(args.value(1, QStringLiteral("5")).toInt());
    return compare(args.value(0, QStringLiteral("100000")).toInt(), args.value(1, QStringLiteral("5")).toInt());
}
