// Spreadsheet export: the file dialog's rules, and the written XLSX and XLS files read back by
// other programs (Python's zipfile and XML parser for XLSX, xlrd for XLS) and compared with
// the grid.
#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/export/export.h"
#include "framework/export/xls.h"
#include "framework/export/xlsx.h"
#include "framework/forms/prompt.h"
#include "framework/widgets/bandedgrid.h"
#include "support/testdb.h"

#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Prints {"rows": [[[kind, value], ...], ...], "widths": [...]}; kinds: "s" text, "n" number,
// "d" date (value: the serial), "" empty.
const char* kReader = R"py(
import sys, json, zipfile, re
import xml.etree.ElementTree as ET
path = sys.argv[1]
out = {"rows": [], "widths": []}
if path.lower().endswith(".xlsx"):
    ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
    z = zipfile.ZipFile(path)
    shared = []
    if "xl/sharedStrings.xml" in z.namelist():
        for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", ns):
            shared.append("".join(t.text or "" for t in si.iter("{%s}t" % ns["m"])))
    styles = ET.fromstring(z.read("xl/styles.xml"))
    fmts = {int(f.get("numFmtId")): f.get("formatCode") for f in styles.findall("m:numFmts/m:numFmt", ns)}
    xfs = [int(x.get("numFmtId", "0")) for x in styles.findall("m:cellXfs/m:xf", ns)]
    sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
    for col in sheet.findall("m:cols/m:col", ns):
        out["widths"].append(float(col.get("width")))
    def colnum(ref):
        letters = re.match(r"[A-Z]+", ref).group(0)
        n = 0
        for ch in letters:
            n = n * 26 + ord(ch) - 64
        return n - 1
    for row in sheet.findall("m:sheetData/m:row", ns):
        cells = []
        for c in row.findall("m:c", ns):
            i = colnum(c.get("r"))
            while len(cells) < i:
                cells.append(["", None])
            t = c.get("t")
            if t == "inlineStr":
                cells.append(["s", "".join(x.text or "" for x in c.iter("{%s}t" % ns["m"]))])
            elif t == "s":
                cells.append(["s", shared[int(c.find("m:v", ns).text)]])
            else:
                v = float(c.find("m:v", ns).text)
                fmt = fmts.get(xfs[int(c.get("s", "0"))], "")
                cells.append(["d" if "yy" in fmt else "n", v])
        out["rows"].append(cells)
else:
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    sh = book.sheet_by_index(0)
    for c in range(sh.ncols):
        info = sh.colinfo_map.get(c)
        out["widths"].append(info.width / 256.0 if info else None)
    kinds = {xlrd.XL_CELL_TEXT: "s", xlrd.XL_CELL_NUMBER: "n", xlrd.XL_CELL_DATE: "d", xlrd.XL_CELL_EMPTY: ""}
    for r in range(sh.nrows):
        row = []
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            row.append([kinds.get(cell.ctype, "?"), cell.value if cell.ctype != xlrd.XL_CELL_EMPTY else None])
        out["rows"].append(row)
print(json.dumps(out))
)py";

// Runs kReader in a separate Python process, with the path as its argument, and parses the JSON it
// prints. If the script fails there is no JSON, so the result is an empty object and the caller's
// size checks fail too. The checks here are EXPECT because gtest's ASSERT macros return without a
// value and so need a void function.
QJsonObject readBack(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kReader), path});
    // Four minutes: the same function also reads back the sheet filled to the XLS row limit, cell
    // by cell in Python.
    EXPECT_TRUE(p.waitForFinished(240000));
    // Taken before the exit code is checked, so that a Python traceback ends up in the failure
    // message.
    const QByteArray err = p.readAllStandardError();
    EXPECT_EQ(p.exitCode(), 0) << err.constData();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Row 0 holds the captions, so data row r of the grid is row r + 1 here. The XLSX reader ends a
// row at its last stored cell while the XLS reader pads to the sheet's width; the pair ["", null]
// for a column past the end makes both read alike.
QJsonArray cell(const QJsonObject& book, int row, int column)
{
    const QJsonArray cells = book.value(QStringLiteral("rows")).toArray().at(row).toArray();
    return column < cells.size() ? cells.at(column).toArray() : QJsonArray{QString(), QJsonValue()};
}

// A dialog answer that records what the dialog offered.
struct DialogAnswer {
    // The path handed back as the user's choice; an empty one stands for a cancelled dialog.
    QString name;
    QString title, suffix, directory;
    QStringList filters;
    // Starts as true so that a check for false passes only when the runner was really called and
    // found the option set.
    bool confirmsOverwrite = true;
    // The runner in place before this object, put back by the destructor.
    ExportDialogRunner previous;
    explicit DialogAnswer(QString answer) : name(std::move(answer))
    {
        // The dialog is configured by the code under test but never shown: the lambda reads its
        // settings and returns the name as it was typed. QFileDialog therefore gets no chance to
        // add its default suffix. The lambda holds this, so the object must not move or die while
        // its runner is installed.
        previous = SetExportDialogRunner([this](QFileDialog& d) {
            title = d.windowTitle();
            suffix = d.defaultSuffix();
            directory = d.directory().absolutePath();
            filters = d.nameFilters();
            confirmsOverwrite = !d.testOption(QFileDialog::DontConfirmOverwrite);
            return name;
        });
    }
    ~DialogAnswer() { SetExportDialogRunner(previous); }
};

// The table is made once for the suite, while query, model and grid are built anew for each test,
// so that what a test does to a grid doesn't reach the next one.
class Export : public DatabaseTest {
protected:
    // Hides the base class's function of the same name, so it has to call it itself, and first,
    // because db is used straight after. Row 3 is null but for its id and the hidden column, which
    // gives the tests their empty cells.
    static void SetUpTestSuite()
    {
        DatabaseTest::SetUpTestSuite();
        db->exec(QStringLiteral(
            "CREATE TABLE public.t_exp (id integer, placa varchar(20), peso numeric(14,3), quando timestamp(0), "
            "dia timestamp(0), segredo varchar(10));"
            "INSERT INTO public.t_exp VALUES "
            "(1, 'ABC-1234', 30000, '2024-03-05 08:15:00', '2024-03-05', 'x'),"
            "(2, 'Çãé ü', 1234.5, '2024-12-31 23:59:00', '2024-12-31', 'y'),"
            "(3, NULL, NULL, NULL, NULL, 'z')"));
    }
    void SetUp() override
    {
        DatabaseTest::SetUp();
        q = std::make_unique<Query>();
        // The quoted aliases keep their capitals, which PostgreSQL would otherwise fold to lower
        // case; the format and the model's columns below name the fields in capitals. ORDER BY
        // makes the row numbers in the tests dependable.
        q->SetSQL(QStringLiteral("SELECT id AS \"ID\", placa AS \"PLACA\", peso AS \"PESO\", quando AS \"QUANDO\", "
                                 "dia AS \"DIA\", segredo AS \"SEGREDO\" FROM public.t_exp ORDER BY id"));
        q->SetDisplayFormat(QStringLiteral("PESO"), QStringLiteral("##,###,##0.0"));
        q->Open();
        model = std::make_unique<QueryModel>(q.get());
        model->SetColumns({QStringLiteral("ID"), QStringLiteral("PLACA"), QStringLiteral("PESO"), QStringLiteral("QUANDO"),
                           QStringLiteral("DIA"), QStringLiteral("SEGREDO")},
                          {QStringLiteral("Nº"), QStringLiteral("Placa"), QStringLiteral("Peso (Kg)"),
                           QStringLiteral("Horário"), QStringLiteral("Data"), QStringLiteral("Oculta")});
        grid = std::make_unique<BandedGrid>();
        grid->SetQueryModel(model.get());
        // Hiding and resizing take the logical column, whatever its place on screen: 5 is SEGREDO
        // here and 2 is PESO below.
        grid->setColumnHidden(5, true);                 // hidden columns are not exported
        // Moving takes visual positions: Placa goes from place 1 to place 0, so the file must
        // start with Placa and then Nº.
        grid->horizontalHeader()->moveSection(1, 0);    // the user's column order is
        // 140 pixels must come back as a width of about 20 characters, that is, seven pixels to a
        // character.
        grid->horizontalHeader()->resizeSection(2, 140);
    }
    QTemporaryDir dir;
    // The model is built on the query and the grid on the model. Members are destroyed in reverse
    // order of declaration, so the grid goes first and the query outlives both.
    std::unique_ptr<Query> q;
    std::unique_ptr<QueryModel> model;
    std::unique_ptr<BandedGrid> grid;
};

} // namespace

TEST_F(Export, WrittenFilesHoldTheGridsVisibleColumnsAndEveryRowTyped)
{
    // The capital XLS shows that the extension picks the format whatever its case.
    for (const char* ext : {"xlsx", "xls", "XLS"}) {
        SCOPED_TRACE(ext);
        const QString path = dir.filePath(QStringLiteral("grid.") + QString::fromLatin1(ext));
        ExportarGridPara(*grid, path);
        const QJsonObject book = readBack(path);
        const QJsonArray rows = book.value(QStringLiteral("rows")).toArray();
        // The caption row and the three rows of the table.
        ASSERT_EQ(rows.size(), 4);
        const QStringList captions{QStringLiteral("Placa"), QStringLiteral("Nº"), QStringLiteral("Peso (Kg)"),
                                   QStringLiteral("Horário"), QStringLiteral("Data")};
        for (int c = 0; c < captions.size(); ++c)
            EXPECT_EQ(cell(book, 0, c).at(1).toString(), captions[c]) << c;
        EXPECT_EQ(cell(book, 0, 5).at(0).toString(), QString());  // the hidden column is left out

        // Column 0 of the file is Placa and column 1 is Nº, following the moved header and not the
        // order of the query.
        EXPECT_EQ(cell(book, 1, 0), (QJsonArray{QStringLiteral("s"), QStringLiteral("ABC-1234")}));
        EXPECT_EQ(cell(book, 2, 0), (QJsonArray{QStringLiteral("s"), QStringLiteral("Çãé ü")}));
        EXPECT_EQ(cell(book, 1, 1), (QJsonArray{QStringLiteral("n"), 1.0}));
        EXPECT_EQ(cell(book, 1, 2), (QJsonArray{QStringLiteral("n"), 30000.0}));
        EXPECT_EQ(cell(book, 2, 2), (QJsonArray{QStringLiteral("n"), 1234.5}));
        EXPECT_EQ(cell(book, 1, 3).at(0).toString(), QStringLiteral("d"));
        // 5 March 2024 is day 45356 and 08:15 is 8.25 / 24 = 0.34375 of a day, so the cell holds
        // 45356.34375.
        EXPECT_DOUBLE_EQ(cell(book, 1, 3).at(1).toDouble(), SpreadsheetSerial(QDateTime(QDate(2024, 3, 5), QTime(8, 15))));
        // A literal instead of SpreadsheetSerial, so that an error in that function can't hide on
        // both sides of the comparison. A day at midnight is a whole number.
        EXPECT_DOUBLE_EQ(cell(book, 2, 4).at(1).toDouble(), 45657.0);  // 2024-12-31
        // The row of nulls: only its number.
        EXPECT_EQ(cell(book, 3, 0).at(0).toString(), QString());
        // The null cells around it must not shift the number out of its column.
        EXPECT_EQ(cell(book, 3, 1), (QJsonArray{QStringLiteral("n"), 3.0}));
        EXPECT_EQ(cell(book, 3, 2).at(0).toString(), QString());
        // The widened column is wider than its neighbours in the file too.
        const QJsonArray widths = book.value(QStringLiteral("widths")).toArray();
        ASSERT_GE(widths.size(), 3);
        EXPECT_NEAR(widths.at(2).toDouble(), 20.0, 1.0);  // XLSX stores the width with its padding
        EXPECT_LT(widths.at(1).toDouble(), widths.at(2).toDouble());
    }
}

TEST_F(Export, DialogOffersBothFormatsAndAsksBeforeReplacing)
{
    const QString existing = dir.filePath(QStringLiteral("ja.xlsx"));
    {
        // The block closes the file before the cases run; it only has to exist for the replace
        // question to come up.
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    struct Case {
        const char* name;
        QString typed;
        PromptAnswer replace;      // answer to the replace question, when asked
        QString expected;          // the chosen name
        // Whether the question must appear. When false, the case also requires that no prompt at
        // all was shown.
        bool asked;
    } cases[] = {
        {"cancelled", QString(), PromptAnswer::Yes, QString(), false},
        {"new file", dir.filePath(QStringLiteral("novo.xls")), PromptAnswer::Yes, dir.filePath(QStringLiteral("novo.xls")), false},
        {"no extension", dir.filePath(QStringLiteral("lista")), PromptAnswer::Yes, dir.filePath(QStringLiteral("lista.xlsx")), false},
        {"existing, keep", existing, PromptAnswer::No, QString(), true},
        {"existing, replace", existing, PromptAnswer::Yes, existing, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PromptScript prompts;
        // Queued in each case, even where no question is expected; the records checked below tell
        // whether it was asked.
        prompts.answer(c.replace);
        DialogAnswer dialog(c.typed);
        // For "lista" the runner returns the bare name, so the .xlsx expected here has to be added
        // by EscolherArquivoExportacao itself. The replace question likewise comes from it, and an
        // answer of No gives the same empty name as cancelling.
        EXPECT_EQ(EscolherArquivoExportacao(), c.expected);
        EXPECT_EQ(dialog.title, QStringLiteral("Exportar dados do grid"));
        EXPECT_EQ(dialog.suffix, QStringLiteral("xlsx"));
        EXPECT_EQ(dialog.directory, QDir(PastaInicialExportacao()).absolutePath());
        // ASSERT, because the next lines index the list.
        ASSERT_EQ(dialog.filters.size(), 2);
        EXPECT_TRUE(dialog.filters[0].startsWith(QStringLiteral("Excel XLSX (*.xlsx")));
        EXPECT_TRUE(dialog.filters[1].startsWith(QStringLiteral("Excel XLS (*.xls")));
        EXPECT_FALSE(dialog.confirmsOverwrite);  // one question only, ours
        if (c.asked) {
            ASSERT_EQ(prompts.records().size(), 1);
            EXPECT_EQ(prompts.records()[0].text, QStringLiteral("Arquivo já existe. Deseja substituí-lo?"));
            EXPECT_EQ(prompts.records()[0].icon, PromptIcon::Confirmation);
            EXPECT_EQ(prompts.records()[0].buttons, PromptButtons::YesNo);
        } else {
            EXPECT_TRUE(prompts.records().isEmpty());
        }
    }
}

// Columns of the same title under different bands (the list's two "Data" and "Usuário") are
// told apart in the file by their band.
TEST(ExportTitles, RepeatedTitlesTakeTheirBand)
{
    // Each pair is band and title. A title that occurs once stays as it is, even under a band:
    // "Hora" doesn't become "Criação – Hora". "Peso" occurs twice with no band to tell the two
    // apart, so the second one gets a number.
    EXPECT_EQ(TitulosUnicos({{QString(), QStringLiteral("Placa")},
                             {QStringLiteral("Criação"), QStringLiteral("Data")},
                             {QStringLiteral("Criação"), QStringLiteral("Usuário")},
                             {QStringLiteral("Última Alteração"), QStringLiteral("Data")},
                             {QStringLiteral("Última Alteração"), QStringLiteral("Usuário")},
                             {QString(), QStringLiteral("Peso")},
                             {QString(), QStringLiteral("Peso")},
                             {QStringLiteral("Criação"), QStringLiteral("Hora")}}),
              (QStringList{QStringLiteral("Placa"), QStringLiteral("Criação – Data"), QStringLiteral("Criação – Usuário"),
                           QStringLiteral("Última Alteração – Data"), QStringLiteral("Última Alteração – Usuário"),
                           QStringLiteral("Peso"), QStringLiteral("Peso (2)"), QStringLiteral("Hora")}));
}

TEST_F(Export, ExportarGridWritesTellsAndRefusesOtherExtensions)
{
    // One script records the prompts of all the steps below, so what a step leaves behind shows in
    // the next check.
    PromptScript prompts;
    {
        // Typed without extension: a workbook, not "Extensão de arquivo não suportada!".
        DialogAnswer dialog(dir.filePath(QStringLiteral("semextensao")));
        ExportarGrid(*grid);
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("semextensao.xlsx"))));
        EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Exportação do grid concluída.")});
        // Without this the completion message of the first export would be counted in the later
        // steps.
        prompts.clear();
    }
    {
        DialogAnswer dialog(dir.filePath(QStringLiteral("lista.csv")));
        // The refusal comes as an exception, with neither a file nor a completion message; the
        // empty records after the cancelled step below vouch for the message.
        EXPECT_THROW(ExportarGrid(*grid), Error);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("lista.csv"))));
    }
    {
        // The braces matter: with parentheses, C++ would read the line as the declaration of a
        // function and no runner would be installed.
        DialogAnswer dialog{QString()};  // cancelled: nothing at all
        ExportarGrid(*grid);
        EXPECT_TRUE(prompts.records().isEmpty());
    }
    DialogAnswer dialog(dir.filePath(QStringLiteral("lista.xlsx")));
    ExportarGrid(*grid);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("lista.xlsx"))));
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records()[0].text, QStringLiteral("Exportação do grid concluída."));
    EXPECT_EQ(prompts.records()[0].icon, PromptIcon::Information);
}

namespace {
// A synthetic sheet for the format's limits.
class Synthetic : public ExportSource {
public:
    // Cells are computed by the function when asked for, so a sheet of hundreds of thousands of
    // cells takes no memory here.
    Synthetic(int rows, int columns, std::function<ExportCell(int, int)> cell)
        : rows_(rows), columns_(columns), cell_(std::move(cell)) {}
    int ColumnCount() const override { return columns_; }
    ExportColumn Column(int c) const override { return {QStringLiteral("C%1").arg(c), 10, -1, false, {}}; }
    int RowCount() const override { return rows_; }
    ExportCell Cell(int r, int c) const override { return cell_(r, c); }

private:
    int rows_, columns_;
    std::function<ExportCell(int, int)> cell_;
};
ExportCell text(const QString& s) { return ExportTextCell(s); }
ExportCell number(double v) { return {ExportCellKind::Number, {}, v, ExportDateStyle::Date}; }
} // namespace

TEST(ExportXls, LongAndManyStringsCrossRecordBoundaries)
{
    QTemporaryDir dir;
    // 4 000 distinct strings fill the shared-string table past several CONTINUE records, and
    // one string of 20 000 characters is split across records.
    const QString longText = QString(20000, QChar(0x00E7)) + QStringLiteral("fim");
    // Rows 0 to 3999 hold the short strings and row 4000, the last, holds the long one. Even at
    // one byte a character its 20 003 characters are more than the 8 224 bytes a BIFF8 record can
    // hold; the "fim" at its end shows that the tail arrived.
    Synthetic source(4001, 2, [&](int r, int c) {
        if (r == 4000)
            return c == 0 ? text(longText) : number(-1.25);
        return c == 0 ? text(QStringLiteral("texto número %1 ação").arg(r)) : number(r * 0.5);
    });
    const QString path = dir.filePath(QStringLiteral("s.xls"));
    WriteXls(path, source);
    const QJsonObject book = readBack(path);
    const QJsonArray rows = book.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 4002);
    // A sample from the start, the middle and the last of the short strings; a wrong continuation
    // anywhere would shift the texts after it.
    for (int r : {0, 1, 999, 2047, 3999}) {
        EXPECT_EQ(cell(book, r + 1, 0).at(1).toString(), QStringLiteral("texto número %1 ação").arg(r));
        EXPECT_DOUBLE_EQ(cell(book, r + 1, 1).at(1).toDouble(), r * 0.5);
    }
    EXPECT_EQ(cell(book, 4001, 0).at(1).toString(), longText);
    EXPECT_DOUBLE_EQ(cell(book, 4001, 1).at(1).toDouble(), -1.25);
}

TEST(ExportXls, FullSheetNeedsExtraFatSectorsAndOneRowMoreIsRefused)
{
    QTemporaryDir dir;
    // 65 535 rows of 10 numbers: a stream of ~12 MB, whose FAT outgrows the header's 109 entries.
    Synthetic full(XlsMaxRows - 1, 10, [](int r, int c) { return number(r * 10 + c); });
    const QString path = dir.filePath(QStringLiteral("full.xls"));
    WriteXls(path, full);
    // The header lists 109 FAT sectors, each with 128 entries for sectors of 512 bytes: 7 143 424
    // bytes. A larger file must list its further FAT sectors elsewhere, which is the case wanted
    // here.
    EXPECT_GT(QFileInfo(path).size(), 109LL * 128 * 512);
    const QJsonObject book = readBack(path);
    const QJsonArray rows = book.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), XlsMaxRows);
    // The last file row, 65 535, is data row 65 534, whose column 9 holds 655 349.
    EXPECT_DOUBLE_EQ(cell(book, XlsMaxRows - 1, 9).at(1).toDouble(), (XlsMaxRows - 2) * 10.0 + 9);

    // One data row more than in the full sheet: with the captions it would take 65 537 rows.
    Synthetic tooMany(XlsMaxRows, 1, [](int, int) { return number(1); });
    const QString refused = dir.filePath(QStringLiteral("big.xls"));
    // Caught by hand instead of with EXPECT_THROW, because the message is checked too: it must
    // give the limit and name the format that can hold the grid.
    try {
        WriteXls(refused, tooMany);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("65.535"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("XLSX")));
    }
    // A refused export must not leave a partial file behind.
    EXPECT_FALSE(QFile::exists(refused));
}

TEST(ExportXls, SmallWorkbookIsPaddedOutOfTheMiniStream)
{
    Synthetic one(1, 1, [](int, int) { return text(QStringLiteral("a")); });
    const QByteArray stream = XlsWorkbookStream(one).workbook;
    // A compound file keeps streams under 4 096 bytes in its mini stream. The ASSERT makes sure
    // that this workbook is small enough to meet that rule; otherwise the test would pass without
    // trying it.
    ASSERT_LT(stream.size(), 4096);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one.xls"));
    WriteXls(path, one);
    EXPECT_EQ(cell(readBack(path), 1, 0).at(1).toString(), QStringLiteral("a"));
}

TEST(ExportFormats, DisplayPatternsBecomeSpreadsheetFormatCodes)
{
    // Minutes go from nn to mm, capitals to small letters, and milliseconds to zeros. Quoted text
    // changes from single to double quotes, and a bare letter that is no date code, the T, gets a
    // backslash. An empty pattern stays empty.
    const struct {
        const char* pattern;
        const char* code;
    } cases[] = {
        {"", ""},
        {"dd/mm/yyyy", "dd/mm/yyyy"},
        {"dd/mm/yyyy hh:nn", "dd/mm/yyyy hh:mm"},
        {"DD/MM/YY HH:NN:SS", "dd/mm/yy hh:mm:ss"},
        {"hh:nn:ss.zzz", "hh:mm:ss.000"},
        {"h:nn am/pm", "h:mm AM/PM"},
        {"dd 'de' mmmm", "dd \"de\" mmmm"},
        {"dd/mm/yyyy T hh", "dd/mm/yyyy \\T hh"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportDateFormat(QString::fromUtf8(c.pattern)), QString::fromUtf8(c.code)) << c.pattern;
}
