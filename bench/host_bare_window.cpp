// The baseline of bench_host_start: a bare Qt Widgets program that logs into the same database
// as the host (PGHOST, PGPORT, PGPASSWORD; database and user as arguments) and maps one window.
// Prints "shown" on stdout once the window is exposed, as the host does with BALANCAO_REPORT_SHOWN.
#include "shownreporter.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ShownReporter reporter;
    app.installEventFilter(&reporter);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s DBNAME USER\n", argv[0]);
        return 2;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"));
    db.setHostName(qEnvironmentVariable("PGHOST"));
    db.setPort(qEnvironmentVariable("PGPORT", QStringLiteral("5432")).toInt());
    db.setDatabaseName(args[1]);
    db.setUserName(args[2]);
    db.setPassword(qEnvironmentVariable("PGPASSWORD"));
    if (!db.open() || !QSqlQuery(db).exec(QStringLiteral("SELECT 1"))) {
        std::fprintf(stderr, "cannot log in: %s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    QWidget window;
    window.resize(1024, 640);
    window.show();
    return QApplication::exec();
}
