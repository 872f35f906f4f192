#pragma once
// Item weighings: part of a load leaves the plant (exit weight) and comes back (entry
// weight) while the truck is being loaded. The statements of the item record set and the
// rules the item screens apply, without widgets.
#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

class Query;
class UpdateSql;

namespace item {

// The items of one weighing (:id_pesagem), newest first, with DIFERENCA and DIVERGENTE
// (fleet-type limits when above 0, else the company's). The justification is read whole;
// JUSTIFICATIVA_GRADE holds its first 200 characters for the grid.
QStringList PesagemItemSQL();
// The modify / insert / delete statements of the item record set.
void DefinirUpdPesagemItem(UpdateSql& upd);
// LIBERA_CARREGAMENTO_DIVERGENTE of the employee with that database user name (:USERNAME).
QStringList FuncionarioSQL();
// The release of a divergent item (:ID_PESAGEM_ITEM) with its justification (:JUSTIFICATIVA),
// run on the releasing login's own session.
QStringList JustificarItemSQL();

// The longest justification the column holds.
constexpr int kTamanhoJustificativa = 4000;
// The grid shows at most this many characters of a justification.
constexpr int kJustificativaNaGrade = 200;

// Exit minus entry (a missing entry counts as 0).
double Diferenca(double pesoSaida, double pesoEntrada);

// What a new item needs of the items already there (the newest first).
struct ResumoItem {
    double pesoSaida = 0;
    double pesoEntrada = 0;
    int divergente = 0;
    QString justificativa;
};
// The refusal of a new item, in the order the checks run (none: the item may start).
std::optional<QString> RecusaNovoItem(double taraPesagem, const QList<ResumoItem>& itens);

// The refusal of posting an item. `dataEntradaVazia` / `dataSaidaVazia`: the dates are empty.
std::optional<QString> RecusaGravarItem(double taraPesagem, double pesoSaida, double pesoEntrada,
                                        bool dataEntradaVazia, bool dataSaidaVazia);

// The refusal of justifying the current item (the supervisor's right already checked).
std::optional<QString> RecusaJustificarItem(double pesoSaida, double pesoEntrada, int divergente,
                                            const QString& justificativa);
// A justification long enough: 15 characters after trimming.
bool JustificativaSuficiente(const QString& texto);

// Which sides of the item dialog are usable.
struct LadosItem {
    bool saida = false;
    bool entrada = false;
};
LadosItem Lados(bool novo, double pesoSaida, double pesoEntrada, const QString& justificativa);

// Colours: a grid row (selected rows white on dark blue) and the dialog's difference.
struct CoresLinha {
    QColor texto;
    QColor fundo;  // invalid: the grid's own
};
CoresLinha CorLinhaItem(bool selecionada, int divergente);
QColor CorDiferenca(double diferenca);

const QString& MsgTara();
const QString& MsgSaidaSemEntrada();
const QString& MsgJustificarDivergente();
const QString& MsgSaidaMenorTara();
const QString& MsgDataEntrada();
const QString& MsgDataSaida();
const QString& MsgSemPermissao();
const QString& MsgPesosParaJustificar();
const QString& MsgSemDivergencia();
const QString& MsgJaJustificado();
const QString& MsgJustificativaCurta();

}  // namespace item
