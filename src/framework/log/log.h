#pragma once
// The process's log: every Qt message (the module's categories, Qt's own warnings) goes to
// standard error, which journald collects under systemd, and to a per-user file, each with
// its least level. The host installs it before it loads the module; the module installs it
// itself when its host logs nothing of its own.
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <optional>

enum class LogLevel { Debug, Info, Warning, Error };

struct LogSettings {
    QString filePath;                       // empty: no file
    LogLevel fileLevel = LogLevel::Info;
    LogLevel stderrLevel = LogLevel::Warning;
    bool journal = false;                   // stderr is journald's: lines carry their priority
};

// BALANCAO_LOG_LEVEL (debug, info, warning, error; default info) sets the file's level, and
// debug also standard error's; the file is $XDG_STATE_HOME/balancao/balancao.log (by default
// ~/.local/state/balancao/balancao.log); JOURNAL_STREAM says stderr goes to journald.
LogSettings LogSettingsFromEnvironment();

// "debug", "info", "warning", "error" (any case); nullopt for anything else.
std::optional<LogLevel> ParseLogLevel(const QString& text);

LogLevel LevelOf(QtMsgType type);

// One record of the file: time, level, category, message; the message's further lines are
// indented so that every record starts at the beginning of a line.
QString FormatLogRecord(const QDateTime& when, QtMsgType type, const char* category, const QString& message);

// Makes the log the process's message handler.
void InstallLog(const LogSettings& settings);

// Installs the log only when the process has no message handler of its own (the ERP's host
// may have one); returns whether it did.
bool InstallLogUnlessHandled(const LogSettings& settings);

// Gives the process back Qt's default handler when the log is the installed one (before the
// code that holds it is unloaded).
void RemoveLog();

// Writes one record to the file only (what the program already said on the terminal).
void LogToFile(QtMsgType type, const char* category, const QString& message);

// The file the installed log writes, or empty.
QString LogFilePath();
