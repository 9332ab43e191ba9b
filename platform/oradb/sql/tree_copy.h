// Deep copies of bound syntax trees, for a pass that needs one expression
// in several places. A column of a table reference inside the copied tree
// refers to the copy's reference; one outside it keeps its reference.
#pragma once

#include "syntax_tree.h"

namespace alvor::oradb::sql {

ExprPtr copyExpr(const Expr& e);

}  // namespace alvor::oradb::sql
