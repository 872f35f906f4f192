/*
 * Opens, closes and probes the link to the scale, over a serial port or TCP, and keeps the serial
 * settings in an INI file. Opening first closes the old link, which saves the settings of an open
 * serial port; a station without its own parameters then loads them back from that file. Detection
 * reads from the current port and then from the candidates until one delivers data, and stores the
 * name if it differs from the configured one. Link problems come back as false, an empty string or
 * a warning.
 */
#include "scale/portas.h"

#include "framework/forms/prompt.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Indexed by the enum value when writing and cast back from the index when reading, so the order
// must follow TParityBits and the length must match the loop in LerConfiguracaoPorta. kFluxos is
// tied to TFlowControl in the same way.
const char* const kParidades[] = {"None", "Odd", "Even", "Mark", "Space"};
const char* const kFluxos[] = {"Hardware", "Software", "None", "Custom"};

QString TextoStopBits(TStopBits s)
{
    switch (s) {
    case sbOneStopBit: return QStringLiteral("1");
    case sbOne5StopBits: return QStringLiteral("1.5");
    case sbTwoStopBits: return QStringLiteral("2");
    }
    // Reached only by a value outside the three enumerators.
    return QStringLiteral("1");
}

} // namespace

void Advertir(const QString& texto)
{
    Prompt(PromptIcon::Warning, CaptionAdvertencia(), texto, PromptButtons::Ok);
}

QString PastaTemporaria()
{
    // One folder per user: the user's runtime folder (private to the user), else the user's
    // cache folder; never a folder of the system's shared temporary space, which another user
    // could have created first.
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral(".cache"));
    // The trailing slash is part of the result: AbrirPortaBalanca appends the file name straight
    // to it.
    const QString pasta = QDir(base).filePath(QStringLiteral("BRIXELON")) + u'/';
    // mkpath also succeeds for a folder that already exists, so the owner-only permissions are set
    // again on later calls.
    if (QDir().mkpath(pasta))
        QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return pasta;
}

void GravarConfiguracaoPorta(const ComPort& porta, const QString& pasta, const QString& arquivo)
{
    const QString destino = pasta.trimmed().isEmpty() ? PastaTemporaria() : pasta;
    QSettings ini(QDir(destino).filePath(arquivo), QSettings::IniFormat);
    // The old group goes first, since CustomBaudRate is written only for a custom rate and would
    // otherwise survive from an earlier save.
    ini.remove(porta.objectName());
    ini.beginGroup(porta.objectName());
    ini.setValue(QStringLiteral("Port"), porta.Port);
    ini.setValue(QStringLiteral("BaudRate"), TextoBaudRate(porta.BaudRate));
    if (porta.BaudRate == brCustom)
        ini.setValue(QStringLiteral("CustomBaudRate"), QString::number(porta.CustomBaudRate));
    ini.setValue(QStringLiteral("StopBits"), TextoStopBits(porta.StopBits));
    // The enumerators count from five bits: value 3 is written as "8", and reading subtracts the 5
    // again.
    ini.setValue(QStringLiteral("DataBits"), QString::number(5 + int(porta.DataBits)));
    ini.setValue(QStringLiteral("Parity"), QLatin1String(kParidades[porta.Parity]));
    ini.setValue(QStringLiteral("FlowControl"), QLatin1String(kFluxos[porta.FlowControl]));
    ini.endGroup();
    ini.sync(); // a folder or file that cannot be written is ignored
}

void LerConfiguracaoPorta(ComPort& porta, const QString& caminho)
{
    if (!QFileInfo::exists(caminho))
        return;
    QSettings ini(caminho, QSettings::IniFormat);
    ini.beginGroup(porta.objectName());
    // Tells a missing key (nullopt) from one that is present but empty.
    auto texto = [&](const char* chave) -> std::optional<QString> {
        const QString k = QLatin1String(chave);
        if (!ini.contains(k))
            return std::nullopt;
        return ini.value(k).toString();
    };
    if (auto v = texto("Port"))
        porta.Port = *v;
    if (auto v = texto("BaudRate"))
        if (auto r = BaudRateDoTexto(*v))
            porta.BaudRate = *r;
    {
        // Follows BaudRate because the number matters only once the rate is known to be custom.
        // Here a missing or unreadable number gives 9600 instead of keeping the current one.
        bool ok = false;
        const int custom = ini.value(QStringLiteral("CustomBaudRate"), 9600).toInt(&ok);
        if (porta.BaudRate == brCustom)
            porta.CustomBaudRate = ok ? custom : 9600;
    }
    if (auto v = texto("StopBits")) {
        if (*v == QLatin1String("1"))
            porta.StopBits = sbOneStopBit;
        else if (*v == QLatin1String("1.5"))
            porta.StopBits = sbOne5StopBits;
        else if (*v == QLatin1String("2"))
            porta.StopBits = sbTwoStopBits;
    }
    if (auto v = texto("DataBits")) {
        // Text that is no number converts to 0 and so fails the range test, leaving the current
        // setting.
        const int bits = v->toInt();
        if (bits >= 5 && bits <= 8)
            porta.DataBits = static_cast<TDataBits>(bits - 5);
    }
    if (auto v = texto("Parity"))
        for (int i = 0; i < 5; ++i)
            if (*v == QLatin1String(kParidades[i]))
                porta.Parity = static_cast<TParityBits>(i);
    if (auto v = texto("FlowControl"))
        for (int i = 0; i < 4; ++i)
            if (*v == QLatin1String(kFluxos[i]))
                porta.FlowControl = static_cast<TFlowControl>(i);
    ini.endGroup();
}

void FecharPortaBalanca(ComPort* porta)
{
    // A port that is not open writes nothing, so the file keeps the settings of the last port
    // closed while open.
    if (!porta || !porta->Connected())
        return;
    GravarConfiguracaoPorta(*porta, QString(), NomeArquivoPorta());
    porta->ClearBuffer(true, true);
    porta->Close();
}

void FecharPortaBalanca(QTcpSocket* cliente)
{
    if (!cliente || cliente->state() == QAbstractSocket::UnconnectedState)
        return;
    cliente->abort();
    cliente->close();
}

void FecharPortaBalanca(QObject* componente)
{
    // The casts give typed pointers, which select the overloads above; a call with the plain
    // QObject pointer would recurse. A null or unrelated object matches neither cast.
    if (auto* porta = qobject_cast<ComPort*>(componente))
        FecharPortaBalanca(porta);
    else if (auto* cliente = qobject_cast<QTcpSocket*>(componente))
        FecharPortaBalanca(cliente);
}

bool PortaSerialExiste(const QString& porta)
{
    const QString caminho = CaminhoDispositivoSerial(porta);
    if (caminho.isEmpty() || !QFileInfo::exists(caminho))
        return false;
    // The same open the link itself does: exclusive (lock file and TIOCEXCL), read and write.
    QSerialPort teste;
    // The open is exclusive, so the caller's own link to this device must be closed beforehand, as
    // AbrirPortaBalanca does. The trial port is closed again so that the real open can follow.
    teste.setPortName(caminho);
    if (!teste.open(QIODevice::ReadWrite))
        return false;
    teste.close();
    return true;
}

bool AbrirPortaBalanca(ComPort& porta, const TParametrizacaoPeriferico& p)
{
    const QString pasta = PastaTemporaria();
    // Comes before the settings are loaded: closing an open port writes the file that the branch
    // without parameters reads next.
    FecharPortaBalanca(&porta);

    if (!p.Parametrizado) {
        LerConfiguracaoPorta(porta, pasta + NomeArquivoPorta());
    } else {
        porta.Port = p.PortaComunicacao;
        // A rate, bit count, parity or flow control that is not recognised leaves the port's
        // current value.
        if (auto rate = BaudRateDoValor(p.BitsSegundos))
            porta.BaudRate = *rate;
        if (p.BitsDados >= 5 && p.BitsDados <= 8)
            porta.DataBits = static_cast<TDataBits>(p.BitsDados - 5);
        // Both 1.0 and 1.5 are exact in binary, so plain equality works. A value other than these
        // two, 0 included, selects two stop bits.
        porta.StopBits = p.BitsParada == 1.0   ? sbOneStopBit
                         : p.BitsParada == 1.5 ? sbOne5StopBits
                                               : sbTwoStopBits;
        switch (p.Paridade) {
        case ppNenhum: porta.Parity = prNone; break;
        case ppPar: porta.Parity = prEven; break;
        case ppImpar: porta.Parity = prOdd; break;
        case ppMarca: porta.Parity = prMark; break;
        case ppEspaco: porta.Parity = prSpace; break;
        }
        switch (p.ControleFluxo) {
        case cfNenhum: porta.FlowControl = fcNone; break;
        case cfHardware: porta.FlowControl = fcHardware; break;
        case cfSoftware: porta.FlowControl = fcSoftware; break;
        }
    }

    // No configured port ends quietly, without a warning, even when the settings came from the
    // file.
    if (p.PortaComunicacao.isEmpty())
        return false;
    if (!PortaSerialExiste(p.PortaComunicacao)) {
        Advertir(QStringLiteral("Porta de Comunicação parametrizada \"") + p.PortaComunicacao +
                 QStringLiteral("\" não existe ou está indisponível."));
        return false;
    }
    if (porta.Open())
        porta.ClearBuffer(true, true);
    return porta.Connected();
}

bool AbrirPortaBalanca(ClienteTcpBalanca& cliente, const TParametrizacaoPeriferico& p)
{
    // Called for its effect of creating the folder; the path is not needed here.
    PastaTemporaria();
    FecharPortaBalanca(&cliente);
    cliente.abort();
    cliente.close();

    // The configured port is a 16-bit field: a stored value outside it would reach some other
    // port once cut down, so no connection is made to it at all.
    if (!p.balancaIpPortaValida()) {
        Advertir(QStringLiteral("Porta TCP da balança \"") + p.balancaIP + u':' +
                 QString::number(p.balancaIpPortaConfigurada) +
                 QStringLiteral("\" inválida: o maior número de porta aceito é 32767. "
                                "Corrija a parametrização da balança."));
        return false;
    }

    cliente.Host = p.balancaIP;
    cliente.Port = static_cast<quint16>(p.balancaIpPorta);
    cliente.Open();
    // Only a failure already known at this point is reported. UnknownSocketError is also what the
    // socket holds before an error has occurred, so it is not taken as one. Later failures arrive
    // through the socket's signals.
    if (cliente.state() == QAbstractSocket::UnconnectedState &&
        cliente.error() != QAbstractSocket::UnknownSocketError) {
        Advertir(QStringLiteral("Não foi possível abrir a porta de comunicação \"") + cliente.Host +
                 u':' + QString::number(cliente.Port) + u'\r' + cliente.errorString());
        return false;
    }
    return true;
}

QString LerPortaSerial(ComPort& porta, const QString& nome)
{
    // The port stays open on the given name after the read, so a probe starts by closing what the
    // previous one left.
    porta.Close();
    porta.Port = nome;
    if (!porta.Open())
        return {};
    const QByteArray lido = porta.LerDireto(1024, 31, 4);
    return QString::fromLatin1(lido);
}

QStringList PortasCom()
{
    QStringList nomes;
    for (int i = 1; i <= 20; ++i)
        nomes << QStringLiteral("COM%1").arg(i);
    return nomes;
}

QStringList PortasCandidatas()
{
    return PortasCom() + PortasUsb();
}

QStringList PortasUsb()
{
    QStringList nomes;
    const QList<QSerialPortInfo> portas = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : portas) {
        const QString nome = info.portName();
        // Other names count as USB when the system reports a vendor identifier, except the ttyS
        // ones: ttyS0 is left out either way.
        if (nome.startsWith(QLatin1String("ttyUSB")) || nome.startsWith(QLatin1String("ttyACM")) ||
            (info.hasVendorIdentifier() && !nome.startsWith(QLatin1String("ttyS"))))
            nomes << info.systemLocation();
    }
    return nomes;
}

void DetectarPortaSerial(const TParametrizacaoPeriferico& p, ComPort& porta)
{
    if (p.detectar_porta_serial != 1)
        return;
    // The current port goes first; if it delivers data, there is no search and nothing is stored.
    if (!LerPortaSerial(porta, porta.Port).isEmpty())
        return;
    QString encontrada;
    // Listed only once the current port has stayed silent, because enumerating the adapters can be
    // slow.
    const QStringList candidatas = PortasCandidatas();
    for (const QString& nome : candidatas)
        if (!LerPortaSerial(porta, nome).isEmpty()) {
            // Stopping here leaves the port object open on the name that answered.
            encontrada = nome;
            break;
        }
    if (encontrada.isEmpty()) {
        Advertir(MensagemBalancaNaoLocalizada());
        return;
    }
    // Names are compared as text, so a device path found in place of a configured COM name is
    // stored.
    if (encontrada != p.PortaComunicacao)
        SalvarPortaDetectada(p, encontrada);
}
