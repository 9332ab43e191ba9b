// Oracle semantics the compiler keeps, as data: each case is Oracle text in
// and the rows (values "|", rows ";") or the ORA error out, run against the
// fixture's SQLite database. Every case fails if its rule is dropped.
#include <gtest/gtest.h>

#include "oradb_fixture.h"

using namespace oradb_test;

namespace {

// One table row: a case name, the Oracle statement, its bind values, and the answer that is
// expected. Rows are joined with ";" and columns with "|". NULL is written as the word NULL. An
// empty expected string means the statement returns no rows, or a DML statement that succeeds.
struct Case {
    // The name becomes the gtest parameter name through the name generators below. So it must be
    // unique within its table and use only letters, digits and underscores, or gtest refuses to
    // register the suite.
    const char* name;
    const char* sql;
    // Each Param is built from a braced name and value, such as {"S", QString(" 10 ")}, {"I",
    // Date{2024, 1, 10}}, {"X", qint64(2)} or {"N", 1.9}. The name matches the bind as written
    // after the colon, so ":1" binds under "1".
    std::vector<Param> params;
    // Whether this is a row listing or an error prefix is decided only by a leading "ORA-". For
    // example, "ORA-01719" accepts any message that starts with that code, while "1|0" must match
    // exactly.
    const char* expected;  // rows, or the beginning of the error message
};

// gtest prints a parameter through this operator when it reports a failure, so the report shows
// the case name instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// The fixture has no setup of its own. Each test body builds its own OraFixture, so no case sees
// data changed by another.
class Semantics : public ::testing::TestWithParam<Case> {};

// The rows, or an error message that begins as expected.
void expectAnswer(const Outcome& out, const char* expected, const char* name) {
    // The expected literals carry UTF-8 accents and characters beyond the basic plane, such as
    // 'ção' and '🥩', so they must be decoded as UTF-8 before comparison.
    const QString wanted = QString::fromUtf8(expected);
    // Error messages are matched by prefix, so a case can pin only the code ("ORA-00932") or the
    // code plus part of the text. The full actual text is streamed so a mismatch shows what the
    // engine said. Row results fall to the exact comparison below, so a missing trailing row or an
    // extra blank fails.
    if (wanted.startsWith("ORA-")) EXPECT_TRUE(out.text.startsWith(wanted)) << name << ": " << out.text.toStdString();
    else EXPECT_EQ(out.text.toStdString(), wanted.toStdString()) << name;
}

// A single parameterized test runs every table below. Its full name is
// InstantiationName/Semantics.GivesOracleAnswer/case_name, which is what a --gtest_filter must
// match.
TEST_P(Semantics, GivesOracleAnswer) {
    // A fresh fixture per case. The SQLite data the expected rows were computed from therefore
    // always starts from the same state.
    OraFixture db;
    const Case& c = GetParam();
    // run() takes the statement and binds and returns an Outcome. Its text holds either the
    // encoded rows or the ORA error message, and that single field is all the check looks at.
    expectAnswer(db.run(QString::fromUtf8(c.sql), c.params), c.expected, c.name);
}

// Old-style outer joins: a column marked (+) belongs to the optional table. Rows of the other
// table survive with NULLs when no match exists. For example, orders 102 and 103 have no
// occurrence, so both optional columns come back NULL. Order 100 matches two occurrences, and the
// second has no entry note, so it ends "NULL". An unmarked condition on the optional side still
// filters after the join, which drops note 1001. A marked constant only narrows which optional
// rows join, so all four notes survive. A mark under OR, or on both sides, raises an error
// instead.
const Case kOuterJoins[] = {
    {"chain_of_optional_tables",
     "SELECT P.SEQUENCIAL_PEDIDO, BO.ID_BOLETIM_OCORRENCIA_DEV, NE.VALOR_TOTAL "
     "FROM ALVOR_VEN.PEDIDO P, ALVOR_VEN.BOLETIM_OCORRENCIA_DEV BO, ALVOR_MAT.NOTA_ENTRADA NE "
     "WHERE BO.SEQUENCIAL_PEDIDO(+) = P.SEQUENCIAL_PEDIDO AND BO.SEQUENCIAL_NOTA_ENTRADA = "
     "NE.SEQUENCIAL_NOTA_ENTRADA(+) "
     "ORDER BY 1, 2",
     {},
     "100|1|20;100|2|NULL;101|3|30;102|NULL|NULL;103|NULL|NULL"},
    {"unmarked_condition_on_optional_table_stays_a_filter",
     "SELECT NS.SEQUENCIAL_NOTA_SAIDA, RA.ID_ROMANEIO_ACERTO_PASTA FROM ALVOR_MAT.NOTA_SAIDA NS, ALVOR_VEN.ROMANEIO "
     "RO, "
     "ALVOR_VEN.ROMANEIO_ACERTO_PASTA RA WHERE NS.SEQUENCIAL_ROMANEIO = RO.SEQUENCIAL_ROMANEIO "
     "AND RA.SEQUENCIAL_NOTA_SAIDA(+)   = NS.SEQUENCIAL_NOTA_SAIDA "
     "AND NVL(RA.SEQUENCIAL_ROMANEIO, RO.SEQUENCIAL_ROMANEIO) = RO.SEQUENCIAL_ROMANEIO ORDER BY 1",
     {},
     "1000|1;1002|NULL;1003|NULL"},
    {"marked_constant_restricts_the_join_not_the_rows",
     "SELECT NS.SEQUENCIAL_NOTA_SAIDA, RA.ID_ROMANEIO_ACERTO_PASTA FROM ALVOR_MAT.NOTA_SAIDA NS, "
     "ALVOR_VEN.ROMANEIO_ACERTO_PASTA RA "
     "WHERE RA.SEQUENCIAL_NOTA_SAIDA(+) = NS.SEQUENCIAL_NOTA_SAIDA AND RA.SEQUENCIAL_ROMANEIO(+) = 10 ORDER BY 1",
     {},
     "1000|1;1001|NULL;1002|NULL;1003|NULL"},
    {"marks_on_the_right_and_concatenation_of_missing_carrier",
     "SELECT RO.SEQUENCIAL_ROMANEIO, T.SEQUENCIAL_TRANSPORTADORA || ' - ' || T.RAZAO_SOCIAL TRANSPORTADORA, "
     "MOTORISTA.NOME "
     "FROM ALVOR_VEN.ROMANEIO RO, ALVOR_RH.FUNCIONARIO MOTORISTA, ALVOR_VEN.TRANSPORTADORA T "
     "WHERE RO.CODIGO_MOTORISTA          = MOTORISTA.CODIGO_FUNCIONARIO(+) "
     "AND RO.SEQUENCIAL_TRANSPORTADORA = T.SEQUENCIAL_TRANSPORTADORA(+) ORDER BY RO.SEQUENCIAL_ROMANEIO",
     {},
     "10|5 - Trans Ltda|José;11| - |NULL;12| - |José"},
    {"mark_inside_or_is_refused",
     "SELECT 1 FROM ALVOR_VEN.PEDIDO P, ALVOR_VEN.ROMANEIO RO WHERE P.SEQUENCIAL_ROMANEIO = RO.SEQUENCIAL_ROMANEIO(+) "
     "OR 1 = 1",
     {},
     "ORA-01719"},
    {"mark_on_two_tables_is_refused",
     "SELECT 1 FROM ALVOR_VEN.PEDIDO P, ALVOR_VEN.ROMANEIO RO WHERE P.SEQUENCIAL_ROMANEIO(+) = "
     "RO.SEQUENCIAL_ROMANEIO(+)",
     {},
     "ORA-01468"},
};
// The lambda turns each case's name into the parameter name. gtest joins it to the instantiation
// name, giving for example OuterJoins/Semantics.GivesOracleAnswer/mark_inside_or_is_refused.
INSTANTIATE_TEST_SUITE_P(OuterJoins, Semantics, ::testing::ValuesIn(kOuterJoins),
                         [](const auto& info) { return std::string(info.param.name); });

// Oracle treats '' as NULL. So `OBSERVACOES <> ''` is never true and counts 0 rows, while NVL('',
// 'vazio') yields 'vazio'. Concatenation skips NULLs, and it writes numbers with the session's
// comma decimal and no leading zero: 1.5 becomes "1,5", 0.5 becomes ",5", and 0.1 + 0.2 becomes
// ",3" rather than the binary residue. The two quoted-identifier error cases report column 8, the
// first character after the seven characters of "SELECT ". The unquoted Código is folded to upper
// case, giving "CÓDIGO", and no longer matches the quoted alias.
const Case kNullsAndText[] = {
    {"empty_string_is_null",
     "SELECT NVL('', 'vazio'), COUNT(*) FROM ALVOR_VEN.ROMANEIO WHERE OBSERVACOES <> ''",
     {},
     "vazio|0"},
    {"concatenation_skips_nulls", "SELECT 'A' || NULL || '' || 'B', NVL(NULL || '', 'nulo') FROM DUAL", {}, "AB|nulo"},
    {"concatenation_writes_numbers_with_nls_decimal",
     "SELECT 1.5 || '/' || 0.5 || '/' || (0.1 + 0.2) FROM DUAL",
     {},
     "1,5/,5/,3"},
    {"decode_matches_null_with_null",
     "SELECT DECODE(RO.DATA_FINANCEIRO, NULL, 0, 1), DECODE(RO.OBSERVACOES, 'ção', 'x') FROM ALVOR_VEN.ROMANEIO RO "
     "ORDER BY RO.SEQUENCIAL_ROMANEIO",
     {},
     "1|NULL;0|NULL;1|x"},
    {"nvl_and_case",
     "SELECT NVL(CODIGO_MOTORISTA, -1), CASE WHEN VALOR_FRETE > 50 THEN 'alto' WHEN VALOR_FRETE > 0 THEN 'baixo' ELSE "
     "'zero' END FROM ALVOR_VEN.ROMANEIO ORDER BY 1, 2",
     {},
     "-1|zero;7|alto;7|baixo"},
    {"like_is_case_sensitive",
     "SELECT COUNT(*) FROM ALVOR_VEN.ROMANEIO WHERE OBSERVACOES LIKE 'rota%' UNION ALL SELECT COUNT(*) FROM "
     "ALVOR_VEN.ROMANEIO WHERE OBSERVACOES LIKE 'Rota_n%'",
     {},
     "0;1"},
    {"upper_lower_know_accents",
     "SELECT UPPER('ção'), LOWER('ÇÃO É'), UPPER(OBSERVACOES) FROM ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 12",
     {},
     "ÇÃO|ção é|ÇÃO"},
    {"substr_trim_and_friends",
     "SELECT SUBSTR('Rota norte', 1, 4), SUBSTR('abc', -2), NVL(SUBSTR('abc', 5), 'nulo'), NVL(TRIM('   '), 'vazio'), "
     "TRIM('  x y  '), LENGTH('ção') FROM DUAL",
     {},
     "Rota|bc|nulo|vazio|x y|3"},
    {"nulls_sort_last_ascending",
     "SELECT OBSERVACOES FROM ALVOR_VEN.ROMANEIO ORDER BY OBSERVACOES",
     {},
     "Rota norte;ção;NULL"},
    {"nulls_sort_first_descending",
     "SELECT OBSERVACOES FROM ALVOR_VEN.ROMANEIO ORDER BY OBSERVACOES DESC",
     {},
     "NULL;ção;Rota norte"},
    {"quoted_identifiers_keep_case_and_accents",
     "SELECT \"Código\" FROM (SELECT SEQUENCIAL_ROMANEIO \"Código\" FROM ALVOR_VEN.ROMANEIO) WHERE \"Código\" = 11",
     {},
     "11"},
    {"unquoted_name_does_not_match_quoted_alias",
     "SELECT Código FROM (SELECT SEQUENCIAL_ROMANEIO \"Código\" FROM ALVOR_VEN.ROMANEIO)",
     {},
     "ORA-00904: \"CÓDIGO\": invalid identifier (line 1, column 8)"},
    {"keyword_forms_are_no_function_names",
     "SELECT \"TRIM LEADING\"('ab', 'a'), \"CAST AS NUMBER\"('1') FROM DUAL",
     {},
     "ORA-00904: \"TRIM LEADING\": invalid identifier (line 1, column 8)"},
};
INSTANTIATE_TEST_SUITE_P(NullsAndText, Semantics, ::testing::ValuesIn(kNullsAndText),
                         [](const auto& info) { return std::string(info.param.name); });

// Text meeting a number is converted. The bind " 10 " matches 10 after its blanks are dropped,
// '1,5' equals 1.5 under the comma decimal, and "1O" with a letter O raises ORA-01722. For date
// arithmetic on trip 12, DATA_FINANCEIRO - 1 prints 2024-02-02, so the base is 2024-02-03. Adding
// 0.5 adds twelve hours. Subtracting TRUNC(DATA), which is 2024-02-01, gives 2 whole days.
// TO_CHAR(100,'09') prints "###": three hashes for a model of two digits plus the sign position.
const Case kNumbersAndDates[] = {
    {"division_is_exact", "SELECT 7/2, 4/2, -7/2 FROM DUAL", {}, "3.5|2|-3.5"},
    {"division_by_zero", "SELECT 1/0 FROM DUAL", {}, "ORA-01476: divisor is equal to zero"},
    {"text_compared_with_number_converts",
     "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :S",
     {{"S", QString(" 10 ")}},
     "10"},
    {"text_that_is_no_number_raises",
     "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :S",
     {{"S", QString("1O")}},
     "ORA-01722: invalid number"},
    {"text_column_compared_with_number", "SELECT COUNT(*) FROM DUAL WHERE '007' = 7 AND '1,5' = 1.5", {}, "1"},
    {"trunc_of_date_compares_whole_days",
     "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE TRUNC(DATA) BETWEEN :I AND :F",
     {{"I", Date{2024, 1, 10}}, {"F", Date{2024, 1, 10}}},
     "10"},
    {"date_text_literals_compare_under_nls",
     "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE TRUNC(DATA) BETWEEN '10/01/2024' AND '20/01/2024' ORDER "
     "BY 1",
     {},
     "10;11"},
    {"date_plus_minus_days",
     "SELECT DATA_FINANCEIRO - 1, DATA_FINANCEIRO + 0.5, DATA_FINANCEIRO - TRUNC(DATA) FROM ALVOR_VEN.ROMANEIO WHERE "
     "SEQUENCIAL_ROMANEIO = 12",
     {},
     "2024-02-02|2024-02-03 12:00:00|2"},
    {"date_plus_date_refused", "SELECT DATA + DATA FROM ALVOR_VEN.ROMANEIO", {}, "ORA-00975"},
    {"date_compared_with_number_refused", "SELECT 1 FROM ALVOR_VEN.ROMANEIO WHERE DATA = 5", {}, "ORA-00932"},
    {"to_char_number_models",
     "SELECT TO_CHAR(5,'09'), TO_CHAR(100,'09'), TO_CHAR(5,'FM990D00'), TO_CHAR(1234.5,'999G999D99'), "
     "TO_CHAR(-1234.5,'999G999D99'), "
     "TO_CHAR(0.5,'990D00'), TO_CHAR(0,'999'), TO_CHAR(2.675,'FM0D00'), TO_CHAR(0.1 + 0.2), TO_CHAR(-0.001,'FM990D00') "
     "FROM DUAL",
     {},
     " 05|###|5,00|   1.234,50|  -1.234,50|   0,50|   0|2,68|,3|0,00"},
    {"to_char_date_models",
     "SELECT TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI:SS'), TO_CHAR(DATA), TO_CHAR(DATA, 'FMDD \"de\" Month YYYY') FROM "
     "ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 10",
     {},
     "10/01/2024 08:30:00|10/01/2024|10 de Janeiro 2024"},
    {"to_date_and_to_number_models",
     "SELECT TO_CHAR(TO_DATE('31/01/2024 13:45:10', 'DD/MM/YYYY HH24:MI:SS'), 'YYYY-MM-DD HH24:MI:SS'), "
     "TO_NUMBER('1.234,5', '999G999D99'), TO_NUMBER('1,5') + 1 FROM DUAL",
     {},
     "2024-01-31 13:45:10|1234.5|2.5"},
    {"to_date_day_out_of_range", "SELECT TO_DATE('32/01/2024', 'DD/MM/YYYY') FROM DUAL", {}, "ORA-01847"},
    {"to_date_letters_for_digits", "SELECT TO_DATE('aa/01/2024', 'DD/MM/YYYY') FROM DUAL", {}, "ORA-01858"},
    {"to_date_text_left_over", "SELECT TO_DATE('31/01/2024 x', 'DD/MM/YYYY') FROM DUAL", {}, "ORA-01830"},
    {"to_number_refuses_other_decimal_point", "SELECT TO_NUMBER('1.5') FROM DUAL", {}, "ORA-01722"},
    {"aggregates_group_by_having",
     "SELECT CODIGO_EMPRESA, COUNT(*), SUM(VALOR_FRETE), MAX(DATA), MIN(OBSERVACOES) FROM ALVOR_VEN.ROMANEIO GROUP BY "
     "CODIGO_EMPRESA HAVING COUNT(*) >= 1 ORDER BY CODIGO_EMPRESA",
     {},
     "1|2|100.5|2024-01-20|Rota norte;2|1|10|2024-02-01|ção"},
    {"listagg_orders_within_group",
     "SELECT LISTAGG(K.SEQUENCIAL_ROMANEIO, ', ') WITHIN GROUP (ORDER BY K.SEQUENCIAL_ROMANEIO DESC) FROM "
     "ALVOR_VEN.ROMANEIO K",
     {},
     "12, 11, 10"},
    {"group_by_constant_is_not_a_position", "SELECT COUNT(*) FROM ALVOR_VEN.ROMANEIO GROUP BY 1", {}, "3"},
    {"window_sum_over_all_rows",
     "SELECT SEQUENCIAL_ROMANEIO, SUM(VALOR_FRETE) OVER() FROM ALVOR_VEN.ROMANEIO ORDER BY 1",
     {},
     "10|110.5;11|110.5;12|110.5"},
    {"distinct_and_union_all",
     "SELECT DISTINCT CODIGO_EMPRESA FROM ALVOR_VEN.ROMANEIO UNION ALL SELECT 1 FROM DUAL ORDER BY 1",
     {},
     "1;1;2"},
    {"exists_in_subquery_between_is_null",
     "SELECT R.SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO R WHERE EXISTS (SELECT 1 FROM ALVOR_MAT.NOTA_SAIDA N WHERE "
     "N.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO AND N.VALOR_TOTAL BETWEEN 10 AND 100) "
     "AND R.SEQUENCIAL_ROMANEIO IN (SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.PEDIDO) AND R.OBSERVACOES IS NOT NULL",
     {},
     "12"},
    {"scalar_subquery_correlated",
     "SELECT R.SEQUENCIAL_ROMANEIO, (SELECT COUNT(*) FROM ALVOR_VEN.PEDIDO P WHERE P.SEQUENCIAL_ROMANEIO = "
     "R.SEQUENCIAL_ROMANEIO) FROM ALVOR_VEN.ROMANEIO R ORDER BY 1",
     {},
     "10|2;11|1;12|1"},
    {"sysdate_user_dual",
     "SELECT TRUNC(SYSDATE) - TRUNC(SYSDATE), USER, TRIM(USER), DUMMY FROM DUAL",
     {},
     "0|ALVOR|ALVOR|X"},
    {"rowid_through_inline_view",
     "SELECT * FROM (SELECT ROWID, RAZAO_SOCIAL FROM ALVOR_FIS.EMPRESA) WHERE RAZAO_SOCIAL = 'Carnes Sul'",
     {},
     "2|Carnes Sul"},
    {"named_and_numbered_params_repeat",
     "SELECT :1 || '!' MENSAGEM, :X + :X FROM DUAL",
     {{"1", QString("oi")}, {"X", qint64(2)}},
     "oi!|4"},
    {"comments_anywhere", "SELECT /*PRG # 8658*/ 1 -- fim de linha\n /* outro */ FROM /*x*/ DUAL -- fim", {}, "1"},
};
// In the table above, GROUP BY 1 groups by the constant 1 and not by the first column. All three
// trips therefore fall in one group and COUNT(*) gives 3.
INSTANTIATE_TEST_SUITE_P(NumbersAndDates, Semantics, ::testing::ValuesIn(kNumbersAndDates),
                         [](const auto& info) { return std::string(info.param.name); });

// Oracle's single-row functions, each family with its NULL and type rules.
const Case kSingleRowFunctions[] = {
    {"numeric",
     "SELECT ABS(-3), CEIL(2.1), FLOOR(-2.1), MOD(11, 4), MOD(-11, 4), POWER(2, 10), ROUND(15.193, 1), ROUND(15.193, "
     "-1), "
     "TRUNC(15.79, 1), SIGN(-7), SQRT(16), BITAND(6, 3) FROM DUAL",
     {},
     "3|3|-3|3|-3|1024|15.2|20|15.7|-1|4|2"},
    {"exponents_and_logarithms",
     "SELECT EXP(0), LN(1), LOG(10, 1000), LOG(2, 8), ROUND(LN(EXP(2)), 10) FROM DUAL",
     {},
     "1|0|3|3|2"},
    {"numeric_nulls_and_mod_by_zero",
     "SELECT NVL(SQRT(NULL), -1), NVL(MOD(5, NULL), -1), MOD(5, 0), NVL(BITAND(NULL, 1), -1) FROM DUAL",
     {},
     "-1|-1|5|-1"},
    {"square_root_of_negative",
     "SELECT SQRT(-1) FROM DUAL",
     {},
     "ORA-01428: argument '-1' is out of range (line 1, column 8)"},
    {"logarithm_of_zero",
     "SELECT 1 FROM DUAL WHERE LN(0) > 1",
     {},
     "ORA-01428: argument '0' is out of range (line 1, column 26)"},
    {"chr_ascii_concat_initcap",
     "SELECT CHR(65) || CHR(66), ASCII('A'), ASCII('é'), CHR(50089), CONCAT('a', NULL), INITCAP('the SOAP opera') FROM "
     "DUAL",
     {},
     "AB|65|50089|é|a|The Soap Opera"},
    {"instr_position_and_occurrence",
     "SELECT INSTR('CORPORATE FLOOR', 'OR', 3, 2), INSTR('CORPORATE FLOOR', 'OR', -3, 2), INSTR('abc', 'x'), "
     "INSTR('abc', 'b', 0) FROM DUAL",
     {},
     "14|2|0|0"},
    {"instr_occurrence_zero",
     "SELECT INSTR('abc', 'b', 1, 0) FROM DUAL",
     {},
     "ORA-01428: argument '0' is out of range"},
    {"pads_and_trims",
     "SELECT LPAD('7', 3, '0'), RPAD('ab', 5, 'xy'), LPAD('abcdef', 3), LTRIM('xxabcxx', 'x'), RTRIM('xxabcxx', 'x'), "
     "TRIM(LEADING '0' FROM '00120'), '[' || TRIM(TRAILING FROM '  a  ') || ']', TRIM('x' FROM 'xaxx'), TRIM(BOTH FROM "
     "' b ') FROM DUAL",
     {},
     "007|abxyx|abc|abcxx|xxabc|120|[  a]|a|b"},
    {"trim_set_of_two_characters",
     "SELECT TRIM('xy' FROM 'xyaxy') FROM DUAL",
     {},
     "ORA-30001: trim set should have only one character (line 1, column 8)"},
    {"translate_and_replace",
     "SELECT TRANSLATE('SQL*Plus User''s Guide', ' */''', '___'), REPLACE('JACK and JUE', 'J', 'BL'), "
     "NVL(TRANSLATE('abc', 'abc', NULL), 'nulo'), REPLACE('abc', 'b') FROM DUAL",
     {},
     "SQL_Plus_Users_Guide|BLACK and BLUE|nulo|ac"},
    {"characters_beyond_the_basic_plane",
     "SELECT LENGTH('🥩'), LENGTH('a🥩b'), SUBSTR('a🥩b', 2, 1), INSTR('a🥩b', 'b'), LPAD('🥩', 3, '*'), "
     "RPAD('a', 3, '🥩'), SUBSTR('🥩🥩🥩', -2) FROM DUAL",
     {},
     "1|3|🥩|3|**🥩|a🥩🥩|🥩🥩"},
    {"regexp_substr_instr_count_replace",
     "SELECT REGEXP_SUBSTR('500 Oracle Parkway, Redwood Shores, CA', ',[^,]+,'), REGEXP_INSTR('500 Oracle Parkway, "
     "Redwood Shores, CA', '[^ ]+', 1, 6), "
     "REGEXP_COUNT('123123123123123', '123', 2, 'i'), REGEXP_REPLACE('500   Oracle     Parkway', '( ){2,}', ' ') FROM "
     "DUAL",
     {},
     ", Redwood Shores,|37|4|500 Oracle Parkway"},
    {"regexp_groups_flags_and_classes",
     "SELECT REGEXP_SUBSTR('1234567890', '(123)(4(56)(78))', 1, 1, 'i', 4), "
     "REGEXP_REPLACE('fone 555.123.4567', '([[:digit:]]{3})\\.([[:digit:]]{3})\\.([[:digit:]]{4})', '(\\1) \\2-\\3'), "
     "CASE WHEN REGEXP_LIKE('Steven', '^ste(v|ph)en$', 'i') THEN 'sim' ELSE 'não' END, REGEXP_SUBSTR('ÁRVORE 12', "
     "'[[:alpha:]]+'), "
     "REGEXP_INSTR('abcabc', 'c', 1, 2, 1), REGEXP_REPLACE('aaa', 'a', 'b', 2, 1) FROM DUAL",
     {},
     "78|fone (555) 123-4567|sim|ÁRVORE|7|aba"},
    {"regexp_like_filters_rows",
     "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE REGEXP_LIKE(OBSERVACOES, '^rota', 'i')",
     {},
     "10"},
    {"regexp_nulls",
     "SELECT NVL(REGEXP_SUBSTR(NULL, 'a'), 'nulo'), REGEXP_REPLACE('abc', NULL, 'x'), REGEXP_COUNT('abc', 'x'), "
     "NVL(REGEXP_SUBSTR('abc', 'x'), 'nulo') FROM DUAL",
     {},
     "nulo|abc|0|nulo"},
    {"regexp_unmatched_parenthesis",
     "SELECT REGEXP_SUBSTR('abc', '(a') FROM DUAL",
     {},
     "ORA-12725: unmatched parentheses in regular expression (line 1, column 8)"},
    {"regexp_bad_match_parameter", "SELECT REGEXP_COUNT('abc', 'a', 1, 'q') FROM DUAL", {}, "ORA-01760"},
    {"month_arithmetic_and_next_day",
     "SELECT ADD_MONTHS(DATE '2024-01-31', 1), LAST_DAY(DATE '2024-02-10'), MONTHS_BETWEEN(DATE '2024-03-15', DATE "
     "'2024-01-15'), "
     "NEXT_DAY(DATE '2024-01-10', 'SEGUNDA'), NEXT_DAY(DATE '2024-01-15', 'SEG') FROM DUAL",
     {},
     "2024-02-29|2024-02-29|2|2024-01-15|2024-01-22"},
    {"next_day_of_unknown_weekday",
     "SELECT NEXT_DAY(DATE '2024-01-10', 'MONDAY') FROM DUAL",
     {},
     "ORA-01846: not a valid day of the week (line 1, column 8)"},
    {"extract_and_datetime_literals",
     "SELECT EXTRACT(YEAR FROM DATE '2026-12-15'), EXTRACT(MONTH FROM DATA), EXTRACT(DAY FROM DATA), EXTRACT(HOUR FROM "
     "TIMESTAMP '2026-12-15 13:45:10'), "
     "TIMESTAMP '2026-12-15 13:45:10', DATE '2024-01-10' - TRUNC(DATA) FROM ALVOR_VEN.ROMANEIO WHERE "
     "SEQUENCIAL_ROMANEIO = 10",
     {},
     "2026|1|10|13|2026-12-15 13:45:10|0"},
    {"date_literal_filters_rows",
     "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE DATA >= DATE '2024-01-15' ORDER BY 1",
     {},
     "11;12"},
    {"extract_hour_of_a_date",
     "SELECT EXTRACT(HOUR FROM DATA) FROM ALVOR_VEN.ROMANEIO",
     {},
     "ORA-30076: invalid extract field for extract source (line 1, column 16)"},
    {"trunc_and_round_of_dates_by_unit",
     "SELECT TRUNC(DATE '2024-05-17', 'Q'), ROUND(DATE '2024-05-17', 'Q'), TRUNC(DATE '2024-05-17', 'IW'), TRUNC(DATE "
     "'2024-05-17', 'CC'), "
     "ROUND(DATE '2024-07-01', 'YEAR'), TRUNC(DATA, 'HH'), ROUND(DATE '2024-05-16', 'MM'), TRUNC(DATE '2024-05-17', "
     "'DAY') "
     "FROM ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 10",
     {},
     "2024-04-01|2024-07-01|2024-05-13|2001-01-01|2025-01-01|2024-01-10 08:00:00|2024-06-01|2024-05-12"},
    {"trunc_of_date_by_unknown_unit",
     "SELECT TRUNC(SYSDATE, 'XX') FROM DUAL",
     {},
     "ORA-01899: bad precision specifier (line 1, column 8)"},
    {"cast_to_number_text_and_date",
     "SELECT CAST('1,5' AS NUMBER) + 1, CAST(2.567 AS NUMBER(5, 2)), CAST(7.5 AS INTEGER), CAST(123 AS VARCHAR2(5)) || "
     "'!', "
     "'[' || CAST('ab' AS CHAR(4)) || ']', CAST('15/01/2024' AS DATE) FROM DUAL",
     {},
     "2.5|2.57|8|123!|[ab  ]|2024-01-15"},
    {"cast_text_too_long",
     "SELECT CAST('abcdef' AS VARCHAR2(3)) FROM DUAL",
     {},
     "ORA-25137: Data value out of range (line 1, column 8)"},
    {"cast_number_too_wide", "SELECT CAST(12345 AS NUMBER(3)) FROM DUAL", {}, "ORA-01438"},
    {"cast_to_unknown_type", "SELECT CAST(1 AS BLOB) FROM DUAL", {}, "ORA-00902: invalid datatype (line 1, column 18)"},
    {"null_handling",
     "SELECT NVL2(NULL, 'a', 'b'), NVL2(1, 'a', 'b'), NULLIF(1, 1), NULLIF(1, 2), COALESCE(NULL, NULL, 3), "
     "DECODE(2, 1, 'um', 2, 'dois', 'outro'), GREATEST(1, 3, 2), LEAST('b', 'a', 'c'), NVL(GREATEST(1, NULL), -1) FROM "
     "DUAL",
     {},
     "b|a|NULL|1|3|dois|3|a|-1"},
};
// In the single-row functions above, MOD takes the sign of the dividend, so MOD(-11, 4) is -3.
// MOD(5, 0) returns 5 rather than raising an error. Any NULL argument makes SQRT, MOD and BITAND
// NULL. INSTR with a negative start counts back from the end, so 'OR' is found at 2. Out-of-range
// arguments raise ORA-01428, naming the argument and the place of the call: column 26 for LN(0) in
// the WHERE clause.
INSTANTIATE_TEST_SUITE_P(SingleRowFunctions, Semantics, ::testing::ValuesIn(kSingleRowFunctions),
                         [](const auto& info) { return std::string(info.param.name); });

// Where Oracle's comparison and error rules differ from the engine's.
const Case kOracleRules[] = {
    {"text_literals_compare_blank_padded",
     "SELECT CASE WHEN 'a ' = 'a' THEN 1 ELSE 0 END, CASE WHEN USER = 'ALVOR  ' THEN 1 ELSE 0 END, "
     "CASE WHEN 'a' IN ('b', 'a  ') THEN 1 ELSE 0 END, CASE WHEN 'a ' > 'a' THEN 1 ELSE 0 END, "
     "CASE WHEN CAST('a' AS CHAR(3)) = 'a' THEN 1 ELSE 0 END FROM DUAL",
     {},
     "1|1|1|0|1"},
    {"varchar_column_compares_without_padding",
     "SELECT COUNT(*) FROM ALVOR_VEN.ROMANEIO WHERE OBSERVACOES = 'Rota norte '",
     {},
     "0"},
    {"scalar_subquery_of_one_row_or_none",
     "SELECT (SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 11), NVL((SELECT 1 FROM "
     "DUAL WHERE 1 = 0), 0) FROM DUAL",
     {},
     "11|0"},
    {"scalar_subquery_of_two_rows",
     "SELECT 1 FROM DUAL\nWHERE 10 = (SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE CODIGO_EMPRESA = 1)",
     {},
     "ORA-01427: single-row subquery returns more than one row (line 2, column 12)"},
    {"division_by_zero_names_the_place",
     "SELECT 1,\n  10 / (VALOR_FRETE - VALOR_FRETE) FROM ALVOR_VEN.ROMANEIO",
     {},
     "ORA-01476: divisor is equal to zero (line 2, column 6)"},
    {"invalid_day_in_date_literal",
     "SELECT DATE '2024-02-30' FROM DUAL",
     {},
     "ORA-01847: day of month must be between 1 and last day of month (line 1, column 13)"},
    {"invalid_month_in_date_literal",
     "SELECT DATE '2024-13-01' FROM DUAL",
     {},
     "ORA-01843: not a valid month (line 1, column 13)"},
    {"invalid_day_in_to_date",
     "SELECT 1 FROM DUAL WHERE TO_DATE('31/02/2024', 'DD/MM/YYYY') IS NULL",
     {},
     "ORA-01847: day of month must be between 1 and last day of month (line 1, column 26)"},
    {"invalid_month_in_to_date",
     "SELECT TO_DATE('15/13/2024', 'DD/MM/YYYY') FROM DUAL",
     {},
     "ORA-01843: not a valid month (line 1, column 8)"},
    {"number_where_a_date_is_expected",
     "SELECT ADD_MONTHS(5, 1) FROM DUAL",
     {},
     "ORA-00932: inconsistent datatypes: expected DATE got NUMBER (line 1, column 19)"},
    {"text_that_is_no_number_names_the_place",
     "SELECT 1 FROM DUAL WHERE 'x' + 1 = 2",
     {},
     "ORA-01722: invalid number (line 1, column 26)"},
};
INSTANTIATE_TEST_SUITE_P(OracleRules, Semantics, ::testing::ValuesIn(kOracleRules),
                         [](const auto& info) { return std::string(info.param.name); });

// Analytic functions with Oracle's meaning, over the three trips of the
// fixture (10 and 11 of company 1 with freights 100.5 and 0, 12 of company 2 with 10).
const Case kAnalytics[] = {
    {"ranking",
     "SELECT SEQUENCIAL_ROMANEIO, ROW_NUMBER() OVER (ORDER BY VALOR_FRETE DESC), RANK() OVER (ORDER BY "
     "CODIGO_EMPRESA), "
     "DENSE_RANK() OVER (ORDER BY CODIGO_EMPRESA), NTILE(2) OVER (ORDER BY SEQUENCIAL_ROMANEIO) FROM "
     "ALVOR_VEN.ROMANEIO ORDER BY 1",
     {},
     "10|1|1|1|1;11|3|1|1|1;12|2|3|2|2"},
    {"offsets_first_and_last",
     "SELECT SEQUENCIAL_ROMANEIO, LAG(VALOR_FRETE) OVER (ORDER BY SEQUENCIAL_ROMANEIO), LEAD(VALOR_FRETE, 1, -1) OVER "
     "(ORDER BY SEQUENCIAL_ROMANEIO), "
     "FIRST_VALUE(VALOR_FRETE) OVER (PARTITION BY CODIGO_EMPRESA ORDER BY SEQUENCIAL_ROMANEIO), "
     "LAST_VALUE(VALOR_FRETE) OVER (PARTITION BY CODIGO_EMPRESA ORDER BY SEQUENCIAL_ROMANEIO ROWS BETWEEN UNBOUNDED "
     "PRECEDING AND UNBOUNDED FOLLOWING), "
     "LAST_VALUE(VALOR_FRETE) OVER (PARTITION BY CODIGO_EMPRESA ORDER BY SEQUENCIAL_ROMANEIO) FROM ALVOR_VEN.ROMANEIO "
     "ORDER BY 1",
     {},
     "10|NULL|0|100.5|0|100.5;11|100.5|10|100.5|0|0;12|0|-1|10|10|10"},
    {"aggregates_over_rows_and_range_frames",
     "SELECT SEQUENCIAL_ROMANEIO, SUM(VALOR_FRETE) OVER (ORDER BY SEQUENCIAL_ROMANEIO ROWS 1 PRECEDING), "
     "COUNT(*) OVER (ORDER BY SEQUENCIAL_ROMANEIO RANGE BETWEEN 1 PRECEDING AND 1 FOLLOWING), AVG(VALOR_FRETE) OVER "
     "(PARTITION BY CODIGO_EMPRESA), "
     "MAX(VALOR_FRETE) OVER (ORDER BY SEQUENCIAL_ROMANEIO ROWS BETWEEN 1 FOLLOWING AND UNBOUNDED FOLLOWING), "
     "MIN(SEQUENCIAL_ROMANEIO) OVER (ORDER BY SEQUENCIAL_ROMANEIO DESC) FROM ALVOR_VEN.ROMANEIO ORDER BY 1",
     {},
     "10|100.5|2|50.25|10|10;11|100.5|3|50.25|10|11;12|10|2|10|NULL|12"},
    {"ranking_needs_order_by",
     "SELECT ROW_NUMBER() OVER (PARTITION BY CODIGO_EMPRESA) FROM ALVOR_VEN.ROMANEIO",
     {},
     "ORA-30485"},
    {"ranking_needs_over", "SELECT LAG(VALOR_FRETE) FROM ALVOR_VEN.ROMANEIO", {}, "ORA-30484"},
    {"range_offset_needs_one_key",
     "SELECT COUNT(*) OVER (ORDER BY DATA, SEQUENCIAL_ROMANEIO RANGE 1 PRECEDING) FROM ALVOR_VEN.ROMANEIO",
     {},
     "ORA-30486"},
};
// Traced on freights 100.5, 0 and 10 for trips 10, 11 and 12. ROW_NUMBER by freight descending
// gives 1, 3 and 2. RANK by company ties 10 and 11 at 1 and skips to 3, while DENSE_RANK gives 2.
// NTILE(2) over three rows puts two rows in bucket 1. LAST_VALUE without a frame clause stops at
// the current row, so it repeats the current freight. RANGE 1 PRECEDING AND 1 FOLLOWING over keys
// 10 to 12 counts 2, 3 and 2.
INSTANTIATE_TEST_SUITE_P(Analytics, Semantics, ::testing::ValuesIn(kAnalytics),
                         [](const auto& info) { return std::string(info.param.name); });

// LIKE: Oracle's escapes, characters beyond the basic plane, and a pattern
// whose backtracking match would take exponential time.
const Case kLike[] = {
    {"escape_and_characters",
     "SELECT CASE WHEN 'a%b' LIKE 'a\\%b' ESCAPE '\\' THEN 1 ELSE 0 END, CASE WHEN 'axb' LIKE 'a\\%b' ESCAPE '\\' THEN "
     "1 ELSE 0 END, "
     "CASE WHEN '🥩x' LIKE '_x' THEN 1 ELSE 0 END, CASE WHEN 'abc' LIKE '%%c' THEN 1 ELSE 0 END, CASE WHEN 'ab' LIKE "
     "'a_c%' THEN 1 ELSE 0 END FROM DUAL",
     {},
     "1|0|1|1|0"},
    {"escape_before_plain_character", "SELECT 1 FROM DUAL WHERE 'ab' LIKE 'a\\b' ESCAPE '\\'", {}, "ORA-01424"},
    {"many_percent_signs_against_a_long_text",
     "SELECT COUNT(*) FROM DUAL WHERE RPAD('a', 4000, 'a') LIKE RPAD('%a', 800, '%a') || 'b' OR RPAD('a', 4000, 'a') "
     "LIKE RPAD('%a', 800, '%a') || '%'",
     {},
     "1"},
};
// In the LIKE cases, '_' matches one whole character even beyond the basic plane. An escape before
// a character that is not a wildcard raises ORA-01424. RPAD('%a', 800, '%a') is 400 copies of
// "%a". The first pattern, which needs a final 'b', fails against 4,000 a's, and the second
// matches, so the count is 1. A naive backtracking matcher would try exponentially many splits on
// the failing pattern before giving up.
INSTANTIATE_TEST_SUITE_P(Like, Semantics, ::testing::ValuesIn(kLike),
                         [](const auto& info) { return std::string(info.param.name); });

// ROUND, TRUNC and TO_CHAR work on the decimal figure a number was meant to
// have, never on the residue of binary arithmetic, at any magnitude.
const Case kDecimalFigures[] = {
    {"trunc_just_below_a_whole_number",
     "SELECT TRUNC(0.9999999999), TRUNC(-2.9999999999), TRUNC(0.1 + 0.2, 1), TRUNC(1.2999999999, 1) FROM DUAL",
     {},
     "0|-2|0.3|1.2"},
    {"trunc_and_round_keep_large_magnitudes",
     "SELECT TRUNC(1E300, 20), ROUND(1E300, 20), ROUND(1.5E21, -21), TRUNC(123456789, -20) FROM DUAL",
     {},
     "1e+300|1e+300|2e+21|0"},
    {"round_past_fifteen_places_leaves_the_figure",
     "SELECT CASE WHEN ROUND(0.1 + 0.2, 16) = 0.3 THEN 'figure' ELSE 'residue' END, ROUND(0.7 - 0.2), "
     "ROUND(-0.7 + 0.2), ROUND(1234.5, -1), ROUND(-1250, -2) FROM DUAL",
     {},
     "figure|1|-1|1230|-1300"},
    {"round_ties_half_away_from_zero_on_all_the_digits",
     "SELECT TO_CHAR(1.000030517578125, 'FM0D00000000000000'), TO_CHAR(ROUND(1.000030517578125, 14)) FROM DUAL",
     {},
     "1,00003051757813|1,00003051757813"},
    {"to_char_without_model_keeps_every_figure_digit",
     "SELECT TO_CHAR(0.0000123456789012345), TO_CHAR(-0.00001), TO_CHAR(1E21), TO_CHAR(1E-11), TO_CHAR(-1.5E45) "
     "FROM DUAL",
     {},
     ",0000123456789012345|-,00001|1000000000000000000000|1E-11|-1,5E+45"},
    {"to_char_with_model_has_no_room_for_infinity",
     "SELECT TO_CHAR(1E308 * 10, '999'), TO_CHAR(-1E308 * 10, 'FM990D00') FROM DUAL",
     {},
     "####|#######"},
    {"places_beyond_any_whole_number",
     "SELECT ROUND(1.25, 1E20), TRUNC(1.25, -1E20), ROUND(7, 3000000000), TO_CHAR(ROUND(-2.5, -1E300)) FROM DUAL",
     {},
     "1.25|0|7|0"},
};
// In the decimal-figure cases, TRUNC(0.1 + 0.2, 1) is 0.3 because the figure is 0.3 even though
// its binary value lies just under it. TRUNC(1.2999999999, 1) stays 1.2 because that figure really
// is below 1.3. ROUND(-1250, -2) ties away from zero to -1300. For infinity, a model's width plus
// the sign position is filled with hashes: four for '999' and seven for '990D00'. Places beyond
// any whole number leave ROUND unchanged and make a negative TRUNC give 0.
INSTANTIATE_TEST_SUITE_P(DecimalFigures, Semantics, ::testing::ValuesIn(kDecimalFigures),
                         [](const auto& info) { return std::string(info.param.name); });

// Examples of Oracle's SQL reference, each with the result it prints. Dates
// are written here as the session's literals (its NLS language is
// Portuguese, so the weekday of NEXT_DAY is TERÇA); a figure the reference
// prints to SQL*Plus's ten-digit width is rounded to the printed digits.
const Case kReferenceNumeric[] = {
    {"abs", "SELECT ABS(-15) \"Absolute\" FROM DUAL", {}, "15"},
    {"floor", "SELECT FLOOR(15.7) \"Floor\" FROM DUAL", {}, "15"},
    {"mod", "SELECT MOD(11,4) \"Modulus\" FROM DUAL", {}, "3"},
    {"power", "SELECT POWER(3,2) \"Raised\" FROM DUAL", {}, "9"},
    {"round", "SELECT ROUND(15.193,1) \"Round\", ROUND(15.193,-1) \"Round\" FROM DUAL", {}, "15.2|20"},
    {"trunc", "SELECT TRUNC(15.79,1) \"Truncate\", TRUNC(15.79,-1) \"Truncate\" FROM DUAL", {}, "15.7|10"},
    {"sign", "SELECT SIGN(-15) \"Sign\" FROM DUAL", {}, "-1"},
    {"sqrt", "SELECT ROUND(SQRT(26), 8) \"Square root\" FROM DUAL", {}, "5.09901951"},
    {"exp", "SELECT ROUND(EXP(4), 5) \"e to the 4th power\" FROM DUAL", {}, "54.59815"},
    {"ln", "SELECT ROUND(LN(95), 8) \"Natural log of 95\" FROM DUAL", {}, "4.55387689"},
    {"log", "SELECT LOG(10,100) \"Log base 10 of 100\" FROM DUAL", {}, "2"},
    {"bitand", "SELECT BITAND(6, 3), BITAND(5, 1) FROM DUAL", {}, "2|1"},
};
// The reference figures are compared after an explicit ROUND in the statement. For example,
// ROUND(SQRT(26), 8) is 5.09901951, so the row text does not depend on how many digits the engine
// would otherwise print.
INSTANTIATE_TEST_SUITE_P(ReferenceNumeric, Semantics, ::testing::ValuesIn(kReferenceNumeric),
                         [](const auto& info) { return std::string(info.param.name); });

// The double-quoted column aliases do not appear in the answer. The encoded text carries values
// only, so "Dog" and "Capitals" have no effect on the comparison.
const Case kReferenceCharacter[] = {
    {"chr", "SELECT CHR(67)||CHR(65)||CHR(84) \"Dog\" FROM DUAL", {}, "CAT"},
    {"initcap", "SELECT INITCAP('the soap') \"Capitals\" FROM DUAL", {}, "The Soap"},
    {"instr", "SELECT INSTR('CORPORATE FLOOR','OR', 3, 2) \"Instring\" FROM DUAL", {}, "14"},
    {"instr_reverse", "SELECT INSTR('CORPORATE FLOOR','OR', -3, 2) \"Reversed Instring\" FROM DUAL", {}, "2"},
    {"length", "SELECT LENGTH('CANDIDE') \"Length in characters\" FROM DUAL", {}, "7"},
    {"lower", "SELECT LOWER('MR. SCOTT MCMILLAN') \"Lowercase\" FROM DUAL", {}, "mr. scott mcmillan"},
    {"lpad", "SELECT LPAD('Page 1',15,'*.') \"LPAD example\" FROM DUAL", {}, "*.*.*.*.*Page 1"},
    {"ltrim", "SELECT LTRIM('<=====>BROWNING<=====>', '<>=') \"LTRIM Example\" FROM DUAL", {}, "BROWNING<=====>"},
    {"rtrim", "SELECT RTRIM('<=====>BROWNING<=====>', '<>=') \"RTRIM Example\" FROM DUAL", {}, "<=====>BROWNING"},
    {"replace", "SELECT REPLACE('JACK and JUE','J','BL') \"Changes\" FROM DUAL", {}, "BLACK and BLUE"},
    {"substr", "SELECT SUBSTR('ABCDEFG',3,4) \"Substring\" FROM DUAL", {}, "CDEF"},
    {"substr_from_the_end", "SELECT SUBSTR('ABCDEFG',-5,4) \"Substring\" FROM DUAL", {}, "CDEF"},
    {"translate", "SELECT TRANSLATE('SQL*Plus User''s Guide', ' */''', '___') FROM DUAL", {}, "SQL_Plus_Users_Guide"},
    {"trim_leading_zeros", "SELECT TRIM(LEADING 0 FROM '0012') FROM DUAL", {}, "12"},
    {"upper", "SELECT UPPER('mr. scott mcmillan') \"Uppercase\" FROM DUAL", {}, "MR. SCOTT MCMILLAN"},
    {"regexp_count", "SELECT REGEXP_COUNT('123123123123123', '(12)3', 1, 'i') REGEXP_COUNT FROM DUAL", {}, "5"},
    {"regexp_count_from_position", "SELECT REGEXP_COUNT('123123123123', '123', 3, 'i') COUNT FROM DUAL", {}, "3"},
    {"regexp_substr",
     "SELECT REGEXP_SUBSTR('500 Oracle Parkway, Redwood Shores, CA', ',[^,]+,') \"REGEXPR_SUBSTR\" FROM DUAL",
     {},
     ", Redwood Shores,"},
    {"regexp_substr_url",
     "SELECT REGEXP_SUBSTR('http://www.example.com/products', 'http://([[:alnum:]]+\\.?){3,4}/?') \"REGEXP_SUBSTR\" "
     "FROM DUAL",
     {},
     "http://www.example.com/"},
    {"regexp_substr_subexpression",
     "SELECT REGEXP_SUBSTR('1234567890', '(123)(4(56)(78))', 1, 1, 'i', 4) \"REGEXP_SUBSTR\" FROM DUAL",
     {},
     "78"},
    {"regexp_instr",
     "SELECT REGEXP_INSTR('500 Oracle Parkway, Redwood Shores, CA', '[^ ]+', 1, 6) \"REGEXP_INSTR\" FROM DUAL",
     {},
     "37"},
    {"regexp_instr_after_match",
     "SELECT REGEXP_INSTR('500 Oracle Parkway, Redwood Shores, CA', '[s|r|p][[:alpha:]]{6}', 3, 2, 1, 'i') "
     "\"REGEXP_INSTR\" FROM DUAL",
     {},
     "28"},
    {"regexp_instr_subexpressions",
     "SELECT REGEXP_INSTR('1234567890', '(123)(4(56)(78))', 1, 1, 0, 'i', 1), REGEXP_INSTR('1234567890', "
     "'(123)(4(56)(78))', 1, 1, 0, 'i', 2), "
     "REGEXP_INSTR('1234567890', '(123)(4(56)(78))', 1, 1, 0, 'i', 4) FROM DUAL",
     {},
     "1|4|7"},
    {"regexp_replace_phone",
     "SELECT REGEXP_REPLACE('515.123.4567', '([[:digit:]]{3})\\.([[:digit:]]{3})\\.([[:digit:]]{4})', '(\\1) \\2-\\3') "
     "FROM DUAL",
     {},
     "(515) 123-4567"},
    {"regexp_replace_spaces",
     "SELECT REGEXP_REPLACE('Argentina', '(.)', '\\1 ') \"REGEXP_REPLACE\" FROM DUAL",
     {},
     "A r g e n t i n a "},
    {"regexp_replace_runs_of_blanks",
     "SELECT REGEXP_REPLACE('500   Oracle     Parkway,    Redwood  Shores, CA', '( ){2,}', ' ') \"REGEXP_REPLACE\" "
     "FROM DUAL",
     {},
     "500 Oracle Parkway, Redwood Shores, CA"},
    {"regexp_like",
     "SELECT N FROM (SELECT 'Steven' N FROM DUAL UNION ALL SELECT 'Stephen' FROM DUAL UNION ALL SELECT 'Stefan' FROM "
     "DUAL) "
     "WHERE REGEXP_LIKE (N, '^Ste(v|ph)en$') ORDER BY N",
     {},
     "Stephen;Steven"},
};
// In the character cases above, TRIM(LEADING 0 FROM '0012') takes the number 0 as the trim
// character and yields "12". REGEXP_INSTR with return option 1 gives the position just after the
// match: 28 for "Shores" starting at 22.
INSTANTIATE_TEST_SUITE_P(ReferenceCharacter, Semantics, ::testing::ValuesIn(kReferenceCharacter),
                         [](const auto& info) { return std::string(info.param.name); });

// MONTHS_BETWEEN of 1995-02-02 and 1995-01-01 is one month plus one day of a 31-day month, 1 +
// 1/31, rounded to 1.03225806. The RR year '00' reads as 2000, so 2000-10-27 rounds up to
// 2001-01-01. The RR year '92' reads as 1992.
const Case kReferenceDatetime[] = {
    {"months_between",
     "SELECT ROUND(MONTHS_BETWEEN(TO_DATE('02-02-1995','MM-DD-YYYY'), TO_DATE('01-01-1995','MM-DD-YYYY')), 8) "
     "\"Months\" FROM DUAL",
     {},
     "1.03225806"},
    {"next_day", "SELECT NEXT_DAY(DATE '2009-10-15', 'TERÇA') \"NEXT DAY\" FROM DUAL", {}, "2009-10-20"},
    {"round_to_year", "SELECT ROUND(TO_DATE('27/10/00', 'DD/MM/RR'), 'YEAR') \"New Year\" FROM DUAL", {}, "2001-01-01"},
    {"trunc_to_year", "SELECT TRUNC(TO_DATE('27/10/92', 'DD/MM/RR'), 'YEAR') \"New Year\" FROM DUAL", {}, "1992-01-01"},
    {"extract_year", "SELECT EXTRACT(YEAR FROM DATE '1998-03-07') FROM DUAL", {}, "1998"},
    {"add_months_keeps_last_day",
     "SELECT ADD_MONTHS(DATE '1994-02-28', 1), LAST_DAY(DATE '2009-02-10') FROM DUAL",
     {},
     "1994-03-31|2009-02-28"},
};
// ADD_MONTHS from 1994-02-28, the last day of its month, lands on the last day of March, 31 rather
// than 28.
INSTANTIATE_TEST_SUITE_P(ReferenceDatetime, Semantics, ::testing::ValuesIn(kReferenceDatetime),
                         [](const auto& info) { return std::string(info.param.name); });

// GREATEST and LEAST compare text character by character. 'HARRY' beats 'HARRIOT' at 'Y' against
// 'I', and 'HAROLD' is least at 'O' against 'R'.
const Case kReferenceNullsAndComparison[] = {
    {"greatest", "SELECT GREATEST('HARRY', 'HARRIOT', 'HAROLD') \"Greatest\" FROM DUAL", {}, "HARRY"},
    {"least", "SELECT LEAST('HARRY','HARRIOT','HAROLD') \"Least\" FROM DUAL", {}, "HAROLD"},
    {"nullif_and_coalesce",
     "SELECT NULLIF(10, 10), NULLIF(10, 20), COALESCE(NULL, 15, 20) FROM DUAL",
     {},
     "NULL|10|15"},
    {"nvl2", "SELECT NVL2(0.2, 1000 * (1 + 0.2), 1000), NVL2(NULL, 1000 * (1 + 0.2), 1000) FROM DUAL", {}, "1200|1000"},
    {"decode",
     "SELECT DECODE(1, 1, 'Southlake', 2, 'San Francisco', 3, 'New Jersey', 4, 'Seattle', 'Non domestic') FROM DUAL",
     {},
     "Southlake"},
};
// NULLIF(10, 10) gives NULL, which the row text writes as the word NULL and not as an empty field.
INSTANTIATE_TEST_SUITE_P(ReferenceNullsAndComparison, Semantics, ::testing::ValuesIn(kReferenceNullsAndComparison),
                         [](const auto& info) { return std::string(info.param.name); });

// Outside the covered dialect: refused with an ORA error, never answered otherwise.
const Case kRefused[] = {
    {"unknown_function",
     "SELECT SOUNDEX('x') FROM DUAL",
     {},
     "ORA-00904: \"SOUNDEX\": invalid identifier (line 1, column 8)"},
    {"unknown_pseudo_column", "SELECT SYSTIMESTAMP FROM DUAL", {}, "ORA-00904"},
    {"ignore_nulls_of_an_aggregate",
     "SELECT MAX(VALOR_FRETE IGNORE NULLS) OVER (ORDER BY DATA) FROM ALVOR_VEN.ROMANEIO",
     {},
     "ORA-00907"},
    {"extract_of_another_field", "SELECT EXTRACT(TIMEZONE_HOUR FROM SYSDATE) FROM DUAL", {}, "ORA-00907"},
    {"interval_literal", "SELECT SYSDATE + INTERVAL '1' DAY FROM DUAL", {}, "ORA-00923"},
};
// In the refused cases above, anything outside the covered dialect must fail with an ORA code: an
// unknown function, SYSTIMESTAMP, IGNORE NULLS in an aggregate, TIMEZONE_HOUR or an INTERVAL
// literal. Producing a guessed answer would fail the case.
INSTANTIATE_TEST_SUITE_P(Refused, Semantics, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kErrors[] = {
    {"unknown_column_with_place",
     "SELECT\n  V.X FROM ALVOR_VEN.ROMANEIO V",
     {},
     "ORA-00904: \"V\".\"X\": invalid identifier (line 2, column 3)"},
    {"unknown_table",
     "SELECT 1 FROM ALVOR_VEN.NAO_EXISTE",
     {},
     "ORA-00942: table or view does not exist (line 1, column 15)"},
    {"ambiguous_column", "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO, ALVOR_VEN.PEDIDO", {}, "ORA-00918"},
    {"not_a_group_by_expression",
     "SELECT CODIGO_EMPRESA, DATA, COUNT(*) FROM ALVOR_VEN.ROMANEIO GROUP BY CODIGO_EMPRESA",
     {},
     "ORA-00979"},
    {"not_a_single_group", "SELECT CODIGO_EMPRESA, COUNT(*) FROM ALVOR_VEN.ROMANEIO", {}, "ORA-00937"},
    {"aggregate_in_where", "SELECT 1 FROM ALVOR_VEN.ROMANEIO WHERE SUM(VALOR_FRETE) > 0", {}, "ORA-00934"},
    {"garbage_after_statement", "SELECT 1 FROM DUAL WHERE 1 = 1 2", {}, "ORA-00933"},
    {"missing_expression", "SELECT 1 FROM DUAL WHERE", {}, "ORA-00936"},
    {"not_a_statement", "GRANT ALL TO X", {}, "ORA-00900"},
    {"missing_from", "SELECT 1", {}, "ORA-00923"},
    {"unterminated_string", "SELECT 'abc FROM DUAL", {}, "ORA-01756"},
    {"trailing_semicolon", "SELECT 1 FROM DUAL;", {}, "ORA-00911"},
    {"empty_quoted_identifier", "SELECT * FROM (SELECT 1 A FROM DUAL) WHERE UPPER(\"\") LIKE 'A%'", {}, "ORA-01741"},
    {"procedure_used_as_function", "SELECT ALVOR.PKG_ALVOR.SET_EMPRESA(1) FROM DUAL", {}, "ORA-00904"},
    {"undeclared_procedure_in_block",
     "BEGIN ALVOR.NAO_EXISTE; END;",
     {},
     "ORA-06550: PLS-00201: identifier 'ALVOR.NAO_EXISTE' must be declared (line 1, column 7)"},
    {"union_of_different_widths", "SELECT 1, 2 FROM DUAL UNION ALL SELECT 1 FROM DUAL", {}, "ORA-01789"},
    {"insert_without_values",
     "INSERT INTO ALVOR.CLAUSULA_IN (CHAVE)\n  1",
     {},
     "ORA-00926: missing VALUES keyword (line 2, column 3)"},
    {"inconsistent_types_name_both",
     "SELECT 1 FROM ALVOR_VEN.ROMANEIO WHERE DATA = 5",
     {},
     "ORA-00932: inconsistent datatypes: expected DATE got NUMBER"},
};
INSTANTIATE_TEST_SUITE_P(Errors, Semantics, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// In query forms, a FETCH count of 1.9 keeps its whole part, 1, and a negative count returns no
// rows, written as the empty string. ROWNUM is given before ORDER BY: `ROWNUM < 3` keeps the first
// two stored trips, 10 and 11, which are then sorted descending. `ROWNUM = 2` returns nothing,
// because the first candidate row gets 1 and fails, so no row is ever numbered 2. Only upper
// bounds on ROWNUM are accepted. `ROWNUM <> 1` is refused at column 40, where ROWNUM starts after
// the 39 characters before it.
const Case kQueryForms[] = {
    {"fetch_first_after_order",
     "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO ORDER BY 1 DESC FETCH FIRST 2 ROWS ONLY",
     {},
     "12;11"},
    {"offset_then_fetch_next",
     "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO ORDER BY 1 OFFSET 1 ROWS FETCH NEXT 1 ROW ONLY",
     {},
     "11"},
    {"offset_alone", "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO ORDER BY 1 OFFSET 2 ROWS", {}, "12"},
    {"fetch_count_takes_its_whole_part",
     "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO ORDER BY 1 FETCH FIRST :N ROWS ONLY",
     {{"N", 1.9}},
     "10"},
    {"fetch_negative_count_gives_no_rows", "SELECT 1 FROM DUAL FETCH FIRST -1 ROWS ONLY", {}, ""},
    {"fetch_in_inline_view",
     "SELECT COUNT(*) FROM (SELECT 1 FROM ALVOR_VEN.ROMANEIO FETCH FIRST 2 ROWS ONLY)",
     {},
     "2"},
    {"fetch_with_ties_without_order", "SELECT 1 FROM DUAL FETCH FIRST 1 ROWS WITH TIES", {}, "1"},
    {"with_named_query",
     "WITH R AS (SELECT SEQUENCIAL_ROMANEIO S, CODIGO_EMPRESA E FROM ALVOR_VEN.ROMANEIO) SELECT E, COUNT(*) FROM R "
     "GROUP BY E ORDER BY E",
     {},
     "1|2;2|1"},
    {"with_second_reads_first",
     "WITH A AS (SELECT SEQUENCIAL_ROMANEIO S FROM ALVOR_VEN.ROMANEIO), B AS (SELECT S FROM A WHERE S > 10) SELECT "
     "COUNT(*), MIN(B.S) FROM B",
     {},
     "2|11"},
    {"with_column_list", "WITH T (N, M) AS (SELECT 1, 2 FROM DUAL) SELECT N + M FROM T", {}, "3"},
    {"with_in_scalar_subquery", "SELECT (WITH X AS (SELECT 5 V FROM DUAL) SELECT V FROM X) FROM DUAL", {}, "5"},
    {"recursive_with",
     "WITH T (N) AS (SELECT 1 FROM DUAL UNION ALL SELECT N + 1 FROM T WHERE N < 5) SELECT SUM(N), COUNT(*) FROM T",
     {},
     "15|5"},
    {"recursive_with_dates",
     "WITH D (DIA) AS (SELECT DATA FROM ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 10 UNION ALL SELECT DIA + 1 "
     "FROM D WHERE DIA < "
     "(SELECT DATA FROM ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 10) + 2) SELECT TO_CHAR(DIA, 'DD/MM') FROM D "
     "ORDER BY DIA",
     {},
     "10/01;11/01;12/01"},
    {"recursive_with_needs_column_list",
     "WITH T AS (SELECT 1 N FROM DUAL UNION ALL SELECT N + 1 FROM T WHERE N < 3) SELECT * FROM T",
     {},
     "ORA-32039"},
    {"with_column_list_of_other_width", "WITH T (A, B) AS (SELECT 1 FROM DUAL) SELECT * FROM T", {}, "ORA-32038"},
    {"rownum_in_select_list",
     "SELECT ROWNUM, SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO > 10",
     {},
     "1|11;2|12"},
    {"rownum_numbers_rows_of_an_ordered_view",
     "SELECT SEQUENCIAL_ROMANEIO, ROWNUM FROM (SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO ORDER BY 1 DESC)",
     {},
     "12|1;11|2;10|3"},
    {"top_n_of_an_ordered_view",
     "SELECT * FROM (SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO ORDER BY VALOR_FRETE DESC) WHERE ROWNUM <= 2",
     {},
     "10;12"},
    {"rownum_limits_before_order_by",
     "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE ROWNUM < 3 ORDER BY 1 DESC",
     {},
     "11;10"},
    {"rownum_counts_after_the_rest_of_where",
     "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE 1 >= ROWNUM AND SEQUENCIAL_ROMANEIO > 10",
     {},
     "11"},
    {"rownum_equal_two_gives_no_rows", "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE ROWNUM = 2", {}, ""},
    {"rownum_other_comparison_refused",
     "SELECT 1 FROM ALVOR_VEN.ROMANEIO WHERE ROWNUM <> 1",
     {},
     "ORA-00933: SQL command not properly ended (line 1, column 40)"},
    {"connect_by_after_group_by_refused_at_its_place",
     "SELECT COUNT(*) FROM DUAL GROUP BY DUMMY CONNECT BY LEVEL <= 3",
     {},
     "ORA-00933: SQL command not properly ended (line 1, column 42)"},
};
// In the last two query-form cases, the ORA-00933 place is the start of the token the engine
// cannot accept. For CONNECT BY written after GROUP BY, that is CONNECT at column 42.
INSTANTIATE_TEST_SUITE_P(QueryForms, Semantics, ::testing::ValuesIn(kQueryForms),
                         [](const auto& info) { return std::string(info.param.name); });

// Hierarchical queries over the team of the fixture: Ana leads Bruno and
// Carla, Bruno leads Davi and Eva, Carla leads Fábio; the rows are stored
// as Ana, Carla, Bruno, Eva, Davi, Fábio.
#define TEAM "SELECT LEVEL, NOME FROM ALVOR_RH.EQUIPE "
// These macros rely on adjacent string literals being joined. Both end in a blank, so text written
// after them, such as "ORDER SIBLINGS BY NOME", joins as a separate word.
#define FROM_ANA "START WITH CODIGO_SUPERIOR IS NULL CONNECT BY PRIOR CODIGO_FUNCIONARIO = CODIGO_SUPERIOR "
// Codes from the paths below: the root is 1, its children are 2 and 3, 2 leads 4 and 5, and 3
// leads 6. Without ORDER SIBLINGS, children are visited in stored order, so 3 comes before 2 and 5
// before 4. Without START WITH, every row starts its own walk, and LEVEL = 2 lists each child
// under each root in stored order of the roots: 3 and 2 under the root, 6 under 3, then 5 and 4
// under 2. `ROWNUM <= 3` inside CONNECT BY ends a walk after three rows. WHERE filters rows only
// after the walk, so removing code 2 still keeps its children.
const Case kHierarchies[] = {
    {"depth_first_parents_before_children", TEAM FROM_ANA, {}, "1|Ana;2|Carla;3|Fábio;2|Bruno;3|Eva;3|Davi"},
    {"prior_on_the_right_and_connect_by_first",
     TEAM "CONNECT BY CODIGO_SUPERIOR = PRIOR CODIGO_FUNCIONARIO START WITH CODIGO_FUNCIONARIO = 2",
     {},
     "1|Bruno;2|Eva;2|Davi"},
    {"order_siblings_by_keeps_the_tree",
     TEAM FROM_ANA "ORDER SIBLINGS BY NOME",
     {},
     "1|Ana;2|Bruno;3|Davi;3|Eva;2|Carla;3|Fábio"},
    {"order_siblings_by_descending_position",
     TEAM FROM_ANA "ORDER SIBLINGS BY 2 DESC",
     {},
     "1|Ana;2|Carla;3|Fábio;2|Bruno;3|Eva;3|Davi"},
    {"order_by_sorts_the_whole_result",
     TEAM FROM_ANA "ORDER BY LEVEL DESC, NOME",
     {},
     "3|Davi;3|Eva;3|Fábio;2|Bruno;2|Carla;1|Ana"},
    {"where_filters_after_the_walk", TEAM "WHERE NOME <> 'Bruno' " FROM_ANA, {}, "1|Ana;2|Carla;3|Fábio;3|Eva;3|Davi"},
    {"without_start_with_every_row_is_a_root",
     TEAM "WHERE LEVEL = 2 CONNECT BY PRIOR CODIGO_FUNCIONARIO = CODIGO_SUPERIOR",
     {},
     "2|Carla;2|Bruno;2|Fábio;2|Eva;2|Davi"},
    {"several_conditions_and_level_in_connect_by",
     TEAM "START WITH CODIGO_SUPERIOR IS NULL CONNECT BY PRIOR CODIGO_FUNCIONARIO = CODIGO_SUPERIOR AND NOME <> "
          "'Carla' AND LEVEL <= 2",
     {},
     "1|Ana;2|Bruno"},
    {"rownum_numbers_the_walk",
     "SELECT ROWNUM, NOME FROM ALVOR_RH.EQUIPE WHERE ROWNUM <= 3 " FROM_ANA "ORDER SIBLINGS BY NOME",
     {},
     "1|Ana;2|Bruno;3|Davi"},
    {"root_path_leaf_and_parent",
     "SELECT NOME, CONNECT_BY_ROOT NOME, SYS_CONNECT_BY_PATH(NOME, '/'), SYS_CONNECT_BY_PATH(CODIGO_FUNCIONARIO, '.'), "
     "CONNECT_BY_ISLEAF, PRIOR NOME FROM ALVOR_RH.EQUIPE START WITH CODIGO_FUNCIONARIO IN (2, 3) "
     "CONNECT BY PRIOR CODIGO_FUNCIONARIO = CODIGO_SUPERIOR ORDER SIBLINGS BY NOME",
     {},
     "Bruno|Bruno|/Bruno|.2|0|NULL;Davi|Bruno|/Bruno/Davi|.2.4|1|Bruno;Eva|Bruno|/Bruno/Eva|.2.5|1|Bruno;"
     "Carla|Carla|/Carla|.3|0|NULL;Fábio|Carla|/Carla/Fábio|.3.6|1|Carla"},
    {"join_in_where_comes_before_the_walk",
     "SELECT E.NOME, S.NOME FROM ALVOR_RH.EQUIPE E, ALVOR_RH.EQUIPE S WHERE E.CODIGO_SUPERIOR = S.CODIGO_FUNCIONARIO "
     "START WITH S.CODIGO_FUNCIONARIO = 1 CONNECT BY PRIOR E.CODIGO_FUNCIONARIO = E.CODIGO_SUPERIOR",
     {},
     "Carla|Ana;Fábio|Carla;Bruno|Ana;Eva|Bruno;Davi|Bruno"},
    {"grouped_by_level",
     "SELECT LEVEL, COUNT(*), MIN(CONNECT_BY_ROOT NOME) FROM ALVOR_RH.EQUIPE " FROM_ANA "GROUP BY LEVEL ORDER BY 1",
     {},
     "1|1|Ana;2|2|Ana;3|3|Ana"},
    {"walks_in_views_and_unions",
     "SELECT SUM(L), COUNT(*) FROM (SELECT LEVEL L FROM DUAL CONNECT BY LEVEL <= 3 UNION ALL SELECT LEVEL FROM DUAL "
     "CONNECT BY LEVEL <= 2)",
     {},
     "9|5"},
    {"level_generates_rows", "SELECT LEVEL, LEVEL * 10 FROM DUAL CONNECT BY LEVEL <= 4", {}, "1|10;2|20;3|30;4|40"},
    {"level_generates_days",
     "SELECT TO_CHAR(DATE '2024-01-30' + LEVEL - 1, 'DD/MM') FROM DUAL CONNECT BY LEVEL <= :N",
     {{"N", qint64(3)}},
     "30/01;31/01;01/02"},
    {"level_in_arithmetic_of_the_walk",
     "SELECT LEVEL, SYS_CONNECT_BY_PATH(LEVEL * 10, '/') FROM DUAL CONNECT BY LEVEL * 2 <= 6",
     {},
     "1|/10;2|/10/20;3|/10/20/30"},
    {"rownum_ends_the_walk",
     "SELECT ROWNUM, LEVEL FROM DUAL CONNECT BY ROWNUM <= 3 UNION ALL SELECT LEVEL, NULL FROM ALVOR_RH.EQUIPE "
     "START WITH CODIGO_SUPERIOR IS NULL CONNECT BY PRIOR CODIGO_FUNCIONARIO = CODIGO_SUPERIOR AND 4 > ROWNUM",
     {},
     "1|1;2|2;3|3;1|NULL;2|NULL;3|NULL"},
    {"rownum_compared_otherwise_in_connect_by", TEAM "CONNECT BY ROWNUM > 2", {}, "ORA-00933"},
    {"level_generates_many_rows", "SELECT COUNT(*), MAX(LEVEL) FROM DUAL CONNECT BY LEVEL <= 2000", {}, "2000|2000"},
    {"loop_on_prior_values",
     "SELECT LEVEL FROM DUAL CONNECT BY PRIOR DUMMY = DUMMY",
     {},
     "ORA-01436: CONNECT BY loop in user data"},
    {"nocycle_stops_before_the_loop", "SELECT LEVEL FROM DUAL CONNECT BY NOCYCLE PRIOR DUMMY = DUMMY", {}, "1"},
    {"prior_without_connect_by",
     "SELECT PRIOR NOME FROM ALVOR_RH.EQUIPE",
     {},
     "ORA-01788: CONNECT BY clause required in this query block (line 1, column 8)"},
    {"level_without_connect_by", "SELECT 1 FROM DUAL WHERE LEVEL = 1", {}, "ORA-01788"},
    {"prior_in_start_with",
     TEAM "START WITH PRIOR NOME = 'Ana' CONNECT BY PRIOR CODIGO_FUNCIONARIO = CODIGO_SUPERIOR",
     {},
     "ORA-00976"},
    {"root_in_connect_by", TEAM "CONNECT BY CONNECT_BY_ROOT NOME = 'Ana'", {}, "ORA-30007"},
    {"subquery_in_connect_by",
     TEAM "CONNECT BY PRIOR CODIGO_FUNCIONARIO = (SELECT 1 FROM DUAL)",
     {},
     "ORA-01473: cannot have subqueries in CONNECT BY clause"},
    {"path_separator_inside_a_value",
     "SELECT SYS_CONNECT_BY_PATH(NOME, 'a') FROM ALVOR_RH.EQUIPE " FROM_ANA,
     {},
     "ORA-30004: when using SYS_CONNECT_BY_PATH function, cannot have separator as part of column value (line 1, "
     "column 8)"},
    {"siblings_order_without_connect_by", "SELECT NOME FROM ALVOR_RH.EQUIPE ORDER SIBLINGS BY NOME", {}, "ORA-30929"},
    {"connect_without_by", TEAM "CONNECT PRIOR CODIGO_FUNCIONARIO = CODIGO_SUPERIOR", {}, "ORA-00905: missing keyword"},
};
// Loops, ROWNUM in DML, long expressions, LISTAGG overflow and error places follow as plain tests.
// They need several statements or computed SQL that a single table row cannot hold.
INSTANTIATE_TEST_SUITE_P(Hierarchies, Semantics, ::testing::ValuesIn(kHierarchies),
                         [](const auto& info) { return std::string(info.param.name); });

// Ana made Davi's subordinate closes a loop Ana, Bruno, Davi, Ana.
TEST(HierarchyLoops, RaiseOrAreCutWithNocycle) {
    // This fixture's data is changed by the UPDATE below, so it is private to this test and not
    // shared with the parameterized cases.
    OraFixture db;
    // A successful DML statement yields empty outcome text. ASSERT stops here, because the walks
    // below only loop if the update took effect.
    ASSERT_EQ(db.run("UPDATE ALVOR_RH.EQUIPE SET CODIGO_SUPERIOR = 4 WHERE CODIGO_FUNCIONARIO = 1").text, "");
    // %1 is filled by QString::arg with "" or "NOCYCLE". The same walk then runs with and without
    // cycle detection, and the two answers differ only by that keyword.
    const QString walk = TEAM
        "START WITH CODIGO_FUNCIONARIO = 1 CONNECT BY %1 PRIOR CODIGO_FUNCIONARIO = "
        "CODIGO_SUPERIOR ORDER SIBLINGS BY NOME";
    // Only the line and the word "column" are pinned, so the column number the engine reports for
    // the loop is not fixed by this check.
    expectAnswer(db.run(walk.arg("")), "ORA-01436: CONNECT BY loop in user data (line 1, column", "loop");
    // With NOCYCLE, the path 1, 2, 4 stops before 4's child 1, which is already on the path. Every
    // other row of the tree still appears, ordered by name at each level.
    expectAnswer(db.run(walk.arg("NOCYCLE")), "1|Ana;2|Bruno;3|Davi;3|Eva;2|Carla;3|Fábio", "nocycle");
    // At level 3, code 4 has ISCYCLE 1 because its only child is an ancestor. It also has ISLEAF
    // 1, since the cut child is never emitted.
    expectAnswer(
        db.run("SELECT NOME, CONNECT_BY_ISCYCLE, CONNECT_BY_ISLEAF FROM ALVOR_RH.EQUIPE WHERE LEVEL = 3 "
               "START WITH CODIGO_FUNCIONARIO = 1 CONNECT BY NOCYCLE PRIOR CODIGO_FUNCIONARIO = CODIGO_SUPERIOR "
               "ORDER SIBLINGS BY NOME"),
        "Davi|1|1;Eva|0|1;Fábio|0|1", "iscycle");
    // replace() swaps the select list in the walk without NOCYCLE. CONNECT_BY_ISCYCLE is then used
    // without NOCYCLE, which must raise ORA-30930 rather than loop.
    expectAnswer(db.run(walk.arg("").replace("LEVEL, NOME", "CONNECT_BY_ISCYCLE")), "ORA-30930",
                 "iscycle_needs_nocycle");
}
#undef TEAM
#undef FROM_ANA

// UPDATE and DELETE with ROWNUM change the first rows that pass the rest of
// the WHERE; the team has six people, five with a leader.
TEST(RownumInDml, ChangesOnlyTheFirstRows) {
    // A local case type, because each DML needs its own follow-up query to inspect what changed.
    const struct {
        const char* name;
        const char* dml;
        // A null check means the DML itself is expected to fail, and its own outcome is compared
        // with expected.
        const char* check;
        const char* expected;
    } cases[] = {
        {"delete_two", "DELETE FROM ALVOR_RH.EQUIPE WHERE ROWNUM <= 2", "SELECT COUNT(*) FROM ALVOR_RH.EQUIPE", "4"},
        {"delete_after_the_rest_of_where", "DELETE ALVOR_RH.EQUIPE E WHERE E.CODIGO_SUPERIOR = 2 AND ROWNUM < 2",
         "SELECT COUNT(*), SUM(CASE WHEN CODIGO_SUPERIOR = 2 THEN 1 ELSE 0 END) FROM ALVOR_RH.EQUIPE", "5|1"},
        {"delete_rownum_two_deletes_nothing", "DELETE FROM ALVOR_RH.EQUIPE WHERE ROWNUM = 2",
         "SELECT COUNT(*) FROM ALVOR_RH.EQUIPE", "6"},
        {"update_three", "UPDATE ALVOR_RH.EQUIPE SET NOME = 'X' WHERE 3 >= ROWNUM AND CODIGO_SUPERIOR IS NOT NULL",
         "SELECT COUNT(*), MIN(NOME) FROM ALVOR_RH.EQUIPE WHERE NOME = 'X' OR CODIGO_SUPERIOR IS NULL", "4|Ana"},
        {"rownum_assigned_refused", "UPDATE ALVOR_RH.EQUIPE SET CODIGO_SUPERIOR = ROWNUM", nullptr,
         "ORA-00933: SQL command not properly ended (line 1, column 46)"},
        {"rownum_greater_deletes_nothing", "DELETE FROM ALVOR_RH.EQUIPE WHERE ROWNUM > 1",
         "SELECT COUNT(*) FROM ALVOR_RH.EQUIPE", "6"},
    };
    // Each case gets a fresh fixture so that deletes and updates do not add up across cases. For
    // example, delete_two needs all six rows present to leave 4.
    for (const auto& c : cases) {
        OraFixture db;
        const Outcome changed = db.run(c.dml);
        // Refused statements such as `SET CODIGO_SUPERIOR = ROWNUM` are compared directly. ROWNUM
        // there begins at column 46, after the 45 characters before it.
        if (!c.check) {
            expectAnswer(changed, c.expected, c.name);
            continue;
        }
        // ASSERT returns from the whole test function, so a failed DML skips every case after it,
        // not just its own check.
        ASSERT_EQ(changed.text, "") << c.name;
        // For update_three, three of the five rows with a leader become 'X'. Counting those plus
        // the one row without a leader gives 4, and MIN(NOME) is the leader's name because it
        // sorts before 'X'.
        expectAnswer(db.run(c.check), c.expected, c.name);
    }
}

// A long flat chain of one operator is no nesting: it runs, and evaluates
// left to right as Oracle does; only real nesting meets the bound, and a
// statement too deep for the engine still fails with an ORA error.
QString repeated(const QString& term, const QString& separator, int count) {
    // Builds count copies of term joined by separator. repeated("1", " + ", 3) is "1 + 1 + 1". A
    // count of 1 gives the term alone, and a count of 0 gives the empty string.
    QStringList terms;
    for (int k = 0; k < count; ++k) terms << term;
    return terms.join(separator);
}

// The chains here are long, but each adds only one operator at a time, so any depth limit must
// count real parentheses and not the length of a chain.
TEST(LongExpressions, FlatChainsRunNestingIsBounded) {
    const struct {
        const char* name;
        QString sql;
        // An expected error prefix here works as elsewhere: the 60-level case pins the whole
        // message, while the 2000-level one pins it up to "column".
        const char* expected;
    } cases[] = {
        {"or", "SELECT COUNT(*) FROM DUAL WHERE " + repeated("1 = 0", " OR ", 499) + " OR DUMMY = 'X'", "1"},
        {"and", "SELECT COUNT(*) FROM DUAL WHERE " + repeated("DUMMY = 'X'", " AND ", 500), "1"},
        {"and_under_or", "SELECT COUNT(*) FROM DUAL WHERE " + repeated("1 = 1 AND 1 = 0", " OR ", 300), "0"},
        {"plus", "SELECT " + repeated("1", " + ", 1000) + " FROM DUAL", "1000"},
        {"times", "SELECT " + repeated("1", " * ", 500) + " * 2 FROM DUAL", "2"},
        {"concat", "SELECT LENGTH(" + repeated("'ab'", " || ", 500) + ") FROM DUAL", "1000"},
        {"concat_of_nulls_stays_null", "SELECT NVL(" + repeated("NULL", " || ", 300) + ", 'nulo') FROM DUAL", "nulo"},
        {"minus_and_plus_left_to_right", "SELECT 10 - 2 + 3 + 4 - 1 - 1, 10 - (2 + 3) - 1, 2 * 3 / 4 * 2 FROM DUAL",
         "13|4|3"},
        {"long_mixed_chain", "SELECT " + repeated("3 - 1", " + ", 300) + " FROM DUAL", "600"},
        {"deep_nesting_the_engine_refuses",
         "SELECT " + repeated("(1 +", " ", 60) + " 1" + QString(60, ')') + " FROM DUAL",
         "ORA-00900: invalid SQL statement: nested too deeply"},
        {"deep_nesting_refused_at_its_place", "SELECT " + QString(2000, '(') + "1" + QString(2000, ')') + " FROM DUAL",
         "ORA-00900: invalid SQL statement: nested too deeply (line 1, column"},
    };
    // One fixture serves every case because these statements only read data.
    OraFixture db;
    // Worked values: 300 disjuncts of "1 = 1 AND 1 = 0" are all false, giving 0. 300 copies of "3
    // - 1" summed give 600. "2 * 3 / 4 * 2" read left to right is 6 / 4 * 2 = 3, while grouping
    // from the right would give 0.75.
    for (const auto& c : cases) expectAnswer(db.run(c.sql), c.expected, c.name);
}

// LISTAGG past Oracle's 4,000 bytes: ORA-01489, or with ON OVERFLOW
// TRUNCATE the values that fit, the indicator and how many were left out.
TEST(ListaggOverflow, TruncatesOrRaisesAsOracle) {
    // The 1,000 inserted rows stay in this fixture for every LISTAGG query below.
    OraFixture db;
    // Values 1000 through 1999 are 4 bytes each. Joined by 999 commas they make 4,999 bytes, past
    // the 4,000-byte limit.
    for (int k = 1000; k < 2000; ++k)  // 1,000 values of 4 bytes: 4,999 bytes joined by ','
        ASSERT_EQ(db.run(QString("INSERT INTO ALVOR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (7, %1)").arg(k)).text, "");
    // %1 receives the ON OVERFLOW clause, or nothing, so every variant aggregates the same rows in
    // the same order.
    const QString listagg =
        "SELECT LISTAGG(NUMERO, ','%1) WITHIN GROUP (ORDER BY NUMERO) FROM ALVOR.CLAUSULA_IN WHERE CHAVE = 7";

    // The default indicator "..." with a count is appended after the values that fit.
    const QString counted = db.run(listagg.arg(" ON OVERFLOW TRUNCATE")).text;
    EXPECT_TRUE(counted.startsWith("1000,1001,")) << counted.left(20).toStdString();
    // 798 values, 1000 to 1797, fit before the indicator, so 1000 - 798 = 202 are left out and
    // counted.
    EXPECT_TRUE(counted.endsWith(",1797,...(202)")) << counted.right(20).toStdString();
    // 798 values of 4 bytes take 3,192 bytes. Add 798 commas (797 between values and one before
    // the indicator) and the 8 characters of "...(202)", and the length is 3,998.
    EXPECT_EQ(counted.size(), 3998);
    // Writing '...' WITH COUNT explicitly must give exactly the default truncated text.
    EXPECT_EQ(db.run(listagg.arg(" ON OVERFLOW TRUNCATE '...' WITH COUNT")).text, counted);

    // WITHOUT COUNT drops the "(202)" suffix and keeps the custom indicator after the last comma.
    const QString uncounted = db.run(listagg.arg(" ON OVERFLOW TRUNCATE '[mais]' WITHOUT COUNT")).text;
    EXPECT_TRUE(uncounted.endsWith(",1797,[mais]")) << uncounted.right(20).toStdString();
    // The limit is in bytes, so the check measures the UTF-8 encoding rather than the QString's
    // length in characters.
    EXPECT_LE(uncounted.toUtf8().size(), 4000);

    // Without an ON OVERFLOW clause, and with ON OVERFLOW ERROR, the overflow raises ORA-01489.
    EXPECT_TRUE(db.run(listagg.arg("")).text.startsWith("ORA-01489: result of string concatenation is too long"));
    EXPECT_TRUE(db.run(listagg.arg(" ON OVERFLOW ERROR")).text.startsWith("ORA-01489"));
    // Three values fit easily, so TRUNCATE adds no indicator. The ', ' separator and descending
    // order appear as written.
    EXPECT_EQ(db.run("SELECT LISTAGG(NUMERO, ', ' ON OVERFLOW TRUNCATE) WITHIN GROUP (ORDER BY NUMERO DESC) FROM "
                     "ALVOR.CLAUSULA_IN "
                     "WHERE CHAVE = 7 AND NUMERO < 1003")
                  .text,
              "1002, 1001, 1000");
    // ON OVERFLOW belongs only to LISTAGG. Inside MAX it is a syntax error, ORA-00907.
    EXPECT_TRUE(db.run("SELECT MAX(NUMERO ON OVERFLOW TRUNCATE) FROM ALVOR.CLAUSULA_IN").text.startsWith("ORA-00907"));
}

// The place of an error is data beside its code, for a caller to point at:
// the translator's own errors carry it, and the runtime's come back with it
// from the text the engine hands over.
TEST(OraErrorPlace, KeptBesideTheCode) {
    // The translator and the session's NLS settings are reached through the fixture, so the error
    // can be caught as a thrown OraError rather than as outcome text.
    OraFixture db;
    try {
        db.translator->translate("SELECT 1\n  FROM DUAL\n WHERE NADA = 1", db.context.nls, {});
        // Reached only if translate() returns normally, which would mean the unknown column was
        // accepted.
        ADD_FAILURE() << "an unknown column was translated";
    } catch (const alvor::oradb::OraError& e) {
        // code() is the bare number, 904, while the message keeps the zero-padded "ORA-00904"
        // form.
        EXPECT_EQ(e.code(), 904);
        // ASSERT here keeps the position checks below from dereferencing an empty position.
        ASSERT_TRUE(e.position());
        EXPECT_EQ(e.position()->line, 3);
        EXPECT_EQ(e.position()->column, 8);
        EXPECT_EQ(e.message().toStdString(), "ORA-00904: \"NADA\": invalid identifier (line 3, column 8)");
    }

    const QString raised = db.run("SELECT 1\n  FROM DUAL WHERE 1 / 0 = 2").text;
    ASSERT_EQ(raised.toStdString(), "ORA-01476: divisor is equal to zero (line 2, column 21)");
    // fromMessage parses a message text back into an error. It is tested for truth and
    // dereferenced, so a text it cannot parse gives an empty result.
    const auto error = alvor::oradb::OraError::fromMessage(raised);
    ASSERT_TRUE(error && error->position());
    EXPECT_EQ(error->code(), 1476);
    EXPECT_EQ(error->position()->line, 2);
    EXPECT_EQ(error->position()->column, 21);
    // Parsing and then rebuilding the message gives back the same text.
    EXPECT_EQ(error->message(), raised);
    // at() yields an error placed elsewhere, and its message is rewritten with the new line and
    // column.
    EXPECT_EQ(error->at({5, 1}).message().toStdString(), "ORA-01476: divisor is equal to zero (line 5, column 1)");

    // A message without a place still parses. Its position is empty and its message stays
    // unchanged.
    const auto unplaced = alvor::oradb::OraError::fromMessage("ORA-01722: invalid number");
    ASSERT_TRUE(unplaced);
    EXPECT_FALSE(unplaced->position());
    EXPECT_EQ(unplaced->message().toStdString(), "ORA-01722: invalid number");
}

}  // namespace
