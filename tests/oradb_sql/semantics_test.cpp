// Oracle semantics the compiler keeps, as data: each case is Oracle text in
// and the rows (values "|", rows ";") or the ORA error out, run against the
// fixture's SQLite database. Every case fails if its rule is dropped.
#include <gtest/gtest.h>

#include "oradb_fixture.h"

using namespace oradb_test;

namespace {

struct Case {
    const char* name;
    const char* sql;
    std::vector<Param> params;
    const char* expected;  // rows, or the beginning of the error message
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class Semantics : public ::testing::TestWithParam<Case> {};

// The rows, or an error message that begins as expected.
void expectAnswer(const Outcome& out, const char* expected, const char* name)
{
    const QString wanted = QString::fromUtf8(expected);
    if (wanted.startsWith("ORA-"))
        EXPECT_TRUE(out.text.startsWith(wanted)) << name << ": " << out.text.toStdString();
    else
        EXPECT_EQ(out.text.toStdString(), wanted.toStdString()) << name;
}

TEST_P(Semantics, GivesOracleAnswer)
{
    OraFixture db;
    const Case& c = GetParam();
    expectAnswer(db.run(QString::fromUtf8(c.sql), c.params), c.expected, c.name);
}

const Case kOuterJoins[] = {
    {"chain_of_optional_tables",
     "SELECT P.SEQUENCIAL_PEDIDO, BO.ID_BOLETIM_OCORRENCIA_DEV, NE.VALOR_TOTAL "
     "FROM ALVOR_VEN.PEDIDO P, ALVOR_VEN.BOLETIM_OCORRENCIA_DEV BO, ALVOR_MAT.NOTA_ENTRADA NE "
     "WHERE BO.SEQUENCIAL_PEDIDO(+) = P.SEQUENCIAL_PEDIDO AND BO.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA(+) "
     "ORDER BY 1, 2",
     {}, "100|1|20;100|2|NULL;101|3|30;102|NULL|NULL;103|NULL|NULL"},
    {"unmarked_condition_on_optional_table_stays_a_filter",
     "SELECT NS.SEQUENCIAL_NOTA_SAIDA, RA.ID_ROMANEIO_ACERTO_PASTA FROM ALVOR_MAT.NOTA_SAIDA NS, ALVOR_VEN.ROMANEIO RO, "
     "ALVOR_VEN.ROMANEIO_ACERTO_PASTA RA WHERE NS.SEQUENCIAL_ROMANEIO = RO.SEQUENCIAL_ROMANEIO "
     "AND RA.SEQUENCIAL_NOTA_SAIDA(+)   = NS.SEQUENCIAL_NOTA_SAIDA "
     "AND NVL(RA.SEQUENCIAL_ROMANEIO, RO.SEQUENCIAL_ROMANEIO) = RO.SEQUENCIAL_ROMANEIO ORDER BY 1",
     {}, "1000|1;1002|NULL;1003|NULL"},
    {"marked_constant_restricts_the_join_not_the_rows",
     "SELECT NS.SEQUENCIAL_NOTA_SAIDA, RA.ID_ROMANEIO_ACERTO_PASTA FROM ALVOR_MAT.NOTA_SAIDA NS, ALVOR_VEN.ROMANEIO_ACERTO_PASTA RA "
     "WHERE RA.SEQUENCIAL_NOTA_SAIDA(+) = NS.SEQUENCIAL_NOTA_SAIDA AND RA.SEQUENCIAL_ROMANEIO(+) = 10 ORDER BY 1",
     {}, "1000|1;1001|NULL;1002|NULL;1003|NULL"},
    {"marks_on_the_right_and_concatenation_of_missing_carrier",
     "SELECT RO.SEQUENCIAL_ROMANEIO, T.SEQUENCIAL_TRANSPORTADORA || ' - ' || T.RAZAO_SOCIAL TRANSPORTADORA, MOTORISTA.NOME "
     "FROM ALVOR_VEN.ROMANEIO RO, ALVOR_RH.FUNCIONARIO MOTORISTA, ALVOR_VEN.TRANSPORTADORA T "
     "WHERE RO.CODIGO_MOTORISTA          = MOTORISTA.CODIGO_FUNCIONARIO(+) "
     "AND RO.SEQUENCIAL_TRANSPORTADORA = T.SEQUENCIAL_TRANSPORTADORA(+) ORDER BY RO.SEQUENCIAL_ROMANEIO",
     {}, "10|5 - Trans Ltda|José;11| - |NULL;12| - |José"},
    {"mark_inside_or_is_refused",
     "SELECT 1 FROM ALVOR_VEN.PEDIDO P, ALVOR_VEN.ROMANEIO RO WHERE P.SEQUENCIAL_ROMANEIO = RO.SEQUENCIAL_ROMANEIO(+) OR 1 = 1",
     {}, "ORA-01719"},
    {"mark_on_two_tables_is_refused",
     "SELECT 1 FROM ALVOR_VEN.PEDIDO P, ALVOR_VEN.ROMANEIO RO WHERE P.SEQUENCIAL_ROMANEIO(+) = RO.SEQUENCIAL_ROMANEIO(+)",
     {}, "ORA-01468"},
};
INSTANTIATE_TEST_SUITE_P(OuterJoins, Semantics, ::testing::ValuesIn(kOuterJoins),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kNullsAndText[] = {
    {"empty_string_is_null", "SELECT NVL('', 'vazio'), COUNT(*) FROM ALVOR_VEN.ROMANEIO WHERE OBSERVACOES <> ''", {}, "vazio|0"},
    {"concatenation_skips_nulls", "SELECT 'A' || NULL || '' || 'B', NVL(NULL || '', 'nulo') FROM DUAL", {}, "AB|nulo"},
    {"concatenation_writes_numbers_with_nls_decimal", "SELECT 1.5 || '/' || 0.5 || '/' || (0.1 + 0.2) FROM DUAL", {}, "1,5/,5/,3"},
    {"decode_matches_null_with_null",
     "SELECT DECODE(RO.DATA_FINANCEIRO, NULL, 0, 1), DECODE(RO.OBSERVACOES, 'ção', 'x') FROM ALVOR_VEN.ROMANEIO RO ORDER BY RO.SEQUENCIAL_ROMANEIO",
     {}, "1|NULL;0|NULL;1|x"},
    {"nvl_and_case", "SELECT NVL(CODIGO_MOTORISTA, -1), CASE WHEN VALOR_FRETE > 50 THEN 'alto' WHEN VALOR_FRETE > 0 THEN 'baixo' ELSE 'zero' END FROM ALVOR_VEN.ROMANEIO ORDER BY 1, 2",
     {}, "-1|zero;7|alto;7|baixo"},
    {"like_is_case_sensitive", "SELECT COUNT(*) FROM ALVOR_VEN.ROMANEIO WHERE OBSERVACOES LIKE 'rota%' UNION ALL SELECT COUNT(*) FROM ALVOR_VEN.ROMANEIO WHERE OBSERVACOES LIKE 'Rota_n%'",
     {}, "0;1"},
    {"upper_lower_know_accents", "SELECT UPPER('ção'), LOWER('ÇÃO É'), UPPER(OBSERVACOES) FROM ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 12", {}, "ÇÃO|ção é|ÇÃO"},
    {"substr_trim_and_friends", "SELECT SUBSTR('Rota norte', 1, 4), SUBSTR('abc', -2), NVL(SUBSTR('abc', 5), 'nulo'), NVL(TRIM('   '), 'vazio'), TRIM('  x y  '), LENGTH('ção') FROM DUAL",
     {}, "Rota|bc|nulo|vazio|x y|3"},
    {"nulls_sort_last_ascending", "SELECT OBSERVACOES FROM ALVOR_VEN.ROMANEIO ORDER BY OBSERVACOES", {}, "Rota norte;ção;NULL"},
    {"nulls_sort_first_descending", "SELECT OBSERVACOES FROM ALVOR_VEN.ROMANEIO ORDER BY OBSERVACOES DESC", {}, "NULL;ção;Rota norte"},
    {"quoted_identifiers_keep_case_and_accents", "SELECT \"Código\" FROM (SELECT SEQUENCIAL_ROMANEIO \"Código\" FROM ALVOR_VEN.ROMANEIO) WHERE \"Código\" = 11", {}, "11"},
    {"unquoted_name_does_not_match_quoted_alias", "SELECT Código FROM (SELECT SEQUENCIAL_ROMANEIO \"Código\" FROM ALVOR_VEN.ROMANEIO)", {}, "ORA-00904: \"CÓDIGO\": invalid identifier (line 1, column 8)"},
};
INSTANTIATE_TEST_SUITE_P(NullsAndText, Semantics, ::testing::ValuesIn(kNullsAndText),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kNumbersAndDates[] = {
    {"division_is_exact", "SELECT 7/2, 4/2, -7/2 FROM DUAL", {}, "3.5|2|-3.5"},
    {"division_by_zero", "SELECT 1/0 FROM DUAL", {}, "ORA-01476: divisor is equal to zero"},
    {"text_compared_with_number_converts", "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :S", {{"S", QString(" 10 ")}}, "10"},
    {"text_that_is_no_number_raises", "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :S", {{"S", QString("1O")}}, "ORA-01722: invalid number"},
    {"text_column_compared_with_number", "SELECT COUNT(*) FROM DUAL WHERE '007' = 7 AND '1,5' = 1.5", {}, "1"},
    {"trunc_of_date_compares_whole_days", "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE TRUNC(DATA) BETWEEN :I AND :F",
     {{"I", Date{2024, 1, 10}}, {"F", Date{2024, 1, 10}}}, "10"},
    {"date_text_literals_compare_under_nls", "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE TRUNC(DATA) BETWEEN '10/01/2024' AND '20/01/2024' ORDER BY 1",
     {}, "10;11"},
    {"date_plus_minus_days", "SELECT DATA_FINANCEIRO - 1, DATA_FINANCEIRO + 0.5, DATA_FINANCEIRO - TRUNC(DATA) FROM ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 12",
     {}, "2024-02-02|2024-02-03 12:00:00|2"},
    {"date_plus_date_refused", "SELECT DATA + DATA FROM ALVOR_VEN.ROMANEIO", {}, "ORA-00975"},
    {"date_compared_with_number_refused", "SELECT 1 FROM ALVOR_VEN.ROMANEIO WHERE DATA = 5", {}, "ORA-00932"},
    {"to_char_number_models",
     "SELECT TO_CHAR(5,'09'), TO_CHAR(100,'09'), TO_CHAR(5,'FM990D00'), TO_CHAR(1234.5,'999G999D99'), TO_CHAR(-1234.5,'999G999D99'), "
     "TO_CHAR(0.5,'990D00'), TO_CHAR(0,'999'), TO_CHAR(2.675,'FM0D00'), TO_CHAR(0.1 + 0.2), TO_CHAR(-0.001,'FM990D00') FROM DUAL",
     {}, " 05|###|5,00|   1.234,50|  -1.234,50|   0,50|   0|2,68|,3|0,00"},
    {"to_char_date_models", "SELECT TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI:SS'), TO_CHAR(DATA), TO_CHAR(DATA, 'FMDD \"de\" Month YYYY') FROM ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 10",
     {}, "10/01/2024 08:30:00|10/01/2024|10 de Janeiro 2024"},
    {"to_date_and_to_number_models",
     "SELECT TO_CHAR(TO_DATE('31/01/2024 13:45:10', 'DD/MM/YYYY HH24:MI:SS'), 'YYYY-MM-DD HH24:MI:SS'), TO_NUMBER('1.234,5', '999G999D99'), TO_NUMBER('1,5') + 1 FROM DUAL",
     {}, "2024-01-31 13:45:10|1234.5|2.5"},
    {"to_date_day_out_of_range", "SELECT TO_DATE('32/01/2024', 'DD/MM/YYYY') FROM DUAL", {}, "ORA-01847"},
    {"to_date_letters_for_digits", "SELECT TO_DATE('aa/01/2024', 'DD/MM/YYYY') FROM DUAL", {}, "ORA-01858"},
    {"to_date_text_left_over", "SELECT TO_DATE('31/01/2024 x', 'DD/MM/YYYY') FROM DUAL", {}, "ORA-01830"},
    {"to_number_refuses_other_decimal_point", "SELECT TO_NUMBER('1.5') FROM DUAL", {}, "ORA-01722"},
    {"aggregates_group_by_having",
     "SELECT CODIGO_EMPRESA, COUNT(*), SUM(VALOR_FRETE), MAX(DATA), MIN(OBSERVACOES) FROM ALVOR_VEN.ROMANEIO GROUP BY CODIGO_EMPRESA HAVING COUNT(*) >= 1 ORDER BY CODIGO_EMPRESA",
     {}, "1|2|100.5|2024-01-20|Rota norte;2|1|10|2024-02-01|ção"},
    {"listagg_orders_within_group", "SELECT LISTAGG(K.SEQUENCIAL_ROMANEIO, ', ') WITHIN GROUP (ORDER BY K.SEQUENCIAL_ROMANEIO DESC) FROM ALVOR_VEN.ROMANEIO K", {}, "12, 11, 10"},
    {"group_by_constant_is_not_a_position", "SELECT COUNT(*) FROM ALVOR_VEN.ROMANEIO GROUP BY 1", {}, "3"},
    {"window_sum_over_all_rows", "SELECT SEQUENCIAL_ROMANEIO, SUM(VALOR_FRETE) OVER() FROM ALVOR_VEN.ROMANEIO ORDER BY 1", {}, "10|110.5;11|110.5;12|110.5"},
    {"distinct_and_union_all", "SELECT DISTINCT CODIGO_EMPRESA FROM ALVOR_VEN.ROMANEIO UNION ALL SELECT 1 FROM DUAL ORDER BY 1", {}, "1;1;2"},
    {"exists_in_subquery_between_is_null",
     "SELECT R.SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO R WHERE EXISTS (SELECT 1 FROM ALVOR_MAT.NOTA_SAIDA N WHERE N.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO AND N.VALOR_TOTAL BETWEEN 10 AND 100) "
     "AND R.SEQUENCIAL_ROMANEIO IN (SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.PEDIDO) AND R.OBSERVACOES IS NOT NULL",
     {}, "12"},
    {"scalar_subquery_correlated", "SELECT R.SEQUENCIAL_ROMANEIO, (SELECT COUNT(*) FROM ALVOR_VEN.PEDIDO P WHERE P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO) FROM ALVOR_VEN.ROMANEIO R ORDER BY 1",
     {}, "10|2;11|1;12|1"},
    {"sysdate_user_dual", "SELECT TRUNC(SYSDATE) - TRUNC(SYSDATE), USER, TRIM(USER), DUMMY FROM DUAL", {}, "0|ALVOR|ALVOR|X"},
    {"rowid_through_inline_view", "SELECT * FROM (SELECT ROWID, RAZAO_SOCIAL FROM ALVOR_FIS.EMPRESA) WHERE RAZAO_SOCIAL = 'Carnes Sul'", {}, "2|Carnes Sul"},
    {"named_and_numbered_params_repeat", "SELECT :1 || '!' MENSAGEM, :X + :X FROM DUAL", {{"1", QString("oi")}, {"X", qint64(2)}}, "oi!|4"},
    {"comments_anywhere", "SELECT /*PRG # 8658*/ 1 -- fim de linha\n /* outro */ FROM /*x*/ DUAL -- fim", {}, "1"},
};
INSTANTIATE_TEST_SUITE_P(NumbersAndDates, Semantics, ::testing::ValuesIn(kNumbersAndDates),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kErrors[] = {
    {"unknown_column_with_place", "SELECT\n  V.X FROM ALVOR_VEN.ROMANEIO V", {}, "ORA-00904: \"V\".\"X\": invalid identifier (line 2, column 3)"},
    {"unknown_table", "SELECT 1 FROM ALVOR_VEN.NAO_EXISTE", {}, "ORA-00942: table or view does not exist (line 1, column 15)"},
    {"ambiguous_column", "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO, ALVOR_VEN.PEDIDO", {}, "ORA-00918"},
    {"not_a_group_by_expression", "SELECT CODIGO_EMPRESA, DATA, COUNT(*) FROM ALVOR_VEN.ROMANEIO GROUP BY CODIGO_EMPRESA", {}, "ORA-00979"},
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
    {"undeclared_procedure_in_block", "BEGIN ALVOR.NAO_EXISTE; END;", {}, "ORA-06550: PLS-00201: identifier 'ALVOR.NAO_EXISTE' must be declared (line 1, column 7)"},
    {"union_of_different_widths", "SELECT 1, 2 FROM DUAL UNION ALL SELECT 1 FROM DUAL", {}, "ORA-01789"},
    {"insert_without_values", "INSERT INTO ALVOR.CLAUSULA_IN (CHAVE)\n  1", {}, "ORA-00926: missing VALUES keyword (line 2, column 3)"},
    {"inconsistent_types_name_both", "SELECT 1 FROM ALVOR_VEN.ROMANEIO WHERE DATA = 5", {}, "ORA-00932: inconsistent datatypes: expected DATE got NUMBER"},
};
INSTANTIATE_TEST_SUITE_P(Errors, Semantics, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kQueryForms[] = {
    {"fetch_first_after_order", "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO ORDER BY 1 DESC FETCH FIRST 2 ROWS ONLY", {}, "12;11"},
    {"offset_then_fetch_next", "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO ORDER BY 1 OFFSET 1 ROWS FETCH NEXT 1 ROW ONLY", {}, "11"},
    {"offset_alone", "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO ORDER BY 1 OFFSET 2 ROWS", {}, "12"},
    {"fetch_count_takes_its_whole_part",
     "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO ORDER BY 1 FETCH FIRST :N ROWS ONLY", {{"N", 1.9}}, "10"},
    {"fetch_negative_count_gives_no_rows", "SELECT 1 FROM DUAL FETCH FIRST -1 ROWS ONLY", {}, ""},
    {"fetch_in_inline_view", "SELECT COUNT(*) FROM (SELECT 1 FROM ALVOR_VEN.ROMANEIO FETCH FIRST 2 ROWS ONLY)", {}, "2"},
    {"fetch_with_ties_refused", "SELECT 1 FROM DUAL FETCH FIRST 1 ROWS WITH TIES", {}, "ORA-00905"},
    {"with_named_query",
     "WITH R AS (SELECT SEQUENCIAL_ROMANEIO S, CODIGO_EMPRESA E FROM ALVOR_VEN.ROMANEIO) SELECT E, COUNT(*) FROM R GROUP BY E ORDER BY E",
     {}, "1|2;2|1"},
    {"with_second_reads_first",
     "WITH A AS (SELECT SEQUENCIAL_ROMANEIO S FROM ALVOR_VEN.ROMANEIO), B AS (SELECT S FROM A WHERE S > 10) SELECT COUNT(*), MIN(B.S) FROM B",
     {}, "2|11"},
    {"with_column_list", "WITH T (N, M) AS (SELECT 1, 2 FROM DUAL) SELECT N + M FROM T", {}, "3"},
    {"with_in_scalar_subquery", "SELECT (WITH X AS (SELECT 5 V FROM DUAL) SELECT V FROM X) FROM DUAL", {}, "5"},
    {"recursive_with", "WITH T (N) AS (SELECT 1 FROM DUAL UNION ALL SELECT N + 1 FROM T WHERE N < 5) SELECT SUM(N), COUNT(*) FROM T", {}, "15|5"},
    {"recursive_with_dates",
     "WITH D (DIA) AS (SELECT DATA FROM ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 10 UNION ALL SELECT DIA + 1 FROM D WHERE DIA < "
     "(SELECT DATA FROM ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 10) + 2) SELECT TO_CHAR(DIA, 'DD/MM') FROM D ORDER BY DIA",
     {}, "10/01;11/01;12/01"},
    {"recursive_with_needs_column_list", "WITH T AS (SELECT 1 N FROM DUAL UNION ALL SELECT N + 1 FROM T WHERE N < 3) SELECT * FROM T", {},
     "ORA-32039"},
    {"with_column_list_of_other_width", "WITH T (A, B) AS (SELECT 1 FROM DUAL) SELECT * FROM T", {}, "ORA-32038"},
    {"rownum_in_select_list", "SELECT ROWNUM, SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO > 10", {}, "1|11;2|12"},
    {"rownum_numbers_rows_of_an_ordered_view",
     "SELECT SEQUENCIAL_ROMANEIO, ROWNUM FROM (SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO ORDER BY 1 DESC)", {}, "12|1;11|2;10|3"},
    {"top_n_of_an_ordered_view",
     "SELECT * FROM (SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO ORDER BY VALOR_FRETE DESC) WHERE ROWNUM <= 2", {}, "10;12"},
    {"rownum_limits_before_order_by", "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE ROWNUM < 3 ORDER BY 1 DESC", {}, "11;10"},
    {"rownum_counts_after_the_rest_of_where",
     "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE 1 >= ROWNUM AND SEQUENCIAL_ROMANEIO > 10", {}, "11"},
    {"rownum_equal_two_gives_no_rows", "SELECT SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO WHERE ROWNUM = 2", {}, ""},
    {"rownum_other_comparison_refused", "SELECT 1 FROM ALVOR_VEN.ROMANEIO WHERE ROWNUM > 1", {}, "ORA-00933: SQL command not properly ended (line 1, column 40)"},
    {"connect_by_refused_at_its_place", "SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 3", {}, "ORA-00933: SQL command not properly ended (line 1, column 24)"},
};
INSTANTIATE_TEST_SUITE_P(QueryForms, Semantics, ::testing::ValuesIn(kQueryForms),
                         [](const auto& info) { return std::string(info.param.name); });

// A long flat chain of one operator is no nesting: it runs, and evaluates
// left to right as Oracle does; only real nesting meets the bound, and a
// statement too deep for the engine still fails with an ORA error.
QString repeated(const QString& term, const QString& separator, int count)
{
    QStringList terms;
    for (int k = 0; k < count; ++k)
        terms << term;
    return terms.join(separator);
}

TEST(LongExpressions, FlatChainsRunNestingIsBounded)
{
    const struct {
        const char* name;
        QString sql;
        const char* expected;
    } cases[] = {
        {"or", "SELECT COUNT(*) FROM DUAL WHERE " + repeated("1 = 0", " OR ", 499) + " OR DUMMY = 'X'", "1"},
        {"and", "SELECT COUNT(*) FROM DUAL WHERE " + repeated("DUMMY = 'X'", " AND ", 500), "1"},
        {"and_under_or", "SELECT COUNT(*) FROM DUAL WHERE " + repeated("1 = 1 AND 1 = 0", " OR ", 300), "0"},
        {"plus", "SELECT " + repeated("1", " + ", 1000) + " FROM DUAL", "1000"},
        {"times", "SELECT " + repeated("1", " * ", 500) + " * 2 FROM DUAL", "2"},
        {"concat", "SELECT LENGTH(" + repeated("'ab'", " || ", 500) + ") FROM DUAL", "1000"},
        {"concat_of_nulls_stays_null", "SELECT NVL(" + repeated("NULL", " || ", 300) + ", 'nulo') FROM DUAL", "nulo"},
        {"minus_and_plus_left_to_right", "SELECT 10 - 2 + 3 + 4 - 1 - 1, 10 - (2 + 3) - 1, 2 * 3 / 4 * 2 FROM DUAL", "13|4|3"},
        {"long_mixed_chain", "SELECT " + repeated("3 - 1", " + ", 300) + " FROM DUAL", "600"},
        {"deep_nesting_the_engine_refuses", "SELECT " + repeated("(1 +", " ", 60) + " 1" + QString(60, ')') + " FROM DUAL",
         "ORA-00900: invalid SQL statement: nested too deeply"},
        {"deep_nesting_refused_at_its_place", "SELECT " + QString(2000, '(') + "1" + QString(2000, ')') + " FROM DUAL",
         "ORA-00900: invalid SQL statement: nested too deeply (line 1, column"},
    };
    OraFixture db;
    for (const auto& c : cases)
        expectAnswer(db.run(c.sql), c.expected, c.name);
}

// LISTAGG past Oracle's 4,000 bytes: ORA-01489, or with ON OVERFLOW
// TRUNCATE the values that fit, the indicator and how many were left out.
TEST(ListaggOverflow, TruncatesOrRaisesAsOracle)
{
    OraFixture db;
    for (int k = 1000; k < 2000; ++k)  // 1,000 values of 4 bytes: 4,999 bytes joined by ','
        ASSERT_EQ(db.run(QString("INSERT INTO ALVOR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (7, %1)").arg(k)).text, "");
    const QString listagg = "SELECT LISTAGG(NUMERO, ','%1) WITHIN GROUP (ORDER BY NUMERO) FROM ALVOR.CLAUSULA_IN WHERE CHAVE = 7";

    const QString counted = db.run(listagg.arg(" ON OVERFLOW TRUNCATE")).text;
    EXPECT_TRUE(counted.startsWith("1000,1001,")) << counted.left(20).toStdString();
    EXPECT_TRUE(counted.endsWith(",1797,...(202)")) << counted.right(20).toStdString();
    EXPECT_EQ(counted.size(), 3998);
    EXPECT_EQ(db.run(listagg.arg(" ON OVERFLOW TRUNCATE '...' WITH COUNT")).text, counted);

    const QString uncounted = db.run(listagg.arg(" ON OVERFLOW TRUNCATE '[mais]' WITHOUT COUNT")).text;
    EXPECT_TRUE(uncounted.endsWith(",1797,[mais]")) << uncounted.right(20).toStdString();
    EXPECT_LE(uncounted.toUtf8().size(), 4000);

    EXPECT_TRUE(db.run(listagg.arg("")).text.startsWith("ORA-01489: result of string concatenation is too long"));
    EXPECT_TRUE(db.run(listagg.arg(" ON OVERFLOW ERROR")).text.startsWith("ORA-01489"));
    EXPECT_EQ(db.run("SELECT LISTAGG(NUMERO, ', ' ON OVERFLOW TRUNCATE) WITHIN GROUP (ORDER BY NUMERO DESC) FROM ALVOR.CLAUSULA_IN "
                     "WHERE CHAVE = 7 AND NUMERO < 1003").text, "1002, 1001, 1000");
    EXPECT_TRUE(db.run("SELECT MAX(NUMERO ON OVERFLOW TRUNCATE) FROM ALVOR.CLAUSULA_IN").text.startsWith("ORA-00907"));
}

}  // namespace
