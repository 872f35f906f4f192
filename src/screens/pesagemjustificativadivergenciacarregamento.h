#pragma once
// TF_PesagemJustificativaDivergenciaCarregamento: a supervisor justifies a loading-weight
// divergence. The caller fills dadosJustificativa (and the supervisor's verified connection)
// and shows it modally; "&Gravar" records the release on every loading list of the weighing,
// on the supervisor's own connection so that the server knows who released, then mails the
// notice to the supervisor's superiors in the background. Leaving by "&Sair" records nothing.
#include "framework/forms/singleform.h"
#include "weighing/justificativa.h"

class QLabel;
class QPlainTextEdit;
class SharedConnection;

class TF_PesagemJustificativaDivergenciaCarregamento : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_PesagemJustificativaDivergenciaCarregamento(QWidget* parent = nullptr);

    TDadosJustificativa dadosJustificativa;
    // The connection the release and the mail settings are read on (the supervisor's login);
    // null: the module's own connection.
    SharedConnection* conexaoLiberacao = nullptr;

    TSpeedButton* btnGravar;
    QLabel* pnlMensagemSuperior;
    QWidget *pnlCabecalho, *pnlValores;  // the two rows of the grid
    QLabel *pnlCol01, *pnlCol02, *pnlCol03, *pnlCol04, *pnlCol05;
    QLabel *pnlLin01, *pnlLin02, *pnlLin03, *pnlLin04, *pnlLin05;
    QLabel *lblMensagemJustificativa, *Label1;
    QPlainTextEdit* memoJustificativa;
    QPlainTextEdit* mmNotificacaoPeso;  // hidden: the mail body's template

    virtual void FormShow();
    virtual void FormResize();
    virtual void btnGravarClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Mails the notice of the recorded release; nothing when the company has no mail
    // settings or the supervisor no superior with an address. Says which.
    justificativa::AvisoSuperiores enviarNotificacao();
};
