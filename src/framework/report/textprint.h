#pragma once
// Text printing for dot-matrix printers: pages of a fixed number of lines by 80 columns,
// written by line and column with bold and condensed (17 cpi) attributes, rendered as ESC/P
// bytes. Lines and columns count from 1. Accented letters are stored as their plain letters,
// because the printers' character tables do not agree on them.
#include <QByteArray>
#include <QString>
#include <QVector>
#include <functional>

enum TextAttribute : unsigned char {
    TextNormal = 0,
    TextBold = 1,
    TextCondensed = 2,
};

// "Peso Líquido ção" -> "Peso Liquido cao"; dashes and typographic quotes become "-" and
// plain quotes; anything else outside plain ASCII that has no plain letter becomes "?".
QString Transliterate(const QString& text);

class TextPrinter {
public:
    static constexpr int Columns = 80;

    explicit TextPrinter(int linesPerPage = 66);

    int LinesPerPage() const { return lines_; }
    void SetLinesPerPage(int lines);  // only before the first page starts

    // The page format's own font (TextCondensed: 17 cpi). The job starts in it and every
    // page ends in it, so that the blanks in front of a page's first text are as wide as the
    // columns they stand for.
    void SetDefaultAttributes(unsigned char attributes) { defaults_ = attributes; }
    unsigned char DefaultAttributes() const { return defaults_; }

    // Runs at the start of every page (the first included), to print the fixed labels.
    std::function<void(TextPrinter&)> NewPageEvent;

    // Starts the first page when none has begun yet, then writes `text` from `column` on;
    // characters beyond column 80 are dropped. A line outside the page raises Error.
    void Write(int line, int column, const QString& text, unsigned char attributes = TextNormal);
    void NewPage();
    int PageCount() const { return pages_.size(); }

    // The page as plain text, one string per line, trailing blanks removed (for checks).
    QStringList PageText(int page) const;

    // The whole job as ESC/P: reset, form length in lines, the default font, then each page's
    // lines up to the last one written (CR LF each), with bold (ESC E / ESC F) and condensed
    // (SI / DC2) switched where a cell's attributes change, and a form feed after every page.
    QByteArray ToEscP() const;

private:
    struct Cell {
        char ch = ' ';
        unsigned char attributes = TextNormal;
        bool written = false;
    };
    using Page = QVector<Cell>;
    void ensurePage();
    int lines_;
    unsigned char defaults_ = TextNormal;
    QVector<Page> pages_;
};
