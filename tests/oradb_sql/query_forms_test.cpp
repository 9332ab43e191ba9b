// Query forms of the dialect beyond the ERP's own statements: joins by
// named columns, alternative quoting, row limits with ties and percentages,
// analytic options, grouping sets, KEEP, PIVOT and UNPIVOT; and chains of
// any length compiled in time proportional to their length. Each case is
// Oracle text in and Oracle's rows (values "|", rows ";") or error out.
#include <gtest/gtest.h>

#include "oradb_fixture.h"

using namespace oradb_test;
using namespace alvor::oradb;

namespace {

// One parameterised case of this suite: a name, the Oracle text, and the answer expected from a
// fresh FormsFixture.
struct Case {
    const char* name;
    const char* sql;
    const char* expected;  // rows, or the beginning of the error message
};

// Failure reports name the case instead of printing the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// The fixture's catalogue with two small tables of the reference examples:
// employees with a department, salary and commission, and departments.
class FormsFixture : public OraFixture {
public:
    // The base constructor has already created the schema from the catalogue, so these two tables
    // are added to the catalogue and also created here by hand.
    FormsFixture() {
        auto num = [](const char* n) { return CatalogColumn{n, SqlType::Number, false}; };
        auto txt = [](const char* n) { return CatalogColumn{n, SqlType::Varchar, false}; };
        catalog.addTable({"ALVOR",
                          "EMP",
                          {num("EMPNO"), txt("ENAME"), txt("JOB"), num("DEPTNO"), num("SAL"), num("COMM")},
                          "ALVOR.EMP",
                          false});
        catalog.addTable({"ALVOR", "DEPT", {num("DEPTNO"), txt("DNAME")}, "ALVOR.DEPT", false});
        // The declared types follow sqlType: NUMERIC for numbers and TEXT for texts. The names are
        // quoted the same way createSchema quotes them.
        execute("CREATE TABLE \"ALVOR.EMP\" (\"EMPNO\" NUMERIC, \"ENAME\" TEXT, \"JOB\" TEXT, \"DEPTNO\" NUMERIC, "
                "\"SAL\" NUMERIC, \"COMM\" NUMERIC)");
        execute("CREATE TABLE \"ALVOR.DEPT\" (\"DEPTNO\" NUMERIC, \"DNAME\" TEXT)");
        // Worked sums used below: department 10 earns 5000 + 2450 + 1300 = 8750, 20 earns 2975 +
        // 3000 + 3000 + 800 = 9775, and 30 earns 7900, for 26425 in all. Only 9, 10 and 12 have a
        // commission (300, 500, 1400). Department 40 has no employees.
        execute("INSERT INTO \"ALVOR.EMP\" VALUES "
                "(1, 'KING', 'PRES', 10, 5000, NULL), (2, 'CLARK', 'MGR', 10, 2450, NULL), "
                "(3, 'MILLER', 'CLERK', 10, 1300, NULL), (4, 'JONES', 'MGR', 20, 2975, NULL), "
                "(5, 'SCOTT', 'ANALYST', 20, 3000, NULL), (6, 'FORD', 'ANALYST', 20, 3000, NULL), "
                "(7, 'SMITH', 'CLERK', 20, 800, NULL), (8, 'BLAKE', 'MGR', 30, 2850, NULL), "
                "(9, 'ALLEN', 'SALES', 30, 1600, 300), (10, 'WARD', 'SALES', 30, 1250, 500), "
                "(11, 'JAMES', 'CLERK', 30, 950, NULL), (12, 'MARTIN', 'SALES', 30, 1250, 1400)");
        execute("INSERT INTO \"ALVOR.DEPT\" VALUES (10, 'ACCOUNTING'), (20, 'RESEARCH'), (30, 'SALES'), "
                "(40, 'OPERATIONS')");
    }

private:
    // Mirrors the base fixture's exec, which is private to it, throwing SQLite's message when a
    // statement fails.
    void execute(const char* sql) {
        char* err = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
        const std::string message = err ? err : "";
        sqlite3_free(err);
        if (rc != SQLITE_OK) throw std::runtime_error(message);
    }
};

// Same rule as in the limits tests: an "ORA-" expectation is a prefix of the error, and anything
// else must equal the rows exactly.
void expectAnswer(const Outcome& out, const char* expected, const char* name) {
    const QString wanted = QString::fromUtf8(expected);
    if (wanted.startsWith("ORA-")) EXPECT_TRUE(out.text.startsWith(wanted)) << name << ": " << out.text.toStdString();
    else EXPECT_EQ(out.text.toStdString(), wanted.toStdString()) << name;
}

// ---- long chains -------------------------------------------------------

// A condition of n terms "EMPNO = 1 OR EMPNO = 2 ...": the translation keeps
// every term, and the rows are those the terms name.
QString orChain(int n) {
    // Terms whose k is a multiple of 1000 keep k; the others name k + 100000. With n = 3 this
    // gives "… WHERE EMPNO = 100001 OR EMPNO = 100002 OR EMPNO = 100003". Reserving about 20
    // characters per term spares repeated growth of a text of some 2 MB.
    QString sql = "SELECT COUNT(*) FROM ALVOR.EMP WHERE ";
    sql.reserve(n * 20);
    for (int k = 1; k <= n; ++k) {
        if (k > 1) sql += " OR ";
        sql += "EMPNO = " + QString::number(k % 1000 == 0 ? k : k + 100000);
    }
    return sql;
}

// The employees go up to 12 and the terms name 1000 … 100000 or numbers above 100000, so no term
// matches until the two replacements. Each pattern occurs once, as no term reaches 1000010, and
// the count becomes 2 (MILLER and SMITH).
TEST(QueryFormsChains, HundredThousandOrTermsTranslateAndAnswer) {
    FormsFixture db;
    // 1000, 2000 ... are no employees; the first terms are rewritten to name 3 and 7.
    QString sql = orChain(100000);
    sql.replace("EMPNO = 100001 OR", "EMPNO = 3 OR").replace("EMPNO = 100002 OR", "EMPNO = 7 OR");
    const Outcome out = db.run(sql);
    EXPECT_EQ(out.text.toStdString(), "2");
}

// Past the number of literals from which each is passed through a call, the
// places that take no call keep theirs: a window frame's offset, ORDER BY and
// GROUP BY positions, row limits.
TEST(QueryFormsChains, ManyLiteralsKeepFramesPositionsAndLimits) {
    // Worked: the group sums are 8750, 9775 and 7900. The frame adds each to the previous one in
    // ascending order: 10 → 8750, 20 → 18525, 30 → 17675. Descending with OFFSET 1 and FETCH 1,
    // only 20|7|18525 remains, which holds only if the frame offset, the GROUP BY and ORDER BY
    // positions and the row limits kept their meaning.
    FormsFixture db;
    QString in;
    for (int k = 1; k <= 2500; ++k) in += (k > 1 ? ", " : "") + QString::number(k);
    const QString sql =
        "SELECT DEPTNO, 7, SUM(SUM(SAL)) OVER (ORDER BY DEPTNO ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) "
        "FROM ALVOR.EMP WHERE EMPNO IN (" +
        in + ") GROUP BY DEPTNO, 7 ORDER BY 1 DESC OFFSET 1 ROWS FETCH FIRST 1 ROWS ONLY";
    const Outcome out = db.run(sql);
    EXPECT_EQ(out.text.toStdString(), "20|7|18525");
    ASSERT_TRUE(out.translation);
    // The last literal of the IN list shows up in the generated SQL as coalesce(2500, NULL).
    EXPECT_TRUE(out.translation->statements[0].sql.contains("coalesce(2500, NULL)"));
}

// Binds the case arrays below to one body through INSTANTIATE_TEST_SUITE_P.
class QueryForms : public ::testing::TestWithParam<Case> {};

// Each case gets a fresh FormsFixture, so its EMP and DEPT rows are the ones FormsFixture's
// constructor inserts.
TEST_P(QueryForms, GiveOracleAnswer) {
    FormsFixture db;
    const Case& c = GetParam();
    expectAnswer(db.run(QString::fromUtf8(c.sql)), c.expected, c.name);
}

// q'<delimiter>text<delimiter>': brackets close with their pair, any other
// character with itself; quotes inside are plain characters.
const Case kAlternativeQuoting[] = {
    {"square_brackets", "SELECT q'[It's]' FROM DUAL", "It's"},
    {"braces_keep_an_inner_closing_brace", "SELECT q'{a}b}' FROM DUAL", "a}b"},
    {"angle_brackets", "SELECT Q'<x''y>' FROM DUAL", "x''y"},
    {"parentheses", "SELECT LENGTH(q'(a (b) c)') FROM DUAL", "7"},
    {"same_character", "SELECT q'!don't!' || q'#!#' FROM DUAL", "don't!"},
    {"empty_is_null", "SELECT NVL(q'[]', 'nothing') FROM DUAL", "nothing"},
    {"compares_as_a_literal", "SELECT COUNT(*) FROM ALVOR.EMP WHERE ENAME = q'|KING|'", "1"},
    {"unterminated", "SELECT q'[abc]' FROM DUAL WHERE 1 = q'[x", "ORA-01756"},
    {"closing_needs_its_quote", "SELECT q'[abc] FROM DUAL", "ORA-01756"},
};
// These suites pass no name generator, so their tests are numbered by position; the case name
// appears in failure messages only.
INSTANTIATE_TEST_SUITE_P(AlternativeQuoting, QueryForms, ::testing::ValuesIn(kAlternativeQuoting));

// NULLS FIRST | LAST on the keys of an analytic function's ORDER BY; without
// it NULLs sort as the largest value.
const Case kAnalyticOptions[] = {
    {"nulls_first_ascending",
     "SELECT ENAME, ROW_NUMBER() OVER (ORDER BY COMM NULLS FIRST, EMPNO) FROM ALVOR.EMP WHERE DEPTNO = 30 ORDER BY 2",
     "BLAKE|1;JAMES|2;ALLEN|3;WARD|4;MARTIN|5"},
    {"default_nulls_last_ascending",
     "SELECT ENAME, ROW_NUMBER() OVER (ORDER BY COMM, EMPNO) FROM ALVOR.EMP WHERE DEPTNO = 30 ORDER BY 2",
     "ALLEN|1;WARD|2;MARTIN|3;BLAKE|4;JAMES|5"},
    {"nulls_last_descending",
     "SELECT ENAME, RANK() OVER (ORDER BY COMM DESC NULLS LAST) FROM ALVOR.EMP WHERE DEPTNO = 30 ORDER BY 2, 1",
     "MARTIN|1;WARD|2;ALLEN|3;BLAKE|4;JAMES|4"},
    {"nulls_in_partitioned_frame",
     "SELECT ENAME, FIRST_VALUE(ENAME) OVER (PARTITION BY DEPTNO ORDER BY COMM DESC NULLS LAST, EMPNO) "
     "FROM ALVOR.EMP WHERE DEPTNO = 30 ORDER BY EMPNO",
     "BLAKE|MARTIN;ALLEN|MARTIN;WARD|MARTIN;JAMES|MARTIN;MARTIN|MARTIN"},
    {"ratio_to_report", "SELECT ENAME, RATIO_TO_REPORT(SAL) OVER () FROM ALVOR.EMP WHERE JOB = 'ANALYST' ORDER BY EMPNO",
     "SCOTT|0.5;FORD|0.5"},
    {"ratio_to_report_by_partition_adds_up_exactly",
     "SELECT DEPTNO, SUM(R), COUNT(R) FROM (SELECT DEPTNO, RATIO_TO_REPORT(SAL) OVER (PARTITION BY DEPTNO) R "
     "FROM ALVOR.EMP) GROUP BY DEPTNO ORDER BY 1",
     "10|1|3;20|1|4;30|1|5"},
    {"ratio_to_report_of_null_and_of_zero_total",
     "SELECT X, RATIO_TO_REPORT(X) OVER (PARTITION BY G) FROM (SELECT 1 G, 0 X FROM DUAL UNION ALL "
     "SELECT 2, NULL FROM DUAL UNION ALL SELECT 2, 4 FROM DUAL) ORDER BY G, X",
     "0|NULL;4|1;NULL|NULL"},
    {"ratio_to_report_refuses_order_by", "SELECT RATIO_TO_REPORT(SAL) OVER (ORDER BY SAL) FROM ALVOR.EMP", "ORA-30487"},
    {"ratio_to_report_needs_over", "SELECT RATIO_TO_REPORT(SAL) FROM ALVOR.EMP", "ORA-30484"},
    {"ratio_to_report_one_argument", "SELECT RATIO_TO_REPORT(SAL, 1) OVER () FROM ALVOR.EMP", "ORA-00939"},
    {"nulls_needs_first_or_last", "SELECT RANK() OVER (ORDER BY COMM NULLS) FROM ALVOR.EMP", "ORA-00905"},
};
// Worked: department 30 in EMPNO order has commissions NULL (BLAKE), 300, 500, NULL (JAMES), 1400.
// NULLS FIRST with EMPNO as the tie-break puts BLAKE and JAMES ahead of ALLEN, WARD and MARTIN.
// Without it they come last.
INSTANTIATE_TEST_SUITE_P(AnalyticOptions, QueryForms, ::testing::ValuesIn(kAnalyticOptions));

// JOIN ... USING (columns) and NATURAL JOIN: each joined column once, first
// in SELECT *, read from the side the join keeps; never with a qualifier.
const Case kNamedColumnJoins[] = {
    {"using_inner", "SELECT DEPTNO, ENAME, DNAME FROM ALVOR.EMP JOIN ALVOR.DEPT USING (DEPTNO) WHERE EMPNO <= 2 ORDER BY EMPNO",
     "10|KING|ACCOUNTING;10|CLARK|ACCOUNTING"},
    {"using_star_lists_the_column_once_first", "SELECT * FROM ALVOR.EMP E JOIN ALVOR.DEPT D USING (DEPTNO) WHERE EMPNO = 1",
     "10|1|KING|PRES|5000|NULL|ACCOUNTING"},
    {"using_right_join_reads_the_right_side",
     "SELECT DEPTNO, COUNT(EMPNO) FROM ALVOR.EMP RIGHT JOIN ALVOR.DEPT USING (DEPTNO) GROUP BY DEPTNO ORDER BY DEPTNO",
     "10|3;20|4;30|5;40|0"},
    {"using_left_join",
     "SELECT DEPTNO, DNAME FROM ALVOR.DEPT LEFT OUTER JOIN ALVOR.EMP USING (DEPTNO) WHERE EMPNO IS NULL",
     "40|OPERATIONS"},
    {"using_full_join_takes_either_side",
     "SELECT DEPTNO, DNAME FROM (SELECT 50 AS DEPTNO FROM DUAL UNION ALL SELECT 10 FROM DUAL) X "
     "FULL JOIN ALVOR.DEPT USING (DEPTNO) ORDER BY DEPTNO",
     "10|ACCOUNTING;20|RESEARCH;30|SALES;40|OPERATIONS;50|NULL"},
    {"using_chained_on_the_merged_column",
     "SELECT DEPTNO, COUNT(*) FROM ALVOR.EMP E JOIN ALVOR.DEPT D USING (DEPTNO) JOIN ALVOR.EMP M USING (DEPTNO) "
     "GROUP BY DEPTNO ORDER BY 1",
     "10|9;20|16;30|25"},
    {"using_chained_star_lists_the_column_once",
     "SELECT * FROM ALVOR.DEPT A JOIN ALVOR.DEPT B USING (DEPTNO) JOIN ALVOR.DEPT C USING (DEPTNO) WHERE DEPTNO = 10",
     "10|ACCOUNTING|ACCOUNTING|ACCOUNTING"},
    {"star_of_two_sources_with_a_column_named_alike",
     "SELECT * FROM ALVOR.DEPT A, ALVOR.DEPT B WHERE A.DEPTNO = 10 AND B.DEPTNO = 40", "10|ACCOUNTING|40|OPERATIONS"},
    {"using_qualified_left", "SELECT E.DEPTNO FROM ALVOR.EMP E JOIN ALVOR.DEPT D USING (DEPTNO)", "ORA-25154"},
    {"using_qualified_right", "SELECT ENAME FROM ALVOR.EMP E JOIN ALVOR.DEPT D USING (DEPTNO) WHERE D.DEPTNO = 10",
     "ORA-25154"},
    {"using_column_missing_on_one_side", "SELECT 1 FROM ALVOR.EMP JOIN ALVOR.DEPT USING (DNAME)", "ORA-00904"},
    {"using_column_on_two_left_sources",
     "SELECT 1 FROM ALVOR.DEPT A CROSS JOIN ALVOR.DEPT B JOIN ALVOR.EMP USING (DEPTNO)", "ORA-00918"},
    {"natural_join", "SELECT ENAME, DNAME FROM ALVOR.EMP NATURAL JOIN ALVOR.DEPT WHERE SAL > 2900 ORDER BY ENAME",
     "FORD|RESEARCH;JONES|RESEARCH;KING|ACCOUNTING;SCOTT|RESEARCH"},
    {"natural_join_on_every_common_column",
     "SELECT ENAME, N FROM ALVOR.EMP NATURAL JOIN (SELECT DEPTNO, JOB, COUNT(*) N FROM ALVOR.EMP GROUP BY DEPTNO, JOB) "
     "WHERE DEPTNO = 20 ORDER BY ENAME",
     "FORD|2;JONES|1;SCOTT|2;SMITH|1"},
    {"natural_left_join", "SELECT DNAME, ENAME FROM ALVOR.DEPT NATURAL LEFT JOIN ALVOR.EMP WHERE DEPTNO = 40",
     "OPERATIONS|NULL"},
    {"natural_without_common_columns_is_a_product",
     "SELECT COUNT(*) FROM ALVOR.DEPT NATURAL JOIN (SELECT 1 AS X FROM DUAL UNION ALL SELECT 2 FROM DUAL)", "8"},
    {"natural_qualified", "SELECT D.DEPTNO FROM ALVOR.EMP E NATURAL JOIN ALVOR.DEPT D", "ORA-25155"},
    {"natural_with_on", "SELECT 1 FROM ALVOR.EMP NATURAL JOIN ALVOR.DEPT ON 1 = 1", "ORA-00933"},
};
// Worked: chaining EMP to EMP through DEPT pairs every employee with each colleague of the same
// department, 3 * 3 = 9, 4 * 4 = 16 and 5 * 5 = 25. NATURAL JOIN with no common column is a
// product, 4 departments times 2 rows = 8.
INSTANTIATE_TEST_SUITE_P(NamedColumnJoins, QueryForms, ::testing::ValuesIn(kNamedColumnJoins));

// FETCH FIRST n [PERCENT] ROWS WITH TIES | ONLY, after OFFSET; a share of
// the rows is rounded up; ties need an ORDER BY to tie on.
const Case kRowLimits[] = {
    {"with_ties", "SELECT SAL FROM ALVOR.EMP ORDER BY SAL DESC FETCH FIRST 2 ROWS WITH TIES", "5000;3000;3000"},
    {"only", "SELECT SAL FROM ALVOR.EMP ORDER BY SAL DESC FETCH FIRST 2 ROWS ONLY", "5000;3000"},
    {"ties_on_a_key_not_selected", "SELECT ENAME FROM ALVOR.EMP ORDER BY SAL DESC, EMPNO FETCH FIRST 3 ROWS WITH TIES",
     "KING;SCOTT;FORD"},
    {"ties_after_offset", "SELECT SAL FROM ALVOR.EMP ORDER BY SAL OFFSET 1 ROW FETCH NEXT 2 ROWS WITH TIES",
     "950;1250;1250"},
    {"percent_rounds_up", "SELECT EMPNO FROM ALVOR.EMP ORDER BY EMPNO FETCH FIRST 20 PERCENT ROWS ONLY", "1;2;3"},
    {"percent_exact", "SELECT EMPNO FROM ALVOR.EMP ORDER BY EMPNO DESC FETCH FIRST 25 PERCENT ROWS ONLY", "12;11;10"},
    {"percent_with_ties", "SELECT SAL FROM ALVOR.EMP ORDER BY SAL DESC FETCH FIRST 10 PERCENT ROWS WITH TIES",
     "5000;3000;3000"},
    {"percent_after_offset", "SELECT EMPNO FROM ALVOR.EMP ORDER BY EMPNO OFFSET 10 ROWS FETCH NEXT 50 PERCENT ROWS ONLY",
     "11;12"},
    {"zero_percent", "SELECT EMPNO FROM ALVOR.EMP ORDER BY EMPNO FETCH FIRST 0 PERCENT ROWS ONLY", ""},
    {"null_percent", "SELECT EMPNO FROM ALVOR.EMP ORDER BY EMPNO FETCH FIRST NULL PERCENT ROWS ONLY", ""},
    {"no_order_no_ties", "SELECT COUNT(*) FROM (SELECT EMPNO FROM ALVOR.EMP FETCH FIRST 4 ROWS WITH TIES)", "4"},
    {"compound_with_ties",
     "SELECT DEPTNO FROM ALVOR.EMP UNION ALL SELECT DEPTNO FROM ALVOR.DEPT ORDER BY 1 FETCH FIRST 1 ROW WITH TIES",
     "10;10;10;10"},
    {"grouped_with_ties",
     "SELECT DEPTNO, COUNT(*) FROM ALVOR.EMP GROUP BY DEPTNO ORDER BY COUNT(*) FETCH FIRST 1 ROWS WITH TIES", "10|3"},
    {"with_ties_of_two_columns_named_alike",
     "SELECT E.DEPTNO, D.DEPTNO FROM ALVOR.EMP E, ALVOR.DEPT D ORDER BY 1 FETCH FIRST 1 ROWS WITH TIES", "ORA-00918"},
    {"with_needs_ties", "SELECT SAL FROM ALVOR.EMP ORDER BY SAL FETCH FIRST 2 ROWS WITH", "ORA-00905"},
};
// Worked shares of 12 rows: 20% is 2.4, rounded up to 3. 25% is exactly 3. 10% is 1.2, so 2 rows,
// and WITH TIES adds the second 3000. After OFFSET 10, 50% would be 6, but only 11 and 12 remain.
INSTANTIATE_TEST_SUITE_P(RowLimits, QueryForms, ::testing::ValuesIn(kRowLimits));

// GROUP BY ROLLUP, CUBE and GROUPING SETS: the rows of every grouping, the
// expressions a grouping leaves out NULL (not inside aggregates), told by
// GROUPING and GROUPING_ID.
const Case kGroupingSets[] = {
    {"rollup",
     "SELECT DEPTNO, JOB, SUM(SAL) FROM ALVOR.EMP GROUP BY ROLLUP(DEPTNO, JOB) ORDER BY DEPTNO, JOB",
     "10|CLERK|1300;10|MGR|2450;10|PRES|5000;10|NULL|8750;20|ANALYST|6000;20|CLERK|800;20|MGR|2975;20|NULL|9775;"
     "30|CLERK|950;30|MGR|2850;30|SALES|4100;30|NULL|7900;NULL|NULL|26425"},
    {"cube_with_grouping_and_grouping_id",
     "SELECT JOB, GROUPING(DEPTNO), GROUPING(JOB), GROUPING_ID(DEPTNO, JOB), COUNT(*) FROM ALVOR.EMP "
     "GROUP BY CUBE(DEPTNO, JOB) HAVING GROUPING(DEPTNO) = 1 ORDER BY 4, 1",
     "ANALYST|1|0|2|2;CLERK|1|0|2|3;MGR|1|0|2|3;PRES|1|0|2|1;SALES|1|0|2|3;NULL|1|1|3|12"},
    {"cube_rows", "SELECT COUNT(*), SUM(N) FROM (SELECT COUNT(*) N FROM ALVOR.EMP GROUP BY CUBE(DEPTNO, JOB))",
     "18|48"},
    {"grouping_sets",
     "SELECT DEPTNO, JOB, COUNT(*) FROM ALVOR.EMP GROUP BY GROUPING SETS((DEPTNO), (JOB), ()) ORDER BY 1, 2",
     "10|NULL|3;20|NULL|4;30|NULL|5;NULL|ANALYST|2;NULL|CLERK|3;NULL|MGR|3;NULL|PRES|1;NULL|SALES|3;NULL|NULL|12"},
    {"partial_rollup_has_no_grand_total",
     "SELECT DEPTNO, COUNT(*) FROM ALVOR.EMP GROUP BY DEPTNO, ROLLUP(JOB) HAVING GROUPING(JOB) = 1 ORDER BY 1",
     "10|3;20|4;30|5"},
    {"composite_columns_roll_up_together",
     "SELECT DEPTNO, JOB, SUM(SAL) FROM ALVOR.EMP WHERE DEPTNO = 10 GROUP BY ROLLUP((DEPTNO, JOB)) ORDER BY 1, 2",
     "10|CLERK|1300;10|MGR|2450;10|PRES|5000;NULL|NULL|8750"},
    {"aggregate_of_a_rolled_up_column",
     "SELECT DEPTNO, MAX(DEPTNO) FROM ALVOR.EMP GROUP BY ROLLUP(DEPTNO) ORDER BY 1", "10|10;20|20;30|30;NULL|30"},
    {"rollup_without_aggregates", "SELECT DEPTNO FROM ALVOR.EMP GROUP BY ROLLUP(DEPTNO) ORDER BY 1",
     "10;20;30;NULL"},
    {"empty_grouping_is_one_row", "SELECT 1 FROM ALVOR.EMP GROUP BY ()", "1"},
    {"empty_grouping_aggregates", "SELECT COUNT(*), SUM(SAL) FROM ALVOR.EMP GROUP BY ()", "12|26425"},
    {"grouped_expression",
     "SELECT SAL * 0 + DEPTNO, COUNT(*) FROM ALVOR.EMP GROUP BY ROLLUP(SAL * 0 + DEPTNO) ORDER BY 1",
     "10|3;20|4;30|5;NULL|12"},
    {"grouping_of_a_column_not_grouped", "SELECT GROUPING(SAL) FROM ALVOR.EMP GROUP BY ROLLUP(DEPTNO)", "ORA-00979"},
    {"column_not_grouped", "SELECT JOB, COUNT(*) FROM ALVOR.EMP GROUP BY ROLLUP(DEPTNO)", "ORA-00979"},
    {"order_by_an_expression_not_selected",
     "SELECT DEPTNO, COUNT(*) FROM ALVOR.EMP GROUP BY ROLLUP(DEPTNO) ORDER BY GROUPING(DEPTNO)", "ORA-00933"},
    {"of_a_hierarchy_not_taken",
     "SELECT LEVEL, COUNT(*) FROM ALVOR_RH.EQUIPE START WITH CODIGO_SUPERIOR IS NULL "
     "CONNECT BY PRIOR CODIGO_FUNCIONARIO = CODIGO_SUPERIOR GROUP BY ROLLUP(LEVEL)",
     "ORA-00933"},
};
// Worked: CUBE(DEPTNO, JOB) has 9 department and job pairs, 3 departments, 5 jobs and 1 grand
// total, so 18 groups. Each grouping counts all 12 employees, so the counts add up to 4 * 12 = 48.
INSTANTIATE_TEST_SUITE_P(GroupingSets, QueryForms, ::testing::ValuesIn(kGroupingSets));

// IGNORE NULLS: FIRST_VALUE and LAST_VALUE over the frame's values that are
// not NULL, LAG and LEAD counting only those; each value as it is stored.
const Case kIgnoreNulls[] = {
    {"first_value_inside",
     "SELECT EMPNO, FIRST_VALUE(COMM IGNORE NULLS) OVER (ORDER BY EMPNO) FROM ALVOR.EMP WHERE EMPNO >= 8 ORDER BY 1",
     "8|NULL;9|300;10|300;11|300;12|300"},
    {"last_value_after",
     "SELECT EMPNO, LAST_VALUE(COMM) IGNORE NULLS OVER (ORDER BY EMPNO) FROM ALVOR.EMP WHERE EMPNO >= 8 ORDER BY 1",
     "8|NULL;9|300;10|500;11|500;12|1400"},
    {"respect_nulls_is_the_default",
     "SELECT EMPNO, LAST_VALUE(COMM RESPECT NULLS) OVER (ORDER BY EMPNO) FROM ALVOR.EMP WHERE EMPNO >= 8 ORDER BY 1",
     "8|NULL;9|300;10|500;11|NULL;12|1400"},
    {"last_value_of_whole_partitions",
     "SELECT DISTINCT DEPTNO, LAST_VALUE(COMM IGNORE NULLS) OVER (PARTITION BY DEPTNO ORDER BY EMPNO "
     "ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING) FROM ALVOR.EMP ORDER BY 1",
     "10|NULL;20|NULL;30|1400"},
    {"first_value_of_a_moving_frame",
     "SELECT EMPNO, FIRST_VALUE(COMM IGNORE NULLS) OVER (ORDER BY EMPNO ROWS BETWEEN 1 PRECEDING AND 1 FOLLOWING) "
     "FROM ALVOR.EMP WHERE EMPNO >= 7 ORDER BY 1",
     "7|NULL;8|300;9|300;10|300;11|500;12|1400"},
    {"lag", "SELECT EMPNO, LAG(COMM) IGNORE NULLS OVER (ORDER BY EMPNO) FROM ALVOR.EMP WHERE EMPNO >= 8 ORDER BY 1",
     "8|NULL;9|NULL;10|300;11|500;12|500"},
    {"lag_offset_and_default",
     "SELECT EMPNO, LAG(COMM, 2, 0) IGNORE NULLS OVER (ORDER BY EMPNO) FROM ALVOR.EMP WHERE EMPNO >= 8 ORDER BY 1",
     "8|0;9|0;10|0;11|300;12|300"},
    {"lead_by_partition",
     "SELECT EMPNO, LEAD(COMM) IGNORE NULLS OVER (PARTITION BY DEPTNO ORDER BY EMPNO) FROM ALVOR.EMP "
     "WHERE EMPNO >= 7 ORDER BY 1",
     "7|NULL;8|300;9|500;10|1400;11|1400;12|NULL"},
    {"lead_descending_with_default",
     "SELECT EMPNO, LEAD(COMM, 1, -1) IGNORE NULLS OVER (ORDER BY EMPNO DESC) FROM ALVOR.EMP WHERE EMPNO >= 9 "
     "ORDER BY 1",
     "9|-1;10|300;11|500;12|500"},
    {"keeps_digits_and_text",
     "SELECT LAST_VALUE(X IGNORE NULLS) OVER (ORDER BY N ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING), "
     "LAG(T) IGNORE NULLS OVER (ORDER BY N) FROM (SELECT 1 N, 123456789012345678 X, 'a' T FROM DUAL UNION ALL "
     "SELECT 2, NULL, NULL FROM DUAL UNION ALL SELECT 3, NULL, 'b' FROM DUAL) ORDER BY N",
     "123456789012345678|NULL;123456789012345678|a;123456789012345678|a"},
    {"needs_over", "SELECT FIRST_VALUE(COMM IGNORE NULLS) FROM ALVOR.EMP", "ORA-30484"},
    {"lag_needs_order_by", "SELECT LAG(COMM) IGNORE NULLS OVER () FROM ALVOR.EMP", "ORA-30485"},
    {"not_an_option_of_max", "SELECT MAX(COMM IGNORE NULLS) OVER () FROM ALVOR.EMP", "ORA-00907"},
    {"ignore_needs_nulls", "SELECT FIRST_VALUE(COMM IGNORE) OVER (ORDER BY EMPNO) FROM ALVOR.EMP", "ORA-00907"},
};
// Worked: the non-NULL commissions in EMPNO order are 300 (9), 500 (10) and 1400 (12). LAG by 2
// ignoring NULLs finds 300 at 11 and at 12, while 8, 9 and 10 have fewer than two earlier values
// and take the default 0.
INSTANTIATE_TEST_SUITE_P(IgnoreNulls, QueryForms, ::testing::ValuesIn(kIgnoreNulls));

// AGG(x) KEEP (DENSE_RANK FIRST | LAST ORDER BY ...): the aggregate over the
// rows that rank first or last, per group or per partition.
const Case kKeep[] = {
    {"worst_and_best_by_commission",
     "SELECT DEPTNO, MIN(SAL) KEEP (DENSE_RANK FIRST ORDER BY COMM) \"Worst\", "
     "MAX(SAL) KEEP (DENSE_RANK LAST ORDER BY COMM) \"Best\" FROM ALVOR.EMP GROUP BY DEPTNO ORDER BY DEPTNO",
     "10|1300|5000;20|800|3000;30|1600|2850"},
    {"sum_count_and_avg_of_ties",
     "SELECT DEPTNO, SUM(SAL) KEEP (DENSE_RANK LAST ORDER BY SAL), COUNT(*) KEEP (DENSE_RANK LAST ORDER BY SAL), "
     "AVG(SAL) KEEP (DENSE_RANK FIRST ORDER BY JOB) FROM ALVOR.EMP GROUP BY DEPTNO ORDER BY 1",
     "10|5000|1|1300;20|6000|2|3000;30|2850|1|950"},
    {"descending_sorts_nulls_first_unless_told",
     "SELECT MAX(ENAME) KEEP (DENSE_RANK FIRST ORDER BY COMM DESC), "
     "MAX(ENAME) KEEP (DENSE_RANK FIRST ORDER BY COMM DESC NULLS LAST) FROM ALVOR.EMP",
     "SMITH|MARTIN"},
    {"two_keys", "SELECT MIN(ENAME) KEEP (DENSE_RANK FIRST ORDER BY DEPTNO DESC, SAL) FROM ALVOR.EMP", "JAMES"},
    {"over_partitions",
     "SELECT DISTINCT DEPTNO, MIN(ENAME) KEEP (DENSE_RANK LAST ORDER BY SAL) OVER (PARTITION BY DEPTNO) "
     "FROM ALVOR.EMP ORDER BY 1",
     "10|KING;20|FORD;30|BLAKE"},
    {"of_no_rows",
     "SELECT COUNT(*) KEEP (DENSE_RANK FIRST ORDER BY SAL), SUM(SAL) KEEP (DENSE_RANK FIRST ORDER BY SAL) "
     "FROM ALVOR.EMP WHERE 1 = 0",
     "0|NULL"},
    {"sum_is_exact",
     "SELECT SUM(X) KEEP (DENSE_RANK FIRST ORDER BY G) FROM (SELECT 1 G, 0.1 X FROM DUAL UNION ALL "
     "SELECT 1, 0.2 FROM DUAL UNION ALL SELECT 2, 5 FROM DUAL)",
     "0.3"},
    {"column_not_grouped", "SELECT JOB, MIN(SAL) KEEP (DENSE_RANK FIRST ORDER BY COMM) FROM ALVOR.EMP GROUP BY DEPTNO",
     "ORA-00979"},
    {"window_order_by_not_allowed",
     "SELECT MIN(SAL) KEEP (DENSE_RANK FIRST ORDER BY COMM) OVER (ORDER BY EMPNO) FROM ALVOR.EMP", "ORA-30487"},
    {"first_or_last_needed", "SELECT MIN(SAL) KEEP (DENSE_RANK ORDER BY COMM) FROM ALVOR.EMP", "ORA-00905"},
};
// Worked: department 20's highest salary, 3000, is held by two people, so the KEEP LAST sum is
// 6000 and the count is 2. Ascending, a NULL commission ranks last, so MAX over department 10
// keeps the highest salary, 5000.
INSTANTIATE_TEST_SUITE_P(Keep, QueryForms, ::testing::ValuesIn(kKeep));

// Forms not taken yet are refused with an error at their place, never
// answered otherwise.
const Case kNotYetTaken[] = {
    {"pivot", "SELECT * FROM (SELECT DEPTNO, SAL FROM ALVOR.EMP) PIVOT (SUM(SAL) FOR DEPTNO IN (10, 20))", "ORA-00933"},
    {"unpivot", "SELECT * FROM ALVOR.EMP UNPIVOT (V FOR C IN (SAL, COMM))", "ORA-00933"},
};
// Both are expected to fail with ORA-00933 rather than return any rows.
INSTANTIATE_TEST_SUITE_P(NotYetTaken, QueryForms, ::testing::ValuesIn(kNotYetTaken));

}  // namespace
