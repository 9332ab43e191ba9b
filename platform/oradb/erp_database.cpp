// Creation of ERP database files and direct row writing (see erp_database.h).
#include "erp_database.h"

#include <sqlite3.h>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "../data/errors.h"
#include "erp_schema.h"
#include "role_passwords.h"
#include "sql/format_models.h"

namespace alvor::oradb {

using alvor::data::DataError;
using alvor::data::Variant;
using alvor::data::VarType;

namespace {

// Readable Portuguese for the Oracle errors a user of the ERP can meet
// (alvor.pkg_erro.mensagem_erro looks them up by code).
const std::vector<std::pair<int, const char*>>& errorMessages() {
    // Built once, on first call; create() writes each pair as a row of ALVOR.MENSAGEM_ERRO, where
    // CODIGO_ERRO is the key, so two entries with the same code would make create() throw.
    static const std::vector<std::pair<int, const char*>> messages = {
        {1, "Registro já cadastrado: a chave informada já existe."},
        {54, "O registro está sendo alterado por outro usuário. Tente novamente em instantes."},
        {904, "O comando SQL faz referência a uma coluna inexistente."},
        {933, "O comando SQL não terminou corretamente."},
        {936, "O comando SQL está incompleto: falta uma expressão."},
        {942, "A tabela ou visão consultada não existe."},
        {1008, "Nem todos os parâmetros do comando foram informados."},
        {1017, "Usuário ou senha inválidos; o acesso ao banco de dados foi negado."},
        {1031, "O usuário não tem privilégios para esta operação."},
        {1400, "Um campo obrigatório não foi informado."},
        {1401, "O valor informado é grande demais para o campo."},
        {1403, "Nenhum registro encontrado."},
        {1422, "A consulta retornou mais de um registro onde se esperava apenas um."},
        {1476, "Divisão por zero."},
        {1722, "Número inválido: o valor informado não é um número."},
        {1830, "Data inválida: o formato da data não corresponde ao esperado."},
        {1843, "Data inválida: mês inexistente."},
        {1847, "Data inválida: dia do mês inexistente."},
        {1858, "Data inválida: encontrado um caractere onde se esperava um número."},
        {1861, "Data inválida: o texto não corresponde ao formato da data."},
        {1919, "Papel de banco de dados inexistente."},
        {1979, "Senha do papel de banco de dados inválida."},
        {2291, "Registro relacionado não encontrado (chave estrangeira)."},
        {2292, "O registro possui dependentes e não pode ser excluído."},
        {3113, "A conexão com o banco de dados foi perdida."},
        {3114, "Sem conexão com o banco de dados."},
        {12899, "O valor informado é grande demais para o campo."},
    };
    return messages;
}

// SQLite turns a file name into the real path of the file, following every
// link on the way, before it opens it. A database being built in a private
// folder is named through that folder's descriptor (/proc/self/fd/N/...): the
// name must stay as given, so that the database and its journal land in that
// folder whatever is done to names meanwhile.
sqlite3_vfs* systemVfs = nullptr;

// Installed as xFullPathname of the registered VFS. A relative name is still resolved by the
// system VFS. An absolute name is copied unchanged into out, which holds size bytes: a name of
// size-1 characters fits with its terminator, and a longer one makes the open fail with
// SQLITE_CANTOPEN.
int keepAbsoluteName(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    if (name[0] != '/') return systemVfs->xFullPathname(vfs, name, size, out);
    if (int(std::strlen(name)) >= size) return SQLITE_CANTOPEN;
    std::strcpy(out, name);
    return SQLITE_OK;
}

// Registers a copy of the default VFS that differs only in its name and xFullPathname. The copy is
// static because SQLite keeps the pointer after registration, and systemVfs is set first so
// keepAbsoluteName can delegate to it. The 0 argument keeps it from becoming the default, so only
// opens that name it use it.
const char* namesAsGivenVfs() {
    static const char* const name = [] {
        systemVfs = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs asGiven = *systemVfs;
        asGiven.zName = "alvor-names-as-given";
        asGiven.xFullPathname = keepAbsoluteName;
        sqlite3_vfs_register(&asGiven, 0);
        return asGiven.zName;
    }();
    return name;
}

// A null vfs means the default VFS. When sqlite3_open_v2 fails it may still have returned a
// handle, so its message is read before closing; a null handle means allocation failed. The busy
// timeout lets a locked database be retried for up to ten seconds before an operation reports
// busy.
sqlite3* openFile(const QString& path, int flags, const char* vfs = nullptr) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, vfs) != SQLITE_OK) {
        const QString reason = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString("sem memória");
        sqlite3_close(db);
        throw DataError(QString("Não foi possível abrir o banco de dados \"%1\": %2").arg(path, reason));
    }
    sqlite3_busy_timeout(db, 10000);
    return db;
}

// Dates go in as REAL serial days through serialFromPlatformDays. Floating, currency and UInt64
// values go as doubles, booleans as 0/1, and any other numeric type as a 64-bit integer.
// SQLITE_TRANSIENT makes SQLite copy blobs and text, because the QByteArray and toUtf8()
// temporaries end right after the bind.
void bindVariant(sqlite3_stmt* stmt, int index, const Variant& value) {
    switch (value.type()) {
    case VarType::Empty:
    case VarType::Null: sqlite3_bind_null(stmt, index); break;
    case VarType::Date: sqlite3_bind_double(stmt, index, sql::serialFromPlatformDays(value.toDateTime().days)); break;
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency: sqlite3_bind_double(stmt, index, value.toDouble()); break;
    case VarType::Boolean: sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0); break;
    case VarType::UInt64: sqlite3_bind_double(stmt, index, value.toDouble()); break;
    case VarType::Blob: {
        const QByteArray bytes = value.toBytes();
        sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        if (value.isNumeric()) {
            sqlite3_bind_int64(stmt, index, value.toInt64());
        } else {
            // Oracle treats the empty string as NULL.
            const QString text = value.toString();
            // Because of this, an empty QString written to a NOT NULL column is rejected as a
            // missing value.
            if (text.isEmpty()) sqlite3_bind_null(stmt, index);
            else sqlite3_bind_text(stmt, index, text.toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
    }
}

}  // namespace

// Names are upper-cased and double-quoted to match the "SCHEMA.TABLE" identifiers the schema
// creates, and the parameters are numbered in column order. For example, table alvor.cliente with
// columns codigo_cliente and cidade gives INSERT INTO "ALVOR.CLIENTE" ("CODIGO_CLIENTE", "CIDADE")
// VALUES (?1, ?2).
RowInserter::RowInserter(sqlite3* db, const QString& table, const QStringList& columns) :
    db_(db), table_(table.toUpper()), columnCount_(int(columns.size())) {
    QStringList names, marks;
    for (int i = 0; i < columns.size(); ++i) {
        names << '"' + columns[i].toUpper() + '"';
        marks << QString("?%1").arg(i + 1);
    }
    const QString sql = QString("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table_, names.join(", "), marks.join(", "));
    if (sqlite3_prepare_v3(db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
        throw DataError(QString("Não foi possível preparar a inclusão em %1: %2")
                            .arg(table_, QString::fromUtf8(sqlite3_errmsg(db))));
}

RowInserter::~RowInserter() { sqlite3_finalize(stmt_); }

// The value count is checked before anything is bound. The reset before binding ends the previous
// run so the statement can be reused. After a failed step the statement is reset again, so a later
// insert starts from a clean state. The rowid returned is the connection's last insert.
qint64 RowInserter::insert(const std::vector<Variant>& values) {
    if (int(values.size()) != columnCount_)
        throw DataError(
            QString("Inclusão em %1: %2 valores para %3 colunas").arg(table_).arg(values.size()).arg(columnCount_));
    sqlite3_reset(stmt_);
    for (int i = 0; i < columnCount_; ++i) bindVariant(stmt_, i + 1, values[i]);
    if (sqlite3_step(stmt_) != SQLITE_DONE) {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_reset(stmt_);
        throw DataError(QString("Não foi possível incluir em %1: %2").arg(table_, reason));
    }
    return sqlite3_last_insert_rowid(db_);
}

// An existing non-empty file, or a path that is not a file, is refused unless replaceExisting is
// set; then the file and its -wal, -shm and -journal companions are removed, so no leftover
// journal sits beside the new database. Schema, DUAL row, messages and role password are written
// in one transaction; if any step throws, the writer's destructor rolls it all back.
std::unique_ptr<ErpDatabaseWriter> ErpDatabaseWriter::create(const QString& path, const CreateOptions& options) {
    // An empty file (a staged one) is a new database to SQLite as well.
    const QFileInfo existing(path);
    if (existing.exists() && !(existing.isFile() && existing.size() == 0)) {
        if (!options.replaceExisting)
            throw DataError(QString("O arquivo \"%1\" já existe; remova-o ou use --force para recriá-lo.").arg(path));
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + suffix);
    }
    std::unique_ptr<ErpDatabaseWriter> writer(
        new ErpDatabaseWriter(openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, namesAsGivenVfs())));
    writer->begin();
    runSqlScript(writer->db_, erpTableDdl());
    if (!options.deferIndexes) runSqlScript(writer->db_, erpIndexDdl());
    writer->insert("SYS.DUAL", {{"DUMMY", "X"}});
    for (const auto& [code, text] : errorMessages())
        writer->insert("ALVOR.MENSAGEM_ERRO", {{"CODIGO_ERRO", code}, {"MENSAGEM", text}});
    writer->setRolePassword(kErpRole, options.rolePassword.isEmpty() ? configuredRolePassword() : options.rolePassword);
    writer->commit();
    return writer;
}

// Only existence is checked here. The open has no CREATE flag, so a file that disappears in
// between makes openFile throw instead of creating an empty database.
std::unique_ptr<ErpDatabaseWriter> ErpDatabaseWriter::open(const QString& path) {
    if (!QFileInfo::exists(path))
        throw DataError(QString("O banco de dados \"%1\" não existe; crie-o com 'alvor db create'.").arg(path));
    return std::unique_ptr<ErpDatabaseWriter>(new ErpDatabaseWriter(openFile(path, SQLITE_OPEN_READWRITE)));
}

// The inserters go first so their statements are finalized before the connection closes. An open
// transaction is rolled back, which discards partial writes such as an interrupted demo load.
ErpDatabaseWriter::~ErpDatabaseWriter() {
    inserters_.clear();
    if (inTransaction_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
}

// The key is the upper-cased table plus the columns in their given order. For example, cliente
// with codigo_cliente and cidade gives "ALVOR.CLIENTE|CODIGO_CLIENTE,CIDADE". Letter case does not
// split the cache, but the same columns in another order get a second statement. Statements live
// until the writer is destroyed.
RowInserter& ErpDatabaseWriter::inserter(const QString& table, const QStringList& columns) {
    const QString key = table.toUpper() + '|' + columns.join(',').toUpper();
    auto& slot = inserters_[key];
    if (!slot) slot = std::make_unique<RowInserter>(db_, table, columns);
    return *slot;
}

// The row's pair order fixes both column and value order, so rows of the same shape reuse one
// prepared statement.
qint64 ErpDatabaseWriter::insert(const QString& table, const Row& row) {
    QStringList columns;
    std::vector<Variant> values;
    values.reserve(row.size());
    for (const auto& [column, value] : row) {
        columns << column;
        values.push_back(value);
    }
    return inserter(table, columns).insert(values);
}

// Transactions do not nest: begin inside an open transaction does nothing, and the first commit
// ends it.
void ErpDatabaseWriter::begin() {
    if (inTransaction_) return;
    execute("BEGIN");
    inTransaction_ = true;
}

// The flag is cleared only after COMMIT succeeds; if COMMIT throws, it stays set and the
// destructor rolls back.
void ErpDatabaseWriter::commit() {
    if (!inTransaction_) return;
    execute("COMMIT");
    inTransaction_ = false;
}

// Used with CreateOptions::deferIndexes. The index DDL has no IF NOT EXISTS, so calling this on a
// file whose indexes already exist throws DataError.
void ErpDatabaseWriter::createIndexes() { runSqlScript(db_, erpIndexDdl()); }

// INSERT OR IGNORE makes a repeated grant of the same user and company a no-op, since the pair is
// the table's key. The user is stored upper-cased.
void ErpDatabaseWriter::grantCompany(const QString& user, double company) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, "INSERT OR IGNORE INTO \"ALVOR.USUARIO_EMPRESA\" (USUARIO, CODIGO_EMPRESA) VALUES (?1, ?2)",
                       -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, user.toUpper().toUtf8().constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(stmt, 2, company);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw DataError(QString("Não foi possível conceder a empresa %1 ao usuário %2: %3")
                            .arg(company)
                            .arg(user.toUpper(), QString::fromUtf8(sqlite3_errmsg(db_))));
}

void ErpDatabaseWriter::setRolePassword(const QString& role, const QString& password) {
    storeRolePassword(db_, role, password);
}

// The text runs through sqlite3_exec, so it may hold several statements; a failure throws
// DataError quoting the text.
void ErpDatabaseWriter::execute(const QString& sqliteSql) { runSqlScript(db_, {sqliteSql}); }

}  // namespace alvor::oradb
