// The aggregates that translated statements call in place of SQLite's own,
// as callbacks for their definitions in runtime_functions.cpp: SUM and AVG
// in exact decimal (as plain aggregates and as window functions, so a frame
// that moves on takes back what it added), and the single row of a scalar
// subquery.
#pragma once

struct sqlite3_context;
struct sqlite3_value;

namespace alvor::oradb::sql {

void addToSum(sqlite3_context* ctx, int n, sqlite3_value** v);
void takeFromSum(sqlite3_context* ctx, int n, sqlite3_value** v);
void sumResult(sqlite3_context* ctx);
void averageResult(sqlite3_context* ctx);

// ora_single_row(value, line, column): the one row's value of a scalar
// subquery; a second row is ORA-01427, as Oracle answers instead of taking
// the first.
void singleRowStep(sqlite3_context* ctx, int n, sqlite3_value** v);
void singleRowFinal(sqlite3_context* ctx);

// Aggregates that look at every row of their group or window frame, which
// they keep (a frame moving on drops its oldest row):
// ora_nth_non_null(x, n, fromEnd): the n-th x that is not NULL, counted from
// the frame's first row or (fromEnd 1) from its last, as it is stored;
// ora_keep(x, aggregate, last, directions, key...): the KeepAggregate of x over
// the rows that sort first (last 0) or last (last 1) by the keys; two
// characters of directions per key, 'A' or 'D' and 'F' or 'L' for NULLs
// first or last.
enum class KeepAggregate { Min, Max, Count, Sum, Avg };
void keepRow(sqlite3_context* ctx, int n, sqlite3_value** v);
void dropRow(sqlite3_context* ctx, int n, sqlite3_value** v);
void nthNonNullValue(sqlite3_context* ctx);
void nthNonNullFinal(sqlite3_context* ctx);
void keepValue(sqlite3_context* ctx);
void keepFinal(sqlite3_context* ctx);

}  // namespace alvor::oradb::sql
