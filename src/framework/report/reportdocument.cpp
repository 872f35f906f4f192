/*
 * Paints laid-out pages onto a PDF file, a printer or a painter supplied by the caller. Drawing
 * steps are held in report units, and one factor k turns them into device units. SavePdf and Print
 * each open a ReportPageStream, add the pages in order and call Finish, which ends the painting
 * and, where a PDF file was written, applies the text layer to it. A stream dropped without Finish
 * only has its painter ended, so its file gets no text layer.
 */
#include "framework/report/reportdocument.h"

#include "framework/db/errors.h"
#include "framework/report/pdftextlayer.h"

#include <QFile>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

QFont ReportFont(const QString& family, double pointSize, bool bold, bool italic)
{
    // An empty family and "Arial" in any letter case both become Liberation Sans; other names pass
    // through unchanged.
    QString name = family;
    if (name.isEmpty() || name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("Liberation Sans");
    QFont font(name);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setKerning(false);  // the same widths on screen, paper and PDF
    // Hinting would fit glyph widths to the device's pixels, and text measured at one resolution
    // could then overrun its box at another.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QPageLayout ReportDocument::Layout() const
{
    return QPageLayout(pageSize, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

namespace {
// Position and size both scale from the page's corner: at k = 12.5 a rectangle at (10, 20) sized
// 100 x 16 lands at (125, 250) sized 1250 x 200.
QRectF scaled(const QRectF& r, double k)
{
    return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
}
}  // namespace

void PaintReportPage(QPainter& painter, const ReportPageContent& page, double k, PdfTextLayer* textLayer)
{
    painter.save();
    // Consecutive texts mostly share font and colour: the painter's state changes only when
    // they differ (setting it again is not free on a PDF).
    bool textState = false;
    // Both hold the last text's settings and count only while textState is true; the first text
    // therefore sets font and pen whatever these defaults are.
    QFont font;
    QColor color;
    for (const ReportStep& s : page.steps) {
        switch (s.kind) {
        case ReportStep::Text: {
            if (s.fill.isValid())
                painter.fillRect(scaled(s.rect, k), s.fill);
            if (!textState || !(font == s.font)) {
                painter.setFont(s.font);
                font = s.font;
            }
            if (!textState || color != s.color) {
                painter.setPen(s.color);
                color = s.color;
            }
            textState = true;
            DrawReportText(painter, scaled(s.rect, k), s.flags, s.text, textLayer);
            break;
        }
        case ReportStep::Line: {
            // The line's pen replaces the text colour, so the next text has to set its own again.
            // A new step kind that changes pen or font must clear this flag too.
            textState = false;
            QPen pen(s.color);
            pen.setWidthF(s.penWidth * k);
            painter.setPen(pen);
            painter.drawLine(QLineF(s.line.p1() * k, s.line.p2() * k));
            break;
        }
        case ReportStep::Box: {
            if (s.fill.isValid())
                painter.fillRect(scaled(s.rect, k), s.fill);
            // A pen width of 0 means fill only. Qt would draw a zero-width pen as a hairline, so
            // the outline is skipped, and the text state stays valid because fillRect leaves the
            // pen alone.
            if (s.penWidth > 0) {
                textState = false;
                QPen pen(s.color);
                pen.setWidthF(s.penWidth * k);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(scaled(s.rect, k));
            }
            break;
        }
        case ReportStep::Image: {
            if (s.image.isNull())
                break;
            QRectF target = scaled(s.rect, k);
            // The smaller of the two ratios wins: a 200 x 100 picture in a 145 x 47 target scales
            // by 0.47 to 94 x 47 and is centred with 25.5 free on either side.
            if (s.keepAspect) {
                QSizeF size = QSizeF(s.image.size()).scaled(target.size(), Qt::KeepAspectRatio);
                target = QRectF(target.center().x() - size.width() / 2,
                                target.center().y() - size.height() / 2, size.width(), size.height());
            }
            painter.drawImage(target, s.image);
            break;
        }
        }
    }
    painter.restore();
}

void ReportDocument::PaintPage(QPainter& painter, int page, double k) const
{
    // The index counts from 0; one out of range paints nothing.
    if (page >= 0 && page < PageCount())
        PaintReportPage(painter, pages[size_t(page)], k);
}

struct ReportPageStream::Impl {
    std::unique_ptr<QPdfWriter> writer;  // a PDF file; else the printer below
    PdfTextLayer textLayer;               // the file's
    QPrinter* printer = nullptr;
    QPagedPaintDevice* device = nullptr;
    QString fileName;                     // the PDF file written, if any
    // Declared after the writer so that it is destroyed first: a painter must not outlive the
    // device it paints on.
    QPainter painter;
    double k = 1;
    int pages = 0;
    bool finished = false;
};

ReportPageStream::ReportPageStream(const QString& fileName, const QString& title, const QPageLayout& layout)
    : d(std::make_unique<Impl>())
{
    {
        // Find out before QPdfWriter quietly fails.
        QFile probe(fileName);
        // Opening for writing creates the file or empties an existing one. The enclosing block
        // closes the probe before QPdfWriter opens the same path.
        if (!probe.open(QIODevice::WriteOnly))
            throw Error(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(fileName, probe.errorString()));
    }
    d->fileName = fileName;
    d->writer = std::make_unique<QPdfWriter>(fileName);
    // Resolution and page layout are set before the painter begins, as begin() opens the first
    // page with them. At 96 units to the inch, 1200 dpi gives k = 12.5, so a 1-unit line is 12.5
    // device units wide.
    d->writer->setResolution(1200);
    d->writer->setPageLayout(layout);
    d->writer->setTitle(title);
    d->writer->setCreator(QStringLiteral("Balancao"));
    d->device = d->writer.get();
    if (!d->painter.begin(d->writer.get()))
        throw Error(QStringLiteral("Não foi possível gravar \"%1\".").arg(fileName));
    d->k = d->writer->resolution() / ReportUnitsPerInch;
}

ReportPageStream::ReportPageStream(QPrinter& printer, const QString& title, const QPageLayout& layout)
    : d(std::make_unique<Impl>())
{
    // Puts the origin at the paper's corner instead of the printable area's, to match steps that
    // already include the margins.
    printer.setFullPage(true);
    printer.setPageLayout(layout);
    if (!title.isEmpty())
        printer.setDocName(title);
    d->printer = &printer;
    d->device = &printer;
    if (!d->painter.begin(&printer))
        throw Error(QStringLiteral("Não foi possível iniciar a impressão."));
    d->k = printer.resolution() / ReportUnitsPerInch;
    // Printed to a file, the page is a PDF file like a saved one (not so in a preview).
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()
        && d->painter.paintEngine() && d->painter.paintEngine()->type() == QPaintEngine::Pdf)
        d->fileName = printer.outputFileName();
}

ReportPageStream::~ReportPageStream()
{
    if (d->painter.isActive())
        d->painter.end();
}

void ReportPageStream::Add(const ReportPageContent& page)
{
    // begin() has already opened the first page, so only the second and later ones ask for a new
    // page.
    if (d->pages++ > 0)
        d->device->newPage();
    d->textLayer.BeginPage();
    PaintReportPage(d->painter, page, d->k, d->fileName.isEmpty() ? nullptr : &d->textLayer);
}

void ReportPageStream::Finish()
{
    if (d->finished)
        return;
    // Set before anything can throw, so a second call after a failure returns at once.
    d->finished = true;
    if (!d->painter.end() && d->writer)
        throw Error(QStringLiteral("Não foi possível gravar \"%1\".").arg(d->fileName));
    // Every PDF file the report layer writes is whole from here on: a saved one (fileName)
    // or a print that went to a file (the printer's PDF output file).
    if (!d->fileName.isEmpty()) {
        // Order matters: painter ended, writer destroyed, then the text layer applied. For a
        // printer the writer is already null and the reset does nothing.
        d->writer.reset();  // the file closed before it is read back
        d->textLayer.Apply(d->fileName);
    }
}

void ReportDocument::Print(QPrinter& printer) const
{
    ReportPageStream stream(printer, title, Layout());
    for (const ReportPageContent& page : pages)
        stream.Add(page);
    stream.Finish();
}

void ReportDocument::SavePdf(const QString& fileName) const
{
    // An exception from Add or Finish leaves through the stream's destructor, which ends a painter
    // that is still active.
    ReportPageStream stream(fileName, title, Layout());
    for (const ReportPageContent& page : pages)
        stream.Add(page);
    stream.Finish();
}
