// The scale link over real pseudo-terminals and loopback sockets: framing, opening and its
// warnings, PORT.INI, the TCP checks, and the set-up button rules.
#include "pty.h"

#include "framework/forms/prompt.h"
#include "scale/configurarporta.h"
#include "scale/portas.h"
#include "support/porta.h"

#include <QComboBox>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary folder (so its own work folder and PORT.INI) and records
// the prompts instead of showing them.
class Link : public ::testing::Test {
protected:
    // Redirecting XDG_RUNTIME_DIR moves the work folder under tmp_, so PORT.INI reads and writes
    // stay inside this test. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        antigo_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", tmp_.path().toLocal8Bit());
    }
    void TearDown() override
    {
        qputenv("XDG_RUNTIME_DIR", antigo_);
        // The device folder is a global setting that some tests point at a temporary folder.
        // Resetting it here rather than in those tests covers the ones an ASSERT leaves early.
        DefinirPastaPortasCom(QStringLiteral("/dev"));
    }
    // Spells the path out by hand instead of asking PastaTemporaria(), so the tests check the
    // location independently of the code that chooses it.
    QString ArquivoPorta() const { return tmp_.path() + QStringLiteral("/BRIXELON/PORT.INI"); }

    QTemporaryDir tmp_;
    QByteArray antigo_;
    PromptScript prompts_;
};

// Builds a valid serial configuration, 9600 baud with 8 data bits and 1 stop bit, leaving parity
// and flow control at the structure's defaults. "S" selects the serial link, as "I" selects TCP in
// Tcp(). An empty port name is allowed: the settings are then applied without opening.
TParametrizacaoPeriferico Serial(const QString& porta)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.balancaComunicacao = QStringLiteral("S");
    p.PortaComunicacao = porta;
    p.BitsSegundos = 9600;
    p.BitsDados = 8;
    p.BitsParada = 1;
    return p;
}

// One 17-byte frame: the start byte 0x02, 15 characters of text and the closing carriage return.
// The literal is split after \x02 because a hex escape takes every hex digit that follows, so the
// "1" would otherwise become part of it.
const QByteArray kQuadro("\x02" "1 0012340000000\r");

TEST_F(Link, PacketsFramedAcrossSplitReadsOfARealLine)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    ComPort porta;
    // Attached before the port opens, so the packet splitter is already listening when the first
    // byte arrives.
    ComDataPacket pacotes(&porta);
    pacotes.DefinirStartString(QStringLiteral("\x02"));
    pacotes.DefinirStopString(QStringLiteral("\r"));
    QStringList recebidos;
    QObject::connect(&pacotes, &ComDataPacket::pacote, [&](const QString& t) { recebidos << t; });

    ASSERT_TRUE(AbrirPortaBalanca(porta, Serial(pty.slave())));
    EXPECT_TRUE(prompts_.records().isEmpty());
    // Noise, a frame cut in three writes, a checksum byte, and a second frame.
    ASSERT_TRUE(pty.write("\x7f" "ab" + kQuadro.left(3)));
    // Runs the event loop so this piece can be read before the next is written. Without the pause
    // the pieces could arrive in one read, and joining a split frame would go untested.
    QTest::qWait(20);
    ASSERT_TRUE(pty.write(kQuadro.mid(3, 7)));
    QTest::qWait(20);
    // The cuts cover bytes 0-2, 3-9 and 10-16 of the frame. This write carries the last 7 bytes,
    // then 0x55 between a stop and the next start, then a whole frame, so a single read may hold
    // the end of one packet and all of another.
    ASSERT_TRUE(pty.write(kQuadro.mid(10) + "\x55" + kQuadro));
    EXPECT_TRUE(QTest::qWaitFor([&] { return recebidos.size() >= 2; }, 5000));
    // Exactly two packets, each with its start and stop bytes still on. The noise before the first
    // start byte and the 0x55 after the first stop byte must appear in neither.
    EXPECT_EQ(recebidos, (QStringList{QString::fromLatin1(kQuadro), QString::fromLatin1(kQuadro)}));
}

TEST_F(Link, MissingOrBusyPortWarnsAndStaysClosed)
{
    ComPort porta;
    const struct {
        const char* nome;
        QString configurada;
    } casos[] = {{"missing device", QStringLiteral("/DEV/TTY-NAO-EXISTE")},
                 {"COMn without a device", QStringLiteral("COM7")}};
    // With an empty device folder, COM7 maps to a ttyS6 that cannot exist there, whatever serial
    // ports the test machine has.
    QTemporaryDir semPortas;
    DefinirPastaPortasCom(semPortas.path());
    for (const auto& c : casos) {
        prompts_.clear();
        EXPECT_FALSE(AbrirPortaBalanca(porta, Serial(c.configurada))) << c.nome;
        EXPECT_FALSE(porta.Connected());
        // Must be fatal, since the lines below index record 0. The size of 1 also catches a
        // warning shown twice.
        ASSERT_EQ(prompts_.records().size(), 1) << c.nome;
        EXPECT_EQ(prompts_.records()[0].caption, QStringLiteral(".:: Advertência ::."));
        EXPECT_EQ(prompts_.records()[0].icon, PromptIcon::Warning);
        // The warning quotes the name as configured, for example COM7, and not the device path it
        // maps to.
        EXPECT_EQ(prompts_.records()[0].text, QStringLiteral("Porta de Comunicação parametrizada \"") +
                                                  c.configurada +
                                                  QStringLiteral("\" não existe ou está indisponível."));
    }

    // A line another program holds is "unavailable" in the same way.
    PseudoTerminal pty;
    ComPort outro;
    ASSERT_TRUE(AbrirPortaBalanca(outro, Serial(pty.slave())));
    // Drops the record left by the loop's last case, which would make the count below 2 instead of
    // 1.
    prompts_.clear();
    // The device file is there, yet the answer is no while another ComPort holds it. It turns to
    // yes below once that port closes, so "exists" here means available.
    EXPECT_FALSE(PortaSerialExiste(pty.slave()));
    EXPECT_FALSE(AbrirPortaBalanca(porta, Serial(pty.slave())));
    EXPECT_EQ(prompts_.records().size(), 1);
    FecharPortaBalanca(&outro);
    EXPECT_TRUE(PortaSerialExiste(pty.slave()));
}

TEST_F(Link, StoredNamesMapToDevices)
{
    QTemporaryDir pasta;
    DefinirPastaPortasCom(pasta.path());
    // COM numbers start at 1 and ttyS numbers at 0, so COMn becomes ttyS(n-1). COM10 giving ttyS9
    // shows that the whole number is read, not just its first digit.
    EXPECT_EQ(CaminhoDispositivoSerial(QStringLiteral("COM1")), pasta.path() + QStringLiteral("/ttyS0"));
    EXPECT_EQ(CaminhoDispositivoSerial(QStringLiteral("COM10")), pasta.path() + QStringLiteral("/ttyS9"));
    // A name that is not COMn goes under /dev even while the folder for COM ports points
    // elsewhere.
    EXPECT_EQ(CaminhoDispositivoSerial(QStringLiteral("ttyUSB3")), QStringLiteral("/dev/ttyUSB3"));
    // Stored names come back upper-cased; an existing device is found whatever the case.
    PseudoTerminal pty;
    EXPECT_EQ(CaminhoDispositivoSerial(pty.slave().toUpper()), pty.slave());
    EXPECT_TRUE(PortaSerialExiste(pty.slave().toUpper()));
}

TEST_F(Link, ConfigurationAppliedToThePort)
{
    // No port name: the settings are applied, nothing is opened, nothing is said.
    ComPort porta;
    TParametrizacaoPeriferico p = Serial(QString());
    p.BitsSegundos = 4000; // not a listed rate: keeps 2400
    p.BitsDados = 9;       // not 5..8: keeps 8
    p.BitsParada = 1.25;   // anything but 1 and 1.5: two
    p.Paridade = ppImpar;
    p.ControleFluxo = cfHardware;
    // False here only means that nothing was opened. The settings have still reached the port, as
    // the checks below show.
    EXPECT_FALSE(AbrirPortaBalanca(porta, p));
    EXPECT_EQ(porta.BaudRate, br2400);
    EXPECT_EQ(porta.DataBits, dbEight);
    EXPECT_EQ(porta.StopBits, sbTwoStopBits);
    EXPECT_EQ(porta.Parity, prOdd);
    EXPECT_EQ(porta.FlowControl, fcHardware);

    // The second pass reuses the same port, so each value must replace the one left by the first
    // pass. 1.5 is also the one fractional stop-bit value with its own setting.
    p.BitsSegundos = 128000;
    p.BitsDados = 7;
    p.BitsParada = 1.5;
    p.Paridade = ppEspaco;
    p.ControleFluxo = cfSoftware;
    AbrirPortaBalanca(porta, p);
    EXPECT_EQ(porta.BaudRate, br128000);
    EXPECT_EQ(porta.DataBits, dbSeven);
    EXPECT_EQ(porta.StopBits, sbOne5StopBits);
    EXPECT_EQ(porta.Parity, prSpace);
    EXPECT_EQ(porta.FlowControl, fcSoftware);
    EXPECT_TRUE(prompts_.records().isEmpty());
}

TEST_F(Link, PortIniWrittenOnCloseWithExactlyItsKeys)
{
    PseudoTerminal pty;
    ComPort porta;
    TParametrizacaoPeriferico p = Serial(pty.slave());
    p.BitsSegundos = 19200;
    p.BitsDados = 7;
    p.BitsParada = 1.5;
    p.Paridade = ppPar;
    ASSERT_TRUE(AbrirPortaBalanca(porta, p));
    // Opening alone must not create the file; it is the close that saves the settings.
    EXPECT_FALSE(QFile::exists(ArquivoPorta()));
    FecharPortaBalanca(&porta);
    EXPECT_FALSE(porta.Connected());

    QSettings ini(ArquivoPorta(), QSettings::IniFormat);
    EXPECT_EQ(ini.childGroups(), QStringList{QStringLiteral("ComPort")});
    ini.beginGroup(QStringLiteral("ComPort"));
    // The keys are sorted so the comparison does not depend on their order in the file.
    // CustomBaudRate is absent because 19200 is a listed rate.
    QStringList chaves = ini.childKeys();
    chaves.sort();
    EXPECT_EQ(chaves, (QStringList{"BaudRate", "DataBits", "FlowControl", "Parity", "Port", "StopBits"}));
    EXPECT_EQ(ini.value("Port").toString(), pty.slave());
    EXPECT_EQ(ini.value("BaudRate").toString(), QStringLiteral("19200"));
    EXPECT_EQ(ini.value("StopBits").toString(), QStringLiteral("1.5"));
    EXPECT_EQ(ini.value("DataBits").toString(), QStringLiteral("7"));
    EXPECT_EQ(ini.value("Parity").toString(), QStringLiteral("Even"));
    EXPECT_EQ(ini.value("FlowControl").toString(), QStringLiteral("None"));

    // A closed port writes nothing.
    QFile::remove(ArquivoPorta());
    // The port is already closed, so this second call must not bring back the file just removed.
    // The ini object has only been read, so it does not rewrite the file either.
    FecharPortaBalanca(&porta);
    EXPECT_FALSE(QFile::exists(ArquivoPorta()));

    // Custom rate: the extra key, and it reads back.
    porta.BaudRate = brCustom;
    porta.CustomBaudRate = 31250;
    // A blank folder name falls back to the work folder, which is why the file is then found at
    // ArquivoPorta(). Unlike FecharPortaBalanca, this direct call writes even though the port is
    // closed.
    GravarConfiguracaoPorta(porta, QStringLiteral("  "), QStringLiteral("PORT.INI"));
    ComPort lida;
    LerConfiguracaoPorta(lida, ArquivoPorta());
    EXPECT_EQ(lida.BaudRate, brCustom);
    EXPECT_EQ(lida.CustomBaudRate, 31250);
    EXPECT_EQ(lida.Port, pty.slave());
    EXPECT_EQ(lida.StopBits, sbOne5StopBits);
}

TEST_F(Link, WorkFolderIsTheUsersOwnNotTheSharedTemporaryFolder)
{
    QTemporaryDir compartilhada;
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", compartilhada.path().toLocal8Bit());
    // The result is kept so that TMPDIR can be restored before any check runs.
    const QString pasta = PastaTemporaria();
    qputenv("TMPDIR", tmpdir);
    EXPECT_EQ(pasta, tmp_.path() + QStringLiteral("/BRIXELON/"));
    EXPECT_FALSE(QFileInfo::exists(compartilhada.path() + QStringLiteral("/BRIXELON")));
    // Masks out all but the read and write bits of group and others, and expects nothing left:
    // only the owner may list or change the folder.
    EXPECT_EQ(QFileInfo(pasta).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST_F(Link, PortIniMissingKeysKeepTheCurrentSettings)
{
    QDir().mkpath(tmp_.path() + QStringLiteral("/BRIXELON"));
    QFile f(ArquivoPorta());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[ComPort]\nPort=COM4\nBaudRate=Custom\nParity=Banana\n");
    f.close();

    ComPort porta;
    // Set away from the usual 8 so that "unchanged" can be told apart from a reset to a default.
    porta.DataBits = dbSeven;
    // A workstation without configuration takes its serial settings from PORT.INI (and,
    // having no configured port name, opens nothing).
    TParametrizacaoPeriferico semConfiguracao;
    EXPECT_FALSE(AbrirPortaBalanca(porta, semConfiguracao));
    EXPECT_EQ(porta.Port, QStringLiteral("COM4"));
    EXPECT_EQ(porta.BaudRate, brCustom);
    EXPECT_EQ(porta.CustomBaudRate, 9600);     // missing: its default
    EXPECT_EQ(porta.DataBits, dbSeven);        // missing: unchanged
    EXPECT_EQ(porta.StopBits, sbOneStopBit);   // missing: unchanged
    EXPECT_EQ(porta.Parity, prNone);           // unknown value: unchanged
    EXPECT_EQ(porta.FlowControl, fcNone);
    EXPECT_FALSE(porta.Connected());
    EXPECT_TRUE(prompts_.records().isEmpty());
}

TEST_F(Link, ReadingAMissingPortGivesNothingAtOnce)
{
    ComPort porta;
    EXPECT_TRUE(LerPortaSerial(porta, QStringLiteral("/dev/tty-nao-existe")).isEmpty());
    EXPECT_FALSE(porta.Connected());
    EXPECT_EQ(porta.Port, QStringLiteral("/dev/tty-nao-existe"));

    PseudoTerminal pty;
    // Written before anyone opens the other end: the pseudo-terminal holds the bytes until
    // LerPortaSerial reads them. The text comes back unframed, start byte and carriage return
    // included.
    ASSERT_TRUE(pty.write(kQuadro));
    EXPECT_EQ(LerPortaSerial(porta, pty.slave()), QString::fromLatin1(kQuadro));
    EXPECT_TRUE(porta.Connected()); // left open on the name given
}

// ---------------------------------------------------------------- TCP

TParametrizacaoPeriferico Tcp(const QString& ip, qint64 porta)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.balancaComunicacao = QStringLiteral("I");
    p.balancaIP = ip;
    // Keeps the full 64-bit number, which must be set before the validity check on the next line.
    // 4001 ends up in both fields; 40000 stays here and leaves 0 in the 16-bit one, so the refusal
    // can still quote what was stored.
    p.balancaIpPortaConfigurada = porta;
    p.balancaIpPorta = p.balancaIpPortaValida() ? qint16(porta) : 0;
    return p;
}

TEST_F(Link, TcpConnectsToALoopbackServerWithoutWarning)
{
    QTcpServer servidor;
    // Linux normally hands out automatic ports from 32768 up, which the configuration refuses, so
    // the server has to listen on a lower one.
    ASSERT_TRUE(EscutarPortaBaixa(servidor));
    ClienteTcpBalanca cliente;
    ASSERT_TRUE(AbrirPortaBalanca(cliente, Tcp(QStringLiteral("127.0.0.1"), servidor.serverPort())));
    // A successful opening only means that connecting has begun; the event loop must run before
    // the client becomes active.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cliente.Active(); }, 3000));
    EXPECT_TRUE(prompts_.records().isEmpty());
    FecharPortaBalanca(&cliente);
    EXPECT_FALSE(cliente.Active());
}

TEST_F(Link, TcpOpeningDoesNotWaitForTheConnection)
{
    // Port 0 can never connect: the opening still returns connecting, says nothing, and the
    // failure arrives later through the socket (the live capture shows it as a lost link).
    ClienteTcpBalanca cliente;
    EXPECT_TRUE(AbrirPortaBalanca(cliente, Tcp(QStringLiteral("127.0.0.1"), 0)));
    EXPECT_NE(cliente.state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cliente.state() == QAbstractSocket::UnconnectedState; }, 3000));
    EXPECT_TRUE(prompts_.records().isEmpty());
}

TEST_F(Link, TcpOpenErrorPutsACarriageReturnBeforeTheError)
{
    // A broadcast address is refused by the system at once, while the link opens.
    ClienteTcpBalanca cliente;
    EXPECT_FALSE(AbrirPortaBalanca(cliente, Tcp(QStringLiteral("255.255.255.255"), 4001)));
    ASSERT_EQ(prompts_.records().size(), 1);
    EXPECT_EQ(prompts_.records()[0].caption, QStringLiteral(".:: Advertência ::."));
    // Without this, an empty reason would satisfy the text comparison below, as both sides would
    // end in nothing.
    EXPECT_FALSE(cliente.errorString().isEmpty());
    EXPECT_EQ(prompts_.records()[0].text, QStringLiteral("Não foi possível abrir a porta de comunicação "
                                                         "\"255.255.255.255:4001\r") +
                                              cliente.errorString());
}

TEST_F(Link, TcpPortAbove32767IsRefusedNotWrapped)
{
    // 40000 would become -25536 in the 16-bit field, 98305 would become 32769.
    for (qint64 guardada : {qint64(32768), qint64(40000), qint64(98305), qint64(-1)}) {
        prompts_.clear();
        ClienteTcpBalanca cliente;
        EXPECT_FALSE(AbrirPortaBalanca(cliente, Tcp(QStringLiteral("127.0.0.1"), guardada)));
        // The refusal comes before any connection attempt. The first value, 32768, is one past the
        // limit, and -1 covers the other side of the range.
        EXPECT_EQ(cliente.state(), QAbstractSocket::UnconnectedState);
        ASSERT_EQ(prompts_.records().size(), 1);
        EXPECT_EQ(prompts_.records()[0].caption, QStringLiteral(".:: Advertência ::."));
        EXPECT_EQ(prompts_.records()[0].text,
                  QStringLiteral("Porta TCP da balança \"127.0.0.1:%1\" inválida: o maior número de porta "
                                 "aceito é 32767. Corrija a parametrização da balança.")
                      .arg(guardada));
    }
}

// The tests' own loopback indicators: whatever the process id, the port found is one the
// 16-bit configuration field holds, so the link opens on it rather than being refused.
TEST(PortaDosTestes, AnyProcessIdGivesAPortTheFieldHolds)
{
    // The seeds stand for process ids, with extremes added. The negative one matters because in
    // C++ a remainder keeps the sign of its dividend, so a port derived that way could fall below
    // the base.
    for (qint64 semente : {qint64(0), qint64(1), qint64(2999), qint64(3999), qint64(4999), qint64(6283),
                           qint64(32767), qint64(4194303), qint64(-7)}) {
        QTcpServer servidor;
        ASSERT_TRUE(EscutarPortaBaixa(servidor, semente)) << semente;
        EXPECT_GE(servidor.serverPort(), BALANCAO_PORTA_BASE) << semente;
        EXPECT_TRUE(Tcp(QStringLiteral("127.0.0.1"), servidor.serverPort()).balancaIpPortaValida())
            << semente << " gave port " << servidor.serverPort();
    }
}

// ---------------------------------------------------------------- set-up button

TEST(BotaoConfigurar, VisibleForAdministratorsAndTheUserZanto)
{
    // An administrator sees the button under any user name. Otherwise the whole name must match,
    // ignoring case, so a name that merely starts with the right letters is refused.
    EXPECT_TRUE(BotaoConfigurarVisivel(true, QStringLiteral("operador")));
    EXPECT_TRUE(BotaoConfigurarVisivel(false, QStringLiteral("zanto")));
    EXPECT_TRUE(BotaoConfigurarVisivel(false, QStringLiteral("ZANTO")));
    EXPECT_FALSE(BotaoConfigurarVisivel(false, QStringLiteral("operador")));
    EXPECT_FALSE(BotaoConfigurarVisivel(false, QStringLiteral("zanto2")));
}

TEST_F(Link, ConfigurarReconnectsKeepingOnlyWhatTheConfigurationLeavesAlone)
{
    PseudoTerminal pty;
    ComPort porta;
    TParametrizacaoPeriferico p = Serial(pty.slave());
    p.BitsSegundos = 4000; // outside the list: the dialog's choice stays
    ASSERT_TRUE(AbrirPortaBalanca(porta, p));

    int dialogos = 0;
    // Takes the place of the user: it builds the real dialog without showing it, makes three
    // choices and copies them to the port with Aplicar.
    auto dialogo = [&](ComPort& c) {
        ++dialogos;
        EXPECT_FALSE(c.Connected()); // the port is closed while the dialog is up
        TComPortSetupDialog d(c);
        d.cbBaudRate->setCurrentText(QStringLiteral("19200"));
        d.cbDataBits->setCurrentText(QStringLiteral("5"));
        d.cbPorta->setCurrentText(QStringLiteral("COM9"));
        d.Aplicar(c);
    };
    // Closes the port, runs the dialog, then opens again with p, which overrides whatever it
    // validly sets. The dialog's 5 data bits become 8 and COM9 becomes the configured device, but
    // 4000 is not a listed rate, so 19200 survives.
    ConfigurarPortaBalanca(porta, p, dialogo);
    EXPECT_EQ(dialogos, 1);
    EXPECT_TRUE(porta.Connected());
    EXPECT_EQ(porta.Port, pty.slave()); // the configured port again
    EXPECT_EQ(porta.BaudRate, br19200); // kept from the dialog
    EXPECT_EQ(porta.DataBits, dbEight); // the configuration's

    TParametrizacaoPeriferico tcp = p;
    tcp.balancaComunicacao = QStringLiteral("I");
    // With a TCP configuration the call does nothing to the serial port: no dialog appears, so the
    // count stays at 1, and the open port is not closed.
    ConfigurarPortaBalanca(porta, tcp, dialogo);
    EXPECT_EQ(dialogos, 1);
    EXPECT_TRUE(porta.Connected());
}

} // namespace
