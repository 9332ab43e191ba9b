// The aggregates that translated statements call in place of SQLite's own
// (see aggregate_functions.h).
#include "aggregate_functions.h"

#include <sqlite3.h>
#include <QString>
#include <algorithm>
#include <cstring>
#include <variant>
#include <vector>

#include "exact_sum.h"
#include "format_models.h"
#include "ora_error.h"
#include "translator.h"

namespace alvor::oradb::sql {
namespace {

// SQLite zero-fills the context on first use (an empty sum) but aligns it
// only to 8 bytes, so the sum is copied in and out of it.
void* contextOf(sqlite3_context* ctx, bool create) {
    // Passing a size of 0 only looks up the context without allocating one. It yields null when no
    // row has created the context.
    return sqlite3_aggregate_context(ctx, create ? int(sizeof(ExactSum)) : 0);
}

// Returns false when there is no context, leaving `sum` as the caller constructed it.
bool load(sqlite3_context* ctx, bool create, ExactSum& sum) {
    void* memory = contextOf(ctx, create);
    if (memory) std::memcpy(&sum, memory, sizeof sum);
    return memory != nullptr;
}

// A value that is no number yet (a parameter bound as text) converts as
// Oracle converts it, under the session's NLS settings.
sql::NumberValue numberOf(sqlite3_context* ctx, sqlite3_value* v) {
    // Integers and floats go to ExactSum as they are. Every other type is read as text and
    // converted.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return qint64(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    default: break;
    }
    // The user data of these functions is the connection's RuntimeContext, whose NLS settings
    // govern how text converts, such as the decimal and group characters.
    const auto& runtime = *static_cast<const RuntimeContext*>(sqlite3_user_data(ctx));
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    return sql::textToNumber(text, QString(), runtime.nls);
}

// One body serves both directions: Adding picks add for a row entering the group or frame and
// remove for a row leaving a window frame.
template <bool Adding>
void step(sqlite3_context* ctx, int, sqlite3_value** v) {
    // NULLs are ignored. If every row is NULL, no context is ever created, so the finals return
    // NULL.
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) return;
    ExactSum sum;
    if (!load(ctx, true, sum)) return sqlite3_result_error_nomem(ctx);
    try {
        std::visit([&](auto number) { Adding ? sum.add(number) : sum.remove(number); }, numberOf(ctx, v[0]));
        // The local copy is written back only after the update succeeded, so a conversion error
        // leaves the stored sum unchanged.
        std::memcpy(contextOf(ctx, true), &sum, sizeof sum);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

}  // namespace

void addToSum(sqlite3_context* ctx, int n, sqlite3_value** v) { step<true>(ctx, n, v); }
void takeFromSum(sqlite3_context* ctx, int n, sqlite3_value** v) { step<false>(ctx, n, v); }

namespace {

// A count of 0 (no non-NULL rows, or a frame that removed them all) gives NULL.
void resultOfSum(sqlite3_context* ctx, const ExactSum& sum) {
    if (sum.count == 0) return sqlite3_result_null(ctx);
    // Whole sums come back as integers: 1 + 2 gives 3, while 1.5 + 1 gives the double 2.5.
    if (sum.isWholeNumber()) return sqlite3_result_int64(ctx, sum.wholeNumber());
    sqlite3_result_double(ctx, sum.toDouble());
}

void resultOfAverage(sqlite3_context* ctx, const ExactSum& sum) {
    if (sum.count == 0) return sqlite3_result_null(ctx);
    // An average is an integer only when it divides exactly: sum 6 over 3 gives 2, while 7 over 2
    // goes through average() and gives 3.5.
    if (sum.isWholeNumber() && sum.wholeNumber() % sum.count == 0)
        return sqlite3_result_int64(ctx, sum.wholeNumber() / sum.count);
    sqlite3_result_double(ctx, sum.average());
}

}  // namespace

void sumResult(sqlite3_context* ctx) {
    ExactSum sum;
    // No context means no non-NULL row reached the step, so the result is NULL.
    if (!load(ctx, false, sum)) return sqlite3_result_null(ctx);
    resultOfSum(ctx, sum);
}

void averageResult(sqlite3_context* ctx) {
    ExactSum sum;
    if (!load(ctx, false, sum)) return sqlite3_result_null(ctx);
    resultOfAverage(ctx, sum);
}

namespace {

// The state lives in SQLite's zero-filled aggregate context, so seen starts false and value starts
// null.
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
        // Arguments 1 and 2 are the line and column that the error reports.
        const OraError error(code, SourcePos{sqlite3_value_int(v[1]), sqlite3_value_int(v[2])});
        return sqlite3_result_error(ctx, error.what(), -1);
    }
    state->seen = true;
    // The value is duplicated because v[0] lasts only for this call; singleRowFinal frees the
    // copy.
    state->value = sqlite3_value_dup(v[0]);
}

void singleRowFinal(sqlite3_context* ctx) {
    auto* state = static_cast<SingleRow*>(sqlite3_aggregate_context(ctx, 0));
    // With no row at all, the scalar subquery yields NULL.
    if (!state || !state->value) return sqlite3_result_null(ctx);
    // SQLite copies the value into the result, so freeing the duplicate right after is in order.
    sqlite3_result_value(ctx, state->value);
    sqlite3_value_free(state->value);
    state->value = nullptr;
}

namespace {

// The rows (each its arguments) of a group or frame; those before `first`
// have left the frame.
struct KeptRows {
    // Each inner vector holds duplicated values owned by this struct, which the destructor frees.
    // Copying is deleted so no value is freed twice.
    std::vector<std::vector<sqlite3_value*>> rows;
    size_t first = 0;
    KeptRows() = default;
    KeptRows(const KeptRows&) = delete;
    KeptRows& operator=(const KeptRows&) = delete;
    ~KeptRows() {
        for (auto& row : rows)
            for (sqlite3_value* v : row) sqlite3_value_free(v);
    }
};

// The aggregate context holds only a pointer, because SQLite's raw zero-filled memory cannot host
// a constructed C++ object. The rows live on the heap from the first keepRow until releaseRows.
KeptRows* keptRows(sqlite3_context* ctx, bool create) {
    auto** slot = static_cast<KeptRows**>(sqlite3_aggregate_context(ctx, create ? int(sizeof(KeptRows*)) : 0));
    if (!slot) return nullptr;
    if (!*slot && create) *slot = new KeptRows;
    return *slot;
}

// Only the finals call this. The value callbacks leave the rows in place, since the window keeps
// moving. Nulling the slot keeps a later lookup from finding freed memory.
void releaseRows(sqlite3_context* ctx) {
    auto** slot = static_cast<KeptRows**>(sqlite3_aggregate_context(ctx, 0));
    if (!slot) return;
    delete *slot;
    *slot = nullptr;
}

// SQLite's order of two values that are not NULL: numbers before text
// before blobs, numbers by value, text and blobs by their bytes.
int compareValues(sqlite3_value* a, sqlite3_value* b) {
    const auto rank = [](int type) {
        return type == SQLITE_INTEGER || type == SQLITE_FLOAT ? 0 : type == SQLITE_TEXT ? 1 : 2;
    };
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    if (rank(ta) != rank(tb)) return rank(ta) < rank(tb) ? -1 : 1;
    if (rank(ta) == 0) {
        if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
            const sqlite3_int64 x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        // A mix of integer and float compares as doubles.
        const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const void* pa = rank(ta) == 1 ? static_cast<const void*>(sqlite3_value_text(a)) : sqlite3_value_blob(a);
    const void* pb = rank(tb) == 1 ? static_cast<const void*>(sqlite3_value_text(b)) : sqlite3_value_blob(b);
    const int na = sqlite3_value_bytes(a), nb = sqlite3_value_bytes(b);
    // The bytes are compared only when both sides are non-empty; after that, a shorter common
    // prefix sorts first, so "ab" comes before "abc".
    const int c = (na && nb) ? std::memcmp(pa, pb, size_t(std::min(na, nb))) : 0;
    if (c != 0) return c < 0 ? -1 : 1;
    return na < nb ? -1 : na > nb ? 1 : 0;
}

bool isNull(sqlite3_value* v) { return !v || sqlite3_value_type(v) == SQLITE_NULL; }

// ora_keep's rows: x, aggregate, last, directions, then the keys.
constexpr size_t kFirstKey = 4;

// Key i (argument kFirstKey + i) uses characters 2i and 2i+1 of dirs. When a character is missing,
// the key is ascending, and NULLs sort first only when the key is descending.
int compareKeys(const std::vector<sqlite3_value*>& a, const std::vector<sqlite3_value*>& b, const QByteArray& dirs) {
    for (size_t k = kFirstKey; k < a.size() && k < b.size(); ++k) {
        const size_t d = 2 * (k - kFirstKey);
        const bool descending = d < size_t(dirs.size()) && dirs[qsizetype(d)] == 'D';
        const bool nullsFirst = d + 1 < size_t(dirs.size()) ? dirs[qsizetype(d + 1)] == 'F' : descending;
        const bool na = isNull(a[k]), nb = isNull(b[k]);
        if (na && nb) continue;
        // A NULL on one side decides the order by nullsFirst. For example, with nullsFirst true
        // and only `a` NULL, `a` sorts first and the result is -1.
        if (na || nb) return (na == nullsFirst) ? -1 : 1;
        const int c = compareValues(a[k], b[k]);
        // The non-NULL order is flipped for a descending key; NULL placement was already settled
        // above.
        if (c != 0) return descending ? -c : c;
    }
    return 0;
}

// n and fromEnd are read from the first kept row only. A non-positive or NULL n gives NULL.
void nthNonNull(sqlite3_context* ctx) {
    const KeptRows* kept = keptRows(ctx, false);
    if (!kept || kept->first >= kept->rows.size()) return sqlite3_result_null(ctx);
    const auto& firstRow = kept->rows[kept->first];
    const sqlite3_int64 n = isNull(firstRow[1]) ? 0 : sqlite3_value_int64(firstRow[1]);
    const bool fromEnd = !isNull(firstRow[2]) && sqlite3_value_int(firstRow[2]) != 0;
    if (n < 1) return sqlite3_result_null(ctx);
    sqlite3_int64 seen = 0;
    const size_t count = kept->rows.size() - kept->first;
    for (size_t k = 0; k < count; ++k) {
        // Counting from the end walks back from the last row but visits only `count` rows, so rows
        // before `first` are never reached. For example, with x = NULL, 5, 7 and n = 2, the result
        // is 7 from the start or 5 from the end.
        const auto& row = kept->rows[fromEnd ? kept->rows.size() - 1 - k : kept->first + k];
        if (isNull(row[0])) continue;
        if (++seen == n) return sqlite3_result_value(ctx, row[0]);
    }
    sqlite3_result_null(ctx);
}

// The first pass finds the row that sorts first or last. The second pass aggregates x over every
// row whose keys tie with it. For example, with keys 1, 2, 1, x values 10, 20, 30, last 0 and SUM,
// the result is 40.
void keepResult(sqlite3_context* ctx) {
    const KeptRows* kept = keptRows(ctx, false);
    if (!kept || kept->first >= kept->rows.size()) {
        // no rows: COUNT is 0, the others NULL; the aggregate is known only from a row
        return sqlite3_result_null(ctx);
    }
    const auto& firstRow = kept->rows[kept->first];
    // The aggregate code is an int taken in enum order: 0 Min, 1 Max, 2 Count, 3 Sum, 4 Avg.
    const auto aggregate = KeepAggregate(sqlite3_value_int(firstRow[1]));
    const bool last = sqlite3_value_int(firstRow[2]) != 0;
    const QByteArray dirs(reinterpret_cast<const char*>(sqlite3_value_text(firstRow[3])),
                          sqlite3_value_bytes(firstRow[3]));
    const std::vector<sqlite3_value*>* best = nullptr;
    for (size_t k = kept->first; k < kept->rows.size(); ++k) {
        const int c = best ? compareKeys(kept->rows[k], *best, dirs) : 0;
        // Only a strictly better row replaces `best`, so among tied keys the earliest stored row
        // is kept. The pointer stays valid because the rows do not change during this call.
        if (!best || (last ? c > 0 : c < 0)) best = &kept->rows[k];
    }
    sqlite3_value* extreme = nullptr;
    sqlite3_int64 count = 0;
    ExactSum sum{};
    try {
        for (size_t k = kept->first; k < kept->rows.size(); ++k) {
            const auto& row = kept->rows[k];
            // Rows whose x is NULL are skipped, so COUNT counts only the non-NULL x values of the
            // tied rows.
            if (isNull(row[0]) || compareKeys(row, *best, dirs) != 0) continue;
            ++count;
            switch (aggregate) {
            case KeepAggregate::Min:
            case KeepAggregate::Max: {
                const int c = extreme ? compareValues(row[0], extreme) : 0;
                // extreme points at a kept value without copying it; sqlite3_result_value copies
                // it when the result is set.
                if (!extreme || (aggregate == KeepAggregate::Min ? c < 0 : c > 0)) extreme = row[0];
                break;
            }
            case KeepAggregate::Sum:
            // Text converts under the session's NLS settings, as in step(). A conversion error
            // becomes the SQL error in the catch below.
            case KeepAggregate::Avg: std::visit([&](auto number) { sum.add(number); }, numberOf(ctx, row[0])); break;
            case KeepAggregate::Count: break;
            }
        }
    } catch (const std::exception& e) {
        return sqlite3_result_error(ctx, e.what(), -1);
    }
    switch (aggregate) {
    case KeepAggregate::Min:
    case KeepAggregate::Max: return extreme ? sqlite3_result_value(ctx, extreme) : sqlite3_result_null(ctx);
    case KeepAggregate::Count: return sqlite3_result_int64(ctx, count);
    case KeepAggregate::Sum: return resultOfSum(ctx, sum);
    case KeepAggregate::Avg: return resultOfAverage(ctx, sum);
    }
}

}  // namespace

// Every argument is duplicated, since SQLite's values last only for the call. If a duplicate
// fails, the partial row is freed before reporting out-of-memory, so nothing leaks.
void keepRow(sqlite3_context* ctx, int n, sqlite3_value** v) {
    KeptRows* kept = keptRows(ctx, true);
    if (!kept) return sqlite3_result_error_nomem(ctx);
    std::vector<sqlite3_value*> row;
    row.reserve(size_t(n));
    for (int k = 0; k < n; ++k) {
        sqlite3_value* copy = sqlite3_value_dup(v[k]);
        if (!copy) {
            for (sqlite3_value* c : row) sqlite3_value_free(c);
            return sqlite3_result_error_nomem(ctx);
        }
        row.push_back(copy);
    }
    kept->rows.push_back(std::move(row));
}

// This is the inverse step for a moving frame: the oldest kept row is freed and `first` moves past
// it, instead of erasing it from the front of the vector.
void dropRow(sqlite3_context* ctx, int, sqlite3_value**) {
    KeptRows* kept = keptRows(ctx, false);
    if (!kept || kept->first >= kept->rows.size()) return;
    for (sqlite3_value* v : kept->rows[kept->first]) sqlite3_value_free(v);
    // The emptied vector keeps its slot, so the indices of the later rows stay the same.
    kept->rows[kept->first].clear();
    ++kept->first;
}

// This is called while the window is still moving, so the kept rows stay for the next frame.
void nthNonNullValue(sqlite3_context* ctx) { nthNonNull(ctx); }

// The result must be computed before releaseRows frees the rows it reads.
void nthNonNullFinal(sqlite3_context* ctx) {
    nthNonNull(ctx);
    releaseRows(ctx);
}

void keepValue(sqlite3_context* ctx) { keepResult(ctx); }

// The result is set first; SQLite holds its own copy of it, so the rows can then be freed.
void keepFinal(sqlite3_context* ctx) {
    keepResult(ctx);
    releaseRows(ctx);
}

}  // namespace alvor::oradb::sql
