// Pages made one at a time from where each starts are the pages of the whole document built at
// once: page breaks, rows taller than a page continued under the next headers, the summary
// pushed onto a page of its own, page numbers and the moment printed.
#include "framework/report/reportpages.h"
#include "support/test_reportpdf.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Header, a detail line with the row's number and its text wrapped in a narrow column, a
// summary and a footer with the page number and the moment printed.
void define(Report& r, QStringList texts)
{
    r.SetDataSource(std::make_shared<MemoryRows>(std::move(texts)));
    r.SetPrintTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    ReportBand* h = r.AddBand(BandKind::PageHeader, QStringLiteral("H"), 40);
    h->AddLabel(QStringLiteral("t"), QStringLiteral("CABECALHO"), 0, 5, 200, 20);
    ReportBand* d = r.AddBand(BandKind::Detail, QStringLiteral("D"), 17);
    d->color = Qt::white;
    d->AddField(QStringLiteral("n"), QStringLiteral("N"), 0, 1, 64, 14);
    ReportItem* obs = d->AddField(QStringLiteral("obs"), QStringLiteral("TEXTO"), 300, 1, 78, 14);
    obs->wordWrap = true;
    ReportBand* s = r.AddBand(BandKind::Summary, QStringLiteral("S"), 20);
    s->AddLabel(QStringLiteral("s"), QStringLiteral("RESUMO"), 0, 0, 100, 15);
    ReportBand* f = r.AddBand(BandKind::PageFooter, QStringLiteral("F"), 33);
    f->AddSysData(QStringLiteral("pag"), SysDataKind::PageNumber, 590, 12, 100, 15)->caption = QStringLiteral("PAG-");
    f->AddSysData(QStringLiteral("em"), SysDataKind::DateTime, 300, 12, 150, 15);
}

// What a page draws, step by step.
QStringList drawn(const ReportPageContent& page)
{
    QStringList out;
    for (const ReportStep& s : page.steps)
        out << QStringLiteral("%1 %2,%3 %4x%5 %6")
                   .arg(int(s.kind))
                   .arg(s.rect.x(), 0, 'f', 2)
                   .arg(s.rect.y(), 0, 'f', 2)
                   .arg(s.rect.width(), 0, 'f', 2)
                   .arg(s.rect.height(), 0, 'f', 2)
                   .arg(s.text);
    return out;
}

// Rows of one line, rows of a few wrapped lines, and every `tall`-th row's text taller than a page.
QStringList rowsOf(int count, int tall)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << (tall > 0 && i % tall == tall - 1 ? SetentaFrases()
                  : i % 5 == 0                     ? QStringLiteral("alfa beta gama delta %1").arg(i)
                                                   : QStringLiteral("x%1").arg(i));
    return texts;
}

}  // namespace

TEST(ReportPages, EachPageMadeAloneIsTheBuiltDocumentsPage)
{
    struct Case {
        int rows, tall;
    };
    std::vector<Case> cases{{0, 0}, {1, 0}, {120, 25}, {90, 3}};
    for (int rows = 40; rows <= 75; ++rows)  // the summary on the last rows' page and on its own
        cases.push_back({rows, 0});
    int summaryAlone = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, tall every " << c.tall);
        Report built;
        define(built, rowsOf(c.rows, c.tall));
        const ReportDocument doc = built.Build();
        if (!drawn(doc.pages.back()).join(QString()).contains(QLatin1String(" R0")))
            ++summaryAlone;

        Report report;
        define(report, rowsOf(c.rows, c.tall));
        ReportPages pages(report);
        ASSERT_EQ(pages.PageCount(), doc.PageCount());
        // From the last page backwards: no page needs the one before it made first.
        for (int page = doc.PageCount(); page >= 1; --page)
            EXPECT_EQ(drawn(pages.Page(page)), drawn(doc.pages[size_t(page - 1)])) << "page " << page;
        EXPECT_TRUE(pages.Page(doc.PageCount() + 1).steps.empty());
    }
    EXPECT_GT(summaryAlone, 1);  // the empty report and at least one pushed summary
}

// The count goes on in slices, each ending after its budget, and adds up to the whole.
TEST(ReportPages, CountingInSlicesFindsEveryPage)
{
    Report built;
    define(built, rowsOf(400, 37));
    const int expected = built.Build().PageCount();
    ASSERT_GT(expected, 10);

    Report report;
    define(report, rowsOf(400, 37));
    ReportPages pages(report);
    EXPECT_EQ(pages.CountedPages(), 1);  // the first page is always there, before any count
    EXPECT_FALSE(pages.Counted());
    int slices = 0;
    int before = pages.CountedPages();
    while (!pages.CountMore(std::chrono::milliseconds(0))) {
        EXPECT_GT(pages.CountedPages(), before);
        before = pages.CountedPages();
        ++slices;
    }
    EXPECT_GE(slices, expected - 2);
    EXPECT_EQ(pages.CountedPages(), expected);
    EXPECT_TRUE(pages.HasPage(expected));
    EXPECT_FALSE(pages.HasPage(expected + 1));
}

// Saved and printed page by page, the files hold the built document's pages and texts.
TEST(ReportPages, SavedAndPrintedFilesHoldTheBuiltDocument)
{
    QTemporaryDir dir;
    const QString before = dir.filePath(QStringLiteral("antes.pdf"));
    Report built;
    define(built, rowsOf(150, 40));
    const ReportDocument doc = built.Build();
    doc.SavePdf(before);
    const QStringList expected = PdfPages(before);
    ASSERT_EQ(expected.size(), doc.PageCount());

    Report report;
    define(report, rowsOf(150, 40));
    ReportPages pages(report);
    pages.Page(3);  // pages seen first change nothing
    const QString saved = dir.filePath(QStringLiteral("salvo.pdf"));
    pages.SavePdf(saved);
    QPrinter printer(QPrinter::HighResolution);
    const QString printed = dir.filePath(QStringLiteral("impresso.pdf"));
    PrintToPdfFile(printer, printed);
    pages.Print(printer);
    for (const QString& file : {saved, printed}) {
        const QStringList got = PdfPages(file);
        ASSERT_EQ(got.size(), expected.size()) << file.toStdString();
        for (int p = 0; p < got.size(); ++p)
            EXPECT_EQ(got.at(p), expected.at(p)) << file.toStdString() << " page " << p + 1;
    }
}

// The moment printed is fixed when the pages are first made: a page seen now and the file
// saved later say the same time.
TEST(ReportPages, TheMomentPrintedIsTheOneTheFirstPageShowed)
{
    Report report;
    define(report, rowsOf(3, 0));
    report.SetPrintTime(QDateTime());
    ReportPages pages(report);
    QString shown;
    for (const ReportStep& s : pages.Page(1).steps)
        if (s.text.contains(QLatin1Char('/')))
            shown = s.text;
    ASSERT_FALSE(shown.isEmpty());
    QTest::qWait(1100);
    QTemporaryDir dir;
    pages.SavePdf(dir.filePath(QStringLiteral("depois.pdf")));
    EXPECT_TRUE(PdfPages(dir.filePath(QStringLiteral("depois.pdf"))).value(0).contains(shown)) << shown.toStdString();
}
