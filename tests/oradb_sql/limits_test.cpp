// Values at and past the edges of what Oracle holds: dates beyond its
// calendar, numbers where a whole count is wanted, texts longer than its
// longest, dates before 1899-12-30. Each case is Oracle text in and the rows
// or the beginning of the ORA error out; the sanitizer build also sees any
// overflowing conversion on the way.
#include <gtest/gtest.h>

#include <array>

#include "oradb_fixture.h"
#include "platform/oradb/sql/format_models.h"

using namespace oradb_test;

namespace {

// One parameterised case: a name that also becomes the test's suffix, the Oracle text run on a
// fresh fixture, and the answer expected from it.
struct Case {
    const char* name;
    const char* sql;
    const char* expected;  // rows, or the beginning of the error message
};

// gtest prints a parameter through this operator when a case fails; printing the name alone keeps
// the report to the case's label instead of the raw bytes gtest shows for types it cannot print.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// The comparison is chosen by the wanted text. An expectation beginning "ORA-" is a prefix, so
// "ORA-01841" accepts any message of that code whatever follows it (wording, argument, line and
// column). Anything else must equal the rendered rows exactly, e.g. "9999-01-01|9999-12-31". The
// name labels the failure.
void expectAnswer(const Outcome& out, const QString& wanted, const std::string& name) {
    if (wanted.startsWith("ORA-")) EXPECT_TRUE(out.text.startsWith(wanted)) << name << ": " << out.text.toStdString();
    else EXPECT_EQ(out.text.toStdString(), wanted.toStdString()) << name;
}

// Holds no state; it only lets TEST_P and the INSTANTIATE_TEST_SUITE_P lines below bind the case
// arrays to the one test body.
class Limits : public ::testing::TestWithParam<Case> {};

// Each case builds its own OraFixture, so the in-memory database, its rows and currentCompany
// start anew and no case sees what another changed.
TEST_P(Limits, GivesOracleAnswer) {
    OraFixture db;
    const Case& c = GetParam();
    expectAnswer(db.run(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected), c.name);
}

// The edges are pinned by neighbouring pairs: 2459907 days before 2024-01-01 is -4712-01-01 and
// one day more is refused. ADD_MONTHS by 12 * 7975 lands in 2024 + 7975 = 9999, and 12 * 7976
// would reach 10000. The difference of two dates stays a plain number (2913173 days), so it never
// meets the date check.
const Case kDatesBeyondOracle[] = {
    {"month_name_of_a_date_moved_past_9999", "SELECT TO_CHAR(DATE '2024-01-01' + 1E15, 'MONTH') FROM DUAL",
     "ORA-01841: (full) year must be between"},
    {"digits_of_a_date_moved_past_9999", "SELECT TO_CHAR(DATE '2024-01-01' + 1E15, 'DD/MM/YYYY') FROM DUAL",
     "ORA-01841"},
    {"date_arithmetic_itself", "SELECT DATE '2024-01-01' + 1E15 FROM DUAL", "ORA-01841"},
    {"date_arithmetic_before_4712_bc", "SELECT DATE '2024-01-01' - 3000000 FROM DUAL", "ORA-01841"},
    {"date_arithmetic_in_a_condition", "SELECT 1 FROM DUAL WHERE DATE '2024-01-01' + 1E300 > SYSDATE", "ORA-01841"},
    {"date_arithmetic_by_infinity", "SELECT DATE '2024-01-01' + 1E308 * 10 FROM DUAL", "ORA-01841"},
    {"last_second_of_9999_is_a_date",
     "SELECT TO_CHAR(DATE '9999-12-31' + 86399 / 86400, 'DD/MM/YYYY HH24:MI:SS') FROM DUAL", "31/12/9999 23:59:59"},
    {"one_second_more_is_not", "SELECT DATE '9999-12-31' + 86400 / 86400 FROM DUAL", "ORA-01841"},
    {"first_day_of_4712_bc_is_a_date", "SELECT TO_CHAR(DATE '2024-01-01' - 2459907, 'SYYYY-MM-DD') FROM DUAL",
     "-4712-01-01"},
    {"one_day_before_is_not", "SELECT DATE '2024-01-01' - 2459908 FROM DUAL", "ORA-01841"},
    {"add_months_by_a_huge_count", "SELECT ADD_MONTHS(SYSDATE, 1E300) FROM DUAL", "ORA-01841"},
    {"add_months_backwards_by_a_huge_count", "SELECT ADD_MONTHS(SYSDATE, -1E300) FROM DUAL", "ORA-01841"},
    {"add_months_to_the_last_year", "SELECT ADD_MONTHS(DATE '2024-01-31', 12 * 7975) FROM DUAL", "9999-01-31"},
    {"add_months_past_the_last_year", "SELECT ADD_MONTHS(DATE '2024-01-31', 12 * 7976) FROM DUAL", "ORA-01841"},
    {"extract_from_a_date_past_9999", "SELECT EXTRACT(YEAR FROM DATE '9999-12-31' + 1) FROM DUAL", "ORA-01841"},
    {"round_to_the_year_after_9999", "SELECT ROUND(DATE '9999-12-31', 'YEAR') FROM DUAL", "ORA-01841"},
    {"trunc_of_the_last_day", "SELECT TRUNC(DATE '9999-12-31', 'YEAR'), TRUNC(DATE '9999-12-31' + 0.5) FROM DUAL",
     "9999-01-01|9999-12-31"},
    {"next_day_after_the_last_day", "SELECT NEXT_DAY(DATE '9999-12-31', 'SEGUNDA') FROM DUAL", "ORA-01841"},
    {"last_day_of_a_date_past_9999", "SELECT LAST_DAY(DATE '2024-01-01' + 1E15) FROM DUAL", "ORA-01841"},
    {"months_between_a_date_past_9999", "SELECT MONTHS_BETWEEN(DATE '2024-01-01' + 1E15, SYSDATE) FROM DUAL",
     "ORA-01841"},
    {"difference_of_dates_is_a_number_not_a_date", "SELECT DATE '9999-12-31' - DATE '2024-01-01' FROM DUAL", "2913173"},
};
// The name generator turns each case's name into the test's suffix, so names must be unique and
// use only letters, digits and underscores, as gtest requires of parameter names.
INSTANTIATE_TEST_SUITE_P(DatesBeyondOracle, Limits, ::testing::ValuesIn(kDatesBeyondOracle),
                         [](const auto& info) { return std::string(info.param.name); });

// Dates before 1899-12-30 move by days as any other: the time of day counts
// forward from midnight, so subtracting a day and a quarter is six hours
// before the previous midnight.
const Case kDatesBefore1900[] = {
    {"day_and_a_quarter_before_1899_12_30",
     "SELECT TO_CHAR(TO_DATE('30/12/1899','DD/MM/YYYY') - 1.25, 'DD/MM/YYYY HH24:MI') FROM DUAL", "28/12/1899 18:00"},
    {"quarter_day_before_1899_12_30",
     "SELECT TO_CHAR(TO_DATE('30/12/1899','DD/MM/YYYY') - 0.25, 'DD/MM/YYYY HH24:MI') FROM DUAL", "29/12/1899 18:00"},
    {"back_and_forth_over_1899_12_30",
     "SELECT TO_CHAR(TO_DATE('29/12/1899 06:00','DD/MM/YYYY HH24:MI') + 1.5, 'DD/MM/YYYY HH24:MI') FROM DUAL",
     "30/12/1899 18:00"},
    {"difference_across_1899_12_30",
     "SELECT TO_DATE('31/12/1899 06:00','DD/MM/YYYY HH24:MI') - TO_DATE('28/12/1899 18:00','DD/MM/YYYY HH24:MI') "
     "FROM DUAL",
     "2.5"},
    {"time_functions_before_1899",
     "SELECT TRUNC(TO_DATE('28/12/1899 18:00','DD/MM/YYYY HH24:MI')), "
     "TO_CHAR(ROUND(TO_DATE('28/12/1899 18:00','DD/MM/YYYY HH24:MI')), 'DD/MM/YYYY'), "
     "TO_CHAR(ADD_MONTHS(TO_DATE('31/01/1850 18:00','DD/MM/YYYY HH24:MI'), 1), 'DD/MM/YYYY HH24:MI') FROM DUAL",
     "1899-12-28|29/12/1899|28/02/1850 18:00"},
};
// Worked through the first case: 30/12/1899 00:00 minus one day is 29/12/1899 00:00, and six more
// hours back is 28/12/1899 18:00. The difference case gives 31/12 06:00 minus 28/12 18:00 = 2 days
// 12 hours = 2.5.
INSTANTIATE_TEST_SUITE_P(DatesBefore1900, Limits, ::testing::ValuesIn(kDatesBefore1900),
                         [](const auto& info) { return std::string(info.param.name); });

// Texts past Oracle's longest (32,767 characters, LPAD's widest).
const Case kLongTexts[] = {
    {"concatenation_past_the_longest", "SELECT RPAD('a', 32767, 'a') || RPAD('a', 32767, 'a') FROM DUAL",
     "ORA-01489: result of string concatenation is too long"},
    {"concatenation_one_past_the_longest", "SELECT LENGTH(RPAD('a', 32767, 'a') || 'b') FROM DUAL", "ORA-01489"},
    {"concatenation_up_to_the_longest",
     "SELECT LENGTH(RPAD('a', 32766, 'a') || 'b'), LENGTH(RPAD('é', 32767, 'é') || NULL) FROM DUAL", "32767|32767"},
    {"concatenation_of_a_number", "SELECT LENGTH(RPAD('a', 32767, 'a') || 1) FROM DUAL", "ORA-01489"},
    {"replace_that_multiplies_a_text", "SELECT REPLACE(RPAD('a', 32767, 'a'), 'a', RPAD('b', 32767, 'b')) FROM DUAL",
     "ORA-01489"},
    {"replace_that_grows_just_to_the_longest",
     "SELECT LENGTH(REPLACE(RPAD('a', 16383, 'a') || 'x', 'a', 'bb')) FROM DUAL", "32767"},
    {"replace_that_shrinks_a_long_text", "SELECT LENGTH(REPLACE(RPAD('a', 32767, 'ab'), 'b')) FROM DUAL", "16384"},
    {"regexp_replace_that_multiplies_a_text", "SELECT REGEXP_REPLACE(RPAD('a', 32767, 'a'), 'a', 'bb') FROM DUAL",
     "ORA-01489"},
    {"upper_that_grows_past_the_longest", "SELECT UPPER(RPAD('ß', 32767, 'ß')) FROM DUAL", "ORA-01489"},
    {"listagg_past_its_varchar2",
     "SELECT LISTAGG(RPAD('a', 3000, 'a'), ',') WITHIN GROUP (ORDER BY 1) FROM "
     "(SELECT 1 X FROM DUAL UNION ALL SELECT 2 FROM DUAL)",
     "ORA-01489"},
};
// Worked limits: RPAD('a', 16383, 'a') || 'x' with each 'a' doubled is 16383 * 2 + 1 = 32767
// characters, exactly the longest. RPAD('a', 32767, 'ab') alternates a and b over an odd length,
// so removing the b's leaves 16384. Upper-casing 'ß' gives two letters, so 32767 of them would
// need 65534.
INSTANTIATE_TEST_SUITE_P(LongTexts, Limits, ::testing::ValuesIn(kLongTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// A pattern whose backtracking runs past the engine's limit has no answer
// (the text below matches through a+!, after (a|aa)+b has tried its
// Fibonacci number of ways): an error, never a "no match". Within the limit
// the same functions answer.
const Case kRegexLimits[] = {
    {"like_past_the_backtracking_limit",
     "SELECT 1 FROM DUAL WHERE REGEXP_LIKE(RPAD('a', 40, 'a') || '!', '^((a|aa)+b|a+!)')",
     "ORA-12723: regular expression too complex"},
    {"count_past_the_backtracking_limit", "SELECT REGEXP_COUNT(RPAD('a', 40, 'a') || '!', '((a|aa)+b|a+!)') FROM DUAL",
     "ORA-12723"},
    {"replace_past_the_backtracking_limit",
     "SELECT REGEXP_REPLACE(RPAD('a', 40, 'a') || '!', '^((a|aa)+b|a+!)', 'x') FROM DUAL", "ORA-12723"},
    {"substr_past_the_backtracking_limit",
     "SELECT REGEXP_SUBSTR(RPAD('a', 40, 'a') || '!', '^((a|aa)+b|a+!)') FROM DUAL", "ORA-12723"},
    {"instr_past_the_backtracking_limit",
     "SELECT REGEXP_INSTR('xy' || RPAD('a', 40, 'a') || '!', '((a|aa)+b|a+!)', 1, 2) FROM DUAL", "ORA-12723"},
    {"same_pattern_within_the_limit",
     "SELECT REGEXP_COUNT(RPAD('a', 12, 'a') || '!', '((a|aa)+b|a+!)'), "
     "REGEXP_REPLACE(RPAD('a', 12, 'a') || '!', '^((a|aa)+b|a+!)', 'x'), "
     "CASE WHEN REGEXP_LIKE(RPAD('a', 12, 'a') || '!', '^((a|aa)+b|a+!)') THEN 'Y' END FROM DUAL",
     "1|x|Y"},
    {"pattern_nested_too_deeply",
     "SELECT REGEXP_COUNT('a', RPAD('(', 300, '(') || 'a' || RPAD(')', 300, ')')) FROM DUAL", "ORA-12723"},
};
// Within the limit, 12 a's followed by '!' fail (a|aa)+b and then match a+! over all 13
// characters, so the count is 1, the replace gives "x" and the LIKE gives 'Y'.
INSTANTIATE_TEST_SUITE_P(RegexLimits, Limits, ::testing::ValuesIn(kRegexLimits),
                         [](const auto& info) { return std::string(info.param.name); });

// Every function that takes a whole number (a position, length, count,
// number of places or months), given numbers no integer holds: the answer
// is a value or an ORA error, never a conversion that overflows (the
// sanitizer build aborts on one).
constexpr std::array<const char*, 7> kOddNumbers = {"1E300",      "-1E300", "9223372036854775808", "1E308 * 10", "0.5",
                                                    "2147483648", "'NaN'"};
// One call and its expected answers, one per entry of kOddNumbers in the same order: expected[k]
// is the answer for kOddNumbers[k], and the array's size is tied to kOddNumbers.size().
struct IntegerArgumentCase {
    const char* call;  // %1 stands for the number
    std::array<const char*, kOddNumbers.size()> expected;
};
// These shared answers are prefixes, so expectAnswer's "ORA-" branch checks only the code and the
// words given, not the argument value or the position that follow.
const char* const kOutOfRange = "ORA-01428: argument";
const char* const kBadYear = "ORA-01841";
const char* const kInvalidNumber = "ORA-01722";
// The fifth number, 0.5, converts, so most calls answer. For example, DATE '2024-01-31' + 0.5 is
// noon and renders as "2024-01-31 12:00:00" because the fixture adds the time when it is not
// midnight. ROUND and TRUNC to 1E300 places keep 1.25, and to -1E300 places give 0. 'NaN' is a
// text, so every row expects ORA-01722 for it.
const IntegerArgumentCase kIntegerArguments[] = {
    {"SUBSTR('abc', %1)", {kOutOfRange, kOutOfRange, kOutOfRange, kOutOfRange, "abc", kOutOfRange, kInvalidNumber}},
    {"SUBSTR('abc', 2, %1)", {kOutOfRange, kOutOfRange, kOutOfRange, kOutOfRange, "NULL", kOutOfRange, kInvalidNumber}},
    {"INSTR('abc', 'b', %1)", {kOutOfRange, kOutOfRange, kOutOfRange, kOutOfRange, "0", kOutOfRange, kInvalidNumber}},
    {"INSTR('abc', 'b', 1, %1)",
     {kOutOfRange, kOutOfRange, kOutOfRange, kOutOfRange, kOutOfRange, kOutOfRange, kInvalidNumber}},
    {"LPAD('a', %1)", {kOutOfRange, "NULL", kOutOfRange, kOutOfRange, "NULL", kOutOfRange, kInvalidNumber}},
    {"RPAD('a', %1, 'b')", {kOutOfRange, "NULL", kOutOfRange, kOutOfRange, "NULL", kOutOfRange, kInvalidNumber}},
    {"REGEXP_COUNT('abc', 'b', %1)",
     {kOutOfRange, kOutOfRange, kOutOfRange, kOutOfRange, kOutOfRange, kOutOfRange, kInvalidNumber}},
    {"REGEXP_SUBSTR('abc', 'b', 1, %1)",
     {kOutOfRange, kOutOfRange, kOutOfRange, kOutOfRange, kOutOfRange, kOutOfRange, kInvalidNumber}},
    {"REGEXP_SUBSTR('abc', '(b)', 1, 1, 'i', %1)",
     {kOutOfRange, kOutOfRange, kOutOfRange, kOutOfRange, "b", kOutOfRange, kInvalidNumber}},
    {"REGEXP_INSTR('abc', 'b', %1)",
     {kOutOfRange, kOutOfRange, kOutOfRange, kOutOfRange, kOutOfRange, kOutOfRange, kInvalidNumber}},
    {"REGEXP_INSTR('abc', 'b', 1, 1, %1)",
     {kOutOfRange, kOutOfRange, kOutOfRange, kOutOfRange, "2", kOutOfRange, kInvalidNumber}},
    {"REGEXP_REPLACE('abcb', 'b', 'x', 1, %1)",
     {kOutOfRange, kOutOfRange, kOutOfRange, kOutOfRange, "axcx", kOutOfRange, kInvalidNumber}},
    {"ROUND(1.25, %1)", {"1.25", "0", "1.25", "1.25", "1", "1.25", kInvalidNumber}},
    {"TRUNC(1.25, %1)", {"1.25", "0", "1.25", "1.25", "1", "1.25", kInvalidNumber}},
    {"ADD_MONTHS(DATE '2024-01-31', %1)",
     {kBadYear, kBadYear, kBadYear, kBadYear, "2024-01-31", kBadYear, kInvalidNumber}},
    {"DATE '2024-01-31' + %1",
     {kBadYear, kBadYear, kBadYear, kBadYear, "2024-01-31 12:00:00", kBadYear, kInvalidNumber}},
    {"LENGTH(CHR(%1))", {kOutOfRange, kOutOfRange, kOutOfRange, kOutOfRange, "1", "4", kInvalidNumber}},
    {"BITAND(%1, 1)", {kOutOfRange, kOutOfRange, kOutOfRange, kOutOfRange, "0", "0", kInvalidNumber}},
};

// All 18 calls times 7 numbers, 126 statements, run on one fixture. Sharing it is harmless because
// each statement is a SELECT from DUAL.
TEST(IntegerArguments, AreCheckedBeforeTheyConvert) {
    OraFixture db;
    for (const IntegerArgumentCase& c : kIntegerArguments)
        for (size_t k = 0; k < kOddNumbers.size(); ++k) {
            // QString::arg replaces every %1 in the call with the same number text, e.g.
            // "INSTR('abc', 'b', 1E300)".
            const QString call = QString::fromUtf8(c.call).arg(QString::fromUtf8(kOddNumbers[k]));
            // The substituted call is the failure label, so a mismatch names both the function and
            // the number that broke it.
            expectAnswer(db.run("SELECT " + call + " FROM DUAL"), QString::fromUtf8(c.expected[k]), call.toStdString());
        }
}

// The error names the argument as Oracle writes the number.
TEST(IntegerArguments, OutOfRangeNamesTheArgument) {
    // Unlike the prefix checks, the whole message is compared. Column 8 is where INSTR begins
    // after the seven characters of "SELECT ", and 1E300 is written back as '1E+300'.
    OraFixture db;
    EXPECT_EQ(db.run("SELECT INSTR('abc', 'b', 1E300) FROM DUAL").text.toStdString(),
              "ORA-01428: argument '1E+300' is out of range (line 1, column 8)");
}

}  // namespace
