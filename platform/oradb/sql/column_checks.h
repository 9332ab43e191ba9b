// What a column accepts, checked as a value is stored: NOT NULL (ORA-01400 on
// INSERT, ORA-01407 on UPDATE), the declared length of a VARCHAR2
// (ORA-12899) and the precision of a NUMBER (ORA-01438, after the value is
// rounded to the column's scale). The generator wraps each value an INSERT,
// UPDATE or MERGE stores in a call of the function registered here.
#pragma once

#include <QString>

#include "catalog.h"

struct sqlite3;

namespace alvor::oradb::sql {

enum class StoreKind { Insert, Update };

// The SQLite text that stores `valueSql` into `column` of `table`: the value
// itself when the column accepts anything, else a call of ora_store_check.
QString checkedStore(const CatalogTable& table, const CatalogColumn& column, const QString& valueSql, StoreKind kind);

// Registers ora_store_check on a connection.
void registerColumnChecks(sqlite3* db);

}  // namespace alvor::oradb::sql
