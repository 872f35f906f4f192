// What the live capture offers when the link is not what it should be, on a real
// pseudo-terminal and a loopback socket: an indicator that dies or goes silent, its return,
// damaged frames after motion, Toledo checksums, the pacing queue and the item dialog's
// hand-over. The weight on offer (PesoAtual) is only ever the weight stable on the scale now.
#include "pty.h"

#include "framework/forms/prompt.h"
#include "scale/capturabalanca.h"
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

TEST_F(CapturaLink, ToledoChecksumVerifiedAndABadFrameDiscarded)
{
    PseudoTerminal pty;
    Abrir(Serial(pty.slave()));
    Enviar(pty, ComChecksum(QuadroToledo(20000, false)));
    EXPECT_EQ(c.PesoAtual(), 20000);

    // One digit changed on the way: the checksum no longer adds up.
    QByteArray ruim = ComChecksum(QuadroToledo(20000, false));
    ruim[7] = '5';
    Enviar(pty, ruim);
    EXPECT_EQ(c.PesoAtual(), std::nullopt);
    EXPECT_EQ(c.lblPesoBruto()->text(), QStringLiteral("20.000"));

    Enviar(pty, ComChecksum(QuadroToledo(25000, false)));
    EXPECT_EQ(c.PesoAtual(), 25000);
    // This indicator sends checksums: a frame without one is no reading either.
    QList<double> oferecidos;
    QObject::connect(&c, &TCapturaBalanca::leituraProcessada, [&] { oferecidos << c.Numero; });
    Enviar(pty, QuadroToledo(26000, false) + ComChecksum(QuadroToledo(27000, true)), 2);
    EXPECT_EQ(oferecidos, (QList<double>{0, 0}));
    EXPECT_EQ(c.lblPesoBruto()->text(), QStringLiteral("27.000"));
}

TEST_F(CapturaLink, PacingQueueNeverOutlivesAStableClear)
{
    PseudoTerminal pty;
    TParametrizacaoPeriferico p = Serial(pty.slave());
    p.TempoEspera = 50;
    Abrir(p);

    // A burst: the truck's stable weight many times, then the scale empty and moving.
    QByteArray rajada;
    for (int i = 0; i < 20; ++i)
        rajada += QuadroToledo(8000, false);
    rajada += QuadroToledo(0, true);
    ASSERT_TRUE(pty.write(rajada));
    ASSERT_TRUE(QTest::qWaitFor([&] { return processadas_ == 1; }, 5000));
    EXPECT_EQ(c.Numero, 8000);
    // The stable reading cleared what queued behind it: nothing else is processed...
    EXPECT_EQ(c.LeiturasPendentes(), 0);
    QTest::qWait(300);
    EXPECT_EQ(processadas_, 1);
    // ...and the next reading to arrive decides, in one pacing step.
    Enviar(pty, QuadroToledo(0, true));
    EXPECT_EQ(c.Numero, 0);
    EXPECT_EQ(c.PesoAtual(), std::nullopt);
}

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
