// The aggregates that translated statements call in place of SQLite's own
// (see aggregate_functions.h).
#include "aggregate_functions.h"

#include <sqlite3.h>
#include <QString>
#include <cstring>
#include <variant>

#include "exact_sum.h"
#include "format_models.h"
#include "ora_error.h"
#include "translator.h"

namespace alvor::oradb::sql {
namespace {

// SQLite zero-fills the context on first use (an empty sum) but aligns it
// only to 8 bytes, so the sum is copied in and out of it.
void* contextOf(sqlite3_context* ctx, bool create) {
    return sqlite3_aggregate_context(ctx, create ? int(sizeof(ExactSum)) : 0);
}

bool load(sqlite3_context* ctx, bool create, ExactSum& sum) {
    void* memory = contextOf(ctx, create);
    if (memory) std::memcpy(&sum, memory, sizeof sum);
    return memory != nullptr;
}

// A value that is no number yet (a parameter bound as text) converts as
// Oracle converts it, under the session's NLS settings.
sql::NumberValue numberOf(sqlite3_context* ctx, sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return qint64(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    default: break;
    }
    const auto& runtime = *static_cast<const RuntimeContext*>(sqlite3_user_data(ctx));
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    return sql::textToNumber(text, QString(), runtime.nls);
}

template <bool Adding>
void step(sqlite3_context* ctx, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) return;
    ExactSum sum;
    if (!load(ctx, true, sum)) return sqlite3_result_error_nomem(ctx);
    try {
        std::visit([&](auto number) { Adding ? sum.add(number) : sum.remove(number); }, numberOf(ctx, v[0]));
        std::memcpy(contextOf(ctx, true), &sum, sizeof sum);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

}  // namespace

void addToSum(sqlite3_context* ctx, int n, sqlite3_value** v) { step<true>(ctx, n, v); }
void takeFromSum(sqlite3_context* ctx, int n, sqlite3_value** v) { step<false>(ctx, n, v); }

void sumResult(sqlite3_context* ctx) {
    ExactSum sum;
    if (!load(ctx, false, sum) || sum.count == 0) return sqlite3_result_null(ctx);
    if (sum.isWholeNumber()) return sqlite3_result_int64(ctx, sum.wholeNumber());
    sqlite3_result_double(ctx, sum.toDouble());
}

void averageResult(sqlite3_context* ctx) {
    ExactSum sum;
    if (!load(ctx, false, sum) || sum.count == 0) return sqlite3_result_null(ctx);
    if (sum.isWholeNumber() && sum.wholeNumber() % sum.count == 0)
        return sqlite3_result_int64(ctx, sum.wholeNumber() / sum.count);
    sqlite3_result_double(ctx, sum.average());
}

namespace {

struct SingleRow {
    sqlite3_value* value;
    bool seen;
};

}  // namespace

void singleRowStep(sqlite3_context* ctx, int n, sqlite3_value** v) {
    auto* state = static_cast<SingleRow*>(sqlite3_aggregate_context(ctx, int(sizeof(SingleRow))));
    if (!state) return sqlite3_result_error_nomem(ctx);
    if (state->seen) {
        // A fourth argument names another error than ORA-01427 (MERGE's ORA-30926).
        const Ora code = n > 3 ? Ora(sqlite3_value_int(v[3])) : Ora::SubqueryReturnsManyRows;
        const OraError error(code, SourcePos{sqlite3_value_int(v[1]), sqlite3_value_int(v[2])});
        return sqlite3_result_error(ctx, error.what(), -1);
    }
    state->seen = true;
    state->value = sqlite3_value_dup(v[0]);
}

void singleRowFinal(sqlite3_context* ctx) {
    auto* state = static_cast<SingleRow*>(sqlite3_aggregate_context(ctx, 0));
    if (!state || !state->value) return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, state->value);
    sqlite3_value_free(state->value);
    state->value = nullptr;
}

}  // namespace alvor::oradb::sql
