// Query against the real database: open, fields, parameters, editing and cached updates.
#include "framework/db/connection.h"
#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/db/registroalterado.h"
#include "support/testdb.h"

#include <QLocale>

namespace {

// Runs a Query against a three-row table that is rebuilt before each test, and compares what the
// record set holds with what the server holds. The usual path is to attach the update statements,
// open the rows, edit and post into the cache, apply inside a transaction, commit, and then tell
// the query to forget the applied changes. One helper reads the keys through the query and moves
// its cursor; another asks the server directly and leaves the query alone. Comparing the two shows
// whether a change is still local or already written.
class QueryTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Dropping the schema first makes the script repeatable whatever an earlier test left
        // behind. Row 2 is null in every column after its name, so null handling can be tested
        // there, and row 3 holds the one two-byte blob.
        db->exec(QStringLiteral(
            "DROP SCHEMA IF EXISTS qtest CASCADE; CREATE SCHEMA qtest;"
            "CREATE TABLE qtest.item (id integer PRIMARY KEY, nome varchar(40), peso numeric(14,3),"
            " quando timestamp(0), dia date, foto bytea);"
            "INSERT INTO qtest.item VALUES"
            " (1, 'a', 10.5, '2024-03-07 09:05:04', '2024-03-07', NULL),"
            " (2, 'b', NULL, NULL, NULL, NULL),"
            " (3, 'c', 1234.5, '2024-12-31 23:59:59', '2024-12-31', '\\x0102')"));
    }

    // The usual record set of these tests: every row, a display name for `nome`.
    static void openItems(Query& q)
    {
        // The order by fixes positions: row number n, counted from 0, holds id n + 1, which the
        // tests rely on when they move by position. The quoted alias keeps its capitals and its
        // space as the field name.
        q.SetSQL(QStringList{QStringLiteral("select id, nome AS \"Nome Completo\", peso, quando, dia, foto"),
                             QStringLiteral("from qtest.item order by id")});
        q.Open();
    }

    // Makes the record set editable through upd. The caller owns upd and the query is handed its
    // address, so it must still exist whenever a change is posted or applied.
    static void useUpdates(Query& q, UpdateSql& upd)
    {
        // The where clause uses :OLD_ID, the key as read, while :ID carries the new one. Changing
        // id 1 to 11 therefore runs as "set id = 11 where id = 1"; with :ID in the where clause
        // the row would not be found.
        upd.ModifySQL = {QStringLiteral("update qtest.item set id = :ID, nome = :\"Nome Completo\","),
                         QStringLiteral(" peso = :PESO, quando = :QUANDO, dia = :DIA where id = :OLD_ID")};
        // Columns left out here, dia and foto, stay null on the server for an inserted row,
        // whatever the record set holds for them.
        upd.InsertSQL = {QStringLiteral("insert into qtest.item (id, nome, peso, quando)"),
                         QStringLiteral(" values (:ID, :\"Nome Completo\", :PESO, :QUANDO)")};
        upd.DeleteSQL = {QStringLiteral("delete from qtest.item where id = :OLD_ID")};
        q.SetCachedUpdates(true);
        q.SetUpdateObject(&upd);
    }

    // Walks the record set from its first row, so the cursor ends at Eof. A test that reads field
    // values afterwards has to position the query again.
    static QList<int> ids(Query& q)
    {
        QList<int> out;
        for (q.First(); !q.Eof(); q.Next())
            out << int(q.AsInteger(QStringLiteral("ID")));
        return out;
    }

    // Reads through db and still sees rows written in a transaction begun on q.Connection() before
    // it commits. That requires both to use the same server session.
    static QList<int> serverIds()
    {
        QList<int> out;
        // string_agg gives null when there are no rows; coalesce turns that into empty text, and
        // SkipEmptyParts then yields an empty list instead of one holding a 0.
        const QStringList parts = db->value(QStringLiteral(
            "select coalesce(string_agg(id::text, ',' order by id), '') from qtest.item")).toString().split(u',', Qt::SkipEmptyParts);
        for (const QString& p : parts)
            out << p.toInt();
        return out;
    }
};

TEST_F(QueryTest, OpenFetchesEveryRowWithTypedFieldsFoundWithoutRegardToCase)
{
    Query q;
    openItems(q);
    ASSERT_TRUE(q.Active());
    EXPECT_EQ(q.RecordCount(), 3);
    // Open leaves the cursor on the first row, which already counts as Bof, while Eof stays false
    // as long as there is a row to read.
    EXPECT_TRUE(q.Bof());
    EXPECT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldName(1), QStringLiteral("Nome Completo"));
    EXPECT_EQ(q.FieldIndex(QStringLiteral("NOME COMPLETO")), 1);
    EXPECT_EQ(q.Kind(QStringLiteral("id")), FieldKind::Integer);
    EXPECT_EQ(q.Kind(QStringLiteral("Peso")), FieldKind::Float);
    EXPECT_EQ(q.Kind(QStringLiteral("quando")), FieldKind::DateTime);
    EXPECT_EQ(q.Kind(QStringLiteral("dia")), FieldKind::DateTime);
    EXPECT_EQ(q.Kind(QStringLiteral("nome completo")), FieldKind::Text);
    EXPECT_EQ(q.Kind(QStringLiteral("foto")), FieldKind::Blob);
    EXPECT_EQ(ids(q), (QList<int>{1, 2, 3}));
    EXPECT_TRUE(q.Eof());

    // The walk in ids() ended past the last row, so the cursor must be brought back before row 1
    // is read.
    q.First();
    EXPECT_EQ(q.AsDateTime(QStringLiteral("QUANDO")), QDateTime(QDate(2024, 3, 7), QTime(9, 5, 4)));
    EXPECT_EQ(q.AsFloat(QStringLiteral("peso")), 10.5);
    q.Next();
    EXPECT_TRUE(q.IsNull(QStringLiteral("peso")));
    // A null reads as 0.0, and as empty text below, so a caller who must tell null from a real
    // zero has to ask IsNull.
    EXPECT_EQ(q.AsFloat(QStringLiteral("peso")), 0.0);
    EXPECT_EQ(q.AsString(QStringLiteral("quando")), QString());
    EXPECT_THROW(q.Value(QStringLiteral("nao_existe")), Error);

    // Locate takes the field name in any case and moves to the match: 'c' is in the third row, so
    // RecNo is 2.
    EXPECT_TRUE(q.Locate(QStringLiteral("nome completo"), QStringLiteral("c")));
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_TRUE(q.Locate(QStringLiteral("peso"), QStringLiteral("10.5")));
    EXPECT_EQ(q.RecNo(), 0);
    // A search without a match returns false and leaves the cursor on row 0, where the previous
    // Locate put it.
    EXPECT_FALSE(q.Locate(QStringLiteral("id"), 99));
    EXPECT_EQ(q.RecNo(), 0);

    // With no rows both ends are true at once and RecNo is -1. Reading a known field then gives an
    // invalid QVariant, whereas an unknown field name throws.
    q.SetSQL(QStringLiteral("select id from qtest.item where id < 0"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 0);
    EXPECT_TRUE(q.Bof() && q.Eof());
    EXPECT_EQ(q.RecNo(), -1);
    EXPECT_FALSE(q.Value(QStringLiteral("id")).isValid());
}

TEST_F(QueryTest, ParametersKeepTheirValuesAcrossAChangeOfText)
{
    Query q;
    // Rows 1 and 3 weigh more than 10. Row 2 drops out because a comparison with null is not true,
    // and :Skip = 3 removes row 3, which leaves row 1.
    q.SetSQL(QStringLiteral("select id from qtest.item where peso > :MIN and id <> :Skip order by id"));
    q.SetParam(QStringLiteral("min"), 10);
    q.SetParam(QStringLiteral("SKIP"), 3);
    q.Open();
    EXPECT_EQ(ids(q), QList<int>{1});

    // a new text closes the query; the same names keep their values, and a name may recur
    q.SetSQL(QStringList{QStringLiteral("select id from qtest.item"),
                         QStringLiteral("where (peso > :min or id = :MIN) and :SKIP <> id order by id")});
    EXPECT_FALSE(q.Active());
    // Each name is listed once, in order of first appearance and with its first spelling: the
    // later :MIN adds nothing to "min".
    EXPECT_EQ(q.ParamNames(), (QStringList{QStringLiteral("min"), QStringLiteral("SKIP")}));
    q.Open();
    EXPECT_EQ(ids(q), QList<int>{1});

    // dates bind by their wall-clock time and day
    q.SetSQL(QStringLiteral("select id from qtest.item where quando >= :DESDE and dia <= :ATE order by id"));
    // Both bounds equal the values of row 1 exactly. A shift of the time to a later hour, or of
    // the day to an earlier one, would lose the row.
    q.SetParam(QStringLiteral("DESDE"), QDateTime(QDate(2024, 3, 7), QTime(9, 5, 4)));
    q.SetParam(QStringLiteral("ATE"), QDate(2024, 3, 7));
    q.Open();
    EXPECT_EQ(ids(q), QList<int>{1});

    // a parameter never given a value is null
    q.SetSQL(QStringLiteral("select id from qtest.item where id = :NUNCA"));
    // Comparing id with null is true for no row, so the query opens without an error and is empty.
    q.Open();
    EXPECT_EQ(q.RecordCount(), 0);
}

TEST_F(QueryTest, OpeningAnOpenQueryRaisesNoSecondAfterOpen)
{
    Query q;
    int opens = 0, scrolls = 0;
    q.AfterOpen = [&](Query&) { ++opens; };
    q.AfterScroll = [&](Query&) { ++scrolls; };
    openItems(q);
    // The second Open finds the query active and does nothing: both counters stay at 1. The single
    // scroll comes from the first Open landing on its first row. After Close, Open runs in full
    // again and opens becomes 2.
    q.Open();
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(scrolls, 1);
    q.Close();
    q.Open();
    EXPECT_EQ(opens, 2);
}

TEST_F(QueryTest, ServerErrorsCarryTheirSqlstateStatementAndBoundValues)
{
    Query q;
    q.SetSQL(QStringLiteral("select * from qtest.nada where id = :ID"));
    q.SetParam(QStringLiteral("ID"), 5);
    try {
        q.Open();
        // FAIL ends the test when Open does not throw; without it the checks in the catch block
        // would be skipped and the test would pass.
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        // 42P01 is PostgreSQL's code for an undefined table; 42601 further down is its code for a
        // syntax error.
        EXPECT_EQ(e.sqlState(), QStringLiteral("42P01"));
        EXPECT_TRUE(e.serverText().contains(QStringLiteral("qtest.nada"))) << e.serverText().toStdString();
        EXPECT_EQ(e.statement(), q.Text());
        EXPECT_TRUE(e.technicalText().contains(QStringLiteral("ID = 5")));
    }
    // A failed Open leaves the query closed but usable: the next lines give it a new text and open
    // it again.
    EXPECT_FALSE(q.Active());

    q.SetSQL(QStringLiteral("selec 1"));
    try {
        q.Open();
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("42601"));
    }
}

TEST_F(QueryTest, CachedUpdatesApplyInATransactionAndARollbackLeavesThemApplicable)
{
    Query q;
    UpdateSql upd;
    useUpdates(q, upd);
    openItems(q);

    // change the key too: the row is found by its old key
    q.Edit();
    // From here three kinds of change are queued: row 1 gets key 11, row 2 is deleted and a row
    // with key 4 is appended. Row 3 is untouched, so the server should end with 3, 4 and 11.
    q.SetValue(QStringLiteral("ID"), 11);
    q.SetValue(QStringLiteral("Nome Completo"), QStringLiteral("alterado"));
    q.SetValue(QStringLiteral("QUANDO"), QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
    q.Post();
    q.Next();
    q.Delete();
    q.Append();
    q.SetValue(QStringLiteral("ID"), 4);
    q.SetValue(QStringLiteral("peso"), 7.25);
    q.Post();
    EXPECT_TRUE(q.UpdatesPending());
    // Posting has filled the cache and sent nothing, so the server still has its original keys.
    EXPECT_EQ(serverIds(), (QList<int>{1, 2, 3}));

    // The transaction has to be started on the query's own connection, since that is where
    // ApplyUpdates sends its statements.
    SharedConnection& c = q.Connection();
    c.StartTransaction();
    q.ApplyUpdates();
    EXPECT_EQ(serverIds(), (QList<int>{3, 4, 11}));
    c.Rollback();
    EXPECT_EQ(serverIds(), (QList<int>{1, 2, 3}));
    // ApplyUpdates sends the changes but does not drop them from the cache. After the rollback
    // they are still pending, and the same three can be sent again.
    EXPECT_TRUE(q.UpdatesPending());

    c.StartTransaction();
    q.ApplyUpdates();
    c.Commit();
    // Comes after Commit on purpose. CommitUpdates forgets the cached changes, so calling it
    // earlier would leave nothing to send again if the commit failed.
    q.CommitUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(serverIds(), (QList<int>{3, 4, 11}));
    EXPECT_EQ(db->value(QStringLiteral("select nome || ' ' || quando from qtest.item where id = 11")).toString(),
              QStringLiteral("alterado 2025-01-02 03:04:05"));
    EXPECT_EQ(db->value(QStringLiteral("select peso from qtest.item where id = 4")).toDouble(), 7.25);

    // applied and forgotten: nothing is sent again
    q.ApplyUpdates();
    EXPECT_EQ(serverIds(), (QList<int>{3, 4, 11}));
}

TEST_F(QueryTest, ApplyUpdatesStopsAtTheFirstFailureAndKeepsTheCache)
{
    Query q;
    UpdateSql upd;
    useUpdates(q, upd);
    openItems(q);
    q.Append();
    // The first insert collides with the existing key 3, while the second, with key 6, would
    // succeed on its own. The failure must leave both in the cache.
    q.SetValue(QStringLiteral("ID"), 3); // taken
    q.Post();
    q.Append();
    q.SetValue(QStringLiteral("ID"), 6);
    q.Post();

    SharedConnection& c = q.Connection();
    c.StartTransaction();
    try {
        q.ApplyUpdates();
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        // 23505 is PostgreSQL's code for a unique violation.
        EXPECT_EQ(e.sqlState(), QStringLiteral("23505"));
        EXPECT_TRUE(e.technicalText().contains(QStringLiteral("insert into qtest.item")));
    }
    // After an error PostgreSQL refuses further statements in the transaction until it is rolled
    // back, so this must come before the retry.
    c.Rollback();
    EXPECT_TRUE(q.UpdatesPending());
    // Three rows read plus the two appended ones: the failure removed none of them.
    EXPECT_EQ(q.RecordCount(), 5);

    // Last is the row with key 6, and Prior steps back to the one that failed.
    q.Last();
    q.Prior();
    q.Edit();
    // The corrected row is still a pending insert. If editing it had turned it into an update, the
    // statement would look for a row the server never had.
    q.SetValue(QStringLiteral("ID"), 5);
    q.Post();
    c.StartTransaction();
    q.ApplyUpdates();
    c.Commit();
    q.CommitUpdates();
    EXPECT_EQ(serverIds(), (QList<int>{1, 2, 3, 5, 6}));
}

TEST_F(QueryTest, AChangeToARowGoneFromTheServerFailsInsteadOfPassingSilently)
{
    Query q;
    UpdateSql upd;
    useUpdates(q, upd);
    openItems(q);
    q.Edit();
    q.SetValue(QStringLiteral("peso"), 1);
    q.Post();
    // Removes the row behind the query's back. The update then runs without a server error but
    // touches no row, and ApplyUpdates has to treat that as a failure or the edit would be lost
    // unnoticed.
    db->exec(QStringLiteral("delete from qtest.item where id = 1"));
    try {
        q.ApplyUpdates();
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Falha na atualização")));
        // The error text shows the old key, which identifies the row that could not be found.
        EXPECT_TRUE(e.technicalText().contains(QStringLiteral("OLD_ID = 1")));
    }
    EXPECT_TRUE(q.UpdatesPending());
}

// A row version read with the row and checked by the modify statement: another session's
// change makes the save fail as RowChangedError; the version the server returns is taken into
// the row only once the change is committed, so a rolled-back save can be applied again.
TEST_F(QueryTest, RowVersionRefusesAnotherSessionsChangeAndIsRenewedOnlyAfterTheCommit)
{
    Query q;
    UpdateSql upd;
    // xmin is PostgreSQL's id of the transaction that wrote the row version, so it changes when a
    // later transaction updates the row. :OLD_VERSAO is the value read with the row, and the
    // returned column carries the field's own name, VERSAO, so the new version can be stored
    // there.
    upd.ModifySQL = {QStringLiteral("update qtest.item set peso = :PESO where id = :OLD_ID"),
                     QStringLiteral("  and CAST(xmin AS text) = :OLD_VERSAO"),
                     QStringLiteral("returning CAST(xmin AS text) AS \"VERSAO\"")};
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&upd);
    q.SetSQL(QStringLiteral("select id, peso, CAST(xmin AS text) AS \"VERSAO\" from qtest.item order by id"));
    q.Open();
    const QString lida = q.AsString(QStringLiteral("VERSAO"));
    SharedConnection& c = q.Connection();

    q.Edit();
    q.SetValue(QStringLiteral("peso"), 11);
    q.Post();
    c.StartTransaction();
    q.ApplyUpdates();
    c.Rollback();
    EXPECT_EQ(q.AsString(QStringLiteral("VERSAO")), lida);  // not taken in: the save was undone
    // The rollback brought back the old row version on the server, so the unchanged :OLD_VERSAO
    // still matches. Had the field taken the version returned by the undone save, this second
    // attempt would find no row.
    c.StartTransaction();
    q.ApplyUpdates();
    c.Commit();
    q.CommitUpdates();
    // Once the changes are committed the row carries the server's new version, so it can be edited
    // and saved again without being reread.
    EXPECT_NE(q.AsString(QStringLiteral("VERSAO")), lida);
    EXPECT_EQ(q.AsString(QStringLiteral("VERSAO")),
              db->value(QStringLiteral("select CAST(xmin AS text) from qtest.item where id = 1")).toString());

    // Another session changes the row: the next save from the old version touches nothing.
    db->exec(QStringLiteral("update qtest.item set peso = 99 where id = 1"));
    q.Edit();
    q.SetValue(QStringLiteral("peso"), 12);
    q.Post();
    // The where clause no longer matches, so the update touches nothing. The other change, 99,
    // stays on the server instead of being overwritten by 12, and the refused edit remains
    // pending.
    EXPECT_THROW(q.ApplyUpdates(), RowChangedError);
    EXPECT_EQ(db->value(QStringLiteral("select peso from qtest.item where id = 1")).toDouble(), 99);
    EXPECT_TRUE(q.UpdatesPending());
}

TEST_F(QueryTest, CancelUpdatesRestoresTheRowsAsRead)
{
    Query q;
    UpdateSql upd;
    useUpdates(q, upd);
    openItems(q);
    q.Edit();
    q.SetValue(QStringLiteral("Nome Completo"), QStringLiteral("x"));
    q.Post();
    q.Next();
    q.Delete();
    q.First();
    // Insert places the new row before the current one, unlike Append, so 9 comes ahead of 1.
    q.Insert();
    q.SetValue(QStringLiteral("ID"), 9);
    q.Post();
    EXPECT_EQ(ids(q), (QList<int>{9, 1, 3}));
    // Undoes all three kinds at once: the inserted 9 disappears, the deleted 2 returns to its old
    // place between 1 and 3, and row 1 gets its name back.
    q.CancelUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(ids(q), (QList<int>{1, 2, 3}));
    q.First();
    EXPECT_EQ(q.AsString(QStringLiteral("nome completo")), QStringLiteral("a"));
}

TEST_F(QueryTest, EditStateOldValuesAndTheSilentAbortOfBeforePost)
{
    Query q;
    UpdateSql upd;
    useUpdates(q, upd);
    QStringList events;
    // Refuses a negative weight by throwing out of the handler, before the row is posted. A null
    // weight reads as 0 and passes.
    q.BeforePost = [&](Query& self) {
        events << QStringLiteral("BeforePost");
        if (self.AsFloat(QStringLiteral("peso")) < 0)
            SilentAbort();
    };
    q.AfterPost = [&](Query&) { events << QStringLiteral("AfterPost"); };
    q.AfterInsert = [&](Query&) { events << QStringLiteral("AfterInsert"); };
    q.BeforeDelete = [&](Query&) { events << QStringLiteral("BeforeDelete"); };
    q.AfterDelete = [&](Query&) { events << QStringLiteral("AfterDelete"); };
    openItems(q);

    q.Edit();
    EXPECT_EQ(q.GetState(), Query::State::Edit);
    EXPECT_FALSE(q.Modified());
    q.SetValue(QStringLiteral("peso"), -1);
    // The refused Post leaves the row in edit with the typed -1, so it can be corrected or
    // cancelled. Nothing has entered the cache, which is why no update is pending after Cancel.
    EXPECT_THROW(q.Post(), Abort);
    EXPECT_EQ(q.GetState(), Query::State::Edit);
    EXPECT_EQ(q.AsFloat(QStringLiteral("peso")), -1.0);
    EXPECT_EQ(q.OldValue(QStringLiteral("peso")).toDouble(), 10.5);
    q.Cancel();
    EXPECT_EQ(q.GetState(), Query::State::Browse);
    EXPECT_EQ(q.AsFloat(QStringLiteral("peso")), 10.5);
    EXPECT_FALSE(q.UpdatesPending());

    // posted into the cache: the old value stays the server's across later edits
    q.Edit();
    q.SetValue(QStringLiteral("peso"), 20);
    q.Post();
    q.Edit();
    q.SetValue(QStringLiteral("peso"), 30);
    // Still 10.5 and not the posted 20: the server has not seen 20, and old values must describe
    // the row as the server knows it.
    EXPECT_EQ(q.OldValue(QStringLiteral("peso")).toDouble(), 10.5);
    q.Post();

    // moving on posts a changed row
    q.Edit();
    q.SetValue(QStringLiteral("foto"), QByteArray("\x05", 1));
    EXPECT_TRUE(q.BlobModified(QStringLiteral("FOTO")));
    EXPECT_FALSE(q.BlobModified(QStringLiteral("peso")));
    // Next posts the blob change first and then moves, which adds one more BeforePost and
    // AfterPost pair to the events. The blob's modified mark ends with that post.
    q.Next();
    EXPECT_EQ(q.GetState(), Query::State::Browse);
    EXPECT_FALSE(q.BlobModified(QStringLiteral("FOTO")));

    q.Append();
    EXPECT_EQ(q.GetState(), Query::State::Insert);
    EXPECT_TRUE(q.IsNull(QStringLiteral("id")));
    // A new row has no server version behind it, so its old value is an invalid QVariant, not a
    // null of the field's type.
    EXPECT_FALSE(q.OldValue(QStringLiteral("id")).isValid());
    q.Delete(); // an unposted new row is just dropped
    EXPECT_EQ(q.RecordCount(), 3);
    q.Delete();
    EXPECT_EQ(q.RecordCount(), 2);
    // The first BeforePost stands alone because that post was aborted. Three pairs follow, for 20,
    // 30 and the blob. Dropping the unposted row raised no delete events, so the final pair
    // belongs to the second Delete.
    EXPECT_EQ(events, (QStringList{"BeforePost", "BeforePost", "AfterPost", "BeforePost", "AfterPost",
                                   "BeforePost", "AfterPost", "AfterInsert", "BeforeDelete", "AfterDelete"}));
}

TEST_F(QueryTest, ValuesAreConvertedToTheFieldsTypes)
{
    // In this locale the point groups digits and the comma marks decimals, so "1.234,5" is read as
    // 1234.5. The default is shared by the whole process, hence the return to the C locale at the
    // end.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    Query q;
    UpdateSql upd;
    useUpdates(q, upd);
    openItems(q);
    q.Edit();
    q.SetValue(QStringLiteral("peso"), QStringLiteral("1.234,5"));
    EXPECT_EQ(q.Value(QStringLiteral("peso")), QVariant(1234.5));
    // Empty text clears a number to null, while text that is not a number is refused with an
    // error.
    q.SetValue(QStringLiteral("peso"), QStringLiteral(""));
    EXPECT_TRUE(q.IsNull(QStringLiteral("peso")));
    EXPECT_THROW(q.SetValue(QStringLiteral("peso"), QStringLiteral("abc")), Error);
    // A date field keeps the day and drops the time, here 07:08.
    q.SetValue(QStringLiteral("dia"), QDateTime(QDate(2024, 5, 6), QTime(7, 8)));
    EXPECT_EQ(q.Value(QStringLiteral("dia")), QVariant(QDate(2024, 5, 6)));
    // The double 7.0 is stored as an int, so the value keeps the type of its column.
    q.SetValue(QStringLiteral("id"), 7.0);
    EXPECT_EQ(q.Value(QStringLiteral("id")).metaType().id(), QMetaType::Int);

    q.SetDisplayFormat(QStringLiteral("PESO"), QStringLiteral(",0"));
    // The format asks for grouping and no decimals: 1234.5 rounds to 1235 and is shown as "1.235".
    // The stored value is not rounded by this.
    q.SetValue(QStringLiteral("peso"), 1234.5);
    EXPECT_EQ(q.DisplayText(QStringLiteral("peso")), QStringLiteral("1.235"));
    q.Cancel();
    QLocale::setDefault(QLocale::c());
}

TEST_F(QueryTest, ReadOnlyQueriesRefuseEditsAndLookUpsNeedNoUpdateObject)
{
    Query q;
    openItems(q);
    // Neither cached updates nor an update object is set here. Cached updates alone would be
    // enough to allow editing, as RegistroAlteradoFollowsTheRecordState shows.
    EXPECT_FALSE(q.CanModify());
    EXPECT_THROW(q.Edit(), Error);
    EXPECT_THROW(q.Append(), Error);
    EXPECT_THROW(q.SetValue(QStringLiteral("peso"), 1), Error);
}

TEST_F(QueryTest, WithoutCachedUpdatesAPostIsWrittenAtOnce)
{
    Query q;
    UpdateSql upd;
    useUpdates(q, upd);
    // Has to follow useUpdates, which switches caching on. The update object stays attached and
    // supplies the statements that Post and Delete now run directly.
    q.SetCachedUpdates(false);
    openItems(q);
    q.Edit();
    q.SetValue(QStringLiteral("Nome Completo"), QStringLiteral("direto"));
    q.Post();
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(db->value(QStringLiteral("select nome from qtest.item where id = 1")).toString(), QStringLiteral("direto"));
    q.Delete();
    EXPECT_EQ(serverIds(), (QList<int>{2, 3}));
}

TEST_F(QueryTest, CalculatedFieldsAreEditableAndWrittenByNoStatement)
{
    Query q;
    UpdateSql upd;
    useUpdates(q, upd);
    // Declared before Open, the field appears on the fetched rows with null values although the
    // select does not return it.
    q.AddCalculatedField(QStringLiteral("DIFERENCA_TARA"), FieldKind::Float);
    q.AddCalculatedField(QStringLiteral("peso"), FieldKind::Text); // the server's column stays
    openItems(q);
    EXPECT_EQ(q.Kind(QStringLiteral("peso")), FieldKind::Float);
    ASSERT_TRUE(q.HasField(QStringLiteral("diferenca_tara")));
    EXPECT_TRUE(q.IsNull(QStringLiteral("DIFERENCA_TARA")));
    q.Edit();
    q.SetValue(QStringLiteral("DIFERENCA_TARA"), QStringLiteral("12.5"));
    q.Post();
    EXPECT_EQ(q.AsFloat(QStringLiteral("DIFERENCA_TARA")), 12.5);
    // The modify statement has no parameter for the calculated field, so the pending change just
    // rewrites row 1 with its own values and DIFERENCA_TARA stays local.
    q.ApplyUpdates();
    q.CommitUpdates();

    // added to an open query: at once, on every row
    q.AddCalculatedField(QStringLiteral("Horário Peso"), FieldKind::Text);
    // Ignoring case must also work for accented letters: "Á" has to match "á".
    EXPECT_TRUE(q.HasField(QStringLiteral("HORÁRIO PESO")));
    q.Last();
    q.Edit();
    q.SetValue(QStringLiteral("Horário Peso"), QStringLiteral("10:15"));
    q.Post();
    EXPECT_EQ(q.AsString(QStringLiteral("horário peso")), QStringLiteral("10:15"));
}

// A value read for the current row elsewhere is part of the row as read: editing the row
// after it finds nothing changed, and cancelling keeps it. Only an unchanged row in browse
// state takes one.
TEST_F(QueryTest, AValueSetAsReadLeavesTheRowUnchanged)
{
    Query q;
    UpdateSql upd;
    useUpdates(q, upd);
    openItems(q);
    q.Next();  // row 2: every value null
    // Sets the current and the old value together, as if the server had sent it. That is why the
    // later Edit sees no difference and Cancel returns to 9500.5, not to null.
    q.SetValueAsRead(QStringLiteral("PESO"), QStringLiteral("9500.5"));
    q.SetValueAsRead(QStringLiteral("quando"), QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
    EXPECT_EQ(q.AsFloat(QStringLiteral("peso")), 9500.5) << "converted to the field's type";
    EXPECT_EQ(q.OldValue(QStringLiteral("peso")).toDouble(), 9500.5);
    q.Edit();
    EXPECT_FALSE(q.Modified());
    EXPECT_FALSE(RegistroAlterado(&q));
    EXPECT_EQ(q.OldValue(QStringLiteral("peso")).toDouble(), 9500.5);
    EXPECT_THROW(q.SetValueAsRead(QStringLiteral("peso"), 1), Error) << "in edit";
    q.Cancel();
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(q.AsFloat(QStringLiteral("peso")), 9500.5) << "a cancel goes back to the row as read";
    EXPECT_THROW(q.SetValueAsRead(QStringLiteral("nada"), 1), Error);

    q.First();
    q.Edit();
    q.SetValue(QStringLiteral("Nome Completo"), QStringLiteral("x"));
    q.Post();
    // Row 1 now has a posted change waiting in the cache, so its as-read values are what
    // CancelUpdates must restore and may not be replaced.
    EXPECT_THROW(q.SetValueAsRead(QStringLiteral("peso"), 1), Error) << "a row in the cache";
    q.CancelUpdates();
    // Positions count from 0, so this is the row with id 2. It had no pending change, and
    // cancelling row 1's edit does not reset it to null.
    q.MoveTo(1);
    EXPECT_EQ(q.AsFloat(QStringLiteral("peso")), 9500.5) << "another row's cancel leaves it";
}

TEST_F(QueryTest, ExecSqlRunsStatementsAndCountsTheRows)
{
    Query q;
    q.SetSQL(QStringLiteral("update qtest.item set nome = :N where id > :ID"));
    q.SetParam(QStringLiteral("N"), QStringLiteral("z"));
    q.SetParam(QStringLiteral("ID"), 1);
    q.ExecSQL();
    // Ids 2 and 3 are above 1, so two rows are counted. The :N and :ID values bind just as they do
    // for Open.
    EXPECT_EQ(q.RowsAffected(), 2);
    EXPECT_EQ(db->value(QStringLiteral("select count(*) from qtest.item where nome = 'z'")).toInt(), 2);
}

} // namespace

// The function is true here once an edit or insert holds a value that differs from its starting
// point; a null pointer, a closed or empty query and plain browsing all give false.
TEST_F(QueryTest, RegistroAlteradoFollowsTheRecordState)
{
    EXPECT_FALSE(RegistroAlterado(nullptr));
    Query q;
    q.SetCachedUpdates(true);
    // "WHERE false" yields typed columns without a row, which separates the empty case from the
    // closed one.
    q.SetSQL(QStringLiteral("SELECT CAST(NULL AS text) AS \"PLACA\", CAST(NULL AS integer) AS \"QTDE\" WHERE false"));
    EXPECT_FALSE(RegistroAlterado(&q)) << "closed";
    q.Open();
    EXPECT_FALSE(RegistroAlterado(&q)) << "empty";

    q.SetSQL(QStringLiteral("SELECT CAST('ABC1234' AS text) AS \"PLACA\", 5 AS \"QTDE\""));
    q.Open();
    EXPECT_FALSE(RegistroAlterado(&q)) << "browsing";
    q.Edit();
    EXPECT_FALSE(RegistroAlterado(&q)) << "editing, nothing typed";
    q.SetValue(QStringLiteral("QTDE"), 6);
    EXPECT_TRUE(RegistroAlterado(&q));
    q.Cancel();

    q.Append();
    // A fresh insert starts with nulls, so it counts as unchanged until a value is set.
    EXPECT_FALSE(RegistroAlterado(&q)) << "insert with every field null";
    q.SetValue(QStringLiteral("PLACA"), QStringLiteral("XYZ9876"));
    EXPECT_TRUE(RegistroAlterado(&q));
    q.Cancel();
}

// The grid and the report show a bigint and a long numeric with the digits the server sent,
// through a display format, not through a double.
TEST_F(QueryTest, BigintsAndLongNumericsShowEveryDigitTheServerSent)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    Query q;
    // B is the largest bigint, and N has more digits than a double can hold; either would show
    // wrong digits if it passed through one.
    q.SetSQL(QStringLiteral("SELECT CAST(9223372036854775807 AS bigint) AS \"B\", "
                            "CAST(12345678901234567890.125 AS numeric(30,3)) AS \"N\", "
                            "CAST('NaN' AS numeric) AS \"NAN\", CAST(0.1 AS float8) + CAST(0.2 AS float8) AS \"F\", "
                            "CAST(2.675 AS numeric(5,3)) AS \"EMPATE\""));
    q.Open();
    q.SetDisplayFormat(QStringLiteral("B"), QStringLiteral(",0"));
    q.SetDisplayFormat(QStringLiteral("N"), QStringLiteral(",0.00"));
    q.SetDisplayFormat(QStringLiteral("NAN"), QStringLiteral(",0.00"));
    q.SetDisplayFormat(QStringLiteral("F"), QStringLiteral("0.000"));
    q.SetDisplayFormat(QStringLiteral("EMPATE"), QStringLiteral("0.00"));
    EXPECT_EQ(q.DisplayText(0, QStringLiteral("B")), QStringLiteral("9.223.372.036.854.775.807"));
    // The tie .125 rounds away from zero to ,13.
    EXPECT_EQ(q.DisplayText(0, QStringLiteral("N")), QStringLiteral("12.345.678.901.234.567.890,13"));
    EXPECT_EQ(q.DisplayText(0, QStringLiteral("NAN")), QStringLiteral("NaN"));
    // The double sum is 0.30000000000000004; three decimals hide the error.
    EXPECT_EQ(q.DisplayText(0, QStringLiteral("F")), QStringLiteral("0,300"));
    // As a double, 2.675 lies slightly below the tie and would round to 2,67. Rounding the decimal
    // digits as sent gives 2,68.
    EXPECT_EQ(q.DisplayText(0, QStringLiteral("EMPATE")), QStringLiteral("2,68"));
    // The report's fields with a format of their own.
    EXPECT_EQ(q.FormattedText(0, q.FieldIndex(QStringLiteral("N")), QStringLiteral(",0")),
              QStringLiteral("12.345.678.901.234.567.890"));
    EXPECT_EQ(q.FormattedText(0, q.FieldIndex(QStringLiteral("B")), QStringLiteral("#,##0.0")),
              QStringLiteral("9.223.372.036.854.775.807,0"));
    QLocale::setDefault(QLocale::c());
}
