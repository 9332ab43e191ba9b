// The ERP contract's tables as one table of definitions: schema, name, key,
// typed columns and indexed join keys. The catalogue and the DDL are both
// read off these definitions.
//
// Storage conventions shared with the translator: a table lives in SQLite as
// one identifier "SCHEMA.TABLE"; NUMBER columns have NUMERIC affinity (integral
// values come back as integers), DATE columns hold the platform's serial days
// as REAL, VARCHAR2 is TEXT, BLOB is a blob. A single-column numeric key is an
// INTEGER PRIMARY KEY, so an INSERT that leaves it out gets a fresh key.
#include "erp_schema.h"

#include <sqlite3.h>
#include <variant>

#include "../data/errors.h"
#include "packages.h"

namespace alvor::oradb {

namespace {

constexpr SqlType N = SqlType::Number;
constexpr SqlType V = SqlType::Varchar;
constexpr SqlType D = SqlType::Date;
constexpr SqlType B = SqlType::Blob;

struct ColumnDef {
    const char* name;
    SqlType type;
    bool required = false;  // NOT NULL besides the key
};

struct TableDef {
    const char* schema;
    const char* name;
    std::vector<const char*> key;      // primary key columns
    std::vector<ColumnDef> columns;    // key columns included
    std::vector<const char*> indexes;  // one single-column index each
    bool temporary = false;            // private to each connection
    bool dictionary = false;           // a data dictionary view, filled when a connection opens
    bool liveView = false;             // instead, a view the connection makes over tables of the file
};

// Columns without `required` are nullable: an INSERT naming only the columns
// the module's statements use must succeed whenever the rows it refers to
// exist, so no foreign key is enforced and nothing else is mandatory.
const std::vector<TableDef>& tableDefs() {
    static const std::vector<TableDef> defs = {
        // --- ALVOR: session, key table, access rights, messages, roles ---
        {"ALVOR", "ALVOR_SESSION", {}, {{"NAME", V, true}, {"C_VALUE", V}, {"N_VALUE", N}}, {"NAME"}, true},
        {"ALVOR",
         "CLAUSULA_IN",
         {},
         {{"CHAVE", N, true}, {"NUMERO", N}, {"DATA", D}, {"CARACTER", V}},
         {"CHAVE"},
         true},
        // Which companies each database user may see (ALVOR.PERMISSAO_EMPRESA).
        {"ALVOR",
         "USUARIO_EMPRESA",
         {"USUARIO", "CODIGO_EMPRESA"},
         {{"USUARIO", V, true}, {"CODIGO_EMPRESA", N, true}},
         {"CODIGO_EMPRESA"}},
        // Readable Portuguese text per Oracle error code (alvor.pkg_erro.mensagem_erro).
        {"ALVOR", "MENSAGEM_ERRO", {"CODIGO_ERRO"}, {{"CODIGO_ERRO", N, true}, {"MENSAGEM", V, true}}, {}},
        // Passwords of the database roles, kept as salted SHA-256 digests.
        {"ALVOR", "SENHA_PAPEL", {"PAPEL"}, {{"PAPEL", V, true}, {"SAL", V, true}, {"RESUMO_SENHA", V, true}}, {}},
        // Oracle's one-row table; translators may also treat DUAL natively.
        {"SYS", "DUAL", {}, {{"DUMMY", V}}, {}},

        // --- ALVOR_FIS: companies and accounting inconsistencies ---
        {"ALVOR_FIS",
         "EMPRESA",
         {"CODIGO_EMPRESA"},
         {{"CODIGO_EMPRESA", N}, {"RAZAO_SOCIAL", V}, {"NOME_FANTASIA", V}, {"CNPJ", V}, {"LOGOTIPO", B}},
         {}},
        // Inconsistencies of a failed accounting posting, as the error
        // handler lists them; filled by grava_inconsistencia. Private to each
        // connection, so the handler's unconditional clean-up never empties
        // another session's list.
        {"ALVOR_FIS",
         "INCONSISTENCIA_CONTABILIZACAO",
         {},
         {{"CODIGO_EMPRESA", N}, {"DATA", D}, {"CHAVE", N}, {"ESPECIE", V}, {"DOCUMENTO", V}, {"DESCRICAO_ERRO", V}},
         {"DATA"},
         true},
        // The posting's failures waiting to be reported: the package's record,
        // kept per session as package state is, so one session lists and
        // resets only its own and a session that ends leaves nothing behind.
        {"ALVOR_FIS",
         "CONTABILIZACAO_PENDENTE",
         {"ID_CONTABILIZACAO_PENDENTE"},
         {{"ID_CONTABILIZACAO_PENDENTE", N},
          {"CODIGO_EMPRESA", N},
          {"DATA", D},
          {"CHAVE", N},
          {"ESPECIE", V},
          {"DOCUMENTO", V},
          {"DESCRICAO_ERRO", V}},
         {},
         true},

        // --- ALVOR_VEN: trips, settlements, orders, returns ---
        {"ALVOR_VEN",
         "ROMANEIO",
         {"SEQUENCIAL_ROMANEIO"},
         {{"SEQUENCIAL_ROMANEIO", N},
          {"CODIGO_EMPRESA", N},
          {"DATA", D},
          {"DATA_SAIDA", D},
          {"DATA_RETORNO", D},
          {"DATA_FINANCEIRO", D},
          {"PLACA_VEICULO", V},
          {"CODIGO_MOTORISTA", N},
          {"SEQUENCIAL_TRANSPORTADORA", N},
          {"USUARIO_BAIXA", V},
          {"USUARIO_VISTO_FECHAMENTO", V},
          {"VALOR_FRETE", N},
          {"OBSERVACOES", V}},
         {"CODIGO_EMPRESA", "DATA", "DATA_FINANCEIRO", "CODIGO_MOTORISTA", "SEQUENCIAL_TRANSPORTADORA"}},
        {"ALVOR_VEN",
         "ROMANEIO_ACERTO_PASTA",
         {"ID_ROMANEIO_ACERTO_PASTA"},
         {{"ID_ROMANEIO_ACERTO_PASTA", N},
          {"SEQUENCIAL_ROMANEIO", N},
          {"SEQUENCIAL_NOTA_SAIDA", N},
          {"VALOR_ACERTO_BOLETO", N},
          {"VALOR_ACERTO_CARTEIRA", N},
          {"VALOR_ACERTO_CHEQUE", N},
          {"VALOR_ACERTO_DINHEIRO", N},
          {"VALOR_SOBRA_DINHEIRO", N},
          {"VALOR_SOBRA_CHEQUE", N}},
         {"SEQUENCIAL_ROMANEIO", "SEQUENCIAL_NOTA_SAIDA"}},
        // Advances the driver brought back: cash ('D') or pre-dated cheques
        // ('C'), each an unidentified credit until it is matched.
        {"ALVOR_VEN",
         "ROMANEIO_ACERTO_PASTA_ADTO",
         {"ID_ROMANEIO_ACERTO_PASTA_ADTO"},
         {{"ID_ROMANEIO_ACERTO_PASTA_ADTO", N},
          {"SEQUENCIAL_ROMANEIO", N},
          {"ID_CREDITO_INDEFINIDO", N},
          {"SEQUENCIAL_CHEQUE_PRE", N},
          {"TIPO", V}},
         {"SEQUENCIAL_ROMANEIO", "ID_CREDITO_INDEFINIDO"}},
        {"ALVOR_VEN",
         "ROMANEIO_ACERTO_PASTA_DINHEIRO",
         {"ID_ROMANEIO_ACERTO_PASTA_DINHEIRO"},
         {{"ID_ROMANEIO_ACERTO_PASTA_DINHEIRO", N}, {"ID_ROMANEIO_ACERTO_PASTA", N}, {"VALOR", N}},
         {"ID_ROMANEIO_ACERTO_PASTA"}},
        {"ALVOR_VEN",
         "PEDIDO",
         {"SEQUENCIAL_PEDIDO"},
         {{"SEQUENCIAL_PEDIDO", N},
          {"CODIGO_EMPRESA", N},
          {"SEQUENCIAL_ROMANEIO", N},
          {"CODIGO_CLIENTE", N},
          {"ID_ESPECIE_COBRANCA", N},
          {"SEQUENCIAL_CATEGORIA_PEDIDO", N},
          {"DATA_PEDIDO", D}},
         {"SEQUENCIAL_ROMANEIO", "CODIGO_CLIENTE", "ID_ESPECIE_COBRANCA", "SEQUENCIAL_CATEGORIA_PEDIDO"}},
        {"ALVOR_VEN",
         "ITEM_PEDIDO",
         {"SEQUENCIAL_ITEM_PEDIDO"},
         {{"SEQUENCIAL_ITEM_PEDIDO", N},
          {"SEQUENCIAL_PEDIDO", N},
          {"DESCRICAO_PRODUTO", V},
          {"QUANTIDADE", N},
          {"QUANTIDADE_FATURAR", N},
          {"PRECO_UNITARIO", N}},
         {"SEQUENCIAL_PEDIDO"}},
        {"ALVOR_VEN",
         "CATEGORIA_PEDIDO",
         {"SEQUENCIAL_CATEGORIA_PEDIDO"},
         {{"SEQUENCIAL_CATEGORIA_PEDIDO", N}, {"DESCRICAO", V}},
         {}},
        {"ALVOR_VEN",
         "TRANSPORTADORA",
         {"SEQUENCIAL_TRANSPORTADORA"},
         {{"SEQUENCIAL_TRANSPORTADORA", N}, {"RAZAO_SOCIAL", V}},
         {}},
        {"ALVOR_VEN",
         "BOLETIM_OCORRENCIA_DEV",
         {"ID_BOLETIM_OCORRENCIA_DEV"},
         {{"ID_BOLETIM_OCORRENCIA_DEV", N},
          {"SEQUENCIAL_PEDIDO", N},
          {"SEQUENCIAL_NOTA_ENTRADA", N},
          {"DATA_OCORRENCIA", D},
          {"MOTIVO", V}},
         {"SEQUENCIAL_PEDIDO", "SEQUENCIAL_NOTA_ENTRADA"}},
        // Links a return bulletin to the order that invoices the goods again.
        {"ALVOR_VEN",
         "BOLETIM_PEDIDO_REFATURADO",
         {"ID_BOLETIM_OCORRENCIA_DEV", "SEQUENCIAL_PEDIDO"},
         {{"ID_BOLETIM_OCORRENCIA_DEV", N, true}, {"SEQUENCIAL_PEDIDO", N, true}},
         {"SEQUENCIAL_PEDIDO"}},

        // --- ALVOR_MAT: outgoing and incoming invoices ---
        {"ALVOR_MAT",
         "NOTA_SAIDA",
         {"SEQUENCIAL_NOTA_SAIDA"},
         {{"SEQUENCIAL_NOTA_SAIDA", N},
          {"CODIGO_EMPRESA", N},
          {"NOTA_SAIDA", N},
          {"SEQUENCIAL_PEDIDO", N},
          {"SEQUENCIAL_ROMANEIO", N},
          {"DATA_EMISSAO", D},
          {"VALOR_TOTAL", N},
          {"SITUACAO", V},
          {"ORIGEM", V},
          {"DATA_CANCELAMENTO", D}},
         {"SEQUENCIAL_PEDIDO", "SEQUENCIAL_ROMANEIO"}},
        {"ALVOR_MAT",
         "NOTA_SAIDA_CANHOTO",
         {"SEQUENCIAL_NOTA_SAIDA_CANHOTO"},
         {{"SEQUENCIAL_NOTA_SAIDA_CANHOTO", N}, {"SEQUENCIAL_NOTA_SAIDA", N}, {"DATA_RECEBIMENTO", D}},
         {"SEQUENCIAL_NOTA_SAIDA"}},
        {"ALVOR_MAT",
         "NOTA_ENTRADA",
         {"SEQUENCIAL_NOTA_ENTRADA"},
         {{"SEQUENCIAL_NOTA_ENTRADA", N},
          {"CODIGO_EMPRESA", N},
          {"NOTA_ENTRADA", N},
          {"DATA_ENTRADA", D},
          {"VALOR_TOTAL", N}},
         {}},

        // --- ALVOR_FIN: customers, charging kinds, receivables, bank ---
        {"ALVOR_FIN", "CLIENTE", {"CODIGO_CLIENTE"}, {{"CODIGO_CLIENTE", N}, {"RAZAO_SOCIAL", V}, {"CIDADE", V}}, {}},
        {"ALVOR_FIN",
         "ESPECIE_COBRANCA",
         {"ID_ESPECIE_COBRANCA"},
         {{"ID_ESPECIE_COBRANCA", N}, {"DESCRICAO", V}, {"TIPO", V}},
         {}},
        {"ALVOR_FIN",
         "TITULO_RECEBER",
         {"SEQUENCIAL_TITULO_RECEBER"},
         {{"SEQUENCIAL_TITULO_RECEBER", N},
          {"CODIGO_EMPRESA", N},
          {"CODIGO_CLIENTE", N},
          {"SEQUENCIAL_ROMANEIO", N},
          {"DATA_EMISSAO", D},
          {"DATA_VENCIMENTO", D},
          {"VALOR", N}},
         {"SEQUENCIAL_ROMANEIO", "CODIGO_CLIENTE"}},
        // Payments of a receivable title; valor_aberto subtracts those made
        // up to the date asked.
        {"ALVOR_FIN",
         "BAIXA_TITULO_RECEBER",
         {"SEQUENCIAL_BAIXA_TITULO_RECEBER"},
         {{"SEQUENCIAL_BAIXA_TITULO_RECEBER", N},
          {"SEQUENCIAL_TITULO_RECEBER", N},
          {"DATA_BAIXA", D},
          {"VALOR_BAIXA", N}},
         {"SEQUENCIAL_TITULO_RECEBER"}},
        {"ALVOR_FIN",
         "TITULO_RECEBER_BOLETO",
         {"ID_TITULO_RECEBER_BOLETO"},
         {{"ID_TITULO_RECEBER_BOLETO", N}, {"SEQUENCIAL_TITULO_RECEBER", N}, {"DATA_CRIACAO", D}, {"NOSSO_NUMERO", V}},
         {"SEQUENCIAL_TITULO_RECEBER"}},
        {"ALVOR_FIN",
         "RELACIONAMENTO_TITULO_RECEBER",
         {"ID_RELACIONAMENTO_TITULO_RECEBER"},
         {{"ID_RELACIONAMENTO_TITULO_RECEBER", N},
          {"SEQUENCIAL_TITULO_RECEBER", N},
          {"SEQUENCIAL_NOTA_SAIDA", N},
          {"SEQUENCIAL_PEDIDO", N}},
         {"SEQUENCIAL_TITULO_RECEBER", "SEQUENCIAL_NOTA_SAIDA", "SEQUENCIAL_PEDIDO"}},
        {"ALVOR_FIN",
         "CREDITO_INDEFINIDO",
         {"ID_CREDITO_INDEFINIDO"},
         {{"ID_CREDITO_INDEFINIDO", N}, {"CODIGO_EMPRESA", N}, {"DATA", D}, {"VALOR", N}},
         {}},
        {"ALVOR_FIN",
         "MOVIMENTO_BANCARIO",
         {"SEQUENCIAL_MOVIMENTO_BANCARIO"},
         {{"SEQUENCIAL_MOVIMENTO_BANCARIO", N},
          {"CODIGO_EMPRESA", N},
          {"DATA_MOVIMENTO", D},
          {"HISTORICO", V},
          {"VALOR", N}},
         {}},
        {"ALVOR_FIN",
         "RELACIONA_MOVTO_BANCARIO",
         {"ID_RELACIONA_MOVTO_BANCARIO"},
         {{"ID_RELACIONA_MOVTO_BANCARIO", N},
          {"SEQUENCIAL_MOVIMENTO_BANCARIO", N},
          {"SEQUENCIAL_ROMANEIO", N},
          {"TIPO", V}},
         {"SEQUENCIAL_MOVIMENTO_BANCARIO", "SEQUENCIAL_ROMANEIO"}},

        // --- SYS: the data dictionary views a user lists the schemas with ---
        {"SYS", "ALL_TABLES", {}, {{"OWNER", V, true}, {"TABLE_NAME", V, true}, {"TEMPORARY", V}}, {}, true, true},
        {"SYS", "USER_TABLES", {}, {{"TABLE_NAME", V, true}, {"TEMPORARY", V}}, {}, true, true},
        // Made by SequenceSession over the tables, the sequences' table and the catalogue's routines.
        {"SYS",
         "ALL_OBJECTS",
         {},
         {{"OWNER", V, true}, {"OBJECT_NAME", V, true}, {"OBJECT_TYPE", V}, {"STATUS", V}, {"TEMPORARY", V}},
         {},
         true,
         true,
         true},
        // Made by SequenceSession over the sequences' table.
        {"SYS",
         "USER_SEQUENCES",
         {},
         {{"SEQUENCE_NAME", V, true},
          {"MIN_VALUE", N},
          {"MAX_VALUE", N},
          {"INCREMENT_BY", N, true},
          {"CYCLE_FLAG", V},
          {"ORDER_FLAG", V},
          {"CACHE_SIZE", N, true},
          {"LAST_NUMBER", N, true}},
         {},
         true,
         true,
         true},
        {"SYS",
         "ALL_TAB_COLUMNS",
         {},
         {{"OWNER", V, true},
          {"TABLE_NAME", V, true},
          {"COLUMN_NAME", V, true},
          {"DATA_TYPE", V},
          {"DATA_LENGTH", N, true},
          {"DATA_PRECISION", N},
          {"DATA_SCALE", N},
          {"NULLABLE", V},
          {"COLUMN_ID", N},
          {"CHAR_LENGTH", N}},
         {},
         true,
         true},
        {"SYS",
         "USER_TAB_COLUMNS",
         {},
         {{"TABLE_NAME", V, true},
          {"COLUMN_NAME", V, true},
          {"DATA_TYPE", V},
          {"DATA_LENGTH", N, true},
          {"DATA_PRECISION", N},
          {"DATA_SCALE", N},
          {"NULLABLE", V},
          {"COLUMN_ID", N},
          {"CHAR_LENGTH", N}},
         {},
         true,
         true},

        // --- ALVOR_RH: employees (the trips' drivers) ---
        {"ALVOR_RH", "FUNCIONARIO", {"CODIGO_FUNCIONARIO"}, {{"CODIGO_FUNCIONARIO", N}, {"NOME", V}}, {}},
    };
    return defs;
}

const char* sqliteType(SqlType type) {
    switch (type) {
    case SqlType::Number: return "NUMERIC";
    case SqlType::Date: return "REAL";
    case SqlType::Varchar: return "TEXT";
    case SqlType::Blob: return "BLOB";
    default: return "";
    }
}

QString quoted(const QString& identifier) { return '"' + identifier + '"'; }

bool isKeyColumn(const TableDef& table, const char* column) {
    for (const char* k : table.key)
        if (QString(k) == column) return true;
    return false;
}

// A single numeric key becomes SQLite's rowid alias, which generates a key
// for an INSERT that leaves it out.
bool isGeneratedKey(const TableDef& table, const ColumnDef& column) {
    return table.key.size() == 1 && QString(table.key.front()) == column.name && column.type == SqlType::Number;
}

// Declared sizes, one per column name: a name means the same thing in every
// table of the contract. Text columns give their length in characters,
// number columns precision and scale; a number column not listed is a
// whole-number code or key, NUMBER(10).
struct ColumnSize {
    const char* name;
    int size;
    int scale = 0;
};

const ColumnSize kTextLengths[] = {
    {"NAME", 100},
    {"C_VALUE", 4000},
    {"CARACTER", 4000},
    {"USUARIO", 128},
    {"MENSAGEM", 4000},
    {"PAPEL", 128},
    {"SAL", 64},
    {"RESUMO_SENHA", 64},
    {"DUMMY", 1},
    {"RAZAO_SOCIAL", 100},
    {"NOME_FANTASIA", 100},
    {"CNPJ", 18},
    {"ESPECIE", 30},
    {"DOCUMENTO", 30},
    {"DESCRICAO_ERRO", 4000},
    {"PLACA_VEICULO", 7},
    {"USUARIO_BAIXA", 30},
    {"OBSERVACOES", 4000},
    {"TIPO", 2},
    {"USUARIO_VISTO_FECHAMENTO", 30},
    {"DESCRICAO", 100},
    {"MOTIVO", 200},
    {"DESCRICAO_PRODUTO", 100},
    {"SITUACAO", 1},
    {"ORIGEM", 1},
    {"CIDADE", 60},
    {"NOSSO_NUMERO", 20},
    {"HISTORICO", 200},
    {"NOME", 100},
    {"OWNER", 128},
    {"TABLE_NAME", 128},
    {"COLUMN_NAME", 128},
    {"TEMPORARY", 1},
    {"SEQUENCE_NAME", 128},
    {"OBJECT_NAME", 128},
    {"OBJECT_TYPE", 23},
    {"STATUS", 7},
    {"CYCLE_FLAG", 1},
    {"ORDER_FLAG", 1},
    {"DATA_TYPE", 128},
    {"NULLABLE", 1},
};

// Amounts in cents, quantities in grams; the values kept as given (N_VALUE,
// NUMERO) and the list keys a caller chooses (CHAVE) take any number.
const ColumnSize kNumberSizes[] = {
    {"VALOR", 15, 2},
    {"VALOR_FRETE", 15, 2},
    {"VALOR_TOTAL", 15, 2},
    {"VALOR_BAIXA", 15, 2},
    {"VALOR_ACERTO_BOLETO", 15, 2},
    {"VALOR_ACERTO_CARTEIRA", 15, 2},
    {"VALOR_ACERTO_CHEQUE", 15, 2},
    {"VALOR_ACERTO_DINHEIRO", 15, 2},
    {"VALOR_SOBRA_DINHEIRO", 15, 2},
    {"VALOR_SOBRA_CHEQUE", 15, 2},
    {"PRECO_UNITARIO", 15, 4},
    {"QUANTIDADE", 15, 3},
    {"QUANTIDADE_FATURAR", 15, 3},
    {"N_VALUE", 0},
    {"MIN_VALUE", 0},
    {"MAX_VALUE", 0},
    {"INCREMENT_BY", 0},
    {"CACHE_SIZE", 0},
    {"LAST_NUMBER", 0},
    {"NUMERO", 0},
    {"CHAVE", 0},
};

const ColumnSize* sizeOf(const ColumnDef& column) {
    if (column.type == SqlType::Varchar) {
        for (const ColumnSize& size : kTextLengths)
            if (qstrcmp(size.name, column.name) == 0) return &size;
    } else if (column.type == SqlType::Number) {
        for (const ColumnSize& size : kNumberSizes)
            if (qstrcmp(size.name, column.name) == 0) return &size;
        static const ColumnSize wholeNumber{"", 10};
        return &wholeNumber;
    }
    return nullptr;
}

QString createTable(const TableDef& table) {
    QStringList parts;
    for (const ColumnDef& column : table.columns) {
        QString part = quoted(column.name) + ' ';
        if (isGeneratedKey(table, column)) {
            part += "INTEGER PRIMARY KEY";
        } else {
            part += sqliteType(column.type);
            if (column.required || isKeyColumn(table, column.name)) part += " NOT NULL";
        }
        parts << part;
    }
    if (table.key.size() > 1 || (table.key.size() == 1 && !isGeneratedKey(table, table.columns.front()))) {
        QStringList key;
        for (const char* k : table.key) key << quoted(k);
        parts << "PRIMARY KEY (" + key.join(", ") + ")";
    }
    return QString("CREATE %1TABLE %2 (%3)")
        .arg(table.temporary ? "TEMP " : "", quoted(sqliteTableName(table.schema, table.name)), parts.join(", "));
}

QString createIndex(const TableDef& table, const char* column) {
    const QString indexName = QString("%1_%2_%3").arg(table.schema, table.name, column);
    return QString("CREATE INDEX %1%2 ON %3 (%4)")
        .arg(table.temporary ? "temp." : "", quoted(indexName), quoted(sqliteTableName(table.schema, table.name)),
             quoted(column));
}

Catalog buildCatalog() {
    Catalog catalog;
    for (const TableDef& def : tableDefs()) {
        CatalogTable table;
        table.schema = def.schema;
        table.name = def.name;
        table.sqliteName = sqliteTableName(def.schema, def.name);
        table.temporary = def.temporary;
        table.readOnly = def.dictionary;
        for (const ColumnDef& column : def.columns) {
            CatalogColumn c{column.name, column.type, column.required || isKeyColumn(def, column.name)};
            if (const ColumnSize* size = sizeOf(column)) {
                if (column.type == SqlType::Varchar) {
                    c.length = size->size;
                } else {
                    c.precision = size->size;
                    c.scale = size->scale;
                }
            }
            c.generated = isGeneratedKey(def, column);
            table.columns.push_back(std::move(c));
        }
        catalog.addTable(std::move(table));
    }
    addPackageRoutines(catalog);
    return catalog;
}

}  // namespace

QString sqliteTableName(const QString& schema, const QString& table) {
    return schema.toUpper() + '.' + table.toUpper();
}

const Catalog& erpCatalog() {
    static const Catalog catalog = buildCatalog();
    return catalog;
}

QStringList erpTableDdl() {
    QStringList ddl;
    for (const TableDef& table : tableDefs())
        if (!table.temporary) ddl << createTable(table);
    return ddl;
}

QStringList erpIndexDdl() {
    QStringList ddl;
    for (const TableDef& table : tableDefs())
        if (!table.temporary)
            for (const char* column : table.indexes) ddl << createIndex(table, column);
    return ddl;
}

QStringList erpSessionTableDdl() {
    QStringList ddl;
    for (const TableDef& table : tableDefs())
        if (table.temporary && !table.liveView) {
            ddl << createTable(table);
            for (const char* column : table.indexes) ddl << createIndex(table, column);
        }
    return ddl;
}

namespace {

// Binds and runs one INSERT per row; throws DataError as runSqlScript does.
class RowInserter {
public:
    RowInserter(sqlite3* db, const QString& sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt_, nullptr) != SQLITE_OK) fail();
    }
    ~RowInserter() { sqlite3_finalize(stmt_); }
    void insert(const std::vector<std::variant<std::monostate, qint64, QString>>& values) {
        sqlite3_reset(stmt_);
        for (size_t k = 0; k < values.size(); ++k) {
            const int index = int(k) + 1;
            if (const auto* number = std::get_if<qint64>(&values[k])) sqlite3_bind_int64(stmt_, index, *number);
            else if (const auto* text = std::get_if<QString>(&values[k]))
                sqlite3_bind_text(stmt_, index, text->toUtf8().constData(), -1, SQLITE_TRANSIENT);
            else sqlite3_bind_null(stmt_, index);
        }
        if (sqlite3_step(stmt_) != SQLITE_DONE) fail();
    }

private:
    [[noreturn]] void fail() {
        throw alvor::data::DataError("Erro ao preparar o banco de dados: " + QString::fromUtf8(sqlite3_errmsg(db_)));
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

QString dictionaryTable(const char* name) { return '"' + sqliteTableName("SYS", name) + '"'; }

}  // namespace

void fillDataDictionary(sqlite3* db, const QString& user) {
    using Value = std::variant<std::monostate, qint64, QString>;
    RowInserter allTables(db, "INSERT INTO " + dictionaryTable("ALL_TABLES") + " VALUES (?, ?, ?)");
    RowInserter userTables(db, "INSERT INTO " + dictionaryTable("USER_TABLES") + " VALUES (?, ?)");
    RowInserter allColumns(
        db, "INSERT INTO " + dictionaryTable("ALL_TAB_COLUMNS") + " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    RowInserter userColumns(
        db, "INSERT INTO " + dictionaryTable("USER_TAB_COLUMNS") + " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString owner = user.toUpper();
    for (const CatalogTable& table : erpCatalog().tables()) {
        if (table.readOnly) continue;
        const QString temporary = table.temporary ? "Y" : "N";
        const bool own = table.schema == owner;
        allTables.insert({table.schema, table.name, temporary});
        if (own) userTables.insert({table.name, temporary});
        qint64 id = 0;
        for (const CatalogColumn& column : table.columns) {
            // Oracle's figures: bytes of a NUMBER (22), a DATE (7), a BLOB's locator (4000).
            const QString type = declaredType(column).section('(', 0, 0);
            const qint64 length = column.type == SqlType::Varchar  ? column.length
                                  : column.type == SqlType::Number ? 22
                                  : column.type == SqlType::Date   ? 7
                                                                   : 4000;
            const Value precision = column.precision > 0 ? Value(qint64(column.precision)) : Value();
            const Value scale = column.precision > 0 ? Value(qint64(column.scale)) : Value();
            const Value chars = column.type == SqlType::Varchar ? Value(qint64(column.length)) : Value(qint64(0));
            const QString nullable = column.notNull ? "N" : "Y";
            ++id;
            allColumns.insert(
                {table.schema, table.name, column.name, type, length, precision, scale, nullable, id, chars});
            if (own) userColumns.insert({table.name, column.name, type, length, precision, scale, nullable, id, chars});
        }
    }
}

void runSqlScript(sqlite3* db, const QStringList& statements) {
    for (const QString& statement : statements) {
        char* message = nullptr;
        if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            const QString text = QString::fromUtf8(message ? message : "unknown error");
            sqlite3_free(message);
            throw alvor::data::DataError("Erro ao preparar o banco de dados: " + text + " [" + statement + "]");
        }
    }
}

}  // namespace alvor::oradb
