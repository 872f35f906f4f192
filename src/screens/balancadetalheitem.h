#pragma once
// TF_BalancaDetalheItem: one item weighing of the weighing being completed ("Pesagem Controle
// Saída/Entrada"): the exit and entry weights with their dates, read from the scale (its own
// serial link) or the weight file, and the difference. Its record set is the detail form's
// item query; the detail form opens it with NovoRegistro or AlteraRegistro.
#include "framework/forms/detailgrid.h"
#include "weighing/proveniencia.h"

#include <QVariant>

class DateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TCapturaBalanca;
class TF_BalancaDetalhe;
class TVinculosCampos;

class TF_BalancaDetalheItem : public TF_DetailGrid5 {
    Q_OBJECT
public:
    // `detalhe`: the weighing detail form that opens this dialog (its row, weight file,
    // permissions and scale configuration).
    explicit TF_BalancaDetalheItem(TF_BalancaDetalhe* detalhe, QWidget* parent = nullptr);
    ~TF_BalancaDetalheItem() override;

    QLabel *txtPesagem, *txtPlaca;
    TSpeedButton *btnPesoBrutoSaida, *btnPesoBrutoEntrada;
    QLineEdit *edtPesoBrutoSaida, *edtPesoBrutoEntrada;
    DateEdit *edtDataSaida, *edtDataEntrada;
    QLabel *txtDataSaida, *txtDataEntrada;  // the weighing's "Data Peso Bruto"
    QLabel* txtDiferenca;
    QPlainTextEdit* edtJustificativa;
    QLabel* txtUsuarioJustificativa;

    TCapturaBalanca& Captura() { return *captura_; }
    // Where the item's weights came from, written with the item's save.
    TOrigemPesos OrigemPesos;
    void Grava() override;
    void Cancela() override;
    double& Numero();

    void FormShow() override;
    void FormClose(bool& CanClose) override;
    void btnPesoBrutoSaidaClick();
    void btnPesoBrutoEntradaClick();
    void edtPesoBrutoSaidaExit();
    void edtPesoBrutoEntradaExit();

    // DIFERENCA := exit - entry; txtDiferenca red when negative, navy otherwise.
    void RecalcularDiferenca();

protected:
    void GravarNaTransacao(bool deleting) override;

private:
    void lerPeso(TipoPeso tipo, const QString& campoPeso, const QString& campoData, const QString& campoUsuario,
                 DateEdit* editor);
    QVariant idItem() const;
    void habilitarLado(bool habilitado, TSpeedButton* botao, QLineEdit* edit, DateEdit* editor);

    TF_BalancaDetalhe* detalhe_;
    TCapturaBalanca* captura_;
    TVinculosCampos* vinculos_;
};
