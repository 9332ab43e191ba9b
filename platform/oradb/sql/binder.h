// Name binding and type inference: resolves every name of a statement
// against the catalogue and the statement's own scopes (schemas, tables,
// aliases, inline views' output columns, correlated references to enclosing
// queries, ROWID, DUAL, SYSDATE, USER, package functions written without
// parentheses), expands stars, names the result columns as Oracle names them
// and gives every expression its type. Raises ORA-00942, ORA-00904,
// ORA-00918, ORA-00937, ORA-00979 and friends with the place.
#pragma once

#include <map>

#include "syntax_tree.h"

namespace alvor::oradb::sql {

using BindTypes = std::map<QString, SqlType>;

void bindStatement(Statement& statement, const Catalog& catalog, const BindTypes& paramTypes);

}  // namespace alvor::oradb::sql
