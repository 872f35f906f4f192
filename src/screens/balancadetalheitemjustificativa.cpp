/*
 * Asks for the text that justifies a divergent item and leaves the answer in vConfirma and
 * Texto(). Showing the dialog clears the flag, and btnOkClick sets it once the text passes the
 * rule, so leaving by another route counts as a refusal. The caller must test the flag before
 * using the text.
 */
#include "screens/balancadetalheitemjustificativa.h"

#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/limitetexto.h"
#include "weighing/itempesagem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QVBoxLayout>

TF_BalancaDetalheItemJustificativa::TF_BalancaDetalheItemJustificativa(QWidget* parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_BalancaDetalheItemJustificativa"));
    setWindowTitle(QStringLiteral("Justificativa Divergência"));
    btnOk = ToolBar()->AddButton(QStringLiteral("btnOk"), QStringLiteral("&Ok"), QStringLiteral("Confirma e Fecha"),
                                 Glyph::OK);
    auto* l = new QVBoxLayout(ClientArea());
    Label1 = new QLabel(QStringLiteral("Justificativa"), ClientArea());
    Label1->setObjectName(QStringLiteral("Label1"));
    edtJustificativa = new QPlainTextEdit(ClientArea());
    edtJustificativa->setObjectName(QStringLiteral("edtJustificativa"));
    Label1->setBuddy(edtJustificativa);
    l->addWidget(Label1);
    l->addWidget(edtJustificativa, 1);
    LimitarTamanho(edtJustificativa, item::kTamanhoJustificativa);  // never more than the column holds
    connect(btnOk, &QAbstractButton::clicked, this, GuardedSlot([this] { btnOkClick(); }));
    resize(460, 240);
}

QString TF_BalancaDetalheItemJustificativa::Texto() const { return edtJustificativa->toPlainText(); }

void TF_BalancaDetalheItemJustificativa::showEvent(QShowEvent* e)
{
    TF_Single_Form5::showEvent(e);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Preparing the form again then would move the focus.
    if (!e->spontaneous())
        Guard([this] { FormShow(); });
}

void TF_BalancaDetalheItemJustificativa::FormShow()
{
    // "&Ok" first on the toolbar, "&Sair" right after it.
    if (auto* barra = ToolBar()->Bar(); barra && barra->layout()) {
        auto* l = qobject_cast<QHBoxLayout*>(barra->layout());
        if (l) {
            // removeWidget takes the buttons out of the layout without deleting them, so they can
            // be put back in a fixed order on each showing.
            l->removeWidget(btnOk);
            l->removeWidget(B_Sair);
            l->insertWidget(0, btnOk);
            l->insertWidget(1, B_Sair);
        }
    }
    vConfirma = false;
    edtJustificativa->setFocus(Qt::OtherFocusReason);
}

void TF_BalancaDetalheItemJustificativa::btnOkClick()
{
    // A text that is too short keeps the dialog open with what was typed, so the user can continue
    // it.
    if (!item::JustificativaSuficiente(edtJustificativa->toPlainText())) {
        ShowWarning(item::MsgJustificativaCurta());
        return;
    }
    // Set before closing, because the caller reads it as soon as the modal call returns.
    vConfirma = true;
    close();
}

void TF_BalancaDetalheItemJustificativa::B_SairClick()
{
    vConfirma = false;
    close();
}
