// The test database's fixture helper: a statement that fails inside a batch fails the test,
// with its number in the batch and the server's message; the statements before it are rolled
// back with it, as the server does, so a test never runs on half a fixture in silence.
#include "support/testdb.h"

#include <QVariant>
#include <gtest/gtest-spi.h>

namespace {
class FixtureBatch : public DatabaseTest {};
} // namespace

TEST_F(FixtureBatch, AFailingStatementFailsTheTestWithItsNumberAndTheServersMessage)
{
    db->exec(QStringLiteral("DROP TABLE IF EXISTS public.fx; CREATE TABLE public.fx (c varchar(3))"));
    const struct {
        const char* batch;
        const char* number;
    } cases[] = {
        {"INSERT INTO public.fx VALUES ('abc'); INSERT INTO public.fx VALUES ('abcd'); "
         "INSERT INTO public.fx VALUES ('x')",
         "statement 2 of the batch"},
        {"INSERT INTO public.fx VALUES ('abcd')", "statement 1 of the batch"},
        {"INSERT INTO public.fx VALUES ('a'); INSERT INTO public.fx VALUES ('b'); SELECT 1/0", "statement 3 of the batch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.batch);
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            db->exec(QString::fromLatin1(c.batch));
        }
        ASSERT_EQ(failures.size(), 1);
        const std::string message = failures.GetTestPartResult(0).message();
        EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
        EXPECT_NE(message.find(c.number), std::string::npos) << message;
        EXPECT_NE(message.find(c.batch), std::string::npos) << message;
        EXPECT_EQ(db->value(QStringLiteral("SELECT count(*) FROM public.fx")).toInt(), 0);  // the batch rolled back
    }
    // The server's own text: the value too long for its column.
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        db->exec(QStringLiteral("INSERT INTO public.fx VALUES ('ok'); INSERT INTO public.fx VALUES ('longo')"));
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("character varying(3)"), std::string::npos)
        << failures.GetTestPartResult(0).message();
}

TEST_F(FixtureBatch, ABatchThatLoadsFailsNothingAndKeepsEveryRow)
{
    db->exec(QStringLiteral("DROP TABLE IF EXISTS public.fy; CREATE TABLE public.fy (n integer);"
                            "INSERT INTO public.fy VALUES (1); INSERT INTO public.fy SELECT 2; SELECT count(*) FROM public.fy;"
                            "-- a comment at the end\n"));
    EXPECT_EQ(db->value(QStringLiteral("SELECT count(*) FROM public.fy")).toInt(), 2);
}
