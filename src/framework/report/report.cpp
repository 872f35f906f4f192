#include "framework/report/report.h"

#include "framework/db/query.h"
#include "framework/db/queryformat.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <limits>
#include <unordered_map>

// --- data

int QueryReportData::RowCount() const
{
    return query_ && query_->Active() ? query_->RecordCount() : 0;
}

QString QueryReportData::Text(int row, const QString& field, const QString& displayFormat) const
{
    if (!query_ || !query_->HasField(field))
        return {};
    if (displayFormat.isEmpty())
        return query_->DisplayText(row, field);
    const QVariant value = query_->ValueAt(row, field);
    if (value.isNull())
        return {};
    switch (query_->Kind(field)) {
    case FieldKind::Integer:
    case FieldKind::Float:
        return query_->FormattedText(row, query_->FieldIndex(field), displayFormat);
    case FieldKind::DateTime:
        return FormatDateTime(displayFormat, value.toDateTime());
    default:
        return value.toString();
    }
}

// --- bands

ReportItem* ReportBand::AddItem(ReportItemKind kind, const QString& name, double left, double top,
                                double width, double height)
{
    auto item = std::make_unique<ReportItem>();
    item->kind = kind;
    item->name = name;
    item->left = left;
    item->top = top;
    item->width = width;
    item->height = height;
    items_.push_back(std::move(item));
    return items_.back().get();
}

ReportItem* ReportBand::AddLabel(const QString& name, const QString& caption, double left, double top,
                                 double width, double height)
{
    ReportItem* item = AddItem(ReportItemKind::Label, name, left, top, width, height);
    item->caption = caption;
    return item;
}

ReportItem* ReportBand::AddField(const QString& name, const QString& field, double left, double top,
                                 double width, double height)
{
    ReportItem* item = AddItem(ReportItemKind::DataField, name, left, top, width, height);
    item->field = field;
    return item;
}

void AddColumn(ReportBand& header, double titleTop, ReportBand& detail, const QString& name, const QString& title,
               const QString& field, double left, double width, Qt::Alignment alignment, bool wordWrap)
{
    ReportItem* titulo = header.AddLabel(QStringLiteral("lb") + name, title, left, titleTop, width, 14);
    titulo->alignment = alignment;
    titulo->bold = true;
    ReportItem* campo = detail.AddField(QStringLiteral("db") + name, field, left, 1, width, 14);
    campo->alignment = alignment;
    campo->wordWrap = wordWrap;
}

ReportItem* ReportBand::AddSysData(const QString& name, SysDataKind data, double left, double top,
                                   double width, double height)
{
    ReportItem* item = AddItem(ReportItemKind::SysData, name, left, top, width, height);
    item->sysData = data;
    return item;
}

ReportItem* ReportBand::AddLine(const QString& name, double left, double top, double width, double height)
{
    return AddItem(ReportItemKind::Line, name, left, top, width, height);
}

ReportItem* ReportBand::Item(const QString& name) const
{
    for (const auto& item : items_)
        if (item->name.compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

void ReportBand::RemoveItem(ReportItem* item)
{
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [item](const std::unique_ptr<ReportItem>& p) { return p.get() == item; }),
                 items_.end());
}

double ReportBand::RightmostEdge() const
{
    double edge = 0;
    for (const auto& item : items_)
        if (item->enabled)
            edge = std::max(edge, item->right());
    return edge;
}

// --- report

Report::Report() = default;
Report::~Report() = default;

ReportBand* Report::AddBand(BandKind kind, const QString& name, double height)
{
    bands_.push_back(std::make_unique<ReportBand>(kind, name, height));
    return bands_.back().get();
}

ReportBand* Report::Band(BandKind kind) const
{
    for (const auto& band : bands_)
        if (band->kind == kind)
            return band.get();
    return nullptr;
}

ReportBand* Report::Band(const QString& name) const
{
    for (const auto& band : bands_)
        if (band->name.compare(name, Qt::CaseInsensitive) == 0)
            return band.get();
    return nullptr;
}

ReportItem* Report::Item(const QString& name) const
{
    for (const auto& band : bands_)
        if (ReportItem* item = band->Item(name))
            return item;
    return nullptr;
}

void Report::SetDataSet(const Query* query)
{
    data_ = query ? std::make_shared<QueryReportData>(query) : nullptr;
}

void Report::SetDataSource(std::shared_ptr<ReportDataSource> source)
{
    data_ = std::move(source);
}

double Report::PageWidth() const
{
    const QSizeF mm = pageSize.size(QPageSize::Millimeter);
    return MmToUnits(orientation == QPageLayout::Portrait ? mm.width() : mm.height());
}

double Report::PageHeight() const
{
    const QSizeF mm = pageSize.size(QPageSize::Millimeter);
    return MmToUnits(orientation == QPageLayout::Portrait ? mm.height() : mm.width());
}

double Report::BandWidth() const
{
    return PageWidth() - MmToUnits(marginLeft) - MmToUnits(marginRight);
}

// --- layout

namespace {

// Text is measured at the PDF's resolution so that wrapping matches what is drawn.
constexpr double MeasureDpi = 1200;

const QImage& measureDevice()
{
    static const QImage image = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        const int dpm = int(MeasureDpi / 0.0254 + 0.5);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return image;
}

QFont fontOf(const ReportItem& item)
{
    return ReportFont(item.fontFamily, item.fontSize, item.bold, item.italic);
}

}  // namespace

struct Report::Layout {
    Report& report;
    const ReportLayoutPass& pass;
    ReportPageContent page;  // the page being laid out
    double left, top, bottom;  // units: page edges of the printable area
    double width;
    int pageNumber = 0;
    double y = 0;
    int rowsOnPage = 0;
    QDateTime moment;
    std::unordered_map<const ReportItem*, QFontMetricsF> metrics;  // of the items' fonts, at 1200 dpi
    // Where the layout stands, for the start of the next page.
    int rowAt = 0;
    std::vector<int> linesAt;
    bool stopped = false;

    Layout(Report& r, const ReportLayoutPass& p) : report(r), pass(p)
    {
        moment = p.moment;
        left = MmToUnits(r.marginLeft);
        top = MmToUnits(r.marginTop);
        bottom = r.PageHeight() - MmToUnits(r.marginBottom);
        width = r.BandWidth();
    }

    QString textOf(const ReportItem& item, int row) const
    {
        switch (item.kind) {
        case ReportItemKind::Label:
            return item.caption;
        case ReportItemKind::DataField:
            return report.data_ && row >= 0 ? report.data_->Text(row, item.field, item.displayFormat)
                                             : QString();
        case ReportItemKind::SysData:
            switch (item.sysData) {
            case SysDataKind::PageNumber:
                return item.caption + QString::number(pageNumber);
            case SysDataKind::DateTime:
                return item.caption + moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            case SysDataKind::Date:
                return item.caption + moment.toString(QStringLiteral("dd/MM/yyyy"));
            case SysDataKind::Time:
                return item.caption + moment.toString(QStringLiteral("HH:mm:ss"));
            case SysDataKind::Title:
                return item.caption + report.title;
            }
            return {};
        default:
            return {};
        }
    }

    double itemLeft(const ReportItem& item) const
    {
        if (!item.alignToBand)
            return item.left;
        if (item.alignment & Qt::AlignRight)
            return width - item.width;
        if (item.alignment & Qt::AlignHCenter)
            return (width - item.width) / 2;
        return 0;
    }

    static bool isText(const ReportItem& item)
    {
        return item.kind == ReportItemKind::Label || item.kind == ReportItemKind::DataField
            || item.kind == ReportItemKind::SysData;
    }

    // The font of each item, made once (a handler that changes the item's font gets a new one).
    struct ItemFont {
        QString family;
        double size = 0;
        bool bold = false, italic = false;
        QFont font;
    };
    std::unordered_map<const ReportItem*, ItemFont> fonts;

    const QFont& fontFor(const ReportItem& item)
    {
        ItemFont& f = fonts[&item];
        if (f.family != item.fontFamily || f.size != item.fontSize || f.bold != item.bold || f.italic != item.italic
            || f.size == 0)
            f = ItemFont{item.fontFamily, item.fontSize, item.bold, item.italic, fontOf(item)};
        return f.font;
    }

    // The item's font as raw glyphs at the measuring resolution, for a quick width.
    std::unordered_map<const ReportItem*, QRawFont> rawFonts;
    std::vector<quint32> glyphs;
    std::vector<QPointF> advances;

    // True when `text` clearly fits the item's width on one line, from the glyphs' own
    // advances without shaping the text: shaping (kerning is off) changes a Latin line's
    // width far less than the margin kept here. Anything closer is measured exactly.
    bool surelyFits(const ReportItem& item, const QString& text)
    {
        auto it = rawFonts.find(&item);
        if (it == rawFonts.end()) {
            QRawFont raw = QRawFont::fromFont(fontOf(item));
            if (raw.isValid())
                raw.setPixelSize(item.fontSize * MeasureDpi / 72.0);
            it = rawFonts.emplace(&item, raw).first;
        }
        const QRawFont& raw = it->second;
        if (!raw.isValid() || text.isEmpty())
            return false;
        int count = int(text.size());
        glyphs.resize(size_t(count));
        advances.resize(size_t(count));
        if (!raw.glyphIndexesForChars(text.constData(), count, glyphs.data(), &count))
            return false;
        if (!raw.advancesForGlyphIndexes(glyphs.data(), advances.data(), count, QRawFont::UseDesignMetrics))
            return false;
        double w = 0;
        for (int i = 0; i < count; ++i) {
            if (glyphs[size_t(i)] == 0)  // not in the font: drawn with another one
                return false;
            w += advances[size_t(i)].x();
        }
        constexpr double margin = 0.9;
        return w / (MeasureDpi / ReportUnitsPerInch) <= item.width * margin;
    }

    const QFontMetricsF& metricsOf(const ReportItem& item)
    {
        auto it = metrics.find(&item);
        if (it == metrics.end())
            it = metrics.emplace(&item, QFontMetricsF(fontOf(item), &measureDevice())).first;
        return it->second;
    }

    ReportBand* band(BandKind kind) const
    {
        ReportBand* b = report.Band(kind);
        return b && b->enabled ? b : nullptr;
    }

    double footerHeight() const
    {
        const ReportBand* f = band(BandKind::PageFooter);
        return f ? f->height : 0;
    }

    // Where rows stop: the footer's top.
    double limit() const { return bottom - footerHeight(); }

    // The page below the headers and above the footer.
    double pageBodyHeight() const
    {
        double h = limit() - top;
        for (BandKind kind : {BandKind::PageHeader, BandKind::ColumnHeader})
            if (const ReportBand* b = band(kind))
                h -= b->height;
        return h;
    }

    // A text laid out in its item: the lines it shows, in the item's font or smaller.
    struct FittedText {
        QStringList lines;
        double pointSize = 0;   // 0: the item's own size
        double lineHeight = 0;  // units
        bool grows = false;     // its lines may outnumber the item's height
        QString text() const { return lines.join(QLatin1Char('\n')); }
        int count() const { return int(lines.size()); }
    };

    // The lines an item's box holds.
    static int boxLines(const ReportItem& item, double lineHeight)
    {
        return std::max(1, int((item.height + 0.5) / lineHeight));
    }

    // `lines` cut to `room`; the last line shown ends in an ellipsis within `widthPx`.
    static void cutLines(QStringList& lines, int room, const QFontMetricsF& m, double widthPx)
    {
        if (lines.size() <= room)
            return;
        QString tail = lines.mid(room - 1).join(QLatin1Char(' '));
        lines = lines.mid(0, room - 1);
        const QString ellipsis(QChar(0x2026));
        // The elided text always ends in the ellipsis: a line that fits whole gets it after.
        QString last = m.elidedText(tail, Qt::ElideRight, widthPx);
        if (!last.endsWith(ellipsis)) {
            last = tail + ellipsis;
            if (m.horizontalAdvance(last) > widthPx)
                last = m.elidedText(tail + ellipsis + ellipsis, Qt::ElideRight, widthPx);
        }
        lines << last;
    }

    // Breaks `text` into lines of the item's width: at blanks, and inside a word that is too
    // long for a line by itself; a line break in the text always breaks.
    QStringList wrapLines(const ReportItem& item, const QString& text)
    {
        QStringList out;
        if (!text.contains(QLatin1Char('\n')) && surelyFits(item, text))
            return {text};
        const double k = MeasureDpi / ReportUnitsPerInch;
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        const QFont& font = fontFor(item);
        for (QString paragraph : text.split(QLatin1Char('\n'))) {
            if (paragraph.endsWith(QLatin1Char('\r')))
                paragraph.chop(1);
            if (paragraph.isEmpty()) {
                out << QString();
                continue;
            }
            QTextLayout layout(paragraph, font, &measureDevice());
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(item.width * k);
                QString piece = paragraph.mid(line.textStart(), line.textLength());
                // The blanks a line was broken at are not drawn (they would push a centred
                // or right-aligned line off its place).
                while (piece.size() > 1 && piece.endsWith(QLatin1Char(' ')))
                    piece.chop(1);
                out << piece;
            }
            layout.endLayout();
        }
        return out;
    }

    // A text on one line per line break, each line fitting the item's width: a text too wide
    // is drawn smaller, down to 70 % of its size, and beyond that cut at its end with an
    // ellipsis, so that a number never loses its sign or its leading digits. A wrapping item
    // breaks its text into lines instead. A box that keeps its text shows the lines its height
    // holds; a detail line grows for all of them; any other band holds the lines a page holds.
    FittedText fitText(const ReportItem& item, const QString& raw, bool detail)
    {
        FittedText out;
        const double k = MeasureDpi / ReportUnitsPerInch;
        const QFontMetricsF& m = metricsOf(item);
        out.lineHeight = m.lineSpacing() / k;
        int room = std::max(1, int((pageBodyHeight() - item.top - 1) / out.lineHeight));
        if (item.keepInBox)
            room = boxLines(item, out.lineHeight);
        else if (detail)
            room = std::numeric_limits<int>::max();
        if (item.wordWrap) {
            out.lines = wrapLines(item, raw);
            out.grows = !item.keepInBox;
            cutLines(out.lines, room, m, item.width * k);
            return out;
        }
        if (!raw.contains(QLatin1Char('\n')) && !raw.contains(QLatin1Char('\r'))) {
            out.lines = QStringList{raw};
            if (surelyFits(item, raw) || m.horizontalAdvance(raw) / k <= item.width)
                return out;
        }
        QStringList lines = raw.split(QLatin1Char('\n'));
        for (QString& line : lines)
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        out.grows = !item.keepInBox;
        bool dropped = false;
        if (lines.size() > room) {
            lines = lines.mid(0, room);
            dropped = true;
        }
        double widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, m.horizontalAdvance(line) / k);
        QFontMetricsF drawn = m;
        if (widest > item.width && widest > 0) {
            constexpr double smallest = 0.7;
            const double scale = item.width / widest * 0.99;
            out.pointSize = item.fontSize * std::max(scale, smallest);
            if (scale < smallest) {
                QFont small = fontOf(item);
                small.setPointSizeF(out.pointSize);
                drawn = QFontMetricsF(small, &measureDevice());
                for (QString& line : lines)
                    if (drawn.horizontalAdvance(line) / k > item.width)
                        line = drawn.elidedText(line, Qt::ElideRight, item.width * k * 0.99);
            }
        }
        if (dropped) {
            QString& last = lines.last();
            if (!last.endsWith(QChar(0x2026)))
                last += QChar(0x2026);
            if (drawn.horizontalAdvance(last) / k > item.width)
                last = drawn.elidedText(last, Qt::ElideRight, item.width * k * 0.99);
        }
        out.lines = lines;
        return out;
    }

    // The data fields' layouts of the row last measured: a row's values are read and laid out
    // once for its height and its drawing.
    const ReportBand* textsBand = nullptr;
    int textsRow = -2;
    std::vector<std::pair<const ReportItem*, FittedText>> texts;

    FittedText fittedOf(const ReportBand& b, const ReportItem& item, int row)
    {
        const bool detail = b.kind == BandKind::Detail;
        if (item.kind != ReportItemKind::DataField)
            return fitText(item, textOf(item, row), detail);
        if (&b != textsBand || row != textsRow) {
            texts.clear();
            textsBand = &b;
            textsRow = row;
        }
        for (const auto& [cached, fitted] : texts)
            if (cached == &item)
                return fitted;
        texts.emplace_back(&item, fitText(item, textOf(item, row), detail));
        return texts.back().second;
    }

    // The height a band needs for a row: a text of several lines that may grow makes it taller.
    double bandHeight(const ReportBand& b, int row)
    {
        double h = b.height;
        for (const auto& item : b.Items()) {
            if (!item->enabled || !isText(*item) || (item->kind != ReportItemKind::DataField && !item->wordWrap))
                continue;
            // Only a line break makes a text that does not wrap taller: a pass that only
            // breaks pages need not measure it.
            if (!pass.drawing && !item->wordWrap && !textOf(*item, row).contains(QLatin1Char('\n')))
                continue;
            const FittedText fitted = fittedOf(b, *item, row);
            if (fitted.grows && fitted.count() > 1)
                h = std::max(h, item->top + fitted.count() * fitted.lineHeight + 1);
        }
        return h;
    }

    // Which lines of each growing text (by the item's place in the band) a part of a row
    // taller than a page shows: the first one, and how many.
    using LineSlice = std::vector<std::pair<int, int>>;

    // A text item's lines drawn in `rect`, in the item's font (or the smaller one it fits in).
    ReportStep textStep(const ReportItem& item, const FittedText& fitted, const QRectF& rect)
    {
        ReportStep s;
        s.kind = ReportStep::Text;
        s.color = item.color;
        s.text = fitted.text();
        s.font = fontFor(item);
        if (fitted.pointSize > 0)
            s.font.setPointSizeF(fitted.pointSize);
        s.flags = int(item.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
        s.rect = rect;
        s.fill = item.background;
        return s;
    }

    // The band's background across the page's width.
    void fillBand(const ReportBand& b, double bandTop, double h)
    {
        if (!b.color.isValid() || !pass.drawing)
            return;
        ReportStep s;
        s.kind = ReportStep::Box;
        s.rect = QRectF(left, bandTop, width, h);
        s.fill = b.color;
        s.penWidth = 0;
        page.steps.push_back(s);
    }

    void place(ReportBand& b, double bandTop, double h, int row, const LineSlice* slice = nullptr)
    {
        if (!pass.drawing)
            return;
        fillBand(b, bandTop, h);
        auto& steps = page.steps;
        const auto& items = b.Items();
        for (size_t index = 0; index < items.size(); ++index) {
            const ReportItem& item = *items[index];
            if (!item.enabled)
                continue;
            const QRectF box(left + itemLeft(item), bandTop + item.top, item.width, item.height);
            ReportStep s;
            s.color = item.color;
            switch (item.kind) {
            case ReportItemKind::Label:
            case ReportItemKind::DataField:
            case ReportItemKind::SysData: {
                FittedText fitted = fittedOf(b, item, row);
                if (slice && fitted.grows && fitted.count() > 1) {
                    const auto [from, count] = (*slice)[index];
                    fitted.lines = fitted.lines.mid(from, count);
                    if (fitted.lines.isEmpty())
                        continue;
                }
                QRectF rect = box;
                if (fitted.count() > 1)
                    rect.setHeight(fitted.grows ? std::max(item.height, fitted.count() * fitted.lineHeight)
                                                : fitted.count() * fitted.lineHeight);
                s = textStep(item, fitted, rect);
                if (s.text.isEmpty() && !item.background.isValid())
                    continue;
                break;
            }
            case ReportItemKind::Line: {
                s.kind = ReportStep::Line;
                s.penWidth = item.penWidth;
                if (item.width >= item.height)
                    s.line = QLineF(box.left(), box.center().y(), box.right(), box.center().y());
                else
                    s.line = QLineF(box.center().x(), box.top(), box.center().x(), box.bottom());
                break;
            }
            case ReportItemKind::Box:
                s.kind = ReportStep::Box;
                s.rect = box;
                s.penWidth = item.penWidth;
                s.fill = item.background;
                break;
            case ReportItemKind::Image:
                if (item.picture.isNull())
                    continue;
                s.kind = ReportStep::Image;
                s.rect = box;
                s.image = item.picture;
                s.keepAspect = item.keepAspect;
                break;
            }
            steps.push_back(std::move(s));
        }
    }

    void printBand(ReportBand& b, int row, double h)
    {
        place(b, y, h, row);
        y += h;
    }

    void beginPage()
    {
        page = ReportPageContent{};
        ++pageNumber;
        rowsOnPage = 0;
        y = top;
        if (pass.started)
            pass.started(ReportPageStart{pageNumber, rowAt, linesAt});
        for (BandKind kind : {BandKind::PageHeader, BandKind::ColumnHeader}) {
            if (ReportBand* b = band(kind)) {
                if (report.BeforeBandPrint)
                    report.BeforeBandPrint(report, *b);
                printBand(*b, -1, bandHeight(*b, -1));
            }
        }
    }

    void endPage()
    {
        if (ReportBand* f = band(BandKind::PageFooter)) {
            if (report.BeforeBandPrint)
                report.BeforeBandPrint(report, *f);
            place(*f, bottom - f->height, f->height, -1);
        }
        if (pass.finished && !pass.finished(page))
            stopped = true;
    }

    void newPage()
    {
        endPage();
        beginPage();
    }

    // Starts a new page when the band does not fit under what the page already holds.
    void fit(double h)
    {
        if (y + h > limit() + 0.01 && rowsOnPage > 0)
            newPage();
    }

    // A detail line: whole on this page, or whole on the next when it does not fit here; one
    // taller than a page starts here and its growing texts go on, page by page, under the
    // next pages' headers. Nothing is ever drawn over the footer. `resumed` goes on with a
    // row at the top of a page, its items' lines up to those counts printed before.
    void printDetail(ReportBand& b, int row, const std::vector<int>* resumed = nullptr)
    {
        if (!resumed) {
            const double h = bandHeight(b, row);
            if (h <= pageBodyHeight() + 0.01) {
                fit(h);
                if (!stopped)
                    printBand(b, row, h);
                return;
            }
        }
        const auto& items = b.Items();
        std::vector<FittedText> fitted(items.size());
        std::vector<int> done = resumed ? *resumed : std::vector<int>();
        done.resize(items.size(), 0);
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i]->enabled && isText(*items[i]))
                fitted[i] = fittedOf(b, *items[i], row);
        auto growing = [&](size_t i) { return fitted[i].grows && fitted[i].count() > 1; };
        // The row's first part needs its fixed height and one line of each growing text.
        double firstLine = b.height;
        for (size_t i = 0; i < items.size(); ++i)
            if (growing(i))
                firstLine = std::max(firstLine, items[i]->top + fitted[i].lineHeight + 1);
        if (!resumed && y + firstLine > limit() + 0.01 && rowsOnPage > 0) {
            newPage();
            if (stopped)
                return;
        }
        LineSlice slice(items.size(), {0, 0});
        for (bool first = !resumed;; first = false) {
            const double room = limit() - y;
            bool more = false;
            double used = first ? b.height : 0;
            for (size_t i = 0; i < items.size(); ++i) {
                if (!growing(i))
                    continue;
                const double top = first ? items[i]->top : 1;
                int fits = std::max(0, int((room - top - 1 + 0.01) / fitted[i].lineHeight));
                if (!first)
                    fits = std::max(fits, 1);  // a page below its headers holds a line
                const int count = std::min(fits, fitted[i].count() - done[i]);
                slice[i] = {done[i], count};
                done[i] += count;
                more = more || done[i] < fitted[i].count();
                used = std::max(used, top + count * fitted[i].lineHeight + 1);
            }
            if (first)
                place(b, y, more ? room : used, row, &slice);
            else
                placeContinuation(b, slice, fitted, used);
            y += more ? room : used;
            if (!more)
                break;
            linesAt = done;
            newPage();
            if (stopped)
                return;
        }
    }

    // A row's later part: its growing texts' next lines, from the top of the part.
    void placeContinuation(const ReportBand& b, const LineSlice& slice, const std::vector<FittedText>& fitted,
                           double h)
    {
        if (!pass.drawing)
            return;
        fillBand(b, y, h);
        auto& steps = page.steps;
        const auto& items = b.Items();
        for (size_t i = 0; i < items.size(); ++i) {
            const auto [from, count] = slice[i];
            if (count <= 0)
                continue;
            const ReportItem& item = *items[i];
            FittedText part = fitted[i];
            part.lines = part.lines.mid(from, count);
            steps.push_back(textStep(item, part, QRectF(left + itemLeft(item), y + 1, item.width, count * part.lineHeight)));
        }
    }

    // From the page's start on: the rows, the summary after the last, and its page's end.
    // True when it reached the report's end (and did not stop before).
    bool run(const ReportPageStart& from)
    {
        pageNumber = from.page - 1;
        rowAt = from.row;
        linesAt = from.linesDone;
        beginPage();
        const int rows = report.data_ ? report.data_->RowCount() : 0;
        if (ReportBand* detail = band(BandKind::Detail)) {
            for (int row = std::max(0, from.row); row < rows && !stopped; ++row) {
                rowAt = row;
                linesAt.clear();
                if (report.BeforeBandPrint)
                    report.BeforeBandPrint(report, *detail);
                const bool continued = row == from.row && !from.linesDone.empty();
                printDetail(*detail, row, continued ? &from.linesDone : nullptr);
                ++rowsOnPage;
            }
        }
        if (stopped)
            return false;
        rowAt = std::max(rows, from.row);
        linesAt.clear();
        if (ReportBand* summary = band(BandKind::Summary)) {
            if (report.BeforeBandPrint)
                report.BeforeBandPrint(report, *summary);
            const double h = bandHeight(*summary, -1);
            fit(h);
            if (stopped)
                return false;
            printBand(*summary, -1, h);
        }
        endPage();
        return true;
    }
};

bool Report::LayOut(const ReportLayoutPass& pass)
{
    Layout layout(*this, pass);
    return layout.run(pass.from);
}

QDateTime Report::PrintMoment() const
{
    return printTime_.isValid() ? printTime_ : QDateTime::currentDateTime();
}

QPageLayout Report::PageLayout() const
{
    return QPageLayout(pageSize, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

ReportDocument Report::Build()
{
    if (BeforePrint)
        BeforePrint(*this);
    ReportDocument doc;
    doc.title = DocumentTitle();
    doc.pageSize = pageSize;
    doc.orientation = orientation;
    ReportLayoutPass pass;
    pass.moment = PrintMoment();
    pass.finished = [&doc](ReportPageContent& page) {
        doc.pages.push_back(std::move(page));
        return true;
    };
    LayOut(pass);
    return doc;
}

void Report::WritePages(ReportPageStream& out, const QDateTime& moment)
{
    ReportLayoutPass pass;
    pass.moment = moment;
    pass.finished = [&out](ReportPageContent& page) {
        out.Add(page);
        return true;
    };
    LayOut(pass);
    out.Finish();
}

void Report::SavePdf(const QString& fileName)
{
    if (BeforePrint)
        BeforePrint(*this);
    ReportPageStream out(fileName, DocumentTitle(), PageLayout());
    WritePages(out, PrintMoment());
}

void Report::Print(QPrinter& printer)
{
    if (BeforePrint)
        BeforePrint(*this);
    ReportPageStream out(printer, DocumentTitle(), PageLayout());
    WritePages(out, PrintMoment());
}
