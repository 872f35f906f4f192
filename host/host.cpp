// balancao: the host program. Opens the database as the given user, writes its connection
// parameters for the module, loads libbalancao.so and calls its entry points in the order the
// ERP host does.
#include "hostoptions.h"
#include "shownreporter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <cstdio>
#include <dlfcn.h>
#include <exception>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {
using DBSyncFn = void (*)(void*, void*, void*);
using ExFBalancaoFn = void (*)(void*, bool);
using LibExitFn = void (*)();

int fail(const QString& line)
{
    std::fprintf(stderr, "balancao: %s\n", qPrintable(line));
    return 1;
}

// Reads a password from the terminal without echo.
QString askPassword(const QString& user)
{
    if (!isatty(STDIN_FILENO))
        return {};
    std::fprintf(stderr, "Password for %s: ", qPrintable(user.isEmpty() ? QStringLiteral("the database user") : user));
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios silent = old;
    silent.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    std::string line;
    std::getline(std::cin, line);
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::fprintf(stderr, "\n");
    return QString::fromStdString(line);
}
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("balancao"));
    // With BALANCAO_REPORT_SHOWN set, the host says when its window is on the screen (bench_host_start).
    ShownReporter shownReporter;
    if (qEnvironmentVariableIsSet("BALANCAO_REPORT_SHOWN"))
        app.installEventFilter(&shownReporter);

    QString error;
    const auto options = ParseHostOptions(QApplication::arguments(), &error);
    if (!options) {
        if (error.startsWith(QStringLiteral("Usage")))
            return std::printf("%s", qPrintable(error)), 0;
        return fail(error);
    }

    QSqlDatabase db;
    QString password = qEnvironmentVariable("PGPASSWORD");
    QString problem = OpenHostDatabase(*options, db, password);
    if (!problem.isEmpty() && password.isEmpty() && problem.contains(QStringLiteral("password"))) {
        password = askPassword(options->user);
        if (!password.isEmpty()) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("host"));
            problem = OpenHostDatabase(*options, db, password);
        }
    }
    if (!problem.isEmpty())
        return fail(problem);
    if (const QString written = WriteSessionRows(*options, db); !written.isEmpty())
        return fail(written);

    const QString modulePath = options->module.isEmpty()
        ? QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("libbalancao.so"))
        : options->module;
    void* module = dlopen(QFile::encodeName(modulePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return fail(QStringLiteral("cannot load the module: %1").arg(QString::fromLocal8Bit(dlerror())));
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(module, "DBSync"));
    auto exFBalancao = reinterpret_cast<ExFBalancaoFn>(dlsym(module, "Ex_F_Balancao"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(module, "LibExit"));
    if (!dbSync || !exFBalancao || !libExit)
        return fail(QStringLiteral("%1 is not the weighing module").arg(modulePath));

    int status = 0;
    try {
        dbSync(nullptr, &db, nullptr);
        exFBalancao(nullptr, options->modal);
        if (!options->modal)
            status = QApplication::exec();
    } catch (const std::exception& e) {
        status = fail(QString::fromUtf8(e.what()));
    }
    libExit();
    db.close();
    return status;
}
