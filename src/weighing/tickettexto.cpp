/*
 * Prints the weighing ticket as text at fixed rows and columns. DadosTicketTexto copies the list's
 * current row into a plain structure, and MontarTicketTexto writes it through the printer, whose
 * new-page event draws the labels with CabecalhoTicketTexto. Labels and values are written
 * separately and meet only because both count rows from primeiraLinha, so a row moved in one must
 * be moved in the other.
 */
#include "weighing/tickettexto.h"

#include "framework/db/query.h"
#include "framework/db/queryformat.h"
#include "framework/report/textprint.h"
#include "weighing/maintable.h"
#include "weighing/ticket.h"

using namespace MainTableField;

namespace {

// The printer's own font is 17 cpi: everything is printed condensed.
constexpr unsigned char Normal = TextCondensed;
// Bold is added to condensed, not put in its place; without TextCondensed the bold texts would
// have another width and miss their columns.
constexpr unsigned char Negrito = TextCondensed | TextBold;

const QString Sublinhado = QString(54, QLatin1Char('_'));

// The variant's first line of labels: 5, or 12 with METODO_C.
int primeiraLinha(bool metodoC) { return metodoC ? 12 : 5; }

// The full text takes 19 characters, columns 13 to 31, and leaves the weight at column 34 free. A
// weighing not yet made has an invalid date and leaves the place blank.
QString dataHora(const QDateTime& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString(); }

} // namespace

TDadosTicketTexto DadosTicketTexto(const Query& t)
{
    TDadosTicketTexto d;
    d.numeroPesagem = t.AsString(NumeroPesagem);
    d.categoria = t.AsString(CategoriaPesagem);
    d.placa = t.AsString(Placa);
    d.ufPlaca = t.AsString(UfPlaca);
    d.dataCriacao = t.AsDateTime(QStringLiteral("DATA_CRIACAO")).date();
    d.dataPesoBruto = t.AsDateTime(DataPesoBruto);
    d.dataTara = t.AsDateTime(DataTara);
    d.pesoBruto = t.AsFloat(PesoBruto);
    d.tara = t.AsFloat(Tara);
    d.liquido = t.AsFloat(Liquido);
    // The column is optional in the query: HasField comes first so that AsInteger is not called
    // for a field that is absent, and the weight then counts as not typed.
    d.brutoDigitado = t.HasField(QStringLiteral("BRUTO_DIGITADO")) && t.AsInteger(QStringLiteral("BRUTO_DIGITADO")) == 1;
    d.taraDigitada = t.HasField(QStringLiteral("TARA_DIGITADA")) && t.AsInteger(QStringLiteral("TARA_DIGITADA")) == 1;
    d.observacao = t.AsString(QStringLiteral("OBSERVACAO"));
    d.usuario = t.AsString(Usuario);
    return d;
}

// 27450 with a comma for thousands becomes "27,450.00", nine characters, and gets one blank in
// front, so the decimals line up under each other.
QString PesoTicketTexto(double peso, const QLocale& locale)
{
    return FormatFloat(QStringLiteral("##,###,##0.00"), peso, locale).rightJustified(10, QLatin1Char(' '));
}

// The list has three entries whatever the length, because mid gives an empty string past the end:
// 60 characters give 52, 8 and none. The printing loop relies on that count.
QStringList FatiasObservacao(const QString& observacao)
{
    return {observacao.mid(0, 52), observacao.mid(52, 52), observacao.mid(104, 52)};
}

// The rows run from l to l + 10: 5 to 15 in the plain variant, 12 to 22 with METODO_C.
void CabecalhoTicketTexto(TextPrinter& p, bool metodoC)
{
    const int l = primeiraLinha(metodoC);
    p.Write(l, 1, QStringLiteral("  Pesagem"), Negrito);
    p.Write(l, 25, QStringLiteral("Data"), Negrito);
    p.Write(l + 1, 1, QStringLiteral("Categoria"), Negrito);
    p.Write(l + 2, 1, QStringLiteral("    Placa"), Negrito);
    p.Write(l + 2, 25, QStringLiteral("  UF"), Negrito);
    p.Write(l + 3, 1, Sublinhado, Negrito);
    p.Write(l + 4, 20, QStringLiteral("Data"), Negrito);
    p.Write(l + 4, 28, QStringLiteral("Hora"), Negrito);
    p.Write(l + 4, 38, QStringLiteral("Peso"), Negrito);
    p.Write(l + 5, 1, Sublinhado, Negrito);
    p.Write(l + 6, 1, QStringLiteral("Peso Bruto"), Negrito);
    p.Write(l + 6, 45, QStringLiteral("Kg"), Negrito);
    p.Write(l + 7, 1, QString(), Negrito);
    p.Write(l + 8, 1, QStringLiteral("      Tara"), Negrito);
    p.Write(l + 8, 45, QStringLiteral("Kg"), Negrito);
    p.Write(l + 9, 1, Sublinhado, Negrito);
    p.Write(l + 10, 1, QStringLiteral("Liquido"), Negrito);
    p.Write(l + 10, 45, QStringLiteral("Kg"), Negrito);
}

void MontarTicketTexto(TextPrinter& p, const TDadosTicketTexto& d, const TOpcoesTicketTexto& o)
{
    p.SetLinesPerPage(LinhasTicketTexto);
    p.SetDefaultAttributes(Normal);
    // Set before the first Write, so that the event is in place when printing begins. The lambda
    // copies metodoC because the printer keeps it and may outlive the options. An event already
    // there is left alone and has to supply the labels itself.
    if (!p.NewPageEvent)
        p.NewPageEvent = [metodoC = o.metodoC](TextPrinter& printer) { CabecalhoTicketTexto(printer, metodoC); };
    // Rows 7 to 9 are free only in this variant, whose labels start at 12; in the plain one they
    // would fall among the labels.
    if (o.metodoC && o.cabecalho) {
        p.Write(7, 20, o.empresa.razaoEmpresa, Negrito);
        p.Write(8, 17, o.empresa.endereco, Normal);
        p.Write(9, 18, o.empresa.cidade, Normal);
    }
    if (!o.via.isEmpty())
        p.Write(LinhaVia, ColunaVia, o.via, Negrito);
    const int l = primeiraLinha(o.metodoC);
    p.Write(l, 11, d.numeroPesagem, Normal);
    p.Write(l, 31, d.dataCriacao.isValid() ? d.dataCriacao.toString(QStringLiteral("dd/MM/yyyy")) : QString(), Normal);
    p.Write(l + 1, 11, d.categoria, Normal);
    p.Write(l + 2, 11, d.placa, Normal);
    p.Write(l + 2, 31, d.ufPlaca, Normal);
    // Two decimals, as the layout has them, and figures that agree with each other.
    const PesosTicket pesos = PesosConferidos(d.pesoBruto, d.tara, d.liquido, 2, 2);
    p.Write(l + 6, 13, dataHora(d.dataPesoBruto), Normal);
    p.Write(l + 6, 34, PesoTicketTexto(pesos.bruto, o.locale), Normal);
    p.Write(l + 8, 13, dataHora(d.dataTara), Normal);
    p.Write(l + 8, 34, PesoTicketTexto(pesos.tara, o.locale), Normal);
    // After the unit, which stays readable.
    if (d.brutoDigitado)
        p.Write(l + 6, ColunaPesoDigitado, TextoPesoDigitado, Negrito);
    if (d.taraDigitada)
        p.Write(l + 8, ColunaPesoDigitado, TextoPesoDigitado, Negrito);
    p.Write(l + 10, 34, PesoTicketTexto(pesos.liquido, o.locale), o.metodoC ? Negrito : Normal);
    const QStringList fatias = FatiasObservacao(d.observacao);
    // These rows are not counted from l, yet they keep the same distance of seven between the
    // variants, as does the user's row (24 or 31). The slices fill three rows, 19 to 21 or 26 to
    // 28.
    const int obs = o.metodoC ? 26 : 19;
    for (int i = 0; i < 3; ++i)
        p.Write(obs + i, 1, fatias.at(i), Normal);
    p.Write(o.metodoC ? 31 : 24, 12, d.usuario, Normal);
}
