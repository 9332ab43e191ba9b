// What the ERP contract's columns accept, as Oracle enforces it on INSERT
// and UPDATE, literal and bound values alike: NOT NULL (keys included),
// declared text lengths in characters, and number precision with values
// rounded to the column's scale. A refused statement stores nothing.
#include "erp_fixture.h"
#include "platform/oradb/erp_schema.h"

using namespace erp_test;

namespace {

class ConstraintsTest : public ErpDatabaseTest {
protected:
    void SetUp() override {
        ErpDatabaseTest::SetUp();
        connection = connect();
        rows(*connection,
             "INSERT INTO ALVOR_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, PLACA_VEICULO) "
             "VALUES (1, 1, 'ABC1D23')");
    }
    std::unique_ptr<alvor::oradb::OraConnection> connection;
};

struct RefusedCase {
    const char* sql;
    const char* error;
};

const RefusedCase kRefused[] = {
    // NULL for a key the database would otherwise number, written or implied
    {"INSERT INTO ALVOR_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA) VALUES (NULL)",
     "ORA-01400: cannot insert NULL into (\"ALVOR_VEN\".\"TRANSPORTADORA\".\"SEQUENCIAL_TRANSPORTADORA\")"},
    {"INSERT INTO ALVOR_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL) SELECT NULL, 'X' FROM DUAL",
     "ORA-01400: cannot insert NULL into (\"ALVOR_VEN\".\"TRANSPORTADORA\".\"SEQUENCIAL_TRANSPORTADORA\")"},
    {"INSERT INTO ALVOR_VEN.TRANSPORTADORA VALUES (NULL, 'X')",
     "ORA-01400: cannot insert NULL into (\"ALVOR_VEN\".\"TRANSPORTADORA\".\"SEQUENCIAL_TRANSPORTADORA\")"},
    // a NOT NULL column left out
    {"INSERT INTO ALVOR_VEN.BOLETIM_PEDIDO_REFATURADO (ID_BOLETIM_OCORRENCIA_DEV) VALUES (1)",
     "ORA-01400: cannot insert NULL into (\"ALVOR_VEN\".\"BOLETIM_PEDIDO_REFATURADO\".\"SEQUENCIAL_PEDIDO\")"},
    {"INSERT INTO ALVOR.CLAUSULA_IN (CHAVE, NUMERO) VALUES ('', 1)",
     "ORA-01400: cannot insert NULL into (\"ALVOR\".\"CLAUSULA_IN\".\"CHAVE\")"},
    {"UPDATE ALVOR_VEN.ROMANEIO SET SEQUENCIAL_ROMANEIO = NULL",
     "ORA-01407: cannot update (\"ALVOR_VEN\".\"ROMANEIO\".\"SEQUENCIAL_ROMANEIO\") to NULL"},
    // texts past the declared length, counted in characters
    {"INSERT INTO ALVOR_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, PLACA_VEICULO) VALUES (2, RPAD('X', 5000, 'X'))",
     "ORA-12899: value too large for column \"ALVOR_VEN\".\"ROMANEIO\".\"PLACA_VEICULO\" (actual: 5000, maximum: 7)"},
    {"UPDATE ALVOR_VEN.ROMANEIO SET PLACA_VEICULO = 'ÁÉÍÓÚÇÃO' WHERE SEQUENCIAL_ROMANEIO = 1",
     "ORA-12899: value too large for column \"ALVOR_VEN\".\"ROMANEIO\".\"PLACA_VEICULO\" (actual: 8, maximum: 7)"},
    {"INSERT INTO ALVOR_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, SITUACAO) VALUES (1, 10)",
     "ORA-12899: value too large for column \"ALVOR_MAT\".\"NOTA_SAIDA\".\"SITUACAO\" (actual: 2, maximum: 1)"},
    // numbers past the precision: NUMBER(10) codes, NUMBER(15,2) amounts
    {"INSERT INTO ALVOR_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO) VALUES (10000000000)",
     "ORA-01438: value larger than specified precision allowed for this column"},
    {"INSERT INTO ALVOR_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA) VALUES (3, -12345678901)",
     "ORA-01438: value larger than specified precision allowed for this column"},
    {"UPDATE ALVOR_VEN.ROMANEIO SET VALOR_FRETE = 10000000000000",
     "ORA-01438: value larger than specified precision allowed for this column"},
    {"UPDATE ALVOR_VEN.ROMANEIO SET CODIGO_EMPRESA = 9999999999.5",
     "ORA-01438: value larger than specified precision allowed for this column"},
    {"UPDATE ALVOR_VEN.ROMANEIO SET CODIGO_EMPRESA = CODIGO_EMPRESA * 1E10",
     "ORA-01438: value larger than specified precision allowed for this column"},
};

}  // namespace

TEST_F(ConstraintsTest, ValuesAColumnDoesNotTakeAreRefusedWithOraclesError) {
    for (const RefusedCase& c : kRefused) {
        EXPECT_EQ(errorOf(*connection, c.sql), c.error) << c.sql;
        // Nothing of the refused statement stays.
        EXPECT_EQ(value(*connection, "SELECT COUNT(*) FROM ALVOR_VEN.ROMANEIO").toInt(), 1) << c.sql;
        EXPECT_EQ(value(*connection,
                        "SELECT PLACA_VEICULO || '/' || NVL(VALOR_FRETE, 0) || '/' || CODIGO_EMPRESA "
                        "FROM ALVOR_VEN.ROMANEIO")
                      .toString(),
                  "ABC1D23/0/1")
            << c.sql;
        EXPECT_EQ(value(*connection, "SELECT COUNT(*) FROM ALVOR_VEN.TRANSPORTADORA").toInt(), 0) << c.sql;
    }
}

TEST_F(ConstraintsTest, BoundValuesAreCheckedAsLiteralsAre) {
    const QString insert =
        "INSERT INTO ALVOR_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, PLACA_VEICULO, VALOR_FRETE) "
        "VALUES (:ID, :PLACA, :FRETE)";
    BoundParams params{{"ID", bound(Variant(2), FieldType::Integer)},
                       {"PLACA", bound(Variant(QString("ABCDEFGHIJ")), FieldType::String)},
                       {"FRETE", bound(Variant(10.5), FieldType::Float)}};
    EXPECT_EQ(errorOf(*connection, insert, params),
              "ORA-12899: value too large for column \"ALVOR_VEN\".\"ROMANEIO\".\"PLACA_VEICULO\" (actual: 10, "
              "maximum: 7)");
    params["PLACA"] = bound(Variant(QString("XYZ9A87")), FieldType::String);
    params["ID"] = bound(Variant::null(), FieldType::Integer);
    EXPECT_EQ(errorOf(*connection, insert, params),
              "ORA-01400: cannot insert NULL into (\"ALVOR_VEN\".\"ROMANEIO\".\"SEQUENCIAL_ROMANEIO\")");
    params["ID"] = bound(Variant(2), FieldType::Integer);
    params["FRETE"] = bound(Variant(1.0e14), FieldType::Float);
    EXPECT_EQ(errorOf(*connection, insert, params),
              "ORA-01438: value larger than specified precision allowed for this column");
    params["FRETE"] = bound(Variant(QString("1234,565")), FieldType::String);
    EXPECT_EQ(errorOf(*connection, insert, params), "");
    EXPECT_EQ(value(*connection, "SELECT TO_CHAR(VALOR_FRETE) FROM ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 2")
                  .toString(),
              "1234,57");
}

// What fits is stored, numbers rounded to the column's scale as Oracle does.
TEST_F(ConstraintsTest, ValuesWithinTheDeclaredSizesAreStored) {
    rows(*connection,
         "INSERT INTO ALVOR_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, PLACA_VEICULO, "
         "VALOR_FRETE) VALUES (9999999999, -9999999999, 'ÁÉÍÓÚÇÃ', 9999999999999.99)");
    rows(*connection,
         "INSERT INTO ALVOR_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, QUANTIDADE, PRECO_UNITARIO) "
         "VALUES (1, 2.0005, 12.34567)");
    rows(*connection,
         "UPDATE ALVOR_VEN.ROMANEIO SET VALOR_FRETE = 2.675, PLACA_VEICULO = NULL "
         "WHERE SEQUENCIAL_ROMANEIO = 1");
    EXPECT_EQ(value(*connection,
                    "SELECT TO_CHAR(CODIGO_EMPRESA) || ' ' || PLACA_VEICULO || ' ' || "
                    "TO_CHAR(VALOR_FRETE, 'FM9999999999999D00') FROM ALVOR_VEN.ROMANEIO "
                    "WHERE SEQUENCIAL_ROMANEIO = 9999999999")
                  .toString()
                  .toStdString(),
              "-9999999999 ÁÉÍÓÚÇÃ 9999999999999,99");
    EXPECT_EQ(value(*connection,
                    "SELECT TO_CHAR(VALOR_FRETE) || ' ' || NVL(PLACA_VEICULO, '-') FROM "
                    "ALVOR_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 1")
                  .toString(),
              "2,68 -");
    EXPECT_EQ(value(*connection,
                    "SELECT TO_CHAR(QUANTIDADE) || ' ' || TO_CHAR(PRECO_UNITARIO) FROM "
                    "ALVOR_VEN.ITEM_PEDIDO")
                  .toString(),
              "2,001 12,3457");
    // An INSERT ... SELECT of no rows refuses nothing.
    EXPECT_EQ(errorOf(*connection,
                      "INSERT INTO ALVOR_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA) "
                      "SELECT NULL FROM DUAL WHERE 1 = 0"),
              "");
}

// The sizes the catalogue declares for every text and number column, as
// DESCRIBE shows them.
TEST_F(ConstraintsTest, EveryTextColumnHasADeclaredLength) {
    for (const auto& table : alvor::oradb::erpCatalog().tables())
        for (const auto& column : table.columns) {
            if (column.type != alvor::oradb::SqlType::Varchar) continue;
            EXPECT_GT(column.length, 0) << table.name.toStdString() << '.' << column.name.toStdString();
        }
    const auto* romaneio = alvor::oradb::erpCatalog().findTable("ALVOR_VEN", "ROMANEIO");
    ASSERT_NE(romaneio, nullptr);
    EXPECT_EQ(declaredType(*romaneio->column("PLACA_VEICULO")), "VARCHAR2(7)");
    EXPECT_EQ(declaredType(*romaneio->column("VALOR_FRETE")), "NUMBER(15,2)");
    EXPECT_EQ(declaredType(*romaneio->column("SEQUENCIAL_ROMANEIO")), "NUMBER(10)");
    EXPECT_EQ(declaredType(*romaneio->column("DATA")), "DATE");
}
