#pragma once
// The page document a report builds once: every page as a list of drawing steps in report
// units (1/96 inch) from the paper's top-left corner. The same document feeds the preview,
// the printer and the PDF file.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

class PdfTextLayer;
class QPainter;
class QPrinter;

constexpr double ReportUnitsPerInch = 96.0;
inline double MmToUnits(double mm) { return mm * ReportUnitsPerInch / 25.4; }
inline double UnitsToMm(double units) { return units * 25.4 / ReportUnitsPerInch; }

// "Arial" (and an empty family) is drawn with Liberation Sans, which has the same metrics.
QFont ReportFont(const QString& family, double pointSize, bool bold = false, bool italic = false);

struct ReportStep {
    enum Kind { Text, Line, Box, Image };
    Kind kind = Text;
    QRectF rect;          // Text, Box, Image
    QLineF line;          // Line
    QString text;
    QFont font;
    int flags = 0;        // Qt::AlignmentFlag | Qt::TextWordWrap
    QColor color = Qt::black;
    QColor fill;          // invalid: none
    double penWidth = 1;  // units; 0: no outline
    QImage image;
    bool keepAspect = false;
};

struct ReportPageContent {
    std::vector<ReportStep> steps;
};

// Draws the steps of one page with `unitScale` device pixels per report unit. On a PDF file,
// `textLayer` notes the glyphs whose text the file's text layer needs put back.
void PaintReportPage(QPainter& painter, const ReportPageContent& page, double unitScale,
                     PdfTextLayer* textLayer = nullptr);

// Paints pages onto a PDF file or a printer one at a time, as they come: a document of any
// length is drawn without holding more than the page at hand.
class ReportPageStream {
public:
    // Raises Error when the file cannot be written.
    ReportPageStream(const QString& pdfFileName, const QString& title, const QPageLayout& layout);
    // Sets the printer's page; raises Error when printing cannot start.
    ReportPageStream(QPrinter& printer, const QString& title, const QPageLayout& layout);
    ~ReportPageStream();
    ReportPageStream(const ReportPageStream&) = delete;
    ReportPageStream& operator=(const ReportPageStream&) = delete;

    void Add(const ReportPageContent& page);
    // Ends the document; raises Error when the file could not be written.
    void Finish();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

class ReportDocument {
public:
    QString title;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    std::vector<ReportPageContent> pages;

    int PageCount() const { return int(pages.size()); }
    QPageLayout Layout() const;  // no margins: the steps already stand where they print

    // Draws one page with `unitScale` device pixels per report unit.
    void PaintPage(QPainter& painter, int page, double unitScale) const;
    // Sets the printer's page and paints every page (also the printer of a print preview).
    void Print(QPrinter& printer) const;
    // Raises Error when the file cannot be written.
    void SavePdf(const QString& fileName) const;
};
