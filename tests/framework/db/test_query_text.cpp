// Statement parameters and display formats: pure rules, no database.
#include "framework/db/queryformat.h"
#include "framework/db/queryparams.h"

#include <gtest/gtest.h>

namespace {

// Checks text rules with tables of inputs and the exact text expected from each. ParseStatement
// replaces named parameters with numbered markers and returns the names, and IsBlankStatement
// tells whether any SQL is left once comments and blanks are ignored. The display side turns
// values into text by a mask and a locale: FormatFloat starts from a double, FormatDecimalText
// from decimal digits, FormatDateTime from a date pattern, and DefaultDisplayText works without a
// mask.
struct ParamCase {
    const char* text;
    const char* rewritten;
    // In marker order: the name at index 0 belongs to $1, so values are passed in this same order.
    QStringList names;
};

TEST(QueryParameters, AreFoundOutsideQuotesCommentsAndCasts)
{
    // A repeated name keeps its first spelling and its number: :SITUACAO, :situacao and :Situacao
    // all become $1 and give one name. A quoted name may hold blanks and brackets, and loses its
    // quotes in the list. The doubled quote in 'it''s :no' does not end the literal, so :no stays
    // text, as does :nothing between the $$ marks.
    const ParamCase cases[] = {
        {"select * from t where a = :A and b = :b", "select * from t where a = $1 and b = $2", {"A", "b"}},
        // one name, several occurrences, any case: one marker
        {"where s = :SITUACAO or :situacao = 'C' or :Situacao = 'F'",
         "where s = $1 or $1 = 'C' or $1 = 'F'", {"SITUACAO"}},
        {"select to_char(d, 'HH24:mi') from t where x = :X", "select to_char(d, 'HH24:mi') from t where x = $1", {"X"}},
        {"select \"a:b\" from t /* :NOT */ -- :NOR\nwhere c = :C", "select \"a:b\" from t /* :NOT */ -- :NOR\nwhere c = $1", {"C"}},
        {"select CAST(x AS text), y::int from t where z = :Z", "select CAST(x AS text), y::int from t where z = $1", {"Z"}},
        {"update t set a = :\"Peso Bruto (Kg)\" where id = :\"OLD_Número Pesagem\"",
         "update t set a = $1 where id = $2", {"Peso Bruto (Kg)", "OLD_Número Pesagem"}},
        {"select 'it''s :no' from t where a = :ID_PESAGEM", "select 'it''s :no' from t where a = $1", {"ID_PESAGEM"}},
        {"do $$ begin perform :nothing; end $$", "do $$ begin perform :nothing; end $$", {}},
        {"select 1", "select 1", {}},
    };
    for (const ParamCase& c : cases) {
        const ParsedStatement p = ParseStatement(QString::fromUtf8(c.text));
        EXPECT_EQ(p.text, QString::fromUtf8(c.rewritten)) << c.text;
        // The comparison is exact in case and order, so it also fixes which spelling of a repeated
        // name is kept.
        EXPECT_EQ(p.names, c.names) << c.text;
    }
}

TEST(QueryParameters, CommentOnlyStatementsAreBlank)
{
    EXPECT_TRUE(IsBlankStatement(QStringLiteral("/* inserido para permitir alterar */")));
    EXPECT_TRUE(IsBlankStatement(QStringLiteral("  \n-- nada\n")));
    // A comment in front does not make a statement blank when SQL follows it.
    EXPECT_FALSE(IsBlankStatement(QStringLiteral("/* x */ delete from t")));
}

// One mask and value with the text expected in two locales. In the mask the comma always stands
// for grouping and the dot for the decimal point; the locale decides which characters are shown.
struct FormatCase {
    const char* mask;
    double value;
    const char* ptBR;
    const char* enUS;
};

TEST(DisplayFormats, NumberMasksUseTheLocaleSeparators)
{
    const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    // Ties round away from zero and the carry can add a group: 999.5 gives 1.000 in Brazilian
    // form. A 0 in the mask forces a digit and a # shows one only if needed, so "0.0#" gives 2,5
    // for 2.5 and 2,57 for 2.567. Semicolons separate the positive, negative and zero sections;
    // the negative one supplies its own sign, so -7 gives (7).
    const FormatCase cases[] = {
        {",0", 1234567.4, "1.234.567", "1,234,567"},
        {",0", 999.5, "1.000", "1,000"},
        {",0", -1234.6, "-1.235", "-1,235"},
        {",0", 0, "0", "0"},
        {"##,###,##0.00", 1234.5, "1.234,50", "1,234.50"},
        {"##,###,##0.00", 0.005, "0,01", "0.01"},
        {"###,##0.0", -250.04, "-250,0", "-250.0"},
        {"###,##0.0", 12345.678, "12.345,7", "12,345.7"},
        {"0.000", 2.5, "2,500", "2.500"},
        {"0.0#", 2.5, "2,5", "2.5"},
        {"0.0#", 2.567, "2,57", "2.57"},
        {"#", 0, "", ""},
        {"0 'kg'", 15, "15 kg", "15 kg"},
        {"0;(0);'zero'", -7, "(7)", "(7)"},
        {"0;(0);'zero'", 0, "zero", "zero"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.value, pt), QString::fromUtf8(c.ptBR))
            << c.mask << " " << c.value;
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.value, en), QString::fromUtf8(c.enUS))
            << c.mask << " " << c.value;
    }
}

TEST(DisplayFormats, DatePatternsReadNnAndMmAfterHoursAsMinutes)
{
    // Month 3, day 7, hour 9, minute 5 and second 4 all differ, so a pattern letter read as the
    // wrong part shows in the result.
    const QDateTime t(QDate(2024, 3, 7), QTime(9, 5, 4));
    const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), t, pt), QStringLiteral("07/03/2024 09:05:04"));
    // The same letters mean two things here: mm after dd gives the month 03, mm after hh gives the
    // minutes 05.
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:mm"), t, pt), QStringLiteral("07/03/2024 09:05"));
    // Single letters drop the leading zero, and yy keeps the last two digits of the year.
    EXPECT_EQ(FormatDateTime(QStringLiteral("d/m/yy"), t, pt), QStringLiteral("7/3/24"));
    // The quoted h is plain text, not another hour.
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn 'h'"), t, pt), QStringLiteral("09:05 h"));
}

TEST(DisplayFormats, DefaultsShowNumbersPlainAndDropMidnight)
{
    const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    // Without a mask there is no grouping, but the decimal separator still follows the locale.
    EXPECT_EQ(DefaultDisplayText(1234.5, pt), QStringLiteral("1234,5"));
    EXPECT_EQ(DefaultDisplayText(3.0, pt), QStringLiteral("3"));
    // Midnight is judged by the value, so a QDateTime at exactly 00:00 shows as a date alone.
    EXPECT_EQ(DefaultDisplayText(QDateTime(QDate(2024, 3, 7), QTime(0, 0)), pt), QStringLiteral("07/03/2024"));
    EXPECT_EQ(DefaultDisplayText(QDateTime(QDate(2024, 3, 7), QTime(14, 0, 1)), pt),
              QStringLiteral("07/03/2024 14:00:01"));
    EXPECT_EQ(DefaultDisplayText(QVariant(), pt), QString());
}

} // namespace

// Bigints and numerics are formatted from their digits: a double would make up the digits
// past its 15th to 17th, and round a numeric's exact ties the wrong way.
TEST(DisplayFormats, DecimalTextsKeepEveryDigitTheyHave)
{
    const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    // Rounding works on the digits: 99999999999999999999.5 carries through all twenty nines and
    // gains a digit. A result that rounds to zero loses its sign, so -0.4 gives 0. Exponents are
    // expanded first: 1.5e-07 moves the point seven places left and gives 0,00000015 with eight
    // decimals. NaN and the infinities pass through with the mask ignored.
    const struct {
        const char *mask, *text, *shown;
    } cases[] = {
        {",0", "9223372036854775807", "9.223.372.036.854.775.807"},
        {",0", "-9223372036854775808", "-9.223.372.036.854.775.808"},
        {",0.00", "12345678901234567890.125", "12.345.678.901.234.567.890,13"},
        {",0.00", "-12345678901234567890.125", "-12.345.678.901.234.567.890,13"},
        {",0", "99999999999999999999.5", "100.000.000.000.000.000.000"},
        {"0.00", "2.675", "2,68"},  // a tie in decimal, below it as a double
        {",0", "999.5", "1.000"},
        {",0", "-0.4", "0"},
        {"0.0#", "2.5", "2,5"},
        {"0.0#", "2.567", "2,57"},
        {"#", "0", ""},
        {"0;(0);'zero'", "-7", "(7)"},
        {"0;(0);'zero'", "0.000", "zero"},
        {"0 'kg'", "15", "15 kg"},
        {",0", "1e+20", "100.000.000.000.000.000.000"},
        {"0.00000000", "1.5e-07", "0,00000015"},
        {"", "12345678901234567890.50", "12345678901234567890,5"},
        {"", "-0.000", "0"},
        {",0", "NaN", "NaN"},
        {",0", "Infinity", "Infinity"},
        {",0", "-Infinity", "-Infinity"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDecimalText(QString::fromLatin1(c.mask), QString::fromLatin1(c.text), pt), QString::fromUtf8(c.shown))
            << c.mask << " " << c.text;
    // Where a double holds the number exactly, both ways agree.
    for (const char* mask : {",0", "##,###,##0.00", "###,##0.0", "0.000", "0;(0);'zero'"})
        for (const double v : {1234567.25, -1234.5, 0.0, 0.125, 31250.5, -250.75})
            EXPECT_EQ(FormatDecimalText(QString::fromLatin1(mask), QString::number(v, 'f', 3), pt),
                      FormatFloat(QString::fromLatin1(mask), v, pt))
                << mask << " " << v;
}
