// Texts too big for their place, read back from the PDF with pdftotext's word boxes: a detail
// line taller than a page goes on under the next pages' headers and never over the footer, a
// word without blanks breaks inside its column, a box that keeps its text cuts it with "…",
// and no row's box ever overlaps the footer's. Characters the report's font lacks are drawn
// with an embedded font that has them and stay in the text layer.
#include "framework/report/report.h"
#include "support/test_reportpdf.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

class ReportOverflow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString pdf(const char* name) { return dir.filePath(QLatin1String(name)); }

    // Header "CABECALHO"; detail: the row's number "R0001" and, in a column of 78 units (the
    // weighing report's "Observação"), its text wrapped; footer "RODAPE" and "PAG-n".
    void define(Report& r, QStringList texts, double footerHeight = 33)
    {
        r.SetDataSource(std::make_shared<MemoryRows>(std::move(texts)));
        ReportBand* h = r.AddBand(BandKind::PageHeader, QStringLiteral("H"), 40);
        h->AddLabel(QStringLiteral("t"), QStringLiteral("CABECALHO"), 0, 5, 200, 20);
        ReportBand* d = r.AddBand(BandKind::Detail, QStringLiteral("D"), 16);
        d->AddField(QStringLiteral("n"), QStringLiteral("N"), 0, 1, 64, 14);
        ReportItem* obs = d->AddField(QStringLiteral("obs"), QStringLiteral("TEXTO"), 562, 1, 78, 14);
        obs->wordWrap = true;
        ReportBand* f = r.AddBand(BandKind::PageFooter, QStringLiteral("F"), footerHeight);
        f->AddLine(QStringLiteral("linha"), 0, 0, r.BandWidth(), 4);
        f->AddLabel(QStringLiteral("rodape"), QStringLiteral("RODAPE"), 0, 12, 200, 15);
        f->AddSysData(QStringLiteral("pag"), SysDataKind::PageNumber, 590, 12, 100, 15)->caption = QStringLiteral("PAG-");
    }

    static bool isFooter(const PdfWord& w)
    {
        return w.text == QLatin1String("RODAPE") || w.text.startsWith(QLatin1String("PAG-"));
    }

    // On every page: no two words' boxes overlap, and every word above the footer ends above
    // the footer's first text and the footer band's top.
    static void nothingDrawnOverAnother(const QVector<PdfWord>& words, double footerTopPt)
    {
        ExpectNoWordOverAnother(words);
        for (const PdfWord& w : words) {
            if (isFooter(w)) {
                EXPECT_GE(w.yMin, footerTopPt - 0.5) << w.text.toStdString();
            } else {
                EXPECT_LE(w.yMax, footerTopPt + 0.5) << w.text.toStdString() << " on page " << w.page;
            }
        }
    }

    double footerTopPt(const Report& r) const
    {
        return UnitsToPoints(r.PageHeight() - MmToUnits(r.marginBottom) - r.Band(BandKind::PageFooter)->height);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ReportOverflow, ALineTallerThanAPageGoesOnUnderTheNextPagesHeaders)
{
    const QString longa = SetentaFrases();
    ASSERT_EQ(longa.size(), 70 * 55 - 1);
    Report r;
    define(r, {QStringLiteral("antes"), longa, QStringLiteral("depois")});
    r.SavePdf(pdf("longa.pdf"));
    const QVector<PdfWord> words = PdfWords(pdf("longa.pdf"));
    const int pages = words.isEmpty() ? 0 : words.last().page;
    ASSERT_GE(pages, 3);

    // Every sentence once, in order, each word of the text inside the column.
    QStringList read;
    const double left = UnitsToPoints(MmToUnits(r.marginLeft) + 562);
    for (const PdfWord& w : words) {
        if (w.xMin < left - 1)
            continue;
        if (isFooter(w))
            continue;
        read << w.text;
        EXPECT_LE(w.xMax, left + UnitsToPoints(78) + 1) << w.text.toStdString();
    }
    EXPECT_EQ(read.join(QLatin1Char(' ')), QStringLiteral("antes ") + longa + QStringLiteral(" depois"));
    // Each page has its header and footer; the row's number prints once, on its first page.
    for (int p = 1; p <= pages; ++p) {
        EXPECT_TRUE(FindWord(words, QStringLiteral("CABECALHO"), p)) << p;
        EXPECT_TRUE(FindWord(words, QStringLiteral("PAG-%1").arg(p), p)) << p;
    }
    EXPECT_EQ(FindWord(words, QStringLiteral("R0002"))->page, FindWord(words, QStringLiteral("F01"))->page);
    const PdfWord* ultima = FindWord(words, QStringLiteral("F70"));
    const PdfWord* depois = FindWord(words, QStringLiteral("R0003"));
    ASSERT_TRUE(ultima && depois);
    EXPECT_TRUE(depois->page > ultima->page || depois->yMin > ultima->yMax);
    // A continued part starts right under the header: the page is used, not skipped.
    for (int p = 2; p < pages; ++p) {
        double highest = 1e9;
        for (const PdfWord& w : words)
            if (w.page == p && w.xMin >= left - 1 && !isFooter(w))
                highest = std::min(highest, w.yMin);
        EXPECT_LT(highest, UnitsToPoints(MmToUnits(r.marginTop) + 40 + 20)) << p;
    }
    nothingDrawnOverAnother(words, footerTopPt(r));
}

TEST_F(ReportOverflow, AWordWithoutBlanksBreaksInsideItsColumn)
{
    const QString palavra = PalavraSemEspacos();
    Report r;
    define(r, {palavra, QStringLiteral("curta")});
    r.SavePdf(pdf("palavra.pdf"));
    const QVector<PdfWord> words = PdfWords(pdf("palavra.pdf"));
    const double left = UnitsToPoints(MmToUnits(r.marginLeft) + 562);
    QString read;
    int lines = 0;
    for (const PdfWord& w : words) {
        if (w.xMin < left - 1 || isFooter(w) || w.text == QLatin1String("curta"))
            continue;
        ++lines;
        read += w.text;
        EXPECT_GE(w.xMin, left - 0.5) << w.text.toStdString();
        EXPECT_LE(w.xMax, left + UnitsToPoints(78) + 0.5) << w.text.toStdString();
    }
    EXPECT_EQ(read, palavra);  // whole, nothing cut, no "…"
    EXPECT_GT(lines, 20);
    const PdfWord* curta = FindWord(words, QStringLiteral("curta"));
    ASSERT_TRUE(curta);
    for (const PdfWord& w : words)
        if (w.text.startsWith(QLatin1String("SEM")) || w.text.startsWith(QLatin1String("ESP"))) {
            EXPECT_TRUE(w.page < curta->page || w.yMax <= curta->yMin + 0.5);
        }
    nothingDrawnOverAnother(words, footerTopPt(r));
}

// Rows of every height up to a page and more, in several page sizes of footer: no row's box
// overlaps the footer's, in the document and on the PDF.
TEST_F(ReportOverflow, NoRowsBoxOverlapsTheFootersBox)
{
    QStringList texts;
    for (int i = 0; i < 160; ++i)
        texts << QStringLiteral("palavra ").repeated(i % 23 == 0 ? 300 : (i * 7) % 19 + 1).trimmed();
    for (const double footer : {20.0, 33.0, 90.0}) {
        SCOPED_TRACE(footer);
        Report r;
        define(r, texts, footer);
        const ReportDocument doc = r.Build();
        ASSERT_GT(doc.PageCount(), 3);
        const double footerTop = r.PageHeight() - MmToUnits(r.marginBottom) - footer;
        for (int p = 0; p < doc.PageCount(); ++p) {
            QRectF footerBox, rows;
            for (const ReportStep& s : doc.pages[size_t(p)].steps) {
                if (s.kind != ReportStep::Text)
                    continue;
                const bool inFooter = s.text == QLatin1String("RODAPE") || s.text.startsWith(QLatin1String("PAG-"));
                (inFooter ? footerBox : rows) |= s.rect;
            }
            ASSERT_FALSE(footerBox.isEmpty()) << p;
            EXPECT_GE(footerBox.top(), footerTop - 0.01) << p;
            EXPECT_LE(rows.bottom(), footerTop + 0.01) << "page " << p + 1;
            EXPECT_FALSE(rows.intersects(footerBox)) << "page " << p + 1;
        }
        const QString file = dir.filePath(QStringLiteral("footer%1.pdf").arg(footer));
        doc.SavePdf(file);
        nothingDrawnOverAnother(PdfWords(file), footerTopPt(r));
    }
}

TEST_F(ReportOverflow, ABoxThatKeepsItsTextCutsItWithAnEllipsis)
{
    const QString longa = SetentaFrases();
    Report r;
    r.marginLeft = r.marginTop = r.marginRight = r.marginBottom = 0;
    r.SetDataSource(std::make_shared<MemoryRows>(QStringList{longa}));
    ReportBand* page = r.AddBand(BandKind::Detail, QStringLiteral("P"), 400);
    // Three lines' room, a label right under it, and a one-line field that holds a line break.
    ReportItem* box = page->AddField(QStringLiteral("obs"), QStringLiteral("TEXTO"), 40, 40, 300, 48);
    box->wordWrap = true;
    box->keepInBox = true;
    box->fontSize = 10;
    ReportItem* under = page->AddLabel(QStringLiteral("assinatura"), QStringLiteral("ASSINATURA"), 40, 90, 300, 16);
    under->keepInBox = true;
    ReportItem* oneLine = page->AddField(QStringLiteral("linha"), QStringLiteral("TEXTO"), 40, 200, 300, 16);
    oneLine->keepInBox = true;

    const ReportDocument doc = r.Build();
    ASSERT_EQ(doc.PageCount(), 1);
    const ReportStep* cut = nullptr;
    for (const ReportStep& s : doc.pages[0].steps)
        if (s.kind == ReportStep::Text && s.rect.top() == 40)
            cut = &s;
    ASSERT_TRUE(cut);
    const QStringList lines = cut->text.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
    EXPECT_LE(cut->rect.bottom(), 88.01);
    EXPECT_TRUE(longa.startsWith(lines.mid(0, 2).join(QLatin1Char(' '))));

    r.SavePdf(pdf("caixa.pdf"));
    const QVector<PdfWord> words = PdfWords(pdf("caixa.pdf"));
    const PdfWord* assinatura = FindWord(words, QStringLiteral("ASSINATURA"));
    ASSERT_TRUE(assinatura);
    int inBox = 0;
    for (const PdfWord& w : words) {
        if (w.yMin < UnitsToPoints(40) - 1 || w.yMin > UnitsToPoints(100))
            continue;
        if (&w == assinatura)
            continue;
        ++inBox;
        EXPECT_LE(w.yMax, assinatura->yMin + 0.3) << w.text.toStdString();
        EXPECT_LE(w.xMax, UnitsToPoints(340) + 0.5) << w.text.toStdString();
    }
    EXPECT_GT(inBox, 10);
    EXPECT_TRUE(words.size() > 2 && std::any_of(words.begin(), words.end(), [](const PdfWord& w) {
        return w.text.endsWith(QChar(0x2026));
    }));
}

TEST_F(ReportOverflow, ALineBreakInAOneLineBoxKeepsTheFirstLineAndSaysSo)
{
    Report r;
    r.marginLeft = r.marginTop = r.marginRight = r.marginBottom = 0;
    r.SetDataSource(std::make_shared<MemoryRows>(QStringList{QStringLiteral("primeira\nsegunda\nterceira")}));
    ReportBand* page = r.AddBand(BandKind::Detail, QStringLiteral("P"), 100);
    ReportItem* field = page->AddField(QStringLiteral("f"), QStringLiteral("TEXTO"), 10, 10, 300, 16);
    field->keepInBox = true;
    const ReportDocument doc = r.Build();
    ASSERT_EQ(doc.pages[0].steps.size(), 1u);
    EXPECT_EQ(doc.pages[0].steps[0].text, QStringLiteral("primeira…"));
    EXPECT_LE(doc.pages[0].steps[0].rect.bottom(), 26.01);
}

// Emoji and scripts Liberation Sans does not have are drawn with a font that has them
// (Symbola, Noto), embedded in the file, and pdftotext reads every character back, those
// beyond U+FFFF too.
TEST_F(ReportOverflow, CharactersWithoutAGlyphAreDrawnWithAnEmbeddedFontAndKeptInTheText)
{
    const QString raro = QStringLiteral("Boi \U0001F402 vaca \U0001F404 ქართული ᎠᏍᎦᏯ \U0001F69A \U00010330 fim");
    Report r;
    define(r, {raro});
    r.Band(BandKind::Detail)->Item(QStringLiteral("obs"))->width = 600;
    r.Band(BandKind::Detail)->Item(QStringLiteral("obs"))->left = 80;
    r.SavePdf(pdf("raro.pdf"));

    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {pdf("raro.pdf")});
    ASSERT_TRUE(fonts.waitForFinished(30000));
    const QStringList rows = QString::fromUtf8(fonts.readAllStandardOutput()).split(QLatin1Char('\n')).mid(2);
    QStringList names;
    for (const QString& row : rows) {
        if (row.trimmed().isEmpty())
            continue;
        names << row.section(QLatin1Char(' '), 0, 0);
        // name type encoding emb sub uni: every font embedded, with a map back to Unicode.
        const QStringList cols = row.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        ASSERT_GE(cols.size(), 5) << row.toStdString();
        EXPECT_EQ(cols.at(cols.size() - 5), QStringLiteral("yes")) << "not embedded: " << row.toStdString();
        EXPECT_EQ(cols.at(cols.size() - 3), QStringLiteral("yes")) << "no Unicode map: " << row.toStdString();
    }
    const QString all = names.join(QLatin1Char(' '));
    EXPECT_TRUE(all.contains(QLatin1String("Liberation"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("Symbola")) || all.contains(QLatin1String("Emoji"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("Noto"))) << all.toStdString();
    const QString text = PdfPages(pdf("raro.pdf")).value(0).simplified();
    EXPECT_TRUE(text.contains(raro)) << text.toStdString();
}
