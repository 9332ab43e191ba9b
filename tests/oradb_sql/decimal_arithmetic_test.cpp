// Arithmetic and comparison of numbers give what Oracle's decimal NUMBER
// gives, whatever binary doubles the engine stores: each case is Oracle
// text in and the values out, a double written as its shortest decimal so
// that binary noise (0.30000000000000004) cannot hide behind rounding.
#include <gtest/gtest.h>

#include <charconv>

#include "oradb_fixture.h"

using namespace oradb_test;
using namespace alvor::oradb;

namespace {

struct Case {
    const char* name;
    const char* sql;
    const char* expected;  // values "|", rows ";"; or the beginning of an ORA error
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

QString shortest(double v) {
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, v);
    return QString::fromLatin1(text, int(written.ptr - text));
}

// The rows of a query with every number exactly as the engine holds it.
QString exactRows(OraFixture& db, const char* oracleSql) {
    std::shared_ptr<const Translation> t;
    try {
        t = db.translator->translate(QString::fromUtf8(oracleSql), db.context.nls, {});
    } catch (const OraError& e) {
        return e.message();
    }
    QStringList rows;
    for (const SqliteStatement& s : t->statements) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db.db, s.sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return "PREPARE: " + QString::fromUtf8(sqlite3_errmsg(db.db)) + " in " + s.sql;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList values;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_NULL: values << "NULL"; break;
                case SQLITE_INTEGER: values << QString::number(sqlite3_column_int64(st, c)); break;
                case SQLITE_FLOAT: values << shortest(sqlite3_column_double(st, c)); break;
                default: values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
                }
            }
            rows << values.join('|');
        }
        const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db.db));
        sqlite3_finalize(st);
        if (!error.isEmpty()) return error;
    }
    return rows.join(';');
}

class DecimalArithmetic : public ::testing::TestWithParam<Case> {};

TEST_P(DecimalArithmetic, GivesOracleAnswer) {
    OraFixture db;
    // Amounts as a table holds them: doubles, not the literals' text.
    ASSERT_EQ(sqlite3_exec(db.db,
                           "INSERT INTO \"ALVOR_VEN.ROMANEIO\" (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, VALOR_FRETE) "
                           "VALUES (901, 9, 0.1), (902, 9, 0.2), (903, 9, 0.29), (904, 9, 22633.57), (905, 9, -1.1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const Case& c = GetParam();
    const QString out = exactRows(db, c.sql);
    if (QString(c.expected).startsWith("ORA-"))
        EXPECT_TRUE(out.startsWith(c.expected)) << c.name << ": " << out.toStdString();
    else EXPECT_EQ(out.toStdString(), c.expected) << c.name;
}

// Oracle's results, as its NUMBER arithmetic documents them: exact decimal
// sums, differences and products; quotients to 38 digits; MOD with the
// sign of the dividend.
const Case kArithmetic[] = {
    {"sum_of_tenths", "SELECT 0.1 + 0.2, 0.1 + 0.2 + 0.3, 1 - 0.9 FROM DUAL", "0.3|0.6|0.1"},
    {"ten_tenths_make_one", "SELECT 0.1+0.1+0.1+0.1+0.1+0.1+0.1+0.1+0.1+0.1 FROM DUAL", "1"},
    {"products", "SELECT 1.1 * 3, 0.1 * 3, 100 * 1.1, 1.15 * 100, 0.29 * 100 FROM DUAL", "3.3|0.3|110|115|29"},
    {"floor_of_product", "SELECT FLOOR(0.29 * 100), CEIL(0.57 * 100), TRUNC(1.15 * 100) FROM DUAL", "29|57|115"},
    {"quotients", "SELECT 0.3 / 0.1, 7 / 2, 1 / 4, 6.6 / 3, 1 / 3 FROM DUAL", "3|3.5|0.25|2.2|0.3333333333333333"},
    {"modulo_sign_of_dividend", "SELECT MOD(0.3, 0.1), MOD(-7.5, 2), MOD(7, 0), MOD(11, -4), MOD(5.5, 1.1) FROM DUAL",
     "0|-1.5|7|3|0"},
    {"unary_minus", "SELECT -(0.1 + 0.2), -VALOR_FRETE * 3 FROM ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 905",
     "-0.3|3.3"},
    {"stored_amounts",
     "SELECT SUM(VALOR_FRETE) - 22633.57 - 0.29 - 0.2 FROM ALVOR_VEN.ROMANEIO WHERE CODIGO_EMPRESA = 9", "-1"},
    {"difference_of_exact_sums",
     "SELECT SUM(CASE WHEN VALOR_FRETE > 1 THEN VALOR_FRETE END) - SUM(CASE WHEN VALOR_FRETE < 1 THEN VALOR_FRETE END) "
     "FROM ALVOR_VEN.ROMANEIO WHERE CODIGO_EMPRESA = 9",
     "22634.08"},
    {"mixed_chain_left_to_right", "SELECT 0.7 + 0.1 - 0.8, 10 - 0.1 - 0.2 * 3 + 0.05 FROM DUAL", "0|9.35"},
    {"whole_numbers_stay_integers", "SELECT 2 + 3, 1.5 + 1.5, 0.25 * 8, 9007199254740993 - 1 FROM DUAL",
     "5|3|2|9007199254740992"},
    {"beyond_64_bits", "SELECT 9223372036854775807 + 0.5 - 9223372036854775807 FROM DUAL", "0.5"},
    {"null_and_text_operands", "SELECT 1.5 + NULL, NULL * 2, '2' * 0.1 FROM DUAL", "NULL|NULL|0.2"},
    {"division_by_zero", "SELECT 0.5 / (0.1 - 0.1) FROM DUAL", "ORA-01476"},
    {"dates_count_days", "SELECT TO_CHAR(DATE '2024-01-01' + 0.5, 'DD/MM/YYYY HH24:MI') FROM DUAL", "01/01/2024 12:00"},
};
INSTANTIATE_TEST_SUITE_P(Arithmetic, DecimalArithmetic, ::testing::ValuesIn(kArithmetic),
                         [](const auto& info) { return std::string(info.param.name); });

// Comparisons answer for the decimals: a computed 0.3 equals the literal
// 0.3 and a stored 0.1 + 0.2, and orders as the decimal does.
const Case kComparisons[] = {
    {"sum_equals", "SELECT CASE WHEN 0.1 + 0.2 = 0.3 THEN 'T' ELSE 'F' END FROM DUAL", "T"},
    {"product_equals", "SELECT CASE WHEN 1.1 * 3 = 3.3 THEN 'T' ELSE 'F' END FROM DUAL", "T"},
    {"not_greater", "SELECT CASE WHEN 0.1 * 3 > 0.3 THEN 'T' ELSE 'F' END FROM DUAL", "F"},
    {"stored_sum_in_where",
     "SELECT A.SEQUENCIAL_ROMANEIO FROM ALVOR_VEN.ROMANEIO A, ALVOR_VEN.ROMANEIO B WHERE A.CODIGO_EMPRESA = 9 AND "
     "B.SEQUENCIAL_ROMANEIO = 902 AND A.VALOR_FRETE + B.VALOR_FRETE <= 0.3 ORDER BY 1",
     "901;905"},
    {"between_and_in", "SELECT COUNT(*) FROM DUAL WHERE 0.1 * 3 BETWEEN 0.3 AND 0.3 AND 3 * 1.1 IN (3.3, 4)", "1"},
    {"quotient_equals", "SELECT CASE WHEN 0.3 / 0.1 = 3 THEN 'T' ELSE 'F' END FROM DUAL", "T"},
};
INSTANTIATE_TEST_SUITE_P(Comparisons, DecimalArithmetic, ::testing::ValuesIn(kComparisons),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
