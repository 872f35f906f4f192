#pragma once
// TF_BalancaDetalheItemJustificativa: the justification of a divergent item weighing. The
// caller shows it modally and reads vConfirma and the memo's text afterwards. The memo holds
// at most what the justification column holds.
#include "framework/forms/singleform.h"

class QLabel;
class QPlainTextEdit;

class TF_BalancaDetalheItemJustificativa : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_BalancaDetalheItemJustificativa(QWidget* parent = nullptr);

    bool vConfirma = false;
    QLabel* Label1;
    QPlainTextEdit* edtJustificativa;
    TSpeedButton* btnOk;

    QString Texto() const;

    virtual void FormShow();
    virtual void btnOkClick();
    void B_SairClick() override;

protected:
    void showEvent(QShowEvent* event) override;
};
