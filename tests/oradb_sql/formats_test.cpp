// The datetime and number format elements of TO_CHAR, TO_DATE and
// TO_NUMBER beyond the everyday ones: ISO and calendar weeks, day numbers,
// seconds of the day, Julian days, Roman numerals, ordinal suffixes and
// spelled numbers; currency symbols, scientific notation, hexadecimal, the
// sign elements and V. Each case is Oracle text in and Oracle's documented
// answer (values "|") or error out, under the session's Brazilian settings
// (decimal ',', group '.', currency "R$").
#include <gtest/gtest.h>

#include "oradb_fixture.h"

using namespace oradb_test;

namespace {

// One parameter of the Formats suite: a name for reports, the SQL run on a fresh fixture, and the
// expected text.
struct Case {
    const char* name;
    const char* sql;
    const char* expected;  // the row, or the beginning of the error message
};

// Google Test prints the parameter of a failing case with this operator, so the report shows the
// case name, not the struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// Keeps no state: each case opens its own OraFixture inside the test body, so no setting or data
// passes from one case to the next.
class Formats : public ::testing::TestWithParam<Case> {};

TEST_P(Formats, GiveOracleAnswer) {
    const Case& c = GetParam();
    OraFixture db;
    const Outcome out = db.run(QString::fromUtf8(c.sql));
    const QString wanted = QString::fromUtf8(c.expected);
    // An expected text starting with ORA- is matched as a prefix, so "ORA-01821" passes for any
    // message that begins with that code; other expectations must equal the whole output. The
    // actual text is printed when a prefix match fails.
    if (wanted.startsWith("ORA-")) EXPECT_TRUE(out.text.startsWith(wanted)) << c.name << ": " << out.text.toStdString();
    else EXPECT_EQ(out.text.toStdString(), wanted.toStdString()) << c.name;
}

// 18/12/2026 13:45:30 is a Friday, day 352, ISO week 51, Julian day 2461393;
// 3/1/2021 is a Sunday in ISO week 53 of 2020.
#define FRI "TO_DATE('18/12/2026 13:45:30', 'DD/MM/YYYY HH24:MI:SS')"
// FRI and SUN are SQL text spliced into the queries by literal concatenation, so each must stay a
// complete date expression.
#define SUN "DATE '2021-01-03'"

// Some expectations pin down rules easy to break: a second FM turns fill mode back off
// ('FMDD/FMMM' gives 5/03), 2000 is in century 20 and 2001 in 21, SCC leaves a blank where a
// positive year's sign goes, lower-case elements give lower-case words, and X prints the session's
// ',' as the radix. FF and TZH fail with ORA-01821 on a DATE, as does an unknown element.
const Case kDateOutput[] = {
    {"iso_year_and_week", "SELECT TO_CHAR(" SUN ", 'IYYY-IW'), TO_CHAR(" SUN ", 'IYY IY I'), TO_CHAR(" FRI ", 'IYYY-IW') FROM DUAL",
     "2020-53|020 20 0|2026-51"},
    {"calendar_weeks", "SELECT TO_CHAR(" SUN ", 'WW W D'), TO_CHAR(" FRI ", 'WW W D'), TO_CHAR(" FRI ", 'FMWW') FROM DUAL",
     "01 1 1|51 3 6|51"},
    {"day_numbers", "SELECT TO_CHAR(" FRI ", 'DDD Q J'), TO_CHAR(DATE '2024-02-05', 'DDD'), TO_CHAR(DATE '2024-02-05', 'FMDDD') FROM DUAL",
     "352 4 2461393|036|36"},
    {"seconds_of_the_day", "SELECT TO_CHAR(" FRI ", 'SSSSS'), TO_CHAR(DATE '2026-12-18' + 5/86400, 'SSSSS') FROM DUAL",
     "49530|00005"},
    {"century_and_years", "SELECT TO_CHAR(" FRI ", 'CC SCC Y,YYY YYY Y'), TO_CHAR(DATE '2000-06-01', 'CC'), TO_CHAR(DATE '2001-06-01', 'CC') FROM DUAL",
     "21  21 2,026 026 6|20|21"},
    {"roman_month", "SELECT TO_CHAR(" FRI ", 'RM') || ']', TO_CHAR(" FRI ", 'rm') || ']', TO_CHAR(DATE '2026-04-01', 'FMRM') FROM DUAL",
     "XII ]|xii ]|IV"},
    {"era_and_meridian", "SELECT TO_CHAR(" FRI ", 'AD A.D. bc'), TO_CHAR(" FRI ", 'HH12 P.M. a.m.') FROM DUAL",
     "AD A.D. ad|01 P.M. p.m."},
    {"radix_character", "SELECT TO_CHAR(" FRI ", 'HH24:MI:SSX') FROM DUAL", "13:45:30,"},
    {"ordinal_suffix", "SELECT TO_CHAR(" FRI ", 'DDTH'), TO_CHAR(" FRI ", 'DDth'), TO_CHAR(DATE '2026-12-01', 'FMDDTH'), "
     "TO_CHAR(DATE '2026-12-02', 'FMDDTH'), TO_CHAR(DATE '2026-12-03', 'FMDDTH'), TO_CHAR(DATE '2026-12-11', 'FMDDTH'), "
     "TO_CHAR(DATE '2026-12-22', 'FMDDTH'), TO_CHAR(DATE '2026-12-05', 'DDTH') FROM DUAL",
     "18TH|18th|1ST|2ND|3RD|11TH|22ND|05TH"},
    {"spelled_numbers", "SELECT TO_CHAR(" FRI ", 'DDSP'), TO_CHAR(" FRI ", 'DdSPTH'), TO_CHAR(DATE '2026-12-21', 'ddspth'), "
     "TO_CHAR(" FRI ", 'YYYYSP'), TO_CHAR(DATE '2026-12-12', 'DDSPTH'), TO_CHAR(DATE '2026-12-30', 'DDSPTH') FROM DUAL",
     "EIGHTEEN|Eighteenth|twenty-first|TWO THOUSAND TWENTY-SIX|TWELFTH|THIRTIETH"},
    {"fill_mode_toggles", "SELECT TO_CHAR(DATE '2026-03-05', 'FMDD/MM/YYYY'), TO_CHAR(DATE '2026-03-05', 'FMDD/FMMM') FROM DUAL",
     "5/3/2026|5/03"},
    {"before_christ", "SELECT TO_CHAR(TO_DATE('0044 BC', 'YYYY BC'), 'YYYY B.C. SYYYY SCC') FROM DUAL",
     "0044 B.C. -0044 -01"},
    {"before_christ_spelled", "SELECT TO_CHAR(TO_DATE('0044 BC', 'YYYY BC'), 'YYYYSP BC') FROM DUAL", "FORTY-FOUR BC"},
    {"fractional_seconds_not_in_a_date", "SELECT TO_CHAR(" FRI ", 'HH24:MI:SS.FF3') FROM DUAL", "ORA-01821"},
    {"time_zone_not_in_a_date", "SELECT TO_CHAR(" FRI ", 'TZH:TZM') FROM DUAL", "ORA-01821"},
    {"unknown_element", "SELECT TO_CHAR(" FRI ", 'DD ZZ') FROM DUAL", "ORA-01821"},
};
// With no name generator, cases are reported by index under this prefix, as
// DateOutput/Formats.GiveOracleAnswer/0; the printed parameter gives the name.
INSTANTIATE_TEST_SUITE_P(DateOutput, Formats, ::testing::ValuesIn(kDateOutput));

// A result with no time part prints as the date alone, one with a time in full: J 2451545 with
// 12:00 reads as 2000-01-01 12:00:00. D can be read beside a full date it agrees with (6 for the
// Friday). Week, quarter and suffix elements are refused on input with ORA-01820; J 0, day 366 of
// a common year and second 86400 each fail with their own code.
const Case kDateInput[] = {
    {"julian_day", "SELECT TO_DATE('2461393', 'J'), TO_DATE('2451545 12:00', 'J HH24:MI') FROM DUAL",
     "2026-12-18|2000-01-01 12:00:00"},
    {"julian_day_out_of_range", "SELECT TO_DATE('0', 'J') FROM DUAL", "ORA-01854"},
    {"day_of_year", "SELECT TO_DATE('2026 352', 'YYYY DDD'), TO_DATE('2024 366', 'YYYY DDD'), TO_DATE('060/2024', 'DDD/YYYY') FROM DUAL",
     "2026-12-18|2024-12-31|2024-02-29"},
    {"day_of_year_past_the_year", "SELECT TO_DATE('2026 366', 'YYYY DDD') FROM DUAL", "ORA-01848"},
    {"seconds_of_the_day", "SELECT TO_CHAR(TO_DATE('18/12/2026 49530', 'DD/MM/YYYY SSSSS'), 'DD/MM/YYYY HH24:MI:SS') FROM DUAL",
     "18/12/2026 13:45:30"},
    {"seconds_of_the_day_out_of_range", "SELECT TO_DATE('86400', 'SSSSS') FROM DUAL", "ORA-01853"},
    {"roman_month_and_era", "SELECT TO_DATE('18-XII-2026', 'DD-RM-YYYY'), TO_DATE('1-VIII-2026 A.D.', 'DD-RM-YYYY A.D.') FROM DUAL",
     "2026-12-18|2026-08-01"},
    {"twelve_hour_with_dots", "SELECT TO_CHAR(TO_DATE('18/12/2026 01:45 P.M.', 'DD/MM/YYYY HH:MI P.M.'), 'HH24:MI') FROM DUAL",
     "13:45"},
    {"day_of_week_number_read", "SELECT TO_DATE('6 18/12/2026', 'D DD/MM/YYYY') FROM DUAL", "2026-12-18"},
    {"iso_week_is_output_only", "SELECT TO_DATE('2026-51', 'IYYY-IW') FROM DUAL", "ORA-01820"},
    {"calendar_week_is_output_only", "SELECT TO_DATE('51 2026', 'WW YYYY') FROM DUAL", "ORA-01820"},
    {"quarter_is_output_only", "SELECT TO_DATE('4 2026', 'Q YYYY') FROM DUAL", "ORA-01820"},
    {"week_of_month_is_output_only", "SELECT TO_DATE('3/12/2026', 'W/MM/YYYY') FROM DUAL", "ORA-01820"},
    {"suffix_is_output_only", "SELECT TO_DATE('18TH/12/2026', 'DDTH/MM/YYYY') FROM DUAL", "ORA-01820"},
    {"fractional_seconds_refused_for_a_date", "SELECT TO_DATE('13:45:30.5', 'HH24:MI:SS.FF') FROM DUAL", "ORA-01821"},
};
INSTANTIATE_TEST_SUITE_P(DateInput, Formats, ::testing::ValuesIn(kDateInput));

// G and D print the session's '.' and ',', L and U print R$ and C prints BRL, while ',' and '.'
// written into the model stay as written, as the dollar case shows. Without FM a field keeps a
// leading blank for the sign (' 1.2E+02'). A value the model cannot show prints as '#' across the
// field: three for 'XX' with 256 or -1, fifteen for RN, as wide as its padded output. Malformed
// models fail with ORA-01481.
const Case kNumberOutput[] = {
    {"local_iso_and_dual_currency",
     "SELECT TO_CHAR(1234.5, 'FML9G999D99'), TO_CHAR(1234.5, 'FMC9G999D99'), TO_CHAR(1234.5, 'FMU9G999D99'), "
     "TO_CHAR(-1234.5, 'FML9G999D99'), TO_CHAR(1234.5, 'FM9G999D00L') FROM DUAL",
     "R$1.234,5|BRL1.234,5|R$1.234,5|-R$1.234,5|1.234,50R$"},
    {"scientific", "SELECT TO_CHAR(123.456, '9.9EEEE'), TO_CHAR(123.456, 'FM9.9EEEE'), TO_CHAR(-0.00123, '9.99EEEE'), "
     "TO_CHAR(0, 'FM9.9EEEE'), TO_CHAR(99.96, 'FM9.9EEEE') FROM DUAL",
     " 1.2E+02|1.2E+02|-1.23E-03|0.0E+00|1.0E+02"},
    {"shift_by_v", "SELECT TO_CHAR(123.45, '999V99'), TO_CHAR(123.456, '999V99'), TO_CHAR(-1.5, 'FM9V9'), TO_CHAR(1E300, '9V99') FROM DUAL",
     " 12345| 12346|-15|####"},
    {"hexadecimal", "SELECT TO_CHAR(255, 'XX'), TO_CHAR(255, 'xxxx'), TO_CHAR(255, 'FM0XXX'), TO_CHAR(256, 'XX'), "
     "TO_CHAR(-1, 'XX'), TO_CHAR(10.5, 'FMX') FROM DUAL",
     " FF|   ff|00FF|###|###|B"},
    {"roman_numerals", "SELECT TO_CHAR(2026, 'RN'), TO_CHAR(14, 'FMrn'), TO_CHAR(3999, 'FMRN'), TO_CHAR(4000, 'RN'), "
     "TO_CHAR(0, 'RN') FROM DUAL",
     "         MMXXVI|xiv|MMMCMXCIX|###############|###############"},
    {"sign_elements", "SELECT TO_CHAR(123, 'S999'), TO_CHAR(-123, 'S999'), TO_CHAR(123, '999S'), TO_CHAR(-123, '999S'), "
     "TO_CHAR(-123.45, '999D99MI'), TO_CHAR(123.45, '999D99MI') || '|' FROM DUAL",
     "+123|-123|123+|123-|123,45-|123,45 |"},
    {"angle_brackets", "SELECT TO_CHAR(-123.45, '999D99PR'), TO_CHAR(123.45, '999D99PR') || '|', TO_CHAR(-5, '999PR'), "
     "TO_CHAR(-5, 'FM999PR') FROM DUAL",
     "<123,45>| 123,45 ||  <5>|<5>"},
    {"blank_for_zero", "SELECT '[' || TO_CHAR(0, 'B9999') || ']', TO_CHAR(1, 'B9999'), '[' || TO_CHAR(0, 'B90D99') || ']' FROM DUAL",
     "[     ]|    1|[      ]"},
    {"dollar", "SELECT TO_CHAR(1234.5, '$9,999.99'), TO_CHAR(-1234.5, 'FM$9,999.00') FROM DUAL", " $1,234.50|-$1,234.50"},
    {"text_minimum", "SELECT TO_CHAR(1234.5, 'TM'), TO_CHAR(0.5, 'TM9'), TO_CHAR(1234.5, 'TME') FROM DUAL", "1234,5|,5|1,2345E+03"},
    {"group_letter_with_period_refused", "SELECT TO_CHAR(1, '9G9.9') FROM DUAL", "ORA-01481"},
    {"sign_in_the_middle_refused", "SELECT TO_CHAR(1, '99S9') FROM DUAL", "ORA-01481"},
    {"two_sign_elements_refused", "SELECT TO_CHAR(1, 'S999MI') FROM DUAL", "ORA-01481"},
    {"v_with_decimal_refused", "SELECT TO_CHAR(1, '9V9D9') FROM DUAL", "ORA-01481"},
    {"two_currencies_refused", "SELECT TO_CHAR(1, 'L$9') FROM DUAL", "ORA-01481"},
    {"digits_after_eeee_refused", "SELECT TO_CHAR(1, '9EEEE9') FROM DUAL", "ORA-01481"},
    {"roman_with_digits_refused", "SELECT TO_CHAR(1, 'RN9') FROM DUAL", "ORA-01481"},
    {"comma_first_refused", "SELECT TO_CHAR(1, ',999') FROM DUAL", "ORA-01481"},
    {"unknown_element_refused", "SELECT TO_CHAR(1, '9Z') FROM DUAL", "ORA-01481"},
};
INSTANTIATE_TEST_SUITE_P(NumberOutput, Formats, ::testing::ValuesIn(kNumberOutput));

// TO_NUMBER takes the same elements back: R$ or BRL and the session's '.' and ',' are read from
// the text, brackets under PR mean negative and their absence positive, and V divides by ten per
// digit after it ('12345' with '999V99' is 123.45). Results print with '.' as the decimal whatever
// the session uses. A character outside the hex digits fails with ORA-01722.
const Case kNumberInput[] = {
    {"currency_read", "SELECT TO_NUMBER('R$1.234,50', 'L9G999D99'), TO_NUMBER('1.234,50BRL', '9G999D99C') FROM DUAL",
     "1234.5|1234.5"},
    {"hexadecimal_read", "SELECT TO_NUMBER('FF', 'XX'), TO_NUMBER('00ff', '0XXX') FROM DUAL", "255|255"},
    {"hexadecimal_wrong_digit", "SELECT TO_NUMBER('FG', 'XX') FROM DUAL", "ORA-01722"},
    {"angle_brackets_read", "SELECT TO_NUMBER('<123,45>', '999D99PR'), TO_NUMBER('123,45', '999D99PR') FROM DUAL",
     "-123.45|123.45"},
    {"scientific_read", "SELECT TO_NUMBER('1,2E+02', '9D9EEEE') FROM DUAL", "120"},
    {"shift_read", "SELECT TO_NUMBER('12345', '999V99') FROM DUAL", "123.45"},
};
INSTANTIATE_TEST_SUITE_P(NumberInput, Formats, ::testing::ValuesIn(kNumberInput));

}  // namespace
