/*
 * Takes a finished text job from the print dialog to its destination. The dialog yields either a
 * queue or a path, the job is rendered to bytes only after the user accepts, and the bytes then go
 * to the lp command or straight into the path. Failures leave as Error, so a false result from the
 * whole print means only that the user cancelled.
 */
#include "framework/report/textprintjob.h"

#include "framework/db/errors.h"
#include "framework/forms/modal.h"
#include "framework/report/textprint.h"

#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>

std::optional<TextPrintDestination> ChooseTextPrinter(QWidget* parent)
{
    QPrinter printer;
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("TextPrintDialog"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (ExecModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    TextPrintDestination destination;
    // An output file name wins over the printer name, so just one of the two fields is filled.
    if (!printer.outputFileName().isEmpty())
        destination.path = printer.outputFileName();
    else
        destination.queue = printer.printerName();
    if (destination.path.isEmpty() && destination.queue.isEmpty())
        throw Error(QStringLiteral("Nenhuma impressora foi escolhida."));
    return destination;
}

void SendRawToQueue(const QString& queue, const QByteArray& bytes)
{
    // A name that starts with "-" could be read by lp as an option instead of a queue.
    if (queue.trimmed().isEmpty() || queue.startsWith(QLatin1Char('-')))
        throw Error(QStringLiteral("Nome de impressora inválido: \"%1\"").arg(queue));
    QProcess lp;
    // The queue is one argument of its own: no shell ever sees it.
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), queue, QStringLiteral("-o"), QStringLiteral("raw")});
    if (!lp.waitForStarted(10000))
        throw Error(QStringLiteral("Não foi possível executar o comando lp: %1").arg(lp.errorString()));
    lp.write(bytes);
    // Closing the channel tells lp that its input has ended; otherwise it would go on waiting for
    // data until the time limit below.
    lp.closeWriteChannel();
    if (!lp.waitForFinished(60000)) {
        lp.kill();
        // Gives the killed process a moment to end before the QProcess object is destroyed.
        lp.waitForFinished(1000);
        throw Error(QStringLiteral("O comando lp não terminou."));
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0)
        throw Error(QStringLiteral("A impressora \"%1\" recusou o trabalho: %2")
                        .arg(queue, QString::fromLocal8Bit(lp.readAllStandardError()).trimmed()));
}

void WriteRawToPath(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A device must not be truncated or buffered; an ordinary file is replaced.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Error(QStringLiteral("Não foi possível abrir \"%1\": %2").arg(path, file.errorString()));
    // Without a buffer the result of the write is known here, so a short count is treated as a
    // failure just like -1.
    if (file.write(bytes) != bytes.size())
        throw Error(QStringLiteral("Não foi possível gravar em \"%1\": %2").arg(path, file.errorString()));
    file.close();
}

void SendTextJob(const TextPrintDestination& destination, const QByteArray& bytes)
{
    // The path decides: a destination with both fields filled goes to the path.
    if (!destination.path.isEmpty())
        WriteRawToPath(destination.path, bytes);
    else
        SendRawToQueue(destination.queue, bytes);
}

QString MsgImpressaoEmArquivo(const QString& path)
{
    return QStringLiteral("Impressão gravada no arquivo:\n%1").arg(path);
}

bool PrintTextJob(const TextPrinter& printer, QWidget* parent)
{
    const auto destination = ChooseTextPrinter(parent);
    if (!destination)
        return false;
    SendTextJob(*destination, printer.ToEscP());
    return true;
}
