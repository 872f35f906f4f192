#pragma once
// The serial port set-up dialog and the rules of the "&Configurar" button of the weighing
// detail forms.
#include "scale/comport.h"
#include "scale/periferico.h"

#include <QDialog>
#include <functional>

class QComboBox;

// Port, baud rate, data bits, stop bits, parity and flow control of a ComPort. The port is
// free text (pseudo-terminals and adapters are not always listed).
class TComPortSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit TComPortSetupDialog(const ComPort& porta, QWidget* parent = nullptr);
    // Writes the choices into `porta` (what OK does).
    void Aplicar(ComPort& porta) const;

    QComboBox* cbPorta;
    QComboBox* cbBaudRate;
    QComboBox* cbDataBits;
    QComboBox* cbStopBits;
    QComboBox* cbParity;
    QComboBox* cbFlowControl;
};

// Shows the dialog modally and applies it when confirmed.
void MostrarDialogoPorta(ComPort& porta);

// The button is visible for holders of the role ZANTO_ADMIN and for the user ZANTO.
bool BotaoConfigurarVisivel(bool possuiPapelAdmin, const QString& usuarioAtual);
// The same, asking the database.
bool BotaoConfigurarVisivel();

// The click: only for a serial link ("S"), close the port, show the set-up dialog, open the
// port again with the configuration (settings the configuration leaves alone keep the
// choice made in the dialog).
void ConfigurarPortaBalanca(ComPort& porta, const TParametrizacaoPeriferico& parametros,
                            const std::function<void(ComPort&)>& dialogo = MostrarDialogoPorta);
