// balancao: the host program. Opens the database as the given user, writes its connection
// parameters for the module, loads libbalancao.so and calls its entry points in the order the
// ERP host does.
#include "conninfo.h"
#include "framework/log/log.h"
#include "hostoptions.h"
#include "shownreporter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>
#include <dlfcn.h>
#include <exception>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(logHost, "balancao.host")

namespace {
using DBSyncFn = void (*)(void*, void*, void*);
using ExFBalancaoFn = void (*)(void*, bool);
using LibExitFn = void (*)();

// The terminal gets one line; the log file keeps it too.
int fail(const QString& line)
{
    std::fprintf(stderr, "balancao: %s\n", qPrintable(line));
    LogToFile(QtCriticalMsg, "balancao.host", line);
    return 1;
}

// Started from the desktop there is no terminal: the password is asked in a window (never
// where nothing can answer it, as under the offscreen platform of the tests).
QString askPasswordInWindow(const QString& user)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return {};
    return QInputDialog::getText(nullptr, QStringLiteral("Balanção"),
                                 QStringLiteral("Senha de %1:").arg(user.isEmpty() ? QStringLiteral("acesso ao banco") : user),
                                 QLineEdit::Password);
}

// Reads a password from the terminal without echo.
QString askPassword(const QString& user)
{
    if (!isatty(STDIN_FILENO))
        return askPasswordInWindow(user);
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

// The module next to the program (a build tree), else where the package installs it.
QString installedModule()
{
    const QDir folder(QApplication::applicationDirPath());
    const QString beside = folder.filePath(QStringLiteral("libbalancao.so"));
    if (QFile::exists(beside))
        return beside;
    return QDir::cleanPath(folder.filePath(QStringLiteral(BALANCAO_MODULE_INSTALLED)));
}

// Which release of the module's database objects the database holds (balancao-db).
void logModuleObjects(const QSqlDatabase& db)
{
    QSqlQuery version(db);
    if (version.exec(QStringLiteral("SELECT versao, versao_esquema FROM zanto_balancao.instalacao")) && version.next())
        qCInfo(logHost).noquote() << QStringLiteral("module objects in the database: version %1, schema %2")
                                         .arg(version.value(0).toString(), version.value(1).toString());
    else
        qCWarning(logHost).noquote() << QStringLiteral(
            "the database records no version of the module's objects: run balancao-db upgrade");
}
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("balancao"));
    InstallLog(LogSettingsFromEnvironment());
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
    const ConnectedServer server = ServerOf(db);
    qCInfo(logHost).noquote() << QStringLiteral("connected to database %1 on %2:%3 as %4")
                                     .arg(server.dbname, server.host, server.port, server.user);
    logModuleObjects(db);

    const QString modulePath = options->module.isEmpty() ? installedModule() : options->module;
    void* module = dlopen(QFile::encodeName(modulePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return fail(QStringLiteral("cannot load the module: %1").arg(QString::fromLocal8Bit(dlerror())));
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(module, "DBSync"));
    auto exFBalancao = reinterpret_cast<ExFBalancaoFn>(dlsym(module, "Ex_F_Balancao"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(module, "LibExit"));
    if (!dbSync || !exFBalancao || !libExit)
        return fail(QStringLiteral("%1 is not the weighing module").arg(modulePath));
    qCInfo(logHost).noquote() << QStringLiteral("module %1 loaded").arg(modulePath);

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
