// The ERP contract: every table and column the trip-closing statements, the
// session routines and the error handler name exists with its Oracle type,
// takes an INSERT that names only those columns, and every join key can be
// looked up through an index. Constraint failures read as Oracle's errors.
#include <sqlite3.h>

#include "erp_fixture.h"
#include "platform/oradb/erp_schema.h"

using namespace erp_test;
using alvor::oradb::SqlType;

namespace {

// Table: columns with their types (N number, V varchar2, D date, B blob), as
// the module's statements use them.
const char* const kContract[] = {
    "ALVOR.ALVOR_SESSION: NAME V, C_VALUE V, N_VALUE N",
    "ALVOR.CLAUSULA_IN: CHAVE N, NUMERO N, DATA D, CARACTER V",
    "ALVOR_FIS.EMPRESA: CODIGO_EMPRESA N, RAZAO_SOCIAL V, LOGOTIPO B",
    "ALVOR_FIS.INCONSISTENCIA_CONTABILIZACAO: CODIGO_EMPRESA N, DATA D, CHAVE N, ESPECIE V, DOCUMENTO V, "
    "DESCRICAO_ERRO V",
    "ALVOR_VEN.ROMANEIO: SEQUENCIAL_ROMANEIO N, OBSERVACOES V, CODIGO_EMPRESA N, DATA D, DATA_FINANCEIRO D, "
    "DATA_SAIDA D, DATA_RETORNO D, PLACA_VEICULO V, CODIGO_MOTORISTA N, SEQUENCIAL_TRANSPORTADORA N, "
    "USUARIO_BAIXA V, USUARIO_VISTO_FECHAMENTO V, VALOR_FRETE N",
    "ALVOR_VEN.ROMANEIO_ACERTO_PASTA: ID_ROMANEIO_ACERTO_PASTA N, SEQUENCIAL_ROMANEIO N, SEQUENCIAL_NOTA_SAIDA N, "
    "VALOR_ACERTO_BOLETO N, VALOR_ACERTO_CARTEIRA N, VALOR_ACERTO_CHEQUE N, VALOR_ACERTO_DINHEIRO N, "
    "VALOR_SOBRA_DINHEIRO N, VALOR_SOBRA_CHEQUE N",
    "ALVOR_VEN.ROMANEIO_ACERTO_PASTA_ADTO: ID_CREDITO_INDEFINIDO N, SEQUENCIAL_ROMANEIO N, SEQUENCIAL_CHEQUE_PRE N, "
    "TIPO V",
    "ALVOR_VEN.ROMANEIO_ACERTO_PASTA_DINHEIRO: ID_ROMANEIO_ACERTO_PASTA N",
    "ALVOR_VEN.PEDIDO: SEQUENCIAL_PEDIDO N, SEQUENCIAL_ROMANEIO N, CODIGO_CLIENTE N, ID_ESPECIE_COBRANCA N, "
    "SEQUENCIAL_CATEGORIA_PEDIDO N",
    "ALVOR_VEN.ITEM_PEDIDO: SEQUENCIAL_PEDIDO N, QUANTIDADE_FATURAR N",
    "ALVOR_VEN.CATEGORIA_PEDIDO: SEQUENCIAL_CATEGORIA_PEDIDO N",
    "ALVOR_VEN.TRANSPORTADORA: SEQUENCIAL_TRANSPORTADORA N, RAZAO_SOCIAL V",
    "ALVOR_VEN.BOLETIM_OCORRENCIA_DEV: ID_BOLETIM_OCORRENCIA_DEV N, SEQUENCIAL_PEDIDO N, SEQUENCIAL_NOTA_ENTRADA N",
    "ALVOR_VEN.BOLETIM_PEDIDO_REFATURADO: ID_BOLETIM_OCORRENCIA_DEV N, SEQUENCIAL_PEDIDO N",
    "ALVOR_MAT.NOTA_SAIDA: SEQUENCIAL_NOTA_SAIDA N, NOTA_SAIDA N, VALOR_TOTAL N, SITUACAO V, ORIGEM V, "
    "DATA_CANCELAMENTO D, SEQUENCIAL_PEDIDO N, SEQUENCIAL_ROMANEIO N",
    "ALVOR_MAT.NOTA_SAIDA_CANHOTO: SEQUENCIAL_NOTA_SAIDA N",
    "ALVOR_MAT.NOTA_ENTRADA: SEQUENCIAL_NOTA_ENTRADA N, DATA_ENTRADA D, VALOR_TOTAL N",
    "ALVOR_FIN.CLIENTE: CODIGO_CLIENTE N, RAZAO_SOCIAL V",
    "ALVOR_FIN.ESPECIE_COBRANCA: ID_ESPECIE_COBRANCA N, DESCRICAO V, TIPO V",
    "ALVOR_FIN.TITULO_RECEBER: SEQUENCIAL_TITULO_RECEBER N, VALOR N, SEQUENCIAL_ROMANEIO N",
    "ALVOR_FIN.TITULO_RECEBER_BOLETO: SEQUENCIAL_TITULO_RECEBER N, DATA_CRIACAO D",
    "ALVOR_FIN.RELACIONAMENTO_TITULO_RECEBER: SEQUENCIAL_TITULO_RECEBER N, SEQUENCIAL_NOTA_SAIDA N, "
    "SEQUENCIAL_PEDIDO N",
    "ALVOR_FIN.CREDITO_INDEFINIDO: ID_CREDITO_INDEFINIDO N, VALOR N",
    "ALVOR_FIN.MOVIMENTO_BANCARIO: SEQUENCIAL_MOVIMENTO_BANCARIO N, VALOR N",
    "ALVOR_FIN.RELACIONA_MOVTO_BANCARIO: SEQUENCIAL_MOVIMENTO_BANCARIO N, TIPO V, SEQUENCIAL_ROMANEIO N",
    "ALVOR_RH.FUNCIONARIO: CODIGO_FUNCIONARIO N, NOME V",
};

// Columns the statements join or filter on: each must be found through an
// index (or the table's integer key), not by scanning the table.
const char* const kJoinKeys[] = {
    "ALVOR_VEN.ROMANEIO.SEQUENCIAL_ROMANEIO",
    "ALVOR_VEN.ROMANEIO.CODIGO_EMPRESA",
    "ALVOR_VEN.PEDIDO.SEQUENCIAL_PEDIDO",
    "ALVOR_VEN.PEDIDO.SEQUENCIAL_ROMANEIO",
    "ALVOR_MAT.NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA",
    "ALVOR_MAT.NOTA_SAIDA.SEQUENCIAL_PEDIDO",
    "ALVOR_MAT.NOTA_SAIDA.SEQUENCIAL_ROMANEIO",
    "ALVOR_VEN.ROMANEIO_ACERTO_PASTA.SEQUENCIAL_NOTA_SAIDA",
    "ALVOR_VEN.ROMANEIO_ACERTO_PASTA.SEQUENCIAL_ROMANEIO",
    "ALVOR_FIN.ESPECIE_COBRANCA.ID_ESPECIE_COBRANCA",
    "ALVOR_VEN.CATEGORIA_PEDIDO.SEQUENCIAL_CATEGORIA_PEDIDO",
    "ALVOR_FIN.CLIENTE.CODIGO_CLIENTE",
    "ALVOR_RH.FUNCIONARIO.CODIGO_FUNCIONARIO",
    "ALVOR_VEN.TRANSPORTADORA.SEQUENCIAL_TRANSPORTADORA",
    "ALVOR_VEN.BOLETIM_OCORRENCIA_DEV.SEQUENCIAL_PEDIDO",
    "ALVOR_VEN.BOLETIM_OCORRENCIA_DEV.ID_BOLETIM_OCORRENCIA_DEV",
    "ALVOR_MAT.NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA",
    "ALVOR_VEN.BOLETIM_PEDIDO_REFATURADO.ID_BOLETIM_OCORRENCIA_DEV",
    "ALVOR_VEN.BOLETIM_PEDIDO_REFATURADO.SEQUENCIAL_PEDIDO",
    "ALVOR_VEN.ITEM_PEDIDO.SEQUENCIAL_PEDIDO",
    "ALVOR_FIN.RELACIONAMENTO_TITULO_RECEBER.SEQUENCIAL_NOTA_SAIDA",
    "ALVOR_FIN.RELACIONAMENTO_TITULO_RECEBER.SEQUENCIAL_PEDIDO",
    "ALVOR_FIN.TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER",
    "ALVOR_FIN.TITULO_RECEBER.SEQUENCIAL_ROMANEIO",
    "ALVOR_FIN.TITULO_RECEBER_BOLETO.SEQUENCIAL_TITULO_RECEBER",
    "ALVOR_MAT.NOTA_SAIDA_CANHOTO.SEQUENCIAL_NOTA_SAIDA",
    "ALVOR_VEN.ROMANEIO_ACERTO_PASTA_ADTO.SEQUENCIAL_ROMANEIO",
    "ALVOR_FIN.CREDITO_INDEFINIDO.ID_CREDITO_INDEFINIDO",
    "ALVOR_FIN.RELACIONA_MOVTO_BANCARIO.SEQUENCIAL_ROMANEIO",
    "ALVOR_FIN.MOVIMENTO_BANCARIO.SEQUENCIAL_MOVIMENTO_BANCARIO",
    "ALVOR_VEN.ROMANEIO_ACERTO_PASTA_DINHEIRO.ID_ROMANEIO_ACERTO_PASTA",
    "ALVOR_FIS.EMPRESA.CODIGO_EMPRESA",
    "ALVOR.USUARIO_EMPRESA.USUARIO",
};

// One column of the contract, with the type decoded from its letter.
struct ContractColumn {
    QString name;
    SqlType type;
};
// One contract table, split into schema and name.
struct ContractTable {
    QString schema, name;
    std::vector<ContractColumn> columns;
};

// Parses each kContract line. The part before ':' splits on '.' into schema and table. The rest is
// a comma list of "NAME code". For example, "ALVOR_FIN.CLIENTE: CODIGO_CLIENTE N, RAZAO_SOCIAL V"
// gives ALVOR_FIN, CLIENTE, Number and Varchar.
std::vector<ContractTable> contract() {
    std::vector<ContractTable> tables;
    for (const char* line : kContract) {
        const QString text(line);
        ContractTable table;
        table.schema = text.section(':', 0, 0).section('.', 0, 0);
        table.name = text.section(':', 0, 0).section('.', 1, 1);
        for (const QString& column : text.section(':', 1).split(',')) {
            // trimmed removes the space after ':' and after each comma, so that split(' ') leaves
            // exactly the name and the code.
            const QStringList parts = column.trimmed().split(' ');
            // Only the first letter of the code is read. Any letter other than N, V or D becomes
            // Blob.
            const QChar code = parts[1][0];
            table.columns.push_back({parts[0], code == 'N'   ? SqlType::Number
                                               : code == 'V' ? SqlType::Varchar
                                               : code == 'D' ? SqlType::Date
                                                             : SqlType::Blob});
        }
        tables.push_back(table);
    }
    return tables;
}

// Derives a sample from the running seed so that values differ between columns. The day is 1 +
// seed % 28, always from 1 to 28, so it is valid in October. The blob has an explicit length of 4
// and starts with "BM".
Variant sampleValue(SqlType type, int seed) {
    switch (type) {
    case SqlType::Number: return Variant(seed);
    case SqlType::Date: return Variant(DateTime::fromParts(2026, 10, 1 + seed % 28, 8, 30));
    case SqlType::Blob: return Variant::fromBlob(QByteArray("BM\x01\x02", 4));
    default: return Variant(QString("texto %1").arg(seed));
    }
}

// Numbers are bound as Float, dates as Date, blobs as Blob and everything else as String.
FieldType declaredType(SqlType type) {
    switch (type) {
    case SqlType::Number: return FieldType::Float;
    case SqlType::Date: return FieldType::Date;
    case SqlType::Blob: return FieldType::Blob;
    default: return FieldType::String;
    }
}

class ErpSchemaTest : public ErpDatabaseTest {};

}  // namespace

TEST_F(ErpSchemaTest, CatalogueHoldsEveryContractColumnWithItsType) {
    // ASSERT on a missing table or column stops the test, because the pointer is used right after.
    const auto& catalog = alvor::oradb::erpCatalog();
    for (const ContractTable& expected : contract()) {
        const auto* table = catalog.findTable(expected.schema, expected.name);
        ASSERT_NE(table, nullptr) << expected.schema.toStdString() << '.' << expected.name.toStdString();
        for (const ContractColumn& column : expected.columns) {
            const auto* found = table->column(column.name);
            ASSERT_NE(found, nullptr) << expected.name.toStdString() << '.' << column.name.toStdString();
            EXPECT_EQ(found->type, column.type) << expected.name.toStdString() << '.' << column.name.toStdString();
        }
    }
}

TEST_F(ErpSchemaTest, SqliteTablesMatchTheCatalogue) {
    // Temporary tables are skipped because they exist per connection, not in the file that the
    // writer handle sees.
    auto connection = connect();  // creates the per-connection tables too
    for (const auto& table : alvor::oradb::erpCatalog().tables()) {
        if (table.temporary) continue;
        sqlite3_stmt* stmt = nullptr;
        const QString sql = QString("SELECT name FROM pragma_table_info('%1')").arg(table.sqliteName);
        ASSERT_EQ(sqlite3_prepare_v2(writer->handle(), sql.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK);
        QStringList columns;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        QStringList expected;
        for (const auto& column : table.columns) expected << column.name;
        EXPECT_EQ(columns, expected) << table.sqliteName.toStdString();
    }
}

TEST_F(ErpSchemaTest, InsertNamingOnlyTheContractColumnsSucceeds) {
    auto connection = connect();
    // The seed keeps counting across every column of every table, so no two samples share a value.
    int seed = 1;
    for (const ContractTable& table : contract()) {
        QStringList names, marks;
        BoundParams params;
        for (const ContractColumn& column : table.columns) {
            names << column.name;
            marks << ":" + column.name;
            Variant sample = sampleValue(column.type, seed++);
            // A text within the column's declared length.
            const auto* declared = alvor::oradb::erpCatalog().findTable(table.schema, table.name)->column(column.name);
            if (declared && declared->length > 0) sample = Variant(sample.toString().right(declared->length));
            params[column.name] = bound(sample, declaredType(column.type));
        }
        const QString qualified = table.schema + '.' + table.name;
        const QString insert =
            QString("INSERT INTO %1 (%2) VALUES (%3)").arg(qualified, names.join(", "), marks.join(", "));
        // The database is fresh and each contract table appears once in kContract, so one
        // successful insert leaves exactly one row.
        EXPECT_EQ(errorOf(*connection, insert, params), "") << insert.toStdString();
        EXPECT_EQ(value(*connection, "SELECT COUNT(*) FROM " + qualified).toInt(), 1) << qualified.toStdString();
    }
}

TEST_F(ErpSchemaTest, KeyLeftOutOfAnInsertIsGenerated) {
    auto connection = connect();
    // CODIGO_CLIENTE is left out, so the database must fill it with increasing, non-NULL keys.
    rows(*connection, "INSERT INTO ALVOR_FIN.CLIENTE (RAZAO_SOCIAL) VALUES ('Açougue Boa Vista')");
    rows(*connection, "INSERT INTO ALVOR_FIN.CLIENTE (RAZAO_SOCIAL) VALUES ('Mercado Central')");
    const Rows keys = rows(*connection, "SELECT CODIGO_CLIENTE FROM ALVOR_FIN.CLIENTE ORDER BY CODIGO_CLIENTE");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_FALSE(keys[0][0].isNull());
    EXPECT_LT(keys[0][0].toInt(), keys[1][0].toInt());
}

// Whole numbers past 2^53 reach the caller unrounded, from arithmetic and from sums alike.
TEST_F(ErpSchemaTest, WholeNumbersKeepAll64Bits) {
    // 2^53 is 9007199254740992, and 123456789012345678 is past it. A double would round these
    // results, so only exact 64-bit integer arithmetic passes.
    auto connection = connect();
    rows(*connection, "INSERT INTO ALVOR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 123456789012345678)");
    rows(*connection, "INSERT INTO ALVOR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 1)");
    EXPECT_EQ(value(*connection, "SELECT 123456789012345678 + 1 FROM DUAL").toInt64(), 123456789012345679);
    EXPECT_EQ(value(*connection, "SELECT SUM(NUMERO) FROM ALVOR.CLAUSULA_IN").toInt64(), 123456789012345679);
    EXPECT_EQ(value(*connection, "SELECT MAX(NUMERO) - 1 FROM ALVOR.CLAUSULA_IN").toInt64(), 123456789012345677);
}

TEST_F(ErpSchemaTest, ConstraintFailuresReadAsOracleErrors) {
    auto connection = connect();
    // The error names the column in Oracle's quoted owner.table.column form.
    EXPECT_EQ(errorOf(*connection, "INSERT INTO ALVOR.CLAUSULA_IN (NUMERO) VALUES (4711)"),
              "ORA-01400: cannot insert NULL into (\"ALVOR\".\"CLAUSULA_IN\".\"CHAVE\")");
    // Inserting code 7 twice must report the primary key constraint by its Oracle-style name.
    rows(*connection, "INSERT INTO ALVOR_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (7, 'A')");
    EXPECT_EQ(errorOf(*connection, "INSERT INTO ALVOR_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (7, 'B')"),
              "ORA-00001: unique constraint (ALVOR_FIN.CLIENTE_PK) violated");
}

TEST_F(ErpSchemaTest, EveryJoinKeyIsFoundThroughAnIndex) {
    // Each key is "SCHEMA.TABLE.COLUMN". The first two parts together are the SQLite table name,
    // quoted as one identifier.
    for (const char* key : kJoinKeys) {
        const QString column = QString(key).section('.', 2, 2);
        const QString table = QString(key).section('.', 0, 1);
        const QString sql = QString("EXPLAIN QUERY PLAN SELECT * FROM \"%1\" WHERE \"%2\" = ?").arg(table, column);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(writer->handle(), sql.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK) << key;
        QString plan;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
        sqlite3_finalize(stmt);
        EXPECT_TRUE(plan.startsWith("SEARCH") && !plan.contains("SCAN")) << key << ": " << plan.toStdString();
    }
}

TEST_F(ErpSchemaTest, ConnectingToAMissingOrForeignFileFailsClearly) {
    alvor::oradb::ConnectionOptions options;
    options.path = dir.filePath("nao-existe.db");
    // The constructor opens the file itself. Reaching the next line means the missing file was
    // accepted.
    try {
        alvor::oradb::OraConnection connection(options);
        FAIL() << "a missing file opened";
    } catch (const alvor::data::DataError& e) {
        EXPECT_TRUE(e.message().contains("não existe")) << e.message().toStdString();
        // Connecting must not leave a new empty file behind.
        EXPECT_FALSE(QFile::exists(options.path)) << "connecting must not create the file";
    }
    // A plain text file is not a database, and opening it must raise DataError as well.
    options.path = dir.filePath("outro.txt");
    QFile other(options.path);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not a database");
    other.close();
    EXPECT_THROW(alvor::oradb::OraConnection connection(options), alvor::data::DataError);
}
