// Vehicle identification rules: the plate mask by state code, the look-up's plate, active row
// and keep-or-replace rule, and the gate-entry search text.
#include "framework/db/query.h"
#include "support/testdb.h"
#include "weighing/veiculo.h"

#include <gtest/gtest.h>

using namespace veiculo;

TEST(Veiculo, PlateMaskByStateCodeAndPlate)
{
    // The state is looked at first, and a known one gives the mask with a blank. With an empty
    // state the plate decides by its fifth character: in "ABC 1234" that is the digit 1, in
    // "ABC1D23" the letter D.
    struct Caso {
        const char* uf;
        const char* placa;
        const char* mascara;
    } casos[] = {
        {"SP", "", "lll 9a99"},
        {"TO", "", "lll 9a99"},
        {"AC", "ABC1D23", "lll 9a99"},   // a known state decides, whatever the plate
        {"sp", "", "lll9a99"},          // case-sensitive
        {"XX", "", "lll9a99"},
        {".", "", "lll9a99"},
        {"", "ABC 1234", "lll 9a99"},   // fifth character a digit
        {"", "ABC1D23", "lll9a99"},
        {"", "ABC", "lll9a99"},         // no fifth character
        {"", "", "lll9a99"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(MascaraPlaca(QString::fromUtf8(c.uf), QString::fromUtf8(c.placa)), QString::fromUtf8(c.mascara))
            << c.uf << " / " << c.placa;
    // 26 states and the Federal District.
    EXPECT_EQ(UFsBrasileiras().size(), 27);
    // In Qt's input masks ">" turns what follows into capitals, and lower-case "a", "9" and "n"
    // allow a letter, a digit or either without requiring it, so a partly typed plate is accepted.
    // The blank is escaped to stand as a fixed character, and ";_" shows empty places as
    // underscores.
    EXPECT_EQ(MascaraEditor(kMascaraComEspaco), QStringLiteral(">aaa\\ 9n99;_"));
    EXPECT_EQ(MascaraEditor(kMascaraSemEspaco), QStringLiteral(">aaa9n99;_"));
}

TEST(Veiculo, LookUpPlateActiveRowAndReplaceRule)
{
    // Capitals, with blanks and hyphens taken out wherever they stand, so the three spellings give
    // one search key.
    EXPECT_EQ(PlacaDeBusca(QStringLiteral("abc 1234")), QStringLiteral("ABC1234"));
    EXPECT_EQ(PlacaDeBusca(QStringLiteral(" a b c1234 ")), QStringLiteral("ABC1234"));
    EXPECT_EQ(PlacaDeBusca(QStringLiteral("abc-1234")), QStringLiteral("ABC1234"));

    const LinhaVeiculo inativa{15000, QStringLiteral("VOLVO"), {}, {}, QStringLiteral("I")};
    const LinhaVeiculo ativa{14000, QStringLiteral("SCANIA"), {}, {}, QStringLiteral("A")};
    // The inactive row comes first on purpose: it has to be passed over, not end the search. With
    // no active row the result is empty.
    EXPECT_EQ(PrimeiraAtiva({inativa, ativa})->tara.toInt(), 14000);
    EXPECT_FALSE(PrimeiraAtiva({inativa}).has_value());
    EXPECT_FALSE(PrimeiraAtiva({}).has_value());

    // A value is kept in one case alone: it isn't empty and still equals what was read from the
    // stored weighing. An empty value, one that differs, or one with nothing stored to compare is
    // replaced.
    struct Caso {
        QVariant atual, lido;
        bool substitui;
    } casos[] = {
        {QVariant(), QStringLiteral("FULANO"), true},                       // empty
        {QString(), QStringLiteral("FULANO"), true},
        {QStringLiteral("FULANO"), QStringLiteral("FULANO"), false},        // stored, untouched
        {QStringLiteral("BELTRANO"), QStringLiteral("FULANO"), true},       // typed now
        {QStringLiteral("BELTRANO"), QVariant(), true},                     // new weighing
    };
    for (const Caso& c : casos)
        EXPECT_EQ(SubstituiValor(c.atual, c.lido), c.substitui) << c.atual.toString().toStdString();
}

TEST(Veiculo, GateEntrySearchWritesThePlateAsALiteral)
{
    // The plate is brought to its normal form and its quote is doubled: "AB' 1234" becomes
    // 'AB''1234'. Without the doubling the quote would end the literal early. The other two
    // arguments are the company and the weighing that the search leaves out.
    const QString sql = SqlPesquisaControleVeiculo(QStringLiteral("AB' 1234"), 2, 1001);
    EXPECT_TRUE(sql.contains(QStringLiteral("zanto.placa_normal(c.placa_veiculo) = 'AB''1234'"))) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("c.codigo_empresa = 2"))) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("P.ID_PESAGEM <> 1001 )"))) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral(" AND c.data_saida IS NULL")));
    EXPECT_TRUE(sql.endsWith(QStringLiteral("ORDER BY C.DATA_ENTRADA")));
    // A blank text and "0" both count as no gate entry; "10" shows that it is the whole text that
    // counts, not a zero within it.
    EXPECT_TRUE(ControleVazio(QStringLiteral(" ")));
    EXPECT_TRUE(ControleVazio(QStringLiteral("0")));
    EXPECT_FALSE(ControleVazio(QStringLiteral("10")));
}

// A suite of its own, because GoogleTest doesn't let TEST and TEST_F share a suite name.
class VeiculoBanco : public DatabaseTest {};

TEST_F(VeiculoBanco, GateEntryDescriptionReadsTheDatabasesDateFormat)
{
    // Weighings and gate entries are deleted before the companies they refer to. OVERRIDING SYSTEM
    // VALUE lets the insert set the identity column itself, so the look-ups below can rely on 7
    // and 8.
    db->exec(QStringLiteral(
        "DELETE FROM zanto_pec.pesagem; DELETE FROM zanto_pec.controle_veiculo; DELETE FROM zanto_fis.empresa;"
        "INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Um');"
        "INSERT INTO zanto_pec.controle_veiculo (sequencial_controle_veiculo, codigo_empresa, placa_veiculo, motorista,"
        " data_entrada) OVERRIDING SYSTEM VALUE VALUES (7, 1, 'ABC 1234', 'JOSE', '2026-12-15 07:30'),"
        " (8, 1, 'ABC 1234', NULL, '2026-12-15 08:00')"));
    Query verifica;
    EXPECT_EQ(DescricaoControle(verifica, QStringLiteral("7"), 1).value_or(QStringLiteral("none")),
              QStringLiteral("JOSE - Data Entrada: 2026-12-15 07:30:00")) << "the server's own text by default";
    EXPECT_EQ(DescricaoControle(verifica, QStringLiteral("8"), 1).value_or(QStringLiteral("none")),
              QStringLiteral(" - Data Entrada: 2026-12-15 08:00:00")) << "a missing driver counts as empty";
    // The setting belongs to the session, so the description has to be read over this same
    // connection. It is reset below so that later queries there get the default format again.
    db->exec(QStringLiteral("SET zanto.formato_data = 'DD/MM/YYYY HH24:MI'"));
    EXPECT_EQ(DescricaoControle(verifica, QStringLiteral(" 7 "), 1).value_or(QStringLiteral("none")),
              QStringLiteral("JOSE - Data Entrada: 15/12/2026 07:30"));
    db->exec(QStringLiteral("RESET zanto.formato_data"));
    // An unknown number and a text that isn't a number both give no description, not an error.
    EXPECT_FALSE(DescricaoControle(verifica, QStringLiteral("9"), 1).has_value());
    EXPECT_FALSE(DescricaoControle(verifica, QStringLiteral("7a"), 1).has_value());
}

// One truck, one plate: the registry's "ABC-1234" is found however the plate is typed, ahead
// of the truck's last weighing (whose tare differs).
TEST_F(VeiculoBanco, ThePlateIsLookedUpInItsNormalFormWhateverWayItIsWritten)
{
    // The registry writes the plate with a hyphen and the weighing with a blank, so the query has
    // to normalise the stored plates as well as the typed one. The tares 15000 and 15160 differ so
    // that each row shows where it came from.
    db->exec(QStringLiteral(
        "DELETE FROM zanto_pec.pesagem; DELETE FROM zanto_pec.controle_veiculo; DELETE FROM zanto_fro.equipamento;"
        "DELETE FROM zanto_pec.categoria_pesagem; DELETE FROM zanto_fis.empresa;"
        "INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Um');"
        "INSERT INTO zanto_pec.categoria_pesagem (id_categoria_pesagem, descricao) VALUES (1, 'C');"
        "INSERT INTO zanto_fro.equipamento (codigo_equipamento, numero_placa, tara_kg, ativo_inativo)"
        " VALUES (1, 'ABC-1234', 15000, 'A');"
        "INSERT INTO zanto_pec.pesagem (id_pesagem, placa, tara, id_categoria_pesagem, data_criacao, codigo_empresa)"
        " VALUES (1, 'ABC 1234', 15160, 1, current_date, 1)"));
    for (const char* digitada : {"ABC1234", "ABC-1234", "abc 1234", "ABC 1234"}) {
        Query busca;
        busca.SetSQL(SqlBuscaVeiculo(false));
        busca.SetParam(QStringLiteral("NUMERO_PLACA"), PlacaDeBusca(QString::fromLatin1(digitada)));
        busca.Open();
        // An ASSERT, since both rows are read next. Column 0 is the tare.
        ASSERT_EQ(busca.RecordCount(), 2) << digitada;  // the registry first, then the last weighing
        EXPECT_EQ(busca.ValueAt(0, 0).toDouble(), 15000) << digitada;
        EXPECT_EQ(busca.ValueAt(1, 0).toDouble(), 15160) << digitada;
    }
}
