#pragma once
// The older model-specific reading routine ("TOLEDO" and "LIDER" framings) and its state.
#include "scale/periferico.h"

#include <QString>
#include <QStringView>

struct TPesagem {
    double Peso = 0;
    QString PesoTela;
    QString StringLida;
    bool LeuString = false;
    int LeiturasIdenticas = 0;
    bool EstabilizadoModulo = false;
    bool EstabilizadoSistema = false;
    // The last packet held a complete reading whose weight text could not be read (cut
    // short, a sign, a letter); LeuString is then false.
    bool LeituraIlegivel = false;
};

// Processes one packet. Reads `parametros` only. A model other than "TOLEDO" or "LIDER"
// produces no weight and leaves the rest of `pesagem` untouched. Never throws.
void LerStringBalanca(TPesagem& pesagem, const TParametrizacaoPeriferico& parametros,
                      const QString& pacote);
