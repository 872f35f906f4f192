#pragma once
// The weighing ticket: which layout the plant prints (LAYOUT_TICKET_BALANCAO), the statement
// the page layouts print from (Q_Ticket), and the page layouts B, D and C as tables of items
// in millimetres from the paper's top-left corner. The screens turn a table into a report.
#include <QDateTime>
#include <QLocale>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QtGlobal>
#include <optional>

enum class LayoutTicket { Texto, B, C, D };

// "LAYOUT_B", "LAYOUT_C", "LAYOUT_D" choose a page layout; anything else (none, "LAYOUT_A")
// the text layout for the dot-matrix printer.
LayoutTicket LayoutDoTicket(const QVariant& valor);

// Q_Ticket: the weighing, its category and the seals of its loading lists (one row per list,
// the first list first). Parameter :ID_PESAGEM.
QStringList QTicketSQL();

// Layout C prints the weight taken first on the entry line: the tare when the gross weight
// was taken later, else the gross weight (also when both times are equal).
bool TaraNaEntrada(const QDateTime& dataPesoBruto, const QDateTime& dataTara);

// Where text may stand on an A4 ticket, in millimetres: 5 mm inside every edge of the paper,
// out of the printers' unprintable margin.
inline constexpr QRectF MargemPapel(5.0, 5.0, 200.0, 287.0);

struct ItemTicket {
    enum Tipo { Rotulo, Campo, Linha, Logo };
    Tipo tipo = Rotulo;
    QString nome;
    QString texto;    // Rotulo: the caption; Campo: the field of Q_Ticket
    double left = 0, top = 0, width = 0, height = 0;  // mm; a Linha is horizontal or vertical
    double fonte = 10;
    bool negrito = false;
    Qt::Alignment alinhamento = Qt::AlignLeft;
    QString formato;  // Campo: number mask or date pattern; empty: the value as it comes
    bool quebra = false;  // wraps inside its box
    double espessura = 0;  // Linha: points
};

// The fixed items of each page layout. Layout C's entry and exit lines take their fields from
// TaraNaEntrada; its company lines are labels named RazaoEmpresa, Endereco, Cidade, Bairro,
// filled by the caller.
QVector<ItemTicket> LayoutTicketB();
QVector<ItemTicket> LayoutTicketD();
QVector<ItemTicket> LayoutTicketC(bool taraNaEntrada);

// The fields of Q_Ticket that hold "PESO DIGITADO" for a weight typed by hand (null otherwise);
// each page layout prints them beside the weight.
inline const QString CampoMarcaBruto = QStringLiteral("MARCA_BRUTO");
inline const QString CampoMarcaTara = QStringLiteral("MARCA_TARA");
inline const QString TextoPesoDigitado = QStringLiteral("PESO DIGITADO");

// A ticket's three weights as printed, always agreeing with each other: each has the
// decimals the weights need, from `minDecimais` up to `maxDecimais` (the record holds
// grams: 3); the net is printed gross - printed tare whenever the record's net is gross -
// tare, so that rounding never makes the figures contradict. Weights beyond `maxDecimais`
// are rounded half away from zero.
struct PesosTicket {
    double bruto = 0, tara = 0, liquido = 0;
    int decimais = 0;
};
PesosTicket PesosConferidos(double bruto, double tara, double liquido, int minDecimais, int maxDecimais = 3);

// The page layouts' text of a weight field of Q_Ticket (PesoBruto, Tara, Liquido) printed
// with a ticket's weight format: layouts B and D (FormatoPesoTicket) show the decimals the
// weights have, layout C (FormatoPesoLayoutC) at least two; all three agree. Null for any
// other field or format; an empty text for a null weight.
std::optional<QString> TextoPesoTicket(const QString& campo, const QString& formato, const QVariant& bruto,
                                       const QVariant& tara, const QVariant& liquido,
                                       const QLocale& locale = QLocale());

// The format of layout C's weights, and the page layouts' dates.
inline const QString FormatoPesoLayoutC = QStringLiteral("#,0.00;-#,0.00");
inline const QString FormatoPesoTicket = QStringLiteral(",0");
inline const QString FormatoDataHoraTicket = QStringLiteral("dd/mm/yyyy hh:nn");
inline const QString FormatoDataTicket = QStringLiteral("dd/mm/yyyy");
