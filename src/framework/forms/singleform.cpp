/*
 * Gives the form a close button, a context menu and Enter handling. Escape and the menu item go
 * through Sair1Click, which presses the button, so an override of B_SairClick covers every one of
 * these ways to close.
 */
#include "framework/forms/singleform.h"

#include "framework/forms/formkeys.h"
#include "framework/forms/guard.h"
#include "framework/forms/toolbar.h"

#include <QApplication>
#include <QMenu>

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    B_Sair = ToolBar()->AddButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                  QStringLiteral("Fechar a tela"), Glyph::Sair);
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = AddMenuItem(this, PopupMenu3, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                        QKeySequence(Qt::Key_Escape));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu3->popup(mapToGlobal(pos)); });
    connect(B_Sair, &QAbstractButton::clicked, this, GuardedSlot([this] { B_SairClick(); }));
    connect(Sair1, &QAction::triggered, this, GuardedSlot([this] { Sair1Click(); }));
    // When Guard returns false the key is blanked, the same mark FormKeyPress leaves on an Enter
    // it has used up.
    keyPreview_ = new KeyPreview(this, [this](QWidget* control, QChar& key) {
        if (!Guard([&] { FormKeyPress(control, key); }))
            key = QChar();
    });
    // Virtual calls in a constructor stop at this class, so an override of FormCreate in a derived
    // form is not reached from here.
    FormCreate();
}

void TF_Single_Form5::SetKeyPreview(bool on) { keyPreview_->SetEnabled(on); }

void TF_Single_Form5::FormCreate()
{
    QApplication::processEvents();
}

void TF_Single_Form5::B_SairClick() { close(); }

// click() does nothing on a disabled button, so disabling B_Sair also stops Escape.
void TF_Single_Form5::Sair1Click() { B_Sair->click(); }

void TF_Single_Form5::FormKeyPress(QWidget* control, QChar& Key)
{
    if (Key == QLatin1Char('\r') && HandleEnterKey(this, control, false))
        Key = QChar();
}
