// Live capture of a weighing form, end to end: an indicator on a pseudo-terminal or a
// loopback TCP server, the parsers, the display and Numero; the weight file.
#include "pty.h"

#include "framework/db/errors.h"
#include "framework/forms/prompt.h"
#include "scale/capturabalanca.h"
#include "scale/pesoarquivo.h"
#include "scale/portas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include "support/porta.h"
#include "support/toledo.h"

#include <gtest/gtest.h>

namespace {

const QColor kVerde(0, 128, 0);
const QColor kAmarelo(255, 255, 0);
const QColor kCinza(128, 128, 128);

QByteArray Toledo(int peso, bool movimento) { return QuadroToledo(peso, movimento); }

TParametrizacaoPeriferico Toledo(const QString& via)
{
    TParametrizacaoPeriferico p = ToledoGenerico(QStringLiteral("0"));
    p.balancaComunicacao = via;
    return p;
}

class Captura : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        antigo_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", tmp_.path().toLocal8Bit());
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        qputenv("XDG_RUNTIME_DIR", antigo_);
    }

    // Sends one frame and waits until the form has processed it.
    void Enviar(PseudoTerminal& pty, TCapturaBalanca& c, const QByteArray& quadro)
    {
        int antes = processadas_;
        ASSERT_TRUE(pty.write(quadro));
        ASSERT_TRUE(QTest::qWaitFor([&] { return processadas_ > antes; }, 5000));
        (void)c;
    }
    void Contar(TCapturaBalanca& c)
    {
        QObject::connect(&c, &TCapturaBalanca::leituraProcessada, [this] { ++processadas_; });
    }
    static QColor Cor(const QLabel* l) { return l->palette().color(QPalette::Active, QPalette::WindowText); }

    QTemporaryDir tmp_;
    QByteArray antigo_;
    PromptScript prompts_;
    int processadas_ = 0;
};

TEST_F(Captura, SerialReadingsShowLiveAndOnlyStableOnesBecomeNumero)
{
    PseudoTerminal pty;
    QWidget form;
    TCapturaBalanca c(TCapturaBalanca::Formulario::Pesagem, &form);
    Contar(c);
    TParametrizacaoPeriferico p = Toledo(QStringLiteral("S"));
    p.PortaComunicacao = pty.slave();
    c.DefinirParametrizacao(p);
    c.Numero = 55;
    c.ExibirFormularioPesagem(QVariant());
    EXPECT_TRUE(prompts_.records().isEmpty());
    EXPECT_TRUE(c.Porta().Connected());
    EXPECT_TRUE(c.pnlVisorPesagem()->isEnabled());
    EXPECT_EQ(c.Numero, 0);
    EXPECT_EQ(c.lblPesoBruto()->text(), QStringLiteral("Peso"));
    // No reading yet: no weight is on offer, and the display says so.
    EXPECT_EQ(c.Estado(), EstadoBalanca::SemComunicacao);
    EXPECT_EQ(c.lblEstadoBalanca()->text(), QStringLiteral("SEM COMUNICAÇÃO"));
    EXPECT_EQ(Cor(c.lblPesoBruto()), kCinza);

    Enviar(pty, c, Toledo(8150, true));
    EXPECT_EQ(c.lblPesoBruto()->text(), QStringLiteral("8.150"));
    EXPECT_EQ(Cor(c.lblPesoBruto()), kAmarelo);
    EXPECT_EQ(c.lblEstadoBalanca()->text(), QStringLiteral("EM MOVIMENTO"));
    EXPECT_EQ(c.Numero, 0);

    Enviar(pty, c, Toledo(18340, false));
    EXPECT_EQ(c.lblPesoBruto()->text(), QStringLiteral("18.340"));
    EXPECT_EQ(Cor(c.lblPesoBruto()), kVerde);
    EXPECT_EQ(c.lblEstadoBalanca()->text(), QStringLiteral("ESTÁVEL"));
    EXPECT_EQ(c.Numero, 18340);
    EXPECT_EQ(c.PesoAtual(), 18340);

    // Unstable after stable: yellow, and the weight that was stable is no longer on offer.
    Enviar(pty, c, Toledo(18000, true));
    EXPECT_EQ(c.lblPesoBruto()->text(), QStringLiteral("18.000"));
    EXPECT_EQ(Cor(c.lblPesoBruto()), kAmarelo);
    EXPECT_EQ(c.Numero, 0);
    EXPECT_EQ(c.PesoAtual(), std::nullopt);

    // Closing the weighing form closes the port without writing PORT.INI.
    c.FecharFormulario();
    EXPECT_FALSE(c.Porta().Connected());
    EXPECT_FALSE(QFile::exists(PastaTemporaria() + QStringLiteral("PORT.INI")));
}

TEST_F(Captura, OlderRoutineForSerialPacketsWhenTheRoutineIsNotGeneric)
{
    PseudoTerminal pty;
    QWidget form;
    TCapturaBalanca c(TCapturaBalanca::Formulario::Pesagem, &form);
    Contar(c);
    TParametrizacaoPeriferico p = Toledo(QStringLiteral("S"));
    p.TipoRotinaBalanca = QStringLiteral("A");
    p.PortaComunicacao = pty.slave();
    p.PosicoesInicioPeso = 4; // counted from the start character
    p.PosicoesInicioEstab = 2;
    p.MascaraStringPeso = QStringLiteral("###,##0 'kg'");
    p.UtilizaEstabilizacaoBalancao = 1;
    c.DefinirParametrizacao(p);
    c.ExibirFormularioPesagem(QVariant());

    Enviar(pty, c, Toledo(2500, true));
    EXPECT_EQ(c.lblPesoBruto()->text(), QStringLiteral("2.500 kg"));
    EXPECT_EQ(c.Numero, 0);
    Enviar(pty, c, Toledo(2500, false));
    EXPECT_EQ(c.Numero, 2500);
    EXPECT_EQ(Cor(c.lblPesoBruto()), kVerde);
    // A packet that yields no weight leaves the display as it was.
    Enviar(pty, c, QByteArray("\x02" "1 0------000000\r"));
    EXPECT_EQ(c.lblPesoBruto()->text(), QStringLiteral("2.500 kg"));
    EXPECT_EQ(c.objBalanca.PosicaoInicioPeso, 0); // the generic parser was never configured
}

TEST_F(Captura, TcpReadingsFramedWhateverTheSegmentation)
{
    QTcpServer servidor;
    ASSERT_TRUE(EscutarPortaBaixa(servidor));
    QWidget form;
    TCapturaBalanca c(TCapturaBalanca::Formulario::Pesagem, &form);
    Contar(c);
    TParametrizacaoPeriferico p = Toledo(QStringLiteral("I"));
    p.balancaIP = QStringLiteral("127.0.0.1");
    p.balancaIpPortaConfigurada = servidor.serverPort();
    p.balancaIpPorta = qint16(servidor.serverPort());
    c.DefinirParametrizacao(p);
    c.ExibirFormularioPesagem(QVariant());
    EXPECT_TRUE(prompts_.records().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.Cliente()->Active(); }, 3000));
    ASSERT_TRUE(servidor.hasPendingConnections() || servidor.waitForNewConnection(2000));
    QTcpSocket* indicador = servidor.nextPendingConnection();

    // One frame in three segments, then two frames (with checksum bytes) in one.
    const QByteArray a = Toledo(4200, false);
    for (const QByteArray& parte : {a.left(4), a.mid(4, 5), a.mid(9)}) {
        indicador->write(parte);
        indicador->flush();
        QTest::qWait(15);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return processadas_ == 1; }, 5000));
    EXPECT_EQ(c.Numero, 4200);
    // Both in one read: the last frame decides, in one processing.
    indicador->write(ComChecksum(Toledo(4300, true)) + ComChecksum(Toledo(4400, false)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return processadas_ == 2; }, 5000));
    EXPECT_EQ(c.lblPesoBruto()->text(), QStringLiteral("4.400"));
    EXPECT_EQ(c.Numero, 4400);

    // The indicator going away is not reported by a message: the display says it.
    indicador->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.Estado() == EstadoBalanca::SemComunicacao; }, 3000));
    EXPECT_EQ(c.Numero, 0);
    EXPECT_TRUE(prompts_.records().isEmpty());
    c.FecharFormulario();
    EXPECT_EQ(c.Cliente()->state(), QAbstractSocket::UnconnectedState);
}

TEST_F(Captura, TcpStationWithTheOlderRoutineNeverGivesAWeight)
{
    QTcpServer servidor;
    ASSERT_TRUE(EscutarPortaBaixa(servidor));
    QWidget form;
    TCapturaBalanca c(TCapturaBalanca::Formulario::Pesagem, &form);
    Contar(c);
    TParametrizacaoPeriferico p = Toledo(QStringLiteral("I"));
    p.TipoRotinaBalanca = QStringLiteral("A");
    p.balancaIP = QStringLiteral("127.0.0.1");
    p.balancaIpPortaConfigurada = servidor.serverPort();
    p.balancaIpPorta = qint16(servidor.serverPort());
    c.DefinirParametrizacao(p);
    c.ExibirFormularioPesagem(QVariant());
    ASSERT_TRUE(servidor.hasPendingConnections() || servidor.waitForNewConnection(2000));
    QTcpSocket* indicador = servidor.nextPendingConnection();
    indicador->write(Toledo(4200, false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return processadas_ == 1; }, 5000));
    // The unconfigured parser reads no weight field at all: nothing is shown, nothing offered.
    EXPECT_EQ(c.lblPesoBruto()->text(), QStringLiteral("Peso"));
    EXPECT_EQ(c.Numero, 0);
    EXPECT_NE(c.Estado(), EstadoBalanca::Estavel);
}

TEST_F(Captura, TcpPortOutOfRangeGivesOneWarningAndNoLink)
{
    QWidget form;
    TCapturaBalanca c(TCapturaBalanca::Formulario::Pesagem, &form);
    TParametrizacaoPeriferico p = Toledo(QStringLiteral("I"));
    p.balancaIP = QStringLiteral("127.0.0.1");
    p.balancaIpPortaConfigurada = 40001;
    c.DefinirParametrizacao(p);
    c.ExibirFormularioPesagem(QVariant());
    ASSERT_EQ(prompts_.records().size(), 1);
    EXPECT_TRUE(prompts_.records()[0].text.startsWith(QStringLiteral("Porta TCP da balança \"127.0.0.1:40001\"")));
    EXPECT_EQ(c.Cliente()->state(), QAbstractSocket::UnconnectedState);
}

TEST_F(Captura, PacingDropsOlderFramesAndLetsTheEventLoopRun)
{
    PseudoTerminal pty;
    QWidget form;
    TCapturaBalanca c(TCapturaBalanca::Formulario::Pesagem, &form);
    TParametrizacaoPeriferico p = Toledo(QStringLiteral("S"));
    p.PortaComunicacao = pty.slave();
    p.TempoEspera = 40;
    c.DefinirParametrizacao(p);
    c.ExibirFormularioPesagem(QVariant());

    QStringList mostrados;
    int eventosDuranteAEspera = 0;
    QObject::connect(&c, &TCapturaBalanca::leituraProcessada, [&] { mostrados << c.lblPesoBruto()->text(); });
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        if (c.LeiturasPendentes() > 0)
            ++eventosDuranteAEspera;
    });
    relogio.start(2);

    // Three frames in one read: the newest is the one shown, once; the older two are dropped.
    ASSERT_TRUE(pty.write(Toledo(1000, true) + Toledo(2000, true) + Toledo(3000, false)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mostrados.isEmpty(); }, 5000));
    QTest::qWait(150);
    EXPECT_EQ(mostrados, QStringList{"3.000"});
    EXPECT_EQ(c.Numero, 3000);
    EXPECT_GT(eventosDuranteAEspera, 0);
}

TEST_F(Captura, ItemFormReadsTheStationsLinkAndKeepsNumero)
{
    // A serial station: the item form opens the serial port (without probing other names).
    PseudoTerminal pty;
    QWidget form;
    TCapturaBalanca item(TCapturaBalanca::Formulario::Item, &form);
    Contar(item);
    TParametrizacaoPeriferico p = Toledo(QStringLiteral("S"));
    p.PortaComunicacao = pty.slave();
    item.DefinirParametrizacao(p);
    item.Numero = 700;
    item.ExibirFormularioItem(QVariant());
    EXPECT_TRUE(item.Porta().Connected());
    EXPECT_EQ(item.Numero, 700); // not reset when shown

    Enviar(pty, item, Toledo(900, false));
    EXPECT_EQ(item.Numero, 900);

    // Closing the item form writes PORT.INI.
    item.FecharFormulario();
    EXPECT_FALSE(item.Porta().Connected());
    EXPECT_TRUE(QFile::exists(PastaTemporaria() + QStringLiteral("PORT.INI")));

    // A TCP station: the item form connects to the indicator and reads it; no serial port opens.
    QTcpServer servidor;
    ASSERT_TRUE(EscutarPortaBaixa(servidor));
    TParametrizacaoPeriferico tcp = ToledoLoopback(QStringLiteral("0"), servidor.serverPort());
    tcp.PortaComunicacao = pty.slave();
    item.DefinirParametrizacao(tcp);
    item.ExibirFormularioItem(QVariant());
    ASSERT_TRUE(servidor.waitForNewConnection(3000));
    QTcpSocket* indicador = servidor.nextPendingConnection();
    EXPECT_FALSE(item.Porta().Connected());
    const int antes = processadas_;
    indicador->write(Toledo(1250, false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return processadas_ > antes; }, 5000));
    EXPECT_EQ(item.PesoAtual(), 1250);
    EXPECT_EQ(item.lblEstadoBalanca()->text(), QStringLiteral("ESTÁVEL"));
    item.FecharFormulario();
    EXPECT_EQ(item.Cliente()->state(), QAbstractSocket::UnconnectedState);

    // No port configured: nothing opens, nothing is said.
    p.PortaComunicacao.clear();
    item.DefinirParametrizacao(p);
    item.ExibirFormularioItem(QVariant());
    EXPECT_FALSE(item.Porta().Connected());
    EXPECT_TRUE(prompts_.records().isEmpty());
}

TEST_F(Captura, ItemDialogTakesAndGivesBackTheSerialPort)
{
    PseudoTerminal pty;
    QWidget form;
    TCapturaBalanca detalhe(TCapturaBalanca::Formulario::Pesagem, &form);
    TParametrizacaoPeriferico p = Toledo(QStringLiteral("S"));
    p.PortaComunicacao = pty.slave();
    detalhe.DefinirParametrizacao(p);
    detalhe.ExibirFormularioPesagem(QVariant());
    ASSERT_TRUE(detalhe.Porta().Connected());

    detalhe.AntesDoFormularioItem();
    EXPECT_FALSE(detalhe.Porta().Connected());
    TCapturaBalanca item(TCapturaBalanca::Formulario::Item, &form);
    item.DefinirParametrizacao(p);
    item.ExibirFormularioItem(detalhe.arquivo_balancao);
    EXPECT_TRUE(item.Porta().Connected());
    item.FecharFormulario();
    detalhe.DepoisDoFormularioItem();
    EXPECT_TRUE(detalhe.Porta().Connected());
    EXPECT_TRUE(prompts_.records().isEmpty());
}

// ---------------------------------------------------------------- weight file

TEST_F(Captura, WeightFileModeOpensNoLinkGreysTheDisplayAndIsConsumedByEachCapture)
{
    PseudoTerminal pty;
    QWidget form;
    TCapturaBalanca c(TCapturaBalanca::Formulario::Pesagem, &form);
    TParametrizacaoPeriferico p = Toledo(QStringLiteral("S"));
    p.PortaComunicacao = pty.slave();
    c.DefinirParametrizacao(p);
    const QString arquivo = tmp_.filePath(QStringLiteral("peso.txt"));
    c.ExibirFormularioPesagem(arquivo);
    EXPECT_FALSE(c.Porta().Connected());
    EXPECT_FALSE(c.pnlVisorPesagem()->isEnabled());
    EXPECT_FALSE(c.Label21()->isEnabled());
    EXPECT_FALSE(c.lblPesoBruto()->isEnabled());

    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ABC 012345\r\n999999\r\n");
    f.close();
    EXPECT_EQ(c.LerPesoArquivo(), std::optional<double>(1234));
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_TRUE(prompts_.records().isEmpty());

    EXPECT_THROW(c.LerPesoArquivo(), Abort);
    ASSERT_EQ(prompts_.records().size(), 1);
    EXPECT_EQ(prompts_.records()[0].icon, PromptIcon::Warning);
    EXPECT_EQ(prompts_.records()[0].text,
              QStringLiteral("Arquivo ") + arquivo +
                  QStringLiteral(" não encontrado! Verifique se o nome do arquivo está correto nas "
                                 "Configurações do Sistema! "));

    // After an item weighing the link is opened even in weight-file mode.
    c.AntesDoFormularioItem();
    c.DepoisDoFormularioItem();
    EXPECT_TRUE(c.Porta().Connected());
    c.FecharFormulario(); // weight-file mode: the link stays open
    EXPECT_TRUE(c.Porta().Connected());
}

// A file that is no weight on the scale now: refused with its reason, deleted, nothing taken;
// the next file written is read.
TEST_F(Captura, WeightFileThatIsNoWeightNowIsRefusedWithItsReason)
{
    const QString arquivo = tmp_.filePath(QStringLiteral("peso.txt"));
    const QString inicio = QStringLiteral("O arquivo de peso ") + arquivo;
    const QString fim = QStringLiteral(" Nenhum peso foi registrado.");
    const struct {
        const char* nome;
        QByteArray conteudo;
        qint64 idadeSegundos;
        int idadeMaxima;
        QString mensagem;
    } casos[] = {
        {"two_days_old", "018000\n", 2 * 86400, IdadeMaximaArquivoPesoPadrao,
         inicio + " foi gravado há 2 dias, mais do que os 5 minutos aceitos pela configuração da estação "
                  "(padrão: 5 minutos)." + fim},
        {"older_than_the_station_allows", "018000\n", 150, 60,
         inicio + " foi gravado há 2 minutos, mais do que os 60 segundos aceitos pela configuração da estação "
                  "(padrão: 5 minutos)." + fim},
        {"negative", "-31450\n", 0, IdadeMaximaArquivoPesoPadrao,
         inicio + " contém um peso negativo (-31450 kg)." + fim},
        {"garbage_line", "XYZ123456" + QByteArray(4000, '7') + "\n", 0, IdadeMaximaArquivoPesoPadrao,
         inicio + " não contém um peso legível (\"XYZ123456" + QString(31, u'7') + "…\")." + fim},
        {"letters", "PESO??\n", 0, IdadeMaximaArquivoPesoPadrao,
         inicio + " não contém um peso legível (\"PESO??\")." + fim},
        {"empty", "", 0, IdadeMaximaArquivoPesoPadrao, inicio + " não contém um peso legível (\"\")." + fim},
    };
    for (const auto& c : casos) {
        prompts_.clear();
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.conteudo);
        f.close();
        if (c.idadeSegundos > 0) {
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-c.idadeSegundos),
                                      QFileDevice::FileModificationTime));
            f.close();
        }
        EXPECT_THROW(LerPesoArquivo(arquivo, c.idadeMaxima), Abort) << c.nome;
        ASSERT_EQ(prompts_.records().size(), 1) << c.nome;
        EXPECT_EQ(prompts_.records()[0].icon, PromptIcon::Warning) << c.nome;
        EXPECT_EQ(prompts_.records()[0].text, c.mensagem) << c.nome;
        EXPECT_FALSE(QFile::exists(arquivo)) << c.nome;
    }
    // A file just written, within the limit: read.
    prompts_.clear();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("018000\n");
    f.close();
    EXPECT_EQ(LerPesoArquivo(arquivo, 60), std::optional<double>(18000));
    EXPECT_TRUE(prompts_.records().isEmpty());
}

TEST(ArquivoPeso, LineLayouts)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const struct {
        const char* linha;
        std::optional<double> peso;
    } casos[] = {
        {"12345     ", 12345},     // trimmed to 5: the first 6
        {"ABC 012345", 1234},      // longer than 8: 6 from position 4
        {"  001500  ", 1500},
        {"12,5", 12.5},            // the workstation's decimal separator
        {"123456789", 456789},
        {"12345678", 123456},
        {"ABCDEF", std::nullopt},
        {"", std::nullopt},
        {"12.5", std::nullopt},
        {"-31450", -31450},                              // read as it is, for the caller to refuse
        {"ABC012345                        9", std::nullopt}, // longer than any weight line
    };
    for (const auto& c : casos)
        EXPECT_EQ(PesoDaLinhaArquivo(QString::fromLatin1(c.linha)), c.peso) << c.linha;
    QLocale::setDefault(QLocale::c());
}

} // namespace

// Only a small regular file is read and consumed: a link (to a file of the operator's
// choosing), a folder or a large file is left where it is, with a message.
TEST_F(Captura, WeightFileThatIsNoSmallRegularFileIsNeitherReadNorDeleted)
{
    const QString alvo = tmp_.filePath(QStringLiteral("documento.txt"));
    QFile f(alvo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("012345\n");
    f.close();
    const QString link = tmp_.filePath(QStringLiteral("peso-link.txt"));
    ASSERT_TRUE(QFile::link(alvo, link));
    const QString pasta = tmp_.filePath(QStringLiteral("pasta"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    const QString grande = tmp_.filePath(QStringLiteral("grande.txt"));
    QFile g(grande);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(QByteArray(TamanhoMaximoArquivoPeso + 1, '1'));
    g.close();

    for (const QString& caminho : {link, pasta, grande}) {
        prompts_.clear();
        EXPECT_THROW(LerPesoArquivo(caminho), Abort) << caminho.toStdString();
        ASSERT_EQ(prompts_.records().size(), 1);
        EXPECT_EQ(prompts_.records()[0].icon, PromptIcon::Warning);
        EXPECT_TRUE(prompts_.records()[0].text.contains(QStringLiteral("o arquivo não foi apagado")));
        EXPECT_TRUE(QFileInfo::exists(caminho)) << caminho.toStdString();
    }
    EXPECT_TRUE(QFile::exists(alvo));

    // At the limit it is still a weight file.
    ASSERT_TRUE(g.open(QIODevice::WriteOnly | QIODevice::Truncate));
    g.write("012345\n" + QByteArray(TamanhoMaximoArquivoPeso - 7, ' '));
    g.close();
    EXPECT_EQ(LerPesoArquivo(grande), std::optional<double>(12345));
    EXPECT_FALSE(QFile::exists(grande));
}
