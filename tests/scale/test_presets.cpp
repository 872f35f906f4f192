// Indicator presets: each one reads the frames balanca-sim sends in its format (stable, in
// motion, over capacity, a damaged check byte), end to end over the simulator's serial line;
// the set-up dialog's monitor on a live pseudo-terminal; a preset stored for a station.
#include "framework/forms/prompt.h"
#include "scale/capturabalanca.h"
#include "scale/carregarperiferico.h"
#include "scale/configurarporta.h"
#include "scale/monitorindicador.h"
#include "scale/monitorporta.h"
#include "scale/presetsindicador.h"
#include "scale/textos.h"
#include "support/testdb.h"
#include "support/toledo.h"
#include "pty.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A station on a serial line with nothing of the layout set yet; the Toledo model lets the
// framer take a check byte after CR.
TParametrizacaoPeriferico Estacao(const PresetIndicador& preset)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    // Only the "toledo" preset gets the TOLEDO model; "st-gs" and "sics" run as OUTRO, without a
    // check byte.
    p.Balanca = preset.id == QLatin1String("toledo") ? QStringLiteral("TOLEDO") : QStringLiteral("OUTRO");
    p.TipoRotinaBalanca = QStringLiteral("G");
    p.balancaComunicacao = QStringLiteral("S");
    p.BitsSegundos = 9600;
    p.BitsDados = 8;
    p.BitsParada = 1;
    // The preset goes on last, over a station that has its line settings but no port. Callers that
    // open a real line set PortaComunicacao on the result.
    return AplicarPreset(p, preset);
}

// Returns a reference to the shared preset, not a copy. An unknown id throws with the id as its
// message, so a misspelt one fails its test by name instead of dereferencing null.
const PresetIndicador& Preset(const char* id)
{
    const PresetIndicador* p = PresetPorId(QString::fromLatin1(id));
    if (!p)
        throw std::runtime_error(id);
    return *p;
}

using S = QuadroMonitorado::Situacao;

// peso and estavel are what the simulator is told to send; esperado and pesoLido are what the
// monitor must make of the bytes. The two weights can differ: on "toledo" -20 comes back as 20,
// because the sign travels in a status bit and not in the digits.
struct CasoLeitura {
    const char* preset;
    double peso;
    bool estavel;
    S esperado;
    double pesoLido; // when the frame reads
};

TEST(PresetsIndicador, EachPresetReadsTheSimulatorsFrames)
{
    // The over-capacity rows exceed the width of each field. Six digits cannot hold 2000000, so
    // "toledo" sends 999999; seven cannot hold 20000000, so "st-gs" sends 9999999.
    const CasoLeitura casos[] = {
        {"toledo", 12340, true, S::Estavel, 12340},
        {"toledo", 8760, false, S::EmMovimento, 8760},
        // The sign bit changes status word B: a negative weight is never stable.
        {"toledo", -20, true, S::EmMovimento, 20},
        // Over capacity sets its own bit: the full field is not offered as a weight.
        {"toledo", 2000000, true, S::EmMovimento, 999999},
        {"st-gs", 12340, true, S::Estavel, 12340},
        {"st-gs", 8760, false, S::EmMovimento, 8760},
        {"st-gs", 20000000, true, S::EmMovimento, 9999999}, // "OL" header
        {"sics", 12340, true, S::Estavel, 12340},
        {"sics", 8760, false, S::EmMovimento, 8760},
        {"sics", -20, true, S::Ilegivel, 0}, // the minus sign inside the field
    };
    for (const CasoLeitura& c : casos) {
        const PresetIndicador& preset = Preset(c.preset);
        // A new monitor for each case, so that bytes left in the buffer by one format cannot
        // become the start of the next frame.
        TMonitorIndicador m;
        m.Configurar(Estacao(preset));
        // The preset is used from both ends here: its simulador format builds the bytes, and the
        // layout AplicarPreset put into the station cuts and reads them.
        const QByteArray quadro = MontarLeitura(preset.simulador, c.peso, c.estavel);
        // Two readings in one chunk, then one split in two: each frame is cut whole.
        QList<QuadroMonitorado> lidos = m.Receber(quadro + quadro);
        // The results of both halves are added to the list. A frame handed out too early, after
        // three bytes, would push the count beyond three.
        lidos += m.Receber(QByteArrayView(quadro).first(3));
        lidos += m.Receber(QByteArrayView(quadro).sliced(3));
        // This has to stop the test: with an empty list the loop below would check nothing and
        // pass.
        ASSERT_EQ(lidos.size(), 3) << c.preset << " " << c.peso;
        for (const QuadroMonitorado& q : lidos) {
            EXPECT_EQ(q.bytes, quadro) << c.preset << " " << c.peso;
            EXPECT_EQ(q.situacao, c.esperado) << c.preset << " " << c.peso;
            // An unreadable frame has no weight to compare, so the 0 in that row of the table is
            // only a filler.
            if (c.esperado != S::Ilegivel) {
                EXPECT_EQ(q.peso, c.pesoLido) << c.preset << " " << c.peso;
            }
        }
    }
}

TEST(PresetsIndicador, ToledoCheckByteIsVerified)
{
    const PresetIndicador& toledo = Preset("toledo");
    // A copy, so that switching the check byte on does not alter the preset the other tests share.
    FormatoLeitura f = toledo.simulador;
    f.checksum = true;
    TMonitorIndicador m;
    m.Configurar(Estacao(toledo));
    const QByteArray bom = MontarLeitura(f, 12340, true);
    // The damaged frame carries another weight, 15550, so it cannot be mistaken for one of its
    // neighbours if it were accepted.
    QByteArray ruim = MontarLeitura(f, 15550, true);
    // The last byte is the check byte, which makes the sum of the frame a multiple of 128.
    // Flipping its lowest bit moves the sum by one, and the frame no longer adds up.
    ruim[ruim.size() - 1] = char(ruim.back() ^ 0x01);
    QList<QuadroMonitorado> lidos = m.Receber(bom + bom + ruim + bom);
    // A check byte may or may not follow CR, so the end of the fourth frame is known only when
    // another one begins. The single byte sent here is that STX.
    lidos += m.Receber(bom.first(1)); // the next STX closes the last frame
    ASSERT_EQ(lidos.size(), 4);
    EXPECT_EQ(lidos[1].situacao, S::Estavel);
    EXPECT_EQ(lidos[1].peso, 12340);
    // A damaged frame is still reported with its bytes, and the good one behind it reads normally:
    // the error costs one frame and not the place in the stream.
    EXPECT_EQ(lidos[2].situacao, S::ChecksumInvalido);
    EXPECT_EQ(lidos[2].bytes, ruim);
    EXPECT_EQ(lidos[3].situacao, S::Estavel);
    EXPECT_EQ(lidos[3].peso, 12340);
}

TEST(PresetsIndicador, ApplyingFillsOnlyTheLayoutAndIsRecognised)
{
    TParametrizacaoPeriferico p = ToledoGenerico(QStringLiteral(" "));
    p.PortaComunicacao = QStringLiteral("/dev/ttyUSB0");
    // Neither the port nor 4800 comes from a preset, so finding them unchanged below shows that
    // only the layout was written.
    p.BitsSegundos = 4800;
    EXPECT_EQ(PresetDaConfiguracao(p), nullptr); // the demo's ' ' is not the kg indicator's '0'
    for (const PresetIndicador& preset : PresetsIndicador()) {
        const TParametrizacaoPeriferico a = AplicarPreset(p, preset);
        // Compares addresses, so the loop must take presets by reference. It also requires that no
        // two presets share a layout, or one would be recognised as the other.
        EXPECT_EQ(PresetDaConfiguracao(a), &preset) << preset.id.toStdString();
        EXPECT_EQ(a.PortaComunicacao, p.PortaComunicacao);
        EXPECT_EQ(a.BitsSegundos, 4800);
        EXPECT_EQ(a.Balanca, p.Balanca);
    }
}

TEST(MonitorIndicador, BytesAsTextAndHex)
{
    // Control bytes with a name are shown by it, others as two lower-case hex digits, while the
    // hex view uses upper case. The escape \x02 ends at the asterisk because that is not a hex
    // digit.
    EXPECT_EQ(BytesImprimiveis("\x02*0 01\r\n\x7f"), QStringLiteral("<STX>*0 01<CR><LF><7f>"));
    EXPECT_EQ(BytesHexadecimais("\x02S\r"), QStringLiteral("02 53 0D"));
}

// ---------------------------------------------------------------- balanca-sim, end to end

class SimuladorPreset {
public:
    // Starts the program and waits up to five seconds for its opening lines. Google Test's ASSERT
    // macros cannot be used in a constructor, so a failed start just leaves serial_ empty, and the
    // test has to check Serial() before using it.
    explicit SimuladorPreset(const QString& preset, const QStringList& extra = {})
    {
        sim_.setProgram(QStringLiteral(BALANCAO_BINARY_DIR "/balanca-sim"));
        sim_.setArguments(QStringList{QStringLiteral("--sem-tcp"), QStringLiteral("--serial"), QStringLiteral("--preset"),
                                      preset, QStringLiteral("--manual"), QStringLiteral("12340"), QStringLiteral("--fps"),
                                      QStringLiteral("50")} +
                          extra);
        sim_.start();
        if (!sim_.waitForStarted(5000))
            return;
        // The first lines name the line it serves (checked by the test through Serial()).
        [[maybe_unused]] const bool pronto = QTest::qWaitFor([&] {
            // Each read drains the process, and the opening lines may arrive in pieces, so the
            // text is accumulated and searched as a whole.
            saida_ += QString::fromLocal8Bit(sim_.readAllStandardOutput());
            return saida_.contains(QStringLiteral("leituras por segundo"));
        }, 5000);
        // "serial " is seven characters long, hence i + 7: from "serial /dev/pts/4" and a line
        // end, "/dev/pts/4" remains.
        const qsizetype i = saida_.indexOf(QStringLiteral("serial "));
        if (i >= 0)
            serial_ = saida_.mid(i + 7).section(u'\n', 0, 0).trimmed();
    }
    ~SimuladorPreset()
    {
        // Asks the program to end by its own command and kills it only if it is still running
        // after three seconds. If it did not start there is nothing to write to.
        if (sim_.state() != QProcess::NotRunning) {
            sim_.write("sair\n");
            if (!sim_.waitForFinished(3000))
                sim_.kill();
        }
    }
    // The caller supplies the line end; without it the program has no complete command.
    void Comando(const QByteArray& linha) { sim_.write(linha); }
    const QString& Serial() const { return serial_; }
    // Holds the output up to the end of the constructor's wait; later output is not collected.
    const QString& Saida() const { return saida_; }

private:
    QProcess sim_;
    QString saida_;
    QString serial_;
};

TEST(PresetsIndicador, BalancaSimSpeaksEachPresetToAWeighingForm)
{
    ASSERT_TRUE(QFileInfo(QStringLiteral(BALANCAO_BINARY_DIR "/balanca-sim")).isExecutable());
    // Declared outside the loop, so the check at the end covers the prompts of all presets
    // together.
    PromptScript prompts;
    for (const PresetIndicador& preset : PresetsIndicador()) {
        const QStringList extra = preset.id == QLatin1String("toledo") ? QStringList{QStringLiteral("--checksum")} : QStringList{};
        // Declared before the form and the capture, hence destroyed after them: the line still
        // exists while the capture closes.
        SimuladorPreset sim(preset.id, extra);
        ASSERT_TRUE(sim.Serial().startsWith(QStringLiteral("/dev/"))) << sim.Saida().toStdString();
        QWidget form;
        TCapturaBalanca c(TCapturaBalanca::Formulario::Pesagem, &form);
        TParametrizacaoPeriferico p = Estacao(preset);
        // The port is known only once the simulator runs, since it names its pseudo-terminal at
        // start.
        p.PortaComunicacao = sim.Serial();
        c.DefinirParametrizacao(p);
        c.ExibirFormularioPesagem(QVariant());
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.PesoAtual() == 12340; }, 5000)) << preset.id.toStdString();
        sim.Comando("movimento\n");
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.Estado() == EstadoBalanca::EmMovimento; }, 5000))
            << preset.id.toStdString();
        // In motion there is a state but no current weight: the optional is empty, and 12340 is
        // not kept from before.
        EXPECT_EQ(c.PesoAtual(), std::nullopt);
        // A weight other than the first, so that an old reading cannot satisfy the wait.
        sim.Comando("peso 800\n");
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.PesoAtual() == 800; }, 5000)) << preset.id.toStdString();
        c.FecharFormulario();
    }
    EXPECT_TRUE(prompts.records().isEmpty());
}

// ---------------------------------------------------------------- the set-up dialog's monitor

TEST(MonitorPorta, ShowsBytesFramesAndTheirReadingOnALivePseudoTerminal)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    ComPort porta;
    porta.Port = pty.slave();
    TComPortSetupDialog d(porta, Estacao(Preset("toledo")));
    ASSERT_NE(d.cbPreset, nullptr);
    EXPECT_EQ(d.cbPreset->currentData().toString(), QStringLiteral("toledo")); // the station's own layout
    // The station came with the Toledo layout; choosing another preset before monitoring must
    // change how the dialog cuts the bytes.
    d.cbPreset->setCurrentIndex(d.cbPreset->findData(QStringLiteral("st-gs")));
    auto* monitorar = d.findChild<QPushButton*>(QStringLiteral("btnMonitorar"));
    auto* bytes = d.findChild<QPlainTextEdit*>(QStringLiteral("memoBytes"));
    auto* quadros = d.findChild<QTableWidget*>(QStringLiteral("grdQuadros"));
    // findChild returns null for a name that does not exist, and the pointers are used right after
    // this.
    ASSERT_TRUE(monitorar && bytes && quadros);
    monitorar->click();
    ASSERT_TRUE(d.Monitor->Monitorando());

    const FormatoLeitura f = Preset("st-gs").simulador;
    // Two whole frames and the first five bytes of a third: the rest must appear among the bytes
    // but must not make a row.
    ASSERT_TRUE(pty.write(MontarLeitura(f, 12340, true) + MontarLeitura(f, 8760, false) + "ST,GS"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return quadros->rowCount() == 2; }, 3000));
    // The expected text runs on through the unfinished third frame to the line end, so the view
    // must not hold back bytes that form no frame yet.
    EXPECT_TRUE(bytes->toPlainText().contains(QStringLiteral("ST,GS,+0012340kg<CR><LF>US,GS,+0008760kg<CR><LF>ST,GS\n")));
    EXPECT_TRUE(bytes->toPlainText().contains(QStringLiteral("53 54 2C 47 53 2C 2B 30 30 31 32 33 34 30 6B 67 0D 0A")));
    EXPECT_EQ(quadros->item(0, 0)->text(), QStringLiteral("ST,GS,+0012340kg<CR><LF>"));
    EXPECT_EQ(quadros->item(0, 1)->text(), FormatarPesoVisor(12340, 0));
    EXPECT_EQ(quadros->item(0, 2)->text(), QStringLiteral("Estável"));
    EXPECT_EQ(quadros->item(1, 1)->text(), FormatarPesoVisor(8760, 0));
    EXPECT_EQ(quadros->item(1, 2)->text(), QStringLiteral("Em movimento"));

    if (qEnvironmentVariableIsSet("BALANCAO_SCREENSHOT_DIR")) {
        d.show();
        QTest::qWait(50);
        d.grab().save(qEnvironmentVariable("BALANCAO_SCREENSHOT_DIR") + QStringLiteral("/monitor-indicador.png"));
    }

    // The Toledo layout does not fit these bytes: nothing is cut from them.
    d.cbPreset->setCurrentIndex(d.cbPreset->findData(QStringLiteral("toledo")));
    ASSERT_TRUE(pty.write(MontarLeitura(f, 500, true)));
    // The row count is expected not to change, so it cannot be waited for. The arrival of the raw
    // bytes is awaited instead, and only then do two rows mean that nothing was cut.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bytes->toPlainText().contains(QStringLiteral("0000500")); }, 3000));
    EXPECT_EQ(quadros->rowCount(), 2);

    // Closing the dialog hands the line back.
    d.done(QDialog::Accepted);
    EXPECT_FALSE(d.Monitor->Monitorando());
    EXPECT_EQ(d.PresetEscolhido()->id, QStringLiteral("toledo"));
}

// ---------------------------------------------------------------- stored for the station

class GravarPreset : public DatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        DatabaseTest::SetUpTestSuite();
        // EST-ITEM has a station row, 10, with a default item, 100; EST-SO has row 11 alone. That
        // gives the two places a preset can be stored. OVERRIDING SYSTEM VALUE lets PostgreSQL
        // accept the fixed ids the tests refer to.
        db->exec(R"sql(
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'UM');
INSERT INTO zanto_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, porta, posicoes_peso,
    tamanho_string, caracter_estab, posicoes_estab, inicio_string, fim_string)
  OVERRIDING SYSTEM VALUE VALUES (10, 1, 'EST-ITEM', 'COM1', 5, 6, ' ', 3, 2, 13),
                                 (11, 1, 'EST-SO', 'COM2', 5, 6, ' ', 3, 2, 13);
INSERT INTO zanto_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, padrao, comunicacao)
  OVERRIDING SYSTEM VALUE VALUES (100, 10, 1, 'S');
)sql");
    }
};

TEST_F(GravarPreset, ItemRowOrStationRowTakesThePresetAndTheNextLoadReadsIt)
{
    for (const char* estacao : {"EST-ITEM", "EST-SO"}) {
        for (const PresetIndicador& preset : PresetsIndicador()) {
            // Read again for each preset, so each save starts from what the previous one stored,
            // as a station changed several times would.
            const TParametrizacaoPeriferico antes = CarregarParametrizacaoPeriferico(1, QString::fromLatin1(estacao), 0);
            GravarPresetEstacao(antes, preset);
            const TParametrizacaoPeriferico depois = CarregarParametrizacaoPeriferico(1, QString::fromLatin1(estacao), 0);
            // Compares what came back from the database, not the structure passed to the save, so
            // a layout field left out of the save or the load shows here.
            EXPECT_EQ(PresetDaConfiguracao(depois), &preset) << estacao << " " << preset.id.toStdString();
            EXPECT_EQ(depois.PortaComunicacao, antes.PortaComunicacao);
        }
    }
    // The station's own row keeps its layout where an item overrides it.
    EXPECT_EQ(db->value(QStringLiteral("SELECT posicoes_peso FROM zanto_pcp.parametro_balanca WHERE id_parametro_balanca = 10")).toInt(), 5);
}

TEST_F(GravarPreset, AStationWhoseRowIsGoneIsAnError)
{
    TParametrizacaoPeriferico p;
    // No row has id 999. An UPDATE that matches nothing is no error in SQL, so the save must
    // notice it itself and throw.
    p.id_parametro_balanca = 999;
    EXPECT_THROW(GravarPresetEstacao(p, PresetsIndicador().front()), std::exception);
}

} // namespace
