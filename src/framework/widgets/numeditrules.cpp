/*
 * Pure functions that turn text into a number, a number into text, and a typed character into the
 * next state of the edit; the caller applies the result. NumEditType sorts the character in a
 * fixed order: control codes pass through, foreign characters are refused, then sign, separator
 * and digit each follow their own rule. A separator or digit that is inserted first takes out the
 * selection.
 */
#include "framework/widgets/numeditrules.h"

#include <algorithm>

double NumEditValue(const QString& text, QChar decimalSeparator)
{
    QString plain;
    bool separatorSeen = false;
    // Group separators fall away here: with a decimal comma, 1.234,5 is read as 1234.5. A second
    // decimal separator is skipped but its digits still count, so 1,2,3 gives 1.23.
    for (const QChar c : text) {
        if (c.isDigit())
            plain += QChar(u'0' + c.digitValue());
        else if (c == decimalSeparator && !separatorSeen) {
            separatorSeen = true;
            plain += QLatin1Char('.');
        }
    }
    // A lone minus leaves nothing in plain and also reads as 0.
    if (plain.isEmpty() || plain == QLatin1String("."))
        return 0;
    const double value = plain.toDouble();
    return text.startsWith(QLatin1Char('-')) ? -value : value;
}

namespace {

NumEditOutcome dropped(const NumEditState& state, bool beep = true)
{
    NumEditOutcome out;
    out.kind = NumEditOutcome::Dropped;
    out.beep = beep;
    out.state = state;
    return out;
}

NumEditOutcome changed(const QString& text, int cursor)
{
    NumEditOutcome out;
    out.kind = NumEditOutcome::Changed;
    out.state.text = text;
    // Taking the minus away with the caret at 0 asks for position -1, which becomes 0.
    out.state.cursor = std::clamp(cursor, 0, int(text.size()));
    return out;
}

// The text with the selection taken out, and the caret where the selection stood.
NumEditState withoutSelection(const NumEditState& s)
{
    if (s.selectionLength <= 0)
        return s;
    NumEditState r;
    r.text = s.text;
    r.text.remove(s.selectionStart, s.selectionLength);
    r.cursor = s.selectionStart;
    return r;
}

}  // namespace

NumEditOutcome NumEditType(const NumEditState& state, QChar typed, int decimals, QChar sep)
{
    const char16_t u = typed.unicode();
    // Backspace, Ctrl+C, Ctrl+X, Ctrl+V.
    if (u == 0x08 || u == 0x03 || u == 0x18 || u == 0x16) {
        NumEditOutcome out;
        out.kind = NumEditOutcome::PassThrough;
        out.state = state;
        return out;
    }
    QChar ch = typed;
    if (ch == QLatin1Char(',') || ch == QLatin1Char('.'))
        ch = sep;
    if (!ch.isDigit() && ch != sep && ch != QLatin1Char('-'))
        return dropped(state);
    // QChar::isDigit also accepts the digits of other scripts; only 0 to 9 may be typed.
    if (ch.isDigit() && (ch.unicode() < u'0' || ch.unicode() > u'9'))
        return dropped(state);

    const bool nothingSelected = state.selectionLength <= 0;
    const bool allSelected = !state.text.isEmpty() && state.selectionStart == 0
        && state.selectionLength >= state.text.size();
    const double value = NumEditValue(state.text, sep);

    // With the caret in front of the minus of a negative value, only another minus is accepted,
    // since other characters would land before the sign.
    if (value < 0 && state.cursor == 0 && nothingSelected && ch != QLatin1Char('-'))
        return dropped(state);

    if (ch == QLatin1Char('-')) {
        // With the whole text selected, the minus replaces it and starts a new negative number.
        if (allSelected)
            return changed(QStringLiteral("-"), 1);
        // Toggles the sign wherever the caret is; a selection stays untouched.
        NumEditOutcome out;
        if (state.text.startsWith(QLatin1Char('-')))
            out = changed(state.text.mid(1), state.cursor - 1);
        else
            out = changed(QLatin1Char('-') + state.text, state.cursor + 1);
        if (!nothingSelected) {
            // The selection moves with its characters: "50" selected at 3 in 12.50 starts at 4 in
            // -12.50.
            const int shift = state.text.startsWith(QLatin1Char('-')) ? -1 : 1;
            out.state.selectionStart = std::max(0, state.selectionStart + shift);
            out.state.selectionLength = state.selectionLength;
        }
        return out;
    }

    if (ch == sep) {
        if (decimals <= 0)
            return dropped(state);
        const int existing = state.text.indexOf(sep);
        // A separator inside the selection is about to be replaced, so it does not block typing a
        // new one.
        const bool separatorSelected = existing >= 0 && !nothingSelected && existing >= state.selectionStart
            && existing < state.selectionStart + state.selectionLength;
        if (existing >= 0 && !separatorSelected) {
            NumEditOutcome out = changed(state.text, existing + 1);
            return out;  // the caret jumps behind the separator already there
        }
        const NumEditState base = withoutSelection(state);
        QString text = base.text;
        text.insert(base.cursor, sep);
        // A separator typed into the middle keeps at most `decimals` characters after it.
        const int after = int(text.size()) - (base.cursor + 1);
        // With two decimals, a separator typed after the 2 of 12345 gives 12.345, which is cut to
        // 12.34.
        if (after > decimals)
            text.truncate(base.cursor + 1 + decimals);
        return changed(text, base.cursor + 1);
    }

    // A digit.
    const NumEditState base = withoutSelection(state);
    QString text = base.text;
    const int separatorAt = text.indexOf(sep);
    // The limit on decimals applies only behind the separator; digits in front of it are not
    // counted. With two decimals, a 9 typed right after the point of 1.23 gives 1.923, cut to
    // 1.92, while at the end of the text it is refused.
    if (separatorAt >= 0 && base.cursor > separatorAt) {
        const int decimalsNow = int(text.size()) - separatorAt - 1;
        if (decimalsNow >= decimals) {
            if (base.cursor >= text.size())
                return dropped(state);
            text.insert(base.cursor, ch);
            text.chop(1);  // typed in the middle: the last digit gives way
            return changed(text, base.cursor + 1);
        }
    }
    text.insert(base.cursor, ch);
    return changed(text, base.cursor + 1);
}

QString NumEditEditText(double value, int decimals, const QLocale& locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(value, 'f', std::max(0, decimals));
}

QString NumEditDisplayText(double value, int decimals, bool separator, const QLocale& locale)
{
    QLocale l = locale;
    // Setting empty options turns grouping back on even when the given locale omits it.
    l.setNumberOptions(separator ? QLocale::NumberOptions() : QLocale::OmitGroupSeparator);
    return l.toString(value, 'f', std::max(0, decimals));
}
