/*
 * Builds the common form layout, a toolbar above a client area that takes the remaining space, and
 * places a window in the middle of its screen. TF_Global_Form5 uses both: its constructor builds
 * the frame before it adds a gap to the toolbar, and its first showing as a window does the
 * centring.
 */
#include "framework/forms/globalform.h"

#include "framework/forms/toolbar.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

QWidget* SetUpFormFrame(QDialog* form, FormToolBar*& toolBar)
{
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar = new FormToolBar(form);
    layout->addWidget(toolBar);
    auto* client = new QWidget(form);
    client->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(client, 1);
    return client;
}

void CentreOnScreen(QWidget* form)
{
    QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = form->frameGeometry();
    // The outer frame is centred, title bar and borders included, because move() also takes the
    // frame's corner.
    frame.moveCenter(screen->availableGeometry().center());
    form->move(frame.topLeft());
}

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    // Single fixed border: the form keeps the size it is given.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    client_ = SetUpFormFrame(this, toolBar_);
    QWidget* spacer = toolBar_->AddGap(QStringLiteral("Panel_Separator_1"), 1);
    // Without this the white set in the palette would not be painted.
    spacer->setAutoFillBackground(true);
    QPalette pal = spacer->palette();
    pal.setColor(QPalette::Window, Qt::white);
    spacer->setPalette(pal);
}

void TF_Global_Form5::showEvent(QShowEvent* event)
{
    // Only the first showing centres, so a form shown again keeps the place the user moved it to.
    if (!centred_ && isWindow()) {
        centred_ = true;
        CentreOnScreen(this);
    }
    QDialog::showEvent(event);
}
