// SUM and AVG are exact to the cent over many rows, as Oracle's decimal
// NUMBER is: 100,000 freights of 0.10 total 10000 (binary doubles give
// 10000.0000000188), plainly, grouped and over windows.
#include <gtest/gtest.h>

#include "oradb_fixture.h"

using namespace oradb_test;

namespace {

// Company 1: 100,000 trips of 0.10. Company 2: 10,000 each of 0.07, 0.29
// and 33.33 (336,900 in all) and one of 0.01.
class ExactSums : public ::testing::Test {
protected:
    void SetUp() override {
        const char* fill =
            "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 100000) "
            "INSERT INTO \"ALVOR_VEN.ROMANEIO\" (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, VALOR_FRETE) "
            "SELECT 1000 + k, 1, 0.10 FROM n UNION ALL "
            "SELECT 200000 + k, 2, CASE k % 3 WHEN 0 THEN 0.07 WHEN 1 THEN 0.29 ELSE 33.33 END FROM n WHERE k <= 30000 "
            "UNION ALL SELECT 300000, 2, 0.01";
        ASSERT_EQ(sqlite3_exec(db.db, "DELETE FROM \"ALVOR_VEN.ROMANEIO\"", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db.db, fill, nullptr, nullptr, nullptr), SQLITE_OK);
    }

    // The single value of a query, as the engine's own text of the stored
    // value (shortest round trip for a double), so no rounding hides noise.
    std::string exactly(const char* sql) {
        const Outcome out = db.run(QString::fromUtf8(sql));
        return out.text.toStdString();
    }

    OraFixture db;
};

TEST_F(ExactSums, PlainGroupedAndWindowedSumsAreExactToTheCent) {
    EXPECT_EQ(exactly("SELECT SUM(VALOR_FRETE), AVG(VALOR_FRETE) FROM ALVOR_VEN.ROMANEIO WHERE CODIGO_EMPRESA = 1"),
              "10000|0.1");
    EXPECT_EQ(exactly("SELECT SUM(VALOR_FRETE) FROM ALVOR_VEN.ROMANEIO"), "346900.01");
    EXPECT_EQ(exactly("SELECT CODIGO_EMPRESA, SUM(VALOR_FRETE), COUNT(*) FROM ALVOR_VEN.ROMANEIO GROUP BY "
                      "CODIGO_EMPRESA ORDER BY 1"),
              "1|10000|100000;2|336900.01|30001");
    EXPECT_EQ(exactly("SELECT DISTINCT CODIGO_EMPRESA, SUM(VALOR_FRETE) OVER (PARTITION BY CODIGO_EMPRESA), "
                      "AVG(VALOR_FRETE) OVER (PARTITION BY CODIGO_EMPRESA) FROM ALVOR_VEN.ROMANEIO "
                      "WHERE SEQUENCIAL_ROMANEIO < 300000 ORDER BY 1"),
              "1|10000|0.1;2|336900|11.23");
    // A running total that never drifts: the last trip of company 1 sees the whole 10000.
    EXPECT_EQ(exactly("SELECT MAX(T) FROM (SELECT SUM(VALOR_FRETE) OVER (ORDER BY SEQUENCIAL_ROMANEIO) T "
                      "FROM ALVOR_VEN.ROMANEIO WHERE CODIGO_EMPRESA = 1)"),
              "10000");
}

TEST_F(ExactSums, WholeNumbersStayExactBeyondDoublePrecision) {
    EXPECT_EQ(exactly("SELECT 123456789012345678 + 1, SUM(X), AVG(X) FROM (SELECT 123456789012345678 X FROM DUAL "
                      "UNION ALL SELECT 123456789012345680 FROM DUAL)"),
              "123456789012345679|246913578024691358|123456789012345679");
    // Past 64 bits the sum goes on in decimal instead of failing.
    EXPECT_EQ(exactly("SELECT SUM(X) - 18000000000000000000 FROM (SELECT 9000000000000000000 X FROM DUAL UNION ALL "
                      "SELECT 9000000000000000000 FROM DUAL)"),
              "0");
}

TEST_F(ExactSums, NullsAreLeftOutAndAnEmptySumIsNull) {
    EXPECT_EQ(exactly("SELECT SUM(X), AVG(X), COUNT(X) FROM (SELECT 1 X FROM DUAL UNION ALL SELECT NULL FROM DUAL "
                      "UNION ALL SELECT 2 FROM DUAL)"),
              "3|1.5|2");
    EXPECT_EQ(exactly("SELECT SUM(VALOR_FRETE), AVG(VALOR_FRETE) FROM ALVOR_VEN.ROMANEIO WHERE 1 = 0"), "NULL|NULL");
}

}  // namespace
