// Characters Qt's PDF writer draws but leaves out of the file's text (emoji, scripts beyond
// U+FFFF, characters no font has): drawn as QPainter::drawText draws them, and read back by
// pdftotext in their place in the text, in every alignment, weight and slant, on any page.
#include "framework/report/pdftextlayer.h"
#include "framework/report/reportdocument.h"
#include "support/test_reportpdf.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Emoji (U+1F402, U+1F69A), Gothic (U+10330), a CJK Extension B ideograph no installed font
// has (U+2000B, drawn as the empty box) and a BMP script from a fallback font (Georgian).
const QString Raro = QStringLiteral("Boi \U0001F402 caminhão \U0001F69A gótico \U00010330\U00010331 raro \U0002000B ქართ fim");

QString runPdftotext(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The page's text in reading order, blanks and line breaks each made one blank.
QString pageText(const QString& pdf, int page)
{
    const QString n = QString::number(page);
    return runPdftotext({QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")}).simplified();
}

void expectQpdfCheckPasses(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
}

ReportStep textStep(const QString& text, const QRectF& rect, int flags, bool bold = false, bool italic = false)
{
    ReportStep s;
    s.kind = ReportStep::Text;
    s.text = text;
    s.rect = rect;
    s.flags = flags;
    s.font = ReportFont(QString(), 10, bold, italic);
    return s;
}

}  // namespace

// The texts that are laid out here land exactly where QPainter::drawText puts them: the same
// pixels, in every alignment, with line breaks and wrapping, and cut at a rectangle too small.
TEST(PdfTextLayer, DrawsWhereQPainterDrawTextDraws)
{
    const struct {
        const char* name;
        QString text;
        int flags;
        QRectF rect;
    } cases[] = {
        {"left", Raro, Qt::AlignLeft | Qt::AlignTop, QRectF(10, 5, 700, 40)},
        {"right", Raro, Qt::AlignRight | Qt::AlignTop, QRectF(10.3, 5.6, 700, 40)},
        {"right, trailing blanks", Raro + QStringLiteral("   "), Qt::AlignRight | Qt::AlignTop, QRectF(10, 5, 700, 40)},
        {"centre", Raro, Qt::AlignHCenter | Qt::AlignVCenter, QRectF(10, 5, 700, 60)},
        {"two lines", QStringLiteral("\U0001F402 primeira\nsegunda ქართ longa"), Qt::AlignRight | Qt::AlignBottom,
         QRectF(20, 5, 400, 80)},
        {"wrapped", Raro + QLatin1Char(' ') + Raro, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QRectF(5, 5, 300, 110)},
        {"cut", Raro, Qt::AlignLeft | Qt::AlignTop, QRectF(5, 5, 120, 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage expected(760, 120, QImage::Format_ARGB32_Premultiplied);
        QImage drawn(expected.size(), expected.format());
        expected.fill(Qt::white);
        drawn.fill(Qt::white);
        const QFont font = ReportFont(QString(), 11);
        {
            QPainter p(&expected);
            p.setFont(font);
            p.drawText(c.rect, c.flags, c.text);
        }
        PdfTextLayer layer;
        layer.BeginPage();
        {
            QPainter p(&drawn);
            p.setFont(font);
            DrawReportText(p, c.rect, c.flags, c.text, &layer);
        }
        EXPECT_GT(layer.MarkCount(), 0);
        EXPECT_TRUE(drawn == expected);
    }
}

// Every character, in its place in the text: left, right-aligned bold (Qt doubles the glyphs
// of a font without a bold face), centred italic and on two lines, on the second page too.
// The rewritten file passes qpdf's check and keeps its fonts embedded with their Unicode maps.
TEST(PdfTextLayer, TheTextLayerKeepsEveryCharacterInTextOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("raro.pdf"));
    const QString segunda = QStringLiteral("\U0001F69A primeira linha\n\U0002000B segunda \U0001F402");
    ReportDocument doc;
    doc.pages.resize(2);
    doc.pages[0].steps = {
        textStep(QStringLiteral("INICIO"), QRectF(40, 20, 300, 20), Qt::AlignLeft),
        textStep(Raro, QRectF(40, 60, 700, 20), Qt::AlignLeft),
        textStep(Raro, QRectF(40, 100, 700, 20), Qt::AlignRight, true),
        textStep(Raro, QRectF(40, 140, 700, 20), Qt::AlignHCenter, false, true),
    };
    doc.pages[1].steps = {textStep(segunda, QRectF(40, 60, 400, 60), Qt::AlignRight, true)};
    doc.SavePdf(pdf);

    const QString um = pageText(pdf, 1);
    EXPECT_EQ(um.toStdString(), QStringList({QStringLiteral("INICIO"), Raro, Raro, Raro}).join(QLatin1Char(' ')).toStdString());
    const QString dois = pageText(pdf, 2);
    EXPECT_EQ(dois.toStdString(), segunda.simplified().toStdString());
    expectQpdfCheckPasses(pdf);

    // Each glyph's word keeps its box on the page: the emoji is a word of its own between its
    // neighbours on the same line.
    const QVector<PdfWord> words = PdfWords(pdf);
    const PdfWord* boi = FindWord(words, QStringLiteral("Boi"), 1);
    const PdfWord* emoji = FindWord(words, QStringLiteral("\U0001F402"), 1);
    const PdfWord* caminhao = FindWord(words, QStringLiteral("caminhão"), 1);
    ASSERT_TRUE(boi && emoji && caminhao);
    EXPECT_GT(emoji->xMin, boi->xMax);
    EXPECT_LT(emoji->xMax, caminhao->xMin);
    EXPECT_NEAR(emoji->yMin, boi->yMin, 3);
}

// "Print to file" writes a PDF too: its text is as whole as a saved file's.
TEST(PdfTextLayer, APrinterWritingAFileKeepsEveryCharacter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ReportDocument doc;
    doc.pages.resize(1);
    doc.pages[0].steps = {textStep(Raro, QRectF(40, 60, 700, 20), Qt::AlignLeft)};
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("impresso.pdf")));
    doc.Print(printer);
    EXPECT_EQ(pageText(printer.outputFileName(), 1).toStdString(), Raro.toStdString());
}

// Texts whose characters all map back leave the file as Qt wrote it.
TEST(PdfTextLayer, PlainTextsNoteNothing)
{
    QImage image(200, 50, QImage::Format_ARGB32_Premultiplied);
    PdfTextLayer layer;
    layer.BeginPage();
    QPainter p(&image);
    p.setFont(ReportFont(QString(), 10));
    for (const QString& text : {QStringLiteral("Peso líquido: 17.050,25 kg — “ok”"), QStringLiteral("ქართული Ελληνικά Русский")})
        DrawReportText(p, QRectF(0, 0, 200, 50), Qt::AlignLeft, text, &layer);
    EXPECT_EQ(layer.MarkCount(), 0);
    EXPECT_EQ(layer.Apply(QStringLiteral("/nonexistent/never-read.pdf")), 0);
}
