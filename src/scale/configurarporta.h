#pragma once
// The serial port set-up dialog and the rules of the "&Configurar" button of the weighing
// detail forms.
#include "scale/comport.h"
#include "scale/periferico.h"
#include "scale/presetsindicador.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class TMonitorPorta;

// Port, baud rate, data bits, stop bits, parity and flow control of a ComPort. The port is
// free text (pseudo-terminals and adapters are not always listed).
class TComPortSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit TComPortSetupDialog(const ComPort& porta, QWidget* parent = nullptr);
    // With the station's configuration: also the indicator presets and the monitor pane,
    // which reads the line with the configuration as the chosen preset leaves it.
    TComPortSetupDialog(const ComPort& porta, const TParametrizacaoPeriferico& parametros, QWidget* parent = nullptr);
    ~TComPortSetupDialog() override;
    // Writes the choices into `porta` (what OK does).
    void Aplicar(ComPort& porta) const;
    // The preset chosen (none: the configuration stays as it is).
    std::optional<PresetIndicador> PresetEscolhido() const;
    // The station's configuration with the chosen preset applied.
    TParametrizacaoPeriferico ParametrizacaoEscolhida() const;
    // Starts the monitor on the port and settings chosen, or stops it.
    void MonitorarClick();

    void done(int resultado) override;

    QComboBox* cbPorta;
    QComboBox* cbBaudRate;
    QComboBox* cbDataBits;
    QComboBox* cbStopBits;
    QComboBox* cbParity;
    QComboBox* cbFlowControl;
    // Only with the station's configuration:
    QComboBox* cbPreset = nullptr;
    QLabel* lblPreset = nullptr;
    TMonitorPorta* Monitor = nullptr;

private:
    void PresetAlterado();
    TParametrizacaoPeriferico parametros_;
};

// Shows the dialog modally and applies it when confirmed.
void MostrarDialogoPorta(ComPort& porta);
// The same with presets and monitor; the preset chosen when confirmed with one.
std::optional<PresetIndicador> MostrarDialogoPortaPreset(ComPort& porta, const TParametrizacaoPeriferico& parametros);

// The button is visible for holders of the role ZANTO_ADMIN and for the user ZANTO.
bool BotaoConfigurarVisivel(bool possuiPapelAdmin, const QString& usuarioAtual);
// The same, asking the database.
bool BotaoConfigurarVisivel();

// The click: only for a serial link ("S"), close the port, show the set-up dialog, open the
// port again with the configuration (settings the configuration leaves alone keep the
// choice made in the dialog).
void ConfigurarPortaBalanca(ComPort& porta, const TParametrizacaoPeriferico& parametros,
                            const std::function<void(ComPort&)>& dialogo = MostrarDialogoPorta);
