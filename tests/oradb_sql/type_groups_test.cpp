// Oracle's type groups where one value stands for another (set operations,
// CASE, COALESCE, NVL, DECODE), and ROWNUM bounds that no row can pass.
// Each case is Oracle text in and the rows or the ORA error out.
#include <gtest/gtest.h>

#include "oradb_fixture.h"

using namespace oradb_test;

namespace {

struct Case {
    const char* name;
    const char* sql;
    const char* expected;  // rows ("|" between values, ";" between rows), or the beginning of the error
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class TypeRules : public ::testing::TestWithParam<Case> {};

TEST_P(TypeRules, GivesOracleAnswer) {
    OraFixture db;
    const Case& c = GetParam();
    const std::string out = db.run(QString::fromUtf8(c.sql)).text.toStdString();
    if (std::string(c.expected).rfind("ORA-", 0) == 0) EXPECT_EQ(out.rfind(c.expected, 0), 0u) << c.name << ": " << out;
    else EXPECT_EQ(out, c.expected) << c.name;
}

const Case kTypeGroups[] = {
    // set operations: ORA-01790 at the column of the second operand
    {"union_all_number_and_text", "SELECT 1 FROM DUAL UNION ALL SELECT 'a' FROM DUAL",
     "ORA-01790: expression must have same datatype as corresponding expression (line 1, column 37)"},
    {"union_all_number_and_date", "SELECT 1 FROM DUAL UNION ALL SELECT SYSDATE FROM DUAL", "ORA-01790"},
    {"minus_text_and_date", "SELECT 'a' FROM DUAL MINUS SELECT SYSDATE FROM DUAL", "ORA-01790"},
    {"second_column_of_union", "SELECT 1, 'a' FROM DUAL UNION SELECT 2, 3 FROM DUAL", "ORA-01790"},
    {"type_after_a_null_column", "SELECT NULL FROM DUAL UNION ALL SELECT 1 FROM DUAL UNION ALL SELECT 'a' FROM DUAL",
     "ORA-01790"},
    {"null_goes_with_any", "SELECT 1, SYSDATE - SYSDATE FROM DUAL UNION ALL SELECT NULL, NULL FROM DUAL ORDER BY 1",
     "1|0;NULL|NULL"},
    {"same_groups_answer", "SELECT 'a' FROM DUAL INTERSECT SELECT USER FROM DUAL UNION SELECT 'b' FROM DUAL", "b"},
    // CASE and COALESCE: ORA-00932 naming the expected and the found type
    {"case_number_then_text", "SELECT CASE WHEN 1 = 1 THEN 1 ELSE 'a' END FROM DUAL",
     "ORA-00932: inconsistent datatypes: expected NUMBER got CHAR"},
    {"case_text_then_date", "SELECT CASE WHEN 1 = 1 THEN 'a' ELSE SYSDATE END FROM DUAL",
     "ORA-00932: inconsistent datatypes: expected CHAR got DATE"},
    {"simple_case_date_then_number", "SELECT CASE 1 WHEN 1 THEN SYSDATE WHEN 2 THEN 3 END FROM DUAL",
     "ORA-00932: inconsistent datatypes: expected DATE got NUMBER"},
    {"case_null_branch", "SELECT CASE WHEN 1 = 0 THEN NULL ELSE 2 END FROM DUAL", "2"},
    {"coalesce_number_and_text", "SELECT COALESCE(1, 'a') FROM DUAL",
     "ORA-00932: inconsistent datatypes: expected NUMBER got CHAR"},
    {"coalesce_null_then_texts", "SELECT COALESCE(NULL, 'x', 'y') FROM DUAL", "x"},
    // NVL converts the second argument to the first one's type
    {"nvl_text_to_number",
     "SELECT NVL(CODIGO_MOTORISTA, '9') + 1 FROM ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 11", "10"},
    {"nvl_number_to_text",
     "SELECT CASE WHEN NVL(OBSERVACOES, 10) < '9' THEN 'text' ELSE 'number' END FROM ALVOR_VEN.ROMANEIO "
     "WHERE SEQUENCIAL_ROMANEIO = 11",
     "text"},
    {"nvl_date_and_number", "SELECT NVL(SYSDATE, 1) FROM DUAL",
     "ORA-00932: inconsistent datatypes: expected DATE got NUMBER"},
    // DECODE gives the first result's type
    {"decode_first_result_number", "SELECT DECODE(1, 1, 1, 'a') FROM DUAL", "1"},
    {"decode_text_result_to_number", "SELECT DECODE(2, 1, 1, 'a') FROM DUAL", "ORA-01722"},
    {"decode_number_result_to_text",
     "SELECT CASE WHEN DECODE(2, 1, 'a', 10) < '9' THEN 'text' ELSE 'number' END FROM DUAL", "text"},
    {"decode_date_and_number", "SELECT DECODE(1, 1, SYSDATE, 1) FROM DUAL",
     "ORA-00932: inconsistent datatypes: expected DATE got NUMBER"},
};
INSTANTIATE_TEST_SUITE_P(TypeGroups, TypeRules, ::testing::ValuesIn(kTypeGroups),
                         [](const auto& info) { return std::string(info.param.name); });

// The first row a WHERE lets through is ROWNUM 1: a bound above 1 lets none.
const Case kRownumLowerBounds[] = {
    {"greater_than_one", "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE ROWNUM > 1", ""},
    {"equal_to_two", "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE ROWNUM = 2", ""},
    {"at_least_two", "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE ROWNUM >= 2", ""},
    {"turned_round_alone", "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE 2 <= ROWNUM", ""},
    {"counted", "SELECT COUNT(*) FROM ALVOR_VEN.ROMANEIO WHERE ROWNUM > 1", "0"},
    {"greater_than_zero", "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE ROWNUM > 0 ORDER BY 1", "10;11;12"},
    {"at_least_one_and_at_most_two",
     "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE ROWNUM >= 1 AND ROWNUM <= 2 AND CODIGO_EMPRESA = 1 "
     "ORDER BY 1",
     "10;11"},
    {"above_a_fraction", "SELECT COUNT(*) FROM ALVOR_VEN.ROMANEIO WHERE ROWNUM > 0.5", "3"},
    {"null_bound", "SELECT COUNT(*) FROM ALVOR_VEN.ROMANEIO WHERE ROWNUM > NULL", "0"},
};
INSTANTIATE_TEST_SUITE_P(RownumLowerBounds, TypeRules, ::testing::ValuesIn(kRownumLowerBounds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
