// Walking the syntax tree: the direct children of a node (the expressions
// it owns, by their owning slot so a pass may replace them, and the queries
// nested in it), the expressions of a block, a query or a statement, and the
// one walk every rewrite pass runs on.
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

// The expressions a query block owns, each by its slot: its joins' ON, its
// select list, WHERE, GROUP BY, HAVING, ROWNUM limit and hierarchical
// clauses; not those of the queries nested in them. ORDER BY items that name
// a select-list item by position or name are no expressions of their own.
void forEachBlockExpr(SelectCore& block, const ExprSlotVisitor& fn);
// The expressions a query owns besides its block: ORDER BY, OFFSET, FETCH
// FIRST and its row limit.
void forEachQueryExpr(QueryExpr& q, const ExprSlotVisitor& fn);
// The expressions of an INSERT, UPDATE, DELETE or call outside its queries.
void forEachStatementExpr(Statement& s, const ExprSlotVisitor& fn);

// The expressions of a query and of the queries it is built from (its WITH
// queries, inline views and set operands), each by its slot; the queries
// inside those expressions are left to `fn`.
void forEachClauseExpr(QueryExpr& q, const ExprSlotVisitor& fn);

// The one walk of the rewrite passes over a statement: every query, each
// after the queries nested in it (in WITH, inline views, set operands and
// expressions), so a pass finds what is nested in a block already rewritten.
struct TreeVisitor {
    // A query block, with the query it is the block of, whose ORDER BY,
    // OFFSET and FETCH FIRST belong to it (their nested queries come first too).
    std::function<void(SelectCore& block, QueryExpr& owner)> block;
    // A query, after its block or its operands.
    std::function<void(QueryExpr&)> query;
    // An INSERT, UPDATE, DELETE or call, after the queries in it.
    std::function<void(Statement&)> statement;
};
void walk(Statement& statement, const TreeVisitor& visitor);

}  // namespace alvor::oradb::sql
