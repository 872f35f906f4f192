// The weighing ticket's rules without a screen: the layout a configuration value chooses,
// layout C's entry and exit order, and the text layout as exact dot-matrix bytes in both
// variants, with and without the company lines; the weighing report's header lines.
#include "framework/report/textprint.h"
#include "support/escp.h"
#include "weighing/relatoriobalanca.h"
#include "weighing/ticket.h"
#include "weighing/tickettexto.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The locale is passed explicitly so that the expected texts, with a point for thousands and a
// comma for decimals, hold on a machine with other regional settings.
const QLocale Brasil(QLocale::Portuguese, QLocale::Brazil);

// 60 characters: the first slice takes 52, the second 8, the third nothing.
const QString Observacao60 = QStringLiteral("Carga de miúdos congelados, lacre conferido na saída. Ok 600");

// One complete ticket that the tests copy and alter one field at a time. The three weights agree
// (123456.5 - 14200 = 109256.5) and the tare is dated before the gross weight. Several expected
// lines are spelled out from these values, and the golden files hold them too, so changing one
// here means changing both.
TDadosTicketTexto dados()
{
    TDadosTicketTexto d;
    d.numeroPesagem = QStringLiteral("1042");
    d.categoria = QStringLiteral("EXPEDIÇÃO DE CARNES");
    d.placa = QStringLiteral("ABC1D23");
    d.ufPlaca = QStringLiteral("SC");
    d.dataCriacao = QDate(2026, 3, 10);
    d.dataTara = QDateTime(QDate(2026, 3, 10), QTime(8, 10, 5));
    d.dataPesoBruto = QDateTime(QDate(2026, 3, 10), QTime(9, 40, 15));
    d.pesoBruto = 123456.5;
    d.tara = 14200;
    d.liquido = 109256.5;
    d.observacao = Observacao60;
    d.usuario = QStringLiteral("operador");
    return d;
}

// The company lines are filled in whatever the two flags say. When a ticket comes out without
// them, that shows the flags at work and not missing data.
TOpcoesTicketTexto opcoes(bool metodoC, bool cabecalho)
{
    TOpcoesTicketTexto o;
    o.metodoC = metodoC;
    o.cabecalho = cabecalho;
    o.empresa = {QStringLiteral("Frigorífico Vale Verde"), QStringLiteral("Rodovia SC-283 km 12"),
                 QStringLiteral("Concórdia - SC / (49) 3441-0000")};
    o.locale = Brasil;
    return o;
}

// Returns the printer bytes and checks on the way that the ticket takes one page of 36 lines. The
// checks are EXPECTs, so a failure is reported and the caller still gets the bytes to compare.
QByteArray ticket(const TDadosTicketTexto& d, const TOpcoesTicketTexto& o)
{
    TextPrinter printer;
    MontarTicketTexto(printer, d, o);
    EXPECT_EQ(printer.PageCount(), 1);
    EXPECT_EQ(printer.LinesPerPage(), 36);
    return printer.ToEscP();
}

QStringList texto(const TDadosTicketTexto& d, const TOpcoesTicketTexto& o)
{
    TextPrinter printer;
    MontarTicketTexto(printer, d, o);
    return printer.PageText(0);
}

// BALANCAO_FIXTURES has to be a string literal set by the build, since it is joined to "/" at
// compile time. The file is opened without the Text flag, which could alter the CR LF pairs that
// are part of the expected bytes. A file that can't be opened reads as empty, so the comparison
// fails as well.
QByteArray golden(const char* name)
{
    QFile f(QStringLiteral(BALANCAO_FIXTURES "/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

} // namespace

TEST(Ticket, LayoutByConfigurationValue)
{
    // The match is exact: the lower-case "layout_b" isn't layout B. Whatever isn't one of the
    // three known values, be it LAYOUT_A, null or an empty text, falls back to the text layout.
    const struct {
        QVariant valor;
        LayoutTicket layout;
    } cases[] = {
        {QStringLiteral("LAYOUT_B"), LayoutTicket::B}, {QStringLiteral("LAYOUT_C"), LayoutTicket::C},
        {QStringLiteral("LAYOUT_D"), LayoutTicket::D}, {QStringLiteral("LAYOUT_A"), LayoutTicket::Texto},
        {QVariant(), LayoutTicket::Texto},             {QStringLiteral("layout_b"), LayoutTicket::Texto},
        {QString(), LayoutTicket::Texto},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LayoutDoTicket(c.valor), c.layout) << c.valor.toString().toStdString();
}

TEST(Ticket, LayoutCEntryLineTakesTheWeightTakenFirst)
{
    const QDate dia(2026, 3, 10);
    // The first argument is the time of the gross weight and the second that of the tare. The tare
    // enters when its time is strictly earlier, which is why equal times give false.
    const QDateTime cedo(dia, QTime(8, 10)), tarde(dia, QTime(9, 40));
    EXPECT_TRUE(TaraNaEntrada(tarde, cedo));    // weighed empty first: the tare enters
    EXPECT_FALSE(TaraNaEntrada(cedo, tarde));   // weighed loaded first: the gross weight enters
    EXPECT_FALSE(TaraNaEntrada(cedo, cedo));    // equal times: the gross weight enters
}

TEST(TicketTexto, WeightsFillTenColumnsOrOverflowWithoutBlanks)
{
    // "123.456,50" is exactly ten characters. "14.200,00" has nine and gets one blank in front,
    // "0,00" has four and gets six. "1.234.567,50" has twelve and is returned whole, neither cut
    // nor padded.
    EXPECT_EQ(PesoTicketTexto(123456.5, Brasil), QStringLiteral("123.456,50"));
    EXPECT_EQ(PesoTicketTexto(1234567.5, Brasil), QStringLiteral("1.234.567,50"));
    EXPECT_EQ(PesoTicketTexto(14200, Brasil), QStringLiteral(" 14.200,00"));
    EXPECT_EQ(PesoTicketTexto(0, Brasil), QStringLiteral("      0,00"));
}

TEST(TicketTexto, ObservationInThreeSlicesOf52)
{
    // The list has three entries even when the text ends sooner, so a caller can place each slice
    // on its own line without checking the count. The cut goes by characters, not words.
    EXPECT_EQ(FatiasObservacao(Observacao60),
              (QStringList{Observacao60.left(52), Observacao60.mid(52), QString()}));
    // 52 + 52 + 60 = 164 characters go in; the last eight letters "c" are dropped.
    const QString longa = QString(52, QLatin1Char('a')) + QString(52, QLatin1Char('b')) + QString(60, QLatin1Char('c'));
    EXPECT_EQ(FatiasObservacao(longa), (QStringList{QString(52, QLatin1Char('a')), QString(52, QLatin1Char('b')),
                                                    QString(52, QLatin1Char('c'))}));  // 156 characters at most
}

TEST(TicketTexto, PlainVariantLinesAndColumns)
{
    const QStringList page = texto(dados(), opcoes(false, false));
    // An ASSERT, because the loops below index up to row 35 and would run past a shorter page.
    ASSERT_EQ(page.size(), 36);
    const QString u54(54, QLatin1Char('_'));
    // Accents are gone because the page holds the text as it is printed. In the weight rows the
    // date starts at column 13, the time at 24, the weight at 34 and "Kg" at 45; the net, which
    // has no date, keeps the same weight column. The observation is cut after 52 characters, so
    // its second line starts with the full stop. The third slice is empty and leaves row 20 blank.
    const QStringList expected{
        "", "", "", "",
        "  Pesagem 1042          Data  10/03/2026",
        "Categoria EXPEDICAO DE CARNES",
        "    Placa ABC1D23         UF  SC",
        u54,
        "                   Data    Hora      Peso",
        u54,
        "Peso Bruto  10/03/2026 09:40:15  123.456,50 Kg",
        "",
        "      Tara  10/03/2026 08:10:05   14.200,00 Kg",
        u54,
        "Liquido                          109.256,50 Kg",
        "", "", "",
        "Carga de miudos congelados, lacre conferido na saida",
        ". Ok 600",
        "", "", "",
        "           operador",
    };
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(page.at(i), expected.at(i)) << "line " << i + 1;
    // The rows after the operator's name must exist and be empty: the page is filled to the form's
    // 36 lines.
    for (int i = int(expected.size()); i < 36; ++i)
        EXPECT_EQ(page.at(i), QString()) << "line " << i + 1;
}

TEST(TicketTexto, MetodoCSevenLinesLowerWithTheCompanyLines)
{
    // Every row of the plain variant moves down by seven: the number from 4 to 11, the net from 14
    // to 21, the observation from 18 to 25, the operator from 23 to 30.
    const QStringList sem = texto(dados(), opcoes(true, false));
    const QStringList com = texto(dados(), opcoes(true, true));
    EXPECT_EQ(sem.at(11), QStringLiteral("  Pesagem 1042          Data  10/03/2026"));
    EXPECT_EQ(sem.at(21), QStringLiteral("Liquido                          109.256,50 Kg"));
    EXPECT_EQ(sem.at(25), QStringLiteral("Carga de miudos congelados, lacre conferido na saida"));
    EXPECT_EQ(sem.at(26), QStringLiteral(". Ok 600"));
    EXPECT_EQ(sem.at(27), QString());
    EXPECT_EQ(sem.at(30), QStringLiteral("           operador"));
    // Rows 6 to 8 are kept free for the company lines. Ticking the box fills them and moves
    // nothing else, which the last loop checks from row 9 down.
    for (int line : {6, 7, 8})
        EXPECT_EQ(sem.at(line), QString()) << line + 1;
    EXPECT_EQ(com.at(6), QString(19, QLatin1Char(' ')) + QStringLiteral("Frigorifico Vale Verde"));
    EXPECT_EQ(com.at(7), QString(16, QLatin1Char(' ')) + QStringLiteral("Rodovia SC-283 km 12"));
    EXPECT_EQ(com.at(8), QString(17, QLatin1Char(' ')) + QStringLiteral("Concordia - SC / (49) 3441-0000"));
    for (int line = 9; line < 36; ++line)
        EXPECT_EQ(com.at(line), sem.at(line)) << line + 1;
}

TEST(TicketTexto, OverflowingWeightIsPrintedWholeOverTheUnitLabel)
{
    TDadosTicketTexto d = dados();
    // Only the gross weight changes. The net stays at 109256.5, so these weights don't add up; the
    // test looks at the gross line alone.
    d.pesoBruto = 1234567.5;
    const QStringList page = texto(d, opcoes(false, false));
    // Twelve columns from 34: the value runs into the "Kg" label at 45.
    EXPECT_EQ(page.at(10), QStringLiteral("Peso Bruto  10/03/2026 09:40:15  1.234.567,50g"));
}

namespace {

// The golden files and the ticket each holds.
struct Golden {
    // The two flags go to opcoes(), and bruto replaces the sample's gross weight before the ticket
    // is built.
    bool metodoC, cabecalho;
    double bruto;
    const char* file;
};
// Two tests walk this table: one compares the bytes, the other decodes the file and compares it
// with the page text. A new entry has to satisfy both.
const Golden kGoldens[] = {
    {false, false, 123456.5, "ticket-texto.escp"},
    // The box is only shown with METODO_C: ticked without it changes nothing.
    {false, true, 123456.5, "ticket-texto.escp"},
    {true, false, 123456.5, "ticket-texto-metodo-c.escp"},
    {true, true, 123456.5, "ticket-texto-metodo-c-cabecalho.escp"},
    {false, false, 1234567.5, "ticket-texto-transbordo.escp"},
};

} // namespace

TEST(TicketTexto, ExactEscPBytesOfBothVariants)
{
    for (const Golden& c : kGoldens) {
        TDadosTicketTexto d = dados();
        d.pesoBruto = c.bruto;
        // Compared as spaced hex so that a failure shows readable codes, not raw control
        // characters.
        EXPECT_EQ(ticket(d, opcoes(c.metodoC, c.cabecalho)).toHex(' '), golden(c.file).toHex(' ')) << c.file;
    }
}

TEST(TicketTexto, AttributesLabelsBoldNetBoldOnlyWithMetodoC)
{
    // The literals below are split after \x1B because a hex escape takes in every hex digit that
    // follows, and C, E and F are hex digits: "\x1BC" in one piece would be a single, different
    // escape.
    const QByteArray plain = ticket(dados(), opcoes(false, false));
    const QByteArray metodoC = ticket(dados(), opcoes(true, false));
    // Reset, form length 36 lines, then the printer's 17 cpi before anything else.
    EXPECT_TRUE(plain.startsWith(QByteArray("\x1B@\x1B" "C\x24\x0F\r\n", 8)));
    EXPECT_TRUE(plain.contains(QByteArray("\r\n\r\n\r\n\r\n\x1B" "E" "  Pesagem \x1B" "F1042")));
    // ESC E switches bold on and ESC F off. In the plain variant bold stops before the net and
    // resumes for "Kg"; with METODO_C no code stands between label and unit, so the whole line
    // stays bold. "Liquido" and 26 blanks fill 33 columns, which puts the value at column 34.
    EXPECT_TRUE(plain.contains(QByteArray("Liquido") + QByteArray(26, ' ') + QByteArray("\x1B" "F109.256,50 \x1B" "EKg")));
    EXPECT_TRUE(metodoC.contains(QByteArray("Liquido") + QByteArray(26, ' ') + QByteArray("109.256,50 Kg")));
    // Condensed to the end of the page: no code switches it off before the form feed.
    EXPECT_TRUE(plain.endsWith(QByteArray("operador\r\n\x0C")));
    EXPECT_FALSE(plain.contains('\x12'));
}

namespace {

// The page as a printer lays it out: each run's characters at the column its distance from
// the left edge gives, in the pitch it was printed in.
QStringList linhasNoPapel(const EscPDecoded& decoded, int lines)
{
    // Run lines count from 1 and the list from 0. A run below the given number of lines would
    // index past the end, so callers pass the form length.
    QStringList out(lines);
    for (const EscPRun& r : decoded.pages.value(0).runs) {
        const double pitch = EscPCharWidth(r.condensed);
        // Rounded, not truncated: a position computed in inches may fall a hair short of its
        // column, and 9.9999 has to give 10.
        const int column = int(std::lround(r.x / pitch));
        QString& line = out[r.line - 1];
        if (line.size() < column)
            line += QString(column - line.size(), QLatin1Char(' '));
        // A run replaces what already stands at its columns and keeps the rest on both sides: "XY"
        // at column 2 of "abcdef" gives "abXYef". Overprinted text therefore shows the run that
        // comes later.
        line = line.left(column) + r.text + line.mid(column + r.text.size());
    }
    return out;
}

} // namespace

TEST(TicketTexto, GoldenFilesReadBackOnPaperWhereThePageSaysAt17Cpi)
{
    const double coluna = EscPCharWidth(true);  // inches
    for (const Golden& c : kGoldens) {
        SCOPED_TRACE(c.file);
        // It is the stored file that is decoded here, while the page it is compared with comes
        // from the current layout code. That ties the two together by position on paper as well as
        // by bytes.
        const EscPDecoded decoded = DecodeEscP(golden(c.file));
        EXPECT_TRUE(decoded.errors.isEmpty()) << decoded.errors.join(QStringLiteral("; ")).toStdString();
        EXPECT_TRUE(decoded.reset);
        EXPECT_EQ(decoded.formLength, 36);
        // The runs of page 0 are read next, so a wrong page count has to end the test here.
        ASSERT_EQ(decoded.pages.size(), 1);
        for (const EscPRun& r : decoded.pages.at(0).runs) {
            EXPECT_TRUE(r.condensed) << r.text.toStdString() << " on line " << r.line;
            // 80 columns of 17 cpi: 4.67 in, within the form's width.
            EXPECT_LE(r.right(), 80 * coluna + 1e-9) << r.text.toStdString() << " on line " << r.line;
        }
        TDadosTicketTexto d = dados();
        d.pesoBruto = c.bruto;
        const QStringList page = texto(d, opcoes(c.metodoC, c.cabecalho));
        const QStringList paper = linhasNoPapel(decoded, 36);
        for (int i = 0; i < 36; ++i)
            EXPECT_EQ(paper.at(i), page.at(i)) << "line " << i + 1;
        const int labels = c.metodoC ? 12 : 5;
        for (const char* label : {"Pesagem", "Categoria", "Placa", "Liquido"})
            if (const EscPRun* r = FindEscPRun(decoded, 1, QString::fromLatin1(label))) {
                EXPECT_TRUE(r->bold && r->line >= labels) << label;
            } else {
                ADD_FAILURE() << label << " is missing";
            }
        const EscPRun* numero = FindEscPRun(decoded, 1, QStringLiteral("1042"));
        ASSERT_TRUE(numero);
        EXPECT_FALSE(numero->bold);
        // The number follows the ten characters of "  Pesagem ", blanks included, so it starts ten
        // condensed columns from the edge.
        EXPECT_NEAR(numero->x, 10 * coluna, 1e-9);
        if (c.metodoC && c.cabecalho) {  // the company lines come only with METODO_C
            // The company's name at column 20: 19 columns of 17 cpi from the edge (1.11 in).
            const QVector<EscPRun> empresa = EscPRunsOnLine(decoded, 1, 7);
            ASSERT_FALSE(empresa.isEmpty());
            EXPECT_EQ(empresa.first().text, QStringLiteral("Frigorifico"));
            EXPECT_TRUE(empresa.first().bold);
            EXPECT_NEAR(empresa.first().x, 1.108, 0.005);
            EXPECT_NEAR(EscPRunsOnLine(decoded, 1, 8).value(0).x, 16 * coluna, 1e-9);
        }
    }
}

TEST(TicketTexto, DashesAndTypographicQuotesPrintAsPlainOnes)
{
    const struct {
        const char16_t* texto;
        const char* impresso;
    } cases[] = {
        {u"Carga \u2014 lacre \u201Cok\u201D", "Carga - lacre \"ok\""},
        {u"\u2018A\u2019 \u2013 \u2010 \u2011 \u2212 \u2015", "'A' - - - - -"},
        {u"\u00ABnovo\u00BB \u201Ebaixo\u201F \u201Aum\u201B", "\"novo\" \"baixo\" 'um'"},
        {u"5\u2032 3\u2033 \u2026", "5' 3'' ..."},  // a double prime is two primes
        {u"caminh\u00E3o \u00BA", "caminhao o"},
        {u"\u4E2D", "?"},  // no plain letter
    };
    for (const auto& c : cases)
        EXPECT_EQ(Transliterate(QString::fromUtf16(c.texto)), QString::fromLatin1(c.impresso))
            << QString::fromUtf16(c.texto).toStdString();
    // The same rule seen through a whole ticket: row 18 is the observation's first slice.
    TDadosTicketTexto d = dados();
    d.observacao = QStringLiteral("Lacre \u201C4471\u201D \u2014 conferido");
    EXPECT_EQ(texto(d, opcoes(false, false)).at(18), QStringLiteral("Lacre \"4471\" - conferido"));
}

TEST(RelatorioBalanca, HeaderLinesAndSituationBoxes)
{
    TCabecalhoRelatorioBalanca c;
    c.empresa = QStringLiteral("(01) Frigorífico Um");
    c.dataInicial = QStringLiteral("03/03/2026");
    c.dataFinal = QStringLiteral("10/03/2026");
    c.categoria = QStringLiteral("Expedição");
    c.aba = AbaBalanca::Fechadas;
    EXPECT_EQ(LinhasCabecalhoRelatorio(c),
              (QStringList{"Empresa: (01) Frigorífico Um", "Data: 03/03/2026  10/03/2026", "Categoria: Expedição",
                           "Situação: (   ) Pendentes        ( X ) Fechadas"}));
    // "(   )" and "( X )" are equally wide, so the words after them keep their place whichever box
    // is marked. The cancelled tab has no box of its own and leaves both empty.
    EXPECT_EQ(LinhaSituacao(AbaBalanca::Pendentes), QStringLiteral("Situação: ( X ) Pendentes        (   ) Fechadas"));
    EXPECT_EQ(LinhaSituacao(AbaBalanca::Canceladas), QStringLiteral("Situação: (   ) Pendentes        (   ) Fechadas"));
}

TEST(TicketTexto, ATypedWeightIsMarkedBesideItInBothVariants)
{
    for (const bool metodoC : {false, true}) {
        TDadosTicketTexto d = dados();
        // The same ticket without the mark is the reference, so the loop finds the marked row by
        // difference and the test needs no row number for either variant.
        const QStringList semMarca = texto(d, opcoes(metodoC, false));
        d.taraDigitada = true;
        const QStringList comMarca = texto(d, opcoes(metodoC, false));
        ASSERT_EQ(comMarca.size(), semMarca.size());
        int linhasDiferentes = 0;
        for (int i = 0; i < comMarca.size(); ++i) {
            if (comMarca[i] == semMarca[i])
                continue;
            ++linhasDiferentes;
            // The tare's line: the weight and its unit as before, then the mark after them.
            EXPECT_EQ(comMarca[i].left(semMarca[i].size()), semMarca[i]) << metodoC;
            EXPECT_TRUE(semMarca[i].endsWith(QStringLiteral("14.200,00 Kg"))) << metodoC;
            // ColunaPesoDigitado counts from 1, as columns on paper do, hence the - 1 for mid().
            // Comparing the whole rest of the row also shows that nothing follows the mark.
            EXPECT_EQ(comMarca[i].mid(ColunaPesoDigitado - 1), TextoPesoDigitado) << metodoC;
        }
        EXPECT_EQ(linhasDiferentes, 1) << metodoC;

        // On paper: the mark starts after "Kg", in the same pitch, and ends inside the line.
        d.brutoDigitado = true;
        const EscPDecoded decoded = DecodeEscP(ticket(d, opcoes(metodoC, false)));
        EXPECT_TRUE(decoded.errors.isEmpty());
        // Gross and tare lines on paper: 11 and 13 in the plain variant, seven lower with
        // METODO_C, so 18 and 20.
        for (const int linha : {metodoC ? 18 : 11, metodoC ? 20 : 13}) {
            const QVector<EscPRun> runs = EscPRunsOnLine(decoded, 1, linha);
            // The mark's two words come as the last two runs and "Kg" as the one before them. With
            // fewer than three runs the index below would be negative.
            ASSERT_GE(runs.size(), 3) << linha;
            const EscPRun& kg = runs.at(runs.size() - 3);
            EXPECT_EQ(kg.text, QStringLiteral("Kg")) << linha;
            EXPECT_EQ(runs.at(runs.size() - 2).text + QLatin1Char(' ') + runs.last().text, TextoPesoDigitado);
            EXPECT_GT(runs.at(runs.size() - 2).x, kg.right()) << linha;
            EXPECT_TRUE(runs.last().bold && runs.last().condensed);
            EXPECT_LE(runs.last().right(), 80 * EscPCharWidth(true));
        }
    }
}

TEST(Ticket, EveryTextOfThePageLayoutsKeepsFiveMillimetresFromThePaper)
{
    // Layout C is taken in both orders of entry and exit, since the argument can change which
    // items it returns.
    const struct {
        const char* nome;
        QVector<ItemTicket> itens;
    } layouts[] = {{"B", LayoutTicketB()}, {"D", LayoutTicketD()}, {"C tare first", LayoutTicketC(true)},
                   {"C gross first", LayoutTicketC(false)}};
    for (const auto& l : layouts)
        for (const ItemTicket& i : l.itens) {
            // Labels and fields carry the text; items of another kind may reach into the margin.
            // What is measured is the item's box, not the width of the text put in it.
            if (i.tipo != ItemTicket::Rotulo && i.tipo != ItemTicket::Campo)
                continue;
            const QRectF caixa(i.left, i.top, i.width, i.height);
            EXPECT_TRUE(MargemPapel.contains(caixa)) << l.nome << " " << i.nome.toStdString() << " at " << i.left
                                                     << ", " << i.top << " to " << caixa.right() << ", " << caixa.bottom();
        }
}

TEST(Ticket, PrintedWeightsAlwaysAgree)
{
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    // One number of decimals serves all three weights. The format sets the least: none for ",0",
    // two for "#,0.00". More are added while a weight needs them, up to three: 1000.125 makes 0.5
    // print as "0,500". In the case past grams, 1000.0004 becomes 1000.000 and 0.0006 becomes
    // 0.001, so the net prints as 999.999; rounded by itself, 999.9998 would give 1000.000.
    const struct {
        double bruto, tara, liquido;
        const char* formato;
        const char *b, *t, *l;
    } cases[] = {
        // The list's ",0" would print 31.251 - 14.200 = 17.050.
        {31250.5, 14200.25, 17050.25, ",0", "31.250,50", "14.200,25", "17.050,25"},
        {31250.5, 14200.25, 17050.25, "#,0.00;-#,0.00", "31.250,50", "14.200,25", "17.050,25"},
        {31250, 14200, 17050, ",0", "31.250", "14.200", "17.050"},
        {31250, 14200, 17050, "#,0.00;-#,0.00", "31.250,00", "14.200,00", "17.050,00"},
        {1000.125, 0.5, 999.625, ",0", "1.000,125", "0,500", "999,625"},
        {0.1 + 0.2, 0.1, 0.2, ",0", "0,3", "0,1", "0,2"},  // a double's last bits are no decimals
        // Past grams: gross and tare rounded, the net their difference.
        {1000.0004, 0.0006, 999.9998, ",0", "1.000,000", "0,001", "999,999"},
        // A net that is not gross - tare (items returned) is printed as it is.
        {30000, 10000, 19500.5, ",0", "30.000,0", "10.000,0", "19.500,5"},
        {-20.5, 0, -20.5, ",0", "-20,5", "0,0", "-20,5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bruto << " " << c.formato);
        const QString formato = QString::fromLatin1(c.formato);
        auto texto = [&](const QString& campo) {
            // "?" stands for no answer, so a field or format that isn't recognised shows up as a
            // plain mismatch.
            return TextoPesoTicket(campo, formato, c.bruto, c.tara, c.liquido, brasil).value_or(QStringLiteral("?"));
        };
        EXPECT_EQ(texto(QStringLiteral("Peso Bruto (Kg)")), QString::fromLatin1(c.b));
        EXPECT_EQ(texto(QStringLiteral("Tara (Kg)")), QString::fromLatin1(c.t));
        EXPECT_EQ(texto(QStringLiteral("Líquido (Kg)")), QString::fromLatin1(c.l));
    }
    // Another field or format, or a null weight.
    EXPECT_FALSE(TextoPesoTicket(QStringLiteral("Placa"), FormatoPesoTicket, 1.0, 1.0, 0.0));
    EXPECT_FALSE(TextoPesoTicket(QStringLiteral("Tara (Kg)"), QStringLiteral("0.0"), 1.0, 1.0, 0.0));
    // A null weight differs from an unknown field: the function does answer, with an empty text,
    // where the cases above give no value at all.
    EXPECT_EQ(TextoPesoTicket(QStringLiteral("Tara (Kg)"), FormatoPesoTicket, 1.0, QVariant(), 1.0), QString());
    // The text layout's two decimals: the printed net is the printed difference.
    const PesosTicket p = PesosConferidos(1000.005, 0.004, 1000.001, 2, 2);
    EXPECT_EQ(p.decimais, 2);
    // Compared with the few last bits of tolerance EXPECT_DOUBLE_EQ allows, since decimals such as
    // 0.01 have no exact double.
    EXPECT_DOUBLE_EQ(p.liquido, p.bruto - p.tara);
}
