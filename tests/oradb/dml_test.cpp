// Oracle's other forms of changing data, on the ERP contract's tables:
// UPDATE ... SET (a, b) = (subquery), INSERT ALL / INSERT FIRST, and MERGE
// with its UPDATE, DELETE WHERE and INSERT branches. Each statement is one
// unit: when a part fails, nothing of it stays.
#include "erp_fixture.h"

using namespace erp_test;

namespace {

// Every test works through one connection, made as the default user ALVOR.
class DmlTest : public ErpDatabaseTest {
protected:
    // The base SetUp must run first, because it creates the database file that connect opens.
    void SetUp() override {
        ErpDatabaseTest::SetUp();
        db = connect();
    }
    // The rows of a query, one line each, values joined by '|'.
    QString listed(const QString& sql) {
        QStringList lines;
        for (const auto& row : rows(*db, sql)) {
            QStringList values;
            for (const Variant& v : row) values << (v.isNull() ? QString("-") : v.toString());
            lines << values.join('|');
        }
        return lines.join(' ');
    }
    // Lists the clients ordered by code, as code|name|city.
    QString clients() {
        return listed("SELECT CODIGO_CLIENTE, RAZAO_SOCIAL, CIDADE FROM ALVOR_FIN.CLIENTE ORDER BY 1");
    }
    // Discards the rows. A DataError is not caught here, so a failing statement ends the test with
    // an exception.
    void run(const QString& sql) { rows(*db, sql); }
    std::unique_ptr<alvor::oradb::OraConnection> db;
};

// CONNECT BY LEVEL <= 4 on DUAL yields four rows: N from 1 to 4 and NOME 'Nome 1' to 'Nome 4'.
// These rows are the source for INSERT ALL and INSERT FIRST.
const char* const kFourNumbers = "SELECT LEVEL N, 'Nome ' || LEVEL NOME FROM DUAL CONNECT BY LEVEL <= 4";

}  // namespace

TEST_F(DmlTest, UpdateSetsSeveralColumnsFromOneSubquery) {
    // Trip 1 refers to carrier 5. Trip 2 has no carrier, so its correlated subquery finds no row.
    run("INSERT INTO ALVOR_VEN.TRANSPORTADORA VALUES (5, 'Trans Ltda')");
    run("INSERT INTO ALVOR_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_TRANSPORTADORA, CODIGO_EMPRESA) "
        "VALUES (1, 5, 1)");
    run("INSERT INTO ALVOR_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, OBSERVACOES) VALUES (2, 1, 'x')");
    // For trip 1 the subquery yields 'Trans Ltda' and 5 * 2 = 10. For trip 2 both columns become
    // NULL. The plain assignment of PLACA_VEICULO applies to both rows.
    run("UPDATE ALVOR_VEN.ROMANEIO R SET (OBSERVACOES, CODIGO_EMPRESA) = "
        "(SELECT T.RAZAO_SOCIAL, T.SEQUENCIAL_TRANSPORTADORA * 2 FROM ALVOR_VEN.TRANSPORTADORA T "
        "WHERE T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA), PLACA_VEICULO = 'ABC1234'");
    // A subquery without rows sets NULL, as Oracle's does.
    EXPECT_EQ(listed("SELECT SEQUENCIAL_ROMANEIO, OBSERVACOES, CODIGO_EMPRESA, PLACA_VEICULO "
                     "FROM ALVOR_VEN.ROMANEIO ORDER BY 1"),
              "1|Trans Ltda|10|ABC1234 2|-|-|ABC1234");

    // Each statement is paired with the prefix of the message it must raise.
    const struct {
        const char* sql;
        const char* error;
    } refused[] = {
        {"UPDATE ALVOR_VEN.ROMANEIO SET (OBSERVACOES, CODIGO_EMPRESA) = (SELECT 'a' FROM DUAL)",
         "ORA-00947: not enough values"},
        {"UPDATE ALVOR_VEN.ROMANEIO SET (OBSERVACOES) = (SELECT 'a', 1 FROM DUAL)", "ORA-00913: too many values"},
        {"UPDATE ALVOR_VEN.ROMANEIO SET (OBSERVACOES, CODIGO_EMPRESA) = ('a', 1)",
         "ORA-01767: UPDATE ... SET expression must be a subquery"},
        {"UPDATE ALVOR_VEN.ROMANEIO SET (OBSERVACOES, CODIGO_EMPRESA) = "
         "(SELECT RAZAO_SOCIAL, 1 FROM ALVOR_FIN.CLIENTE)",
         "ORA-01427: single-row subquery returns more than one row"},
        {"UPDATE ALVOR_VEN.ROMANEIO SET (OBSERVACOES, CODIGO_EMPRESA) = "
         "(SELECT 'a', 1 FROM DUAL UNION ALL SELECT 'b', 2 FROM DUAL WHERE 1 = 0)",
         "ORA-01767: UPDATE ... SET expression must be a subquery: a set operation cannot give the columns"},
        {"UPDATE ALVOR_VEN.ROMANEIO SET (OBSERVACOES, PLACA_VEICULO) = (SELECT 'a', 'ABCDEFGH' FROM DUAL)",
         "ORA-12899: value too large for column \"ALVOR_VEN\".\"ROMANEIO\".\"PLACA_VEICULO\" (actual: 8, maximum: 7)"},
    };
    // Two clients make the subquery over CLIENTE return two rows, which the ORA-01427 case needs.
    run("INSERT INTO ALVOR_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (1, 'a')");
    run("INSERT INTO ALVOR_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (2, 'b')");
    // gtest evaluates the streamed message only on failure, so the statement runs a second time
    // only to show the actual error.
    for (const auto& c : refused)
        EXPECT_TRUE(errorOf(*db, c.sql).startsWith(c.error)) << c.sql << ": " << errorOf(*db, c.sql).toStdString();
    // None of the refused updates changed a row, not even the ORA-12899 one, whose first column
    // would have fit. Trip 2 is still the only one without observations.
    EXPECT_EQ(listed("SELECT COUNT(*) FROM ALVOR_VEN.ROMANEIO WHERE OBSERVACOES IS NULL"), "1");
}

TEST_F(DmlTest, InsertAllAndInsertFirstSendRowsToTheirTables) {
    // Unconditional: every row into every table, VALUES naming the subquery's columns.
    run(QString("INSERT ALL INTO ALVOR_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (N, NOME) "
                "INTO ALVOR_RH.FUNCIONARIO VALUES (N + 100, UPPER(NOME)) %1")
            .arg(kFourNumbers));
    // Each of the four source rows reached both tables. The employee table gets 100 + N and the
    // name in upper case.
    EXPECT_EQ(listed("SELECT CODIGO_CLIENTE, RAZAO_SOCIAL FROM ALVOR_FIN.CLIENTE ORDER BY 1"),
              "1|Nome 1 2|Nome 2 3|Nome 3 4|Nome 4");
    EXPECT_EQ(listed("SELECT CODIGO_FUNCIONARIO, NOME FROM ALVOR_RH.FUNCIONARIO ORDER BY 1"),
              "101|NOME 1 102|NOME 2 103|NOME 3 104|NOME 4");

    // NULLIF(N, 1) is NULL for N = 1, so the first and third conditions are unknown for that row.
    // Trace: N=2 gives 12|b, 22|c and carrier 2. N=3 gives 3|a, 13|b and carrier 3. N=4 gives 4|a,
    // 14|b and carrier 4.
    const char* const conditions =
        "WHEN NULLIF(N, 1) >= 3 THEN INTO ALVOR_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO) "
        "  VALUES (N, 'a') "
        "WHEN N >= 2 THEN INTO ALVOR_VEN.CATEGORIA_PEDIDO VALUES (N + 10, 'b') "
        "  INTO ALVOR_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA) VALUES (N) "
        "WHEN NULLIF(N, 1) < 3 THEN INTO ALVOR_VEN.CATEGORIA_PEDIDO VALUES (N + 20, 'c') "
        "ELSE INTO ALVOR_VEN.CATEGORIA_PEDIDO VALUES (N + 30, 'd') ";
    const QString categories =
        "SELECT SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO FROM ALVOR_VEN.CATEGORIA_PEDIDO ORDER BY 1";
    // The conditions come first and the source query last, as the statement requires.
    run(QString("INSERT ALL %1 %2").arg(conditions, kFourNumbers));
    // Row 1 makes two conditions unknown and none true: it goes to ELSE.
    EXPECT_EQ(listed(categories), "3|a 4|a 12|b 13|b 14|b 22|c 31|d");
    EXPECT_EQ(listed("SELECT SEQUENCIAL_TRANSPORTADORA FROM ALVOR_VEN.TRANSPORTADORA ORDER BY 1"), "2 3 4");
    run("DELETE FROM ALVOR_VEN.CATEGORIA_PEDIDO");
    run("DELETE FROM ALVOR_VEN.TRANSPORTADORA");
    // FIRST: only the first WHEN that holds.
    run(QString("INSERT FIRST %1 %2").arg(conditions, kFourNumbers));
    // FIRST keeps only the first WHEN that holds. N=2 stops at the second clause, so 12|b and
    // carrier 2. N=3 and N=4 stop at the first clause. N=1 again falls to ELSE.
    EXPECT_EQ(listed(categories), "3|a 4|a 12|b 31|d");
    EXPECT_EQ(listed("SELECT SEQUENCIAL_TRANSPORTADORA FROM ALVOR_VEN.TRANSPORTADORA ORDER BY 1"), "2");

    // One unit: a failing INTO leaves nothing of the statement.
    run("DELETE FROM ALVOR_VEN.CATEGORIA_PEDIDO");
    // The second INTO writes 101 characters into the carrier name and raises ORA-12899. The
    // category rows from the same statement must be gone afterwards.
    EXPECT_TRUE(errorOf(*db, QString("INSERT ALL INTO ALVOR_VEN.CATEGORIA_PEDIDO VALUES (N, 'ok') "
                                     "INTO ALVOR_VEN.TRANSPORTADORA VALUES (N, RPAD('x', 101, 'x')) %1")
                                 .arg(kFourNumbers))
                    .startsWith("ORA-12899"));
    EXPECT_EQ(listed("SELECT COUNT(*) FROM ALVOR_VEN.CATEGORIA_PEDIDO"), "0");
    // INSERT FIRST without WHEN is refused at column 14, where INTO begins after "INSERT FIRST ".
    EXPECT_EQ(
        errorOf(*db, QString("INSERT FIRST INTO ALVOR_VEN.CATEGORIA_PEDIDO VALUES (N, 'x') %1").arg(kFourNumbers)),
        "ORA-00905: missing keyword (line 1, column 14)");
    // A multi-table insert without a source query is refused.
    EXPECT_TRUE(errorOf(*db, "INSERT ALL INTO ALVOR_VEN.CATEGORIA_PEDIDO VALUES (1, 'x')")
                    .startsWith("ORA-00928: missing SELECT keyword"));
}

TEST_F(DmlTest, MergeUpdatesDeletesAndInserts) {
    run("INSERT INTO ALVOR_FIN.CLIENTE VALUES (1, 'Um', 'Lages')");
    run("INSERT INTO ALVOR_FIN.CLIENTE VALUES (2, 'Dois', 'Lages')");
    run("INSERT INTO ALVOR_FIN.CLIENTE VALUES (3, 'Tres', 'Lages')");
    const QString source =
        "(SELECT 2 ID, 'Dois novo' NOME, 'Tubarão' CIDADE FROM DUAL UNION ALL "
        " SELECT 3, 'Tres novo', 'Fim' FROM DUAL UNION ALL "
        " SELECT 4, 'Quatro', 'Fim' FROM DUAL UNION ALL "
        " SELECT 5, 'Cinco', 'Lages' FROM DUAL)";
    // Clients 2 and 3 match and are updated. DELETE WHERE tests the updated city, so client 3, now
    // 'Fim', is removed. Client 5 fails the insert's WHERE. Client 1 is not in the source and
    // stays as it was.
    run("MERGE INTO ALVOR_FIN.CLIENTE C USING " + source +
        " S ON (C.CODIGO_CLIENTE = S.ID) "
        "WHEN MATCHED THEN UPDATE SET C.RAZAO_SOCIAL = S.NOME, CIDADE = S.CIDADE DELETE WHERE C.CIDADE = 'Fim' "
        "WHEN NOT MATCHED THEN INSERT (CODIGO_CLIENTE, RAZAO_SOCIAL, CIDADE) VALUES (S.ID, S.NOME, S.CIDADE) "
        "WHERE S.ID <> 5");
    // 3 was updated and then deleted; 4 was inserted with the same city and stays.
    EXPECT_EQ(clients(), "1|Um|Lages 2|Dois novo|Tubarão 4|Quatro|Fim");

    // Only one branch, a table as the source, an UPDATE with its own WHERE.
    run("INSERT INTO ALVOR_RH.FUNCIONARIO VALUES (1, 'ANA')");
    run("INSERT INTO ALVOR_RH.FUNCIONARIO VALUES (2, 'BIA')");
    // Only clients 1 and 2 match employees, and the UPDATE's WHERE holds only for client 1. Client
    // 2 is in Tubarão by now.
    run("MERGE INTO ALVOR_FIN.CLIENTE C USING ALVOR_RH.FUNCIONARIO F ON (F.CODIGO_FUNCIONARIO = C.CODIGO_CLIENTE) "
        "WHEN MATCHED THEN UPDATE SET RAZAO_SOCIAL = F.NOME || ' ' || C.CIDADE WHERE C.CIDADE = 'Lages'");
    EXPECT_EQ(clients(), "1|ANA Lages|Lages 2|Dois novo|Tubarão 4|Quatro|Fim");
    // The target has no alias here. Codes 11 and 12 have no match, so both employees are inserted
    // with a NULL city.
    run("MERGE INTO ALVOR_FIN.CLIENTE USING ALVOR_RH.FUNCIONARIO F ON (F.CODIGO_FUNCIONARIO + 10 = CODIGO_CLIENTE) "
        "WHEN NOT MATCHED THEN INSERT VALUES (F.CODIGO_FUNCIONARIO + 10, F.NOME, NULL)");
    EXPECT_EQ(clients(), "1|ANA Lages|Lages 2|Dois novo|Tubarão 4|Quatro|Fim 11|ANA|- 12|BIA|-");

    // The cases are: a key from the ON clause set in UPDATE, a NULL key inserted, a city longer
    // than 60 characters, a MERGE with no WHEN, and a source that gives several rows for one
    // target row.
    const struct {
        const char* sql;
        const char* error;
    } refused[] = {
        {"MERGE INTO ALVOR_FIN.CLIENTE C USING ALVOR_RH.FUNCIONARIO F ON (C.CODIGO_CLIENTE = F.CODIGO_FUNCIONARIO) "
         "WHEN MATCHED THEN UPDATE SET C.CODIGO_CLIENTE = 9",
         "ORA-38104: Columns referenced in the ON Clause cannot be updated: \"C\".\"CODIGO_CLIENTE\""},
        {"MERGE INTO ALVOR_FIN.CLIENTE C USING ALVOR_RH.FUNCIONARIO F ON (C.CODIGO_CLIENTE = F.CODIGO_FUNCIONARIO + "
         "100) "
         "WHEN NOT MATCHED THEN INSERT (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (NULL, F.NOME)",
         "ORA-01400: cannot insert NULL into (\"ALVOR_FIN\".\"CLIENTE\".\"CODIGO_CLIENTE\")"},
        {"MERGE INTO ALVOR_FIN.CLIENTE C USING ALVOR_RH.FUNCIONARIO F ON (C.CODIGO_CLIENTE = F.CODIGO_FUNCIONARIO) "
         "WHEN MATCHED THEN UPDATE SET CIDADE = RPAD(F.NOME, 61, '.') "
         "WHEN NOT MATCHED THEN INSERT VALUES (F.CODIGO_FUNCIONARIO, F.NOME, NULL)",
         "ORA-12899: value too large for column \"ALVOR_FIN\".\"CLIENTE\".\"CIDADE\" (actual: 61, maximum: 60)"},
        {"MERGE INTO ALVOR_FIN.CLIENTE C USING ALVOR_RH.FUNCIONARIO F ON (C.CODIGO_CLIENTE = F.CODIGO_FUNCIONARIO) ",
         "ORA-00905: missing keyword"},
        {"MERGE INTO ALVOR_FIN.CLIENTE C USING ALVOR_RH.FUNCIONARIO F ON (C.CODIGO_CLIENTE IN (1, 2)) "
         "WHEN MATCHED THEN UPDATE SET C.RAZAO_SOCIAL = F.NOME",
         "ORA-30926: unable to get a stable set of rows in the source tables"},
    };
    // Each statement runs once and must fail with the listed prefix.
    for (const auto& c : refused) {
        const QString error = errorOf(*db, c.sql);
        EXPECT_TRUE(error.startsWith(c.error)) << c.sql << ": " << error.toStdString();
    }
    // The refused merges left every client exactly as it was before.
    EXPECT_EQ(clients(), "1|ANA Lages|Lages 2|Dois novo|Tubarão 4|Quatro|Fim 11|ANA|- 12|BIA|-");
}
