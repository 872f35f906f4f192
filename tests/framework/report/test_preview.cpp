/*
 * Types, scrolls, zooms, saves and prints as a user would, then reads back the page, scroll
 * position, texts and files that result. The number box comes first on its own: its typing and
 * formatting rules as plain functions, then its focus handling in a live window. After that an
 * in-memory report is attached to a preview window, and keys sent to the page box drive the
 * viewer. Focus is part of what is checked, so the windows must be active before any key is sent.
 * The expected page numbers all follow from the band heights and row counts given to
 * definePreviewReport.
 */
#include "framework/forms/prompt.h"
#include "framework/report/preview.h"
#include "framework/widgets/numedit.h"
#include "framework/widgets/numeditrules.h"
#include "support/test_reportpdf.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <set>

TEST(NumEditRules, TypingTable)
{
    // One key press per row: the text, caret and selection before it, the key, the decimals
    // allowed, then the outcome. A selLength of 0 means nothing is selected, whatever selStart
    // says. For example "12,34" with the caret at 3 and a typed 9 becomes "12,934", is cut back to
    // two decimals as "12,93", and the caret ends behind the 9 at 4. A comma at 1 in "1234" gives
    // "1,234", cut to "1,23" with the caret at 2.
    struct Case {
        const char* text;
        int cursor, selStart, selLength;
        char typed;
        int decimals;
        const char* expected;  // nullptr: dropped
        int expectedCursor;
        bool beep;
    } cases[] = {
        {"", 0, 0, 0, '5', 2, "5", 1, false},
        {"12", 2, 0, 0, ',', 2, "12,", 3, false},
        {"12", 2, 0, 0, '.', 2, "12,", 3, false},           // "." enters the decimal separator too
        {"12,5", 4, 0, 0, ',', 2, "12,5", 3, false},        // a second separator: caret jumps behind the first
        {"12,5", 1, 0, 0, '.', 2, "12,5", 3, false},
        {"12,34", 5, 0, 0, '6', 2, nullptr, 5, true},       // beyond the decimals at the end
        {"12,34", 3, 0, 0, '9', 2, "12,93", 4, false},      // in the middle: the last digit gives way
        {"12,3", 4, 0, 0, '4', 2, "12,34", 5, false},
        {"1234", 1, 0, 0, ',', 2, "1,23", 2, false},        // separator into the middle cuts to 2 decimals
        {"1234", 0, 0, 0, ',', 0, nullptr, 0, true},        // no decimals: refused
        {"-12", 0, 0, 0, '5', 2, nullptr, 0, true},         // negative, caret at the start: only "-"
        {"-12", 0, 0, 0, '-', 2, "12", 0, false},
        {"-12", 3, 0, 0, '-', 2, "12", 2, false},           // "-" toggles wherever the caret is
        {"12", 1, 0, 0, '-', 2, "-12", 2, false},
        {"12", 0, 0, 2, '-', 2, "-", 1, false},             // whole text selected: replaced
        {"12", 0, 0, 2, '7', 2, "7", 1, false},
        {"12,34", 0, 2, 3, ',', 2, "12,", 3, false},        // the selected separator is replaced
        {"12", 2, 0, 0, 'a', 2, nullptr, 2, true},
        {"12", 2, 0, 0, ' ', 2, nullptr, 2, true},
    };
    for (const Case& c : cases) {
        NumEditState s;
        s.text = QLatin1String(c.text);
        s.cursor = c.cursor;
        s.selectionStart = c.selStart;
        s.selectionLength = c.selLength;
        const NumEditOutcome out = NumEditType(s, QLatin1Char(c.typed), c.decimals, QLatin1Char(','));
        // Names the failing row by its text and key, since all rows share the same checks.
        const std::string label = std::string(c.text) + " <- " + c.typed;
        if (c.expected) {
            EXPECT_EQ(out.kind, NumEditOutcome::Changed) << label;
            EXPECT_EQ(out.state.text, QLatin1String(c.expected)) << label;
            EXPECT_EQ(out.state.cursor, c.expectedCursor) << label;
        } else {
            // A dropped key must hand the text back untouched. The caret is compared only in the
            // branch for changed texts.
            EXPECT_EQ(out.kind, NumEditOutcome::Dropped) << label;
            EXPECT_EQ(out.state.text, s.text) << label;
        }
        EXPECT_EQ(out.beep, c.beep) << label;
    }
    // Backspace and the characters that Ctrl+C, Ctrl+X and Ctrl+V produce must be left to the line
    // edit itself. The caret stands before the minus sign, where a digit would be dropped, so this
    // also shows that control characters are let through before that rule applies.
    for (char control : {'\x08', '\x03', '\x18', '\x16'})
        EXPECT_EQ(NumEditType({QStringLiteral("-1"), 0, 0, 0}, QLatin1Char(control), 2, QLatin1Char(',')).kind,
                  NumEditOutcome::PassThrough);
}

TEST(NumEditRules, ReadingAndShowing)
{
    // The separator is handed in, so reading does not depend on the locale of the machine. With a
    // comma as separator the points count as grouping and are skipped: "1.234,56" reads as
    // 1234.56. Text without digits, empty or a lone minus, reads as 0.
    const QChar sep(QLatin1Char(','));
    EXPECT_DOUBLE_EQ(NumEditValue(QStringLiteral("1.234,56"), sep), 1234.56);
    EXPECT_DOUBLE_EQ(NumEditValue(QStringLiteral("-1.234"), sep), -1234);
    EXPECT_DOUBLE_EQ(NumEditValue(QStringLiteral("12,3,4"), sep), 12.34);  // the first separator only
    EXPECT_DOUBLE_EQ(NumEditValue(QString(), sep), 0);
    EXPECT_DOUBLE_EQ(NumEditValue(QStringLiteral("-"), sep), 0);
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // Text for editing has no grouping, as the typing rules know only digits, a minus and one
    // separator. The display text groups on request (the third argument) and rounds to the
    // decimals: 1234.4 with none shows as 1234.
    EXPECT_EQ(NumEditEditText(1234.5, 2, br), QStringLiteral("1234,50"));
    EXPECT_EQ(NumEditDisplayText(1234.5, 2, true, br), QStringLiteral("1.234,50"));
    EXPECT_EQ(NumEditDisplayText(1234.4, 0, false, br), QStringLiteral("1234"));
}

// Follows one box through a refused exit, an accepted one, a click and a change of value. The
// steps build on each other: each starts from the text and focus the step before left behind.
TEST(TNumEdit, LeavingOutOfRangeKeepsTheFocusAndSkipsTheExitHandler)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new TNumEdit(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(box);
    layout->addWidget(other);
    // A fixed locale makes the grouped and fixed texts checked at the end independent of the
    // system's settings.
    box->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    box->SetDecimals(0);
    box->MinValue = 1;
    box->MaxValue = 10;
    int outOfRange = 0, exits = 0;
    box->OnOutOfRange = [&](TNumEdit&) { ++outOfRange; };
    box->OnExit = [&](TNumEdit&) { ++exits; };
    window.show();
    window.activateWindow();
    // Widgets get keyboard focus only in an active window. Without this wait the focus checks
    // below would depend on how fast the window system is.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    box->setFocus();
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->selectedText(), box->text());  // entering selects all
    QTest::keyClicks(box, QStringLiteral("25"));
    EXPECT_EQ(box->text(), QStringLiteral("25"));
    // 25 lies above MaxValue, so the box takes the focus back before setFocus returns: no event
    // loop runs between this call and the checks. OnOutOfRange has run once by then, and OnExit
    // not at all.
    other->setFocus();
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(outOfRange, 1);
    EXPECT_EQ(exits, 0);
    // The refused text is selected again, so the next key replaces it. Without that, the 7 typed
    // below would make "257" and be refused too.
    EXPECT_EQ(box->selectedText(), QStringLiteral("25"));

    QTest::keyClicks(box, QStringLiteral("7"));
    other->setFocus();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(exits, 1);
    EXPECT_DOUBLE_EQ(box->Value(), 7);

    // A click into the unfocused box selects all of it.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->selectedText(), QStringLiteral("7"));
    other->setFocus();

    box->SetDecimals(2);
    // A value set by code is shown even when it lies outside MinValue to MaxValue, here 1234567.5
    // against a maximum of 10. The range matters when the user leaves the box.
    box->SetValue(1234567.5);
    EXPECT_EQ(box->text(), QStringLiteral("1.234.567,50"));  // unfocused: grouped
    box->setFocus();
    EXPECT_EQ(box->text(), QStringLiteral("1234567,50"));    // focused: fixed notation
}

namespace {

// Pages of 44 rows: "PREVIA" on top, the row's number, the page number at the bottom.
void definePreviewReport(Report& report, int rows)
{
    // Every row has the same text, so pages differ only by the row number and page number printed
    // on them. The band heights below decide how many rows fit: a change to one of them shifts the
    // 44 rows a page and with it the 15 and 4000 pages the tests count on.
    report.SetDataSource(std::make_shared<MemoryRows>(QStringList(rows, QStringLiteral("linha"))));
    ReportBand* header = report.AddBand(BandKind::PageHeader, QStringLiteral("H"), 40);
    header->AddLabel(QStringLiteral("t"), QStringLiteral("PREVIA"), 0, 0, 200, 20);
    ReportBand* detail = report.AddBand(BandKind::Detail, QStringLiteral("D"), 22);
    detail->AddField(QStringLiteral("n"), QStringLiteral("N"), 0, 2, 100, 16);
    ReportBand* footer = report.AddBand(BandKind::PageFooter, QStringLiteral("F"), 20);
    footer->AddSysData(QStringLiteral("p"), SysDataKind::PageNumber, 0, 2, 100, 15);
}

// Attaches the report before showing, because opening the window is what produces it. The fixed
// size decides how much of a page is visible, on which the scroll positions and the set of painted
// pages depend. It returns void because ASSERT_TRUE can only be used in such functions.
void showPreview(TF_Preview& preview, Report& report)
{
    preview.Attach(report);
    preview.resize(1000, 760);
    preview.show();
    preview.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
}

// Gives each test a freshly opened preview on page 1 of the same short report. If the window does
// not become active, the fatal failure in SetUp keeps the test body from running.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 14 full pages take 616 rows, which leaves 34 for the fifteenth.
        definePreviewReport(report, 650);  // 15 pages, the last one shorter
        showPreview(preview, report);
    }
    int current() const { return preview.ppViewer1->currentPage(); }
    QScrollBar* vertical() const
    {
        return preview.ppViewer1->verticalScrollBar();
    }

    // Declared before the preview and therefore destroyed after it, so the attached report
    // outlives the window that shows it.
    Report report;
    TF_Preview preview;
};

}  // namespace

TEST_F(PreviewTest, OpeningProducesTheReportAndShowsTheFirstZoomEntry)
{
    EXPECT_TRUE(preview.NumEdit1->hasFocus());
    EXPECT_TRUE(preview.IsExecuted());
    EXPECT_EQ(preview.PageCount(), 15);
    EXPECT_EQ(preview.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
    EXPECT_EQ(preview.ppViewer1->zoomMode(), ReportPageView::FitToWidth);
    EXPECT_EQ(preview.L_Status->text(), QStringLiteral("Página 1 de 15"));
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Visualização"));
    EXPECT_EQ(preview.NumEdit1->toolTip(), QStringLiteral("Ir para a página ..."));
}

// The preview opens at the top of the first page (not in its middle, where the viewer centres).
TEST_F(PreviewTest, OpensAtTheTopOfTheFirstPage)
{
    // Lets pending layout and scrolling finish, so the position read next is the one the user ends
    // up seeing.
    QApplication::processEvents();
    const int inicial = vertical()->value();
    EXPECT_EQ(current(), 1);
    QTest::keyClick(preview.NumEdit1, Qt::Key_End);  // the bottom of page 1 lies further down
    EXPECT_GT(vertical()->value(), inicial);
    const int fim = vertical()->value();
    QTest::keyClick(preview.NumEdit1, Qt::Key_Home, Qt::ControlModifier);
    // Where Ctrl+Home puts the page's top, give or take the viewer's margin (the centre of
    // the page lies hundreds of pixels further down).
    EXPECT_NEAR(inicial, vertical()->value(), 20);
    // Guards the comparison above: if the page barely scrolled, top, middle and bottom would lie
    // close together and the 20 pixels of tolerance would prove nothing.
    EXPECT_LT(inicial + 200, fim);
}

// Printed to a file or saved as PDF: the user is told where the file is.
TEST_F(PreviewTest, APrintToAFileSaysWhereItWent)
{
    QTemporaryDir dir;
    // Must exist before the first save, as the messages are read back from it at the end, in the
    // order they were shown.
    PromptScript prompts;
    const QString salvo = dir.filePath(QStringLiteral("relatorio"));
    // The name comes without an ending and the file is found with ".pdf" added, which is also the
    // name the message must give.
    preview.SalvarPdfEscolhido(salvo);
    EXPECT_TRUE(QFile::exists(salvo + QStringLiteral(".pdf")));
    preview.SalvarPdfEscolhido(QString());  // the dialog cancelled: nothing, no message
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString impresso = dir.filePath(QStringLiteral("impresso.pdf"));
    printer.setOutputFileName(impresso);
    preview.ImprimeEscolhido(printer);
    EXPECT_TRUE(QFile::exists(impresso));
    // Comparing the whole list also proves that the cancelled dialog added no message between the
    // two.
    EXPECT_EQ(prompts.texts(), (QStringList{QStringLiteral("Impressão gravada no arquivo:\n") + salvo + QStringLiteral(".pdf"),
                                            QStringLiteral("Impressão gravada no arquivo:\n") + impresso}));
    EXPECT_EQ(prompts.records()[0].icon, PromptIcon::Information);
}

TEST_F(PreviewTest, ContextMenuItemsAndTheirShortcuts)
{
    struct Item {
        const char* name;
        const char* text;
        QKeySequence keys;
    } items[] = {
        {"Imprime1", "Imprime", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"IrParaPagina1", "Ir para página ...", QKeySequence(Qt::CTRL | Qt::Key_G)},
        {"Zoom1", "Zoom", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"Sair1", "Sair", QKeySequence(Qt::Key_Escape)},
    };
    // Fatal, because the loop reads four actions by position. The order counts as well, since it
    // is the order of the menu.
    ASSERT_EQ(preview.actions().size(), 4);
    for (int i = 0; i < 4; ++i) {
        QAction* action = preview.actions().at(i);
        EXPECT_EQ(action->objectName(), QLatin1String(items[i].name));
        // The texts hold accented letters and need decoding as UTF-8; the object names are plain
        // ASCII.
        EXPECT_EQ(action->text(), QString::fromUtf8(items[i].text));
        EXPECT_EQ(action->shortcut(), items[i].keys);
    }
    // The page box already has the focus after opening, so Zoom goes first: only then does the
    // next action show that it moves the focus back. Sair comes last because it closes the window.
    preview.findChild<QAction*>(QStringLiteral("Zoom1"))->trigger();
    EXPECT_TRUE(preview.AdrockComboBox1->hasFocus());
    preview.findChild<QAction*>(QStringLiteral("IrParaPagina1"))->trigger();
    EXPECT_TRUE(preview.NumEdit1->hasFocus());
    preview.findChild<QAction*>(QStringLiteral("Sair1"))->trigger();
    EXPECT_FALSE(preview.isVisible());
}

TEST_F(PreviewTest, TypingAPageAndEnterShowsIt)
{
    // Opening left the page box focused with its text selected, so these digits replace the 1
    // instead of following it.
    QTest::keyClicks(preview.NumEdit1, QStringLiteral("12"));
    QTest::keyClick(preview.NumEdit1, Qt::Key_Return);
    EXPECT_EQ(current(), 12);
    EXPECT_DOUBLE_EQ(preview.NumEdit1->Value(), 12);
    EXPECT_EQ(preview.L_Status->text(), QStringLiteral("Página 12 de 15"));
    // A page that does not exist leaves the viewer where it is and the box shows that page.
    preview.NumEdit1->selectAll();
    QTest::keyClicks(preview.NumEdit1, QStringLiteral("99"));
    // Key_Enter is the key on the numeric pad and Key_Return the one used above; both have to
    // work.
    QTest::keyClick(preview.NumEdit1, Qt::Key_Enter);
    EXPECT_EQ(current(), 12);
    EXPECT_DOUBLE_EQ(preview.NumEdit1->Value(), 12);
}

// All keys go to the page box, which passes them on to the viewer, so the user can page through
// without leaving it. The pages form one continuous strip: a larger scroll value means further
// down the report.
TEST_F(PreviewTest, PageKeysMoveThroughPagesAndStopAtTheLast)
{
    QTest::keyClick(preview.NumEdit1, Qt::Key_End);  // bottom of page 1
    const int bottomOfFirst = vertical()->value();
    QTest::keyClick(preview.NumEdit1, Qt::Key_PageDown);
    EXPECT_EQ(current(), 2);
    EXPECT_GT(vertical()->value(), bottomOfFirst);
    QTest::keyClick(preview.NumEdit1, Qt::Key_PageUp);  // at the top of page 2: back to page 1's bottom
    EXPECT_EQ(current(), 1);

    QTest::keyClick(preview.NumEdit1, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(current(), 15);
    // Ctrl+End went to the very bottom, so the following PageDown has neither more of this page
    // nor a next page to show, and not even the scroll value may change.
    const int lastBottom = vertical()->value();
    QTest::keyClick(preview.NumEdit1, Qt::Key_PageDown);
    EXPECT_EQ(current(), 15);
    EXPECT_EQ(vertical()->value(), lastBottom);

    QTest::keyClick(preview.NumEdit1, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(current(), 1);
    EXPECT_DOUBLE_EQ(preview.NumEdit1->Value(), 1);
    const int top = vertical()->value();
    QTest::keyClick(preview.NumEdit1, Qt::Key_Down);
    EXPECT_EQ(vertical()->value(), top + vertical()->singleStep());
}

TEST_F(PreviewTest, ZoomEntriesSetTheViewerAndReturnTheFocusToThePageBox)
{
    EXPECT_EQ(TF_Preview::ZoomEntries(),
              (QStringList{"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%", "75%",
                           "100%", "150%"}));
    // The order of the rows matters. "Tamanho Normal" and "100%" both mean 1.0 and are kept apart
    // by other factors, so neither passes on a value left by the other. "Largura da Página" is the
    // mode the preview opens with, so it comes last, after the mode has changed.
    struct Case {
        const char* entry;
        ReportPageView::ZoomMode mode;
        double factor;  // 0: fitted
    } cases[] = {
        {"Página Inteira", ReportPageView::FitInView, 0},
        {"50%", ReportPageView::CustomZoom, 0.5},
        {"Tamanho Normal", ReportPageView::CustomZoom, 1.0},
        {"150%", ReportPageView::CustomZoom, 1.5},
        {"10%", ReportPageView::CustomZoom, 0.1},
        {"100%", ReportPageView::CustomZoom, 1.0},
        {"Largura da Página", ReportPageView::FitToWidth, 0},
    };
    for (const Case& c : cases) {
        // Puts the focus on the list first; otherwise the page box would still have it and the
        // last check of the loop would prove nothing.
        preview.AdrockComboBox1->setFocus();
        const int index = preview.AdrockComboBox1->findText(QString::fromUtf8(c.entry));
        ASSERT_GE(index, 0) << c.entry;
        preview.AdrockComboBox1->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand.
        emit preview.AdrockComboBox1->activated(index);
        EXPECT_EQ(preview.ppViewer1->zoomMode(), c.mode) << c.entry;
        if (c.factor > 0) {
            EXPECT_NEAR(preview.ppViewer1->zoomFactor(), c.factor, 1e-9) << c.entry;
        }
        EXPECT_TRUE(preview.NumEdit1->hasFocus()) << c.entry;
    }
}

// Saved and printed from the preview, page by page: the pages of the document built whole.
TEST_F(PreviewTest, SavesAndPrintsEveryPageOfTheShownReport)
{
    QTemporaryDir dir;
    const QString built = dir.filePath(QStringLiteral("inteiro.pdf"));
    // The document built in one go is the reference for both files. Finding row 650 on its last
    // page shows that the reference itself is complete.
    report.Build().SavePdf(built);
    const QStringList expected = PdfPages(built);
    ASSERT_EQ(expected.size(), 15);
    EXPECT_TRUE(expected.at(14).contains(QStringLiteral("R0650")));

    const QString saved = dir.filePath(QStringLiteral("previa.pdf"));
    preview.SalvarPdf(saved);
    QPrinter printer(QPrinter::HighResolution);
    const QString printed = dir.filePath(QStringLiteral("impresso.pdf"));
    // Done before printing, so that the pages end up in a file whose text can be read back.
    PrintToPdfFile(printer, printed);
    preview.Imprime(printer);
    EXPECT_EQ(PdfPages(saved), expected);
    EXPECT_EQ(PdfPages(printed), expected);
}

// A long report: the preview draws only the pages on screen, counts the rest between the
// window's events (leaving the page box to the user meanwhile), and makes a page when the
// user goes to it.
TEST(PreviewLong, DrawsThePagesOnScreenOnlyAndAPageWhenAskedFor)
{
    Report report;
    // 44 rows on each of 4000 pages, 176000 in all: enough for the counting to be still under way
    // while the test types.
    definePreviewReport(report, 44 * 4000);
    TF_Preview preview;
    std::set<int> painted;
    // Connected before the window is shown, so the first paint is recorded too. The set is sorted:
    // its first and last elements are the lowest and highest page drawn.
    QObject::connect(preview.ppViewer1, &ReportPageView::pagePainted, [&](int page) { painted.insert(page); });
    showPreview(preview, report);
    QApplication::processEvents();
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(*painted.begin(), 1);
    EXPECT_LE(*painted.rbegin(), 2);  // a page and the top of the next fill the window

    preview.NumEdit1->selectAll();
    // Typed one digit at a time with events in between. If the running count wrote to the page
    // box, it would overwrite the unfinished number and Return would not lead to page 321.
    for (const char* digit : {"3", "2", "1"}) {
        QTest::keyClicks(preview.NumEdit1, QLatin1String(digit));
        QApplication::processEvents();  // slices of the count run between the keys
    }
    // Forgets what was drawn so far, so the set holds only what the jump draws: 321 and at most a
    // neighbour on either side, none of the pages skipped.
    painted.clear();
    QTest::keyClick(preview.NumEdit1, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(preview.ppViewer1->currentPage(), 321);
    ASSERT_FALSE(painted.empty());
    EXPECT_GE(*painted.begin(), 320);
    EXPECT_LE(*painted.rbegin(), 322);
    EXPECT_TRUE(painted.count(321));

    EXPECT_EQ(preview.PageCount(), 4000);
    EXPECT_EQ(preview.L_Status->text(), QStringLiteral("Página 321 de 4000"));
    QTest::keyClick(preview.NumEdit1, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(preview.ppViewer1->currentPage(), 4000);
}
