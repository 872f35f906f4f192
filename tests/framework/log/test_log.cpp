/*
 * Checks the application log, from the text of one record to its effect on the whole process. The
 * fixture points a LogSettings at a temporary folder; a test installs the log with it, writes
 * through Qt's logging macros, LogToFile or Prompt, and reads the file back as text. The message
 * handler belongs to the process, so the fixture removes the log after each of its tests.
 */
#include "framework/forms/prompt.h"
#include "framework/log/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
Q_LOGGING_CATEGORY(logTeste, "balancao.teste")

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Installs the log on a file of a temporary folder for one test and takes it away after.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // These subfolders do not exist in the fresh temporary folder, so the log has to create
        // them before its first record.
        settings.filePath = dir.filePath(QStringLiteral("estado/balancao/balancao.log"));
        settings.fileLevel = LogLevel::Info;
        settings.stderrLevel = LogLevel::Error;
    }
    void TearDown() override { RemoveLog(); }
    QTemporaryDir dir;
    LogSettings settings;
};
}

// A \r\n pair and a lone \r each become a newline plus a tab, and the message's trailing newline
// is dropped: "um\r\ndois\rtrês\n" gives three lines, of which only the first is not indented.
TEST(LogFormat, OneRecordPerLineWithTimeLevelAndCategory)
{
    const QDateTime when(QDate(2026, 12, 15), QTime(8, 30, 5, 120));
    const QString pid = QString::number(QCoreApplication::applicationPid());
    EXPECT_EQ(FormatLogRecord(when, QtWarningMsg, "balancao.erro", QStringLiteral("Placa não cadastrada")),
              QStringLiteral("2026-12-15T08:30:05.120 WARNING [%1] balancao.erro: Placa não cadastrada\n").arg(pid));
    // Further lines of a message (the technical text under the shown one) stay inside its record.
    EXPECT_EQ(FormatLogRecord(when, QtCriticalMsg, "balancao.host", QStringLiteral("um\r\ndois\rtrês\n")),
              QStringLiteral("2026-12-15T08:30:05.120 ERROR [%1] balancao.host: um\n\tdois\n\ttrês\n").arg(pid));
}

TEST(LogSettings, LevelAndFileFromTheEnvironment)
{
    // An empty or unknown level gives Info for the file and Warning for stderr. DEBUG lowers both,
    // while error raises the file level and leaves stderr at Warning. An empty or relative state
    // folder falls back to .local/state in the home folder.
    struct Case {
        QByteArray level, state;
        LogLevel file, err;
        QString path;
    } cases[] = {
        {"", "/var/tmp/est", LogLevel::Info, LogLevel::Warning, QStringLiteral("/var/tmp/est/balancao/balancao.log")},
        {"DEBUG", "/var/tmp/est", LogLevel::Debug, LogLevel::Debug, QStringLiteral("/var/tmp/est/balancao/balancao.log")},
        {"error", "", LogLevel::Error, LogLevel::Warning, QDir::homePath() + QStringLiteral("/.local/state/balancao/balancao.log")},
        {"falante", "relativo", LogLevel::Info, LogLevel::Warning, QDir::homePath() + QStringLiteral("/.local/state/balancao/balancao.log")},
    };
    // The environment is shared with the tests that run later, so both values are put back after
    // the loop.
    const QByteArray oldLevel = qgetenv("BALANCAO_LOG_LEVEL"), oldState = qgetenv("XDG_STATE_HOME");
    for (const auto& c : cases) {
        qputenv("BALANCAO_LOG_LEVEL", c.level);
        qputenv("XDG_STATE_HOME", c.state);
        const LogSettings s = LogSettingsFromEnvironment();
        EXPECT_EQ(s.fileLevel, c.file) << c.level.constData();
        EXPECT_EQ(s.stderrLevel, c.err) << c.level.constData();
        EXPECT_EQ(s.filePath, c.path) << c.state.constData();
    }
    qputenv("BALANCAO_LOG_LEVEL", oldLevel);
    qputenv("XDG_STATE_HOME", oldState);
}

TEST_F(LogTest, WritesTheRecordsOfItsLevelToAFileOnlyItsOwnerReads)
{
    InstallLog(settings);
    EXPECT_EQ(LogFilePath(), settings.filePath);
    qCDebug(logTeste) << "abaixo do nível";
    qCInfo(logTeste).noquote() << "conectado";
    qCWarning(logTeste).noquote() << "primeira\nsegunda";
    LogToFile(QtCriticalMsg, "balancao.host", QStringLiteral("só no arquivo"));
    // The log is still installed here, so records must reach the file as they are logged, not when
    // the log is removed.
    const QString text = readAll(settings.filePath);
    EXPECT_FALSE(text.contains(QStringLiteral("abaixo do nível"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" INFO ")) && text.contains(QStringLiteral("balancao.teste: conectado\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" WARNING "))
                && text.contains(QStringLiteral("balancao.teste: primeira\n\tsegunda\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" ERROR ")) && text.contains(QStringLiteral("balancao.host: só no arquivo\n")))
        << text.toStdString();
    // One line for "conectado", two for the message with a line break and one for the LogToFile
    // record; the debug message adds none.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 4) << text.toStdString();
    EXPECT_EQ(QFile::permissions(settings.filePath) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
}

TEST_F(LogTest, AFullFileIsMovedAsideAndLoggingGoesOn)
{
    InstallLog(settings);
    const QString line(1000, QLatin1Char('x'));
    // The text alone is 4,300,000 bytes, already over 4 MiB (4,194,304). What exceeds it, record
    // prefixes included, stays well under 1 MiB, so the current file must be short after one move.
    for (int i = 0; i < 4300; ++i)
        qCInfo(logTeste).noquote() << line;
    qCInfo(logTeste).noquote() << "depois da troca";
    const QString old = settings.filePath + QStringLiteral(".1");
    ASSERT_TRUE(QFile::exists(old));
    EXPECT_GT(QFile(old).size(), 4 * 1024 * 1024);
    EXPECT_LT(QFile(settings.filePath).size(), 1024 * 1024);
    EXPECT_TRUE(readAll(settings.filePath).contains(QStringLiteral("depois da troca")));
}

// The module installs its log only where its host logs nothing of its own, and gives the
// process back its default when it is unloaded.
TEST_F(LogTest, TheModuleLeavesTheHostsHandlerInPlace)
{
    // Static, because only a lambda without captures converts to the plain function pointer Qt
    // takes as a handler.
    static QStringList seenByHost;
    const QtMessageHandler hostHandler = [](QtMsgType, const QMessageLogContext&, const QString& m) { seenByHost << m; };
    qInstallMessageHandler(hostHandler);
    EXPECT_FALSE(InstallLogUnlessHandled(settings));
    qCInfo(logTeste).noquote() << "para o host";
    EXPECT_EQ(seenByHost, QStringList{QStringLiteral("para o host")});
    EXPECT_FALSE(QFile::exists(settings.filePath));
    // A null handler brings back Qt's default, which InstallLogUnlessHandled must treat as nothing
    // installed.
    qInstallMessageHandler(nullptr);

    EXPECT_TRUE(InstallLogUnlessHandled(settings));
    qCInfo(logTeste).noquote() << "para o arquivo";
    EXPECT_TRUE(readAll(settings.filePath).contains(QStringLiteral("para o arquivo")));
    // TearDown calls this again, so a second removal must do no harm.
    RemoveLog();
    qCInfo(logTeste).noquote() << "depois de descarregado";
    EXPECT_FALSE(readAll(settings.filePath).contains(QStringLiteral("depois de descarregado")));
    // Still only the first message: removing the log does not bring the earlier host handler back.
    EXPECT_EQ(seenByHost.size(), 1);
}

// Every message box the user is shown is in the log, with its caption.
TEST_F(LogTest, EveryMessageBoxShownIsLogged)
{
    InstallLog(settings);
    PromptScript script;
    Prompt(PromptIcon::Error, QStringLiteral(".:: Erro ::."), QStringLiteral("Peso bruto menor que a tara."));
    Prompt(PromptIcon::Confirmation, QStringLiteral("Confirmação"), QStringLiteral("Cancelar a pesagem?"), PromptButtons::YesNo);
    const QString text = readAll(settings.filePath);
    EXPECT_TRUE(text.contains(QStringLiteral("WARNING")) && text.contains(QStringLiteral(
        "balancao.mensagem: message box \".:: Erro ::.\": Peso bruto menor que a tara.\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("balancao.mensagem: message box \"Confirmação\": Cancelar a pesagem?\n")))
        << text.toStdString();
}
