// Reading-string parsers: the generic parser's weight field and stability, the older
// TOLEDO/LIDER routine, and the text routines they share.
#include "scale/balanca.h"
#include "scale/pesagem.h"
#include "scale/textos.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Defined ahead of the case tables, which build their strings from these two while the program
// starts; objects in one source file are initialised in the order they are defined.
const QString STX = QStringLiteral("\x02");
const QString CR = QStringLiteral("\r");

// A Toledo continuous frame: STX, three status bytes (SWB carries the motion bit), six
// weight digits, six tare digits, CR.
QString Toledo(int peso, bool movimento, int tara = 0)
{
    // Toledo(8150, true) gives STX, "180", "008150", "000000", CR. Counting from 1, the motion
    // character is at position 3 and the weight at 5 to 10, which is what the parser settings
    // below rely on.
    return STX + u'1' + (movimento ? u'8' : u'0') + u'0' +
           QStringLiteral("%1").arg(peso, 6, 10, QLatin1Char('0')) +
           QStringLiteral("%1").arg(tara, 6, 10, QLatin1Char('0')) + CR;
}

class ComLocalBrasileiro : public ::testing::Test {
protected:
    // The routines under test take separators from the default locale, which is shared by the
    // whole process and therefore put back after each test.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// ---------------------------------------------------------------- generic parser: weight

struct CasoCampo {
    const char* nome;
    QString leitura;
    // Counted from 1, with CR and LF left out of the count.
    int posicao;
    int tamanho;
    int casas;
    char16_t separador;
    double esperado; // kAnterior: the previous weight stands
};
// Marks a refused field. No case may expect 777 as a real weight, because the legibility check
// below compares against it.
constexpr double kAnterior = 777;

class CampoPeso : public ::testing::TestWithParam<CasoCampo> {};

TEST_P(CampoPeso, TakesTheWeightFieldOrKeepsThePreviousWeight)
{
    const CasoCampo& c = GetParam();
    TBalanca b;
    b.SeparadorDecimal = QChar(c.separador);
    b.PosicaoInicioPeso = 1;
    b.TamanhoPeso = 3;
    // Gives the parser a known weight first; the case's own settings are applied afterwards to the
    // same object, so a refused field has something to keep.
    b.processarString(u"777"); // the previous weight
    ASSERT_EQ(b.Peso(), kAnterior);

    b.PosicaoInicioPeso = qint16(c.posicao);
    b.TamanhoPeso = qint16(c.tamanho);
    b.CasasDecimaisPeso = qint16(c.casas);
    b.processarString(c.leitura);
    EXPECT_DOUBLE_EQ(b.Peso(), c.esperado) << c.nome;
    // Peso() alone cannot show that a reading failed, as it goes on returning the old weight.
    // PesoLegivel() is what separates the two.
    EXPECT_EQ(b.PesoLegivel(), c.esperado != kAnterior) << c.nome;
    // Holds for refused fields too: the string was dealt with, even if it gave no weight.
    EXPECT_TRUE(b.StringProcessada());
}

// Commas go, and so does the first dot: "12.500" is 12500. A second dot is the decimal point if it
// is the configured separator, so "1.2.5" is 12.5 with a dot and refused with a comma. Configured
// decimals divide the digits: "0042" with two gives 0.42. A start below 1 counts as 1, but a
// length running past the end is refused and not shortened. CR and LF are skipped first:
// "\n\rX12\r34" becomes "X1234", and position 2 for 4 gives 1234.
INSTANTIATE_TEST_SUITE_P(
    Tabela, CampoPeso,
    ::testing::Values(
        CasoCampo{"stx_blank_digits_letter", STX + QStringLiteral(" 01234X") + CR, 2, 6, 0, u'.', 1234},
        CasoCampo{"implied_decimal", QStringLiteral("001234"), 1, 6, 1, u'.', 123.4},
        CasoCampo{"comma_dropped", QStringLiteral(" 12,345"), 1, 7, 0, u',', 12345},
        CasoCampo{"first_dot_dropped", QStringLiteral("12.500"), 1, 6, 0, u'.', 12500},
        CasoCampo{"second_dot_is_decimal_point", QStringLiteral("1.2.5"), 1, 5, 0, u'.', 12.5},
        CasoCampo{"second_dot_not_the_separator", QStringLiteral("1.2.5"), 1, 5, 0, u',', kAnterior},
        CasoCampo{"third_dot", QStringLiteral("1.2.3.4"), 1, 7, 0, u'.', kAnterior},
        CasoCampo{"minus_sign", QStringLiteral("-00120"), 1, 6, 0, u'.', kAnterior},
        CasoCampo{"letter_among_digits", QStringLiteral("12A456"), 1, 6, 0, u'.', kAnterior},
        CasoCampo{"blank_inside_digits", QStringLiteral("12 345"), 1, 6, 0, u'.', kAnterior},
        CasoCampo{"only_blanks", QStringLiteral("      "), 1, 6, 0, u'.', kAnterior},
        CasoCampo{"start_beyond_end", QStringLiteral("123"), 9, 6, 0, u'.', kAnterior},
        CasoCampo{"length_zero", QStringLiteral("123"), 1, 0, 0, u'.', kAnterior},
        CasoCampo{"start_below_one", QStringLiteral("42xx"), 0, 2, 0, u'.', 42},
        CasoCampo{"length_past_end_is_a_cut_field", QStringLiteral("xx0042"), 3, 50, 2, u'.', kAnterior},
        CasoCampo{"length_exactly_to_the_end", QStringLiteral("xx0042"), 3, 4, 2, u'.', 0.42},
        CasoCampo{"cr_lf_not_counted", QStringLiteral("\n\rX12\r34"), 2, 4, 0, u'.', 1234},
        CasoCampo{"zero", QStringLiteral("000000"), 1, 6, 0, u'.', 0}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// ---------------------------------------------------------------- generic parser: stability

struct Leitura {
    QString texto;
    double peso;
    bool estavel;
};

// Passes the readings to one parser in order. The previous weight and the repeat count carry over
// between readings and also between calls, so a later call depends on how the earlier one ended.
void Percorrer(TBalanca& b, const std::vector<Leitura>& leituras)
{
    for (size_t i = 0; i < leituras.size(); ++i) {
        b.processarString(leituras[i].texto);
        EXPECT_DOUBLE_EQ(b.Peso(), leituras[i].peso) << "reading " << i;
        EXPECT_EQ(b.PesoEstavel(), leituras[i].estavel) << "reading " << i;
    }
}

// Fits the frames made by Toledo(): six weight digits from position 5 with no implied decimals. In
// mode 1 the character at position 3 decides, and "0" there means at rest.
TBalanca ParserToledo()
{
    TBalanca b;
    b.PosicaoInicioPeso = 5;
    b.TamanhoPeso = 6;
    b.CasasDecimaisPeso = 0;
    b.UtilizaEstabilizacaoBalanca = 1;
    b.PosicaoCaracterEstabilizacao = 3;
    b.CaracterPesoEstavel = QStringLiteral("0");
    return b;
}

TEST(Estabilidade, ToledoFrameMotionBitDecides)
{
    TBalanca b = ParserToledo();
    // The motion character decides alone. 18340 is unstable while it says moving and stable in the
    // very next frame, with no repeats needed. The tare of 120 lies after the weight field and
    // changes nothing.
    Percorrer(b, {{Toledo(0, false), 0, true},
                  {Toledo(8150, true), 8150, false},
                  {Toledo(18340, true), 18340, false},
                  {Toledo(18340, false), 18340, true},
                  {Toledo(18340, false, 120), 18340, true},
                  {Toledo(9000, true), 9000, false}});
}

TEST(Estabilidade, UnreadableFieldIsNeverStableWhateverTheStatusByte)
{
    // After motion at 31 000, frames whose status byte says stable but whose weight field is
    // damaged (a bad digit, a sign, blanks, cut short) show the previous weight, unstable.
    TBalanca b = ParserToledo();
    Percorrer(b, {{Toledo(31000, true), 31000, false}});
    const QString cabeca = STX + QStringLiteral("100");
    for (const QString& campo : {QStringLiteral("03I000"), QStringLiteral("-31000"), QStringLiteral("      "),
                                 QStringLiteral("0310")}) {
        // The four-digit field gets no tare behind it. With zeros appended, "0310" and two of them
        // would read as a complete 031000, and the damage would go unnoticed.
        const QString quadro = cabeca + campo + (campo.size() == 6 ? QStringLiteral("000000") : QString()) + CR;
        Percorrer(b, {{quadro, 31000, false}});
        EXPECT_FALSE(b.PesoLegivel()) << qPrintable(campo);
        EXPECT_EQ(b.QuantidadeVezesPesoVerificado, 0) << qPrintable(campo);
    }
    // One sound frame is enough to recover; the damaged ones leave nothing behind.
    Percorrer(b, {{Toledo(31000, false), 31000, true}});
}

TEST(Estabilidade, LeadingLineFeedCountsForTheStabilityPositionOnly)
{
    TBalanca b = ParserToledo();
    // With a line feed in front, the weight is still at 5 (line feeds are not counted) but
    // the stability character moves to position 4.
    const QString comLf = u'\n' + Toledo(4321, false);
    b.processarString(comLf);
    EXPECT_DOUBLE_EQ(b.Peso(), 4321);
    EXPECT_FALSE(b.PesoEstavel()); // position 3 now holds SWA ('1')
    b.PosicaoCaracterEstabilizacao = 4;
    b.processarString(comLf);
    EXPECT_TRUE(b.PesoEstavel());
}

TEST(Estabilidade, EmptyStableCharacterBeyondTheEndIsStable)
{
    TBalanca b;
    b.PosicaoInicioPeso = 1;
    b.TamanhoPeso = 3;
    b.UtilizaEstabilizacaoBalanca = 1;
    // A position past the end gives an empty substring. The stable character was never set and is
    // empty as well, so the two are equal.
    b.PosicaoCaracterEstabilizacao = 50;
    Percorrer(b, {{QStringLiteral("100"), 100, true}});
    b.PosicaoCaracterEstabilizacao = 1; // now the substring is "1", not empty
    Percorrer(b, {{QStringLiteral("100"), 100, false}});
}

TEST(Estabilidade, ModesOtherThanZeroAndOneNeverStabilise)
{
    TBalanca b = ParserToledo();
    // A count of 1 with equal frames would satisfy the repetition mode, and the "0" at position 3
    // would satisfy the character mode, so neither rule is applied for mode 2.
    b.UtilizaEstabilizacaoBalanca = 2;
    b.QuantidadeVerificacoesPeso = 1;
    Percorrer(b, {{Toledo(500, false), 500, false}, {Toledo(500, false), 500, false}});
}

TEST(Estabilidade, RepetitionModeCountsExactRepeats)
{
    TBalanca b;
    b.PosicaoInicioPeso = 1;
    b.TamanhoPeso = 3;
    b.UtilizaEstabilizacaoBalanca = 0;
    b.QuantidadeVerificacoesPeso = 2;
    // The first 100 differs from the initial weight 0 and counts no repeat; the next two bring the
    // count to 1 and 2, and 2 is what was asked. A different weight ends stability at once.
    Percorrer(b, {{QStringLiteral("100"), 100, false},
                  {QStringLiteral("100"), 100, false},
                  {QStringLiteral("100"), 100, true},
                  {QStringLiteral("101"), 101, false}});

    // Three repeats need four arrivals. An unusable reading shows the previous weight but
    // is no repeat: it starts the count again.
    b.QuantidadeVerificacoesPeso = 3;
    Percorrer(b, {{QStringLiteral("200"), 200, false},
                  {QStringLiteral("200"), 200, false},
                  {QStringLiteral("-20"), 200, false},
                  {QStringLiteral("200"), 200, false},
                  {QStringLiteral("200"), 200, false},
                  {QStringLiteral("200"), 200, true}});
    // After "-20" the kept weight is still 200, so the first 200 that follows already counts as a
    // repeat: the count goes 1, 2, 3 and the last reading is stable.
    EXPECT_EQ(b.QuantidadeVezesPesoVerificado, 3);
}

TEST(Estabilidade, RepetitionModeWithoutACountNeverStabilises)
{
    TBalanca b;
    b.PosicaoInicioPeso = 1;
    b.TamanhoPeso = 3;
    b.UtilizaEstabilizacaoBalanca = 0;
    // Zero means the mode is not configured and must not be met by a count of zero, or the first
    // reading would be stable.
    b.QuantidadeVerificacoesPeso = 0;
    Percorrer(b, {{QStringLiteral("100"), 100, false}, {QStringLiteral("100"), 100, false}});
}

TEST(Estabilidade, StateSurvivesAcrossReadingsWithoutReset)
{
    // The first reading is compared with the last one seen: a parser fresh from creation
    // treats 0 as the previous weight.
    TBalanca b;
    b.PosicaoInicioPeso = 1;
    b.TamanhoPeso = 3;
    b.UtilizaEstabilizacaoBalanca = 0;
    b.QuantidadeVerificacoesPeso = 1;
    Percorrer(b, {{QStringLiteral("000"), 0, true}});
}

// ---------------------------------------------------------------- older routine

TParametrizacaoPeriferico ConfiguracaoToledo()
{
    TParametrizacaoPeriferico p;
    p.Balanca = QStringLiteral("TOLEDO");
    // Character codes, not positions: 2 is STX and 13 is CR. The two positions further down are
    // added to the place where the start character is found.
    p.CaracterInicio = 2;
    p.CaracterFim = 13;
    p.PosicoesInicioPeso = 4; // ini (1) + 4 = 5
    p.TamanhoString = 6;
    p.PosicoesInicioEstab = 2; // ini (1) + 2 = 3, the SWB byte
    p.CaracterEstab = QStringLiteral("0");
    p.QuantidadeVerificacaoPeso = 2;
    p.MascaraStringPeso = QStringLiteral("#,##0");
    return p;
}

class RotinaAntiga : public ComLocalBrasileiro {};

TEST_F(RotinaAntiga, ToledoReadsWeightModuleFlagAndShowsWithTheMask)
{
    const TParametrizacaoPeriferico p = ConfiguracaoToledo();
    TPesagem s;
    LerStringBalanca(s, p, Toledo(18340, true));
    EXPECT_TRUE(s.LeuString);
    EXPECT_DOUBLE_EQ(s.Peso, 18340);
    // In the mask a comma asks for grouping and a dot for decimals; the locale chooses the
    // characters shown, so 18340 comes out with a dot.
    EXPECT_EQ(s.PesoTela, QStringLiteral("18.340"));
    EXPECT_FALSE(s.EstabilizadoModulo);
    EXPECT_FALSE(s.EstabilizadoSistema);
    EXPECT_TRUE(s.StringLida.isEmpty());

    LerStringBalanca(s, p, Toledo(18340, false));
    EXPECT_TRUE(s.EstabilizadoModulo);
    // The two flags are independent. The module's follows the status character of this frame; the
    // system's needs two agreeing readings, and this is the first to agree with the one before,
    // even though that one was in motion.
    EXPECT_EQ(s.LeiturasIdenticas, 1);
    EXPECT_FALSE(s.EstabilizadoSistema);
    LerStringBalanca(s, p, Toledo(18340, false));
    EXPECT_TRUE(s.EstabilizadoSistema);
}

TEST_F(RotinaAntiga, ToleranceCountsReadingsAroundThePreviousAndNeverZero)
{
    TParametrizacaoPeriferico p = ConfiguracaoToledo();
    p.VariacaoVerificacaoPeso = 5;
    p.QuantidadeVerificacaoPeso = 0;
    TPesagem s;
    // With a tolerance of 5 each weight is compared with the one just before it: 105 against 100
    // counts, 100 against 105 makes two, and 111 is 11 away and starts again. The second 0 equals
    // the first but zero is never counted.
    const struct {
        int peso;
        int identicas;
    } passos[] = {{100, 0}, {105, 1}, {100, 2}, {111, 0}, {0, 0}, {0, 0}};
    for (const auto& passo : passos) {
        LerStringBalanca(s, p, Toledo(passo.peso, false));
        EXPECT_EQ(s.LeiturasIdenticas, passo.identicas) << passo.peso;
        // No count configured: every reading that gets through is system-stable, even 0.
        EXPECT_TRUE(s.EstabilizadoSistema) << passo.peso;
    }
}

TEST_F(RotinaAntiga, OnlyTheDigitsOfTheWeightTextCount)
{
    TParametrizacaoPeriferico p = ConfiguracaoToledo();
    p.CaracterInicio = 0; // positions count from the start of the text
    p.PosicoesInicioPeso = 1;
    p.TamanhoString = 7;
    p.NumeroDecimais = 1;
    p.MascaraStringPeso = QStringLiteral("#,##0.0");
    TPesagem s;
    LerStringBalanca(s, p, QStringLiteral("1.234,5 kg") + CR);
    EXPECT_TRUE(s.LeuString);
    // The seven characters "1.234,5" reduce to the digits 12345, and one configured decimal gives
    // 1234.5. The separators in the text play no part in placing the decimal point.
    EXPECT_DOUBLE_EQ(s.Peso, 1234.5);
    EXPECT_EQ(s.PesoTela, QStringLiteral("1.234,5"));

    // Dashes instead of digits: a reading that cannot be read gives no weight and breaks the
    // run of agreeing readings.
    s.LeiturasIdenticas = 3;
    LerStringBalanca(s, p, QStringLiteral(" --.-- ") + CR);
    EXPECT_FALSE(s.LeuString);
    EXPECT_TRUE(s.LeituraIlegivel);
    // The count was set to 3 beforehand, so 0 shows a reset and not an untouched field. The text
    // on the screen stays.
    EXPECT_EQ(s.LeiturasIdenticas, 0);
    EXPECT_EQ(s.PesoTela, QStringLiteral("1.234,5"));
}

TEST_F(RotinaAntiga, IncompletePacketWaitsInTheBufferWhenBuffering)
{
    TParametrizacaoPeriferico p = ConfiguracaoToledo();
    p.ArmazenaBuffer = true;
    TPesagem s;
    const QString quadro = Toledo(2500, false);
    // Eight characters end inside the weight field and hold no CR, so the piece is kept in
    // StringLida. The second piece is appended to it and completes the frame.
    LerStringBalanca(s, p, quadro.left(8));
    EXPECT_FALSE(s.LeuString);
    EXPECT_EQ(s.StringLida, quadro.left(8));
    LerStringBalanca(s, p, quadro.mid(8));
    EXPECT_TRUE(s.LeuString);
    EXPECT_DOUBLE_EQ(s.Peso, 2500);
    EXPECT_TRUE(s.StringLida.isEmpty());

    // Without buffering the incomplete part is replaced by the next packet, whose tail has
    // no start character: positions then count from its beginning, and what they find there
    // (digits cut by the CR) is no weight.
    p.ArmazenaBuffer = false;
    LerStringBalanca(s, p, quadro.left(8));
    EXPECT_EQ(s.StringLida, quadro.left(8));
    LerStringBalanca(s, p, quadro.mid(8));
    EXPECT_FALSE(s.LeuString);
    EXPECT_TRUE(s.LeituraIlegivel);
    // Still the weight of the buffered frame read earlier; the failed reading does not clear it.
    EXPECT_DOUBLE_EQ(s.Peso, 2500);
}

TEST_F(RotinaAntiga, LiderUsesTheLastCompleteFrame)
{
    TParametrizacaoPeriferico p = ConfiguracaoToledo();
    p.Balanca = QStringLiteral("LIDER");
    p.ArmazenaBuffer = true;
    TPesagem s;
    // Two stray letters, a complete frame in motion, a complete one at rest, and the first six
    // characters of a third. The last frame with both ends is 2222; the cut 3333 is not
    // considered.
    const QString dados = QStringLiteral("ru") + Toledo(1111, true) + Toledo(2222, false) + Toledo(3333, true).left(6);
    LerStringBalanca(s, p, dados);
    EXPECT_TRUE(s.LeuString);
    EXPECT_DOUBLE_EQ(s.Peso, 2222);
}

TEST_F(RotinaAntiga, UnknownModelProducesNothingAndChangesNothing)
{
    TParametrizacaoPeriferico p = ConfiguracaoToledo();
    p.Balanca = QStringLiteral("FILIZOLA");
    TPesagem s;
    s.Peso = 10;
    s.PesoTela = QStringLiteral("10");
    s.LeiturasIdenticas = 4;
    s.LeuString = true;
    LerStringBalanca(s, p, Toledo(500, false));
    // Set to true beforehand and the one field that changes: it tells whether this call produced a
    // reading. The weight, its text and the count keep the values given above.
    EXPECT_FALSE(s.LeuString);
    EXPECT_DOUBLE_EQ(s.Peso, 10);
    EXPECT_EQ(s.PesoTela, QStringLiteral("10"));
    EXPECT_EQ(s.LeiturasIdenticas, 4);
    EXPECT_TRUE(s.StringLida.isEmpty());
}

// ---------------------------------------------------------------- text routines

TEST(Textos, ExtrairEntreDelimitadores)
{
    // The result includes its delimiters and is the last complete stretch in the text. A stop with
    // no start before it is passed over, and an unfinished "[3" is ignored. When starts repeat,
    // the first one counts: "[a[b]" comes back whole.
    const struct {
        const char16_t* texto;
        const char16_t* esperado;
    } casos[] = {
        {u"a[1]b[2]c[3", u"[2]"},
        {u"]x[1]", u"[1]"},
        {u"[a[b]", u"[a[b]"},
        {u"]]", u""},
        {u"[1", u""},
        {u"", u""},
        {u"[]", u"[]"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ExtrairEntreDelimitadores(u"[", u"]", c.texto), QString::fromUtf16(c.esperado))
            << QString::fromUtf16(c.texto).toStdString();
    // An empty start delimiter gives an empty result, even where a stop is present.
    EXPECT_EQ(ExtrairEntreDelimitadores(u"", u"]", u"[1]"), QString());
    EXPECT_EQ(ExtrairEntreDelimitadores(u"<<", u">>", u"<<1>><<2>"), QStringLiteral("<<1>>"));
}

TEST(Textos, CopiarSomenteDigitosTirarEspacos)
{
    EXPECT_EQ(Copiar(u"abcdef", 0, 2), u"ab");
    // Positions count from 1. A lower start is moved to 1 without shortening the length, so -5 for
    // 2 still gives two characters.
    EXPECT_EQ(Copiar(u"abcdef", -5, 2), u"ab");
    EXPECT_EQ(Copiar(u"abcdef", 5, 10), u"ef");
    EXPECT_TRUE(Copiar(u"abcdef", 7, 1).isEmpty());
    EXPECT_TRUE(Copiar(u"abcdef", 2, -1).isEmpty());
    EXPECT_EQ(SomenteDigitos(u"a1b2 3.4-"), QStringLiteral("1234"));
    EXPECT_EQ(TirarEspacos(u"  12345     "), QStringLiteral("12345"));
    // Just blanks are trimmed. A tab stays and also protects the blanks behind it, though this
    // text has none there.
    EXPECT_EQ(TirarEspacos(u" \t1\t "), QStringLiteral("\t1\t"));
    EXPECT_EQ(TirarEspacos(u"    "), QString());
}

class Mascaras : public ComLocalBrasileiro {};

TEST_F(Mascaras, NumericPictureWithWorkstationSeparators)
{
    // "#" leaves out a digit that is not needed, so 0.5 shows as ",5" and 0 as nothing, while "0"
    // forces one. Sections split by ";" serve positive, negative and zero values, and a negative
    // section shows no sign of its own. Rounding comes before grouping: 999.96 with one decimal
    // becomes 1.000,0. An empty mask writes the number plainly, without grouping.
    const struct {
        double valor;
        const char* mascara;
        const char* esperado;
    } casos[] = {
        {1234.5, "#,##0.00", "1.234,50"},
        {1234567.891, "###,###,##0.000", "1.234.567,891"},
        {0, "#,##0", "0"},
        {0.5, "#.##", ",5"},
        {0, "#.##", ""},
        {12340, "000000", "012340"},
        {5, "0.0#", "5,0"},
        {5.126, "0.0#", "5,13"},
        {-3, "0;(0)", "(3)"},
        {-3, "0", "-3"},
        {0, "0.0;(0.0);'zero'", "zero"},
        {12, "0 'kg'", "12 kg"},
        {12340, "", "12340"},
        {2.5, "", "2,5"},
        {999.96, "#,##0.0", "1.000,0"},
    };
    for (const auto& c : casos) {
        const std::optional<QString> r = FormatarMascaraNumerica(c.valor, QString::fromUtf8(c.mascara));
        // ASSERT, because the next line reads the value and an empty optional must not be
        // dereferenced.
        ASSERT_TRUE(r.has_value()) << c.mascara;
        EXPECT_EQ(*r, QString::fromUtf8(c.esperado)) << c.valor << " " << c.mascara;
    }
    EXPECT_FALSE(FormatarMascaraNumerica(std::nan(""), QStringLiteral("0")).has_value());
}

TEST_F(Mascaras, LiveDisplayFormat)
{
    // The display keeps ten significant digits and fills the rest with zeros: 12345678901 ends in
    // 900, and 123456789.123 keeps one decimal and shows ",100". Rounding can add a group, as when
    // 999999.5 becomes 1.000.000.
    const struct {
        double valor;
        int casas;
        const char* esperado;
    } casos[] = {
        {12340, 0, "12.340"},       {123.4, 1, "123,4"},          {1234.5678, 2, "1.234,57"},
        {0, 3, "0,000"},            {-50, 0, "-50"},              {999999.5, 0, "1.000.000"},
        {12345678901.0, 0, "12.345.678.900"}, {123456789.123, 3, "123.456.789,100"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormatarPesoVisor(c.valor, c.casas), QString::fromUtf8(c.esperado)) << c.valor;
}

TEST(Numeros, ConversionWithTheDecimalSeparator)
{
    EXPECT_EQ(ConverterNumero(u" 12,5 ", u','), 12.5);
    // Leading zeros do not change the base: this is decimal 12345 and not octal.
    EXPECT_EQ(ConverterNumero(u"012345", u','), 12345);
    EXPECT_EQ(ConverterNumero(u"-3", u'.'), -3);
    // The separator must be the one given; a dot is not accepted in place of a comma or dropped as
    // grouping. Blanks are tolerated around the number but not inside it.
    EXPECT_FALSE(ConverterNumero(u"12.5", u',').has_value());
    EXPECT_FALSE(ConverterNumero(u"1 2", u',').has_value());
    EXPECT_FALSE(ConverterNumero(u"   ", u',').has_value());
    EXPECT_FALSE(ConverterNumero(u",", u',').has_value());
    // Exponents are refused, although general number conversions would read this as 1000.
    EXPECT_FALSE(ConverterNumero(u"1e3", u'.').has_value());
}

} // namespace
