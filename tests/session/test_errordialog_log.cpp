/*
 * Installs a log on a temporary file, shows one database error through TF_Erro and searches the
 * file for what the dialog holds. The expected strings are read from the dialog after Translate,
 * so the test does not depend on how the server words its translation. The log must be installed
 * before the error is shown, and it is removed after the file has been read.
 */
#include "framework/db/errors.h"
#include "framework/forms/modal.h"
#include "framework/log/log.h"
#include "session/errordialog.h"
#include "support/testdb.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// What the error dialog shows is in the log with its technical detail: the server's
// translated message, the raw text, the statement and the SQLSTATE.
class ErrorDialogLogTest : public DatabaseTest {};

TEST_F(ErrorDialogLogTest, LogsWhatItShowsWithTheDetail)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    LogSettings settings;
    settings.filePath = dir.filePath(QStringLiteral("balancao.log"));
    settings.stderrLevel = LogLevel::Error;
    InstallLog(settings);
    {
        TF_Erro dialog;
        ModalScript modal;
        const DatabaseError duplicate(QStringLiteral("23505"),
            QStringLiteral("ERROR:  duplicate key value violates unique constraint \"pk_pesagem\""),
            QStringLiteral("INSERT INTO zanto_pec.pesagem (id_pesagem) VALUES (:ID_PESAGEM)"));
        dialog.Translate(nullptr, duplicate);
        ASSERT_EQ(modal.shown(), QList<QString>{QStringLiteral("F_Erro")});
        // The file is read while the log is still installed, so the entry must have reached it by
        // the time Translate returns.
        QFile file(settings.filePath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral(" WARNING "))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("balancao.erro: error dialog: ") + dialog.MensagemExibida().section(QLatin1Char('\n'), 0, 0)))
            << text.toStdString();
        // The technical text may have several lines, and each must follow a tab in the log. Empty
        // ones are skipped, as they would only look for a bare tab.
        for (const QString& line : dialog.sMensagemTecnica.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            EXPECT_TRUE(text.contains(QStringLiteral("\t") + line)) << "detail line missing: " << line.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("23505"))) << text.toStdString();
    }
    RemoveLog();
}
