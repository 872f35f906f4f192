// The weighing list as the screen opens and scrolls it, on a generated database.
//
//   BENCH_JANELA=10000 scripts/db-bench-generate balancao_bench      (2 000 000 weighings)
//   bench_list [--plans] [benchmark options]
//
// The database is BALANCAO_BENCH_DB (default balancao_bench) on the server named by the libpq
// variables PGHOST, PGPORT and PGUSER. The lists are those of the last seven creation days of
// company BALANCAO_BENCH_EMPRESA (default 1) and category BALANCAO_BENCH_CATEGORIA (default 1).
// With --plans the plans of the statements are printed first (EXPLAIN ANALYZE of each exactly
// as the Query sends it).
//
// Every measure runs the list's record set as the screen sets it up (SetUpMainTable, the
// display formats) through the grid's model, and reads every cell of the rows it brings:
//   FirstScreen   Query::Open: the window counted and its first page (what the list shows on
//                 a search, a tab or a save), every cell's display text;
//   NextPage      QueryModel::fetchMore, as the grid asks for it when scrolled to the last row
//                 read: the page after row 5 000;
//   LocateFar     Open, then Query::Locate of the weighing at row 9 000 (the row kept current
//                 after a save: its page is found by its number), the screen of rows it shows;
//   WholeWindow   Query::FetchAll after the first page (the export, the report, "print all"),
//                 every value;
//                 /today beside it: the same window read whole by the list's statement without
//                 paging, the statement the list ran before it opened by pages.
//   DetailLookUp  veiculo::LerVeiculoEControle on the list's first row: the one-row look-up of
//                 the registered vehicle and the gate entry the detail form runs on opening a
//                 weighing (the list reads neither).
// Beside each, /libpq: the same statements with the same values through raw libpq on a
// connection of its own (PQexecParams, then PQgetvalue of every cell), the floor of the path.
#include "framework/db/connection.h"
#include "framework/db/markers.h"
#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/db/queryparams.h"
#include "framework/db/querypaging.h"
#include "weighing/maintable.h"
#include "weighing/veiculo.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include "benchdb.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

struct Setup {
    SharedConnection connection;
    PGconn* raw = nullptr;
    qlonglong empresa = 1;
    qlonglong categoria = 1;
    QDate last;
};

Setup* setup = nullptr;

// The list's record set as the screen has it, with the grid's model over it.
struct Lista {
    Query q{setup->connection};
    UpdateSql upd;
    QueryModel model{&q};

    explicit Lista(const char* situacao, bool paged = true)
    {
        SetUpMainTable(q, upd);
        if (!paged)
            q.SetPaging(Paging{});
        SetMainTableDisplayFormats(q);
        SetMainTableParams(q, QString::fromLatin1(situacao), setup->empresa, setup->last.addDays(-7), setup->last,
                           setup->categoria);
    }
    void reopen()
    {
        q.Close();
        q.Open();
    }
};

// Reads every cell of rows [from, to) as the grid's painting does (the display text).
void readRows(const Query& q, int from, int to)
{
    for (int r = from; r < to; ++r)
        for (int f = 0; f < q.FieldCount(); ++f)
            benchmark::DoNotOptimize(q.DisplayText(r, f));
}

// Reads every value of rows [from, to) (the export's and the report's reading).
void readValues(const Query& q, int from, int to)
{
    for (int r = from; r < to; ++r)
        for (int f = 0; f < q.FieldCount(); ++f)
            benchmark::DoNotOptimize(q.ValueAt(r, f));
}

// The rows a grid shows at once.
constexpr int kScreenRows = 30;

// A statement as libpq takes it: $n text and its values (null: SQL null).
struct Statement {
    QByteArray text;
    std::vector<std::optional<QByteArray>> args;
};

QByteArray argText(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    default:
        return v.toString().toUtf8();
    }
}

// `lines` with the list's parameter values, `extra` before them, as the Query binds them.
Statement statementOf(const Query& q, const QStringList& lines, const PageParams& extra = {})
{
    const ParsedStatement parsed = ParseStatement(lines.join(QLatin1Char('\n')));
    Statement out{parsed.text.toUtf8(), {}};
    for (const QString& name : parsed.names) {
        QVariant v = q.Param(name);
        for (const auto& [n, value] : extra)
            if (NameKey(n) == NameKey(name))
                v = value;
        if (v.isNull() || !v.isValid())
            out.args.emplace_back();
        else
            out.args.emplace_back(argText(v));
    }
    return out;
}

// Runs `st` through raw libpq and reads every cell; returns the rows.
int rawRun(const Statement& st)
{
    std::vector<const char*> values;
    for (const auto& a : st.args)
        values.push_back(a ? a->constData() : nullptr);
    PGresult* res = PQexecParams(setup->raw, st.text.constData(), int(values.size()), nullptr, values.data(),
                                 nullptr, nullptr, 0);
    if (PQresultStatus(res) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "libpq: %s\n", PQresultErrorMessage(res));
        PQclear(res);
        return 0;
    }
    const int rows = PQntuples(res);
    const int fields = PQnfields(res);
    for (int r = 0; r < rows; ++r)
        for (int f = 0; f < fields; ++f)
            benchmark::DoNotOptimize(PQgetvalue(res, r, f));
    PQclear(res);
    return rows;
}

// The values of the list's ordering (with the key) of row `row` as the Query read them.
QVariantList orderingOf(const Query& q, const PageCut& cut, int row)
{
    QVariantList out;
    for (const OrderItem& item : cut.order)
        out << q.ValueAt(row, item.field);
    return out;
}

// The statements the Query runs for a page after row `after` (-1: the first page), `limit`
// rows (null: all), with `condition` besides.
Statement pageAfter(const Query& q, const PageCut& cut, int after, const QVariant& limit,
                    const QString& condition = QString(), PageParams extra = {})
{
    QStringList conditions;
    if (after >= 0)
        conditions << AfterRowCondition(cut.order, orderingOf(q, cut, after), QStringLiteral("PAGINA_APOS_"), extra);
    if (!condition.isEmpty())
        conditions << condition;
    extra << std::make_pair(PageRowsParam, limit);
    return statementOf(q, PageStatement(cut, MainTablePaging(), conditions.join(QStringLiteral(" AND ")), !limit.isNull()),
                       extra);
}

PageCut cutOf(const Query& q)
{
    const std::optional<PageCut> cut = CutForPages(q.SQL(), MainTablePaging());
    if (!cut) {
        std::fprintf(stderr, "the list's text cannot be paged\n");
        std::exit(1);
    }
    return *cut;
}

// --- the screen's path

void FirstScreen(benchmark::State& state, const char* situacao)
{
    Lista l(situacao);
    for (auto _ : state) {
        l.reopen();
        readRows(l.q, 0, l.q.RecordCount());
    }
    state.counters["rows"] = l.q.RecordCount();
    state.counters["window"] = l.q.WindowRows();
}

constexpr int kDepth = 5000;

// The number of the weighing at row `row` of the list (read once, outside the measure).
QVariant numberAt(const char* situacao, int row);

void NextPage(benchmark::State& state, const char* situacao)
{
    Lista l(situacao);
    const QVariant numero = numberAt(situacao, kDepth - 1);
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        l.reopen();
        l.q.Locate(MainTableField::NumeroPesagem, numero);  // rows read down to row 5 000
        const int from = l.q.RecordCount();
        state.ResumeTiming();
        l.model.fetchMore({});
        readRows(l.q, from, l.q.RecordCount());
        rows = l.q.RecordCount() - from;
    }
    state.counters["rows"] = rows;
}

constexpr int kFar = 9000;

QVariant numberAt(const char* situacao, int row)
{
    Lista l(situacao);
    l.reopen();
    l.q.FetchAll();
    return l.q.ValueAt(std::min(row, l.q.RecordCount() - 1), MainTableField::NumeroPesagem);
}

void LocateFar(benchmark::State& state, const char* situacao)
{
    Lista l(situacao);
    const QVariant numero = numberAt(situacao, kFar);
    for (auto _ : state) {
        l.reopen();
        if (!l.q.Locate(MainTableField::NumeroPesagem, numero))
            state.SkipWithError("the weighing is not in the list");
        readRows(l.q, std::max(0, l.q.RecNo() + 1 - kScreenRows), l.q.RecNo() + 1);  // the screen it shows
    }
    state.counters["rows"] = l.q.RecordCount();
    state.counters["row"] = l.q.RecNo();
}

void WholeWindow(benchmark::State& state, const char* situacao)
{
    Lista l(situacao);
    for (auto _ : state) {
        state.PauseTiming();
        l.reopen();
        const int from = l.q.RecordCount();
        state.ResumeTiming();
        l.q.FetchAll();
        readValues(l.q, from, l.q.RecordCount());
    }
    state.counters["rows"] = l.q.RecordCount();
}

void WholeWindowToday(benchmark::State& state, const char* situacao)
{
    Lista l(situacao, false);
    for (auto _ : state) {
        state.PauseTiming();  // as above: the rows read before are let go outside the measure
        l.q.Close();
        state.ResumeTiming();
        l.q.Open();
        readValues(l.q, 0, l.q.RecordCount());
    }
    state.counters["rows"] = l.q.RecordCount();
}

void DetailLookUp(benchmark::State& state, const char* situacao)
{
    Lista l(situacao);
    l.reopen();
    for (auto _ : state)
        veiculo::LerVeiculoEControle(l.q);
    state.counters["weighing"] = double(l.q.AsInteger(MainTableField::NumeroPesagem));
}

// --- the floor: the same statements through raw libpq

void FirstScreenLibpq(benchmark::State& state, const char* situacao)
{
    Lista l(situacao);
    const PageCut cut = cutOf(l.q);
    const Statement count = statementOf(l.q, CountStatement(cut, MainTablePaging()));
    const Statement page = pageAfter(l.q, cut, -1, MainTablePageRows);
    int rows = 0;
    for (auto _ : state) {
        rawRun(count);
        rows = rawRun(page);
    }
    state.counters["rows"] = rows;
}

void NextPageLibpq(benchmark::State& state, const char* situacao)
{
    Lista l(situacao);
    l.reopen();
    l.q.Locate(MainTableField::NumeroPesagem, numberAt(situacao, kDepth - 1));
    const Statement page = pageAfter(l.q, cutOf(l.q), l.q.RecordCount() - 1, MainTablePageRows);
    int rows = 0;
    for (auto _ : state)
        rows = rawRun(page);
    state.counters["rows"] = rows;
}

void LocateFarLibpq(benchmark::State& state, const char* situacao)
{
    Lista l(situacao);
    const QVariant numero = numberAt(situacao, kFar);
    l.reopen();
    const PageCut cut = cutOf(l.q);
    const Statement count = statementOf(l.q, CountStatement(cut, MainTablePaging()));
    const Statement first = pageAfter(l.q, cut, -1, MainTablePageRows);
    const Statement target =
        pageAfter(l.q, cut, -1, 1, QuotedIdentifier(MainTableField::NumeroPesagem) + QStringLiteral(" = :\"PAGINA_CHAVE\""),
                  {{QStringLiteral("PAGINA_CHAVE"), numero}});
    // The rows up to it, bounded by its own ordering values (read from the whole list once).
    Lista whole(situacao);
    whole.reopen();
    whole.q.Locate(MainTableField::NumeroPesagem, numero);
    PageParams upToParams;
    const QString upTo = AfterRowCondition(cut.order, orderingOf(whole.q, cut, whole.q.RecNo()),
                                           QStringLiteral("PAGINA_ATE_"), upToParams);
    const Statement range = pageAfter(l.q, cut, l.q.RecordCount() - 1, QVariant(),
                                      QStringLiteral("NOT COALESCE(%1, false)").arg(upTo), upToParams);
    int rows = 0;
    for (auto _ : state) {
        rawRun(count);
        rows = rawRun(first);
        rawRun(target);
        rows += rawRun(range);
    }
    state.counters["rows"] = rows;
}

void WholeWindowLibpq(benchmark::State& state, const char* situacao)
{
    Lista l(situacao);
    l.reopen();
    const Statement rest = pageAfter(l.q, cutOf(l.q), l.q.RecordCount() - 1, QVariant());
    int rows = 0;
    for (auto _ : state)
        rows = rawRun(rest);
    state.counters["rows"] = rows;
}

void WholeWindowTodayLibpq(benchmark::State& state, const char* situacao)
{
    Lista l(situacao, false);
    const Statement whole = statementOf(l.q, l.q.SQL());
    int rows = 0;
    for (auto _ : state)
        rows = rawRun(whole);
    state.counters["rows"] = rows;
}

void DetailLookUpLibpq(benchmark::State& state, const char* situacao)
{
    Lista l(situacao);
    l.reopen();
    Query lookUp(setup->connection);
    lookUp.SetSQL(veiculo::SqlVeiculoEControle());
    lookUp.SetParam(QStringLiteral("ID_PESAGEM"), l.q.Value(MainTableField::NumeroPesagem));
    const Statement st = statementOf(lookUp, lookUp.SQL());
    for (auto _ : state)
        rawRun(st);
}

void printPlan(const QString& title, const Statement& st)
{
    QStringList args;
    for (const auto& a : st.args)
        args << (a ? QStringLiteral("'%1'").arg(QString::fromUtf8(*a).replace(u'\'', QStringLiteral("''")))
                   : QStringLiteral("NULL"));
    PrintPlan(setup->connection.Handle(), title, QString::fromUtf8(st.text), args);
}

void printPlans(const char* situacao)
{
    Lista l(situacao);
    l.reopen();
    const PageCut cut = cutOf(l.q);
    const QString s = QString::fromLatin1(situacao);
    printPlan(QStringLiteral("the %1 list's count").arg(s), statementOf(l.q, CountStatement(cut, MainTablePaging())));
    printPlan(QStringLiteral("the %1 list's first page").arg(s), pageAfter(l.q, cut, -1, MainTablePageRows));
    printPlan(QStringLiteral("the %1 list's second page").arg(s), pageAfter(l.q, cut, l.q.RecordCount() - 1, MainTablePageRows));
    printPlan(QStringLiteral("the rest of the %1 list after its first page").arg(s),
              pageAfter(l.q, cut, l.q.RecordCount() - 1, QVariant()));
    Lista whole(situacao, false);
    printPlan(QStringLiteral("the %1 list whole").arg(s), statementOf(whole.q, whole.q.SQL()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool plans = false;
    std::vector<char*> args = BenchArgs(argc, argv, plans);
    int benchArgc = int(args.size());

    QSqlDatabase db;
    if (!OpenBenchDatabase(db))
        return 1;
    // The module's session set-up (national settings; its statements turn JIT off themselves).
    QSqlQuery(db).exec(QStringLiteral("CALL zanto.set_nls_parameters()"));
    Setup s;
    s.connection.Bind(db);
    s.empresa = BenchEnv("BALANCAO_BENCH_EMPRESA", "1").toLongLong();
    s.categoria = BenchEnv("BALANCAO_BENCH_CATEGORIA", "1").toLongLong();
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT CAST(MAX(data_criacao) AS date), COUNT(*) FROM zanto_pec.pesagem"));
        if (!q.next() || q.value(1).toLongLong() == 0) {
            std::fprintf(stderr, "the bench database holds no weighings\n");
            return 1;
        }
        s.last = q.value(0).toDate();
        std::printf("weighings: %lld, lists of %s to %s, company %lld, category %lld\n", q.value(1).toLongLong(),
                    qPrintable(s.last.addDays(-7).toString(Qt::ISODate)), qPrintable(s.last.toString(Qt::ISODate)),
                    s.empresa, s.categoria);
    }
    setup = &s;
    s.raw = PQconnectdb(("dbname=" + BenchEnv("BALANCAO_BENCH_DB", "balancao_bench").toStdString()).c_str());
    if (PQstatus(s.raw) != CONNECTION_OK) {
        std::fprintf(stderr, "libpq: %s\n", PQerrorMessage(s.raw));
        return 1;
    }
    // The floor runs under the settings the module's statements run under.
    PQclear(PQexec(s.raw, "CALL zanto.set_nls_parameters(); SET jit = off"));
    if (plans) {
        printPlans("P");
        printPlans("F");
    }

    // Each measure and its libpq floor run one after the other, so that both see the same load.
    auto add = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true)->UseRealTime();
    };
    for (const char* situacao : {"P", "F"}) {
        const std::string tab = std::strcmp(situacao, "P") == 0 ? "pending" : "closed";
        add(benchmark::RegisterBenchmark(("FirstScreen/" + tab).c_str(), FirstScreen, situacao));
        add(benchmark::RegisterBenchmark(("FirstScreen/" + tab + "/libpq").c_str(), FirstScreenLibpq, situacao));
        add(benchmark::RegisterBenchmark(("NextPage/" + tab).c_str(), NextPage, situacao)->Iterations(10));
        add(benchmark::RegisterBenchmark(("NextPage/" + tab + "/libpq").c_str(), NextPageLibpq, situacao));
        add(benchmark::RegisterBenchmark(("LocateFar/" + tab).c_str(), LocateFar, situacao));
        add(benchmark::RegisterBenchmark(("LocateFar/" + tab + "/libpq").c_str(), LocateFarLibpq, situacao));
        add(benchmark::RegisterBenchmark(("WholeWindow/" + tab).c_str(), WholeWindow, situacao));
        add(benchmark::RegisterBenchmark(("WholeWindow/" + tab + "/libpq").c_str(), WholeWindowLibpq, situacao));
        add(benchmark::RegisterBenchmark(("WholeWindow/" + tab + "/today").c_str(), WholeWindowToday, situacao));
        add(benchmark::RegisterBenchmark(("WholeWindow/" + tab + "/today/libpq").c_str(), WholeWindowTodayLibpq, situacao));
        add(benchmark::RegisterBenchmark(("DetailLookUp/" + tab).c_str(), DetailLookUp, situacao));
        add(benchmark::RegisterBenchmark(("DetailLookUp/" + tab + "/libpq").c_str(), DetailLookUpLibpq, situacao));
    }
    benchmark::Initialize(&benchArgc, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s.connection.Unbind();
    PQfinish(s.raw);
    return 0;
}
