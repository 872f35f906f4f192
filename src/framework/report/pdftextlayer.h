#pragma once
// The text layer of the PDF files Qt writes. Qt's PDF writer maps each glyph back to its text
// through the font's ToUnicode map, which it builds from the Basic Multilingual Plane alone:
// an emoji or a character of a script beyond U+FFFF is drawn but missing from the text, and
// so is a character no font has (drawn as the font's empty box). Texts that hold such
// characters are laid out here; the layer notes where each of those glyphs lands, and once
// the file is written wraps those glyphs in marked content whose /ActualText is their real
// text, which text extraction, search and copying read instead of the glyph.
#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

class PdfTextLayer {
public:
    // Call before painting each page, in the file's page order.
    void BeginPage();
    // The glyphs noted so far.
    int MarkCount() const { return int(marks_.size()); }
    // Rewrites the finished file `pdfFileName` with the real text of the noted glyphs; returns
    // how many glyphs it found (a file without such glyphs is left as it is). Raises Error when
    // the file cannot be read or written.
    int Apply(const QString& pdfFileName) const;

    // A glyph on the page whose text Qt loses, in the painter's coordinates (Qt writes glyph
    // positions untransformed), and the unit of text it belongs to.
    struct Mark {
        int page;
        QPointF at;
        int unit;
    };
    struct Unit {
        QString text;
        int glyphs = 0;
    };
    void Note(const QString& text, const std::vector<QPointF>& glyphPositions);

private:
    int page_ = -1;
    std::vector<Mark> marks_;
    std::vector<Unit> units_;
};

// Draws `text` in `rect` as QPainter::drawText(rect, flags, text) does. A text with characters
// whose glyphs the PDF's text layer loses is laid out here and, when `layer` is given, those
// glyphs are noted in it.
void DrawReportText(QPainter& painter, const QRectF& rect, int flags, const QString& text, PdfTextLayer* layer);
