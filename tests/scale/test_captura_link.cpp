// What the live capture offers when the link is not what it should be, on a real
// pseudo-terminal and a loopback socket: an indicator that dies or goes silent, its return,
// damaged frames after motion, Toledo checksums, the pacing queue and the item dialog's
// hand-over. The weight on offer (PesoAtual) is only ever the weight stable on the scale now.
#include "pty.h"

#include "framework/forms/prompt.h"
#include "scale/capturabalanca.h"
#include "scale/checksumtoledo.h"
#include "scale/configurarporta.h"
#include "support/porta.h"
#include "support/toledo.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

namespace {

const QColor kCinza(128, 128, 128);

class CapturaLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        antigo_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", tmp_.path().toLocal8Bit());
        QObject::connect(&c, &TCapturaBalanca::leituraProcessada, [this] { ++processadas_; });
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        qputenv("XDG_RUNTIME_DIR", antigo_);
    }

    TParametrizacaoPeriferico Serial(const QString& porta)
    {
        TParametrizacaoPeriferico p = ToledoGenerico(QStringLiteral("0"));
        p.balancaComunicacao = QStringLiteral("S");
        p.PortaComunicacao = porta;
        p.TempoSemLeitura = 400;
        return p;
    }
    void Abrir(const TParametrizacaoPeriferico& p)
    {
        c.DefinirParametrizacao(p);
        c.ExibirFormularioPesagem(QVariant());
    }
    // Writes and waits until the capture has processed `quantas` more readings.
    void Enviar(PseudoTerminal& pty, const QByteArray& dados, int quantas = 1)
    {
        const int alvo = processadas_ + quantas;
        ASSERT_TRUE(pty.write(dados));
        ASSERT_TRUE(QTest::qWaitFor([&] { return processadas_ >= alvo; }, 5000));
    }
    // Writes a stable frame every 50 ms until it is on offer (the line may be reopening).
    bool OferecerAte(PseudoTerminal& pty, int peso, int ms)
    {
        return QTest::qWaitFor([&] {
            pty.write(QuadroToledo(peso, false));
            QTest::qWait(50);
            return c.PesoAtual() == peso;
        }, ms);
    }
    bool EsperarEstado(EstadoBalanca estado, int ms = 3000)
    {
        return QTest::qWaitFor([&] { return c.Estado() == estado; }, ms);
    }

    QTemporaryDir tmp_;
    QByteArray antigo_;
    PromptScript prompts_;
    QWidget form_;
    TCapturaBalanca c{TCapturaBalanca::Formulario::Pesagem, &form_};
    int processadas_ = 0;
};

bool Escutar(QTcpServer& servidor, quint16 porta = 0)
{
    if (porta)
        return servidor.listen(QHostAddress::LocalHost, porta);
    return EscutarPortaBaixa(servidor);
}

QTcpSocket* Aceitar(QTcpServer& servidor, int ms = 6000)
{
    // The event loop runs meanwhile: the capture connects from its own timers.
    if (!QTest::qWaitFor([&] { return servidor.hasPendingConnections(); }, ms))
        return nullptr;
    return servidor.nextPendingConnection();
}

TEST_F(CapturaLink, KilledTcpIndicatorGoesOutOfCommunicationAndIsReconnected)
{
    auto servidor = std::make_unique<QTcpServer>();
    ASSERT_TRUE(Escutar(*servidor));
    const quint16 porta = servidor->serverPort();
    TParametrizacaoPeriferico p = ToledoLoopback(QStringLiteral("0"), porta);
    p.TempoSemLeitura = 400;
    Abrir(p);
    QTcpSocket* indicador = Aceitar(*servidor);
    ASSERT_NE(indicador, nullptr);
    indicador->write(QuadroToledo(35000, false));
    ASSERT_TRUE(EsperarEstado(EstadoBalanca::Estavel));
    EXPECT_EQ(c.PesoAtual(), 35000);

    // The indicator dies: its connection drops and its port closes.
    servidor.reset();
    ASSERT_TRUE(EsperarEstado(EstadoBalanca::SemComunicacao, p.TempoSemLeitura + 500));
    EXPECT_EQ(c.Numero, 0);
    EXPECT_EQ(c.PesoAtual(), std::nullopt);
    EXPECT_EQ(c.lblEstadoBalanca()->text(), QStringLiteral("SEM COMUNICAÇÃO"));
    EXPECT_EQ(c.lblPesoBruto()->palette().color(QPalette::Active, QPalette::WindowText), kCinza);
    QTest::qWait(600); // attempts fail while nobody listens
    EXPECT_EQ(c.Estado(), EstadoBalanca::SemComunicacao);

    // It comes back on the same port: the open form connects again by itself.
    QTcpServer devolta;
    ASSERT_TRUE(Escutar(devolta, porta));
    QTcpSocket* novo = Aceitar(devolta, TCapturaBalanca::kReligarMaximoMs + 2000);
    ASSERT_NE(novo, nullptr);
    novo->write(QuadroToledo(36000, false));
    ASSERT_TRUE(EsperarEstado(EstadoBalanca::Estavel));
    EXPECT_EQ(c.PesoAtual(), 36000);

    // Connected but silent: stale after the period, dropped and connected again.
    ASSERT_TRUE(EsperarEstado(EstadoBalanca::SemComunicacao, p.TempoSemLeitura + 500));
    EXPECT_EQ(c.PesoAtual(), std::nullopt);
    EXPECT_NE(Aceitar(devolta), nullptr);
    EXPECT_TRUE(prompts_.records().isEmpty());
    c.FecharFormulario();
}

TEST_F(CapturaLink, SerialIndicatorSilentOrGoneGoesOutOfCommunicationAndComesBack)
{
    // The configured name is a link, as a device name stays while the adapter behind changes.
    const QString nome = QDir(tmp_.path()).filePath(QStringLiteral("ttyBALANCA"));
    auto pty = std::make_unique<PseudoTerminal>();
    ASSERT_TRUE(pty->ok());
    ASSERT_TRUE(QFile::link(pty->slave(), nome));
    Abrir(Serial(nome));
    ASSERT_TRUE(c.Porta().Connected());
    Enviar(*pty, QuadroToledo(20000, false));
    EXPECT_EQ(c.PesoAtual(), 20000);

    // Silent: no reading for the staleness period.
    ASSERT_TRUE(EsperarEstado(EstadoBalanca::SemComunicacao, 1500));
    EXPECT_EQ(c.Numero, 0);
    EXPECT_EQ(c.PesoAtual(), std::nullopt);
    EXPECT_TRUE(OferecerAte(*pty, 20010, 3000)); // the line is opened again; readings resume

    // Gone: the device disappears under the open port; a new one takes its name.
    pty.reset();
    ASSERT_TRUE(EsperarEstado(EstadoBalanca::SemComunicacao, 1500));
    EXPECT_EQ(c.PesoAtual(), std::nullopt);
    auto outro = std::make_unique<PseudoTerminal>();
    ASSERT_TRUE(outro->ok());
    QFile::remove(nome);
    ASSERT_TRUE(QFile::link(outro->slave(), nome));
    EXPECT_TRUE(OferecerAte(*outro, 21000, TCapturaBalanca::kReligarMaximoMs + 3000));
    EXPECT_TRUE(prompts_.records().isEmpty());
    c.FecharFormulario();
}

// Frames whose status byte says stable (SWB '0') but whose weight field is damaged.
struct QuadroDanificado {
    const char* nome;
    QByteArray quadro;
};

TEST_F(CapturaLink, DamagedFramesAfterMotionNeverBecomeNumero)
{
    PseudoTerminal pty;
    Abrir(Serial(pty.slave()));
    const QuadroDanificado casos[] = {
        {"bad_digit", QByteArray("\x02" "10003I000000000\r")},
        {"cut_frame", QByteArray("\x02" "1000310\r")},
        {"negative", QByteArray("\x02" "100-31000000000\r")},
        {"blank", QByteArray("\x02" "100      000000\r")},
    };
    for (const QuadroDanificado& caso : casos) {
        Enviar(pty, QuadroToledo(31000, true));
        Enviar(pty, caso.quadro);
        EXPECT_EQ(c.Numero, 0) << caso.nome;
        EXPECT_EQ(c.PesoAtual(), std::nullopt) << caso.nome;
        EXPECT_EQ(c.lblPesoBruto()->text(), QStringLiteral("31.000")) << caso.nome;
        EXPECT_EQ(c.Estado(), EstadoBalanca::EmMovimento) << caso.nome;
        // Nor after a stable reading: the damaged frame withdraws it.
        Enviar(pty, QuadroToledo(31000, false));
        EXPECT_EQ(c.PesoAtual(), 31000) << caso.nome;
        Enviar(pty, caso.quadro);
        EXPECT_EQ(c.PesoAtual(), std::nullopt) << caso.nome;
    }
}

// A Toledo frame whose status says stable and whose weight field reads `peso`, stretched by
// `enchimento` digits where the tare stands: what a damaged or foreign line may send.
QByteArray QuadroLongo(int peso, int enchimento)
{
    return QByteArray("\x02" "100") + QByteArray::number(peso).rightJustified(6, '0') +
           QByteArray(enchimento, '0') + "\r";
}

// One indicator, reached over a pseudo-terminal or a loopback socket.
class Linha {
public:
    virtual ~Linha() = default;
    virtual bool Escrever(const QByteArray& dados) = 0;
};

class LinhaSerial : public Linha {
public:
    PseudoTerminal pty;
    bool Escrever(const QByteArray& dados) override { return pty.write(dados); }
};

class LinhaTcp : public Linha {
public:
    QTcpServer servidor;
    QTcpSocket* indicador = nullptr;
    bool Escrever(const QByteArray& dados) override
    {
        return indicador && indicador->write(dados) == dados.size() && indicador->flush();
    }
};

class CapturaLinha : public CapturaLink, public ::testing::WithParamInterface<const char*> {
protected:
    // Opens the form on the line of this parameter, TempoEspera `espera`.
    std::unique_ptr<Linha> AbrirLinha(int espera = 0, bool exigeChecksum = false)
    {
        if (QByteArray(GetParam()) == "serial") {
            auto l = std::make_unique<LinhaSerial>();
            TParametrizacaoPeriferico p = Serial(l->pty.slave());
            p.TempoEspera = espera;
            p.ExigeChecksum = exigeChecksum;
            Abrir(p);
            return l;
        }
        auto l = std::make_unique<LinhaTcp>();
        if (!Escutar(l->servidor))
            return nullptr;
        TParametrizacaoPeriferico p = ToledoLoopback(QStringLiteral("0"), l->servidor.serverPort());
        p.TempoEspera = espera;
        p.ExigeChecksum = exigeChecksum;
        Abrir(p);
        l->indicador = Aceitar(l->servidor);
        if (!l->indicador)
            return nullptr;
        return l;
    }
    // Writes and waits until the capture has processed a reading.
    void Mandar(Linha& l, const QByteArray& dados)
    {
        const int alvo = processadas_ + 1;
        ASSERT_TRUE(l.Escrever(dados));
        ASSERT_TRUE(QTest::qWaitFor([&] { return processadas_ >= alvo; }, 5000));
    }
};

TEST_P(CapturaLinha, OverlongFrameIsNeverAWeight)
{
    std::unique_ptr<Linha> l = AbrirLinha();
    ASSERT_TRUE(l);
    const qsizetype maximo = TamanhoMaximoQuadro(c.Parametrizacao());
    // 5 kB whose weight field reads 777777 with a stable status, after a stable reading; then
    // the longest frame the layout holds, and one byte more.
    Mandar(*l, QuadroToledo(30000, false));
    ASSERT_EQ(c.PesoAtual(), 30000);
    Mandar(*l, QuadroLongo(777777, 5000));
    EXPECT_EQ(c.PesoAtual(), std::nullopt);
    EXPECT_EQ(c.Numero, 0);
    EXPECT_NE(c.lblPesoBruto()->text(), QStringLiteral("777.777"));
    const QByteArray noLimite = QuadroLongo(31000, int(maximo - QuadroLongo(0, 0).size()));
    ASSERT_EQ(noLimite.size(), maximo);
    Mandar(*l, noLimite);
    EXPECT_EQ(c.PesoAtual(), 31000);
    Mandar(*l, QuadroLongo(777777, int(maximo - QuadroLongo(0, 0).size() + 1)));
    EXPECT_EQ(c.PesoAtual(), std::nullopt);
    // Split over many reads, as a slow line delivers it: still no weight, and the next frame reads.
    QByteArray longo = QuadroLongo(777777, 2000);
    for (qsizetype i = 0; i < longo.size(); i += 100) {
        ASSERT_TRUE(l->Escrever(longo.mid(i, 100)));
        QTest::qWait(1);
        EXPECT_NE(c.PesoAtual(), 777777);
    }
    Mandar(*l, QuadroToledo(32000, false));
    EXPECT_EQ(c.PesoAtual(), 32000);
    EXPECT_TRUE(prompts_.records().isEmpty());
}

TEST_P(CapturaLinha, BurstEndingInMotionLeavesMotion)
{
    std::unique_ptr<Linha> l = AbrirLinha();
    ASSERT_TRUE(l);
    // One read: a stable 30 000, then the truck moving at 35 000 for 50 frames.
    QByteArray rajada = QuadroToledo(30000, false);
    for (int i = 0; i < 50; ++i)
        rajada += QuadroToledo(35000, true);
    QList<double> oferecidos;
    QObject::connect(&c, &TCapturaBalanca::leituraProcessada, [&] { oferecidos << c.PesoAtual().value_or(0); });
    ASSERT_TRUE(l->Escrever(rajada));
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.lblPesoBruto()->text() == QStringLiteral("35.000"); }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(c.PesoAtual(), std::nullopt);
    EXPECT_EQ(c.Estado(), EstadoBalanca::EmMovimento);
    EXPECT_FALSE(oferecidos.contains(30000)); // never offered, not even for a moment
    // And the other way round: the burst's last frame, stable, is what is offered.
    Mandar(*l, QuadroToledo(35000, true) + QuadroToledo(34000, true) + QuadroToledo(34500, false));
    EXPECT_EQ(c.PesoAtual(), 34500);
}

TEST_P(CapturaLinha, NoiseNeverSwitchesChecksumOnAndLosesOnlyTheNoisyFrame)
{
    std::unique_ptr<Linha> l = AbrirLinha();
    ASSERT_TRUE(l);
    // A stray byte after a CR, then random bytes: the noisy frames are lost...
    Mandar(*l, QuadroToledo(20000, false) + "K");
    EXPECT_EQ(c.PesoAtual(), std::nullopt);
    Mandar(*l, QuadroToledo(20000, false));
    EXPECT_EQ(c.PesoAtual(), 20000);
    QByteArray ruido;
    quint32 semente = 12345;
    for (int i = 0; i < 3000; ++i) {
        semente = semente * 1103515245u + 12345u;
        ruido += char(semente >> 16);
    }
    ASSERT_TRUE(l->Escrever(ruido));
    QTest::qWait(100);
    // ...and every valid frame after them is read, for as long as the line runs.
    for (int peso = 21000; peso < 21010; ++peso) {
        Mandar(*l, QuadroToledo(peso, false) + char(peso % 2 ? 0x7F : 0x11));
        Mandar(*l, QuadroToledo(peso, false));
        EXPECT_EQ(c.PesoAtual(), peso);
    }
    EXPECT_FALSE(c.Checksum().Reconhecido());
    EXPECT_TRUE(prompts_.records().isEmpty());
}

TEST_P(CapturaLinha, ChecksumLineRecognisedByItsFramesKeepsItsProtection)
{
    std::unique_ptr<Linha> l = AbrirLinha();
    ASSERT_TRUE(l);
    Mandar(*l, ComChecksum(QuadroToledo(20000, false)));
    EXPECT_EQ(c.PesoAtual(), 20000);
    EXPECT_FALSE(c.Checksum().Reconhecido());
    for (int i = 1; i < TChecksumLinha::kQuadrosParaReconhecer; ++i)
        Mandar(*l, ComChecksum(QuadroToledo(20000 + i, false)));
    EXPECT_TRUE(c.Checksum().Reconhecido());

    // One digit changed on the way: the checksum no longer adds up.
    QByteArray ruim = ComChecksum(QuadroToledo(25000, false));
    ruim[7] = '9';
    Mandar(*l, ruim);
    EXPECT_EQ(c.PesoAtual(), std::nullopt);
    Mandar(*l, ComChecksum(QuadroToledo(25000, false)));
    EXPECT_EQ(c.PesoAtual(), 25000);
    // A frame that lost its check byte is no reading either.
    Mandar(*l, QuadroToledo(26000, false) + ComChecksum(QuadroToledo(27000, true)));
    EXPECT_EQ(c.lblPesoBruto()->text(), QStringLiteral("27.000"));
    Mandar(*l, QuadroToledo(26000, false) + QuadroToledo(26000, false).left(1));
    EXPECT_EQ(c.PesoAtual(), std::nullopt);
    EXPECT_NE(c.lblPesoBruto()->text(), QStringLiteral("26.000"));
}

TEST_P(CapturaLinha, ChecksumRequiredByTheStationFromTheFirstFrame)
{
    std::unique_ptr<Linha> l = AbrirLinha(0, true);
    ASSERT_TRUE(l);
    EXPECT_TRUE(c.Checksum().Reconhecido());
    Mandar(*l, QuadroToledo(20000, false) + QuadroToledo(20000, false).left(1));
    EXPECT_EQ(c.PesoAtual(), std::nullopt);
    // The start already waiting, the rest of a frame without a check byte, then a frame with one.
    Mandar(*l, QuadroToledo(20000, false).mid(1) + ComChecksum(QuadroToledo(21000, false)));
    EXPECT_EQ(c.PesoAtual(), 21000);
    // Required means for good: frames without check bytes never teach it otherwise.
    for (int i = 0; i < 2 * TChecksumLinha::kQuadrosParaReconhecer; ++i)
        Mandar(*l, QuadroToledo(22000, false) + QuadroToledo(22000, false).left(1));
    EXPECT_EQ(c.PesoAtual(), std::nullopt);
}

TEST_P(CapturaLinha, FastIndicatorWithPacingNeverLagsBeyondOnePeriod)
{
    // 50 frames a second, TempoEspera 100 ms: each frame carries its own number as its weight.
    const int espera = 100;
    std::unique_ptr<Linha> l = AbrirLinha(espera);
    ASSERT_TRUE(l);
    int enviado = 0;
    int piorAtraso = 0;
    int processadas = 0;
    QObject::connect(&c, &TCapturaBalanca::leituraProcessada, [&] {
        ++processadas;
        const int mostrado = c.lblPesoBruto()->text().remove(u'.').toInt();
        piorAtraso = qMax(piorAtraso, enviado - mostrado);
    });
    QTimer indicador;
    indicador.setTimerType(Qt::PreciseTimer);
    QObject::connect(&indicador, &QTimer::timeout, [&] {
        ++enviado;
        l->Escrever(QuadroToledo(enviado, enviado > 100));
    });
    indicador.start(20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return enviado >= 150; }, 10000));
    indicador.stop();
    // The truck left at frame 101: once the frames in flight are read, nothing is offered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.LeiturasPendentes() == 0 && processadas > 0; }, 2000));
    QTest::qWait(2 * espera);
    EXPECT_EQ(c.PesoAtual(), std::nullopt);
    EXPECT_EQ(c.lblPesoBruto()->text().remove(u'.').toInt(), enviado);
    // Frames are dropped, never queued: what is shown is at most the frames of one period old
    // (a queue would fall further behind with every frame: 5 in, 1 out per period).
    EXPECT_LE(piorAtraso, espera / 20 + 3);
    EXPECT_LT(processadas, enviado);
}

INSTANTIATE_TEST_SUITE_P(Linhas, CapturaLinha, ::testing::Values("serial", "tcp"),
                         [](const auto& i) { return std::string(i.param); });

TEST_F(CapturaLink, ItemDialogHandOverClearsFramerAndQueue)
{
    PseudoTerminal pty;
    TParametrizacaoPeriferico p = Serial(pty.slave());
    p.TempoEspera = 200;
    Abrir(p);
    Enviar(pty, QuadroToledo(12000, false));
    const QByteArray quadro = QuadroToledo(15000, false);
    // Half a frame in the framer and a whole one waiting for its turn.
    ASSERT_TRUE(pty.write(QuadroToledo(13000, true) + quadro.left(9)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.LeiturasPendentes() == 1; }, 3000));
    ASSERT_FALSE(c.Pacotes().Framer().Pendente().isEmpty());

    c.AntesDoFormularioItem();
    EXPECT_EQ(c.LeiturasPendentes(), 0);
    EXPECT_TRUE(c.Pacotes().Framer().Pendente().isEmpty());
    EXPECT_EQ(c.PesoAtual(), std::nullopt);
    EXPECT_EQ(c.Estado(), EstadoBalanca::SemComunicacao);

    c.DepoisDoFormularioItem();
    // The rest of the cut frame is no reading; the next whole one is.
    const int antes = processadas_;
    Enviar(pty, quadro.mid(9) + QuadroToledo(16000, false));
    EXPECT_EQ(processadas_, antes + 1);
    EXPECT_EQ(c.PesoAtual(), 16000);
}

TEST_F(CapturaLink, PortSetUpStartsAfreshOnTheReopenedPort)
{
    PseudoTerminal pty;
    TParametrizacaoPeriferico p = Serial(pty.slave());
    p.TempoEspera = 200;
    Abrir(p);
    Enviar(pty, QuadroToledo(12000, false));
    ASSERT_TRUE(pty.write(QuadroToledo(13000, false) + QuadroToledo(15000, false).left(9)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.LeiturasPendentes() == 1; }, 3000));

    // "&Configurar" with the dialog confirmed as it stands: the port is closed and reopened.
    bool dialogo = false;
    c.ConfigurarPorta([&](ComPort& porta) { ConfigurarPortaBalanca(porta, p, [&](ComPort&) { dialogo = true; }); });
    EXPECT_TRUE(dialogo);
    EXPECT_TRUE(c.Porta().Connected());
    EXPECT_EQ(c.LeiturasPendentes(), 0);
    EXPECT_TRUE(c.Pacotes().Framer().Pendente().isEmpty());
    EXPECT_EQ(c.PesoAtual(), std::nullopt);
    Enviar(pty, QuadroToledo(16000, false));
    EXPECT_EQ(c.PesoAtual(), 16000);
}

} // namespace
