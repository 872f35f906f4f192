#pragma once
// Vehicle identification without widgets: the plate's edit mask by state code, the look-up
// of the registered vehicle (fleet registry, else its last weighing) and what it writes into
// the weighing row, and the gate-entry search and check.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class Query;

namespace veiculo {

// The 27 Brazilian state codes the plate mask knows, in their usual order.
const QStringList& UFsBrasileiras();

// Field masks: "l" an optional letter, "9" an optional digit, "a" an optional letter or
// digit; the blank is a literal stored with the plate.
inline const QString kMascaraComEspaco = QStringLiteral("lll 9a99");
inline const QString kMascaraSemEspaco = QStringLiteral("lll9a99");

// The plate mask rule: a known state code (case-sensitive) gives the mask with the blank,
// any other code the one without; without a code, the fifth character of the plate decides
// (a digit: with the blank); without both, the one without.
QString MascaraPlaca(const QString& uf, const QString& placa = QString());
// The same mask in the line editor's notation (upper case, "_" for an empty position).
QString MascaraEditor(const QString& mascara);

// --- vehicle look-up

// The statement: registry rows (with their active state) first, then the last weighing of the
// plate as an active row. Parameters NUMERO_PLACA and, with `comUf`, UF_PLACA.
QStringList SqlBuscaVeiculo(bool comUf);
// The plate as the look-up compares it: without blanks, in upper case.
QString PlacaDeBusca(const QString& placa);

struct LinhaVeiculo {
    QVariant tara;
    QVariant marca;
    QVariant proprietario;
    QVariant motorista;
    QString ativoInativo;
};

enum class ResultadoBusca { SemPlaca, NaoEncontrado, Encontrado, Inativo };

// The first row whose state is "A", when there is one.
std::optional<LinhaVeiculo> PrimeiraAtiva(const QList<LinhaVeiculo>& linhas);

// Whether a looked-up value replaces a row's field: when the field is empty, or differs
// from what was read from the server (typed during this editing, or a new weighing).
bool SubstituiValor(const QVariant& atual, const QVariant& lido);

// Runs the look-up for the row's "Placa" and "UF Placa" on `busca` and writes TARA_VEICULO,
// MARCA_CAMINHAO, TRANSPORTADORA and MOTORISTA into the row (which must be in edit or
// insert). Inativo: nothing was written; the form tells the user and calls LimparInativo.
ResultadoBusca BuscarVeiculo(Query& linha, Query& busca);
// The plate of an inactive vehicle is refused: plate emptied, registered tare 0.
void LimparInativo(Query& linha);
inline const QString kMensagemInativo = QStringLiteral("Veículo encontra-se Inativo no sistema. Verifique!");

// --- what a form reads for the weighing it opens

// One row for ID_PESAGEM, in the record's fields: the active registered vehicle of its plate
// (both plates in their normal form; the highest code when there are several) with its tare,
// that tare less the weighing's (0 without one), and the weighing's gate entry.
QStringList SqlVeiculoEControle();
// Reads that row for `linha`'s current weighing and writes it into the row as values read:
// an untouched row stays unchanged. The row must be in browse state without cached changes.
void LerVeiculoEControle(Query& linha);

// --- gate entries

// The gate-entry search statement for the plate (a quoted literal, quotes doubled), the
// company and the weighing number (numbers): the plant's open gate entries of that plate
// that no other weighing uses, oldest first.
QString SqlPesquisaControleVeiculo(const QString& placa, qlonglong codigoEmpresa, qlonglong idPesagem);
// The gate-entry check: parameters SEQUENCIAL_CONTROLE_VEICULO and ID_PESAGEM.
QStringList SqlVerificaControleVeiculo();
// The description of an open gate entry no other weighing uses; nothing when there is none.
std::optional<QString> DescricaoControle(Query& verifica, const QString& sequencial, qlonglong idPesagem);
// Whether the typed gate entry means "none" (empty or "0").
bool ControleVazio(const QString& texto);

inline const QString kMensagemInformePlaca = QStringLiteral("Informe a placa!");
inline const QString kMensagemControleNaoCadastrado =
    QStringLiteral("Controle de Veículo não cadastrado no Sistema!");

} // namespace veiculo
