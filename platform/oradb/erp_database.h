// Creating an embedded ERP database file and writing rows straight into it
// through SQLite, bypassing the Oracle dialect: what `alvor db create`, the
// demo generator and test fixtures build on.
//
//   auto db = ErpDatabaseWriter::create(path);          // empty ERP schema
//   db->grantCompany("ALVOR", 1);
//   db->insert("ALVOR_FIS.EMPRESA", {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "Frigo"}});
//
// Tables are named "SCHEMA.TABLE" (any letter case), columns by their ERP
// names; values are the data layer's Variants (a DateTime is stored as serial
// days, text as TEXT, a blob as a blob, Null and Empty as NULL).
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "../data/variant.h"

struct sqlite3;
struct sqlite3_stmt;

namespace alvor::oradb {

struct CreateOptions {
    bool replaceExisting = false;  // an existing file is an error unless set
    bool deferIndexes = false;     // build the indexes later with createIndexes()
    QString rolePassword{};        // password of ALVOR_USER; empty: configuredRolePassword()
};

// Inserts rows of one table with one prepared statement.
class RowInserter {
public:
    RowInserter(sqlite3* db, const QString& table, const QStringList& columns);
    ~RowInserter();
    RowInserter(const RowInserter&) = delete;
    RowInserter& operator=(const RowInserter&) = delete;

    // One value per column, in the order given at construction. Returns the
    // new row's rowid (the generated key of a table with a numeric key).
    qint64 insert(const std::vector<alvor::data::Variant>& values);

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    QString table_;
    int columnCount_;
};

class ErpDatabaseWriter {
public:
    // A new file with the empty ERP schema, the error messages of
    // ALVOR.MENSAGEM_ERRO and the role password. Throws DataError when the
    // file exists (see CreateOptions) or cannot be written.
    static std::unique_ptr<ErpDatabaseWriter> create(const QString& path, const CreateOptions& options = {});
    // An existing ERP database file; throws DataError when it is missing.
    static std::unique_ptr<ErpDatabaseWriter> open(const QString& path);
    ~ErpDatabaseWriter();  // rolls back a transaction left open

    using Row = std::vector<std::pair<QString, alvor::data::Variant>>;
    qint64 insert(const QString& table, const Row& row);
    RowInserter& inserter(const QString& table, const QStringList& columns);

    void begin();
    void commit();
    void createIndexes();
    void grantCompany(const QString& user, double company);
    void setRolePassword(const QString& role, const QString& password);
    void execute(const QString& sqliteSql);  // plain SQLite, for set-up steps

    sqlite3* handle() const { return db_; }

private:
    explicit ErpDatabaseWriter(sqlite3* db) : db_(db) {}
    sqlite3* db_;
    bool inTransaction_ = false;
    std::map<QString, std::unique_ptr<RowInserter>> inserters_;
};

}  // namespace alvor::oradb
