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

// An operator between two terms of a chain, and where it was written.
struct ChainLink {
    BinaryOp op;
    SourcePos pos;
};

// terms[0] links[0] terms[1] links[1] ... evaluated from left to right.
// Each run of one associative operator (OR, AND, +, *, ||) is built as a
// balanced tree, so a flat chain of n terms stands log n high; `height`
// receives how far the chain stands above its terms.
ExprPtr leftToRight(std::vector<ExprPtr> terms, const std::vector<ChainLink>& links, int& height);

// Whether an old-style outer-join mark, col(+), is in `e`.
bool hasOuterJoinMark(Expr& e);

// SYS_CONNECT_BY_PATH(value, separator).
bool isConnectByPath(const Expr& e);

// What only the rows walked by CONNECT BY have: PRIOR (the parent's value),
// CONNECT_BY_ROOT, SYS_CONNECT_BY_PATH, CONNECT_BY_ISLEAF, CONNECT_BY_ISCYCLE.
bool readsTheWalk(Expr& e);

// Every query block (SELECT ... FROM ...) of a query, including those nested
// in its expressions and inline views, innermost first.
void forEachCore(QueryExpr& q, const std::function<void(SelectCore&)>& fn);
void forEachCore(Statement& s, const std::function<void(SelectCore&)>& fn);

}  // namespace alvor::oradb::sql
