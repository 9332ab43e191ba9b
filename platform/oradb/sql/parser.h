// Parser of the Oracle dialect: one statement (query, INSERT, UPDATE,
// DELETE with or without FROM, anonymous block of procedure calls and DML,
// SET ROLE) into a syntax tree. Oracle spellings become standard nodes here:
// NVL a COALESCE call, DECODE a NULL-matching CASE, '' a NULL literal.
#pragma once

#include <memory>

#include "syntax_tree.h"

namespace alvor::oradb::sql {

// Throws OraError naming the line and column where the text stops making sense.
std::unique_ptr<Statement> parseStatement(const QString& sql);

}  // namespace alvor::oradb::sql
