// The data dictionary views a user lists the schemas with: ALL_TABLES,
// USER_TABLES, ALL_TAB_COLUMNS and USER_TAB_COLUMNS, with Oracle's column
// names and figures, the USER_ ones holding the session user's schema; no
// DML on them.
#include "erp_fixture.h"

using namespace erp_test;

namespace {

// Adds only a printing helper to the shared ERP fixture.
class DictionaryTest : public ErpDatabaseTest {
protected:
    // Flattens the result: NULL prints as "-", columns are joined by '|' and rows by a space. An
    // empty result gives "".
    static QString listed(alvor::data::Connection& connection, const QString& sql) {
        QStringList lines;
        for (const auto& row : rows(connection, sql)) {
            QStringList values;
            for (const Variant& v : row) values << (v.isNull() ? QString("-") : v.toString());
            lines << values.join('|');
        }
        return lines.join(' ');
    }
};

}  // namespace

TEST_F(DictionaryTest, ViewsListTheTablesAndColumnsOfTheSchemas) {
    auto alvor = connect();
    // The session user ALVOR owns five tables. The TEMPORARY flag separates the per-connection
    // tables (Y) from the stored ones (N).
    EXPECT_EQ(listed(*alvor, "SELECT TABLE_NAME, TEMPORARY FROM USER_TABLES ORDER BY TABLE_NAME"),
              "ALVOR_SESSION|Y CLAUSULA_IN|Y MENSAGEM_ERRO|N SENHA_PAPEL|N USUARIO_EMPRESA|N");
    // These are Oracle's figures. NUMBER is 22 bytes with its precision and scale. DATE is 7 bytes
    // with NULL precision and scale. CHAR_LENGTH is 0 for anything that is not character data, and
    // 7 for PLACA_VEICULO.
    EXPECT_EQ(listed(*alvor,
                     "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, COLUMN_ID, "
                     "CHAR_LENGTH FROM ALL_TAB_COLUMNS WHERE OWNER = 'ALVOR_VEN' AND TABLE_NAME = 'ROMANEIO' "
                     "AND COLUMN_NAME IN ('SEQUENCIAL_ROMANEIO', 'DATA', 'PLACA_VEICULO', 'VALOR_FRETE') "
                     "ORDER BY COLUMN_ID"),
              "SEQUENCIAL_ROMANEIO|NUMBER|22|10|0|N|1|0 DATA|DATE|7|-|-|Y|3|0 PLACA_VEICULO|VARCHAR2|7|-|-|Y|7|7 "
              "VALOR_FRETE|NUMBER|22|15|2|Y|12|0");
    EXPECT_EQ(listed(*alvor, "SELECT COUNT(*) FROM ALL_TABLES WHERE OWNER = 'SYS' AND TABLE_NAME = 'DUAL'"), "1");
    // Joining ALL_TABLES on the owner USER gives the same five rows as USER_TABLES. This shows the
    // USER_ view is the ALL_ view limited to the session user.
    EXPECT_EQ(listed(*alvor,
                     "SELECT COUNT(*) FROM SYS.ALL_TABLES T JOIN USER_TABLES U "
                     "ON U.TABLE_NAME = T.TABLE_NAME AND T.OWNER = USER"),
              "5");
    // Columns come in COLUMN_ID order, and only the key CHAVE is NOT NULL.
    EXPECT_EQ(listed(*alvor,
                     "SELECT COLUMN_NAME || ':' || NULLABLE FROM USER_TAB_COLUMNS "
                     "WHERE TABLE_NAME = 'CLAUSULA_IN' ORDER BY COLUMN_ID"),
              "CHAVE:N NUMERO:Y DATA:Y CARACTER:Y");

    // Another user owns no table; ALL_ views are the same for everyone.
    auto other = connect("VENDEDOR");
    // VENDEDOR owns nothing, so both USER_ views are empty for that session.
    EXPECT_EQ(listed(*other, "SELECT COUNT(*) FROM USER_TABLES"), "0");
    EXPECT_EQ(listed(*other, "SELECT COUNT(*) FROM USER_TAB_COLUMNS"), "0");
    EXPECT_EQ(listed(*other, "SELECT COUNT(*) FROM ALL_TAB_COLUMNS"),
              listed(*alvor, "SELECT COUNT(*) FROM ALL_TAB_COLUMNS"));

    // Each statement must fail with ORA-01031, whether it is an INSERT, DELETE or UPDATE, and
    // whether the view is named with or without SYS.
    for (const char* dml : {"INSERT INTO USER_TABLES (TABLE_NAME) VALUES ('X')", "DELETE FROM ALL_TAB_COLUMNS",
                            "UPDATE SYS.ALL_TABLES SET TEMPORARY = 'Y'"})
        EXPECT_TRUE(errorOf(*alvor, dml).startsWith("ORA-01031: insufficient privileges")) << dml;
    // The refused statements left the view unchanged.
    EXPECT_EQ(listed(*alvor, "SELECT COUNT(*) FROM USER_TABLES"), "5");
}
