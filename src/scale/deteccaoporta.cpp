#include "scale/deteccaoporta.h"

#include "scale/portas.h"

#include <QSerialPort>
#include <QSerialPortInfo>

bool PortaResponde(const QString& caminho, const ConfiguracaoSerial& config, int tentativas, int esperaMs)
{
    QSerialPort serial;
    ConfigurarSerial(serial, caminho, config);
    if (!serial.open(QIODevice::ReadWrite))
        return false;
    QByteArray lido;
    for (int i = 0; i < tentativas && lido.isEmpty(); ++i) {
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

void TDeteccaoPorta::Cancelar()
{
    if (cancelar_)
        *cancelar_ = true;
    if (trabalho_.joinable())
        trabalho_.join(); // at most one probe's wait
    cancelar_.reset();
    ativa_ = false;
    ++geracao_;
}

void TDeteccaoPorta::Iniciar(const QString& atual, const ConfiguracaoSerial& config)
{
    Cancelar();
    // The names are turned into device paths here, where the name rules live; the thread only
    // opens and reads.
    QStringList nomes{atual};
    nomes += PortasCandidatas();
    QStringList caminhos;
    for (const QString& n : nomes)
        caminhos << CaminhoDispositivoSerial(n);
    cancelar_ = std::make_shared<std::atomic<bool>>(false);
    ativa_ = true;
    const quint64 geracao = geracao_;
    trabalho_ = std::thread([this, nomes, caminhos, config, cancelar = cancelar_, geracao] {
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
            if (trabalho_.joinable())
                trabalho_.join();
            ativa_ = false;
            emit concluida(nome, achada == 0);
        }, Qt::QueuedConnection);
    });
}
