#pragma once
// The checks the weighing list runs when a weighing is saved (MainTableBeforePost) and the
// steps after the row is posted (MainTableAfterPost). Both run inside the save's one
// transaction: what the after-post steps write reaches the server only with the weighing row.
#include "weighing/contextolista.h"

#include <QString>
#include <functional>

class Query;

// What the checks read besides the row: the list's selectors and the detail form in use.
struct TContextoGravacao {
    Query* MainTable = nullptr;
    int informaClassificacaoGraos = 0;   // of the category chosen in the list
    int obrigatorioEntradaVeiculo = 0;   // of the company's module parameters
    bool justificativaEditavel = false;  // the detail form's edtJustificativa
    bool cmbUFVisivel = false;           // the detail form's state selector
    std::function<void()> focarJustificativa;
};

// Some order of the weighing's loading lists, or of their child lists, is billed.
bool romaneioFaturado(double idPesagem);
// Another weighing of the plate, created in the last 15 days and not finished, refuses the save.
void verificarPesagemAberta(const QString& placa, double idPesagem);
// Every order of the weighing's loading lists (and their children) must be dispatched.
void verificarPedidosExpedidos(double idPesagem);
// The plate has something in characters 1 to 3 and in 5 to 8.
bool PlacaValida(const QString& placa);

// What a station is told when the weighing it saves (or cancels) was changed by another
// station since it was read.
QString MensagemPesagemAlterada();

// The eight checks in order; raises the silent abort (after its message) on the first failure.
void VerificarAntesDeGravar(const TContextoGravacao& contexto);

// After the row is posted: the tare notice when a justification was asked for (the divergence
// on the loading lists is the server's, recorded when the row is written). Returns whether
// "Liberar Divergência" is to be enabled.
bool ExecutarAposGravar(const TContextoGravacao& contexto, const TParametrosVenda& parametros);
