// Rewrite passes over a bound statement. Each pass keeps one Oracle
// behaviour that SQLite would not give by itself; they all run on the one
// walk of tree_walk.h, in the order translator.cpp gives and explains.
#pragma once

#include "syntax_tree.h"

namespace alvor::oradb::sql {

// eliminateJoinMarks: Oracle's old-style outer joins, "A.X = B.X(+)", become
// "LEFT JOIN B ON A.X = B.X". Every WHERE conjunct that marks a table with
// (+) moves into that table's ON clause (so "B.Y(+) = 'C'" restricts the
// join instead of the rows); conjuncts naming an optional table without the
// mark stay filters in WHERE, as Oracle evaluates them after the join.
// Chains (B(+) on A, C(+) on B) join in dependency order.
void eliminateJoinMarks(Statement& statement);

// insertImplicitConversions: where Oracle converts a value implicitly, make
// the conversion explicit: text compared with a number or a date is read as
// one under the session's NLS settings (and text that is no number raises
// ORA-01722 at run time), numbers and dates become text where text is
// expected, values inserted or assigned take the column's type. Values of
// the same type stay untouched, so SQLite compares them natively and uses
// its indexes.
void insertImplicitConversions(Statement& statement);

// limitRownum: WHERE ROWNUM <= n (or < n, = n) becomes the query block's row
// limit, applied as Oracle numbers rows: after the rest of the WHERE, before
// grouping and ordering; in UPDATE and DELETE, the statement changes only the
// first n rows that pass the rest of the WHERE; CONNECT BY ROWNUM <= n ends
// the walk after n rows. ROWNUM elsewhere in a WHERE or CONNECT BY, or in ON,
// GROUP BY, HAVING, START WITH or an UPDATE's SET, is refused (ORA-00933) at
// its place.
void limitRownum(Statement& statement);

// separateHierarchyJoins: in a CONNECT BY query over several sources, the
// WHERE conjuncts that join two of them are applied before the walk, as
// Oracle joins first; the rest of the WHERE filters the walked rows.
void separateHierarchyJoins(Statement& statement);

// lowerHierarchies: a query block with CONNECT BY becomes an ordinary block
// that reads a recursive view of the walked rows (hierarchies.cpp): its
// LEVEL, PRIOR, CONNECT_BY_ROOT, SYS_CONNECT_BY_PATH, CONNECT_BY_ISLEAF and
// CONNECT_BY_ISCYCLE become columns of the view, its sources' columns the
// view's copies of them.
void lowerHierarchies(Statement& statement);

}  // namespace alvor::oradb::sql
