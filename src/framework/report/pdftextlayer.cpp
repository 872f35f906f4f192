#include "framework/report/pdftextlayer.h"

#include "framework/db/errors.h"

#include <QByteArray>
#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QSaveFile>
#include <QTextLayout>
#include <QTransform>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>

// qpdf's smart pointers are std::shared_ptr throughout.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

// --- drawing ------------------------------------------------------------------------------

namespace {

// Latin scripts up to here are in every font a report uses; beyond, a character may come
// from a fallback font or from none.
constexpr char32_t AlwaysInFont = 0x250;

// Characters that are no glyph of their own (line breaks, joiners, selectors).
bool drawsNoGlyph(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// A character whose glyph may be lost from the text layer: beyond U+FFFF, or missing from
// the text's own font (then drawn from a fallback font, or as the empty box).
bool mayBeLost(char32_t c, const QFont& font, std::optional<QFontMetricsF>& metrics)
{
    if (c < AlwaysInFont || drawsNoGlyph(c))
        return false;
    if (c > 0xFFFF)
        return true;
    if (!metrics)
        metrics.emplace(font);
    return !metrics->inFontUcs4(c);
}

bool needsOwnLayout(const QString& text, const QFont& font)
{
    std::optional<QFontMetricsF> metrics;
    for (QChar c : text) {
        if (c.unicode() < AlwaysInFont)
            continue;
        if (c.isSurrogate() || mayBeLost(c.unicode(), font, metrics))
            return true;
    }
    return false;
}

struct Glyph {
    quint32 index;
    QPointF at;
    bool operator==(const Glyph& o) const { return index == o.index && at == o.at; }
};

// The glyphs the characters [from, from + length) are drawn with, where they land.
std::vector<Glyph> glyphsOf(const QTextLayout& layout, int from, int length, QPointF origin)
{
    std::vector<Glyph> out;
    const QList<QGlyphRun> runs = layout.glyphRuns(from, length);
    for (const QGlyphRun& run : runs) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype g = 0; g < indexes.size() && g < positions.size(); ++g)
            out.push_back({indexes[g], origin + positions[g]});
    }
    return out;
}

int codePointLength(const QString& text, int i)
{
    return i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
}

int previousCodePoint(const QString& text, int i)
{
    return i >= 2 && text.at(i - 1).isLowSurrogate() && text.at(i - 2).isHighSurrogate() ? i - 2 : i - 1;
}

char32_t codePointAt(const QString& text, int i)
{
    return codePointLength(text, i) == 2 ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
}

// Characters that are shaped together with their neighbour: marks, joiners and selectors,
// emoji modifiers (a character after a joiner joins too).
bool joinsNeighbour(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Symbol_Modifier:
        return true;
    default:
        return false;
    }
}

// Notes the glyphs of the laid-out text whose text Qt's writer loses: a character beyond
// U+FFFF, or one drawn as the empty box, with the characters that share its glyphs.
void noteLostGlyphs(PdfTextLayer& layer, const QTextLayout& layout, const QString& text,
                    const std::vector<QPointF>& lineOrigins, const QFont& font)
{
    std::optional<QFontMetricsF> metrics;
    for (int i = 0; i < text.size();) {
        const int len = codePointLength(text, i);
        const char32_t c = codePointAt(text, i);
        if (!mayBeLost(c, font, metrics)) {
            i += len;
            continue;
        }
        const QTextLine line = layout.lineForTextPosition(i);
        if (!line.isValid() || size_t(line.lineNumber()) >= lineOrigins.size()) {
            i += len;
            continue;
        }
        const QPointF origin = lineOrigins[size_t(line.lineNumber())];
        const std::vector<Glyph> glyphs = glyphsOf(layout, i, len, origin);
        const bool lost = !glyphs.empty() && (c > 0xFFFF || std::any_of(glyphs.begin(), glyphs.end(),
                                                                         [](const Glyph& g) { return g.index == 0; }));
        if (!lost) {
            i += len;
            continue;
        }
        // The whole cluster: the neighbours shaped with it into the very same glyphs.
        int start = i;
        while (start > 0) {
            const int p = previousCodePoint(text, start);
            if (!joinsNeighbour(codePointAt(text, start)) && !joinsNeighbour(codePointAt(text, p)))
                break;
            if (glyphsOf(layout, p, start - p, origin) != glyphs)
                break;
            start = p;
        }
        int end = i + len;
        while (end < text.size()) {
            const int n = codePointLength(text, end);
            if (!joinsNeighbour(codePointAt(text, end)) && !joinsNeighbour(codePointAt(text, previousCodePoint(text, end))))
                break;
            if (glyphsOf(layout, end, n, origin) != glyphs)
                break;
            end += n;
        }
        std::vector<QPointF> at;
        at.reserve(glyphs.size());
        for (const Glyph& g : glyphs)
            at.push_back(g.at);
        layer.Note(text.mid(start, end - start), at);
        i = end;
    }
}

}  // namespace

// Lays the text out as QPainter::drawText does (Qt's own text formatting): lines one under
// the other from the rectangle's top, each aligned on its own, clipped to the rectangle when
// they exceed it.
void DrawReportText(QPainter& painter, const QRectF& r, int flags, const QString& text, PdfTextLayer* layer)
{
    constexpr int unsupported = Qt::TextShowMnemonic | Qt::TextHideMnemonic | Qt::TextExpandTabs
                                | Qt::TextJustificationForced | Qt::TextDontPrint;
    if (text.isEmpty() || (flags & unsupported) || !needsOwnLayout(text, painter.font())) {
        painter.drawText(r, flags, text);
        return;
    }
    if (painter.layoutDirection() == Qt::RightToLeft && !(flags & Qt::AlignAbsolute)) {
        if (flags & Qt::AlignLeft)
            flags = (flags & ~Qt::AlignLeft) | Qt::AlignRight;
        else if (flags & Qt::AlignRight)
            flags = (flags & ~Qt::AlignRight) | Qt::AlignLeft;
    }
    QString shown = text;
    for (QChar& ch : shown) {
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\t') || ((flags & Qt::TextSingleLine) && ch == QLatin1Char('\n')))
            ch = QLatin1Char(' ');
        else if (ch == QLatin1Char('\n'))
            ch = QChar::LineSeparator;
    }
    const bool wrap = flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere);
    const bool clip = !(flags & Qt::TextDontClip);
    QTextOption option;
    option.setTextDirection(painter.layoutDirection());
    option.setAlignment(flags & Qt::AlignJustify ? Qt::AlignJustify : Qt::AlignLeft);
    if (flags & Qt::TextWrapAnywhere)
        option.setWrapMode(QTextOption::WrapAnywhere);
    if (!wrap)
        option.setFlags(QTextOption::IncludeTrailingSpaces);

    const QFont font = painter.font();
    QTextLayout layout(shown, font, painter.device());
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const qreal leading = QFontMetricsF(font, painter.device()).leading();
    qreal height = -leading;
    qreal width = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wrap ? std::max<qreal>(0, r.width()) : qreal(0x01000000));
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        if (clip && height >= r.height())
            break;
    }
    layout.endLayout();

    qreal yoff = 0;
    qreal xoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - height;
    else if (flags & Qt::AlignVCenter) {
        yoff = (r.height() - height) / 2;
        // On whole device pixels, as Qt does.
        const qreal scale = painter.transform().m22();
        if (painter.transform().type() <= QTransform::TxScale && scale != 0)
            yoff = -qRound(-yoff * scale) / scale;
    }
    if (flags & Qt::AlignRight)
        xoff = r.width() - width;
    else if (flags & Qt::AlignHCenter)
        xoff = (r.width() - width) / 2;
    const bool restore = clip && !r.contains(QRectF(r.x() + xoff, r.y() + yoff, width, height));
    if (restore) {
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
    }
    std::vector<QPointF> origins;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        qreal x = 0;
        if (flags & Qt::AlignRight)
            x = r.width() - line.horizontalAdvance();
        else if (flags & Qt::AlignHCenter)
            x = (r.width() - line.horizontalAdvance()) / 2;
        origins.emplace_back(r.x() + x, r.y() + yoff);
        line.draw(&painter, origins.back());
    }
    if (restore)
        painter.restore();
    if (layer)
        noteLostGlyphs(*layer, layout, shown, origins, font);
}

// --- the layer ----------------------------------------------------------------------------

void PdfTextLayer::BeginPage()
{
    ++page_;
}

void PdfTextLayer::Note(const QString& text, const std::vector<QPointF>& glyphPositions)
{
    if (glyphPositions.empty())
        return;
    const int unit = int(units_.size());
    units_.push_back({text, int(glyphPositions.size())});
    for (const QPointF& at : glyphPositions)
        marks_.push_back({std::max(page_, 0), at, unit});
}

namespace {

// Qt writes a glyph's position to 1/64 of a device pixel; glyphs lie many pixels apart.
constexpr double PositionTolerance = 0.1;

QByteArray actualText(const QString& text)
{
    QByteArray hex("\n/Span <</ActualText <FEFF");
    for (QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + ">>> BDC ";
}

// Wraps the noted glyphs of one page in /ActualText marked content. Qt shows every glyph
// with its own "x y Td <glyph> Tj" inside BT ... ET; the positions add up from the text
// object's start, and the text matrix "a 0 c -1 0 0 Tm" undoes the stretch and the slant
// Qt applies to x (the second, offset pass of a synthesised bold runs inside Qt's own empty
// /ActualText, and is left alone).
class ActualTextFilter : public QPDFObjectHandle::TokenFilter {
public:
    ActualTextFilter(const std::vector<const PdfTextLayer::Mark*>& marks, const std::vector<PdfTextLayer::Unit>& units,
                     std::vector<int>& shown, int& found)
        : units_(units), shown_(shown), found_(found)
    {
        for (const PdfTextLayer::Mark* m : marks)
            marks_.emplace(row(m->at.y()), m);
    }

    void handleToken(QPDFTokenizer::Token const& token) override
    {
        switch (token.getType()) {
        case QPDFTokenizer::tt_word:
            operate(token);
            return;
        case QPDFTokenizer::tt_integer:
        case QPDFTokenizer::tt_real:
            numbers_[count_++ % 6] = number(token.getRawValue());
            break;
        case QPDFTokenizer::tt_string:
            holding_ = true;  // a glyph a span may have to open before
            break;
        default:
            break;
        }
        if (holding_)
            pending_.push_back(token);
        else
            writeToken(token);
    }

    void handleEOF() override
    {
        if (open_ >= 0)
            close();
        flush();
    }

private:
    static double number(const std::string& raw)
    {
        const char* first = raw.data();
        const char* last = first + raw.size();
        if (first != last && *first == '+')
            ++first;
        double value = 0;
        std::from_chars(first, last, value);
        return value;
    }

    // The operand `k` places before the operator (0: the last).
    double operand(int k) const { return numbers_[size_t((count_ - 1 - k) % 6)]; }

    void operate(QPDFTokenizer::Token const& token)
    {
        const std::string& op = token.getValue();
        if (op == "BT") {
            sumX_ = sumY_ = 0;
            a_ = 1;
            c_ = 0;
        } else if (op == "Tm" && count_ >= 6) {
            a_ = operand(5);
            c_ = operand(3);
            sumX_ = sumY_ = 0;
        } else if (op == "Td" && count_ >= 2) {
            sumX_ += operand(1);
            sumY_ += operand(0);
        } else if (op == "BDC" || op == "BMC") {
            ++depth_;
        } else if (op == "EMC") {
            --depth_;
        }
        count_ = 0;
        if (op == "Tj" && depth_ == 0) {
            const double y = -sumY_;
            const double x = a_ * sumX_ - c_ * y;
            if (const PdfTextLayer::Mark* m = take(x, y)) {
                showMarked(token, *m);
                return;
            }
        }
        if (open_ >= 0 && (op == "Tj" || op == "TJ" || op == "'" || op == "\"" || op == "ET"))
            close();
        flush();
        writeToken(token);
    }

    static long long row(double y) { return std::llround(y); }

    const PdfTextLayer::Mark* take(double x, double y)
    {
        for (long long r = row(y) - 1; r <= row(y) + 1; ++r) {
            const auto [first, last] = marks_.equal_range(r);
            for (auto it = first; it != last; ++it)
                if (std::abs(it->second->at.x() - x) < PositionTolerance && std::abs(it->second->at.y() - y) < PositionTolerance) {
                    const PdfTextLayer::Mark* hit = it->second;
                    marks_.erase(it);
                    return hit;
                }
        }
        return nullptr;
    }

    void showMarked(QPDFTokenizer::Token const& tj, const PdfTextLayer::Mark& m)
    {
        if (open_ >= 0 && open_ != m.unit)
            close();
        int& shown = shown_[size_t(m.unit)];
        if (open_ < 0) {
            // The unit's text goes with its first glyph; a glyph of it drawn apart (in another
            // text object) says nothing more.
            write(shown == 0 ? actualText(units_[size_t(m.unit)].text).toStdString() : std::string("\n/Span <</ActualText <>>> BDC "));
            open_ = m.unit;
        }
        flush();
        writeToken(tj);
        ++found_;
        if (++shown >= units_[size_t(m.unit)].glyphs)
            close();
    }

    void close()
    {
        write(std::string(" EMC\n"));
        open_ = -1;
    }

    void flush()
    {
        for (const auto& t : pending_)
            writeToken(t);
        pending_.clear();
        holding_ = false;
    }

    std::unordered_multimap<long long, const PdfTextLayer::Mark*> marks_;  // by the device pixel row
    const std::vector<PdfTextLayer::Unit>& units_;
    std::vector<int>& shown_;
    int& found_;
    std::vector<QPDFTokenizer::Token> pending_;  // from a string operand on, until its operator
    bool holding_ = false;
    double numbers_[6] = {};  // the last six numeric operands
    int count_ = 0;           // numeric operands since the last operator
    double sumX_ = 0, sumY_ = 0, a_ = 1, c_ = 0;
    int depth_ = 0;
    int open_ = -1;
};

class SaveFilePipeline : public Pipeline {
public:
    explicit SaveFilePipeline(QSaveFile& file) : Pipeline("balancao pdf", nullptr), file_(file) {}
    void write(unsigned char const* data, size_t len) override
    {
        if (file_.write(reinterpret_cast<const char*>(data), qint64(len)) != qint64(len))
            throw std::runtime_error(file_.errorString().toStdString());
    }
    void finish() override {}

private:
    QSaveFile& file_;
};

}  // namespace

int PdfTextLayer::Apply(const QString& fileName) const
{
    if (marks_.empty())
        return 0;
    int found = 0;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(fileName).constData());
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        std::vector<int> shown(units_.size(), 0);
        std::vector<std::vector<const Mark*>> byPage(pages.size());
        for (const Mark& m : marks_)
            if (size_t(m.page) < byPage.size())
                byPage[size_t(m.page)].push_back(&m);
        for (size_t p = 0; p < pages.size(); ++p)
            if (!byPage[p].empty())
                pages[p].addContentTokenFilter(std::make_shared<ActualTextFilter>(byPage[p], units_, shown, found));
        QSaveFile out(fileName);
        if (!out.open(QIODevice::WriteOnly))
            throw std::runtime_error(out.errorString().toStdString());
        SaveFilePipeline pipe(out);
        QPDFWriter writer(pdf);
        // Only the rewritten pages' content is decoded and compressed anew; fonts and images
        // are copied as Qt wrote them.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setOutputPipeline(&pipe);
        writer.write();
        if (!out.commit())
            throw std::runtime_error(out.errorString().toStdString());
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(fileName, QString::fromLocal8Bit(e.what())));
    }
    return found;
}
