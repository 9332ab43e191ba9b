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

}  // namespace alvor::oradb::sql
