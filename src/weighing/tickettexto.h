#pragma once
// The weighing ticket's text layout for the dot-matrix printer: 36 lines of 80 columns at
// 17 characters per inch, fixed labels (Cabecalho) on every page and the weighing's values.
// Two variants: the plain one, and, with CALCULO_FATURAMENTO "METODO_C", the same seven lines
// lower, with the company's three lines on top when the list's "Cabeçalho" is ticked.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

class Query;
class TextPrinter;

constexpr int LinhasTicketTexto = 36;
// "PESO DIGITADO" beside a typed weight: after its "Kg" (column 45) and a blank.
constexpr int ColunaPesoDigitado = 48;
// A copy's mark: line 2, at its right end.
constexpr int LinhaVia = 2, ColunaVia = 66;

struct TDadosTicketTexto {
    QString numeroPesagem;
    QString categoria;
    QString placa;
    QString ufPlaca;
    QDate dataCriacao;
    QDateTime dataPesoBruto;
    QDateTime dataTara;
    double pesoBruto = 0;
    double tara = 0;
    double liquido = 0;
    bool brutoDigitado = false;  // typed by hand: "PESO DIGITADO" beside the weight
    bool taraDigitada = false;
    QString observacao;
    QString usuario;
};

struct TEmpresaTicket {
    QString razaoEmpresa;
    QString endereco;
    QString cidade;
};

struct TOpcoesTicketTexto {
    bool metodoC = false;     // CALCULO_FATURAMENTO is "METODO_C"
    bool cabecalho = false;   // the list's "Cabeçalho": the company's lines (METODO_C only)
    TEmpresaTicket empresa;
    QLocale locale;           // separators of the weights
    QString via;              // a copy's mark ("2ª VIA"), on the first line's right; empty: the original
};

// The current row of the weighing list.
TDadosTicketTexto DadosTicketTexto(const Query& mainTable);

// "##,###,##0.00" right-aligned in 10 columns; a longer text is printed whole, with no blanks.
QString PesoTicketTexto(double peso, const QLocale& locale = QLocale());

// Characters 1-52, 53-104 and 105-156 of the observation (empty slices where it ends).
QStringList FatiasObservacao(const QString& observacao);

// The fixed labels of a page.
void CabecalhoTicketTexto(TextPrinter& printer, bool metodoC);

// The whole ticket: the printer is set to 36 lines; the labels come with every new page
// (CabecalhoTicketTexto unless the printer already has a new-page event).
void MontarTicketTexto(TextPrinter& printer, const TDadosTicketTexto& dados, const TOpcoesTicketTexto& opcoes);
