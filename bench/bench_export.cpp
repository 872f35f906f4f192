// Export of a grid to a spreadsheet: 100 000 rows of 20 columns (8 numbers, 8 texts, 4
// date-times) from a real record set shown in a BandedGrid, written as XLSX by ExportarGridPara,
// side by side with libxlsxwriter alone writing the same cells (taken from the record set
// beforehand, same formats and options). XLS is measured with the format's most rows (65 535).
// Prints the median of each over the runs and the ratio.
//
//   QT_QPA_PLATFORM=offscreen PGHOST=... bench_export [runs]
#include "framework/db/connection.h"
#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/export/export.h"
#include "framework/export/exporttable.h"
#include "framework/export/xlsx.h"
#include "framework/widgets/bandedgrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <xlsxwriter.h>

namespace {

// An empty variable counts as unset, so PGHOST="" gives the fallback too.
QString env(const char* name, const char* fallback)
{
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? QString::fromLatin1(fallback) : QString::fromLocal8Bit(v);
}

// Builds the statement as two lines, the select list and then the FROM with its ordering. In row g
// = 1, N0 is 1 * 1 + 0.5 = 1.5; in row 100 000, N7 is 800 000.5.
QStringList selectOf(int rows)
{
    QStringList items;
    for (int c = 0; c < 8; ++c)
        items << QStringLiteral("CAST(g * %1 + 0.5 AS numeric(14,3)) AS \"N%2\"").arg(c + 1).arg(c);
    // Texts repeat: T0 cycles through 1 000 distinct values and T7 through 8 000. The accented
    // word makes the UTF-8 text longer in bytes than in characters.
    for (int c = 0; c < 8; ++c)
        items << QStringLiteral("'Placa ' || mod(g, %1) || ' ação' AS \"T%2\"").arg(1000 * (c + 1)).arg(c);
    // D0 advances one minute a row and D3 four, so 100 000 rows of D3 span about 278 days and stay
    // within 2026.
    for (int c = 0; c < 4; ++c)
        items << QStringLiteral("CAST(timestamp '2026-01-01' + g * interval '%1 minute' AS timestamp(0)) AS \"D%2\"")
                     .arg(c + 1)
                     .arg(c);
    return {QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")),
            QStringLiteral("  FROM generate_series(1, %1) g ORDER BY g").arg(rows)};
}

// Declaration order matters: the model holds a pointer to the query and the view shows the model,
// so the view must be destroyed first and the query last.
struct Grid {
    Query query;
    QueryModel model{&query};
    BandedGrid view;
    Grid(SharedConnection& c, int rows) : query(c)
    {
        query.SetSQL(selectOf(rows));
        for (int i = 0; i < 8; ++i)
            query.SetDisplayFormat(QStringLiteral("N%1").arg(i), QStringLiteral("##,###,##0.0"));
        query.Open();
        view.SetQueryModel(&model);
    }
};

// libxlsxwriter alone: the cells ready in memory, written with the same formats as WriteXlsx.
struct RawCells {
    std::vector<std::string> captions;
    std::vector<double> widths;
    std::vector<std::string> formats;
    // Cell (r, c) sits at r * columns + c: with 20 columns, row 2, column 3 is entry 43.
    std::vector<ExportCell> cells;  // row-major
    // Holds no entry for numbers, dates or blanks, so an index into cells does not fit here; a
    // reader needs a second counter.
    std::vector<std::string> texts; // UTF-8 of text cells, same order
    int rows = 0, columns = 0;
};

// Copies everything out of the source and converts it to UTF-8 before any timing, so writeRaw's
// time holds no grid reading or text conversion.
RawCells extract(const ExportSource& s)
{
    RawCells raw;
    raw.rows = s.RowCount();
    raw.columns = s.ColumnCount();
    for (int c = 0; c < raw.columns; ++c) {
        const ExportColumn col = s.Column(c);
        raw.captions.push_back(col.caption.toStdString());
        raw.widths.push_back(col.width);
        raw.formats.push_back(ExportNumberFormat(col).toStdString());
    }
    // Widened before multiplying, so that the product is not computed in int.
    raw.cells.reserve(size_t(raw.rows) * size_t(raw.columns));
    for (int r = 0; r < raw.rows; ++r)
        for (int c = 0; c < raw.columns; ++c) {
            raw.cells.push_back(s.Cell(r, c));
            if (raw.cells.back().kind == ExportCellKind::Text)
                raw.texts.push_back(raw.cells.back().text.toStdString());
        }
    return raw;
}

// Writes the header as row 0 and the data below it, walking the cells in the order extract stored
// them.
void writeRaw(const RawCells& raw, const QString& file)
{
    const QByteArray tmp = QDir::tempPath().toLocal8Bit();
    lxw_workbook_options options{};
    // In this mode the library keeps only the current row in memory and flushes it when a later
    // one starts, so rows must be written in ascending order.
    options.constant_memory = LXW_TRUE;
    // The option only borrows the pointer, so tmp has to stay alive until the workbook has been
    // created.
    options.tmpdir = const_cast<char*>(tmp.constData());
    const QByteArray path = QFile::encodeName(file);
    lxw_workbook* book = workbook_new_opt(path.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Plan1");
    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    lxw_format* dates[3];
    // Indexed by the numeric value of ExportDateStyle, as the date branch below looks them up; a
    // further style would need a larger array.
    for (int s = 0; s < 3; ++s) {
        dates[s] = workbook_add_format(book);
        format_set_num_format(dates[s], ExportDateCellFormat({}, ExportDateStyle(s)).toUtf8().constData());
    }
    std::vector<lxw_format*> number(size_t(raw.columns), nullptr);
    for (int c = 0; c < raw.columns; ++c) {
        // A "General" column keeps a null format, which the library writes as its default.
        if (raw.formats[size_t(c)] != "General") {
            number[size_t(c)] = workbook_add_format(book);
            format_set_num_format(number[size_t(c)], raw.formats[size_t(c)].c_str());
        }
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), raw.widths[size_t(c)], nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(c), raw.captions[size_t(c)].c_str(), header);
    }
    // i advances on every cell, t only on text cells. With selectOf's columns in order, the second
    // row's first text is cells[28] but texts[8].
    size_t i = 0, t = 0;
    for (int r = 0; r < raw.rows; ++r)
        for (int c = 0; c < raw.columns; ++c, ++i) {
            const ExportCell& cell = raw.cells[i];
            const lxw_row_t row = lxw_row_t(r + 1);
            // A cell of another kind is not written and stays blank, while i still moves past it.
            if (cell.kind == ExportCellKind::Text)
                worksheet_write_string(sheet, row, lxw_col_t(c), raw.texts[t++].c_str(), nullptr);
            else if (cell.kind == ExportCellKind::Number)
                worksheet_write_number(sheet, row, lxw_col_t(c), cell.number, number[size_t(c)]);
            else if (cell.kind == ExportCellKind::Date)
                worksheet_write_number(sheet, row, lxw_col_t(c), cell.number, dates[int(cell.dateStyle)]);
        }
    // Assembles the file and frees the workbook with its sheet and formats, so it belongs inside
    // the measured time.
    workbook_close(book);
}

// Sorts its own copy. An even count gives the upper middle value: 10, 20, 30, 40 yields 30. The
// vector must not be empty, which main ensures with at least one run.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 1 run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench"));
    db.setHostName(env("PGHOST", "/tmp"));
    db.setPort(env("PGPORT", "5432").toInt());
    db.setUserName(env("PGUSER", "postgres"));
    db.setDatabaseName(env("PGDATABASE", "postgres"));
    if (!db.open()) {
        std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    SharedConnection connection;
    connection.Bind(db);

    QTemporaryDir dir;
    // Both record sets are opened here, ahead of the timers.
    Grid big(connection, 100000);
    Grid xlsRows(connection, 65535);
    const RawCells raw = extract(GridExportSource(big.view));
    std::printf("rows %d, columns %d\n", raw.rows, raw.columns);

    std::vector<double> tRaw, tOurs, tXls;
    QElapsedTimer timer;
    // The three exports take turns within each run, so a change in machine load falls on all of
    // them. Each run overwrites the previous run's files.
    for (int i = 0; i < runs; ++i) {
        timer.start();
        writeRaw(raw, dir.filePath(QStringLiteral("raw.xlsx")));
        tRaw.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        ExportarGridPara(big.view, dir.filePath(QStringLiteral("ours.xlsx")));
        tOurs.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        ExportarGridPara(xlsRows.view, dir.filePath(QStringLiteral("ours.xls")));
        tXls.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double r = median(tRaw), o = median(tOurs);
    std::printf("XLSX libxlsxwriter alone, 100000 x 20: median %.0f ms over %d runs\n", r, runs);
    std::printf("XLSX ExportarGridPara,    100000 x 20: median %.0f ms (%.2f x libxlsxwriter alone)\n", o, o / r);
    std::printf("XLS  ExportarGridPara,     65535 x 20: median %.0f ms, %lld bytes\n", median(tXls),
                QFile(dir.filePath(QStringLiteral("ours.xls"))).size());
    return 0;
}
