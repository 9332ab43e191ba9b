// Writes SQLite text from a bound and rewritten syntax tree, whose
// hierarchical blocks the last pass has lowered to recursive views.
// Spellings are looked up in tables (operators, set operations, joins,
// functions, conversions); the generator itself only walks the tree and
// prints what it finds.
#pragma once

#include <vector>

#include "syntax_tree.h"

namespace alvor::oradb::sql {

struct GeneratedSql {
    QString sql;
    std::vector<QString> params;  // params[i]: the bind name of ?(i+1)
};

// One SQLite statement per Oracle statement; a block gives one per call or
// DML statement in it (NULL; gives none).
std::vector<GeneratedSql> generateSqlite(const Statement& statement);

}  // namespace alvor::oradb::sql
