#pragma once
// Ready-made reading-string layouts of common continuous-output scale indicators. Choosing one
// fills the station's framing and parsing settings (start and stop characters, weight position
// and size, decimals, stability position, character and rule); the serial line settings stay
// as they are. Each preset also says how balanca-sim speaks it, so the two never drift apart.
#include "scale/periferico.h"
#include "scale/simulador.h"

#include <QList>
#include <QString>

struct PresetIndicador {
    QString id;   // short name (balanca-sim --preset)
    QString nome; // what the set-up dialog lists
    QString exemplo; // a stable reading of 12 340 kg, as the indicator sends it, printable

    int CaracterInicio = 0;
    int CaracterFim = 0;
    int PosicoesInicioPeso = 0;
    int TamanhoString = 0;
    int NumeroDecimais = 0;
    int PosicoesInicioEstab = 0;
    QString CaracterEstab;
    int UtilizaEstabilizacaoBalanca = 1;
    int QuantidadeVerificacaoPeso = 0;

    FormatoLeitura simulador;
};

// Toledo continuous, "ST,GS" ASCII line, fixed-width line with a stability letter (SICS).
const QList<PresetIndicador>& PresetsIndicador();
const PresetIndicador* PresetPorId(const QString& id);
// The preset whose settings the configuration holds, if any.
const PresetIndicador* PresetDaConfiguracao(const TParametrizacaoPeriferico& p);

// The configuration with the preset's framing and parsing settings; everything else as it was.
TParametrizacaoPeriferico AplicarPreset(TParametrizacaoPeriferico p, const PresetIndicador& preset);

// Stores the preset's settings for the configuration's scale: on its item row, or on the
// station's row when the station has no item. Runs as the connected user (the server lets
// only administrators change the scale parameters); errors propagate.
void GravarPresetEstacao(const TParametrizacaoPeriferico& p, const PresetIndicador& preset);
