// Visiting the direct children of a syntax-tree node: the expressions it owns
// (by their owning slot, so a pass may replace them) and the queries nested
// in it. The passes build their recursion from these.
#pragma once

#include <functional>

#include "syntax_tree.h"

namespace alvor::oradb::sql {

using ExprSlotVisitor = std::function<void(ExprPtr&)>;
using QueryVisitor = std::function<void(QueryExpr&)>;

void forEachChild(Expr& e, const ExprSlotVisitor& onExpr, const QueryVisitor& onQuery);

// Whether `e` or an expression under it satisfies `test`; subqueries are
// their own query blocks and are not looked into.
bool anyNode(Expr& e, const std::function<bool(Expr&)>& test);

// Whether an old-style outer-join mark, col(+), is in `e`.
bool hasOuterJoinMark(Expr& e);

// Every query block (SELECT ... FROM ...) of a query, including those nested
// in its expressions and inline views, innermost first.
void forEachCore(QueryExpr& q, const std::function<void(SelectCore&)>& fn);
void forEachCore(Statement& s, const std::function<void(SelectCore&)>& fn);

}  // namespace alvor::oradb::sql
