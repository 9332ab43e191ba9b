// Dates crossing between the platform's values and the embedded database:
// bound, stored, computed and fetched, they agree also before 1899-12-30
// (where the platform counts the time of day forward from the day's
// midnight), and a value beyond Oracle's calendar is refused with its error.
#include "erp_fixture.h"

using namespace erp_test;

namespace {

class BoundDatesTest : public ErpDatabaseTest {};

TEST_F(BoundDatesTest, AgreeWithDateArithmeticBefore1900) {
    const DateTime evening = DateTime::fromParts(1899, 12, 28, 18);  // a day and a quarter before 30/12/1899
    writer->insert("ALVOR_FIN.TITULO_RECEBER", {{"SEQUENCIAL_TITULO_RECEBER", 1}, {"VALOR", 1.0}});
    writer->insert("ALVOR_FIN.BAIXA_TITULO_RECEBER",
                   {{"SEQUENCIAL_TITULO_RECEBER", 1}, {"DATA_BAIXA", evening}, {"VALOR_BAIXA", 1.0}});
    auto connection = connect();
    const BoundParams params{{"D", bound(Variant(evening), FieldType::Date)}};

    // computed in SQL, fetched: the platform's value of that evening
    EXPECT_EQ(value(*connection, "SELECT TO_DATE('30/12/1899','DD/MM/YYYY') - 1.25 FROM DUAL").toDateTime(), evening);
    // bound, written by SQL
    EXPECT_EQ(value(*connection, "SELECT TO_CHAR(:D, 'DD/MM/YYYY HH24:MI') FROM DUAL", params).toString(),
              "28/12/1899 18:00");
    // bound, moved, fetched
    EXPECT_EQ(value(*connection, "SELECT :D + 1.5 FROM DUAL", params).toDateTime(),
              DateTime::fromParts(1899, 12, 30, 6));
    EXPECT_EQ(value(*connection, "SELECT TO_DATE('30/12/1899','DD/MM/YYYY') - :D FROM DUAL", params).toDouble(), 1.25);
    // stored, compared with the bound value and with one computed in SQL, fetched
    const QString stored = "SELECT COUNT(*) FROM ALVOR_FIN.BAIXA_TITULO_RECEBER WHERE DATA_BAIXA = ";
    EXPECT_EQ(value(*connection, stored + ":D", params).toInt(), 1);
    EXPECT_EQ(value(*connection, stored + "TO_DATE('30/12/1899','DD/MM/YYYY') - 1.25").toInt(), 1);
    EXPECT_EQ(value(*connection, "SELECT DATA_BAIXA FROM ALVOR_FIN.BAIXA_TITULO_RECEBER").toDateTime(), evening);
}

TEST_F(BoundDatesTest, BeyondOraclesCalendarIsRefused) {
    auto connection = connect();
    for (const double days : {1e15, -1e15, 1e300, 2958466.0 /* 01/01/10000 */}) {
        const BoundParams params{{"D", bound(Variant(DateTime(days)), FieldType::Date)}};
        EXPECT_TRUE(errorOf(*connection, "SELECT :D FROM DUAL", params).startsWith("ORA-01841")) << days;
    }
    const BoundParams last{{"D", bound(Variant(DateTime::fromParts(9999, 12, 31, 23, 59, 59)), FieldType::Date)}};
    EXPECT_EQ(value(*connection, "SELECT TO_CHAR(:D, 'DD/MM/YYYY HH24:MI:SS') FROM DUAL", last).toString(),
              "31/12/9999 23:59:59");
}

}  // namespace
