#pragma once
// The loaded-weight comparison of a weighing with its loading lists: the statements of the
// list's Q_PesoRomaneio and Q_PesoTipoFrota and the comparison both detail forms run
// (diferenca_peso) to show it. What the loading lists record is computed by the server when
// the weighing is saved.
#include "weighing/detalherules.h"

#include <QStringList>
#include <optional>

class Query;

// Q_PesoRomaneio (parameter ID_PESAGEM): one row per master loading list of the weighing
// with its dispatched weight (child lists counted under their master); POSICAO,
// SEQUENCIAL_ROMANEIO, PESO_TOTAL_ROMANEIO and, on every row, PESO_TOTAL_EXPEDIDO.
QStringList PesoRomaneioSQL();
// The detail form's own loaded-weight statement, held until the form is first shown (from then
// on it runs the list's): one row, PESO_TOTAL_EXPEDIDO, the same total over the same loading
// lists (no row when nothing is dispatched), with the company's parameters required. `itemSemPesoComoZero`: an item without a
// weight counts as 0 (a list whose dispatched items have no weight still adds its hooks and
// pallets), as the two-stage form counts.
QStringList PesoTotalExpedidoSQL(bool itemSemPesoComoZero);
// Q_PesoTipoFrota (parameter ID_PESAGEM): the fleet-type limits of the trucks named on the
// weighing's loading lists, only where both are above 0.
QStringList PesoTipoFrotaSQL();

// What diferenca_peso found; empty when the weighing has no dispatched loading list (then
// nothing on the screen and nothing in the list changes).
struct TDiferencaCarga {
    double pesoExpedido = 0;
    detalhe::Limites limites;
    detalhe::ResultadoCarga resultado;
};
// Re-opens both queries for the weighing (their texts already set) and compares the net
// weight against the company's limits or, when it has a row, the fleet type's.
std::optional<TDiferencaCarga> CalcularDiferencaPeso(Query& qPesoRomaneio, Query& qPesoTipoFrota,
                                                     double pesoLiquido, double idPesagem,
                                                     double pesoMaximoEmpresa, double pesoMinimoEmpresa);
