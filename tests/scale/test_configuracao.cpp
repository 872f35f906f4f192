// Loading the workstation's scale configuration from the database, and the conversions of
// its columns.
#include "scale/carregarperiferico.h"

#include "support/testdb.h"

#include <QLocale>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

// Stands in for a database row: the conversion asks for each column by name and gets the value
// from the map. A column left out comes back as an invalid QVariant, which isNull() reports as
// null, so a test names just the columns it is about.
TParametrizacaoPeriferico DaLinha(const QVariantMap& valores)
{
    return ParametrizacaoDaLinha([&](const QString& nome) { return valores.value(nome); });
}

TEST(ConversaoConfiguracao, ParityAndFlowControlTexts)
{
    // setDefault changes the locale for the whole process, so the end of the test puts the C
    // locale back. The checks in between are EXPECT and not ASSERT, so a failing case still
    // reaches that reset.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Each text goes through both converters, although a given column feeds one of them. The two
    // fall back differently: a text unknown to parity gives ppEspaco, one unknown to flow control
    // gives cfNenhum. So "Hardware" yields ppEspaco with cfHardware, and "impar" without its
    // accent is no parity name and also ends as ppEspaco.
    const struct {
        const char* texto;
        TParidadePeriferico paridade;
        TControleFluxo fluxo;
    } casos[] = {
        {"NENHUM", ppNenhum, cfNenhum}, {"nenhum", ppNenhum, cfNenhum}, {"Par", ppPar, cfNenhum},
        {"ímpar", ppImpar, cfNenhum},   {"ÍMPAR", ppImpar, cfNenhum},   {"impar", ppEspaco, cfNenhum},
        {"marca", ppMarca, cfNenhum},   {"Hardware", ppEspaco, cfHardware},
        {"software", ppEspaco, cfSoftware}, {"xon/xoff", ppEspaco, cfNenhum}, {"", ppEspaco, cfNenhum},
    };
    for (const auto& c : casos) {
        // The literals hold accented letters as UTF-8. Read as Latin-1, "í" would become two
        // characters and the parity name would no longer match.
        const QString t = QString::fromUtf8(c.texto);
        EXPECT_EQ(ParidadeDoTexto(t), c.paridade) << c.texto;
        EXPECT_EQ(ControleFluxoDoTexto(t), c.fluxo) << c.texto;
    }
    EXPECT_EQ(MaiusculasConfiguracao(QStringLiteral("ímpar")), QStringLiteral("ÍMPAR"));
    QLocale::setDefault(QLocale::c());
}

TEST(ConversaoConfiguracao, DefaultsWithoutARowAndRulesOfTheColumns)
{
    // An object that never saw a row differs from one built from a row of nulls: here the
    // stabilisation flags are 1 and parity is ppNenhum, while the null row further down gives 0
    // and ppEspaco. Callers can tell the two apart by Parametrizado.
    const TParametrizacaoPeriferico vazio;
    EXPECT_FALSE(vazio.Parametrizado);
    EXPECT_EQ(vazio.UtilizaEstabilizacaoBalanca, 1);
    EXPECT_EQ(vazio.UtilizaEstabilizacaoBalancao, 1);
    EXPECT_EQ(vazio.Paridade, ppNenhum);
    EXPECT_EQ(vazio.ControleFluxo, cfNenhum);
    EXPECT_EQ(vazio.id_parametro_balanca_item, QVariant(0));
    EXPECT_TRUE(vazio.PortaComunicacao.isEmpty());

    const TParametrizacaoPeriferico p = DaLinha({
        {"PORTA", "/dev/ttyUSB0"},
        {"COMUNICACAO", "s"},
        {"CARACTER_ESTAB", "EST"},
        {"VARIACAO_VERIFICACAO_PESO", 2.5},
        {"EQUIP_CLAS_BITS_PARADA", 1.5},
        {"BITS_PARADA", 1.5},
        {"ARMAZENA_BUFFER", 1},
        {"USA_SPOOL_IMPRESSAO_ETIQUETA", 2},
        {"IP_PORTA", 4001},
        {"TERMINAL_DIF", 7},
        {"TEMPO_SEM_LEITURA", 1500},
    });
    EXPECT_EQ(vazio.TempoSemLeitura, 2000);
    EXPECT_EQ(p.TempoSemLeitura, 1500);
    // A null in this column keeps the default of 2000 and does not turn into 0, unlike the
    // stabilisation flag checked below.
    EXPECT_EQ(DaLinha({{"TEMPO_SEM_LEITURA", QVariant()}}).TempoSemLeitura, 2000);
    EXPECT_TRUE(p.Parametrizado);
    // Port names are upper-cased without regard to their form, so a device path changes too, while
    // COMUNICACAO next to it keeps its lower-case "s".
    EXPECT_EQ(p.PortaComunicacao, QStringLiteral("/DEV/TTYUSB0"));
    EXPECT_EQ(p.balancaComunicacao, QStringLiteral("s")); // as stored
    EXPECT_EQ(p.CaracterEstab, QStringLiteral("E"));
    EXPECT_TRUE(p.CaracterOsc.isEmpty());
    // Integer columns drop the fraction. The pair of values shows it: rounding halves up would
    // give 3 and 2 for 2.5 and 1.5, rounding to even would give 2 and 2, and the expected results
    // are 2 and 1. BITS_PARADA holds the same 1.5 and keeps it.
    EXPECT_EQ(p.VariacaoVerificacaoPeso, 2);
    EXPECT_EQ(p.EquipClasBitsParada, 1);
    EXPECT_EQ(p.BitsParada, 1.5);
    EXPECT_TRUE(p.ArmazenaBuffer);
    EXPECT_FALSE(p.UsaSpoolImpressaoEtiqueta); // true exactly for 1
    EXPECT_EQ(p.balancaIpPorta, 4001);
    EXPECT_TRUE(p.balancaIpPortaValida());
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 0); // a row with null reads 0
    EXPECT_EQ(p.Paridade, ppEspaco);             // null parity text
    EXPECT_EQ(p.id_parametro_balanca_item, QVariant(0));

    // The values surround the signed 16-bit range, whose top is 32767. Cut to 16 bits, 65536 +
    // 4001 would come out as 4001 and look like a proper port, so the range has to be checked
    // before narrowing. A negative number is refused as well. In each case the port reads 0 and
    // the stored number stays available in balancaIpPortaConfigurada.
    for (int guardada : {32768, 40000, 65535, 65536 + 4001, -4001}) {
        const TParametrizacaoPeriferico fora = DaLinha({{"IP_PORTA", guardada}});
        EXPECT_FALSE(fora.balancaIpPortaValida()) << guardada;
        EXPECT_EQ(fora.balancaIpPorta, 0) << guardada;
        EXPECT_EQ(fora.balancaIpPortaConfigurada, guardada);
    }
}

// ---------------------------------------------------------------- against the database

class CarregarConfiguracao : public DatabaseTest {
protected:
    // Runs once for the suite, and the base goes first because db is used right after it. The
    // tests below read these rows and never change them, so their order does not matter.
    static void SetUpTestSuite()
    {
        DatabaseTest::SetUpTestSuite();
        // OVERRIDING SYSTEM VALUE puts chosen numbers into the identity columns, which lets the
        // tests name keys such as 101. The mixed case ('com3', 'lider') and the nulls are
        // deliberate input for the upper-casing and fallback checks.
        db->exec(R"sql(
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'UM'), (2, 'DOIS');
INSERT INTO zanto_pcp.balanca (id_balanca, nome_modelo_balanca, rotina, forma_envio_peso)
  OVERRIDING SYSTEM VALUE VALUES (1, 'Toledo 9091', 'a', 3), (2, 'Sem rotina', NULL, NULL);
-- Station A: two items, the first default by an empty PADRAO.
INSERT INTO zanto_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca, porta,
    paridade, controle_fluxo, variacao_verificacao_peso, bits_parada, caracter_estab, bits_segundos,
    equip_clas_bits_parada, utiliza_estabilizacao_balancao, porta_leitor, sleep)
  OVERRIDING SYSTEM VALUE VALUES
  (10, 1, 'EST-A', 'velha', 'com3', 'ímpar', 'xyz', 2.5, 1.5, 'EST', 9600, 1.5, 0, 'com8', 15),
  (11, 1, 'EST-B', 'lider', NULL, 'impar', 'software', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (12, 1, 'EST-C', NULL, 'COM1', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (13, 2, 'EST-A', 'outra', 'COM6', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (14, 1, 'EST-D', NULL, 'COM2', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO zanto_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca,
    padrao, porta, bits_segundos, comunicacao, ip, ip_porta, detectar_porta_serial, forma_envio_peso)
  OVERRIDING SYSTEM VALUE VALUES
  (100, 10, 1, NULL, NULL, 19200, 'S', NULL, 40000, 1, NULL),
  (101, 10, 2, 0, 'com9', NULL, 'i', '10.0.0.5', 4001, 0, 7),
  -- station C: two defaults; station D: only a non-default item
  (121, 12, NULL, 1, NULL, NULL, 'S', NULL, NULL, NULL, NULL),
  (120, 12, NULL, 1, 'COM4', NULL, 'S', NULL, NULL, NULL, NULL),
  (140, 14, NULL, 0, NULL, NULL, 'S', NULL, NULL, NULL, NULL);
)sql");
    }
    void SetUp() override
    {
        DatabaseTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(CarregarConfiguracao, DefaultItemOverStationWithFallbacks)
{
    // Item key 0 names no item, so the default one is looked for. Item 100 has a null PADRAO and
    // item 101 has 0; null counts as default, hence 100.
    const TParametrizacaoPeriferico p = CarregarParametrizacaoPeriferico(1, QStringLiteral("EST-A"), 0);
    EXPECT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.id_parametro_balanca_item.toInt(), 100);
    EXPECT_EQ(p.id_parametro_balanca.toInt(), 10);
    EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM3"));  // the item has none: the station's
    EXPECT_EQ(p.BitsSegundos, 19200);                       // the item's over the station's
    EXPECT_EQ(p.Balanca, QStringLiteral("TOLEDO 9091"));    // the model's name, upper-cased
    EXPECT_EQ(p.TipoRotinaBalanca, QStringLiteral("A"));
    EXPECT_EQ(p.FormaEnvioPeso, 3);                         // the model's, the item has none
    EXPECT_EQ(p.Paridade, ppImpar);
    // The station stores 'xyz', which is no known flow control and reads as none.
    EXPECT_EQ(p.ControleFluxo, cfNenhum);
    EXPECT_EQ(p.VariacaoVerificacaoPeso, 2);
    EXPECT_EQ(p.BitsParada, 1.5);
    EXPECT_EQ(p.EquipClasBitsParada, 1);
    EXPECT_EQ(p.CaracterEstab, QStringLiteral("E"));
    EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 0);
    EXPECT_EQ(p.PortaComunicacaoLeitor, QStringLiteral("COM8"));
    EXPECT_EQ(p.TempoEspera, 15);
    EXPECT_EQ(p.balancaComunicacao, QStringLiteral("S"));
    EXPECT_EQ(p.detectar_porta_serial, 1);
    EXPECT_EQ(p.TamanhoBuffer, 0);
    // IP_PORTA 40000 does not fit: refused rather than wrapped.
    EXPECT_FALSE(p.balancaIpPortaValida());
    EXPECT_EQ(p.balancaIpPorta, 0);
    EXPECT_EQ(p.balancaIpPortaConfigurada, 40000);
}

TEST_F(CarregarConfiguracao, ItemChosenByKey)
{
    // Item 101 is marked as not default (PADRAO 0), yet naming its key is enough to select it.
    const TParametrizacaoPeriferico p = CarregarParametrizacaoPeriferico(1, QStringLiteral("EST-A"), 101);
    EXPECT_EQ(p.id_parametro_balanca_item.toInt(), 101);
    EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM9"));
    // The item has no speed of its own, so the station's 9600 shows through. Each column falls
    // back by itself: the port one line up still comes from the item.
    EXPECT_EQ(p.BitsSegundos, 9600);
    EXPECT_EQ(p.balancaComunicacao, QStringLiteral("i"));
    EXPECT_EQ(p.balancaIP, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(p.balancaIpPorta, 4001);
    EXPECT_EQ(p.TipoRotinaBalanca, QStringLiteral("G")); // the model has no routine
    EXPECT_EQ(p.FormaEnvioPeso, 7);
}

TEST_F(CarregarConfiguracao, StationWithoutItemsAndStationWithTwoDefaults)
{
    const TParametrizacaoPeriferico b = CarregarParametrizacaoPeriferico(1, QStringLiteral("EST-B"), 0);
    // A station with no items at all still counts as configured, from its own row alone. EST-D
    // below, which has an item that is not the default, does not.
    EXPECT_TRUE(b.Parametrizado);
    EXPECT_EQ(b.Balanca, QStringLiteral("LIDER")); // the station's older text column
    EXPECT_EQ(b.TipoRotinaBalanca, QStringLiteral("G"));
    EXPECT_EQ(b.Paridade, ppEspaco);               // "impar" without the accent
    EXPECT_EQ(b.ControleFluxo, cfSoftware);
    EXPECT_TRUE(b.balancaComunicacao.isEmpty());
    EXPECT_EQ(b.id_parametro_balanca_item, QVariant(0));

    const TParametrizacaoPeriferico c = CarregarParametrizacaoPeriferico(1, QStringLiteral("EST-C"), 0);
    // Both items of EST-C are defaults and 121 was inserted first; the lower key wins, so the
    // choice does not depend on the order in which rows were stored.
    EXPECT_EQ(c.id_parametro_balanca_item.toInt(), 120);
    // The port confirms the choice: item 121 has none and would have shown the station's COM1.
    EXPECT_EQ(c.PortaComunicacao, QStringLiteral("COM4"));
}

TEST_F(CarregarConfiguracao, NoRowGivesTheDefaults)
{
    // Three ways to find nothing: a station whose single item is not a default, a name that does
    // not exist, and a name that exists but under company 1 and not 2.
    for (const auto& [empresa, estacao] : {std::pair{1, "EST-D"}, std::pair{1, "NINGUEM"}, std::pair{2, "EST-B"}}) {
        const TParametrizacaoPeriferico p = CarregarParametrizacaoPeriferico(empresa, QString::fromLatin1(estacao), 0);
        EXPECT_FALSE(p.Parametrizado) << estacao;
        // A value of 1 proves these are the defaults of an untouched object, because a row with
        // nulls would read 0 here.
        EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 1);
        EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 1);
        EXPECT_TRUE(p.PortaComunicacao.isEmpty());
    }
    // The company picks the station row.
    EXPECT_EQ(CarregarParametrizacaoPeriferico(2, QStringLiteral("EST-A"), 0).PortaComunicacao, QStringLiteral("COM6"));
}

TEST_F(CarregarConfiguracao, StationNameIsBoundNotSpliced)
{
    // The quotes belong to the name being compared. Pasted into the statement, this text would
    // read as a condition that holds for other rows, and Parametrizado would come out true.
    const TParametrizacaoPeriferico p = CarregarParametrizacaoPeriferico(1, QStringLiteral("X' OR '1'='1"), 0);
    EXPECT_FALSE(p.Parametrizado);
}

} // namespace
