// The ERP contract of the embedded database: every schema, table and column
// the module's statements name, with Oracle's types, keys and the indexes on
// the columns those statements join and filter on. One definition feeds both
// the translator's catalogue and the SQLite DDL, so they cannot drift apart.
#pragma once

#include <QString>
#include <QStringList>

#include "sql/catalog.h"

struct sqlite3;

namespace alvor::oradb {

// The catalogue of the ERP database: its tables and the packages' native
// routines. Built once; shared by every connection's translator.
const Catalog& erpCatalog();

// CREATE TABLE statements of the persistent tables (a new database file).
QStringList erpTableDdl();
// CREATE INDEX statements; kept apart so a bulk load can build them last.
QStringList erpIndexDdl();
// CREATE TEMP TABLE statements of the tables private to each connection (the
// IN-clause key table, the session table and the accounting package's
// records), run when a connection opens.
QStringList erpSessionTableDdl();

// Fills the data dictionary views (ALL_TABLES, USER_TABLES, ALL_TAB_COLUMNS,
// USER_TAB_COLUMNS) of a new connection from the catalogue; USER_ views hold
// the tables of `user`'s schema.
void fillDataDictionary(sqlite3* db, const QString& user);

// The SQLite name of a catalogue table: "SCHEMA.TABLE" as one identifier.
QString sqliteTableName(const QString& schema, const QString& table);

// Runs each statement on `db`; throws DataError carrying SQLite's message.
void runSqlScript(sqlite3* db, const QStringList& statements);

}  // namespace alvor::oradb
