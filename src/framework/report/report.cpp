#include "framework/report/report.h"

#include "framework/db/query.h"
#include "framework/db/queryformat.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRawFont>
#include <algorithm>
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
        return FormatFloat(displayFormat, value.toDouble());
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
    ReportDocument doc;
    double left, top, bottom;  // units: page edges of the printable area
    double width;
    int pageNumber = 0;
    double y = 0;
    int rowsOnPage = 0;
    QDateTime moment;
    std::unordered_map<const ReportItem*, QFontMetricsF> metrics;  // of the items' fonts, at 1200 dpi

    explicit Layout(Report& r) : report(r)
    {
        moment = r.printTime_.isValid() ? r.printTime_ : QDateTime::currentDateTime();
        left = MmToUnits(r.marginLeft);
        top = MmToUnits(r.marginTop);
        bottom = r.PageHeight() - MmToUnits(r.marginBottom);
        width = r.BandWidth();
        doc.title = r.DocumentTitle();
        doc.pageSize = r.pageSize;
        doc.orientation = r.orientation;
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

    // The height of a wrapped text item holding `text`, in units.
    static double wrappedHeight(const ReportItem& item, const QString& text)
    {
        if (text.isEmpty())
            return item.height;
        const double k = MeasureDpi / ReportUnitsPerInch;
        QFontMetricsF metrics(fontOf(item), &measureDevice());
        const QRectF r = metrics.boundingRect(QRectF(0, 0, item.width * k, 1e9),
                                              int(item.alignment) | Qt::TextWordWrap, text);
        return std::max(item.height, r.height() / k);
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
        double width = 0;
        for (int i = 0; i < count; ++i) {
            if (glyphs[size_t(i)] == 0)  // not in the font: drawn with another one
                return false;
            width += advances[size_t(i)].x();
        }
        constexpr double margin = 0.9;
        return width / (MeasureDpi / ReportUnitsPerInch) <= item.width * margin;
    }

    const QFontMetricsF& metricsOf(const ReportItem& item)
    {
        auto it = metrics.find(&item);
        if (it == metrics.end())
            it = metrics.emplace(&item, QFontMetricsF(fontOf(item), &measureDevice())).first;
        return it->second;
    }

    // The most lines a text item can show: the page below the headers.
    double pageBodyHeight() const
    {
        double h = bottom - top - footerHeight();
        for (BandKind kind : {BandKind::PageHeader, BandKind::ColumnHeader})
            if (const ReportBand* b = band(kind))
                h -= b->height;
        return h;
    }

    // A text on one line per line break, each line fitting the item's width: a text too wide
    // is drawn smaller, down to 70 % of its size, and beyond that cut at its end with an
    // ellipsis, so that a number never loses its sign or its leading digits.
    struct FittedText {
        QString text;
        double pointSize = 0;  // 0: the item's own size
        int lines = 1;
        double lineHeight = 0;  // units
    };

    FittedText fitText(const ReportItem& item, const QString& raw)
    {
        FittedText out;
        const double k = MeasureDpi / ReportUnitsPerInch;
        const QFontMetricsF& m = metricsOf(item);
        out.lineHeight = m.lineSpacing() / k;
        if (!raw.contains(QLatin1Char('\n')) && !raw.contains(QLatin1Char('\r'))) {
            out.text = raw;
            if (surelyFits(item, raw) || m.horizontalAdvance(raw) / k <= item.width)
                return out;
        }
        QStringList lines = raw.split(QLatin1Char('\n'));
        for (QString& line : lines)
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        // A text taller than a page keeps the lines a page holds; the last one says so.
        const int room = std::max(1, int((pageBodyHeight() - item.top - 1) / out.lineHeight));
        bool dropped = false;
        if (lines.size() > room) {
            lines = lines.mid(0, room);
            dropped = true;
        }
        double widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, m.horizontalAdvance(line) / k);
        if (widest > item.width && widest > 0) {
            constexpr double smallest = 0.7;
            const double scale = item.width / widest * 0.99;
            out.pointSize = item.fontSize * std::max(scale, smallest);
            if (scale < smallest) {
                QFont small = fontOf(item);
                small.setPointSizeF(out.pointSize);
                const QFontMetricsF sm(small, &measureDevice());
                for (QString& line : lines)
                    if (sm.horizontalAdvance(line) / k > item.width)
                        line = sm.elidedText(line, Qt::ElideRight, item.width * k * 0.99);
            }
        }
        if (dropped)
            lines.last() += QChar(0x2026);
        out.lines = int(lines.size());
        out.text = lines.join(QLatin1Char('\n'));
        return out;
    }

    // The data fields' texts of the row last measured: a row's values are read once for its
    // height and its drawing.
    const ReportBand* textsBand = nullptr;
    int textsRow = -2;
    std::vector<std::pair<const ReportItem*, QString>> texts;

    QString textOf(const ReportBand& band, const ReportItem& item, int row)
    {
        if (item.kind != ReportItemKind::DataField)
            return textOf(item, row);
        if (&band != textsBand || row != textsRow) {
            texts.clear();
            textsBand = &band;
            textsRow = row;
        }
        for (const auto& [cached, text] : texts)
            if (cached == &item)
                return text;
        texts.emplace_back(&item, textOf(item, row));
        return texts.back().second;
    }

    double bandHeight(const ReportBand& band, int row)
    {
        double h = band.height;
        for (const auto& item : band.Items()) {
            if (!item->enabled || !isText(*item))
                continue;
            if (item->wordWrap) {
                h = std::max(h, item->top + wrappedHeight(*item, textOf(band, *item, row)) + 1);
            } else if (item->kind == ReportItemKind::DataField) {
                // A field of several lines shows them all: its row grows to hold them.
                const QString text = textOf(band, *item, row);
                if (text.contains(QLatin1Char('\n'))) {
                    const FittedText fitted = fitText(*item, text);
                    h = std::max(h, item->top + fitted.lines * fitted.lineHeight + 1);
                }
            }
        }
        return h;
    }

    void place(ReportBand& band, double bandTop, double h, int row)
    {
        auto& steps = doc.pages.back().steps;
        if (band.color.isValid()) {
            ReportStep s;
            s.kind = ReportStep::Box;
            s.rect = QRectF(left, bandTop, width, h);
            s.fill = band.color;
            s.penWidth = 0;
            steps.push_back(s);
        }
        for (const auto& ptr : band.Items()) {
            const ReportItem& item = *ptr;
            if (!item.enabled)
                continue;
            const QRectF box(left + itemLeft(item), bandTop + item.top, item.width, item.height);
            ReportStep s;
            s.color = item.color;
            switch (item.kind) {
            case ReportItemKind::Label:
            case ReportItemKind::DataField:
            case ReportItemKind::SysData: {
                s.kind = ReportStep::Text;
                s.text = textOf(band, item, row);
                if (s.text.isEmpty() && !item.background.isValid())
                    continue;
                s.font = fontFor(item);
                s.flags = int(item.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
                s.rect = box;
                if (item.wordWrap) {
                    s.flags |= Qt::TextWordWrap;
                    s.rect.setHeight(wrappedHeight(item, s.text));
                } else {
                    const FittedText fitted = fitText(item, s.text);
                    s.text = fitted.text;
                    if (fitted.pointSize > 0)
                        s.font.setPointSizeF(fitted.pointSize);
                    if (fitted.lines > 1)
                        s.rect.setHeight(std::max(item.height, fitted.lines * fitted.lineHeight));
                }
                s.fill = item.background;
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

    void printBand(ReportBand& b, int row, double h)
    {
        place(b, y, h, row);
        y += h;
    }

    // When set, each finished page goes here and leaves the document.
    std::function<void(const ReportPageContent&)> sink;

    void beginPage()
    {
        doc.pages.emplace_back();
        ++pageNumber;
        rowsOnPage = 0;
        y = top;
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
        if (sink) {
            sink(doc.pages.back());
            doc.pages.pop_back();
        }
    }

    // Starts a new page when the band does not fit under what the page already holds.
    void fit(double h)
    {
        if (y + h > bottom - footerHeight() + 0.01 && rowsOnPage > 0) {
            endPage();
            beginPage();
        }
    }

    void run()
    {
        beginPage();
        const int rows = report.data_ ? report.data_->RowCount() : 0;
        if (ReportBand* detail = band(BandKind::Detail)) {
            for (int row = 0; row < rows; ++row) {
                if (report.BeforeBandPrint)
                    report.BeforeBandPrint(report, *detail);
                const double h = bandHeight(*detail, row);
                fit(h);
                printBand(*detail, row, h);
                ++rowsOnPage;
            }
        }
        if (ReportBand* summary = band(BandKind::Summary)) {
            if (report.BeforeBandPrint)
                report.BeforeBandPrint(report, *summary);
            const double h = bandHeight(*summary, -1);
            fit(h);
            printBand(*summary, -1, h);
        }
        endPage();
    }
};

ReportDocument Report::Build()
{
    if (BeforePrint)
        BeforePrint(*this);
    Layout layout(*this);
    layout.run();
    return std::move(layout.doc);
}

void Report::stream(const std::function<std::unique_ptr<ReportPageStream>(const ReportDocument&)>& open)
{
    if (BeforePrint)
        BeforePrint(*this);
    Layout layout(*this);
    const std::unique_ptr<ReportPageStream> out = open(layout.doc);
    layout.sink = [&out](const ReportPageContent& page) { out->Add(page); };
    layout.run();
    out->Finish();
}

void Report::SavePdf(const QString& fileName)
{
    stream([&](const ReportDocument& doc) {
        return std::make_unique<ReportPageStream>(fileName, doc.title, doc.Layout());
    });
}

void Report::Print(QPrinter& printer)
{
    stream([&](const ReportDocument& doc) {
        return std::make_unique<ReportPageStream>(printer, doc.title, doc.Layout());
    });
}
