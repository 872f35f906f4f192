#pragma once
// F_Patio: the trucks on site now, opened from the weighing list's toolbar. One line per open
// weighing with its first weight, the longest stay first, each coloured by how long it has
// been on site against the station's limits. The lines follow the other stations' saves as
// they happen; the times go on by the clock in between.
#include "weighing/patio.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QWidget>

class AvisoPesagens;
class QLabel;
class QTableWidget;
class QTimer;
class Query;

class TF_Patio : public QWidget {
    Q_OBJECT
public:
    explicit TF_Patio(QWidget* parent = nullptr);

    enum Coluna { Pesagem, Placa, Categoria, Aguardando, PrimeiraPesagem, Tempo, Motorista, Transportadora, Colunas };

    QLabel* lblResumo;   // "3 caminhões no pátio"
    QLabel* lblLegenda;  // the three colours and their limits
    QTableWidget* grdPatio;
    Query *Q_Patio, *Q_Limites;
    LimitesPatio limites;

    // Shows the company's yard with the station's limits.
    void Abrir(int empresa);
    // Reads the open weighings again.
    void Atualizar();
    // The times and colours at the clock's time, without reading anything.
    void Redesenhar();
    // Seconds on site of the line's truck now.
    qint64 SegundosNoPatio(int linha) const;

    // How often the times move on, milliseconds.
    static constexpr int RelogioMs = 30000;

private:
    void aviso();
    int empresa_ = 0;
    QDateTime agoraServidor_;  // the server's clock when the lines were read
    QElapsedTimer desdeLeitura_;
    AvisoPesagens* avisos_ = nullptr;
    QTimer* relogio_ = nullptr;
    QTimer* adiar_ = nullptr;
};
