// A hard grid (emoji where the shared strings cross record boundaries, texts longer than a
// cell holds, the dates around Excel's 29 February 1900, a day whose midnight the local clock
// skipped, times, booleans, huge numbers, a very wide column) exported in both formats and
// read back by readers written elsewhere: xlrd, and LibreOffice converting to CSV (one start
// for both files, with a profile of its own). Every cell must read as the grid shows it.
#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/export/export.h"
#include "framework/export/exporttable.h"
#include "framework/export/xls.h"
#include "framework/export/xlsx.h"
#include "framework/export/xlsxnumbers.h"
#include "framework/forms/prompt.h"
#include "framework/widgets/bandedgrid.h"
#include "support/localzone.h"
#include "support/testdb.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace {

// argv: pairs of (spreadsheet, csv or "-"). Prints [{"cells": [[[kind, value], ...], ...],
// "widths": [...], "csv": [[text, ...], ...]}, ...]. Kinds: "s" text, "n" number, "d" date
// (value "yyyy-mm-dd hh:mm:ss" as Excel counts the serial), "b" boolean, "" empty.
const char* kReaders = R"py(
import sys, json, csv, zipfile, re
import xml.etree.ElementTree as ET
import xlrd
out = []
args = sys.argv[1:]
for path, csvpath in zip(args[0::2], args[1::2]):
    xlsx = path.lower().endswith(".xlsx")
    book = xlrd.open_workbook(path, formatting_info=not xlsx)
    sh = book.sheet_by_index(0)
    kinds = {xlrd.XL_CELL_TEXT: "s", xlrd.XL_CELL_NUMBER: "n", xlrd.XL_CELL_DATE: "d",
             xlrd.XL_CELL_BOOLEAN: "b", xlrd.XL_CELL_EMPTY: ""}
    cells = []
    for r in range(sh.nrows):
        row = []
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            v = cell.value
            if cell.ctype == xlrd.XL_CELL_DATE:
                v = "%04d-%02d-%02d %02d:%02d:%02d" % xlrd.xldate_as_tuple(v, book.datemode)
            elif cell.ctype == xlrd.XL_CELL_EMPTY:
                v = None
            row.append([kinds.get(cell.ctype, "?"), v])
        cells.append(row)
    widths = []
    if xlsx:
        ns = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
        sheet = ET.fromstring(zipfile.ZipFile(path).read("xl/worksheets/sheet1.xml"))
        for col in sheet.iter(ns + "col"):
            for i in range(int(col.get("min")), int(col.get("max")) + 1):
                widths.append(float(col.get("width")))
    else:
        for c in range(sh.ncols):
            info = sh.colinfo_map.get(c)
            widths.append(info.width / 256.0 if info else None)
    rows = []
    if csvpath != "-":
        with open(csvpath, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
    out.append({"cells": cells, "widths": widths, "csv": rows})
print(json.dumps(out))
)py";

// Takes a flat list of spreadsheet and CSV paths in turn, with "-" where there is no CSV, and
// returns one object for each pair in the same order. One Python start serves all the files. A
// failing script gives an empty array, which the callers' size checks catch.
QJsonArray readBack(const QStringList& pairs)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(kReaders)} + pairs);
    EXPECT_TRUE(p.waitForFinished(240000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// LibreOffice converts every file to CSV in one start, with the cells as they are shown.
void convertWithLibreOffice(const QStringList& files, const QString& outDir, const QString& profile)
{
    QProcess p;
    // Merged so that readAll in the last check shows what the program wrote to either stream.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("soffice"),
            QStringList{QStringLiteral("-env:UserInstallation=file://") + profile, QStringLiteral("--headless"),
                        QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                        QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"),
                        QStringLiteral("--outdir"), outDir}
                + files);
    // Checked apart from the finish, so that a missing program is told from a slow one. An ASSERT
    // here leaves just this function: the calling test goes on, and fails when its reader finds no
    // CSV.
    ASSERT_TRUE(p.waitForStarted(10000)) << "soffice (libreoffice-calc-nogui) is not installed";
    ASSERT_TRUE(p.waitForFinished(240000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
}

QString cellKind(const QJsonArray& rows, int r, int c)
{
    // Row 0 is the caption row, so callers pass the grid's row plus one. A cell past the end reads
    // as the empty kind, since QJsonArray gives an undefined value there.
    return rows.at(r).toArray().at(c).toArray().at(0).toString();
}
QJsonValue cellValue(const QJsonArray& rows, int r, int c)
{
    return rows.at(r).toArray().at(c).toArray().at(1);
}

// Added after the six hand-written rows, with n from 7 to 3006. Their emoji texts vary in length,
// so that record ends fall at different places in them.
constexpr int kEmojiRows = 3000;

// Builds the same hard grid for each test, in a time zone set for the life of the fixture. No
// column is hidden or moved, so a column has the same number in the query, the model and the file.
class ExportReaders : public DatabaseTest {
protected:
    void SetUp() override
    {
        // The table may be left from an earlier test, hence IF NOT EXISTS and TRUNCATE below: each
        // test starts with the same rows.
        DatabaseTest::SetUp();
        // The long texts: 32 766 characters then a pair across the limit; 40 000 plain ones.
        db->exec(QString::fromUtf8(R"sql(
CREATE TABLE IF NOT EXISTS public.t_duro (n integer, texto text, longo text, dia date, quando timestamp(0),
  pesagem timestamp(0), hora time(0), ativo boolean, peso numeric(16,1), larga text);
TRUNCATE public.t_duro;
INSERT INTO public.t_duro VALUES
 (1, 'Boi 🐂', repeat('x', 32766) || '🐂' || repeat('y', 7232), '1899-12-30', '1899-12-30 00:00',
  '2024-03-05 08:15:30', '13:45:30', true, 100000000000, 'a'),
 (2, 'Vaca', repeat('z', 40000), '1900-01-01', '1900-01-01 06:30:15', NULL, '00:00:00', false, -12345.6, NULL),
 (3, NULL, 'curto', '1900-02-28', '1900-02-28 00:00', NULL, NULL, NULL, 0, NULL),
 (4, '', NULL, '1900-03-01', '1900-03-01 12:00:00', NULL, NULL, NULL, 7.5, NULL),
 (5, 'Horário de verão', NULL, '2018-11-04', '2018-11-04 00:00:00', '2018-11-04 00:00:00', '23:59:59', true, 1, NULL),
 (6, 'aspas "duplas", vírgula', NULL, '2024-03-05', '2024-03-05 08:15:30', '2024-12-31 23:59:00', NULL, false,
  99999999999.9, NULL);
INSERT INTO public.t_duro (n, texto)
  SELECT g, repeat('🐂', g % 7 + 1) || ' nº ' || g || ' 🐄🐖' FROM generate_series(7, 6 + )sql")
                 + QString::number(kEmojiRows) + QStringLiteral(") g;"));
        // ORDER BY n puts the row with n = r + 1 at index r, and the tests rely on it: index 4 is
        // the day without a midnight.
        q = std::make_unique<Query>();
        q->SetSQL(QStringLiteral("SELECT n AS \"N\", texto AS \"TEXTO\", longo AS \"LONGO\", dia AS \"DIA\", "
                                 "quando AS \"QUANDO\", pesagem AS \"PESAGEM\", hora AS \"HORA\", ativo AS \"ATIVO\", "
                                 "peso AS \"PESO\", larga AS \"LARGA\" FROM public.t_duro ORDER BY n"));
        q->SetDisplayFormat(QStringLiteral("PESO"), QStringLiteral(",0.0"));
        // No seconds: 08:15:30 must show as 08:15 while the stored serial keeps its 30 seconds.
        q->SetDisplayFormat(QStringLiteral("PESAGEM"), QStringLiteral("dd/mm/yyyy hh:nn"));
        q->Open();
        model = std::make_unique<QueryModel>(q.get());
        model->SetColumns({QStringLiteral("N"), QStringLiteral("TEXTO"), QStringLiteral("LONGO"), QStringLiteral("DIA"),
                           QStringLiteral("QUANDO"), QStringLiteral("PESAGEM"), QStringLiteral("HORA"),
                           QStringLiteral("ATIVO"), QStringLiteral("PESO"), QStringLiteral("LARGA")},
                          {QStringLiteral("Nº"), QStringLiteral("Texto"), QStringLiteral("Longo"), QStringLiteral("Dia"),
                           QStringLiteral("Quando"), QStringLiteral("Pesagem"), QStringLiteral("Hora"),
                           QStringLiteral("Ativo"), QStringLiteral("Peso"), QStringLiteral("Larga")});
        grid = std::make_unique<BandedGrid>();
        grid->SetQueryModel(model.get());
        grid->horizontalHeader()->resizeSection(8, 50);    // too narrow for 100 000 000 000,0
        // At seven pixels to a character this is about 428 characters, beyond the 255 that a
        // spreadsheet column can have.
        grid->horizontalHeader()->resizeSection(9, 3000);  // wider than a sheet's column
    }

    // The grid's text of a cell, cut where a cell's limit cuts it.
    QString shown(int row, int column) const
    {
        // The formatted text, not the raw value, since this is what a user sees and what the
        // readers must agree with.
        QString text = model->data(model->index(row, column), Qt::DisplayRole).toString();
        // Brings the two texts that are too long to the length the file can hold, so that they
        // compare like the others.
        CutToCellLimit(text);
        return text;
    }

    // Sao Paulo skipped midnight of 2018-11-04
    std::unique_ptr<LocalZone> zone = std::make_unique<LocalZone>("America/Sao_Paulo");
    QTemporaryDir dir;
    // The grid uses the model and the model the query, so they are declared in the order of use
    // and destroyed in reverse. The zone comes before them and is put back after they are gone.
    std::unique_ptr<Query> q;
    std::unique_ptr<QueryModel> model;
    std::unique_ptr<BandedGrid> grid;
};

// The failed checks so far, to stop after a few instead of one per cell.
int failures()
{
    // A passing EXPECT adds no part to the result, so the parts of the running test are its
    // failures.
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

// Follows the order of the SELECT and of SetColumns; a column added there has to be added here at
// the same place. The last name, Columns, is their number.
enum Col { N, TEXTO, LONGO, DIA, QUANDO, PESAGEM, HORA, ATIVO, PESO, LARGA, Columns };

} // namespace

// Exports one grid to both formats, lets LibreOffice turn both files into CSV, then compares every
// cell three ways: the grid's text, what xlrd reads and what LibreOffice shows.
TEST_F(ExportReaders, EveryCellReadsAsTheGridShowsItInXlrdAndLibreOffice)
{
    // On this day the clock went from 00:00 to 01:00 in Sao Paulo. If the zone weren't in effect
    // the day would start at midnight, and the test would pass without trying the case.
    ASSERT_NE(QDate(2018, 11, 4).startOfDay().time(), QTime(0, 0));  // the zone is in effect
    // The grid itself shows the skipped midnight as its day.
    ASSERT_EQ(shown(4, DIA), QStringLiteral("04/11/2018"));
    // A timestamp at midnight shows as a bare date, even on the day whose midnight doesn't exist.
    ASSERT_EQ(shown(4, QUANDO), QStringLiteral("04/11/2018"));
    ASSERT_EQ(shown(0, DIA), QStringLiteral("30/12/1899"));

    // LibreOffice names each CSV after the base name of its source, so the two files need
    // different base names or one CSV would replace the other.
    const QString xls = dir.filePath(QStringLiteral("grid_xls.xls"));
    const QString xlsx = dir.filePath(QStringLiteral("grid_xlsx.xlsx"));
    // The result counts the cells whose text was cut: LONGO in the first two rows, each of 40 000
    // characters.
    EXPECT_EQ(ExportarGridPara(*grid, xls), 2);
    EXPECT_EQ(ExportarGridPara(*grid, xlsx), 2);
    const QString csvDir = dir.filePath(QStringLiteral("csv"));
    convertWithLibreOffice({xls, xlsx}, csvDir, dir.filePath(QStringLiteral("lo-profile")));
    const QJsonArray files = readBack({xls, csvDir + QStringLiteral("/grid_xls.csv"), xlsx,
                                       csvDir + QStringLiteral("/grid_xlsx.csv")});
    ASSERT_EQ(files.size(), 2);

    const int rows = model->rowCount();
    ASSERT_EQ(rows, 6 + kEmojiRows);
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f == 0 ? "xls" : "xlsx");
        const QJsonObject book = files.at(f).toObject();
        const QJsonArray cells = book.value(QStringLiteral("cells")).toArray();
        const QJsonArray csv = book.value(QStringLiteral("csv")).toArray();
        // One row more than the grid has, for the captions; from here on, grid row r is file row r
        // + 1.
        ASSERT_EQ(cells.size(), rows + 1);
        ASSERT_EQ(csv.size(), rows + 1);
        // The count runs through both files, so once 20 failures are reached in the XLS the rows
        // of the XLSX are skipped too.
        for (int r = 0; r < rows && failures() < 20; ++r) {
            for (int c = 0; c < Columns; ++c) {
                SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
                const QString text = shown(r, c);
                const QVariant value = q->ValueAt(r, c);
                const QString kind = cellKind(cells, r + 1, c);
                const QJsonValue read = cellValue(cells, r + 1, c);
                const QString lo = csv.at(r + 1).toArray().at(c).toString();
                // A null and an empty string look the same in the grid, and both must be left as
                // empty cells, not as cells with an empty text.
                if (text.isEmpty()) {
                    EXPECT_EQ(kind, QString());
                    EXPECT_EQ(lo, QString());
                } else if (c == N || c == PESO) {
                    EXPECT_EQ(kind, QStringLiteral("n"));
                    EXPECT_DOUBLE_EQ(read.toDouble(), value.toDouble());
                    // LibreOffice writes the number as shown, such as "100,000,000,000.0", so the
                    // thousands separators go before it is parsed.
                    EXPECT_DOUBLE_EQ(QString(lo).remove(QLatin1Char(',')).toDouble(), value.toDouble()) << lo.toStdString();
                } else if ((c == DIA || c == QUANDO || c == PESAGEM || c == HORA) && kind == QLatin1String("d")) {
                    // A typed date: as Excel counts it (xlrd), and shown with the grid's format.
                    // The value's wall clock: a date alone is its midnight, a time has no day.
                    const int type = value.metaType().id();
                    // Each type is asked for its own part. Making a date-time out of a date with
                    // startOfDay() would put 2018-11-04 at 01:00 in this zone and spoil the
                    // expected text.
                    const QDate day = type == QMetaType::QDate       ? value.toDate()
                                      : type == QMetaType::QDateTime ? value.toDateTime().date()
                                                                     : QDate();
                    const QTime time = type == QMetaType::QTime       ? value.toTime()
                                       : type == QMetaType::QDateTime ? value.toDateTime().time()
                                                                      : QTime(0, 0);
                    // xlrd gives zeros for year, month and day when the serial is below 1, so the
                    // time 13:45:30 is expected as "0000-00-00 13:45:30" and a full date as
                    // "2024-03-05 08:15:30".
                    const QString expected = (day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd"))
                                                            : QStringLiteral("0000-00-00")) +
                                             time.toString(QStringLiteral(" hh:mm:ss"));
                    EXPECT_EQ(read.toString(), expected);
                    // An earlier day must not be typed as a date: Excel's serials there are off by
                    // its false leap day. Such a cell has to come as text, through the branch
                    // below.
                    EXPECT_TRUE(!day.isValid() || day >= FirstSerialDate());
                    EXPECT_EQ(lo, text);
                } else {
                    // Texts, booleans and the dates before 1 March 1900: the grid's text.
                    EXPECT_EQ(kind, QStringLiteral("s")) << text.left(40).toStdString();
                    EXPECT_EQ(read.toString(), text);
                    EXPECT_EQ(lo, text);
                }
            }
        }
        // The cut texts: the pair across the limit goes whole, the plain text keeps 32 767.
        EXPECT_EQ(cellValue(cells, 1, LONGO).toString(), QString(32766, QLatin1Char('x')));
        EXPECT_EQ(cellValue(cells, 2, LONGO).toString(), QString(32767, QLatin1Char('z')));
        // Excel's serials around its 29 February 1900 (xlrd counts as Excel does).
        EXPECT_EQ(cellValue(cells, 4, DIA).toString(), QStringLiteral("1900-03-01 00:00:00"));
        // 1 March 1900 is serial 61, and noon makes it 61.5, because Excel counts a 29 February as
        // 60. A count one lower would be 60, which xlrd refuses as ambiguous.
        EXPECT_EQ(cellValue(cells, 4, QUANDO).toString(), QStringLiteral("1900-03-01 12:00:00"));
        // Shown with the column's own format, which drops the 30 seconds.
        EXPECT_EQ(csv.at(1).toArray().at(PESAGEM).toString(), QStringLiteral("05/03/2024 08:15"));
        EXPECT_EQ(csv.at(1).toArray().at(HORA).toString(), QStringLiteral("13:45:30"));
        // The skipped midnight must not turn up as 01:00 or as the day before.
        EXPECT_EQ(csv.at(5).toArray().at(DIA).toString(), QStringLiteral("04/11/2018"));
        EXPECT_EQ(csv.at(1).toArray().at(ATIVO).toString(), QStringLiteral("true"));

        // Widths: the narrow weight column holds "100,000,000,000.0"; the wide one stops at
        // the format's maximum.
        const QJsonArray widths = book.value(QStringLiteral("widths")).toArray();
        // The XLSX may describe neighbouring columns of one width in a single entry; the script
        // spreads such an entry out, so both formats give one width per column.
        ASSERT_EQ(widths.size(), Columns);
        // The shown number is 17 characters long and the grid's 50 pixels hold about seven, so the
        // export must widen the column or the spreadsheet would show marks in place of the number.
        // The upper bound keeps it from growing without need.
        EXPECT_GE(widths.at(PESO).toDouble(), 18.0);
        EXPECT_LE(widths.at(PESO).toDouble(), 20.0);
        // The maximum is 255 characters; one either way leaves room for the padding and rounding
        // of the two formats.
        EXPECT_GE(widths.at(LARGA).toDouble(), 254.0);
        EXPECT_LE(widths.at(LARGA).toDouble(), 256.0);
        EXPECT_GE(widths.at(DIA).toDouble(), 11.0);     // dd/mm/yyyy
        // The text takes 19 characters, and the date alone above takes 10; each needs one more so
        // as to fit.
        EXPECT_GE(widths.at(QUANDO).toDouble(), 20.0);  // dd/mm/yyyy hh:mm:ss
    }
}

TEST_F(ExportReaders, CompletionMessageSaysWhenTextsWereCut)
{
    EXPECT_EQ(ExportCompletionMessage(0), QStringLiteral("Exportação do grid concluída."));
    // One cell has a sentence of its own in the singular; the next check covers the plural, with
    // the count grouped by a point as in 1.234.
    EXPECT_EQ(ExportCompletionMessage(1),
              QStringLiteral("Exportação do grid concluída.\n1 célula tinha um texto com mais de 32.767 caracteres "
                             "e foi cortada nesse limite."));
    EXPECT_EQ(ExportCompletionMessage(1234),
              QStringLiteral("Exportação do grid concluída.\n1.234 células tinham textos com mais de 32.767 "
                             "caracteres e foram cortadas nesse limite."));

    for (const char* name : {"cut.xlsx", "cut.xls"}) {
        SCOPED_TRACE(name);
        PromptScript prompts;
        const QString path = dir.filePath(QLatin1String(name));
        // The lambda refers to path, which lives for one round of the loop, so the former runner
        // has to be back before the round ends.
        const ExportDialogRunner previous = SetExportDialogRunner([&](QFileDialog&) { return path; });
        ExportarGrid(*grid);
        SetExportDialogRunner(previous);
        ASSERT_EQ(prompts.records().size(), 1);
        // The same two cut cells as ExportarGridPara reports, this time carried into the message
        // the user sees.
        EXPECT_EQ(prompts.records()[0].text, ExportCompletionMessage(2));
        EXPECT_EQ(prompts.records()[0].icon, PromptIcon::Information);
    }
}

namespace {
// A sheet of one text column, to feed the XLS writer chosen strings without a database or a grid.
class Strings : public ExportSource {
public:
    explicit Strings(QStringList texts) : texts_(std::move(texts)) {}
    int ColumnCount() const override { return 1; }
    ExportColumn Column(int) const override { return {QStringLiteral("T"), 10, -1, false, {}}; }
    int RowCount() const override { return int(texts_.size()); }
    // Goes through ExportTextCell like a text of the grid, so the cell limit would count here too;
    // the strings of this test stay below it.
    ExportCell Cell(int r, int) const override { return ExportTextCell(texts_.at(r)); }

private:
    QStringList texts_;
};
} // namespace

TEST(ExportXlsStrings, SurrogatePairsNeverSplitAcrossRecords)
{
    // Strings of emoji only, with one, two and three plain characters in front, so that the
    // records' ends fall on both halves of a pair; then many short emoji strings.
    const QString bull = QString::fromUtf8("🐂");
    QStringList texts;
    // Each letter in front moves the pairs by one 16-bit unit. A text of 5 000 pairs takes about
    // 20 000 bytes, more than two records, so its pairs do meet record ends.
    for (int shift = 0; shift < 4; ++shift)
        texts << QString(shift, QLatin1Char('a')) + bull.repeated(5000 + shift);
    // One to five emoji and then the number, which keeps the texts distinct: equal ones could
    // share a single entry in the table. For i = 7 that is three emoji and "7".
    for (int i = 0; i < 2000; ++i)
        texts << bull.repeated(i % 5 + 1) + QString::number(i);
    const Strings source(texts);

    // Every record of the shared strings ends on a whole character.
    const QByteArray stream = XlsWorkbookStream(source).workbook;
    int continues = 0;
    // A record is a header of four bytes, id and size, and then size bytes of data. The condition
    // makes sure a whole header is left to read.
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        // Little-endian: the low byte comes first. Without the casts to uchar, a byte above 0x7F
        // could be sign-extended and spoil the number.
        const quint16 id = quint16(uchar(stream[at]) | uchar(stream[at + 1]) << 8);
        const quint16 size = quint16(uchar(stream[at + 2]) | uchar(stream[at + 3]) << 8);
        // 0x00FC is the shared-string table and 0x003C a continuation. Records under two bytes are
        // passed over, as they hold no whole 16-bit unit to look at.
        if ((id == 0x00FC || id == 0x003C) && size >= 2) {
            continues += id == 0x003C;
            // The last two bytes of the record as one UTF-16 unit. If it is the first half of a
            // pair, the second half has been pushed into the next record.
            const ushort last = ushort(uchar(stream[at + 4 + size - 2]) | uchar(stream[at + 4 + size - 1]) << 8);
            EXPECT_FALSE(QChar::isHighSurrogate(last)) << "record at " << at;
        }
        // Past the header and the data to the next record's id.
        at += 4 + size;
    }
    // Guards the check itself: without several continuations, no text would have met a record end.
    EXPECT_GT(continues, 4);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("emoji.xls"));
    // No text is cut: the longest has 3 + 2 × 5 003 = 10 009 units, far below a cell's limit.
    EXPECT_EQ(WriteXls(path, source), 0);
    const QJsonArray cells = readBack({path, QStringLiteral("-")}).at(0).toObject().value(QStringLiteral("cells")).toArray();
    ASSERT_EQ(cells.size(), texts.size() + 1);
    // ASSERT stops at the first wrong text, since one bad split would spoil thousands of texts
    // after it.
    for (int r = 0; r < texts.size(); ++r)
        ASSERT_EQ(cellValue(cells, r + 1, 0).toString(), texts.at(r)) << r;
}

namespace {

// argv: spreadsheet files. Prints, per file, every cell as openpyxl (XLSX only) and xlrd read
// it: [kind, value, number format]; kinds "s" text, "n" number (Python's repr, which reads
// back to the same double), "d" date ("yyyy-mm-dd hh:mm:ss"), "" empty. openpyxl 3.0 hands
// a text as the sheet's XML holds it: the _xHHHH_ escapes are decoded here as the format
// defines them.
const char* kRareReaders = R"py(
import sys, json, re, xlrd, datetime
def unescape(s):
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), s)
def num(v):
    return repr(float(v))
out = []
for path in sys.argv[1:]:
    entry = {}
    if path.lower().endswith(".xlsx"):
        import openpyxl
        ws = openpyxl.load_workbook(path).worksheets[0]
        rows = []
        for row in ws.iter_rows():
            cells = []
            for c in row:
                v = c.value
                if v is None: cells.append(["", None, c.number_format])
                elif isinstance(v, str): cells.append(["s", unescape(v), c.number_format])
                elif isinstance(v, datetime.datetime): cells.append(["d", v.strftime("%Y-%m-%d %H:%M:%S"), c.number_format])
                elif isinstance(v, bool): cells.append(["b", v, c.number_format])
                else: cells.append(["n", num(v), c.number_format])
            rows.append(cells)
        entry["openpyxl"] = rows
    book = xlrd.open_workbook(path)
    sh = book.sheet_by_index(0)
    rows = []
    for r in range(sh.nrows):
        cells = []
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_TEXT: cells.append(["s", cell.value, None])
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                if c == 2:  # the date column as a serial: xlrd needs the format records to call it a date
                    cells.append(["d", "%04d-%02d-%02d %02d:%02d:%02d" % xlrd.xldate_as_tuple(cell.value, book.datemode), None])
                else:
                    cells.append(["n", num(cell.value), None])
            elif cell.ctype == xlrd.XL_CELL_DATE:
                cells.append(["d", "%04d-%02d-%02d %02d:%02d:%02d" % xlrd.xldate_as_tuple(cell.value, book.datemode), None])
            else: cells.append(["", None, None])
        rows.append(cells)
    entry["xlrd"] = rows
    out.append(entry)
print(json.dumps(out))
)py";

// Texts that are no XML (U+FFFE, U+FFFF) or look like the format's escapes, numbers that need
// 17 digits or are no number at all (NaN, the infinities), beside dates with their format.
class Raros : public ExportSource {
public:
    // Three rounds of the eleven numbers. The texts repeat every six rows, so within these rows no
    // pairing of text and number comes twice.
    static constexpr int Rows = 33;
    int ColumnCount() const override { return 3; }
    ExportColumn Column(int c) const override
    {
        ExportColumn col;
        col.caption = QStringList{QStringLiteral("Texto"), QStringLiteral("Numero"), QStringLiteral("Data")}.at(c);
        col.width = 20;
        // The date column alone gets a format, which openpyxl reads back and LibreOffice shows.
        if (c == 2)
            col.dateFormat = QStringLiteral("dd/mm/yyyy hh:mm:ss");
        return col;
    }
    int RowCount() const override { return Rows; }
    // Static, like Numero and Data, so that the test works out the expected value from the row
    // alone. The row number in each text also tells which row a misplaced one came from.
    static QString Texto(int r)
    {
        switch (r % 6) {
        case 0: return QStringLiteral("antes%1depois %2").arg(QChar(0xFFFE)).arg(r);
        case 1: return QStringLiteral("%1 %2").arg(QChar(0xFFFF)).arg(r);
        // Plain characters that look like an escape. Written as they are, a reader would turn them
        // into a carriage return.
        case 2: return QStringLiteral("_x000D_ literal %1").arg(r);
        case 3: return QStringLiteral("a_x0041_b _X00_ _x005F_ %1").arg(r);
        // A real CR and a real LF, which XML parsers would otherwise normalise to the same line
        // end.
        case 4: return QStringLiteral("linha\rcom\nquebras %1").arg(r);
        default: return QStringLiteral("texto comum %1").arg(r);
        }
    }
    static double Numero(int r)
    {
        // Indexes 8, 9 and 10 are NaN and the two infinities, which a number cell can't hold. The
        // others are the largest and smallest doubles and values that lose their last bits when
        // written with too few digits.
        static const double valores[] = {0.1 + 0.2, 1.7976931348623157e308, 5e-324, 0.1, -1.0 / 3,
                                         123456789.12345679, 9007199254740994.0, 1e-300,
                                         std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity()};
        return valores[r % 11];
    }
    // One hour more per row, so the rows run past midnight: row 32 is 2024-03-06 16:15:30.
    static QDateTime Data(int r) { return QDateTime(QDate(2024, 3, 5), QTime(8, 15, 30)).addSecs(3600 * r); }
    ExportCell Cell(int r, int c) const override
    {
        if (c == 0)
            return ExportTextCell(Texto(r));
        // ExportCellOf picks the kind of cell from the value; for NaN and the infinities the test
        // expects a text from it.
        if (c == 1)
            return ExportCellOf(Numero(r));
        return ExportCellOf(Data(r));
    }
};

// The text a number must be exported as when it can't be a number cell; empty for an ordinary
// number, which is how the test chooses between its two checks.
QString numeroEsperado(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return {};
}

} // namespace

// Every reader takes the file whole and gives back every text, the very double of every
// number, NaN and the infinities as texts, and every date with its format.
TEST(ExportRareValues, EveryReaderGetsEveryCellBack)
{
    QTemporaryDir dir;
    const Raros source;
    const QString xlsx = dir.filePath(QStringLiteral("raros_xlsx.xlsx"));
    const QString xls = dir.filePath(QStringLiteral("raros_xls.xls"));
    // Zero because no text reaches the cell limit.
    EXPECT_EQ(WriteXlsx(xlsx, source), 0);
    EXPECT_EQ(WriteXls(xls, source), 0);

    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kRareReaders), xlsx, xls});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonArray files = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    ASSERT_EQ(files.size(), 2);

    const QString csvDir = dir.filePath(QStringLiteral("csv"));
    convertWithLibreOffice({xlsx, xls}, csvDir, dir.filePath(QStringLiteral("lo-profile")));

    struct Leitura {
        const char* nome;
        QJsonArray rows;
    };
    // openpyxl doesn't read the old XLS format, so that file has xlrd as its one Python reader.
    const QList<Leitura> leituras{{"openpyxl xlsx", files[0].toObject()[QStringLiteral("openpyxl")].toArray()},
                                  {"xlrd xlsx", files[0].toObject()[QStringLiteral("xlrd")].toArray()},
                                  {"xlrd xls", files[1].toObject()[QStringLiteral("xlrd")].toArray()}};
    for (const Leitura& l : leituras) {
        SCOPED_TRACE(l.nome);
        ASSERT_EQ(l.rows.size(), Raros::Rows + 1);
        for (int r = 0; r < Raros::Rows; ++r) {
            SCOPED_TRACE(r);
            const QJsonArray row = l.rows[r + 1].toArray();
            EXPECT_EQ(row[0].toArray()[0].toString(), QStringLiteral("s"));
            EXPECT_EQ(row[0].toArray()[1].toString(), Raros::Texto(r));
            const double v = Raros::Numero(r);
            // Ordinary numbers must come back as numbers, the rest as their names in text cells.
            if (numeroEsperado(v).isEmpty()) {
                EXPECT_EQ(row[1].toArray()[0].toString(), QStringLiteral("n"));
                bool ok = false;
                // The script sends each number as Python's repr, a text that parses to the same
                // double, so the JSON in between can't round it. EXPECT_EQ then asks for the very
                // same value, where EXPECT_DOUBLE_EQ would let the last bits differ.
                const double lido = row[1].toArray()[1].toString().toDouble(&ok);
                EXPECT_TRUE(ok);
                EXPECT_EQ(lido, v) << row[1].toArray()[1].toString().toStdString();  // the same double
            } else {
                EXPECT_EQ(row[1].toArray()[0].toString(), QStringLiteral("s"));
                EXPECT_EQ(row[1].toArray()[1].toString(), numeroEsperado(v));
            }
            EXPECT_EQ(row[2].toArray()[0].toString(), QStringLiteral("d"));
            EXPECT_EQ(row[2].toArray()[1].toString(), Raros::Data(r).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            // The script passes on a number format from openpyxl only; for xlrd it sends null.
            if (QLatin1String(l.nome).startsWith(QLatin1String("openpyxl"))) {
                EXPECT_EQ(row[2].toArray()[2].toString(), QStringLiteral("dd/mm/yyyy hh:mm:ss"));
            }
        }
    }

    // LibreOffice: every row, each text as written, the numbers that are no number as texts,
    // every date shown with its format.
    for (const char* name : {"raros_xlsx.csv", "raros_xls.csv"}) {
        SCOPED_TRACE(name);
        QFile f(csvDir + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        // Read here just to show the start of the file if the row count is wrong; the parsing is
        // left to Python.
        const QByteArray csv = f.readAll();
        QProcess parse;
        // Python's csv module keeps a line break inside a quoted cell as part of the cell.
        // Splitting the file at line ends would break the texts of "linha\rcom\nquebras" into
        // extra rows.
        parse.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), QStringLiteral("import csv,json,sys; print(json.dumps(list(csv.reader(open(sys.argv[1], "
                                                          "newline='', encoding='utf-8')))))"),
                     f.fileName()});
        ASSERT_TRUE(parse.waitForFinished(30000));
        const QJsonArray rows = QJsonDocument::fromJson(parse.readAllStandardOutput()).array();
        ASSERT_EQ(rows.size(), Raros::Rows + 1) << csv.left(400).toStdString();
        for (int r = 0; r < Raros::Rows; ++r) {
            SCOPED_TRACE(r);
            const QJsonArray row = rows[r + 1].toArray();
            // LibreOffice's CSV writer ends a line inside a cell with LF, also where the cell has CR.
            EXPECT_EQ(row[0].toString(), Raros::Texto(r).replace(QLatin1Char('\r'), QLatin1Char('\n')));
            const QString especial = numeroEsperado(Raros::Numero(r));
            // The CSV holds numbers as LibreOffice shows them, which can be rounded, so ordinary
            // ones are left to the exact checks above.
            if (!especial.isEmpty()) {
                EXPECT_EQ(row[1].toString(), especial);
            }
            // In Qt's pattern the month is MM and mm would be minutes, so the same look is written
            // differently from the spreadsheet's "dd/mm/yyyy hh:mm:ss".
            EXPECT_EQ(row[2].toString(), Raros::Data(r).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        }
    }
}

TEST(ExportRareValues, TheSheetHoldsEscapesAndShortestNumbers)
{
    // The leading underscore is itself escaped, as _x005F_. A reader decodes that back to an
    // underscore and leaves the rest alone, which gives the original text.
    EXPECT_EQ(XlsxCellText(QStringLiteral("_x000D_")), QStringLiteral("_x005F_x000D_"));
    // Small hex digits count as an escape too, while _x12_ has two digits instead of four and
    // stays as it is.
    EXPECT_EQ(XlsxCellText(QStringLiteral("a_x00e9_b_x12_")), QStringLiteral("a_x005F_x00e9_b_x12_"));
    // A capital X or a digit outside hex makes no escape. In "__x0041__" the second underscore
    // opens the sequence, so that one is escaped and the first is kept.
    EXPECT_EQ(XlsxCellText(QStringLiteral("_X000D_ _x000G_ __x0041__")), QStringLiteral("_X000D_ _x000G_ __x005F_x0041__"));
    // Characters that XML doesn't allow are written as escapes themselves, and a reader turns them
    // back.
    EXPECT_EQ(XlsxCellText(QStringLiteral("a%1b%2").arg(QChar(0xFFFE)).arg(QChar(0xFFFF))), QStringLiteral("a_xFFFE_b_xFFFF_"));
    EXPECT_EQ(XlsxCellText(QStringLiteral("comum")), QStringLiteral("comum"));

    const struct {
        double value;
        // Whether fewer than 17 digits would read back as a different double. It is false for 0.1,
        // whose short text already returns the same value.
        bool seventeen;
        // The expected text. The literal 9007199254740993.0 has no double of its own and becomes
        // the even neighbour, hence the text ending in 2.
        const char* shortest;
    } cases[] = {
        {0.1 + 0.2, true, "0.30000000000000004"},
        {1.7976931348623157e308, true, "1.7976931348623157e+308"},
        {0.1, false, "0.1"},
        {31250.5, false, "31250.5"},
        {5e-324, false, "5e-324"},
        {9007199254740993.0, false, "9007199254740992"},
        {123456789.12345679, true, "123456789.12345679"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NeedsSeventeenDigits(c.value), c.seventeen) << c.shortest;
        EXPECT_EQ(ShortestNumberText(c.value), c.shortest);
        // The rule behind both functions: however short the text, reading it must give back
        // exactly the double it came from.
        EXPECT_EQ(std::strtod(ShortestNumberText(c.value).c_str(), nullptr), c.value);
    }
}
