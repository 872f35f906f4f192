#pragma once
// Where a dot-matrix job goes: a CUPS queue (sent raw through `lp`), or a file or device
// path. The printer is chosen in the print dialog; a cancelled dialog prints nothing.
#include <QByteArray>
#include <QString>
#include <optional>

class QWidget;
class TextPrinter;

struct TextPrintDestination {
    QString queue;  // a CUPS queue name, or
    QString path;   // a file or device path ("/dev/usb/lp0")
};

// Shows the print dialog; the chosen queue, or the output file when the user prints to a
// file. Empty when the user cancels.
std::optional<TextPrintDestination> ChooseTextPrinter(QWidget* parent = nullptr);

// Sends the bytes; raises Error when `lp` cannot run or refuses the job, or when the path
// cannot be written.
void SendRawToQueue(const QString& queue, const QByteArray& bytes);
void WriteRawToPath(const QString& path, const QByteArray& bytes);
void SendTextJob(const TextPrintDestination& destination, const QByteArray& bytes);

// What the user is told after a print went to a file rather than a printer: where it is.
QString MsgImpressaoEmArquivo(const QString& path);

// The whole print: the dialog, then the job. Returns false when the user cancelled.
bool PrintTextJob(const TextPrinter& printer, QWidget* parent = nullptr);
