// The detail form's vehicle identification: its handlers forward to TIdentificacaoVeiculo.
#include "screens/balancadetalhe.h"
#include "screens/identificacaoveiculo.h"

#include <QComboBox>
#include <QLineEdit>

// Builds the helper over the form's own widgets, with the form as its last argument, and wires the
// exit of three fields to it. The one-line handlers use identificacao_ without a null check, so
// ligarIdentificacao has to run before any of them can be reached.
void TF_BalancaDetalhe::ligarIdentificacao()
{
    identificacao_ = new TIdentificacaoVeiculo({cmbUF, DBEdit1, edtControleVeiculo, btnControleVeiculo, DBText6},
                                               *vinculos_, true, this);
    SetOnExit(cmbUF, [this](QWidget*) { cmbUFExit(); });
    SetOnExit(DBEdit1, [this](QWidget*) { DBEdit1Exit(); });
    SetOnExit(edtControleVeiculo, [this](QWidget*) { edtControleVeiculoExit(); });
}

void TF_BalancaDetalhe::cmbUFExit() { identificacao_->AplicarMascara(); }
void TF_BalancaDetalhe::DBEdit1Exit() { identificacao_->DBEdit1Exit(); }
void TF_BalancaDetalhe::btnControleVeiculoClick() { identificacao_->btnControleVeiculoClick(); }
void TF_BalancaDetalhe::edtControleVeiculoExit() { identificacao_->edtControleVeiculoExit(); }
