#pragma once
// The rules of the weighing detail form that need no screen: capture permission and order,
// the look of the capture buttons, the tare tolerance, the loaded-weight limits, the panel
// layout, the form height and the check-weighing refusals. The form calls them and applies
// what they decide.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace detalhe {

// --- capture (gross and tare buttons)

// Whether a press of a capture button may go on: a weight already taken may be touched again
// only by a user with the reversal right.
bool CapturaPermitida(int permiteEstornar, double pesoDoBotao);
QString MensagemSemPermissaoEstorno(qlonglong idCategoria, const QString& categoria);
QString MensagemRomaneioFaturado(double idPesagem);
inline const QString kMensagemOrdemTara =
    QStringLiteral("Atenção! Antes de estornar a Tara é necessário estornar o Peso Bruto");

// The order rule of the tare button: a tare that is there may not be touched while a gross
// weight exists whose date is later than the tare's (an empty date is earlier than every date).
// A first tare may follow a gross weight (a truck weighed loaded first).
bool TaraBloqueadaPeloBruto(const QDateTime& dataTara, const QDateTime& dataBruto, double pesoBruto, double pesoTara);

// On the live scale a press either reverses the weight (taken and dated in its editor) or
// takes the current stable weight.
enum class AcaoAoVivo { Ler, Estornar };
AcaoAoVivo AcaoCapturaAoVivo(double pesoDoBotao, bool editorVazio);

// --- look of the capture buttons
enum class ModoBotoes { Bruto, Tara, Ambos };
enum class Visual { Manter, Leitura, Estorno };
// One button in mode gross or tare. Both modes: the reversal look exactly while the button's
// weight is taken (the edit's read-only state follows the right to type).
Visual VisualModoUnico(double peso, bool editHabilitado, int permiteAlterar);
// One button in mode both.
Visual VisualModoAmbos(double peso, int permiteAlterar, int permiteEstornar);

// --- tare tolerance
enum class SituacaoTara { Desligada, Dentro, Menor, Maior };
struct ResultadoTara {
    SituacaoTara situacao = SituacaoTara::Desligada;
    double diferenca = 0;  // DIFERENCA_TARA, never negative
    double limite = 0;     // V - L (lighter) or V + L (heavier)
    QString mensagem;      // empty unless a justification is asked for
};
// `confereFaturamento` and `validaVeiculo` switch the check on (both 1); V the registered
// tare, T the weighing's tare, P the tolerance in percent.
ResultadoTara VerificarToleranciaTara(int confereFaturamento, double validaVeiculo, double V, double T,
                                      double P, const QLocale& locale = QLocale());
// A number in the shortest decimal form of the locale, without grouping (9500, 9312,5).
QString NumeroCurto(double valor, const QLocale& locale = QLocale());

// --- loaded weight against the loading lists
struct Limites {
    double maior = 0;  // how far the net may exceed the dispatched weight
    double menor = 0;  // how far it may fall short
};
// The company's limits, replaced by the fleet type's when it has both above 0.
Limites LimitesCarga(double maximoEmpresa, double minimoEmpresa, std::optional<Limites> frota);
struct ResultadoCarga {
    double diferenca = 0;  // net - dispatched
    bool divergente = false;
    double nDiferencaPeso = 0;  // what the list keeps: the difference when divergent, else 0
};
ResultadoCarga CompararCarga(double liquido, double expedido, const Limites& limites);
QString FormatarCarga(double valor, const QLocale& locale = QLocale());  // "###,###,##0.0"

// --- layout of the detail panels
struct PaineisDetalhe {
    bool PnlDetalhes = true;
    bool pnlDadosAdicionais = true;
    bool PnlTaraVeiculo = true;
    bool pnlDadosClassificacaoGraos = false;
    bool pnlDocumentoControle = false;
};
// `layout` is LAYOUT_TICKET_BALANCAO; G grain classification, D control document, F the
// weighing compared with billing.
PaineisDetalhe RegraLayout(const QString& layout, bool G, bool D, bool F);

struct AlturasDetalhe {
    int visor = 0, pesagens = 0, cabecalho = 0;
    int taraVeiculo = 0, adicionais = 0, graos = 0, documento = 0;
    int itens = 0;  // what the item panel needs for its titles and kLinhasItensVisiveis rows
    bool taraAoLadoDosAdicionais = false;  // the vehicle's tare and the additional data share a row
};
// The item grid shows at least this many rows; its panel adds at least 162 pixels.
constexpr int kLinhasItensVisiveis = 4;
constexpr int kAlturaItens = 162;
int AlturaFormulario(const AlturasDetalhe& alturas, const PaineisDetalhe& visiveis, bool itemVisivel);
// The height the form takes on a screen whose free height is `alturaDisponivel` (0: unknown),
// leaving room for the window's title bar: never taller than the screen.
constexpr int kMolduraJanela = 32;
int AlturaNaTela(int altura, int alturaDisponivel);
// The same for the width, leaving room for the window's side borders.
constexpr int kBordaJanela = 16;
int LarguraNaTela(int largura, int larguraDisponivel);

// --- check-weighing: the refusal text, or nothing when the click may go on
std::optional<QString> RecusaConferenciaBruto(double pesoBruto);
std::optional<QString> RecusaConferenciaTara(double pesoBruto, double tara);

} // namespace detalhe
