// Port detection: the indicator on a pseudo-terminal that "COM5" leads to, found after the
// configured port and stored through the server routine.
#include "pty.h"

#include "framework/db/errors.h"
#include "framework/forms/prompt.h"
#include "scale/capturabalanca.h"
#include "scale/portas.h"

#include "support/testdb.h"
#include "support/toledo.h"

#include <QFile>
#include <QFrame>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// An indicator that keeps sending on its own thread (the probe blocks the event loop).
class IndicadorContinuo {
public:
    // The thread starts in the constructor's body, when the stop flag it reads already exists. The
    // pseudo-terminal is held by reference and must outlive this object, so the tests declare it
    // first.
    explicit IndicadorContinuo(const PseudoTerminal& pty) : pty_(pty)
    {
        thread_ = std::thread([this] {
            while (!parar_) {
                // One frame: STX, three status characters ("1", blank, "0"), weight 012340, tare
                // 000000, CR. The literal is split after \x02 because the digit that follows would
                // otherwise be taken into the hex escape.
                pty_.write("\x02" "1 0012340000000\r");
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~IndicadorContinuo()
    {
        // The flag must be set before the join, or the join would wait for a loop that never ends.
        // Destroying a thread that is still joinable would terminate the process.
        parar_ = true;
        thread_.join();
    }

private:
    const PseudoTerminal& pty_;
    // Written by the test's thread and read by the sending one, hence atomic.
    std::atomic<bool> parar_{false};
    std::thread thread_;
};

class Deteccao : public DatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        DatabaseTest::SetUpTestSuite();
        db->exec(R"sql(
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'UM');
INSERT INTO zanto_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, porta)
  OVERRIDING SYSTEM VALUE VALUES (1, 1, 'EST', NULL);
INSERT INTO zanto_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, padrao,
    porta, comunicacao, detectar_porta_serial)
  OVERRIDING SYSTEM VALUE VALUES (7, 1, 1, 'COM2', 'S', 1);
)sql");
    }
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The row is created once for the suite and the first test overwrites its port with COM5,
        // so each test begins by putting COM2 back.
        db->exec(QStringLiteral("UPDATE zanto_pcp.parametro_balanca_item SET porta = 'COM2' WHERE id_parametro_balanca_item = 7"));
        // COM names are now looked up in an empty temporary folder. A port exists just when the
        // test links it, whatever serial ports the machine has.
        DefinirPastaPortasCom(portas_.path());
        // The runtime folder is also moved to a temporary one for the length of the test. The old
        // value is kept because the environment belongs to the whole process.
        antigo_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", tmp_.path().toLocal8Bit());
    }
    void TearDown() override
    {
        DefinirPastaPortasCom(QStringLiteral("/dev"));
        qputenv("XDG_RUNTIME_DIR", antigo_);
    }
    // "COMn" leads to the pseudo-terminal.
    void Ligar(int n, const PseudoTerminal& pty)
    {
        // COM names count from 1 and ttyS names from 0: COM5 is the link ttyS4.
        ASSERT_TRUE(QFile::link(pty.slave(), portas_.filePath(QStringLiteral("ttyS%1").arg(n - 1))));
    }
    // The least a configuration needs for detection to run and to know which item to update. It
    // has no weight field positions, so a test that reads a weight has to start from a fuller one.
    TParametrizacaoPeriferico Configuracao() const
    {
        TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        p.balancaComunicacao = QStringLiteral("S");
        p.PortaComunicacao = QStringLiteral("COM2");
        p.detectar_porta_serial = 1;
        p.id_parametro_balanca_item = 7.0;
        return p;
    }
    // Asks the database each time, so it shows what was really stored and not what an object holds
    // in memory.
    QString PortaGravada() const
    {
        return db->value(QStringLiteral("SELECT porta FROM zanto_pcp.parametro_balanca_item WHERE id_parametro_balanca_item = 7")).toString();
    }

    QTemporaryDir portas_;
    QTemporaryDir tmp_;
    QByteArray antigo_;
    // Records the messages the tested code shows, so the tests can count them and read their text.
    PromptScript prompts_;
};

TEST_F(Deteccao, FindsTheIndicatorOnALaterNameAndStoresIt)
{
    PseudoTerminal pty;
    Ligar(5, pty);
    IndicadorContinuo indicador(pty);

    QWidget form;
    // Declared after the form it works on, so it is destroyed before that form.
    TCapturaBalanca c(TCapturaBalanca::Formulario::Pesagem, &form);
    const TParametrizacaoPeriferico p = Configuracao();
    c.DefinirParametrizacao(p);
    c.ExibirFormularioPesagem(QVariant());

    // COM2 does not exist: the opening warns, then detection finds COM5 while the screen runs.
    ASSERT_EQ(prompts_.records().size(), 1);
    EXPECT_EQ(prompts_.records()[0].text,
              QStringLiteral("Porta de Comunicação parametrizada \"COM2\" não existe ou está indisponível."));
    EXPECT_TRUE(c.Detectando());
    int tiques = 0;
    QTimer relogio;
    // Ticks that find the probe still under way: a probe on the screen's thread would finish
    // inside one event, before any tick could see it running.
    QObject::connect(&relogio, &QTimer::timeout, [&] { tiques += c.Detectando() ? 1 : 0; });
    relogio.start(5);
    // qWaitFor keeps the event loop running while it waits, which both the timer above and the
    // delivery of the probe's result depend on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.Detectando(); }, 10000));
    EXPECT_GT(tiques, 0) << "the event loop ran while four silent names were probed";
    EXPECT_TRUE(c.Porta().Connected());
    EXPECT_EQ(c.Porta().Port, QStringLiteral("COM5"));
    EXPECT_EQ(PortaGravada(), QStringLiteral("COM5"));
    EXPECT_EQ(c.Parametrizacao().PortaComunicacao, QStringLiteral("COM2")); // memory unchanged
}

TEST_F(Deteccao, NothingAnswersWarnsOnceTheProbeIsOverAndTheFormStaysUsable)
{
    PseudoTerminal silencioso; // exists, opens, never sends
    Ligar(2, silencioso);
    QWidget form;
    TCapturaBalanca c(TCapturaBalanca::Formulario::Pesagem, &form);
    // This test ends by reading a weight, so it starts from the full Toledo settings and copies
    // just the four detection fields over them.
    TParametrizacaoPeriferico p = ToledoGenerico(QStringLiteral("0"));
    const TParametrizacaoPeriferico deteccao = Configuracao();
    p.balancaComunicacao = deteccao.balancaComunicacao;
    p.PortaComunicacao = deteccao.PortaComunicacao;
    p.detectar_porta_serial = deteccao.detectar_porta_serial;
    p.id_parametro_balanca_item = deteccao.id_parametro_balanca_item;
    c.DefinirParametrizacao(p);
    c.ExibirFormularioPesagem(QVariant());
    // COM2 exists here and opens, so there is no warning at this point, unlike the test above.
    // Silence alone does not count as a failed opening, and detection starts all the same.
    EXPECT_TRUE(prompts_.records().isEmpty());
    EXPECT_TRUE(c.Detectando());
    EXPECT_FALSE(c.Porta().Connected());
    EXPECT_EQ(c.Estado(), EstadoBalanca::SemComunicacao);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.Detectando(); }, 15000));
    ASSERT_EQ(prompts_.records().size(), 1);
    EXPECT_EQ(prompts_.records()[0].text, MensagemBalancaNaoLocalizada());
    // A search that finds nothing leaves the stored port as it was.
    EXPECT_EQ(PortaGravada(), QStringLiteral("COM2"));
    // The configured port is tried again as after any loss: once it speaks, it is read.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // The frame is sent again on each pass because the moment the port is reopened is not
        // known, and bytes written before it may not be read. The weight field 012340 gives 12340.
        silencioso.write("\x02" "100012340000000\r");
        QTest::qWait(50);
        return c.PesoAtual() == 12340;
    }, TCapturaBalanca::kReligarMaximoMs + 3000));
    // Closing the form while a probe runs ends it: no late answer, no late warning.
    c.ExibirFormularioPesagem(QVariant());
    c.FecharFormulario();
    EXPECT_FALSE(c.Detectando());
    // Leaves time for a queued answer or warning to arrive; the count must still be the one from
    // the first search.
    QTest::qWait(300);
    EXPECT_EQ(prompts_.records().size(), 1);
}

TEST_F(Deteccao, CurrentPortAnsweringStoresNothing)
{
    PseudoTerminal pty;
    Ligar(2, pty);
    IndicadorContinuo indicador(pty);
    ComPort porta;
    porta.Port = QStringLiteral("COM2");
    TParametrizacaoPeriferico p = Configuracao();
    p.PortaComunicacao = QStringLiteral("COM3"); // differs, but the current name answers
    // Called directly, detection finishes before it returns, so the results are checked with no
    // waiting. It starts from the port object's current name, and an answer there ends it before
    // the configured COM3 matters.
    DetectarPortaSerial(p, porta);
    EXPECT_EQ(porta.Port, QStringLiteral("COM2"));
    EXPECT_EQ(PortaGravada(), QStringLiteral("COM2"));
    EXPECT_TRUE(prompts_.records().isEmpty());
}

TEST_F(Deteccao, NothingAnswersWarnsAndStaysOnTheLastName)
{
    PseudoTerminal silencioso; // exists, opens, never sends
    Ligar(3, silencioso);
    ComPort porta;
    porta.Port = QStringLiteral("COM2");
    DetectarPortaSerial(Configuracao(), porta);
    ASSERT_EQ(prompts_.records().size(), 1);
    EXPECT_EQ(prompts_.records()[0].caption, QStringLiteral(".:: Advertência ::."));
    EXPECT_EQ(prompts_.records()[0].text,
              QStringLiteral("Atenção! Balança não localizada! Verifique se a Balança está ligada e "
                             "conectada na Estação de Trabalho!!"));
    // The candidates are tried in turn on this same object, so with no answer its name stays at
    // the last one tried and does not return to COM2.
    EXPECT_EQ(porta.Port, PortasCandidatas().last());
    EXPECT_EQ(PortaGravada(), QStringLiteral("COM2"));
}

TEST_F(Deteccao, OnlyWhenTheConfigurationAsks)
{
    PseudoTerminal pty;
    Ligar(5, pty);
    IndicadorContinuo indicador(pty);
    ComPort porta;
    porta.Port = QStringLiteral("COM2");
    TParametrizacaoPeriferico p = Configuracao();
    p.detectar_porta_serial = 0;
    // An indicator is sending on COM5, so a search would succeed. With the setting at 0 the port
    // is not even opened.
    DetectarPortaSerial(p, porta);
    EXPECT_EQ(porta.Port, QStringLiteral("COM2"));
    EXPECT_FALSE(porta.Connected());
    EXPECT_EQ(PortaGravada(), QStringLiteral("COM2"));
}

TEST_F(Deteccao, StoringAPortThroughTheServerRoutine)
{
    // A device path is stored exactly as given, with no upper-casing and no need to look like a
    // COM name.
    SalvarPortaDetectada(Configuracao(), QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(PortaGravada(), QStringLiteral("/dev/ttyUSB1"));
    SalvarPortaDetectada(Configuracao(), QStringLiteral("   ")); // blank: nothing is called
    EXPECT_EQ(PortaGravada(), QStringLiteral("/dev/ttyUSB1"));
    // A database error reaches the caller.
    TParametrizacaoPeriferico outro = Configuracao();
    // No item has key 999, so the update is refused by the database and the exception must not be
    // swallowed on the way.
    outro.id_parametro_balanca_item = 999.0;
    EXPECT_THROW(SalvarPortaDetectada(outro, QStringLiteral("COM1")), DatabaseError);
}

TEST_F(Deteccao, WeightFileSettingReadWhenTheFormIsShown)
{
    QWidget form;
    TCapturaBalanca c(TCapturaBalanca::Formulario::Pesagem, &form);
    TParametrizacaoPeriferico p = Configuracao();
    // With detection off, a missing-port warning can come just from opening the port, which makes
    // the prompt counts below unambiguous.
    p.detectar_porta_serial = 0;
    c.DefinirParametrizacao(p);
    // Inserts or updates, so the test works whether or not the settings row is already there.
    db->exec(QStringLiteral("INSERT INTO zanto.config_zanto (id_config, arquivo_balancao) VALUES (1, '/tmp/peso.txt') "
                            "ON CONFLICT (id_config) DO UPDATE SET arquivo_balancao = EXCLUDED.arquivo_balancao"));
    // Called without an argument, the form fetches the setting itself. A configured file disables
    // the weight display and keeps the serial port closed.
    c.ExibirFormularioPesagem();
    EXPECT_EQ(c.arquivo_balancao.toString(), QStringLiteral("/tmp/peso.txt"));
    EXPECT_FALSE(c.pnlVisorPesagem()->isEnabled());
    EXPECT_TRUE(prompts_.records().isEmpty()); // no link, so no port warning

    db->exec(QStringLiteral("UPDATE zanto.config_zanto SET arquivo_balancao = NULL"));
    // Showing the same object again reads the setting anew, so clearing it takes effect without
    // building another capture.
    c.ExibirFormularioPesagem();
    EXPECT_TRUE(c.arquivo_balancao.isNull());
    EXPECT_TRUE(c.pnlVisorPesagem()->isEnabled());
    EXPECT_EQ(prompts_.records().size(), 1); // now the link opens: COM2 is missing
}

} // namespace
