// The indicator simulator: its reading strings read back by the module's own parsers, the
// truck scenario, the commands, and the program itself serving a weighing form over TCP
// and over its pseudo-terminal.
#include "framework/forms/prompt.h"
#include "scale/balanca.h"
#include "scale/capturabalanca.h"
#include "scale/carregarperiferico.h"
#include "scale/simulador.h"
#include "support/porta.h"
#include "support/testdb.h"

#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>
#include "support/toledo.h"

#include <gtest/gtest.h>

namespace {

// The generic parser configured as the demo station reads the simulator.
TBalanca ParserDemo(const QString& caracterEstavel)
{
    // Positions count from 1. In STX, "*", " ", " ", "012340" the third character is the status
    // that tells stability, and the weight takes characters 5 to 10.
    TBalanca b;
    b.PosicaoInicioPeso = 5;
    b.TamanhoPeso = 6;
    b.UtilizaEstabilizacaoBalanca = 1;
    b.PosicaoCaracterEstabilizacao = 3;
    b.CaracterPesoEstavel = caracterEstavel;
    return b;
}

TEST(SimuladorFormato, ToledoFrames)
{
    FormatoLeitura f;
    // Seventeen bytes: STX, three status words, six digits of weight, six of tare, CR. 12340 is
    // sent as 012340 and the missing tare as 000000.
    EXPECT_EQ(MontarLeitura(f, 12340, true), QByteArray("\x02*  012340000000\r"));
    // Motion sets bit 0x08 of the second status word, which turns the space (0x20) into "("
    // (0x28).
    EXPECT_EQ(MontarLeitura(f, 12340, false, 500), QByteArray("\x02*( 012340000500\r"));
    // Index 2 counts from 0 and is the byte the parser calls position 3. 0x22 is the space plus
    // bit 0x02.
    EXPECT_EQ(MontarLeitura(f, -20, true)[2], char(0x22)); // sign bit
    // Seven digits do not fit in six. The field is filled with nines, since cutting 1234567 down
    // would leave a believable weight.
    EXPECT_EQ(MontarLeitura(f, 1234567, true).mid(4, 6), QByteArray("999999"));
    EXPECT_EQ(MontarLeitura(f, 1234567, true)[2], char(0x24)); // out of range
    // The options set on f add up from here to the end of the test. This one adds 0x10 to the
    // status word, so a stable reading shows "0" (0x30) and one in motion "8" (0x38).
    f.bitKg = true;
    EXPECT_EQ(MontarLeitura(f, 10, true)[2], '0');
    EXPECT_EQ(MontarLeitura(f, 10, false)[2], '8');
    // With two decimals the weight is sent as a whole number of hundredths, 1234.56 as 123456, and
    // the first status word changes from 0x2A to 0x2C to say so.
    f.casasDecimais = 2;
    const QByteArray d = MontarLeitura(f, 1234.56, true);
    EXPECT_EQ(d[1], char(0x2C));
    EXPECT_EQ(d.mid(4, 6), QByteArray("123456"));

    f.checksum = true;
    const QByteArray c = MontarLeitura(f, 777, false);
    ASSERT_EQ(c.size(), 18);
    // The sum runs over the whole frame, check byte included, and its low seven bits must be zero.
    // The cast matters where char is signed: a byte above 0x7F would be added as a negative
    // number.
    int soma = 0;
    for (char b : c)
        soma += static_cast<unsigned char>(b);
    EXPECT_EQ(soma & 0x7F, 0);
}

TEST(SimuladorFormato, ToledoReadBackByTheDemoConfiguration)
{
    FormatoLeitura f;
    f.checksum = true;
    // The two settings go in pairs: the bit changes the character a stable reading shows, so the
    // parser must be told "0" with it and " " without it.
    for (bool kg : {false, true}) {
        f.bitKg = kg;
        TBalanca b = ParserDemo(kg ? QStringLiteral("0") : QStringLiteral(" "));
        // One parser takes the three readings in turn. The same weight comes first in motion and
        // then stable, so the flag must follow each frame and not stay from the one before.
        for (const auto& [peso, estavel] : {std::pair{0.0, true}, std::pair{18340.0, false}, std::pair{18340.0, true}}) {
            // Latin-1 turns each byte into exactly one character, which keeps the positions right
            // even for the check byte.
            b.processarString(QString::fromLatin1(MontarLeitura(f, peso, estavel)));
            EXPECT_EQ(b.Peso(), peso);
            EXPECT_EQ(b.PesoEstavel(), estavel) << "kg " << kg << " peso " << peso;
        }
    }
}

TEST(SimuladorFormato, DemoStationReadsTheSimulatorDefaults)
{
    // Ties two things that must change together: the station stored in the demo database and the
    // format balanca-sim sends when started without options.
    TestDatabase demo(QStringLiteral("simdemo"), TestDatabase::Template::Demo);
    const TParametrizacaoPeriferico p = CarregarParametrizacaoPeriferico(1, QStringLiteral("DEMO-BALANCA"), 0);
    ASSERT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.balancaComunicacao, QStringLiteral("I"));
    EXPECT_EQ(p.balancaIP, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(p.balancaIpPorta, 4001);
    EXPECT_EQ(p.TipoRotinaBalanca, QStringLiteral("G"));

    QWidget form;
    TCapturaBalanca c(TCapturaBalanca::Formulario::Pesagem, &form);
    c.DefinirParametrizacao(p);
    // No connection is opened in this test; the frames are handed to the capture directly, after
    // its parser has been set up from the station's parameters.
    c.ConfigurarObjBalanca();
    const FormatoLeitura padrao; // what balanca-sim sends without options
    for (const auto& [peso, estavel] : {std::pair{0.0, true}, std::pair{23450.0, false}, std::pair{23450.0, true}}) {
        c.ProcessarLeituraBalanca(QString::fromLatin1(MontarLeitura(padrao, peso, estavel)));
        EXPECT_EQ(c.objBalanca.Peso(), peso);
        EXPECT_EQ(c.objBalanca.PesoEstavel(), estavel);
    }
    EXPECT_EQ(c.Numero, 23450);
}

TEST(SimuladorFormato, GenericLayouts)
{
    FormatoLeitura f;
    f.tipo = FormatoLeitura::Tipo::Generico;
    // The literal is split because E is a hex digit: written together, \x02E would be one
    // character, 0x2E. The weight is right-aligned, with three spaces before 12340 and five before
    // -50.
    EXPECT_EQ(MontarLeitura(f, 12340, true), QByteArray("\x02" "E   12340kg\r\n"));
    EXPECT_EQ(MontarLeitura(f, 12340, false), QByteArray("\x02" "M   12340kg\r\n"));
    EXPECT_EQ(MontarLeitura(f, -50, true), QByteArray("\x02" "E     -50kg\r\n"));
    // The number in a field is its width, filled with zeros. With one decimal 123.4 becomes
    // 0001234 in {P7} and a tare of 2 becomes 00020 in {T5}.
    f.modelo = QStringLiteral("PB:{P7} T:{T5} {S}{ETX}");
    f.casasDecimais = 1;
    EXPECT_EQ(MontarLeitura(f, 123.4, true, 2), QByteArray("PB:0001234 T:00020 E\x03"));

    // No value means the model is accepted. A model without a weight field, one with a width of
    // zero and an empty one are each refused.
    EXPECT_FALSE(ErroNoModelo(QStringLiteral("{STX}{P6}{CR}")).has_value());
    EXPECT_TRUE(ErroNoModelo(QStringLiteral("{STX}{S}{CR}")).has_value());
    EXPECT_TRUE(ErroNoModelo(QStringLiteral("{P0}")).has_value());
    EXPECT_TRUE(ErroNoModelo(QString()).has_value());
}

TEST(SimuladorCenario, TruckDrivesOnSettlesAndDrivesOff)
{
    const CenarioCaminhao c(42, 20, 10);
    const double alvo = c.PesoAlvo(0);
    EXPECT_GE(alvo, 8000);
    EXPECT_LE(alvo, 48000);
    EXPECT_EQ(std::fmod(alvo, 10.0), 0);

    int movimento = 0;
    // One cycle: empty until 4 s, moving until 11, settled until 19, moving again until 23, then
    // empty. The branches below use the same t that is passed to Em, so rounding in the repeated
    // additions cannot put the two on different sides of a limit.
    for (double t = 0; t < CenarioCaminhao::kDuracaoCiclo; t += 0.05) {
        const Amostra a = c.Em(t);
        EXPECT_GE(a.peso, 0) << t;
        if (!a.estavel)
            ++movimento;
        if (t < 4 || t >= 23) {
            EXPECT_TRUE(a.estavel) << t;
            EXPECT_EQ(a.peso, 0) << t;
        } else if (t >= 11 && t < 19) {
            EXPECT_TRUE(a.estavel) << t;
            EXPECT_EQ(a.peso, alvo) << t;
        } else {
            EXPECT_FALSE(a.estavel) << t;
        }
    }
    // The truck moves for 7 s driving on and 4 s driving off; at 0.05 s a step that is about 220
    // samples.
    EXPECT_GT(movimento, 200);
    // The next truck weighs something else; the same seed repeats the run.
    EXPECT_EQ(c.Em(CenarioCaminhao::kDuracaoCiclo + 15).peso, c.PesoAlvo(1));
    // The sample 15 s into the second cycle lies in the settled stretch, so it must equal the
    // target of truck 1 exactly.
    EXPECT_NE(c.PesoAlvo(1), alvo);
    EXPECT_EQ(CenarioCaminhao(42).PesoAlvo(3), c.PesoAlvo(3));
    // At 6.3 s the truck is still moving, so this compares the unsettled weight too, which also
    // has to come from the seed.
    EXPECT_EQ(c.Em(6.3).peso, CenarioCaminhao(42, 20, 10).Em(6.3).peso);
}

TEST(SimuladorComandos, Interpretation)
{
    using T = ComandoSimulador::Tipo;
    // valor counts only for commands that are accepted. A decimal comma is read, a blank line is
    // no command and no error, and an argument to a command that takes none, as in "pausa 2", is
    // refused.
    const struct {
        const char* linha;
        T tipo;
        double valor;
    } casos[] = {
        {"peso 12340", T::Peso, 12340}, {"  p   500  ", T::Peso, 500}, {"peso 12,5", T::Peso, 12.5},
        {"m", T::Movimento, 0},         {"estavel", T::Estavel, 0},    {"cenario", T::Cenario, 0},
        {"tara 300", T::Tara, 300},     {"taxa 20", T::Taxa, 20},      {"ruido 5", T::Ruido, 5},
        {"?", T::Ajuda, 0},             {"sair", T::Sair, 0},          {"", T::Nenhum, 0},
        {"pausa", T::Pausa, 0},         {"retoma", T::Retoma, 0},      {"pausa 2", T::Invalido, 0},
        {"peso", T::Invalido, 0},       {"peso x", T::Invalido, 0},    {"taxa 0", T::Invalido, 0},
        {"tara -1", T::Invalido, 0},    {"voar", T::Invalido, 0},      {"m 3", T::Invalido, 0},
    };
    for (const auto& c : casos) {
        const ComandoSimulador r = InterpretarComando(QString::fromUtf8(c.linha));
        EXPECT_EQ(r.tipo, c.tipo) << c.linha;
        if (c.tipo != T::Invalido)
            EXPECT_EQ(r.valor, c.valor) << c.linha;
        else
            EXPECT_FALSE(r.erro.isEmpty()) << c.linha;
    }
}

// ---------------------------------------------------------------- the program

class Programa : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests may rely on the program
    // being up and on porta_ and serial_ being set.
    void SetUp() override
    {
        const QString exe = QStringLiteral(BALANCAO_BINARY_DIR "/balanca-sim");
        ASSERT_TRUE(QFileInfo(exe).isExecutable()) << "build the balanca-sim target first";
        // A free loopback port the 16-bit configuration field can hold.
        QTcpServer livre;
        ASSERT_TRUE(EscutarPortaBaixa(livre));
        // The port is found by listening on it and then given up, because the program must be able
        // to bind it itself.
        porta_ = livre.serverPort();
        livre.close();
        sim_.setProgram(exe);
        sim_.setArguments({QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:%1").arg(porta_), QStringLiteral("--serial"),
                           QStringLiteral("--manual"), QStringLiteral("12340"), QStringLiteral("--fps"),
                           QStringLiteral("50"), QStringLiteral("--checksum"), QStringLiteral("--controle"),
                           controle_.filePath(QStringLiteral("balanca-sim.ctl"))});
        sim_.start();
        ASSERT_TRUE(sim_.waitForStarted(5000));
        // The first lines name the lines it serves.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            saida_ += QString::fromLocal8Bit(sim_.readAllStandardOutput());
            return saida_.contains(QStringLiteral("leituras por segundo"));
        }, 5000)) << saida_.toStdString();
        const qsizetype i = saida_.indexOf(QStringLiteral("serial "));
        ASSERT_GE(i, 0);
        serial_ = saida_.mid(i + 7).section(u'\n', 0, 0).trimmed();
    }
    // A test may already have ended the program, and then there is nothing to do. If its input was
    // closed the command cannot arrive, and the kill after three seconds ends it.
    void TearDown() override
    {
        if (sim_.state() != QProcess::NotRunning) {
            sim_.write("sair\n");
            if (!sim_.waitForFinished(3000))
                sim_.kill();
        }
    }
    TParametrizacaoPeriferico Demo() const
    {
        // As the demo station's configuration reads it (Toledo layout, stable when SWB is ' ').
        TParametrizacaoPeriferico p = ToledoGenerico(QStringLiteral(" "));
        p.balancaIP = QStringLiteral("127.0.0.1");
        p.balancaIpPortaConfigurada = porta_;
        // This field is 16 bits wide and signed, which is why SetUp looks for a port no higher
        // than 32767.
        p.balancaIpPorta = qint16(porta_);
        return p;
    }

    // Declared before the process and so removed after it: the folder of the FIFO is there as long
    // as the program may use it.
    QTemporaryDir controle_;
    QProcess sim_;
    QString saida_;
    QString serial_;
    int porta_ = 0;
    PromptScript prompts_;
};

TEST_F(Programa, ServesAWeighingFormOverTcpAndTakesCommandsFromItsInputAndItsFifo)
{
    QWidget form;
    TCapturaBalanca c(TCapturaBalanca::Formulario::Pesagem, &form);
    TParametrizacaoPeriferico p = Demo();
    p.balancaComunicacao = QStringLiteral("I");
    c.DefinirParametrizacao(p);
    c.ExibirFormularioPesagem(QVariant());
    EXPECT_TRUE(prompts_.records().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.Numero == 12340; }, 5000));

    sim_.write("m\n");
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // The weight alone does not tell motion, as it stays at 12340; the yellow figures do.
        return c.lblPesoBruto()->palette().color(QPalette::Active, QPalette::WindowText) == QColor(255, 255, 0);
    }, 5000));
    sim_.write("peso 15000\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.Numero == 15000; }, 5000));

    // As the demo runs it: standard input closed, commands written into the FIFO (by
    // scripts/sim), one writer after another.
    sim_.closeWriteChannel();
    const QString fifo = controle_.filePath(QStringLiteral("balanca-sim.ctl"));
    // The file closes when the lambda returns, so the program sees its writer leave after each
    // command and has to keep reading for the next. Opening a FIFO for writing waits until some
    // process has it open for reading.
    auto comando = [&](const QByteArray& linha) {
        QFile f(fifo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(linha);
    };
    comando("peso 18340\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.PesoAtual() == 18340; }, 5000));
    comando("pausa\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.Estado() == EstadoBalanca::SemComunicacao; }, 5000));
    comando("retoma\n");
    // No weight is sent again here: the program must come back with the 18340 it had before the
    // pause.
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.PesoAtual() == 18340; }, 8000));
    c.FecharFormulario();
    // It stops cleanly when told so, taking its FIFO with it.
    comando("sair\n");
    EXPECT_TRUE(sim_.waitForFinished(3000));
    EXPECT_EQ(sim_.exitCode(), 0);
    // Waiting for the end comes first, since the FIFO is removed by the program itself as it
    // stops.
    EXPECT_FALSE(QFile::exists(fifo));
}

TEST_F(Programa, ServesAWeighingFormOverItsSerialLine)
{
    ASSERT_TRUE(serial_.startsWith(QStringLiteral("/dev/"))) << saida_.toStdString();
    QWidget form;
    TCapturaBalanca c(TCapturaBalanca::Formulario::Pesagem, &form);
    TParametrizacaoPeriferico p = Demo();
    p.balancaComunicacao = QStringLiteral("S");
    // The form opens the terminal named at start; the same program serves TCP in the other test,
    // and only these two fields differ.
    p.PortaComunicacao = serial_;
    c.DefinirParametrizacao(p);
    c.ExibirFormularioPesagem(QVariant());
    EXPECT_TRUE(prompts_.records().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.Numero == 12340; }, 5000));
    sim_.write("peso 800\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.Numero == 800; }, 5000));
}

} // namespace
