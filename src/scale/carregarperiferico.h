#pragma once
// Loading of the workstation's scale and peripheral parameters.
#include "scale/periferico.h"

#include <QStringList>

// The load statement for an item key (0: the station's default item).
QStringList TextoParametrizacaoPeriferico(int itemBalanca);

// Loads the parameters of `estacao` (as NomeEstacao returns it) for a company. Without a row
// the defaults come back with Parametrizado false. Database errors propagate.
TParametrizacaoPeriferico CarregarParametrizacaoPeriferico(int codigoEmpresa, const QString& estacao,
                                                           int itemBalanca);
