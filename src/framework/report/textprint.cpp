/*
 * Turns text into plain ASCII, places it in a grid of character cells and renders the grids as
 * printer bytes. Each page is one flat array of cells that remember their character, their
 * attributes and whether anyone wrote them. Writing fills the last page, starting the first one
 * when needed, and rendering reads the cells without changing them, so a job can be rendered more
 * than once. The line count has to be settled before the first page exists.
 */
#include "framework/report/textprint.h"

#include "framework/db/errors.h"

QString Transliterate(const QString& text)
{
    // Compatibility decomposition splits an accented letter into its base letter and combining
    // marks: "ç" becomes "c" plus a cedilla mark. The loop then drops the mark and keeps the
    // letter.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining
            || c.category() == QChar::Mark_Enclosing)
            continue;
        if (c.unicode() < 0x80)
            out += c;
        else if (c == QChar(0x00B0) || c == QChar(0x00BA))  // degree, masculine ordinal
            out += QLatin1Char('o');
        else if (c == QChar(0x00AA))
            out += QLatin1Char('a');
        else if (c == QChar(0x00DF))
            out += QStringLiteral("ss");
        else if (c == QChar(0x00C6) || c == QChar(0x00E6))
            out += c.isUpper() ? QStringLiteral("AE") : QStringLiteral("ae");
        else if (c == QChar(0x00D8) || c == QChar(0x00F8))
            out += c.isUpper() ? QLatin1Char('O') : QLatin1Char('o');
        else if (c == QChar(0x00A0))
            out += QLatin1Char(' ');
        else if ((c.unicode() >= 0x2010 && c.unicode() <= 0x2015) || c == QChar(0x2212))  // dashes, minus
            out += QLatin1Char('-');
        else if ((c.unicode() >= 0x2018 && c.unicode() <= 0x201B) || c == QChar(0x2032))  // single quotes, prime
            out += QLatin1Char('\'');
        else if ((c.unicode() >= 0x201C && c.unicode() <= 0x201F) || c == QChar(0x2033) || c == QChar(0x00AB)
                 || c == QChar(0x00BB))  // double quotes, guillemets
            out += QLatin1Char('"');
        else
            out += QLatin1Char('?');
    }
    return out;
}

TextPrinter::TextPrinter(int linesPerPage) : lines_(linesPerPage)
{
    // The line count goes out as the single byte after ESC C in ToEscP, hence the upper limit.
    if (lines_ < 1 || lines_ > 127)
        throw Error(QStringLiteral("Número de linhas da página inválido: %1").arg(lines_));
}

void TextPrinter::SetLinesPerPage(int lines)
{
    // Pages are allocated with lines_ rows and indexed by it later, so a change after the first
    // page would put reads outside the cells.
    if (!pages_.isEmpty())
        throw Error(QStringLiteral("O número de linhas não pode mudar depois que a impressão começou"));
    if (lines < 1 || lines > 127)
        throw Error(QStringLiteral("Número de linhas da página inválido: %1").arg(lines));
    lines_ = lines;
}

void TextPrinter::ensurePage()
{
    if (pages_.isEmpty())
        NewPage();
}

void TextPrinter::NewPage()
{
    // The page is added before the event runs: a handler that calls Write then finds a page, and
    // ensurePage does not start another one without end.
    pages_.append(Page(lines_ * Columns));
    if (NewPageEvent)
        NewPageEvent(*this);
}

void TextPrinter::Write(int line, int column, const QString& text, unsigned char attributes)
{
    // On a new job the NewPageEvent labels are written here first, so this text lands on top of
    // them where they overlap.
    ensurePage();
    if (line < 1 || line > lines_)
        throw Error(QStringLiteral("Linha %1 fora da página de %2 linhas").arg(line).arg(lines_));
    if (column < 1)
        throw Error(QStringLiteral("Coluna %1 inválida").arg(column));
    // Columns are counted on the converted text, which can be longer: "ß" takes two.
    const QString plain = Transliterate(text);
    Page& page = pages_.last();
    for (int i = 0; i < plain.size(); ++i) {
        const int col = column + i;
        if (col > Columns)
            break;
        const char16_t u = plain.at(i).unicode();
        Cell& cell = page[(line - 1) * Columns + (col - 1)];
        cell.ch = (u >= 0x20 && u < 0x7F) ? char(u) : ' ';  // control characters never reach the printer
        cell.attributes = attributes;
        // A written blank counts as written too, so trailing spaces in the text are sent to the
        // printer, unlike blanks nobody wrote.
        cell.written = true;
    }
}

// Pages count from 0 here, while lines and columns count from 1 in Write. An unknown page gives an
// empty list.
QStringList TextPrinter::PageText(int page) const
{
    QStringList out;
    if (page < 0 || page >= pages_.size())
        return out;
    const Page& p = pages_.at(page);
    for (int line = 0; line < lines_; ++line) {
        QString s;
        for (int col = 0; col < Columns; ++col)
            s += QLatin1Char(p.at(line * Columns + col).ch);
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        out << s;
    }
    return out;
}

QByteArray TextPrinter::ToEscP() const
{
    static const char ESC = 0x1B;
    QByteArray out;
    out += ESC;
    out += '@';
    out += ESC;
    out += 'C';
    out += char(lines_);
    unsigned char state = TextNormal;  // the printer's own after the reset
    // Sends a code only for an attribute that differs from the one in force; going from bold to
    // bold condensed sends just the condensed code.
    auto switchTo = [&](unsigned char wanted) {
        if ((state & TextBold) != (wanted & TextBold)) {
            out += ESC;
            out += (wanted & TextBold) ? 'E' : 'F';
        }
        if ((state & TextCondensed) != (wanted & TextCondensed))
            out += (wanted & TextCondensed) ? char(0x0F) : char(0x12);
        state = wanted;
    };
    switchTo(defaults_);
    for (const Page& page : pages_) {
        // Stays -1 on a page without written cells, which then consists of the form feed alone.
        // Lines below the last written one are left to the form feed as well.
        int lastLine = -1;
        for (int line = 0; line < lines_; ++line)
            for (int col = 0; col < Columns; ++col)
                if (page.at(line * Columns + col).written)
                    lastLine = line;
        for (int line = 0; line <= lastLine; ++line) {
            // An empty line between written ones keeps -1 here and sends only CR LF, which holds
            // the lines below it in place.
            int lastCol = -1;
            for (int col = 0; col < Columns; ++col)
                if (page.at(line * Columns + col).written)
                    lastCol = col;
            for (int col = 0; col <= lastCol; ++col) {
                const Cell& cell = page.at(line * Columns + col);
                // Blanks nobody wrote keep the attributes in force, so that switching codes
                // are sent only where written text changes them.
                if (cell.written)
                    switchTo(cell.attributes);
                out += cell.ch;
            }
            out += '\r';
            out += '\n';
        }
        switchTo(defaults_);
        out += char(0x0C);
    }
    return out;
}
