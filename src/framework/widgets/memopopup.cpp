/*
 * Shows a cell's text in a fixed-size frame with the popup window flag, which lets Qt close it on
 * an outside click. The memo is built once and refilled by each Mostrar, which places the frame in
 * global coordinates.
 */
#include "framework/widgets/memopopup.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

MemoPopup::MemoPopup(QWidget* parent, QSize tamanho) : QFrame(parent, Qt::Popup)
{
    setFrameShape(QFrame::Box);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(1, 1, 1, 1);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("memo"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    l->addWidget(memo_);
    setFixedSize(tamanho);
}

void MemoPopup::Mostrar(const QAbstractItemView& view, const QModelIndex& index, const QString& texto)
{
    memo_->setPlainText(texto);
    const QRect celula = view.visualRect(index);
    QPoint onde = view.viewport()->mapToGlobal(QPoint(celula.left(), celula.bottom() + 1));
    // Kept on the screen: above the cell when there is no room below it.
    if (const QScreen* tela = view.screen()) {
        const QRect area = tela->availableGeometry();
        // For a popup 140 high, a start at y 900 and an area ending at 1000, 1040 is too low; a
        // cell top at 880 then puts the popup at 740.
        if (onde.y() + height() > area.bottom())
            onde.setY(view.viewport()->mapToGlobal(celula.topLeft()).y() - height());
        onde.setX(qBound(area.left(), onde.x(), area.right() - width()));
    }
    move(onde);
    show();
    memo_->setFocus(Qt::PopupFocusReason);
}
