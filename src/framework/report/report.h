#pragma once
// The banded report: an A4 page in millimetres with margins, bands (page header on every
// page, column header under it, one detail band per data row that grows to hold wrapped
// text, summary after the last row, page footer at the bottom of every page) and their
// items (labels, data fields, system data, lines, boxes, images). Items are placed in report
// units (1/96 inch) inside their band. Build() lays the report out once into a page document;
// LayOut() lays it out from any page's start, so that pages can be made one at a time.
#include "framework/report/reportdocument.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QPageLayout>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class Query;
class QPrinter;
class ReportPageStream;

// The rows a report prints. Field texts are the data set's own display texts unless the
// item gives a display format.
class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;
    virtual int RowCount() const = 0;
    virtual QString Text(int row, const QString& field, const QString& displayFormat) const = 0;
};

// A Query as the report's data set: every fetched row, in the query's order.
class QueryReportData : public ReportDataSource {
public:
    explicit QueryReportData(const Query* query) : query_(query) {}
    int RowCount() const override;
    QString Text(int row, const QString& field, const QString& displayFormat) const override;

private:
    const Query* query_;
};

// Where a page begins in the layout: all a later layout needs to begin there.
struct ReportPageStart {
    int page = 1;  // its number
    int row = 0;   // the data row it begins with; past the last row: the summary
    // For a row continued from the page before: the lines of each of the detail band's items
    // (by place) already printed. Empty when the page begins with a whole row.
    std::vector<int> linesDone;
};

// One layout pass: from a page's start, page after page until the end or until told to stop.
struct ReportLayoutPass {
    QDateTime moment;         // printed by the date and time items
    ReportPageStart from;
    bool drawing = true;      // false: only where pages break, no drawing steps
    // Each page as it begins (before anything is laid out on it).
    std::function<void(const ReportPageStart&)> started;
    // Each finished page; returning false ends the pass (the next page's start is told first).
    std::function<bool(ReportPageContent&)> finished;
};

enum class ReportItemKind { Label, DataField, SysData, Line, Box, Image };
enum class SysDataKind { PageNumber, DateTime, Date, Time, Title };
enum class BandKind { PageHeader, ColumnHeader, Detail, Summary, PageFooter };

struct ReportItem {
    QString name;
    ReportItemKind kind = ReportItemKind::Label;
    double left = 0, top = 0, width = 0, height = 0;  // units, inside the band
    Qt::Alignment alignment = Qt::AlignLeft;
    // Placed against the band instead of at `left`: at its right edge (AlignRight) or in its
    // middle (AlignHCenter); AlignLeft puts it at the band's left edge.
    bool alignToBand = false;
    bool enabled = true;
    QString caption;        // Label text; for SysData the text in front of the value
    QString field;          // DataField
    QString displayFormat;  // DataField: number mask or date pattern; empty: as the data set shows it
    SysDataKind sysData = SysDataKind::PageNumber;
    // Wraps inside its width, at blanks, and inside a word too long for a line. The band
    // grows to hold it; a detail line taller than a page goes on on the next page.
    bool wordWrap = false;
    // The text stays inside the item's box: lines past its height are dropped and the last
    // one shown ends in "…" (a ticket's fixed boxes); the band does not grow for it.
    bool keepInBox = false;
    QString fontFamily = QStringLiteral("Arial");
    double fontSize = 8;
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;
    QColor background;      // invalid: transparent
    double penWidth = 1;    // Line and Box, units
    QImage picture;         // Image
    bool keepAspect = false;  // Image: centred with its proportions; else stretched to the box

    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

class ReportBand {
public:
    ReportBand(BandKind kind, const QString& name, double height) : kind(kind), name(name), height(height) {}

    BandKind kind;
    QString name;
    double height;          // units; a detail band may grow
    QColor color;           // invalid: transparent
    bool enabled = true;

    ReportItem* AddItem(ReportItemKind kind, const QString& name, double left, double top, double width,
                        double height);
    ReportItem* AddLabel(const QString& name, const QString& caption, double left, double top,
                         double width, double height);
    ReportItem* AddField(const QString& name, const QString& field, double left, double top,
                         double width, double height);
    ReportItem* AddSysData(const QString& name, SysDataKind data, double left, double top, double width,
                           double height);
    ReportItem* AddLine(const QString& name, double left, double top, double width, double height);
    ReportItem* Item(const QString& name) const;
    void RemoveItem(ReportItem* item);
    const std::vector<std::unique_ptr<ReportItem>>& Items() const { return items_; }
    // The right edge of the rightmost enabled item, 0 when the band is empty.
    double RightmostEdge() const;

private:
    std::vector<std::unique_ptr<ReportItem>> items_;
};

// A column of a listing: its bold title ("lb" + name) in `header` at `titleTop` and its field
// ("db" + name) in `detail`, one row high, aligned alike; a wrapping field grows its row.
void AddColumn(ReportBand& header, double titleTop, ReportBand& detail, const QString& name, const QString& title,
               const QString& field, double left, double width, Qt::Alignment alignment, bool wordWrap = false);

class Report {
public:
    Report();
    virtual ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString title;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;  // mm

    ReportBand* AddBand(BandKind kind, const QString& name, double height);
    ReportBand* Band(BandKind kind) const;       // the first of that kind
    ReportBand* Band(const QString& name) const;
    ReportItem* Item(const QString& name) const;  // in any band
    const std::vector<std::unique_ptr<ReportBand>>& Bands() const { return bands_; }

    // The rows to print; none prints the report with no detail lines.
    void SetDataSet(const Query* query);
    void SetDataSource(std::shared_ptr<ReportDataSource> source);
    bool HasData() const { return data_ != nullptr; }

    double PageWidth() const;   // units, in the current orientation
    double PageHeight() const;
    double BandWidth() const;   // the printable width

    // The moment printed by the date and time items; the build time unless set.
    void SetPrintTime(const QDateTime& moment) { printTime_ = moment; }

    // Runs before the layout and before each band is laid out on a page (page headers on
    // every page).
    std::function<void(Report&)> BeforePrint;
    std::function<void(Report&, ReportBand&)> BeforeBandPrint;

    // Lays the report out into pages; the document no longer depends on the report.
    ReportDocument Build();
    // Lays the report out and paints each page as soon as it is laid out, so that a report
    // of any length holds one page at a time. Raise Error as ReportDocument's do.
    void SavePdf(const QString& fileName);
    void Print(QPrinter& printer);

    // One layout pass (BeforePrint is the caller's); a report of any length holds one page
    // at a time. True when the pass laid out the report's last page.
    bool LayOut(const ReportLayoutPass& pass);
    // Every page, from the first, onto `out`.
    void WritePages(ReportPageStream& out, const QDateTime& moment);
    // The moment printed: the one set, else now.
    QDateTime PrintMoment() const;
    QPageLayout PageLayout() const;  // no margins: the steps already stand where they print

    // The title the document carries (the PDF's title, the print job's name): `title`.
    virtual QString DocumentTitle() const { return title; }

private:
    struct Layout;
    std::vector<std::unique_ptr<ReportBand>> bands_;
    std::shared_ptr<ReportDataSource> data_;
    QDateTime printTime_;
};
