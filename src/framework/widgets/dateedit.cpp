/*
 * Emptiness is not stored apart: the editor is empty when its date-time equals the minimum. Value
 * and SetValue translate between that mark and a null QDateTime, so callers never meet the mark.
 * Typing a digit or stepping swaps the mark for today at 00:00 first.
 */
#include "framework/widgets/dateedit.h"

#include <QKeyEvent>
#include <QLineEdit>

// The smallest date the editor accepts stands for "empty"; it is shown as a blank.
QDateTime DateEdit::EmptyMark() { return QDateTime(QDate(1752, 9, 14), QTime(0, 0)); }

DateEdit::DateEdit(QWidget* parent, Formato formato) : QDateTimeEdit(parent)
{
    setDisplayFormat(formato == Formato::Data ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yyyy HH:mm"));
    setCalendarPopup(true);
    setMinimumDateTime(EmptyMark());
    // Qt shows this text while the value equals the minimum; an empty string would switch that
    // off, hence the blank.
    setSpecialValueText(QStringLiteral(" "));
    setDateTime(EmptyMark());
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] { emit ValueChanged(Value()); });
}

QDateTime DateEdit::Value() const
{
    return IsEmpty() ? QDateTime() : dateTime();
}

void DateEdit::SetValue(const QDateTime& value)
{
    setDateTime(value.isValid() ? value : EmptyMark());
}

bool DateEdit::IsEmpty() const { return dateTime() == EmptyMark(); }

void DateEdit::Clear() { setDateTime(EmptyMark()); }

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (erase && (lineEdit()->selectedText() == lineEdit()->text() || IsEmpty())) {
        Clear();
        event->accept();
        return;
    }
    // The base class then applies the digit to today's date instead of to the 1752 mark.
    if (IsEmpty() && !event->text().isEmpty() && event->text().at(0).isDigit())
        setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    QDateTimeEdit::keyPressEvent(event);
}

void DateEdit::stepBy(int steps)
{
    if (IsEmpty()) {
        setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
        return;
    }
    QDateTimeEdit::stepBy(steps);
}
