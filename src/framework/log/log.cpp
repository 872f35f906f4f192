/*
 * Routes Qt's messages to a file and to standard error, each with its own least level. One static
 * Sink holds the settings, the file and the installed flag, and its mutex guards them. InstallLog
 * fills the Sink before it registers handler, which then formats and writes each message that
 * reaches a level. The file is opened by the first record that needs it, not at installation.
 */
#include "framework/log/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QCoreApplication>
#include <cstdio>
#include <optional>

namespace {
// A file larger than this is moved aside (one old file kept) before the next record.
constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

struct Sink {
    QMutex mutex;
    LogSettings settings;
    QFile file;
    bool installed = false;
};

Sink& sink()
{
    // A local static is built at first use, so the log also works when it is called during the
    // start-up of other static objects.
    static Sink s;
    return s;
}

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "DEBUG";
    case QtInfoMsg: return "INFO";
    case QtWarningMsg: return "WARNING";
    case QtCriticalMsg: return "ERROR";
    case QtFatalMsg: return "FATAL";
    }
    return "?";
}

// sd-daemon(3) priorities: journald reads them from the start of a line.
int journalPriority(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return 7;
    case QtInfoMsg: return 6;
    case QtWarningMsg: return 4;
    case QtCriticalMsg: return 3;
    case QtFatalMsg: return 2;
    }
    return 6;
}

// Call with the mutex held. A failure is not remembered, so the next record tries to open the file
// again.
bool openFile(Sink& s)
{
    if (s.file.isOpen())
        return true;
    if (s.settings.filePath.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(s.settings.filePath).absolutePath());
    s.file.setFileName(s.settings.filePath);
    if (!s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    // The log may hold what the server said about the user's data: only its owner reads it.
    s.file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

void writeFile(Sink& s, const QString& record)
{
    if (!openFile(s))
        return;
    // The size is checked before the write, so the file may pass the limit by one record before it
    // is moved aside.
    if (s.file.size() > maxFileBytes) {
        s.file.close();
        const QString old = s.settings.filePath + QStringLiteral(".1");
        // QFile::rename does not replace an existing file, so the previous old one has to go
        // first. If the rename fails, openFile appends to the same file and logging goes on.
        QFile::remove(old);
        QFile::rename(s.settings.filePath, old);
        if (!openFile(s))
            return;
    }
    s.file.write(record.toUtf8());
    // Hands the record to the system at once, so that it is not lost in QFile's buffer when the
    // process aborts.
    s.file.flush();
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Sink& s = sink();
    const char* category = context.category ? context.category : "default";
    const LogLevel level = LevelOf(type);
    {
        // The mutex is not recursive: code added under this lock must not emit a Qt message, which
        // would come back here and wait for itself.
        QMutexLocker lock(&s.mutex);
        if (level >= s.settings.fileLevel)
            writeFile(s, FormatLogRecord(QDateTime::currentDateTime(), type, category, message));
        if (level >= s.settings.stderrLevel) {
            // arg() with several strings fills the places in one pass, so a "%1" inside the
            // message stays as it is.
            const QString line = QStringLiteral("%1 %2: %3\n")
                .arg(QString::fromLatin1(levelName(type)).toLower(), QString::fromUtf8(category), message);
            // With journal set, a warning of the default category goes out as "<4>warning default:
            // text".
            if (s.settings.journal)
                std::fprintf(stderr, "<%d>", journalPriority(type));
            std::fputs(line.toLocal8Bit().constData(), stderr);
            std::fflush(stderr);
        }
    }
    if (type == QtFatalMsg)
        std::abort();
}
}

std::optional<LogLevel> ParseLogLevel(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("debug")) return LogLevel::Debug;
    if (t == QLatin1String("info")) return LogLevel::Info;
    if (t == QLatin1String("warning")) return LogLevel::Warning;
    if (t == QLatin1String("error")) return LogLevel::Error;
    return std::nullopt;
}

// The order of LogLevel matters, because callers compare with >=. Fatal shares Error, the highest
// level there is.
LogLevel LevelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return LogLevel::Debug;
    case QtInfoMsg: return LogLevel::Info;
    case QtWarningMsg: return LogLevel::Warning;
    case QtCriticalMsg:
    case QtFatalMsg: return LogLevel::Error;
    }
    return LogLevel::Info;
}

LogSettings LogSettingsFromEnvironment()
{
    LogSettings settings;
    if (const auto level = ParseLogLevel(qEnvironmentVariable("BALANCAO_LOG_LEVEL"))) {
        settings.fileLevel = *level;
        // Only "debug" also changes standard error: "error" makes the file quieter, but warnings
        // still reach the terminal.
        if (*level == LogLevel::Debug)
            settings.stderrLevel = LogLevel::Debug;
    }
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative path counts as unset, as the XDG base directory specification asks. Without a
    // home directory either, filePath stays empty and no file is written.
    if (state.isEmpty() || QDir::isRelativePath(state)) {
        const QString home = QDir::homePath();
        state = home.isEmpty() ? QString() : home + QStringLiteral("/.local/state");
    }
    if (!state.isEmpty())
        settings.filePath = state + QStringLiteral("/balancao/balancao.log");
    settings.journal = qEnvironmentVariableIsSet("JOURNAL_STREAM");
    return settings;
}

QString FormatLogRecord(const QDateTime& when, QtMsgType type, const char* category, const QString& message)
{
    QString text = message;
    // The pair is replaced before the single "\r", or one line end would turn into two. "a\r\nb\n"
    // ends up as "a", then a new line with a tab and "b".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Trailing breaks go before the indenting, which would otherwise leave an empty indented line
    // at the end of the record.
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    text.replace(QLatin1Char('\n'), QStringLiteral("\n\t"));
    return when.toString(Qt::ISODateWithMs) + QLatin1Char(' ') + QLatin1String(levelName(type))
        + QStringLiteral(" [") + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("] ")
        + QString::fromUtf8(category) + QStringLiteral(": ") + text + QLatin1Char('\n');
}

void InstallLog(const LogSettings& settings)
{
    Sink& s = sink();
    {
        QMutexLocker lock(&s.mutex);
        // openFile keeps a file that is already open, so it must be closed here for a new path to
        // take effect.
        if (s.file.isOpen())
            s.file.close();
        s.settings = settings;
        s.installed = true;
    }
    qInstallMessageHandler(handler);
}

bool InstallLogUnlessHandled(const LogSettings& settings)
{
    // qInstallMessageHandler answers Qt's own default handler when none was installed: ask
    // twice to tell it from a handler of the host's.
    const QtMessageHandler current = qInstallMessageHandler(nullptr);
    const QtMessageHandler byDefault = qInstallMessageHandler(nullptr);
    if (current != byDefault) {
        qInstallMessageHandler(current);
        return false;
    }
    InstallLog(settings);
    return true;
}

void RemoveLog()
{
    // Qt only tells the current handler by replacing it, so one that is not ours is put back.
    const QtMessageHandler current = qInstallMessageHandler(nullptr);
    if (current != handler)
        qInstallMessageHandler(current);
    Sink& s = sink();
    QMutexLocker lock(&s.mutex);
    s.installed = false;
    s.file.close();
}

void LogToFile(QtMsgType type, const char* category, const QString& message)
{
    Sink& s = sink();
    QMutexLocker lock(&s.mutex);
    // Unlike handler, this can be called when no log is installed; the flag then makes it do
    // nothing.
    if (s.installed && LevelOf(type) >= s.settings.fileLevel)
        writeFile(s, FormatLogRecord(QDateTime::currentDateTime(), type, category, message));
}

QString LogFilePath()
{
    Sink& s = sink();
    QMutexLocker lock(&s.mutex);
    return s.installed ? s.settings.filePath : QString();
}
