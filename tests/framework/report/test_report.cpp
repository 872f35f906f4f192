/*
 * Builds reports from in-memory rows, writes them to PDF files in a temporary folder and checks
 * the text, word positions and page size read back from those files. A shared fixture defines one
 * band layout, and the row texts passed to it decide where lines wrap and pages break. The three
 * ways to a file are covered: a document built whole and saved, a report saved page by page, and a
 * document sent to a printer. The default report is tested apart, for how it obtains its logo.
 */
#include "framework/db/errors.h"
#include "framework/report/reportdefault.h"
#include "support/test_reportpdf.h"

#include <QFontInfo>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using RowsData = MemoryRows;

// Each test gets its own temporary folder, removed with the fixture, so file names may repeat
// between tests.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString pdf(const char* name) { return dir.filePath(QLatin1String(name)); }

    // A report with a header, column titles, a detail line of two fields, a summary and a footer.
    void define(Report& r, QStringList texts)
    {
        r.SetDataSource(std::make_shared<RowsData>(std::move(texts)));
        // A fixed print time makes the date in the footer predictable: it must read 04/03/2026
        // 05:06:07.
        r.SetPrintTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        ReportBand* h = r.AddBand(BandKind::PageHeader, QStringLiteral("H"), 30);
        h->AddLabel(QStringLiteral("t"), QStringLiteral("CABECALHO"), 0, 0, 200, 20);
        ReportBand* c = r.AddBand(BandKind::ColumnHeader, QStringLiteral("C"), 20);
        c->AddLabel(QStringLiteral("c1"), QStringLiteral("NUMERO"), 0, 0, 80, 15);
        ReportBand* d = r.AddBand(BandKind::Detail, QStringLiteral("D"), 17);
        d->AddField(QStringLiteral("f1"), QStringLiteral("N"), 0, 1, 80, 14);
        ReportItem* text = d->AddField(QStringLiteral("f2"), QStringLiteral("TEXTO"), 100, 1, 150, 14);
        // Only this field wraps. A text wider than its 150 units makes the whole line taller and
        // moves the rows below it.
        text->wordWrap = true;
        // Prints the row number a second time, so each number such as R0007 appears twice in the
        // file: far left and right-aligned between 500 and 700.
        ReportItem* right = d->AddField(QStringLiteral("f3"), QStringLiteral("N"), 500, 1, 200, 14);
        right->alignment = Qt::AlignRight;
        ReportBand* s = r.AddBand(BandKind::Summary, QStringLiteral("S"), 20);
        s->AddLabel(QStringLiteral("s"), QStringLiteral("RESUMO"), 0, 0, 100, 15);
        ReportBand* f = r.AddBand(BandKind::PageFooter, QStringLiteral("F"), 20);
        ReportItem* page = f->AddSysData(QStringLiteral("p"), SysDataKind::PageNumber, 0, 2, 100, 15);
        // The caption goes before the number, so page 1 shows "PAG 1".
        page->caption = QStringLiteral("PAG ");
        f->AddSysData(QStringLiteral("d"), SysDataKind::DateTime, 200, 2, 200, 15);
    }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(ReportTest, HeaderAndFooterOnEveryPageAndEveryRowOnce)
{
    Report r;
    define(r, QStringList(120, QStringLiteral("x")));
    const ReportDocument doc = r.Build();
    // At least three pages, so that there is one in the middle, neither first nor last.
    ASSERT_GT(doc.PageCount(), 2);
    doc.SavePdf(pdf("rows.pdf"));
    const QStringList pages = PdfPages(pdf("rows.pdf"));
    ASSERT_EQ(pages.size(), doc.PageCount());
    int rowsSeen = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const QString& text = pages.at(p);
        EXPECT_EQ(text.count(QStringLiteral("CABECALHO")), 1) << p;
        EXPECT_EQ(text.count(QStringLiteral("NUMERO")), 1) << p;
        EXPECT_TRUE(text.contains(QStringLiteral("PAG %1").arg(p + 1))) << p;
        EXPECT_TRUE(text.contains(QStringLiteral("04/03/2026 05:06:07"))) << p;
        // Compares two truth values: the summary must be on the last page and must be missing from
        // the others.
        EXPECT_EQ(text.contains(QStringLiteral("RESUMO")), p == pages.size() - 1) << p;
        // The footer is the last thing on the page.
        EXPECT_GT(text.indexOf(QStringLiteral("PAG ")), text.lastIndexOf(QStringLiteral("x"))) << p;
        // Matches one complete detail line, such as "R0001 x R0001", so a row split over two pages
        // or lacking a field would not be counted.
        rowsSeen += text.count(QRegularExpression(QStringLiteral("R\\d{4}\\s+x\\s+R\\d{4}")));
    }
    EXPECT_EQ(rowsSeen, 120);
    // The numbers are padded to four digits, 7 becoming R0007. Two hits per number, one for each
    // field that prints it, rule out both lost and repeated rows.
    for (int row = 1; row <= 120; ++row)
        EXPECT_EQ(pages.join(QString()).count(QStringLiteral("R%1").arg(row, 4, 10, QLatin1Char('0'))), 2) << row;
}

TEST_F(ReportTest, EmptyDataStillPrintsHeaderFooterAndSummary)
{
    for (bool withSource : {true, false}) {
        Report r;
        define(r, {});
        // Covers a report with no source at all, next to one whose source has no rows; both must
        // give the same single page.
        if (!withSource)
            r.SetDataSet(nullptr);
        const ReportDocument doc = r.Build();
        ASSERT_EQ(doc.PageCount(), 1);
        doc.SavePdf(pdf("empty.pdf"));
        // value(0) yields an empty text if no page was read, so the checks fail instead of the
        // index running out of range.
        const QString text = PdfPages(pdf("empty.pdf")).value(0);
        EXPECT_TRUE(text.contains(QStringLiteral("CABECALHO")));
        EXPECT_TRUE(text.contains(QStringLiteral("NUMERO")));
        EXPECT_TRUE(text.contains(QStringLiteral("RESUMO")));
        EXPECT_TRUE(text.contains(QStringLiteral("PAG 1")));
        EXPECT_FALSE(text.contains(QStringLiteral("R0001")));
    }
}

TEST_F(ReportTest, WrappedTextGrowsItsLineAndRightAlignmentEndsAtTheItemsEdge)
{
    Report r;
    const QString longText = QStringLiteral("alfa beta gama delta epsilon zeta eta theta iota kappa lambda mu nu "
                                            "xi omicron pi rho sigma tau upsilon phi chi psi omega fim");
    define(r, {longText, QStringLiteral("curto")});
    r.Build().SavePdf(pdf("wrap.pdf"));
    const auto words = PdfWords(pdf("wrap.pdf"));
    const PdfWord* first = FindWord(words, QStringLiteral("alfa"));
    const PdfWord* last = FindWord(words, QStringLiteral("fim"));
    const PdfWord* next = FindWord(words, QStringLiteral("curto"));
    ASSERT_TRUE(first && last && next);
    // Vertical positions grow downwards, so a larger yMin means a lower line.
    EXPECT_GT(last->yMin, first->yMax);  // wrapped onto more lines
    EXPECT_GT(next->yMin, last->yMax);   // the next row starts below all of them
    // Every wrapped word stays inside the item's 150 units.
    const double left = UnitsToPoints(MmToUnits(10) + 100);
    for (const PdfWord& w : words)
        if (longText.split(QLatin1Char(' ')).contains(w.text)) {
            // The left edge is the 10 mm margin plus the field's offset of 100 units, converted to
            // points. One point of tolerance on each side allows for rounding.
            EXPECT_GE(w.xMin, left - 1) << w.text.toStdString();
            EXPECT_LE(w.xMax, left + UnitsToPoints(150) + 1) << w.text.toStdString();
        }
    // "R0002" right-aligned in 500..700: ends at the right edge.
    const PdfWord* right = nullptr;
    // R0002 is on the page twice. The left field ends at 80 units plus the margin and the right
    // one starts at 500, so a limit of 400 picks the right-aligned copy.
    for (const PdfWord& w : words)
        if (w.text == QLatin1String("R0002") && w.xMin > UnitsToPoints(400))
            right = &w;
    ASSERT_TRUE(right);
    EXPECT_NEAR(right->xMax, UnitsToPoints(MmToUnits(10) + 700), 2.0);
}

// Written page by page (no whole document held) the file has the same pages, each with the
// same text, as the built document: page breaks, wrapped rows, footers and summary.
TEST_F(ReportTest, PagedPdfHasTheSamePagesAsTheBuiltDocument)
{
    QStringList texts;
    // Every seventh row, 29 of the 200, gets a text too long for one line. The mix of tall and
    // short rows puts the page breaks where a plain count of rows would not.
    for (int i = 0; i < 200; ++i)
        texts << (i % 7 == 0 ? QStringLiteral("alfa beta gama delta epsilon zeta eta theta iota kappa %1").arg(i)
                             : QStringLiteral("x%1").arg(i));
    Report built;
    define(built, texts);
    const ReportDocument doc = built.Build();
    ASSERT_GT(doc.PageCount(), 2);
    doc.SavePdf(pdf("built.pdf"));

    // A separate report with the same definition, so nothing left over from the first build can
    // influence this run.
    Report paged;
    define(paged, texts);
    paged.SavePdf(pdf("paged.pdf"));

    const QStringList expected = PdfPages(pdf("built.pdf"));
    const QStringList got = PdfPages(pdf("paged.pdf"));
    ASSERT_EQ(got.size(), doc.PageCount());
    for (int p = 0; p < got.size(); ++p)
        EXPECT_EQ(got.at(p), expected.at(p)) << "page " << p + 1;
}

TEST(ReportFont, ArialIsDrawnWithLiberationSans)
{
    // QFontInfo tells which font is really used, while QFont would only repeat the requested name.
    // An empty name must lead to the same family as Arial.
    EXPECT_EQ(QFontInfo(ReportFont(QStringLiteral("Arial"), 10)).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(ReportFont(QString(), 10, true)).family(), QStringLiteral("Liberation Sans"));
}

TEST_F(ReportTest, UnwritablePdfRaises)
{
    Report r;
    define(r, {});
    // The missing folders are not created. Both ways of saving must report that with the same
    // exception type instead of leaving without a file.
    EXPECT_THROW(r.Build().SavePdf(dir.filePath(QStringLiteral("no/such/folder/x.pdf"))), Error);
    EXPECT_THROW(r.SavePdf(dir.filePath(QStringLiteral("no/such/folder/y.pdf"))), Error);
}

TEST_F(ReportTest, DefaultReportFetchesTheLogoOnceAndIgnoresAFailure)
{
    TF_Relatorio_Default5 report;
    // Shared by the three reports below, so the expected values run on: 1 after the first, 2 after
    // the failing one, and still 2 after the disabled one.
    int fetches = 0;
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    report.LogoSource = [&]() -> std::optional<QImage> {
        ++fetches;
        return logo;
    };
    report.SetDataSource(std::make_shared<RowsData>(QStringList{}));
    report.QRLabel1->caption = QStringLiteral("Listagem Teste");
    // Built twice on purpose: the second build must reuse the picture already fetched.
    report.Build();
    report.Build();
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(report.QRImage1->picture, logo);

    TF_Relatorio_Default5 failing;
    failing.LogoSource = [&]() -> std::optional<QImage> {
        // Counted before the throw, so a failed attempt shows up in the total as well.
        ++fetches;
        throw Error(QStringLiteral("sem conexão"));
    };
    // Taken before the failure, to prove that the picture from the design stays in place and the
    // report is still printed with it.
    const QImage designTime = failing.QRImage1->picture;
    failing.SavePdf(pdf("default.pdf"));
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(failing.QRImage1->picture, designTime);
    const QString text = PdfPages(pdf("default.pdf")).value(0);
    EXPECT_TRUE(text.contains(QStringLiteral("Título do Relatório")));
    EXPECT_TRUE(text.contains(QStringLiteral("ZANTO - Sistemas Corporativos")));
    EXPECT_TRUE(text.contains(QStringLiteral("Emissão:")));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Página:\\s+1"))));

    TF_Relatorio_Default5 disabled;
    // A disabled image is not drawn, so its logo must not be fetched either.
    disabled.QRImage1->enabled = false;
    disabled.LogoSource = [&]() -> std::optional<QImage> {
        ++fetches;
        return logo;
    };
    disabled.Build();
    EXPECT_EQ(fetches, 2);
}

TEST_F(ReportTest, PrinterGetsTheSamePagesInTheReportsOrientation)
{
    // A printer writing to a file stands in for a CUPS queue: the same painting path.
    Report r;
    define(r, QStringList(60, QStringLiteral("y")));
    // Set before building. The printer itself is given no orientation, so a landscape page in the
    // file can only come from the document.
    r.orientation = QPageLayout::Landscape;
    const ReportDocument doc = r.Build();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf("printed.pdf"));
    doc.Print(printer);

    const QStringList pages = PdfPages(pdf("printed.pdf"));
    ASSERT_EQ(pages.size(), doc.PageCount());
    EXPECT_TRUE(pages.last().contains(QStringLiteral("R0060")));
    EXPECT_TRUE(pages.first().contains(QStringLiteral("PAG 1")));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf("printed.pdf")});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // A4 on its side is about 842 by 595 points. The pattern also accepts 841 and decimals, as the
    // width may be rounded either way.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12][.\\d]* x 595[.\\d]* pts"))))
        << text.toStdString();
}
