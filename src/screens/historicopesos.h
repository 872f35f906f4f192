#pragma once
// TF_HistoricoPesos: the read-only history of where a weighing's weights came from, reading
// after reading and reversal after reversal, in the order they were written.
#include <QDialog>

class QLabel;
class QTableWidget;
class Query;

class TF_HistoricoPesos : public QDialog {
    Q_OBJECT
public:
    explicit TF_HistoricoPesos(QWidget* parent = nullptr);
    ~TF_HistoricoPesos() override;

    // Reads the weighing's rows; `pendentes` readings of the open edit are not saved yet.
    void Abrir(double idPesagem, qsizetype pendentes = 0);

    QTableWidget* grdHistorico;
    QLabel* lblLegenda;
    QLabel* lblPendentes;
    Query* Q_Historico;
    QLabel* lblImpressoes;        // "Tickets impressos: ..."
    QTableWidget* grdImpressoes;  // Via, Formato, Estação, Usuário, Impresso em
    Query* Q_Impressoes;

private:
    void abrirImpressoes(double idPesagem);

public:
    enum Coluna { Sequencia, Registro, Tipo, Item, Origem, Peso, Leitura, Estavel, Quadro, Estacao, Usuario, Colunas };
};
