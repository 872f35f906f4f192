#pragma once
// The monitor pane of the port set-up dialog: opens the line with the dialog's settings and
// shows, live, the raw bytes (printable and hexadecimal), the frames the framer cuts and the
// weight and stability each one parses to with the configuration being set up.
#include "scale/comport.h"
#include "scale/monitorindicador.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class TMonitorPorta : public QWidget {
    Q_OBJECT
public:
    explicit TMonitorPorta(QWidget* parent = nullptr);
    ~TMonitorPorta() override;

    // The framing and parsing to show the frames with (what was pending is dropped).
    void Configurar(const TParametrizacaoPeriferico& p);
    // Opens the line after `ajustar` has set the port's name and settings; false (and the
    // reason on the pane) when it cannot be opened.
    bool Iniciar(const std::function<void(ComPort&)>& ajustar);
    void Parar();
    bool Monitorando() const { return porta_->Connected(); }
    ComPort& Porta() { return *porta_; }

    // Lines kept on the pane.
    static constexpr int kMaxLinhasBytes = 400;
    static constexpr int kMaxQuadros = 200;

    QPushButton* btnMonitorar;
    QLabel* lblMonitor;
    QPlainTextEdit* memoBytes;
    QTableWidget* grdQuadros;

signals:
    void alternar(); // the button: start or stop

private:
    void Receber(const QByteArray& dados);

    ComPort* porta_;
    TMonitorIndicador monitor_;
};
