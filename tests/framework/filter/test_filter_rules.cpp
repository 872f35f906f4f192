// The filter builder's rules without a screen: condition lines, value rules, the test text and
// the copy rule of the criteria tables.
#include "framework/db/markers.h"
#include "framework/filter/filtrocriteria.h"

#include <gtest/gtest.h>

namespace {
Criterio crit(const char* conector, const char* campo, const char* op, const char* v1 = "", const char* v2 = "")
{
    return Criterio{QString::fromUtf8(conector), QString::fromUtf8(campo), QString::fromUtf8(op),
                    QString::fromUtf8(v1), QString::fromUtf8(v2)};
}
}

TEST(FilterRules, ConditionLineByOperatorAndColumnType)
{
    struct Case {
        Criterio c;
        ValueKind kind;
        bool first;
        const char* expected;
    } cases[] = {
        {crit("E", "Placa", "IGUAL", " ABC1234 "), ValueKind::Text, true, "  \"Placa\" = 'ABC1234'"},
        {crit("OU", "Tara (Kg)", "MAIOR", "1000"), ValueKind::Number, false, "OR  \"Tara (Kg)\" > 1000"},
        {crit("E", "Tara (Kg)", "MENOR IGUAL", "-12.5"), ValueKind::Number, false, "AND  \"Tara (Kg)\" <= -12.5"},
        {crit("E", "Placa", "DIFERENTE", "X"), ValueKind::Text, false, "AND  \"Placa\" <> 'X'"},
        {crit("E", "Placa", "INICIADO", "AB"), ValueKind::Text, true, "  \"Placa\" LIKE 'AB%'"},
        {crit("E", "Placa", "FINALIZADO", "34"), ValueKind::Text, true, "  \"Placa\" LIKE '%34'"},
        {crit("E", "Placa", "CONTENDO", "C1"), ValueKind::Text, true, "  \"Placa\" ILIKE '%C1%'"},  // any case
        {crit("E", "Obs", "IGUAL", "D'Avila"), ValueKind::Text, true, "  \"Obs\" = 'D''Avila'"},
        {crit("E", "Data", "ENTRE", "01/01/2024", "31/01/2024"), ValueKind::Date, true,
         "  \"Data\" BETWEEN TO_DATE('01/01/2024', 'DD-MM-YYYY') AND TO_DATE('31/01/2024', 'DD-MM-YYYY')"},
        {crit("E", "Data", "MAIOR IGUAL", "5/3/2024"), ValueKind::Date, true,
         "  \"Data\" >= TO_DATE('05/03/2024', 'DD-MM-YYYY')"},
        {crit("E", "Obs", "NULO", "ignored"), ValueKind::Text, true, "  \"Obs\" IS NULL "},
        {crit("E", "Id", "DENTRO", "1, 2, 3"), ValueKind::Number, true, "  \"Id\" IN (1, 2, 3)"},
        {crit("E", "Placa", "DENTRO", "'A''B','C'"), ValueKind::Text, true, "  \"Placa\" IN ('A''B','C')"},
        {crit("X", "Id", "IGUAL", "1"), ValueKind::Number, false, "E  \"Id\" = 1"},
        {crit("E", "Co\"l", "IGUAL", "1"), ValueKind::Number, true, "  \"Co\"\"l\" = 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CriterionLine(c.c, c.kind, c.first), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(FilterRules, ValuesThatBreakTheirColumnRule)
{
    // A date that cannot be read, also when a LIKE operator wraps it in "%".
    EXPECT_THROW(CriterionLine(crit("E", "Data", "IGUAL", "31/02/2024"), ValueKind::Date, true), InvalidDate);
    EXPECT_THROW(CriterionLine(crit("E", "Data", "CONTENDO", "01/01/2024"), ValueKind::Date, true), InvalidDate);
    EXPECT_THROW(CriterionLine(crit("E", "Data", "ENTRE", "01/01/2024", ""), ValueKind::Date, true), InvalidDate);
    // Numbers and lists: anything but a plain literal would become SQL text.
    for (const char* bad : {"1;DROP TABLE x", "1 OR 1=1", "abc", "1e5", "", "1,5"})
        EXPECT_THROW(CriterionLine(crit("E", "Id", "IGUAL", bad), ValueKind::Number, true), InvalidCriterion) << bad;
    for (const char* bad : {"1) OR (1=1", "'a'||'b'", "'unterminated", "1,,2", "", "sysdate"})
        EXPECT_THROW(CriterionLine(crit("E", "Id", "DENTRO", bad), ValueKind::Number, true), InvalidCriterion) << bad;
    EXPECT_THROW(CriterionLine(crit("E", "Id", "", "1"), ValueKind::Number, true), InvalidCriterion);
}

TEST(FilterRules, OperatorListIsAlphabetical)
{
    const QStringList words = OperatorWords();
    EXPECT_EQ(words.size(), 12);
    EXPECT_EQ(words.first(), "CONTENDO");
    EXPECT_EQ(words.last(), "NULO");
    QStringList sorted = words;
    sorted.sort();
    EXPECT_EQ(words, sorted);
}

TEST(FilterRules, TestTextCannotFetchRowsEvenWithOr)
{
    const QStringList list = {"SELECT * FROM (SELECT 1 AS \"Id\") q", WhereMarker, "WHERE ",
                              "  \"Id\" = 5", OrderByMarker, "ORDER BY \"Id\""};
    const QStringList criteria = {"  \"Id\" = 1", "OR  \"Id\" = 2"};
    EXPECT_EQ(FilterTestText(list, criteria),
              QStringList({"SELECT * FROM (SELECT 1 AS \"Id\") q", WhereMarker, "WHERE (", "  \"Id\" = 1",
                           "OR  \"Id\" = 2", ") AND 1 = 0"}));
    EXPECT_EQ(FilterTestText(list, {}), QStringList({"SELECT * FROM (SELECT 1 AS \"Id\") q", "WHERE 1 = 0"}));
    // The list itself gets the plain condition, its ordering kept after it.
    EXPECT_EQ(FilteredText(list, criteria),
              QStringList({"SELECT * FROM (SELECT 1 AS \"Id\") q", WhereMarker, "WHERE ", "  \"Id\" = 1",
                           "OR  \"Id\" = 2", OrderByMarker, "ORDER BY \"Id\""}));
}

TEST(FilterRules, CopyRuleReplacesTheTargetAndCutsToColumnWidths)
{
    CriteriaTable source, target;
    source.Open();
    target.Open();
    target.Append(crit("E", "Old", "IGUAL", "1"));
    source.Append(crit("E", "Placa", "IGUAL", "ABC"));
    source.Append(crit("OU", "Tara (Kg)", "ENTRE", "1", "2"));
    CopyCriteria(source, target);
    ASSERT_EQ(target.RecordCount(), 2);
    EXPECT_EQ(target.Row(1).CONECTOR, "OU");
    EXPECT_EQ(target.Row(1).VALOR2, "2");
    EXPECT_EQ(target.Row(0).CAMPO, "Placa");

    target.SetValue(0, CriteriaTable::VALOR1, QString(50, QLatin1Char('x')));
    EXPECT_EQ(target.Row(0).VALOR1.size(), 40);
    target.Close();
    EXPECT_EQ(target.RecordCount(), 0);
    EXPECT_THROW(target.Append(), std::logic_error);
}
