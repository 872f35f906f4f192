/*
 * Tries serial devices one after another on a worker thread and reports the first that sends
 * bytes. Iniciar cancels any earlier run, resolves the names and starts the thread, which queues
 * its answer back to this object's thread. There the worker is deleted and concluida emitted. A
 * shared atomic flag ends the loop early, and geracao_ marks answers that have become outdated.
 */
#include "scale/deteccaoporta.h"

#include "scale/portas.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <QThread>

bool PortaResponde(const QString& caminho, const ConfiguracaoSerial& config, int tentativas, int esperaMs)
{
    QSerialPort serial;
    ConfigurarSerial(serial, caminho, config);
    if (!serial.open(QIODevice::ReadWrite))
        return false;
    QByteArray lido;
    for (int i = 0; i < tentativas && lido.isEmpty(); ++i) {
        // Waits only when nothing is buffered; a silent line costs 31 waits of 4 ms, 124 ms, by
        // default.
        if (serial.bytesAvailable() == 0)
            serial.waitForReadyRead(esperaMs);
        lido = serial.read(1024);
    }
    serial.close();
    return !lido.isEmpty();
}

TDeteccaoPorta::TDeteccaoPorta(QObject* parent) : QObject(parent) {}

TDeteccaoPorta::~TDeteccaoPorta()
{
    Cancelar();
}

// The flag must be set before the wait, or every remaining port would be probed first. Raising
// geracao_ discards an answer already queued.
void TDeteccaoPorta::Cancelar()
{
    if (cancelar_)
        *cancelar_ = true;
    if (trabalho_) {
        trabalho_->wait(); // at most one probe's wait
        delete trabalho_;
        trabalho_ = nullptr;
    }
    cancelar_.reset();
    ativa_ = false;
    ++geracao_;
}

void TDeteccaoPorta::Iniciar(const QString& atual, const ConfiguracaoSerial& config)
{
    Cancelar();
    // The current name and COM1 to COM20 are turned into device paths here, where the name rules
    // live; the thread lists the USB adapters (device paths already) and opens and reads.
    QStringList nomes = QStringList{atual} + PortasCom();
    QStringList caminhos;
    for (const QString& n : nomes)
        caminhos << CaminhoDispositivoSerial(n);
    cancelar_ = std::make_shared<std::atomic<bool>>(false);
    ativa_ = true;
    const quint64 geracao = geracao_;
    trabalho_ = QThread::create([this, nomes, caminhos, config, cancelar = cancelar_, geracao]() mutable {
        for (const QString& usb : PortasUsb()) {
            nomes << usb;
            caminhos << usb;
        }
        // nomes and caminhos run in parallel, so index 0 is the name passed as `atual`.
        int achada = -1;
        for (int i = 0; i < caminhos.size() && !*cancelar; ++i)
            if (PortaResponde(caminhos[i], config)) {
                achada = i;
                break;
            }
        if (*cancelar)
            return;
        const QString nome = achada >= 0 ? nomes[achada] : QString();
        QMetaObject::invokeMethod(this, [this, nome, achada, geracao] {
            if (geracao != geracao_)
                return;
            if (trabalho_) {
                // The answer is posted from inside the thread, which may still be finishing; it
                // must end before it is deleted.
                trabalho_->wait();
                delete trabalho_;
                trabalho_ = nullptr;
            }
            ativa_ = false;
            emit concluida(nome, achada == 0);
        }, Qt::QueuedConnection);
    });
    trabalho_->start();
}
