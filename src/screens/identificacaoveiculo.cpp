/*
 * Keeps the plate, the vehicle and the gate entry of a weighing form in step with the row being
 * edited. The form hands over its controls once and the row through DefinirQuery; the handlers
 * then move values between fields and row, mostly through the shared TVinculosCampos. Leaving the
 * plate looks the vehicle up, and a gate entry picked in the search goes through the same check as
 * a typed one. The exit handlers do nothing unless the row is in edit or insert state.
 */
#include "screens/identificacaoveiculo.h"

#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/filter/pesquisaglobais.h"
#include "framework/filter/pesquisaglobal5.h"
#include "framework/forms/guard.h"
#include "framework/forms/prompt.h"
#include "screens/vinculos.h"
#include "weighing/maintable.h"
#include "weighing/veiculo.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace F = MainTableField;
using namespace veiculo;

TIdentificacaoVeiculo::TIdentificacaoVeiculo(const Controles& controles, TVinculosCampos& vinculos, bool teclaF3,
                                             QObject* parent)
    : QObject(parent), c_(controles), vinculos_(vinculos)
{
    Q_Veiculo = new Query(this);
    Q_Veiculo->setObjectName(QStringLiteral("Q_Veiculo"));
    Q_ControleVeiculo = new Query(this);
    Q_ControleVeiculo->setObjectName(QStringLiteral("Q_ControleVeiculo"));
    Q_ControleVeiculo->SetSQL(SqlVerificaControleVeiculo());
    // The handler can end in SilentAbort, so the click runs it under Guard.
    connect(c_.btnControleVeiculo, &QAbstractButton::clicked, this, [this] { Guard([this] { btnControleVeiculoClick(); }); });
    if (teclaF3)
        c_.edtControleVeiculo->installEventFilter(this);
    c_.DBEdit1->installEventFilter(this);
}

void TIdentificacaoVeiculo::DefinirQuery(Query* mainTable) { linha_ = mainTable; }

bool TIdentificacaoVeiculo::editando() const
{
    // linha_ is a QPointer: it turns null when the query is destroyed, and this then answers
    // false.
    return linha_ && (linha_->GetState() == Query::State::Edit || linha_->GetState() == Query::State::Insert);
}

bool TIdentificacaoVeiculo::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the masked plate other than by a click starts at its first empty position, so
    // that typing is never lost behind the blanks.
    if (watched == c_.DBEdit1 && event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason && !c_.DBEdit1->inputMask().isEmpty()) {
        // With ABC-____ on display the first blank is at 4, so a cursor at 8 goes back to 4. A
        // cursor before the blank stays, and a full plate gives -1 and is left alone.
        const int vazio = c_.DBEdit1->displayText().indexOf(QLatin1Char('_'));
        if (vazio >= 0 && c_.DBEdit1->cursorPosition() > vazio)
            c_.DBEdit1->setCursorPosition(vazio);
    }
    if (watched == c_.edtControleVeiculo && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
        if (c_.btnControleVeiculo->isEnabled())
            c_.btnControleVeiculo->click();
        // The key is consumed even when the button is disabled, so F3 does not travel on from this
        // field.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TIdentificacaoVeiculo::AplicarMascara()
{
    const QString uf = linha_ && linha_->Active() ? linha_->AsString(F::UfPlaca) : QString();
    const QString mascara = MascaraEditor(MascaraPlaca(uf));
    // With the mask unchanged, the text and the cursor in the field are left as they are.
    if (c_.DBEdit1->inputMask() == mascara)
        return;
    // A new mask must not count as typing: the row's plate is shown again under it.
    const bool modificado = c_.DBEdit1->isModified();
    // setText clears the modified flag, so the flag is read before the mask changes and put back
    // last.
    c_.DBEdit1->setInputMask(mascara);
    if (linha_ && linha_->Active() && !linha_->IsEmpty())
        c_.DBEdit1->setText(linha_->AsString(F::Placa));
    c_.DBEdit1->setModified(modificado);
}

void TIdentificacaoVeiculo::RemoverMascara()
{
    c_.DBEdit1->setInputMask(QString());
}

void TIdentificacaoVeiculo::DBEdit1Exit()
{
    if (!editando())
        return;
    // The plate has to be in the row before the look-up, because BuscarVeiculo is given the row
    // and not the field.
    vinculos_.Gravar(c_.DBEdit1);
    if (BuscarVeiculo(*linha_, *Q_Veiculo) != ResultadoBusca::Inativo)
        return;
    Prompt(PromptIcon::Information, DefaultCaption(PromptIcon::Information), kMensagemInativo);
    LimparInativo(*linha_);
    // The focus moves to the state code only when that box can take it; otherwise it stays where
    // it is.
    if (c_.cmbUF->isEnabled() && c_.cmbUF->isVisible())
        c_.cmbUF->setFocus(Qt::OtherFocusReason);
}

void TIdentificacaoVeiculo::btnControleVeiculoClick()
{
    if (!linha_ || linha_->AsString(QStringLiteral("PLACA")).trimmed().isEmpty()) {
        Prompt(PromptIcon::Warning, DefaultCaption(PromptIcon::Warning), kMensagemInformePlaca);
        SilentAbort();
    }
    c_.edtControleVeiculo->setFocus(Qt::OtherFocusReason);
    if (!F_PesquisaGlobal5)
        CriarPesquisas();
    const QVariant escolhido = F_PesquisaGlobal5->Open(
        SqlPesquisaControleVeiculo(linha_->AsString(QStringLiteral("PLACA")),
                                   linha_->AsInteger(QStringLiteral("CODIGO_EMPRESA")),
                                   linha_->AsInteger(F::NumeroPesagem)),
        1, 2, 3, pgStyle::pgWordSearch);
    // Null means that nothing was chosen. The edit state is tested only after the dialog, so the
    // search can also be opened on a row that is not being edited, and the choice is then dropped.
    if (escolhido.isNull() || !editando())
        return;
    linha_->SetValue(QStringLiteral("SEQUENCIAL_CONTROLE_VEICULO"), escolhido);
    c_.edtControleVeiculo->setText(escolhido.toString());
    // The number is already in the row, so the field must not count as typed. The exit handler is
    // then called directly to check the number and fetch its description.
    c_.edtControleVeiculo->setModified(false);
    edtControleVeiculoExit();
}

void TIdentificacaoVeiculo::edtControleVeiculoExit()
{
    if (!editando())
        return;
    const QString texto = c_.edtControleVeiculo->text();
    if (ControleVazio(texto)) {
        // An empty gate entry is valid: it is stored as such, and the old description goes with
        // it.
        vinculos_.Gravar(c_.edtControleVeiculo);
        linha_->SetValue(QStringLiteral("DESCRICAO_CONTROLE"), QVariant());
        return;
    }
    // A number that names no open gate entry (or any other text) is refused before it
    // reaches the row.
    const std::optional<QString> descricao =
        DescricaoControle(*Q_ControleVeiculo, texto, linha_->AsInteger(F::NumeroPesagem));
    if (!descricao) {
        Prompt(PromptIcon::Warning, DefaultCaption(PromptIcon::Warning), kMensagemControleNaoCadastrado);
        // The description is cleared so that it does not stand beside a refused number.
        // SilentAbort then leaves the handler before the field is written to the row.
        linha_->SetValue(QStringLiteral("DESCRICAO_CONTROLE"), QVariant());
        SilentAbort();
    }
    // The number and its description are set together, after the check, so that they belong to the
    // same gate entry.
    vinculos_.Gravar(c_.edtControleVeiculo);
    linha_->SetValue(QStringLiteral("DESCRICAO_CONTROLE"), *descricao);
}
