#pragma once
// The typing, reading and display rules of the numeric edit field TNumEdit, apart from the
// widget so that they can be checked case by case.
#include <QChar>
#include <QLocale>
#include <QString>

struct NumEditState {
    QString text;
    int cursor = 0;          // caret position
    int selectionStart = 0;  // with selectionLength 0: nothing selected
    int selectionLength = 0;
};

struct NumEditOutcome {
    enum Kind {
        Changed,      // `state` holds the new text and caret
        Dropped,      // the character is refused (with a beep when `beep`)
        PassThrough,  // a control character the edit handles itself (backspace, copy, cut, paste)
    };
    Kind kind = Dropped;
    bool beep = false;
    NumEditState state;
};

// The value of a text: its digits and its first decimal separator; a leading "-" makes it
// negative; an empty text is 0.
double NumEditValue(const QString& text, QChar decimalSeparator);

// One typed character. "," and "." both stand for the workstation's decimal separator.
NumEditOutcome NumEditType(const NumEditState& state, QChar typed, int decimals, QChar decimalSeparator);

// The text while the box has the focus: fixed notation with `decimals` decimals, no grouping.
QString NumEditEditText(double value, int decimals, const QLocale& locale = QLocale());
// The text shown without the focus: grouped by thousands when `separator` is on.
QString NumEditDisplayText(double value, int decimals, bool separator, const QLocale& locale = QLocale());
