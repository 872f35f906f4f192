// The weighing ticket's rules without a screen: the layout a configuration value chooses,
// layout C's entry and exit order, and the text layout as exact dot-matrix bytes in both
// variants, with and without the company lines; the weighing report's header lines.
#include "framework/report/textprint.h"
#include "weighing/relatoriobalanca.h"
#include "weighing/ticket.h"
#include "weighing/tickettexto.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const QLocale Brasil(QLocale::Portuguese, QLocale::Brazil);

// 60 characters: the first slice takes 52, the second 8, the third nothing.
const QString Observacao60 = QStringLiteral("Carga de miúdos congelados, lacre conferido na saída. Ok 600");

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

QByteArray golden(const char* name)
{
    QFile f(QStringLiteral(BALANCAO_FIXTURES "/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

} // namespace

TEST(Ticket, LayoutByConfigurationValue)
{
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
    const QDateTime cedo(dia, QTime(8, 10)), tarde(dia, QTime(9, 40));
    EXPECT_TRUE(TaraNaEntrada(tarde, cedo));    // weighed empty first: the tare enters
    EXPECT_FALSE(TaraNaEntrada(cedo, tarde));   // weighed loaded first: the gross weight enters
    EXPECT_FALSE(TaraNaEntrada(cedo, cedo));    // equal times: the gross weight enters
}

TEST(TicketTexto, WeightsFillTenColumnsOrOverflowWithoutBlanks)
{
    EXPECT_EQ(PesoTicketTexto(123456.5, Brasil), QStringLiteral("123.456,50"));
    EXPECT_EQ(PesoTicketTexto(1234567.5, Brasil), QStringLiteral("1.234.567,50"));
    EXPECT_EQ(PesoTicketTexto(14200, Brasil), QStringLiteral(" 14.200,00"));
    EXPECT_EQ(PesoTicketTexto(0, Brasil), QStringLiteral("      0,00"));
}

TEST(TicketTexto, ObservationInThreeSlicesOf52)
{
    EXPECT_EQ(FatiasObservacao(Observacao60),
              (QStringList{Observacao60.left(52), Observacao60.mid(52), QString()}));
    const QString longa = QString(52, QLatin1Char('a')) + QString(52, QLatin1Char('b')) + QString(60, QLatin1Char('c'));
    EXPECT_EQ(FatiasObservacao(longa), (QStringList{QString(52, QLatin1Char('a')), QString(52, QLatin1Char('b')),
                                                    QString(52, QLatin1Char('c'))}));  // 156 characters at most
}

TEST(TicketTexto, PlainVariantLinesAndColumns)
{
    const QStringList page = texto(dados(), opcoes(false, false));
    ASSERT_EQ(page.size(), 36);
    const QString u54(54, QLatin1Char('_'));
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
    for (int i = int(expected.size()); i < 36; ++i)
        EXPECT_EQ(page.at(i), QString()) << "line " << i + 1;
}

TEST(TicketTexto, MetodoCSevenLinesLowerWithTheCompanyLines)
{
    const QStringList sem = texto(dados(), opcoes(true, false));
    const QStringList com = texto(dados(), opcoes(true, true));
    EXPECT_EQ(sem.at(11), QStringLiteral("  Pesagem 1042          Data  10/03/2026"));
    EXPECT_EQ(sem.at(21), QStringLiteral("Liquido                          109.256,50 Kg"));
    EXPECT_EQ(sem.at(25), QStringLiteral("Carga de miudos congelados, lacre conferido na saida"));
    EXPECT_EQ(sem.at(26), QStringLiteral(". Ok 600"));
    EXPECT_EQ(sem.at(27), QString());
    EXPECT_EQ(sem.at(30), QStringLiteral("           operador"));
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
    d.pesoBruto = 1234567.5;
    const QStringList page = texto(d, opcoes(false, false));
    // Twelve columns from 34: the value runs into the "Kg" label at 45.
    EXPECT_EQ(page.at(10), QStringLiteral("Peso Bruto  10/03/2026 09:40:15  1.234.567,50g"));
}

TEST(TicketTexto, ExactEscPBytesOfBothVariants)
{
    const struct {
        bool metodoC, cabecalho;
        double bruto;
        const char* file;
    } cases[] = {
        {false, false, 123456.5, "ticket-texto.escp"},
        // The box is only shown with METODO_C: ticked without it changes nothing.
        {false, true, 123456.5, "ticket-texto.escp"},
        {true, false, 123456.5, "ticket-texto-metodo-c.escp"},
        {true, true, 123456.5, "ticket-texto-metodo-c-cabecalho.escp"},
        {false, false, 1234567.5, "ticket-texto-transbordo.escp"},
    };
    for (const auto& c : cases) {
        TDadosTicketTexto d = dados();
        d.pesoBruto = c.bruto;
        EXPECT_EQ(ticket(d, opcoes(c.metodoC, c.cabecalho)).toHex(' '), golden(c.file).toHex(' ')) << c.file;
    }
}

TEST(TicketTexto, AttributesLabelsBoldNetBoldOnlyWithMetodoC)
{
    const QByteArray plain = ticket(dados(), opcoes(false, false));
    const QByteArray metodoC = ticket(dados(), opcoes(true, false));
    // The printer's 17 cpi from the first written character on; form length 36 lines.
    EXPECT_TRUE(plain.startsWith(QByteArray("\x1B@\x1B" "C\x24", 5)));
    EXPECT_TRUE(plain.contains(QByteArray("\r\n\r\n\r\n\r\n\x1B" "E\x0F" "  Pesagem \x1B" "F1042")));
    EXPECT_TRUE(plain.contains(QByteArray("Liquido") + QByteArray(26, ' ') + QByteArray("\x1B" "F109.256,50 \x1B" "EKg")));
    EXPECT_TRUE(metodoC.contains(QByteArray("Liquido") + QByteArray(26, ' ') + QByteArray("109.256,50 Kg")));
    EXPECT_TRUE(plain.endsWith(QByteArray("operador\r\n\x12\x0C")));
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
    EXPECT_EQ(LinhaSituacao(AbaBalanca::Pendentes), QStringLiteral("Situação: ( X ) Pendentes        (   ) Fechadas"));
    EXPECT_EQ(LinhaSituacao(AbaBalanca::Canceladas), QStringLiteral("Situação: (   ) Pendentes        (   ) Fechadas"));
}

TEST(TicketTexto, ATypedWeightIsMarkedBesideItInBothVariants)
{
    for (const bool metodoC : {false, true}) {
        TDadosTicketTexto d = dados();
        const QStringList semMarca = texto(d, opcoes(metodoC, false));
        d.taraDigitada = true;
        const QStringList comMarca = texto(d, opcoes(metodoC, false));
        ASSERT_EQ(comMarca.size(), semMarca.size());
        int linhasDiferentes = 0;
        for (int i = 0; i < comMarca.size(); ++i) {
            if (comMarca[i] == semMarca[i])
                continue;
            ++linhasDiferentes;
            // The tare's line: the weight as before, then the mark after it.
            EXPECT_TRUE(comMarca[i].startsWith(semMarca[i].trimmed().isEmpty() ? QString() : semMarca[i].left(43)));
            EXPECT_EQ(comMarca[i].mid(44, 13), TextoPesoDigitado) << metodoC;
            EXPECT_TRUE(comMarca[i].contains(QStringLiteral("14.200,00")));
        }
        EXPECT_EQ(linhasDiferentes, 1) << metodoC;
    }
}
