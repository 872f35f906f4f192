#pragma once
// The workstation's own preferences, kept in a file of the user's configuration folder
// ("brixelon/balancao.ini"; the environment variable BALANCAO_PREFERENCIAS names another file,
// and set empty turns the preferences off): what the list showed last, and whether a weighing
// prints its ticket by itself when it is closed. A preference that cannot be read counts as
// not set; one that cannot be written is simply not kept.
//
//   [lista]                     [ticket]
//   categoria_empresa_1=30      automatico=true
#include <QString>

namespace preferencias {

// The file in use; empty when the preferences are off.
QString Arquivo();

// The category last searched in the list for the company; 0 when none.
int UltimaCategoria(int empresa);
void GuardarUltimaCategoria(int empresa, int categoria);

// True when the station prints the ticket of a weighing as soon as it is closed.
bool TicketAutomatico();
void DefinirTicketAutomatico(bool automatico);

} // namespace preferencias
