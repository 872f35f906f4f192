// From process start to the first window mapped on the screen: the bare Qt program that logs into
// the same database (host_bare_window) beside the balancao host opening the weighing list,
// alternated run by run. Run it under a display, e.g.
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1366x768x24' bench_host_start [RUNS]
// The database is BALANCAO_BENCH_DB (default balancao_demo) on PGHOST/PGPORT, logged into as
// BALANCAO_BENCH_USER (default operador) with PGPASSWORD.
#include "benchdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Starts `program` and waits for its "shown" line; returns the milliseconds, or -1.
double TimeToShown(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    double ms = -1;
    while (process.waitForReadyRead(30000)) {
        if (process.readAll().contains("shown")) {
            ms = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    process.kill();
    process.waitForFinished();
    return ms;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 15;
    const QString dbname = BenchEnv("BALANCAO_BENCH_DB", "balancao_demo");
    const QString user = BenchEnv("BALANCAO_BENCH_USER", "operador");
    qputenv("BALANCAO_REPORT_SHOWN", "1");

    const QString bare = QStringLiteral(BALANCAO_BARE_WINDOW);
    const QStringList bareArgs{dbname, user};
    const QString host = QStringLiteral(BALANCAO_HOST);
    const QStringList hostArgs{QStringLiteral("--host"), BenchEnv("PGHOST", "/tmp"),
        QStringLiteral("--port"), BenchEnv("PGPORT", "5432"), QStringLiteral("--dbname"), dbname,
        QStringLiteral("--user"), user};

    // One warm-up of each, so that both start from a warm page cache.
    if (TimeToShown(bare, bareArgs) < 0 || TimeToShown(host, hostArgs) < 0) {
        std::fprintf(stderr, "a program did not show its window (is there a display, a database?)\n");
        return 1;
    }
    std::vector<double> bareMs, hostMs;
    for (int i = 0; i < runs; ++i) {
        bareMs.push_back(TimeToShown(bare, bareArgs));
        hostMs.push_back(TimeToShown(host, hostArgs));
    }
    const double b = Median(bareMs), h = Median(hostMs);
    std::printf("platform %s, %d runs each, start to window mapped (median)\n",
        qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default"))), runs);
    std::printf("  bare Qt window + database login  %8.1f ms (min %.1f, max %.1f)\n", b,
        *std::min_element(bareMs.begin(), bareMs.end()), *std::max_element(bareMs.begin(), bareMs.end()));
    std::printf("  balancao host, weighing list     %8.1f ms (min %.1f, max %.1f)\n", h,
        *std::min_element(hostMs.begin(), hostMs.end()), *std::max_element(hostMs.begin(), hostMs.end()));
    std::printf("  host / bare                      %8.2fx\n", h / b);
    return 0;
}
