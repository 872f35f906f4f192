// QueryModel over a real Query: display text, editing through the record set, row signals and
// the current row kept in step with a selection model.
#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/forms/guard.h"
#include "support/testdb.h"

#include <QItemSelectionModel>
#include <QLocale>

namespace {

// Puts a QueryModel on top of an open three-row Query and checks that the two stay in step.
// Display text and edits pass through the model to the record set, row changes in the query come
// back as model signals, and a bound selection moves the query and follows it. The fixture opens
// the query before a test builds its model, and edits stay in the query's cache.
class QueryModelTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db->exec(QStringLiteral(
            "DROP SCHEMA IF EXISTS qmodel CASCADE; CREATE SCHEMA qmodel;"
            "CREATE TABLE qmodel.peso (id integer PRIMARY KEY, placa varchar(10), bruto numeric(14,3));"
            "INSERT INTO qmodel.peso VALUES (1, 'AAA1111', 12345.6), (2, 'BBB2222', 0), (3, NULL, 980)"));
        // The default locale is shared by the whole process, so TearDown puts the C locale back;
        // otherwise later tests would format and parse numbers the Brazilian way.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        q.SetSQL(QStringLiteral("select id AS \"Número\", placa AS \"PLACA\", bruto AS \"Peso Bruto (Kg)\" "
                                "from qmodel.peso order by id"));
        // Makes the rows editable without an update object.
        q.SetCachedUpdates(true);
        q.SetDisplayFormat(QStringLiteral("peso bruto (kg)"), QStringLiteral(",0"));
        q.Open();
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    Query q;
};

TEST_F(QueryModelTest, ShowsDisplayTextAndEditsThroughTheRecordSet)
{
    QueryModel model(&q);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Peso Bruto (Kg)"));
    // 12345.6 is shown rounded and grouped, while the edit role hands out the unrounded number. An
    // editor filled from the display text would lose the .6.
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("12.346"));
    EXPECT_EQ(model.data(model.index(0, 2), Qt::EditRole).toDouble(), 12345.6);
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QString());

    // Replaces the default columns, one per field, with a chosen list. Model column 1 is now the
    // weight and the id is no longer shown, so later indexes count in this list.
    model.SetColumns({{QStringLiteral("placa"), QStringLiteral("Placa")},
                      {QStringLiteral("Peso Bruto (Kg)"), QString()}});
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Placa"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, QueryModel::FieldRole).toString(), QStringLiteral("placa"));
    EXPECT_EQ(model.ColumnOfField(QStringLiteral("PESO BRUTO (KG)")), 1);

    // Editing a cell in another row first moves the query there, from row 0 to row 1, and puts it
    // in edit. The value is not posted yet, but the model already shows it.
    EXPECT_TRUE(model.setData(model.index(1, 1), 2500.0));
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_EQ(q.GetState(), Query::State::Edit);
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("2.500"));

    // Read-only applies to the one column and blocks setData too, not just the flag that views
    // look at.
    model.SetColumnReadOnly(0, true);
    EXPECT_FALSE(model.flags(model.index(1, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(1, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(1, 0), QStringLiteral("X")));

    // a value the field refuses goes to the error handler, not to Qt
    QStringList reported;
    // The handler refers to the local list, so the previous one must be put back before the test
    // ends.
    const ErrorHandler previous = SetErrorHandler([&](const std::exception& e) { reported << QString::fromUtf8(e.what()); });
    EXPECT_FALSE(model.setData(model.index(1, 1), QStringLiteral("abc")));
    SetErrorHandler(previous);
    EXPECT_EQ(reported.size(), 1);
}

TEST_F(QueryModelTest, RowsFollowInsertsCancelsAndReopens)
{
    QueryModel model(&q);
    int inserted = 0, removed = 0, resets = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    q.Append();
    EXPECT_EQ(model.rowCount(), 4);
    q.Cancel();
    EXPECT_EQ(model.rowCount(), 3);
    q.Delete();
    EXPECT_EQ(model.rowCount(), 2);
    q.Close();
    EXPECT_EQ(model.rowCount(), 0);
    q.Open();
    EXPECT_EQ(model.rowCount(), 3);
    // Append gives the one insertion; Cancel and Delete give the two removals; Close and Open give
    // one reset each. The deleted row is back after reopening because its deletion was cached and
    // never applied.
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(resets, 2);
}

TEST_F(QueryModelTest, TheCurrentRowFollowsBothWays)
{
    QueryModel model(&q);
    QItemSelectionModel selection(&model);
    // Binding selects the query's current row at once, without waiting for the next move.
    model.BindSelection(&selection);
    EXPECT_EQ(selection.currentIndex().row(), 0);

    q.MoveTo(2);
    EXPECT_EQ(selection.currentIndex().row(), 2);

    int scrolls = 0;
    q.AfterScroll = [&](Query&) { ++scrolls; };
    selection.setCurrentIndex(model.index(1, 1), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(q.RecNo(), 1);
    // Exactly one scroll: the query's move updates the selection in turn, and that must not start
    // another move.
    EXPECT_EQ(scrolls, 1);

    // a row that cannot be posted keeps the query, and the view goes back to it
    q.BeforePost = [](Query&) { SilentAbort(); };
    q.Edit();
    q.SetValue(QStringLiteral("placa"), QStringLiteral("ZZZ9999"));
    // Moving off the changed row needs a post, which the handler aborts. The selection has already
    // gone to row 0 by then, so the model has to set it back to row 1.
    selection.setCurrentIndex(model.index(0, 1), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_EQ(selection.currentIndex().row(), 1);
}

} // namespace
