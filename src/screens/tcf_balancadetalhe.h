#pragma once
// TCF_BalancaDetalhe: the controls and layout of the weighing detail form, without behaviour.
// Every named control carries its name as objectName.
#include "framework/forms/detailgrid.h"
#include "weighing/proveniencia.h"

#include <QPixmap>
#include <QVector>

class BandedGrid;
class DateEdit;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;

class TCF_BalancaDetalhe : public TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TCF_BalancaDetalhe(QWidget* parent = nullptr);

    // Toolbar
    TSpeedButton *SpeedButton3, *btnLiberarDivergencia;
    // Header
    QFrame* Panel10;
    QLabel* DBText1;
    QComboBox* cmbUF;
    QLineEdit *DBEdit1, *edtControleVeiculo;
    QToolButton* btnControleVeiculo;
    QLabel* DBText6;
    // Weighing
    QFrame* pnlPesagens;
    QGroupBox* Pnl_Pesagem;
    TSpeedButton *SpeedButton1, *SpeedButton2;
    QLineEdit *DBEdit2, *DBEdit3;
    DateEdit *adrock_peso_bruto, *adrock_tara;
    QLabel *DBText4, *DBText3, *DBText2;
    QPlainTextEdit* DBMemo1;
    // Check-weighing
    QGroupBox* Pnl_Conferencia;
    TSpeedButton *Spd_Bruto, *Spd_Tara;
    QLineEdit *EdtBrutoConferencia, *EdtTaraConferencia;
    QLabel *DBTDataBruto, *DBTUserBruto, *DBTDataTara, *DBTUserTara;
    QPlainTextEdit* MemoObsConferencia;
    // Details
    QFrame* PnlDetalhes;
    QGroupBox* PnlTaraVeiculo;
    QLabel *DBTextTaraVeiculo, *DBTextDiferencaTara;
    QPlainTextEdit* edtJustificativa;
    QFrame *pnlDiferencaPeso, *Panel3;
    QLabel *LlbDiferenca, *LblCarga, *Label10, *Label11;
    QGroupBox* pnlDadosAdicionais;
    QLineEdit *edtTransportadora, *edtMarcaCaminhao, *edtMotorista, *edtIdentidade, *edtNumeroContainer,
        *edtUfPlacaContainer, *edtPlacaContainer;
    QGroupBox* pnlDadosClassificacaoGraos;
    QLineEdit *edtUmidade, *edtImpureza, *edtArdAvar, *edtEsverdeado;
    QGroupBox* pnlDocumentoControle;
    QLineEdit* edtDocumentoControle;
    QGroupBox* pnlItemPesagem;
    BandedGrid* grdPesagens;
    QFrame* pnlItens;
    TSpeedButton *btnInserirPesagens, *btnAlterarPesagens;

    TSpeedButton* btnHistoricoPesos;

    // Where the weights of the row being edited came from, written with its save.
    TOrigemPesos OrigemPesos;
    // The row's weights as its edit starts (a weight typed later is one that differs).
    void IniciarOrigemPesos();

    void Grava() override;
    void Cancela() override;
    void RecarregarRegistro() override;

    // imgList: 0 gross reading, 1 tare reading, 2 reversal (39 x 39).
    QVector<QPixmap> imgList;

protected:
    void GravarNaTransacao(bool deleting) override;
    QVBoxLayout* layoutCliente;  // the live display goes at its top
};

// The three pictures of imgList, drawn for the form.
QPixmap FiguraLeituraBruto();
QPixmap FiguraLeituraTara();
QPixmap FiguraEstorno();
