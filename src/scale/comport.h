#pragma once
// The serial link of a weighing form: a QSerialPort with the settings the forms and PORT.INI
// speak of, and the packet framer attached to it.
#include "scale/framer.h"

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <optional>

enum TBaudRate {
    brCustom, br110, br300, br600, br1200, br2400, br4800, br9600, br14400, br19200, br38400,
    br56000, br57600, br115200, br128000, br256000
};
enum TDataBits { dbFive, dbSix, dbSeven, dbEight };
enum TStopBits { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum TParityBits { prNone, prOdd, prEven, prMark, prSpace };
enum TFlowControl { fcHardware, fcSoftware, fcNone, fcCustom };

// Rates by name and number; the name is what PORT.INI holds ("Custom", "110", ...).
int ValorBaudRate(TBaudRate rate);                 // 0 for brCustom
std::optional<TBaudRate> BaudRateDoValor(int valor); // the fifteen listed rates only
QString TextoBaudRate(TBaudRate rate);
std::optional<TBaudRate> BaudRateDoTexto(const QString& texto);

// The device a stored port name stands for: "COMn" is /dev/ttyS(n-1); other names are
// device paths taken as they are (a bare name is looked up under /dev). Because port names
// are stored upper-cased, a path that does not exist as written is matched to an existing
// one without regard to case.
QString CaminhoDispositivoSerial(const QString& porta);
// The folder "COMn" names are looked up in (/dev); tests point it at a folder of links.
void DefinirPastaPortasCom(const QString& pasta);

// The line settings of a serial port, as a value another thread may take.
struct ConfiguracaoSerial {
    TBaudRate BaudRate = br2400;
    int CustomBaudRate = 9600;
    TDataBits DataBits = dbEight;
    TStopBits StopBits = sbOneStopBit;
    TParityBits Parity = prNone;
    TFlowControl FlowControl = fcNone;
};
// Sets the port on the device a stored name stands for, with those settings.
void ConfigurarSerial(QSerialPort& serial, const QString& porta, const ConfiguracaoSerial& c);

class ComPort : public QObject {
    Q_OBJECT
public:
    explicit ComPort(QObject* parent = nullptr);
    ~ComPort() override;

    QString Port = QStringLiteral("COM1");
    TBaudRate BaudRate = br2400;
    int CustomBaudRate = 9600;
    TDataBits DataBits = dbEight;
    TStopBits StopBits = sbOneStopBit;
    TParityBits Parity = prNone;
    TFlowControl FlowControl = fcNone;

    ConfiguracaoSerial Configuracao() const
    {
        return {BaudRate, CustomBaudRate, DataBits, StopBits, Parity, FlowControl};
    }

    bool Connected() const;
    // Opens the device named by Port with the settings; false (and the reason in `erro`)
    // when it cannot be opened. Never throws.
    bool Open(QString* erro = nullptr);
    void Close();
    void ClearBuffer(bool entrada, bool saida);

    // Reads up to `maximo` bytes directly, trying `tentativas` times with a wait of
    // `esperaMs` each; the bytes read this way do not reach the framer.
    QByteArray LerDireto(int maximo, int tentativas, int esperaMs);

    // Writes bytes to the line (used by tests and set-up tools).
    qint64 Escrever(const QByteArray& dados);

signals:
    void dadosRecebidos(const QByteArray& dados);
    // The open line failed under the port (the device went away, an I/O error).
    void linhaPerdida();

private:
    void lerDisponivel();

    QSerialPort serial_;
    bool lendoDireto_ = false;
};

// The packet framer attached to a ComPort. Packets are decoded as 8-bit text (Latin-1,
// the workstation code page for the characters indicators send).
class ComDataPacket : public QObject {
    Q_OBJECT
public:
    explicit ComDataPacket(ComPort* porta, QObject* parent = nullptr);

    // One character each (the configuration keeps character codes); empty means none.
    void DefinirStartString(const QString& inicio);
    void DefinirStopString(const QString& fim);
    QString StartString() const;
    QString StopString() const;
    // Drops what the framer holds and any packet of the current read not yet signalled.
    void Limpar()
    {
        framer_.Limpar();
        ++geracao_;
    }
    PacketFramer& Framer() { return framer_; }

signals:
    void pacote(const QString& texto);
    // A packet longer than the framer's MaxQuadro went by: damaged or foreign, not delivered.
    void pacoteDescartado();

private:
    void receber(const QByteArray& dados);
    PacketFramer framer_;
    quint64 geracao_ = 0;
};
