#pragma once
// Port detection without blocking the screen: the names are probed on a thread of their own
// (each port opened with its own QSerialPort and read for up to about 124 ms), and the answer
// comes back on the screen's thread as a signal. The form's port stays closed meanwhile.
#include "scale/comport.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <memory>

class QThread;

class TDeteccaoPorta : public QObject {
    Q_OBJECT
public:
    explicit TDeteccaoPorta(QObject* parent = nullptr);
    ~TDeteccaoPorta() override;

    // Probes `atual` first, then COM1 to COM20, then the USB serial adapters, with the line
    // settings `config`; stops at the first that delivers data. A probe under way is cancelled.
    void Iniciar(const QString& atual, const ConfiguracaoSerial& config);
    // Stops the probe under way; its answer never comes.
    void Cancelar();
    bool Ativa() const { return ativa_; }

signals:
    // `encontrada`: the name that delivered data (empty when none did); `atual`: it is the
    // name probed first.
    void concluida(const QString& encontrada, bool atual);

private:
    QThread* trabalho_ = nullptr; // a QThread: the serial port needs Qt's own threads
    std::shared_ptr<std::atomic<bool>> cancelar_;
    bool ativa_ = false;
    quint64 geracao_ = 0;
};

// One probe: opens the device path with the settings and reads for up to `tentativas` waits of
// `esperaMs`; true when anything arrived. Runs on any thread.
bool PortaResponde(const QString& caminho, const ConfiguracaoSerial& config, int tentativas = 31, int esperaMs = 4);
