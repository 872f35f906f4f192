/*
 * Checks printed listings end to end: rows from the test database go through a Query and a
 * QueryModel into a grid, CriaRelatorio turns the grid's columns into a report, and the saved PDF
 * is read back as words with positions. The kind of grid passed in decides how values are aligned
 * and whether hidden columns print, so the tests compare word edges with column edges worked out
 * in report units. The fixture shares the open query, its model and the path of the last PDF. A
 * test that needs other rows closes the query, changes its SQL and opens it again.
 */
#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/report/listing.h"
#include "framework/report/preview.h"
#include "framework/widgets/bandedgrid.h"
#include "support/test_reportpdf.h"
#include "support/testdb.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Three rows of an integer, a text, a date-time and a number column.
const char* const kRows = R"sql(SELECT codigo AS "CODIGO", nome AS "NOME", data AS "DATA", peso AS "PESO"
  FROM (VALUES (1, 'Alfa', CAST('2026-01-02 08:10' AS timestamp), 1234.5),
               (2, 'Beta', CAST('2026-01-03 09:40' AS timestamp), 7.25),
               (30, 'Gama', CAST('2026-01-04 00:00' AS timestamp), 0)) AS t(codigo, nome, data, peso)
 ORDER BY codigo)sql";

// Gives each test the three rows of kRows in an open query, with a model that names its four
// columns.
class ListingTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        query = std::make_unique<Query>();
        query->SetSQL(QString::fromUtf8(kRows));
        query->Open();
        model = std::make_unique<QueryModel>(query.get());
        model->SetColumns({{QStringLiteral("CODIGO"), QStringLiteral("Codigo")},
                           {QStringLiteral("NOME"), QStringLiteral("Nome")},
                           {QStringLiteral("DATA"), QStringLiteral("Data")},
                           {QStringLiteral("PESO"), QStringLiteral("Peso")}});
    }

    // The model goes in first, because a view without one has no columns to resize. Widths apply
    // by position from column 0, and the listing uses the same numbers as report units.
    template <class View>
    void setWidths(View& view, std::initializer_list<int> widths)
    {
        view.setModel(model.get());
        int column = 0;
        for (int w : widths)
            view.setColumnWidth(column++, w);
    }

    // Renders the listing and reads the words back.
    QVector<PdfWord> render(TF_Listagem5& listing, const char* name)
    {
        // The title is set after CriaRelatorio has built the listing and before SavePdf prints it.
        // The path stays in lastPdf so that a test can also read whole pages or the file's
        // properties.
        listing.QRLabel1->caption = QStringLiteral("Listagem Pesagens");
        lastPdf = dir.filePath(QLatin1String(name));
        // BALANCAO_KEEP_PDF=<folder> keeps the listings for a look (docs/ holds one).
        if (const QString keep = qEnvironmentVariable("BALANCAO_KEEP_PDF"); !keep.isEmpty())
            lastPdf = QDir(keep).filePath(QLatin1String(name));
        listing.SavePdf(lastPdf);
        return PdfWords(lastPdf);
    }

    // Report units from the page's left edge, in points.
    static double at(double units) { return UnitsToPoints(MmToUnits(10) + units); }

    QTemporaryDir dir;
    QString lastPdf;
    // The model holds a plain pointer to the query. Members are destroyed in reverse order, so
    // declaring the query first keeps it alive until the model is gone.
    std::unique_ptr<Query> query;
    std::unique_ptr<QueryModel> model;
};

}  // namespace

TEST_F(ListingTest, DataGridPrintsEveryColumnInOrderWithNumbersRightAndTextLeft)
{
    QTableView grid;
    setWidths(grid, {60, 150, 120, 100});
    grid.setColumnHidden(3, true);  // a plain grid lists its hidden columns too
    TF_Listagem5 listing;
    listing.CriaRelatorio(&grid);
    // A data field's own display format wins over the data set's display text.
    ReportItem* pesoField = listing.DetailBand1->Items().back().get();
    // Items follow the column order, so the last one in the detail band should be PESO; the check
    // stops the format from being set on another field.
    ASSERT_EQ(pesoField->field, QStringLiteral("PESO"));
    pesoField->displayFormat = QStringLiteral("#,##0.00");
    const auto words = render(listing, "grid.pdf");

    EXPECT_EQ(listing.orientation, QPageLayout::Portrait);
    // The footer label's place in portrait, from which a landscape listing shifts it.
    EXPECT_EQ(listing.QRLabel5->left, 370);
    const QString page = PdfPages(lastPdf).value(0);
    EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("Codigo\\s+Nome\\s+Data\\s+Peso"))));
    EXPECT_TRUE(page.contains(QStringLiteral("Listagem Pesagens")));
    EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("\\b30\\s+Gama\\s+04/01/2026"))));
    // Either separator is accepted, so 1234.5 may print as 1.234,50 or 1,234.50, but the two
    // decimals of the display format are required.
    EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("\\b1\\s+Alfa\\s+02/01/2026 08:10:00\\s+1[.,]234[.,]50\\n"))));
    EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("\\b2\\s+Beta\\s+03/01/2026 09:40:00\\s+7[.,]25\\n"))));

    const PdfWord* codigo = FindWord(words, QStringLiteral("30"));
    const PdfWord* nome = FindWord(words, QStringLiteral("Gama"));
    const PdfWord* data = FindWord(words, QStringLiteral("04/01/2026"));
    const PdfWord* peso = FindWord(words, QStringLiteral("Peso"));
    ASSERT_TRUE(codigo && nome && data && peso);
    // A gap of 10 units separates the columns: widths 60, 150, 120 and 100 give 0..60, 70..220,
    // 230..350 and 360..460. The tolerance is 2 points.
    EXPECT_NEAR(codigo->xMax, at(60), 2);    // integer: right-aligned in 0..60
    EXPECT_NEAR(nome->xMin, at(70), 2);      // text: left-aligned from 70
    EXPECT_NEAR(data->xMin, at(230), 2);     // date-time: left-aligned from 230
    // Qt reports a width of 0 for a hidden section, so an edge at 460 shows that the hidden column
    // was printed with its real width of 100.
    EXPECT_NEAR(peso->xMax, at(460), 2);     // number title: right-aligned, ends at 360 + 100
}

TEST_F(ListingTest, TableViewPrintsHiddenColumnsAndRightAlignsTextAndDates)
{
    BandedGrid grid;
    setWidths(grid, {60, 150, 120, 100});
    // The hidden column still prints and keeps its 150 units, so the date column stays at
    // 230..350.
    grid.setColumnHidden(1, true);
    TF_Listagem5 listing;
    listing.CriaRelatorio(GridTableView{&grid});
    const auto words = render(listing, "tv.pdf");

    const PdfWord* nome = FindWord(words, QStringLiteral("Gama"));
    const PdfWord* data = FindWord(words, QStringLiteral("04/01/2026"));
    ASSERT_TRUE(nome && data);
    EXPECT_NEAR(nome->xMax, at(220), 2);  // text right-aligned in 70..220
    // This row's time is midnight and prints as a date alone, so the date word itself ends at the
    // column's edge.
    EXPECT_NEAR(data->xMax, at(350), 2);  // date-time right-aligned in 230..350
}

TEST_F(ListingTest, BandedViewLeavesHiddenColumnsOutAndPlacesTheNextOneAfterTheLastPrinted)
{
    BandedGrid grid;
    setWidths(grid, {60, 150, 120, 100});
    grid.setColumnHidden(1, true);
    TF_Listagem5 listing;
    listing.CriaRelatorio(GridBandedTableView{&grid});
    const auto words = render(listing, "banded.pdf");

    // Both the value and the title have to be gone, since they are printed by separate items.
    EXPECT_EQ(FindWord(words, QStringLiteral("Gama")), nullptr);
    EXPECT_EQ(FindWord(words, QStringLiteral("Nome")), nullptr);
    const PdfWord* data = FindWord(words, QStringLiteral("04/01/2026"));
    ASSERT_TRUE(data);
    // With NOME left out its space closes up: DATA starts at 60 + 10 = 70 and ends at 70 + 120 =
    // 190, instead of 350.
    EXPECT_NEAR(data->xMax, at(190), 2);  // 70..190, right-aligned
}

TEST_F(ListingTest, TooWideForPortraitTurnsLandscapeAndShiftsTheFooter)
{
    QTableView narrow;
    setWidths(narrow, {60, 150, 120, 100});
    TF_Listagem5 portrait;
    portrait.CriaRelatorio(&narrow);
    const auto portraitWords = render(portrait, "portrait.pdf");

    QTableView wide;
    // Four columns of 200 with three gaps of 10 end at 830, too wide for portrait; the narrow grid
    // ends at 460 and stays upright.
    setWidths(wide, {200, 200, 200, 200});
    TF_Listagem5 landscape;
    landscape.CriaRelatorio(&wide);
    const auto landscapeWords = render(landscape, "landscape.pdf");

    EXPECT_EQ(landscape.orientation, QPageLayout::Landscape);
    // The portrait listing serves as the reference: each footer item is looked up there by name
    // and must sit exactly 328 units further left.
    for (ReportItem* item : {landscape.QRLabel5, landscape.QRSysData1, landscape.QRLabel6, landscape.QRSysData2})
        EXPECT_EQ(item->left, portrait.Item(item->name)->left + 328) << item->name.toStdString();
    const PdfWord* before = FindWord(portraitWords, QStringLiteral("Emissão:"));
    const PdfWord* after = FindWord(landscapeWords, QStringLiteral("Emissão:"));
    ASSERT_TRUE(before && after);
    // The page margin is the same on both sides of the subtraction, so only the shift remains,
    // converted to points.
    EXPECT_NEAR(after->xMin - before->xMin, UnitsToPoints(328), 1);
    EXPECT_GT(after->yMin, 500);  // still at the bottom of the (now shorter) page
    EXPECT_LT(after->yMin, 595);
    // All four columns printed; the last one from 630 to 830.
    for (const char* caption : {"Codigo", "Nome", "Data", "Peso"})
        EXPECT_NE(FindWord(landscapeWords, QLatin1String(caption)), nullptr) << caption;
    EXPECT_NEAR(FindWord(landscapeWords, QStringLiteral("Peso"))->xMax, at(830), 2);
}

TEST_F(ListingTest, ColumnWiderThanLandscapeIsLeftOutAndTheNextOneTakesItsPlace)
{
    QTableView grid;
    // NOME would run from 310 to 1110 and is dropped. DATA then takes 310..510 and PESO 520..620,
    // which gives the edges checked below.
    setWidths(grid, {300, 800, 200, 100});
    TF_Listagem5 listing;
    listing.CriaRelatorio(&grid);
    const auto words = render(listing, "dropped.pdf");

    EXPECT_EQ(listing.orientation, QPageLayout::Landscape);
    EXPECT_EQ(FindWord(words, QStringLiteral("Nome")), nullptr);
    EXPECT_EQ(FindWord(words, QStringLiteral("Gama")), nullptr);
    EXPECT_NEAR(FindWord(words, QStringLiteral("Data"))->xMin, at(310), 2);
    EXPECT_NEAR(FindWord(words, QStringLiteral("04/01/2026"))->xMin, at(310), 2);
    EXPECT_NEAR(FindWord(words, QStringLiteral("Peso"))->xMax, at(620), 2);
}

TEST_F(ListingTest, EmptyListingsStillHaveHeaderAndFooter)
{
    // A view without a model has no columns, so only the title and the footer are left to print.
    QTableView noModel;
    TF_Listagem5 bare;
    bare.CriaRelatorio(&noModel);
    render(bare, "bare.pdf");
    QString page = PdfPages(lastPdf).value(0);
    EXPECT_TRUE(page.contains(QStringLiteral("Listagem Pesagens")));
    EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("Página:\\s+1"))));
    EXPECT_FALSE(page.contains(QStringLiteral("Codigo")));

    // The model set up by the fixture stays attached to the query and keeps its columns, so a
    // result without rows still prints the column titles.
    query->Close();
    query->SetSQL(QString::fromUtf8(kRows) + QStringLiteral(" LIMIT 0"));
    query->Open();
    QTableView grid;
    setWidths(grid, {60, 150, 120, 100});
    TF_Listagem5 noRows;
    noRows.CriaRelatorio(&grid);
    render(noRows, "norows.pdf");
    const QStringList pages = PdfPages(lastPdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages.at(0).contains(QRegularExpression(QStringLiteral("Codigo\\s+Nome\\s+Data\\s+Peso"))));
    EXPECT_FALSE(pages.at(0).contains(QStringLiteral("Alfa")));
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("ZANTO - Sistemas Corporativos")));
}

TEST_F(ListingTest, PreviewOfAListingShowsItsPagesAndSavesThem)
{
    // 70 weighings: two portrait pages.
    query->Close();
    // Net weight is gross minus tare in every row: for n = 70, 31225 - 14210 = 17015, the same as
    // 16000 + 70 * 14.5. The plate carries the row number, which makes the last row easy to find
    // as ABC0070.
    query->SetSQL(QStringLiteral(R"sql(SELECT n AS "Número Pesagem", 'ABC' || lpad(CAST(n AS text), 4, '0') AS "Placa",
       CAST('2026-03-01 06:00' AS timestamp) + n * interval '37 minutes' AS "Data Peso Bruto",
       30000 + n * 17.5 AS "Peso Bruto (Kg)", 14000 + n * 3 AS "Tara (Kg)",
       16000 + n * 14.5 AS "Líquido (Kg)", 'balanca' AS "Usuário"
  FROM generate_series(1, 70) AS n)sql"));
    query->SetDisplayFormat(QStringLiteral("Peso Bruto (Kg)"), QStringLiteral(",0"));
    query->SetDisplayFormat(QStringLiteral("Tara (Kg)"), QStringLiteral(",0"));
    query->SetDisplayFormat(QStringLiteral("Líquido (Kg)"), QStringLiteral(",0"));
    query->SetDisplayFormat(QStringLiteral("Data Peso Bruto"), QStringLiteral("dd/mm/yyyy hh:nn"));
    query->Open();
    // No SetColumns here, so the titles expected on the page are the column names of the SQL. The
    // model is declared before the grid and therefore outlives it.
    QueryModel weighings(query.get());
    BandedGrid grid;
    grid.SetQueryModel(&weighings);
    // The widths add up to 620 and six gaps of 10 bring the right edge to 680, which still fits
    // portrait.
    const int widths[] = {90, 70, 110, 100, 80, 90, 80};
    for (int c = 0; c < 7; ++c)
        grid.setColumnWidth(c, widths[c]);
    TF_Listagem5 listing;
    listing.CriaRelatorio(GridTableView{&grid});
    listing.QRLabel1->caption = QStringLiteral("Listagem Balança");

    TF_Preview preview;
    // The listing is declared before the preview, so it is still there when the preview is
    // destroyed.
    preview.Attach(listing);
    preview.resize(1100, 800);
    preview.show();
    preview.activateWindow();
    // Waiting runs the event loop, which lets the shown window do its work before its state and
    // page count are read.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
    EXPECT_TRUE(preview.IsExecuted());
    EXPECT_EQ(preview.PageCount(), 2);
    EXPECT_EQ(preview.L_Status->text(), QStringLiteral("Página 1 de 2"));
    // BALANCAO_SCREENSHOT_DIR (under xvfb-run with the xcb platform) keeps a picture of the window.
    if (const QString shots = qEnvironmentVariable("BALANCAO_SCREENSHOT_DIR"); !shots.isEmpty()) {
        EXPECT_TRUE(preview.grab().save(QDir(shots).filePath(QStringLiteral("preview.png"))));
    }

    const QString file = dir.filePath(QStringLiteral("previewed.pdf"));
    preview.SalvarPdf(file);
    const QStringList pages = PdfPages(file);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages.at(0).contains(QRegularExpression(
        QStringLiteral("Número Pesagem\\s+Placa\\s+Data Peso Bruto\\s+Peso Bruto \\(Kg\\)\\s+Tara \\(Kg\\)"))));
    // The last row and the page number on the second page show that the rows carry on across the
    // page break.
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("ABC0070")));
    EXPECT_TRUE(pages.at(1).contains(QRegularExpression(QStringLiteral("Página:\\s+2"))));
    if (const QString keep = qEnvironmentVariable("BALANCAO_KEEP_PDF"); !keep.isEmpty())
        preview.SalvarPdf(QDir(keep).filePath(QStringLiteral("listing.pdf")));
}

TEST_F(ListingTest, ValuesTooWideKeepTheirStartAndMultiLineTextsShowEveryLine)
{
    query->Close();
    // The same number is selected twice to print it in a wide and a narrow column. It has 15
    // significant digits, which a float8 can give back unchanged. The E'' text holds real line
    // breaks, one \n and one \r\n, and n only orders the rows.
    query->SetSQL(QStringLiteral(R"sql(SELECT t.codigo AS "CODIGO", t.liquido AS "LIQUIDO", t.liquido AS "LIQUIDO2",
       t.obs AS "OBS"
  FROM (VALUES ('00123456789012345678', CAST(-99999999999.9999 AS float8), E'Linha um\nLinha dois\r\nLinha três', 1),
               ('7', CAST(-5 AS float8), 'depois', 2)) AS t(codigo, liquido, obs, n)
 ORDER BY t.n)sql"));
    query->Open();
    // Replaces the columns the fixture set, whose fields are not all in this result.
    model->SetColumns({{QStringLiteral("CODIGO"), QStringLiteral("Código")},
                       {QStringLiteral("LIQUIDO"), QStringLiteral("Líquido")},
                       {QStringLiteral("LIQUIDO2"), QStringLiteral("Liq")},
                       {QStringLiteral("OBS"), QStringLiteral("Obs")}});
    BandedGrid grid;
    setWidths(grid, {60, 80, 40, 150});  // 0..60, 70..150, 160..200, 210..360; all right-aligned
    TF_Listagem5 listing;
    listing.CriaRelatorio(GridTableView{&grid});
    const auto words = render(listing, "fit.pdf");

    // Returns the first match or null. The pointers lead into words, which must stay unchanged
    // while they are used.
    auto startingWith = [&](const QString& start) -> const PdfWord* {
        for (const PdfWord& w : words)
            if (w.text.startsWith(start))
                return &w;
        return nullptr;
    };
    // A missing word counts as outside, and each edge may be off by one point.
    auto within = [](const PdfWord* w, double from, double to) {
        return w && w->xMin >= at(from) - 1 && w->xMax <= at(to) + 1;
    };
    // Drawn smaller: the whole number, sign first, inside its column.
    const PdfWord* whole = FindWord(words, QStringLiteral("-99999999999.9999"));
    ASSERT_TRUE(whole);
    EXPECT_TRUE(within(whole, 70, 150)) << whole->xMin << " " << whole->xMax;
    // Too wide even when smaller: cut at the end with an ellipsis, never at the front.
    std::vector<const PdfWord*> cut;
    // The wide column's number also starts with -999 but has no ellipsis, so just the one from the
    // 40-unit column is collected.
    for (const PdfWord& w : words)
        if (w.text.startsWith(QLatin1String("-999")) && w.text.endsWith(QChar(0x2026)))
            cut.push_back(&w);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_TRUE(within(cut[0], 160, 200)) << cut[0]->text.toStdString();
    const PdfWord* code = startingWith(QStringLiteral("0012345"));
    ASSERT_TRUE(code);
    EXPECT_TRUE(code->text.endsWith(QChar(0x2026))) << code->text.toStdString();
    EXPECT_TRUE(within(code, 0, 60));
    // These are the code's last ten digits; a word starting with them would mean that right
    // alignment had cut off the front.
    EXPECT_EQ(startingWith(QStringLiteral("9012345678")), nullptr);

    // Every line of the observation, one under the other, and the next row below them all.
    const PdfWord* one = FindWord(words, QStringLiteral("um"));
    const PdfWord* two = FindWord(words, QStringLiteral("dois"));
    const PdfWord* three = FindWord(words, QStringLiteral("três"));
    const PdfWord* next = FindWord(words, QStringLiteral("depois"));
    ASSERT_TRUE(one && two && three && next);
    // The lines must go down the page in order, and the next row has to start below the third, so
    // the row grows with its tallest value.
    EXPECT_LT(one->yMax, two->yMax);
    EXPECT_LT(two->yMax, three->yMax);
    EXPECT_LT(three->yMax, next->yMin);
    EXPECT_TRUE(within(three, 210, 360));

    // The file's title is the listing's.
    QProcess info;
    // pdfinfo is a separate program that must be on the path; if it cannot start, the wait returns
    // false and the test fails here. (?m) lets ^ and $ match at each line of its output.
    info.start(QStringLiteral("pdfinfo"), {lastPdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression(QStringLiteral("(?m)^Title:\\s+Listagem Pesagens$"))));
}
