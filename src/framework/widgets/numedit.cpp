/*
 * A line edit whose number lives only in its text: Value parses what is shown, and SetValue writes
 * it back in the focused or unfocused notation. Gaining the focus switches to the editing text and
 * selects it; typed characters go to NumEditType, whose outcome is applied here. Losing the focus
 * checks the range, regroups the text and calls OnExit.
 */
#include "framework/widgets/numedit.h"

#include "framework/widgets/numeditrules.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QTimer>

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    reformat();
}

QChar TNumEdit::DecimalSeparator() const
{
    const QString point = locale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

double TNumEdit::Value() const
{
    return NumEditValue(text(), DecimalSeparator());
}

void TNumEdit::SetValue(double value)
{
    setText(hasFocus() ? NumEditEditText(value, decimals_, locale())
                       : NumEditDisplayText(value, decimals_, showSeparator_, locale()));
}

void TNumEdit::SetDecimals(int decimals)
{
    decimals_ = std::max(0, decimals);
    reformat();
}

void TNumEdit::SetShowSeparator(bool on)
{
    showSeparator_ = on;
    reformat();
}

void TNumEdit::reformat()
{
    // The round trip goes through the text, so decimals rounded away are lost: 1234.56 set to one
    // decimal becomes 1234.6, and back at two it reads 1234.60.
    SetValue(Value());
}

void TNumEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool shortcut = event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)
        || event->matches(QKeySequence::Paste);
    if (shortcut || typed.size() != 1 || event->key() == Qt::Key_Backspace
        || (typed.at(0).unicode() < 0x20 && typed.at(0).unicode() != 0x03 && typed.at(0).unicode() != 0x16
            && typed.at(0).unicode() != 0x18)) {
        // Editing and moving keys (arrows, Home, Delete, Enter, ...) keep their usual meaning.
        QLineEdit::keyPressEvent(event);
        return;
    }
    NumEditState state;
    state.text = text();
    state.cursor = cursorPosition();
    if (hasSelectedText()) {
        state.selectionStart = selectionStart();
        state.selectionLength = selectionLength();
    }
    const NumEditOutcome out = NumEditType(state, typed.at(0), decimals_, DecimalSeparator());
    switch (out.kind) {
    case NumEditOutcome::PassThrough:
        QLineEdit::keyPressEvent(event);
        return;
    case NumEditOutcome::Dropped:
        if (out.beep)
            QApplication::beep();
        event->accept();
        return;
    case NumEditOutcome::Changed:
        setText(out.state.text);
        // setText drops the selection and sends the caret to the end, so both are restored from
        // the outcome.
        if (out.state.selectionLength > 0)
            setSelection(out.state.selectionStart, out.state.selectionLength);
        else
            setCursorPosition(out.state.cursor);
        event->accept();
        return;
    }
}

void TNumEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    focusByMouse_ = event->reason() == Qt::MouseFocusReason;
    setText(NumEditEditText(Value(), decimals_, locale()));
    selectAll();
}

bool TNumEdit::CheckRange()
{
    // Both limits at 0 mean that no range is set, so each value passes.
    if (MinValue == 0 && MaxValue == 0)
        return true;
    const double v = Value();
    if (v >= MinValue && v <= MaxValue)
        return true;
    if (OnOutOfRange)
        OnOutOfRange(*this);
    else
        QApplication::beep();
    selectAll();
    return false;
}

// Does not move the focus itself; a later focus loss goes through focusOutEvent, which makes its
// own check and its own OnExit call.
bool TNumEdit::Leave()
{
    if (!CheckRange())
        return false;
    if (OnExit)
        OnExit(*this);
    return true;
}

void TNumEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    focusByMouse_ = false;
    if (leaving_)
        return;
    // Window switches and pop-up menus are not a leaving of the box.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    // OnOutOfRange may open a dialog or move the focus; the flag keeps a nested focus loss from
    // starting a second check.
    leaving_ = true;
    if (!CheckRange()) {
        setFocus(Qt::OtherFocusReason);
        selectAll();
        leaving_ = false;
        return;
    }
    leaving_ = false;
    // The text is regrouped before OnExit runs, so a value the handler sets with SetValue is the
    // one left on display.
    setText(NumEditDisplayText(Value(), decimals_, showSeparator_, locale()));
    if (OnExit)
        OnExit(*this);
}

void TNumEdit::mousePressEvent(QMouseEvent* event)
{
    // The application hands the focus over before the press arrives: the click that brought
    // it keeps the whole text selected instead of placing the caret.
    if (!hasFocus() || focusByMouse_) {
        // When the box already has the focus, this press uses up the flag and the next one places
        // the caret.
        focusByMouse_ = false;
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        selectAll();
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}
