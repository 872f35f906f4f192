// A Query open by pages on the real database: the pages follow one another under every
// ordering (nulls and ties included) without a gap or a repeat, a row far down is found by its
// key, a filter cuts the pages, and what the window cannot be cut by opens whole.
#include "framework/db/connection.h"
#include "framework/db/markers.h"
#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/db/querypaging.h"
#include "framework/widgets/bandedgrid.h"
#include "support/testdb.h"

#include <QScrollBar>
#include <QTest>

namespace {

const QString kRows = QStringLiteral("SELECT id AS \"ID\", grupo AS \"GRUPO\", nome AS \"NOME\","
                                     " grupo * 10 AS \"DEZ\" FROM qpage.linha");

// The list's text: the window, then the markers with the default ordering.
QStringList listText(const QString& ordering = QStringLiteral("ORDER BY \"ID\""))
{
    return {QStringLiteral("SELECT * FROM (") + kRows + QStringLiteral(") x"), WhereMarker, OrderByMarker, ordering};
}

// The window cut as a statement supplier cuts it: the named rows, filtered, ordered, limited.
Paging paging(int rows)
{
    Paging p;
    p.pageRows = rows;
    p.key = QStringLiteral("ID");
    p.fields = {QStringLiteral("GRUPO"), QStringLiteral("NOME")};  // not DEZ: "derived"
    p.window = [](const QStringList& head, const QString& condition, const QString& ordering, bool limited) {
        if (head != listText().mid(0, 1))
            return QStringList{};
        return QStringList{QStringLiteral("SELECT * FROM (SELECT * FROM (") + kRows + QStringLiteral(") b"),
                           condition.isEmpty() ? QString() : QStringLiteral("WHERE ") + condition,
                           QStringLiteral("ORDER BY ") + ordering +
                               (limited ? QStringLiteral(" LIMIT :PAGINA_LINHAS) x") : QStringLiteral(") x"))};
    };
    p.count = [](const QStringList&, const QString& criteria) {
        return QStringList{QStringLiteral("SELECT count(*) FROM (") + kRows + QStringLiteral(") b"),
                           criteria.isEmpty() ? QString() : QStringLiteral("WHERE ") + criteria};
    };
    return p;
}

class QueryPaging : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // 23 rows: groups repeat and some are null, names repeat and some are null.
        db->exec(QStringLiteral(
            "DROP SCHEMA IF EXISTS qpage CASCADE; CREATE SCHEMA qpage;"
            "CREATE TABLE qpage.linha (id integer PRIMARY KEY, grupo integer, nome varchar(20));"
            "INSERT INTO qpage.linha SELECT n, CASE WHEN n % 5 = 0 THEN NULL ELSE n % 3 END,"
            " CASE WHEN n % 7 = 0 THEN NULL ELSE chr(65 + n % 4) END FROM generate_series(1, 23) n"));
    }

    static QList<int> ids(const Query& q, int from = 0)
    {
        QList<int> out;
        for (int r = from; r < q.RecordCount(); ++r)
            out << q.ValueAt(r, QStringLiteral("ID")).toInt();
        return out;
    }

    // The ids in the server's own order of `ordering` (with the key breaking ties).
    static QList<int> serverOrder(const QString& ordering, const QString& where = QString())
    {
        QList<int> out;
        const QStringList parts =
            db->value(QStringLiteral("SELECT string_agg(\"ID\"::text, ',' ORDER BY %1) FROM (%2) b %3")
                          .arg(ordering, kRows, where))
                .toString()
                .split(u',', Qt::SkipEmptyParts);
        for (const QString& p : parts)
            out << p.toInt();
        return out;
    }
};

} // namespace

TEST_F(QueryPaging, FetchMoreReachesTheEndInOrderWithoutGapsOrRepeatsUnderEveryOrdering)
{
    const struct {
        const char* list;    // the list's ORDER BY
        const char* server;  // the same with the key's tie-break, as the server orders it
    } cases[] = {
        {"ORDER BY \"ID\"", "\"ID\" ASC"},
        {"ORDER BY \"ID\" DESC", "\"ID\" DESC"},
        {"ORDER BY \"GRUPO\"", "\"GRUPO\" ASC, \"ID\" ASC"},
        {"ORDER BY \"GRUPO\" DESC", "\"GRUPO\" DESC, \"ID\" DESC"},
        {"ORDER BY \"NOME\" ASC", "\"NOME\" ASC, \"ID\" ASC"},
        {"ORDER BY \"NOME\" DESC, \"GRUPO\" ASC", "\"NOME\" DESC, \"GRUPO\" ASC, \"ID\" DESC"},
        {"ORDER BY \"GRUPO\" ASC, \"NOME\" DESC, \"ID\" DESC", "\"GRUPO\" ASC, \"NOME\" DESC, \"ID\" DESC"},
    };
    for (const auto& c : cases) {
        Query q;
        q.SetPaging(paging(4));
        QueryModel model(&q);
        q.SetSQL(listText(QString::fromLatin1(c.list)));
        q.Open();
        ASSERT_TRUE(q.Paged()) << c.list;
        EXPECT_EQ(q.RecordCount(), 4) << c.list;
        EXPECT_EQ(q.WindowRows(), 23) << c.list;
        int pages = 1;
        while (model.canFetchMore({})) {
            model.fetchMore({});  // as the grid asks when it scrolls to the last row read
            ++pages;
        }
        EXPECT_EQ(model.rowCount(), 23) << c.list;
        EXPECT_EQ(ids(q), serverOrder(QString::fromLatin1(c.server))) << c.list;
        EXPECT_EQ(pages, 6) << c.list;  // 5 full pages and the last of 3
    }
}

TEST_F(QueryPaging, NextAndLastReadOnAndFirstLeavesTheRowsRead)
{
    Query q;
    q.SetPaging(paging(5));
    q.SetSQL(listText(QStringLiteral("ORDER BY \"ID\" DESC")));
    q.Open();
    QList<int> walked;
    for (q.First(); !q.Eof(); q.Next())
        walked << int(q.AsInteger(QStringLiteral("ID")));
    EXPECT_EQ(walked, serverOrder(QStringLiteral("\"ID\" DESC")));
    q.Close();
    q.Open();
    q.Last();
    EXPECT_EQ(q.RecordCount(), 23);
    EXPECT_EQ(q.AsInteger(QStringLiteral("ID")), 1);
    EXPECT_FALSE(q.CanFetchMore());
}

// A row on a far page is found by its key: the rows up to it are read in one go, the rows after
// it are still to come and follow on without a gap.
TEST_F(QueryPaging, LocateByKeyReadsUpToAFarRowAndPagingGoesOnAfterIt)
{
    Query q;
    q.SetPaging(paging(4));
    q.SetSQL(listText(QStringLiteral("ORDER BY \"NOME\" DESC")));
    q.Open();
    const QList<int> expected = serverOrder(QStringLiteral("\"NOME\" DESC, \"ID\" DESC"));
    const int far = expected.at(18);
    ASSERT_TRUE(q.Locate(QStringLiteral("ID"), far));
    EXPECT_EQ(q.RecNo(), 18);
    EXPECT_EQ(q.RecordCount(), 19);
    EXPECT_TRUE(q.CanFetchMore());
    EXPECT_FALSE(q.Locate(QStringLiteral("ID"), 99));  // not in the window: stays
    EXPECT_EQ(q.RecNo(), 18);
    while (q.CanFetchMore())
        q.FetchMore();
    EXPECT_EQ(ids(q), expected);
    EXPECT_FALSE(q.CanFetchMore());

    // By a field that is not the key, the rest of the window is read.
    q.Close();
    q.Open();
    ASSERT_TRUE(q.Locate(QStringLiteral("NOME"), QStringLiteral("A")));
    EXPECT_EQ(q.RecordCount(), 23);
}

TEST_F(QueryPaging, AFilterCutsThePagesAndTheCountAndADerivedFieldOpensWhole)
{
    Query q;
    q.SetPaging(paging(3));
    q.SetSQL(PutFilterCriteria(listText(QStringLiteral("ORDER BY \"GRUPO\" DESC")),
                               {QStringLiteral("  \"GRUPO\" = 1"), QStringLiteral("OR  \"NOME\" LIKE '%\"DEZ\"%'")}));
    q.Open();
    ASSERT_TRUE(q.Paged());  // "DEZ" inside a literal is no field
    EXPECT_EQ(q.WindowRows(), 7);
    q.FetchAll();
    EXPECT_EQ(ids(q), serverOrder(QStringLiteral("\"GRUPO\" DESC, \"ID\" DESC"), QStringLiteral("WHERE \"GRUPO\" = 1")));

    for (const QStringList& text : {listText(QStringLiteral("ORDER BY \"DEZ\"")),
                                    PutFilterCriteria(listText(), {QStringLiteral("  \"DEZ\" = 10")}),
                                    QStringList{kRows + QStringLiteral(" ORDER BY id")}}) {
        q.SetSQL(text);
        q.Open();
        EXPECT_FALSE(q.Paged()) << text.join(u' ').toStdString();
        EXPECT_FALSE(q.CanFetchMore());
        EXPECT_EQ(q.WindowRows(), -1);
    }
    EXPECT_EQ(q.RecordCount(), 23);
}

// Rows another station changed are read again by key: a changed row takes its new values, a
// row that left the window goes, a row with a cached change of this station stays as it is.
TEST_F(QueryPaging, ReloadKeysReadsChangedRowsAgain)
{
    Query q;
    UpdateSql upd;
    upd.ModifySQL = {QStringLiteral("UPDATE qpage.linha SET nome = :NOME WHERE id = :OLD_ID")};
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&upd);
    q.SetPaging(paging(4));
    q.SetSQL(PutFilterCriteria(listText(), {QStringLiteral("  \"GRUPO\" IS NOT NULL")}));
    q.Open();
    ASSERT_EQ(ids(q), (QList<int>{1, 2, 3, 4}));
    ASSERT_TRUE(q.Locate(QStringLiteral("ID"), 3));
    q.Edit();
    q.SetValue(QStringLiteral("NOME"), QStringLiteral("MINE"));
    q.Post();
    db->exec(QStringLiteral("UPDATE qpage.linha SET nome = 'NEW' WHERE id IN (1, 3);"
                            "UPDATE qpage.linha SET grupo = NULL WHERE id = 2"));
    q.ReloadKeys({1, 2, 3});
    EXPECT_EQ(ids(q), (QList<int>{1, 3, 4}));
    EXPECT_EQ(q.ValueAt(0, QStringLiteral("NOME")).toString(), QStringLiteral("NEW"));
    EXPECT_EQ(q.ValueAt(1, QStringLiteral("NOME")).toString(), QStringLiteral("MINE"));
    EXPECT_EQ(q.ValueAt(1, QStringLiteral("ID")).toInt(), 3);
    q.FetchAll();  // the pages go on after the last row read
    EXPECT_EQ(ids(q), serverOrder(QStringLiteral("\"ID\""), QStringLiteral("WHERE \"GRUPO\" IS NOT NULL")));
}

TEST(QueryPagingRules, TheCutNeedsMarkersAQuotedOrderingAndFieldsTheWindowHas)
{
    const Paging p = paging(10);
    const auto cut = CutForPages(listText(QStringLiteral("ORDER BY \"NOME\" DESC")), p);
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(OrderingText(cut->order), QStringLiteral("\"NOME\" DESC, \"ID\" DESC"));
    EXPECT_FALSE(CutForPages(listText(QStringLiteral("ORDER BY 1")), p));
    EXPECT_FALSE(CutForPages(listText(QStringLiteral("ORDER BY lower(\"NOME\")")), p));
    EXPECT_FALSE(CutForPages({kRows}, p));
    // A filter dropped takes the WHERE marker with it: still cut by the ordering.
    const auto unfiltered = CutForPages(PutFilterCriteria(PutFilterCriteria(listText(), {QStringLiteral("  \"GRUPO\" = 1")}), {}), p);
    ASSERT_TRUE(unfiltered.has_value());
    EXPECT_TRUE(unfiltered->criteria.isEmpty());
    Paging off = p;
    off.pageRows = 0;
    EXPECT_FALSE(CutForPages(listText(), off));
    EXPECT_EQ(QuotedFieldsOf(QStringLiteral("\"A\" = 'x\"B\"''' /* \"C\" */ AND \"D\"\"E\" -- \"F\"\n OR \"G\"")),
              (QStringList{QStringLiteral("A"), QStringLiteral("D\"E"), QStringLiteral("G")}));
    // A parameter's quoted name is not a field: renamed conditions keep their parameters.
    EXPECT_EQ(QuotedFieldsOf(QStringLiteral("\"A\" < :\"PAGINA_APOS_1\"")), QStringList{QStringLiteral("A")});
    const auto rename = [](const QString& f) -> std::optional<QString> {
        if (f == QLatin1String("D\"E"))
            return std::nullopt;
        return QStringLiteral("(p.%1)").arg(f.toLower());
    };
    EXPECT_EQ(RenameFields(QStringLiteral("(\"A\" < :\"P1\" OR \"A\" IS NULL) AND \"B\" = 'x\"A\"''' -- \"A\"\n"), rename),
              QStringLiteral("((p.a) < :\"P1\" OR (p.a) IS NULL) AND (p.b) = 'x\"A\"''' -- \"A\"\n"));
    EXPECT_FALSE(RenameFields(QStringLiteral("\"A\" = 1 AND \"D\"\"E\" = 2"), rename));
}

TEST_F(QueryPaging, TheGridsScrollBarMeasuresTheWholeWindowAndDraggingTheThumbReadsDownToIt)
{
    Query q;
    q.SetPaging(paging(4));
    QueryModel model(&q);
    q.SetSQL(listText(QStringLiteral("ORDER BY \"ID\" DESC")));
    q.Open();
    BandedGrid grid;
    grid.SetQueryModel(&model);
    grid.resize(300, grid.HeightForRows(5));
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QCoreApplication::processEvents();
    QScrollBar* bar = grid.verticalScrollBar();
    const int shown = bar->pageStep();
    ASSERT_GT(shown, 1);
    ASSERT_LT(shown, 10);
    ASSERT_LT(model.rowCount(), 23);
    EXPECT_EQ(bar->maximum(), 23 - shown);  // the rows to come count

    // Half way down: the rows down to the screen's last are read, not the rest.
    bar->setValue(10);
    QCoreApplication::processEvents();
    EXPECT_GE(model.rowCount(), 10 + shown);
    EXPECT_LT(model.rowCount(), 23);
    EXPECT_EQ(grid.rowAt(0), 10);
    EXPECT_EQ(bar->maximum(), 23 - shown);

    // To the bottom: every row read, the last one on the screen.
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 23);
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(ids(q), serverOrder(QStringLiteral("\"ID\" DESC")));
    EXPECT_EQ(bar->maximum(), 23 - shown);
    EXPECT_EQ(grid.rowAt(0), 23 - shown);
    EXPECT_GE(grid.rowViewportPosition(22), 0);
    EXPECT_LE(grid.rowViewportPosition(22) + grid.rowHeight(22), grid.viewport()->height());
}
