/*
 * Turns port names and line settings into an open QSerialPort, and the bytes it receives into
 * packets. Open resolves the name through CaminhoDispositivoSerial and applies the settings
 * through ConfigurarSerial each time, so a changed setting takes effect at the next Open. Received
 * bytes run from readyRead through lerDisponivel and dadosRecebidos to ComDataPacket::receber,
 * which frames them and signals packets in order of arrival. LerDireto takes bytes outside that
 * path and holds lendoDireto_ so that the two do not compete.
 */
#include "scale/comport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {

struct Taxa {
    TBaudRate rate;
    int valor;
};
// Read in both directions. brCustom has no entry, so its value comes out as 0 and no number maps
// to it.
const Taxa kTaxas[] = {
    {br110, 110},       {br300, 300},       {br600, 600},       {br1200, 1200},
    {br2400, 2400},     {br4800, 4800},     {br9600, 9600},     {br14400, 14400},
    {br19200, 19200},   {br38400, 38400},   {br56000, 56000},   {br57600, 57600},
    {br115200, 115200}, {br128000, 128000}, {br256000, 256000},
};

// Held inside a function so that it is built on first use; DefinirPastaPortasCom writes through
// the returned reference.
QString& PastaPortasCom()
{
    static QString pasta = QStringLiteral("/dev");
    return pasta;
}

// Finds an existing path that equals `caminho` without regard to case, component by
// component; the path as given when there is none.
QString ResolverCaixa(const QString& caminho)
{
    if (QFileInfo::exists(caminho) || !caminho.startsWith(u'/'))
        return caminho;
    QString atual = QStringLiteral("/");
    const QStringList partes = caminho.split(u'/', Qt::SkipEmptyParts);
    for (const QString& parte : partes) {
        const QString exato = QDir(atual).filePath(parte);
        // An exact name wins over one that differs only in case, and skips listing the directory.
        if (QFileInfo::exists(exato)) {
            atual = exato;
            continue;
        }
        // QDir::System is what makes device nodes appear in the list; without it /dev/ttyusb0
        // would not find ttyUSB0.
        const QStringList nomes =
            QDir(atual).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        QString achado;
        for (const QString& nome : nomes)
            if (nome.compare(parte, Qt::CaseInsensitive) == 0) {
                achado = nome;
                break;
            }
        if (achado.isEmpty())
            return caminho;
        atual = QDir(atual).filePath(achado);
    }
    return atual;
}

} // namespace

int ValorBaudRate(TBaudRate rate)
{
    for (const Taxa& t : kTaxas)
        if (t.rate == rate)
            return t.valor;
    return 0;
}

std::optional<TBaudRate> BaudRateDoValor(int valor)
{
    for (const Taxa& t : kTaxas)
        if (t.valor == valor)
            return t.rate;
    return std::nullopt;
}

QString TextoBaudRate(TBaudRate rate)
{
    return rate == brCustom ? QStringLiteral("Custom") : QString::number(ValorBaudRate(rate));
}

std::optional<TBaudRate> BaudRateDoTexto(const QString& texto)
{
    if (texto == QLatin1String("Custom"))
        return brCustom;
    bool ok = false;
    const int v = texto.toInt(&ok);
    // A number outside the table, such as 12345, gives nothing, just like text that is no number.
    return ok ? BaudRateDoValor(v) : std::nullopt;
}

void DefinirPastaPortasCom(const QString& pasta)
{
    PastaPortasCom() = pasta;
}

QString CaminhoDispositivoSerial(const QString& porta)
{
    // Windows names count from 1 and ttyS devices from 0, so COM3 becomes ttyS2 in the configured
    // folder. The check for n >= 1 keeps COM0 from turning into ttyS-1; it is treated as a plain
    // device name instead.
    static const QRegularExpression com(QStringLiteral("^COM([0-9]{1,4})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QString nome = porta.trimmed();
    const QRegularExpressionMatch m = com.match(nome);
    if (m.hasMatch()) {
        const int n = m.captured(1).toInt();
        if (n >= 1)
            return PastaPortasCom() + QStringLiteral("/ttyS") + QString::number(n - 1);
    }
    if (nome.isEmpty())
        return nome;
    return ResolverCaixa(nome.startsWith(u'/') ? nome : QStringLiteral("/dev/") + nome);
}

ComPort::ComPort(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ComPort"));
    serial_.setReadBufferSize(kBufferLeituraLink);
    connect(&serial_, &QSerialPort::readyRead, this, &ComPort::lerDisponivel);
    // ResourceError is what QSerialPort reports when a device disappears. Testing isOpen keeps a
    // failed opening from being announced as a lost line.
    connect(&serial_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError erro) {
        if (erro == QSerialPort::ResourceError && serial_.isOpen())
            emit linhaPerdida();
    });
}

ComPort::~ComPort() = default;

bool ComPort::Connected() const
{
    return serial_.isOpen();
}

void ConfigurarSerial(QSerialPort& serial, const QString& porta, const ConfiguracaoSerial& c)
{
    serial.setPortName(CaminhoDispositivoSerial(porta));
    serial.setBaudRate(c.BaudRate == brCustom ? c.CustomBaudRate : ValorBaudRate(c.BaudRate));
    // The enumeration's position is an offset from 5 bits: position 3 gives 8, the value of
    // QSerialPort::Data8.
    serial.setDataBits(static_cast<QSerialPort::DataBits>(5 + int(c.DataBits)));
    // termios knows one and two stop bits; two is what a UART sends for "1.5" anyway.
    serial.setStopBits(c.StopBits == sbOneStopBit ? QSerialPort::OneStop : QSerialPort::TwoStop);
    switch (c.Parity) {
    case prNone: serial.setParity(QSerialPort::NoParity); break;
    case prOdd: serial.setParity(QSerialPort::OddParity); break;
    case prEven: serial.setParity(QSerialPort::EvenParity); break;
    case prMark: serial.setParity(QSerialPort::MarkParity); break;
    case prSpace: serial.setParity(QSerialPort::SpaceParity); break;
    }
    switch (c.FlowControl) {
    case fcHardware: serial.setFlowControl(QSerialPort::HardwareControl); break;
    case fcSoftware: serial.setFlowControl(QSerialPort::SoftwareControl); break;
    case fcNone:
    case fcCustom: serial.setFlowControl(QSerialPort::NoFlowControl); break;
    }
}

bool ComPort::Open(QString* erro)
{
    if (serial_.isOpen())
        serial_.close();
    ConfigurarSerial(serial_, Port, Configuracao());
    if (!serial_.open(QIODevice::ReadWrite)) {
        // The text has to be fetched before clearError, which resets it.
        if (erro)
            *erro = serial_.errorString();
        serial_.clearError();
        return false;
    }
    return true;
}

void ComPort::Close()
{
    if (serial_.isOpen())
        serial_.close();
    serial_.clearError();
}

void ComPort::ClearBuffer(bool entrada, bool saida)
{
    if (!serial_.isOpen())
        return;
    if (entrada && saida)
        serial_.clear(QSerialPort::AllDirections);
    else if (entrada)
        serial_.clear(QSerialPort::Input);
    else if (saida)
        serial_.clear(QSerialPort::Output);
}

// Blocks the calling thread for up to tentativas times esperaMs, so 3 tries of 200 ms may take 600
// ms. It returns at the first bytes that arrive, at most maximo of them and not necessarily a
// whole frame, or empty when none came.
QByteArray ComPort::LerDireto(int maximo, int tentativas, int esperaMs)
{
    if (!serial_.isOpen())
        return {};
    // waitForReadyRead emits readyRead; without this flag lerDisponivel would drain the bytes
    // before the read below.
    lendoDireto_ = true;
    QByteArray lido;
    for (int i = 0; i < tentativas && lido.isEmpty(); ++i) {
        if (serial_.bytesAvailable() == 0)
            serial_.waitForReadyRead(esperaMs);
        lido = serial_.read(maximo);
    }
    lendoDireto_ = false;
    // A wait that ran out leaves a timeout error on the port; it is an expected outcome here, so
    // it is cleared.
    serial_.clearError();
    return lido;
}

qint64 ComPort::Escrever(const QByteArray& dados)
{
    if (!serial_.isOpen())
        return -1;
    const qint64 n = serial_.write(dados);
    serial_.flush();
    return n;
}

void ComPort::lerDisponivel()
{
    if (lendoDireto_)
        return;
    const QByteArray dados = serial_.readAll();
    if (!dados.isEmpty())
        emit dadosRecebidos(dados);
}

ComDataPacket::ComDataPacket(ComPort* porta, QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ComDataPacketBalanca"));
    if (porta)
        connect(porta, &ComPort::dadosRecebidos, this, &ComDataPacket::receber);
}

// The framer takes both delimiters together, so each setter passes the other one back unchanged.
// Latin-1 maps each character up to 0xFF to one byte, which keeps control characters such as STX
// intact.
void ComDataPacket::DefinirStartString(const QString& inicio)
{
    framer_.DefinirDelimitadores(inicio.toLatin1(), framer_.StopString());
}

void ComDataPacket::DefinirStopString(const QString& fim)
{
    framer_.DefinirDelimitadores(framer_.StartString(), fim.toLatin1());
}

QString ComDataPacket::StartString() const
{
    return QString::fromLatin1(framer_.StartString());
}

QString ComDataPacket::StopString() const
{
    return QString::fromLatin1(framer_.StopString());
}

void ComDataPacket::receber(const QByteArray& dados)
{
    // Packets are collected first and signalled afterwards, so that a slot may do anything
    // (even feed the framer again) without touching the framer's buffer mid-scan.
    // A discarded packet stands in the list as nothing, in its place.
    QList<std::optional<QString>> pacotes;
    framer_.Receber(
        dados, [&](QByteArrayView p) { pacotes.append(QString::fromLatin1(p.data(), p.size())); },
        [&] { pacotes.append(std::nullopt); });
    // Compared before each signal: if the slot for the first of three packets clears the input,
    // the other two are not delivered.
    const quint64 geracao = geracao_;
    for (const std::optional<QString>& p : pacotes) {
        if (geracao != geracao_)
            return; // cleared by a slot: the rest belongs to the discarded input
        if (p)
            emit pacote(*p);
        else
            emit pacoteDescartado();
    }
}
