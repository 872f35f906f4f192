// Clause markers: the text edits as tables of cases, and the operations on a real query
// (ordering, the hourglass, the rejected text, the keyword re-ordering's recovery).
#include "framework/db/errors.h"
#include "framework/db/markers.h"
#include "framework/db/query.h"
#include "framework/forms/prompt.h"
#include "support/testdb.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

const QString W = WhereMarker;
const QString O = OrderByMarker;
// Three lines without any marker, so whatever an edit appends starts at index 3.
const QStringList Base{QStringLiteral("SELECT X.* FROM ("), QStringLiteral("select a AS \"A\", b AS \"B\" from t"),
                       QStringLiteral(") X")};

// Takes its list by value, so Base itself stays unchanged across the tests.
QStringList plus(QStringList lines, const QStringList& more) { return lines << more; }

// One edit: the text before, the column clicked and the exact lines expected. The description is
// printed when the case fails.
struct LineCase {
    const char* what;
    QStringList before;
    QString field;
    QStringList after;
};

TEST(Markers, MarkerLineIsTheLastLineHoldingItAndNeverTheFirst)
{
    // Of the markers at 1 and 3 the last wins, and other text on its line does not matter.
    EXPECT_EQ(MarkerLine({QStringLiteral("x"), O, QStringLiteral("y"), QStringLiteral("  ") + O + QStringLiteral(" z")}, O), 3);
    // A marker at index 0 gives the same answer as no marker at all, so callers can treat 0 as
    // "not found".
    EXPECT_EQ(MarkerLine({O, QStringLiteral("x")}, O), 0);
    // The marker is matched with its case: the lower-case form is not recognised.
    EXPECT_EQ(MarkerLine({QStringLiteral("x"), QStringLiteral("/* clausula order by */")}, O), 0);
    EXPECT_EQ(QuotedIdentifier(QStringLiteral("Peso \"Bruto\" (Kg)")), QStringLiteral("\"Peso \"\"Bruto\"\" (Kg)\""));
}

TEST(Markers, ListBaseTitleClick)
{
    // Serves as the result of the first case and as the input of the second, which shows that
    // repeated clicks replace the ordering and do not lengthen the text.
    const QStringList ordered = plus(Base, {W, O, QStringLiteral("ORDER BY \"A\"")});
    // The two markers are treated differently on the first line. An ORDER BY marker there is
    // passed over, so a full new set is appended and the select survives; a WHERE marker there
    // counts, so no second one is added. An indented ORDER BY marker is rewritten without its
    // indent, while the WHERE line keeps it.
    const LineCase cases[] = {
        {"no markers: three lines appended", Base, QStringLiteral("A"), ordered},
        {"another column: same number of lines, one WHERE marker", ordered, QStringLiteral("B"),
         plus(Base, {W, O, QStringLiteral("ORDER BY \"B\"")})},
        {"condition kept", plus(Base, {W, QStringLiteral("WHERE \"A\" = 1"), O, QStringLiteral("ORDER BY \"A\"")}),
         QStringLiteral("Peso Bruto (Kg)"),
         plus(Base, {W, QStringLiteral("WHERE \"A\" = 1"), O, QStringLiteral("ORDER BY \"Peso Bruto (Kg)\"")})},
        {"ORDER BY marker only on the first line: nothing deleted",
         {O + QStringLiteral(" select 1 AS \"A\"")}, QStringLiteral("A"),
         {O + QStringLiteral(" select 1 AS \"A\""), W, O, QStringLiteral("ORDER BY \"A\"")}},
        {"WHERE marker on the first line still counts as present", {W + QStringLiteral(" select 1")},
         QStringLiteral("A"), {W + QStringLiteral(" select 1"), O, QStringLiteral("ORDER BY \"A\"")}},
        {"indented marker found", plus(Base, {QStringLiteral("  ") + W, QStringLiteral("  ") + O, QStringLiteral("ORDER BY x")}),
         QStringLiteral("a\"b"), plus(Base, {QStringLiteral("  ") + W, O, QStringLiteral("ORDER BY \"a\"\"b\"")})},
    };
    for (const LineCase& c : cases) {
        // The edit works in place, so it gets a copy of the constant case.
        QStringList lines = c.before;
        OrderAtMarkers(lines, c.field);
        EXPECT_EQ(lines, c.after) << c.what;
    }
}

TEST(Markers, DirectionDetailAndSearchVariants)
{
    QStringList lines = Base;
    // The argument is the direction now shown, and the text gets the opposite one: Ascending
    // writes DESC. Descending and None both write ASC.
    OrderAtMarkersWithDirection(lines, QStringLiteral("A"), SortOrder::Ascending);
    EXPECT_EQ(lines, plus(Base, {W, O, QStringLiteral("ORDER BY \"A\" DESC")}));
    OrderAtMarkersWithDirection(lines, QStringLiteral("A"), SortOrder::Descending);
    EXPECT_EQ(lines.last(), QStringLiteral("ORDER BY \"A\" ASC"));
    OrderAtMarkersWithDirection(lines, QStringLiteral("B"), SortOrder::None);
    EXPECT_EQ(lines, plus(Base, {W, O, QStringLiteral("ORDER BY \"B\" ASC")}));

    // detail base: a text with a WHERE marker and no ORDER BY marker gets a second one
    lines = plus(Base, {W, QStringLiteral("WHERE \"A\" = 1")});
    OrderAtMarkersDetail(lines, QStringLiteral("A"));
    EXPECT_EQ(lines, plus(Base, {W, QStringLiteral("WHERE \"A\" = 1"), W, O, QStringLiteral("ORDER BY \"A\"")}));
    // The first click has added the ORDER BY marker, so this one only replaces the ordering and no
    // third WHERE marker appears.
    OrderAtMarkersDetail(lines, QStringLiteral("B"));
    EXPECT_EQ(lines, plus(Base, {W, QStringLiteral("WHERE \"A\" = 1"), W, O, QStringLiteral("ORDER BY \"B\"")}));

    // search dialogs: only the ordering is replaced
    lines = plus(Base, {W, QStringLiteral("WHERE \"A\" LIKE 'x%'"), O, QStringLiteral("ORDER BY \"A\"")});
    OrderAtSearchMarkers(lines, QStringLiteral("B"));
    EXPECT_EQ(lines, plus(Base, {W, QStringLiteral("WHERE \"A\" LIKE 'x%'"), O, QStringLiteral("ORDER BY \"B\"")}));
}

TEST(Markers, ConditionsAtTheMarkers)
{
    QStringList lines = plus(Base, {W, O, QStringLiteral("ORDER BY \"A\"")});
    PutSearchCondition(lines, QStringLiteral("WHERE \"A\" = 1"));
    EXPECT_EQ(lines, plus(Base, {W, QStringLiteral("WHERE \"A\" = 1"), O, QStringLiteral("ORDER BY \"A\"")}));
    // The new condition takes the place of the old one between the markers and is not combined
    // with it; the ordering below is untouched.
    PutSearchCondition(lines, QStringLiteral("WHERE \"B\" = 2"));
    EXPECT_EQ(lines, plus(Base, {W, QStringLiteral("WHERE \"B\" = 2"), O, QStringLiteral("ORDER BY \"A\"")}));

    // Each criterion after the first brings its own AND, since the edit adds nothing but a "WHERE
    // " line above them.
    const QStringList criteria{QStringLiteral("\"A\" = 1"), QStringLiteral("AND \"B\" > 2")};
    // Unlike the edits above, this one returns a new list. The search condition already in the
    // text is dropped in favour of the criteria.
    const QStringList filtered = PutFilterCriteria(lines, criteria);
    EXPECT_EQ(filtered, plus(Base, {W, QStringLiteral("WHERE "), criteria[0], criteria[1], O, QStringLiteral("ORDER BY \"A\"")}));
    // Going from two criteria to one must leave no trace of the second. With none at all, the next
    // check expects even the WHERE marker to be gone.
    EXPECT_EQ(PutFilterCriteria(filtered, {criteria[0]}),
              plus(Base, {W, QStringLiteral("WHERE "), criteria[0], O, QStringLiteral("ORDER BY \"A\"")}));
    // no criteria: the filter goes, the ordering stays
    EXPECT_EQ(PutFilterCriteria(filtered, {}), plus(Base, {O, QStringLiteral("ORDER BY \"A\"")}));
    // no markers at all
    EXPECT_EQ(PutFilterCriteria(Base, {criteria[0]}), plus(Base, {W, QStringLiteral("WHERE "), criteria[0]}));
}

// This ordering works on the words "where" and "order by" instead of markers. The trailing comment
// in the text holds the current direction, so every call must be given the previous result for the
// toggle to work. The "where" is written back in lower case, whatever its case was.
TEST(Markers, KeywordReorderingTogglesTheDirectionAndKeepsTheCondition)
{
    QString t = QStringLiteral("select * from t where a = 1");
    t = OrderByKeywords(t, QStringLiteral("A"));
    EXPECT_EQ(t, QStringLiteral("select * from t  where a = 1 order by \"A\" ASC /* ORDER ASC */"));
    t = OrderByKeywords(t, QStringLiteral("A"));
    // Only the end is compared, because the number of blanks before "where" is not part of the
    // rule.
    EXPECT_TRUE(t.endsWith(QStringLiteral(" where a = 1 order by \"A\" DESC /* ORDER DESC */"))) << t.toStdString();
    t = OrderByKeywords(t, QStringLiteral("A"));
    EXPECT_TRUE(t.endsWith(QStringLiteral(" where a = 1 order by \"A\" ASC /* ORDER ASC */"))) << t.toStdString();
    // The direction belongs to the column: B starts with ASC and does not continue the toggling of
    // A.
    t = OrderByKeywords(t, QStringLiteral("B"));
    EXPECT_TRUE(t.endsWith(QStringLiteral(" where a = 1 order by \"B\" ASC /* ORDER ASC */"))) << t.toStdString();
    // After four rewrites the condition is still there once, so taking the text apart and joining
    // it again does not duplicate it.
    EXPECT_EQ(t.count(QStringLiteral("where")), 1);

    // the first "where" is taken even inside the inner query; line breaks of the text are kept
    EXPECT_EQ(OrderByKeywords(QStringLiteral("select * from (select * from t\nWHERE b = 2) x"), QStringLiteral("B")),
              QStringLiteral("select * from (select * from t\n where b = 2) x order by \"B\" ASC /* ORDER ASC */"));
    // an ordering that is exactly the bare column: the new text has none
    EXPECT_EQ(OrderByKeywords(QStringLiteral("select * from t order by \"A\""), QStringLiteral("A")),
              QStringLiteral("select * from t "));
    // no keywords at all
    EXPECT_EQ(OrderByKeywords(QStringLiteral("select 1 AS \"A\""), QStringLiteral("A")),
              QStringLiteral("select 1 AS \"A\"\n order by \"A\" ASC /* ORDER ASC */"));
}

// Runs the edits on a real query whose two columns sort in opposite directions, so the order of
// the rows tells which column and direction were used. MIN is 2, so a row numbered 1 would betray
// a lost condition or parameter.
class MarkersOnQuery : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db->exec(QStringLiteral("DROP SCHEMA IF EXISTS qmark CASCADE; CREATE SCHEMA qmark;"
                                "CREATE TABLE qmark.t (a integer, b varchar(5));"
                                "INSERT INTO qmark.t VALUES (1, 'z'), (2, 'y'), (3, 'x'), (4, 'w')"));
        q.SetSQL(QStringList{QStringLiteral("SELECT X.* FROM ("),
                             QStringLiteral("select a AS \"Número\", b AS \"Letra\" from qmark.t where a >= :MIN"),
                             QStringLiteral(") X")});
        q.SetParam(QStringLiteral("MIN"), 2);
        // Runs while the reordering is still under way, the one moment when the hourglass can be
        // observed. No override cursor is recorded as the arrow.
        q.AfterOpen = [this](Query&) {
            const QCursor* c = QGuiApplication::overrideCursor();
            cursorWhileOpening = c ? c->shape() : Qt::ArrowCursor;
        };
    }

    // Walks the query from the first row to the end and leaves it there. A text field gives the
    // code of its first character, so it must not be empty.
    QList<int> column(const QString& field)
    {
        QList<int> out;
        for (q.First(); !q.Eof(); q.Next())
            out << (q.Kind(field) == FieldKind::Text ? int(q.AsString(field).at(0).unicode()) : int(q.AsInteger(field)));
        return out;
    }

    Query q;
    Qt::CursorShape cursorWhileOpening = Qt::ArrowCursor;
};

TEST_F(MarkersOnQuery, TitleClickOrdersTheListUnderTheHourglass)
{
    // Letters w, x, y ascending belong to the numbers 4, 3, 2.
    ReorderList(q, QStringLiteral("Letra"));
    EXPECT_EQ(cursorWhileOpening, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(column(QStringLiteral("Número")), (QList<int>{4, 3, 2}));
    // Ascending turns into DESC on the number, which gives 4, 3, 2 again, this time from the other
    // column.
    ReorderListWithDirection(q, QStringLiteral("Número"), SortOrder::Ascending);
    EXPECT_EQ(column(QStringLiteral("Número")), (QList<int>{4, 3, 2}));
    // Three lines of the base, two markers and one ORDER BY: the second click has added nothing.
    EXPECT_EQ(q.SQL().size(), 6);
}

TEST_F(MarkersOnQuery, ARejectedTextReachesTheCallerAndStaysClosed)
{
    // Without a marker this line is not recognised as an ordering and stays, so the appended one
    // makes a second ORDER BY that the server rejects.
    q.AddLine(QStringLiteral("ORDER BY 1")); // the base query's own ordering, no marker
    // There is no recovery on this path: the cursor is restored, but the query stays closed with
    // the rejected text in it.
    EXPECT_THROW(ReorderList(q, QStringLiteral("Letra")), DatabaseError);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(q.SQL().last(), QStringLiteral("ORDER BY \"Letra\""));
}

TEST_F(MarkersOnQuery, KeywordReorderingTogglesAndRecoversFromARejectedText)
{
    OrdenaGrid(nullptr, QStringLiteral("Letra")); // not a query: nothing happens

    OrdenaGrid(&q, QStringLiteral("Letra"));
    EXPECT_EQ(cursorWhileOpening, Qt::WaitCursor);
    // The keyword edit works on the whole text, so the three lines have become one.
    EXPECT_EQ(q.SQL().size(), 1);
    EXPECT_EQ(column(QStringLiteral("Número")), (QList<int>{4, 3, 2})); // the condition and :MIN kept
    // The same column again turns the direction round, so the numbers now rise from 2.
    OrdenaGrid(&q, QStringLiteral("Letra"));
    EXPECT_EQ(column(QStringLiteral("Número")), (QList<int>{2, 3, 4}));

    const QString before = q.Text();
    PromptScript prompts;
    // The unknown column is accepted by the text edit and fails at the server. OrdenaGrid shows
    // its message, puts the former text back, reopens the query and throws Abort in place of the
    // database error, as the checks below confirm.
    EXPECT_THROW(OrdenaGrid(&q, QStringLiteral("Nao Existe")), Abort);
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records()[0].text, QStringLiteral("Erro no filtro!"));
    EXPECT_EQ(prompts.records()[0].icon, PromptIcon::Error);
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.Text(), before);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
