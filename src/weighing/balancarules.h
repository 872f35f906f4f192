#pragma once
// The weighing list's rules apart from its widgets: which tab lists what, which actions are
// open, the grids' columns and the rows' colours, the texts of the cancellation.
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

// The tabs, in their order.
enum class AbaBalanca { Pendentes = 0, Fechadas = 1, Canceladas = 2 };

// "P", "F" or "C": the SITUACAO parameter of a tab.
QString SituacaoDaAba(AbaBalanca aba);

// A weighing is closed once both its gross weight and its tare are taken.
bool PesagemFechada(double bruto, double tara);
// A net weight exists once the tare and a gross weight (the final one, or the partial one of
// a two-stage weighing) are taken; before, the difference of the two is no weight at all, and
// neither is a loading difference computed from it: both are shown empty.
bool LiquidoExiste(double bruto, double brutoParcial, double tara);
// The tab that lists a weighing: "Canceladas" when cancelled, "Fechadas" when closed, else
// "Pendentes" (the same split as the list's statement).
AbaBalanca AbaDaPesagem(double bruto, double tara, int cancelado);

// "&Exclui" only on pending weighings, when there are rows and the user may delete.
bool ExcluiHabilitado(AbaBalanca aba, int linhas, bool noDeleteBase);
// "Cancela" only on closed weighings.
bool CancelaHabilitado(AbaBalanca aba);
// "Imprimir &Ticket" for a net weight above zero.
bool TicketHabilitado(double liquido);
// "Liberar Divergência" for a row of a compared category with a divergence.
bool LiberarDivergenciaHabilitado(int confereFaturamento, int existeDivergencia);

// The text colour of a row that is not selected; invalid keeps the grid's.
// A divergence a supervisor released is drawn apart from rows within the limits (legend below).
QColor CorDaLinhaFechadas(int confereFaturamento, int existeDivergencia, int divergenciaLiberada = 0);
inline const QColor CorDivergenciaLiberada(0, 120, 0);  // dark green
inline const QString LegendaDivergenciaLiberada = QStringLiteral("Divergência liberada");
// A row another station is editing now.
inline const QColor CorEmEdicao(205, 190, 255);  // lavender
inline const QString LegendaEmEdicao = QStringLiteral("Em edição em outra estação");
QColor CorDaLinhaCanceladas(int confereFaturamento, int existeDivergencia, const QString& pendenteSaida);

// How a column is drawn.
enum class EstiloColuna { Normal, Bruto, Tara, Liquido };
QColor FundoDaColuna(EstiloColuna estilo);  // invalid for none
// A gross weight or tare typed by hand stands out in its cell (and the legend says so).
QColor FundoDaCelula(EstiloColuna estilo, bool brutoDigitado, bool taraDigitada);
inline const QColor CorPesoDigitado(255, 170, 90);  // orange
inline const QString LegendaPesoDigitado = QStringLiteral("Peso digitado à mão");

// One column of a tab's grid.
struct ColunaBalanca {
    QString field;
    QString caption;
    int band;          // 0 no title, 1 "Criação", 2 alteration, 3 "Cancelamento"
    bool readOnly;
    EstiloColuna estilo;
    bool hidden;       // always hidden (read by the rules, never shown)
};
QList<ColunaBalanca> ColunasDaAba(AbaBalanca aba);
QStringList BandasDaAba(AbaBalanca aba);

// A plate typed to find a truck, as the list compares it: letters and digits, upper case.
QString PlacaDeBusca(const QString& digitada);
// The row of the list that holds the plate: the first whose plate is the one sought, else the
// first that contains it (the list's first rows are its newest); -1 when none does.
int LinhaDaPlaca(const QStringList& placas, const QString& procurada);
QString MsgPlacaNaoEncontrada(const QString& placa);

// The messages of the cancellation.
QString PerguntaCancelamento(qlonglong numero);
// A cancellation or a deletion that found the weighing changed, or removed, by another station
// after the list read it: nothing was done, and the list is read again.
QString AvisoPesagemAlteradaNaLista(bool exclusao);
QString AvisoPesagemExcluidaNaLista(bool exclusao);
QString AvisoRomaneio(const QString& romaneio);
QString AvisoRecepcao(const QString& recepcao);
QString AvisoNotaSaida(const QString& nota, const QDateTime& emissao);
// A date as the module shows a date-time field: the day, and the time when it has one.
QString TextoDataHora(const QDateTime& value);
