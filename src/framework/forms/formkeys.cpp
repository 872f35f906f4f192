#include "framework/forms/formkeys.h"

#include "framework/widgets/bandedgrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

EnterAction EnterRule(EnterTarget target, bool listBase)
{
    switch (target) {
    case EnterTarget::Grid:
        return EnterAction::NextGridColumn;
    case EnterTarget::MultiLine:
        return listBase ? EnterAction::NextControl : EnterAction::PassOn;
    case EnterTarget::Other:
        break;
    }
    return EnterAction::NextControl;
}

EnterTarget ClassifyEnterTarget(const QWidget* control)
{
    if (qobject_cast<const BandedGrid*>(control))
        return EnterTarget::Grid;
    if (qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QTextEdit*>(control))
        return EnterTarget::MultiLine;
    return EnterTarget::Other;
}

bool HandleEnterKey(QWidget* form, QWidget* control, bool listBase)
{
    if (!control)
        return false;
    // A cell editor open inside a grid finishes its own input.
    for (QWidget* w = control->parentWidget(); w && w != form; w = w->parentWidget())
        if (qobject_cast<BandedGrid*>(w))
            return false;
    switch (EnterRule(ClassifyEnterTarget(control), listBase)) {
    case EnterAction::NextGridColumn:
        static_cast<BandedGrid*>(control)->MoveToNextColumn();
        // The grid has moved already; handing it the key as well would move it twice.
        return true;
    case EnterAction::NextControl: {
        // The control's own inner widgets (a date editor's or a combo's line edit) hand the
        // focus back to it: they are not the next control.
        QWidget* next = control->nextInFocusChain();
        while (next && next != control &&
               (!(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled() || !next->isVisibleTo(form) ||
                !form->isAncestorOf(next) || control->isAncestorOf(next) || next->focusProxy()))
            next = next->nextInFocusChain();
        if (next && next != control)
            next->setFocus(Qt::TabFocusReason);
        return true;
    }
    case EnterAction::PassOn:
        return false;
    }
    return false;
}

KeyPreview::KeyPreview(QWidget* form, std::function<void(QWidget*, QChar&)> handler)
    : QObject(form), form_(form), handler_(std::move(handler))
{
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (!enabled_ || event->type() != QEvent::KeyPress || !form_)
        return false;
    auto* control = qobject_cast<QWidget*>(watched);
    // Only the delivery to the control that has the focus counts; a key the control passes
    // up to its parents is not seen twice.
    if (!control || control != QApplication::focusWidget() || !form_->isAncestorOf(control))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->text().isEmpty())
        return false;
    QChar ch = key->text().at(0);
    handler_(control, ch);
    return ch.isNull();
}
