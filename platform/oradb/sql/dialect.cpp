// Tables of the dialect's built-in functions and implicit conversions (see dialect.h).
#include "dialect.h"

#include <QHash>
#include <array>

namespace alvor::oradb::sql {
namespace {

using A = ArgRule;
using B = Builtin;
using R = Runtime;
using W = WindowUse;
// Each kBuiltins row gives a function's argument count range, how its result type is found, the
// expected kind of each argument and the engine function to call. Rows with a name are the ones
// findBuiltin can find. Rows carrying only a Builtin tag (the TRIM forms, the CASTs, the KEEP
// forms and NthNonNull) have no name a statement could write and are reached only through
// builtin(). COALESCE, TRIM, EXTRACT and SYS_CONNECT_BY_PATH carry both, so they are reachable
// both ways. Several rows list fewer argTypes than maxArgs, SUBSTR for one listing two kinds for
// up to three arguments.
constexpr SqlType N = SqlType::Number, V = SqlType::Varchar, D = SqlType::Date, U = SqlType::Unknown;

// clang-format off
const FunctionSpec kBuiltins[] = {
    // NULLs
    {.name = "COALESCE", .builtin = B::Coalesce, .minArgs = 2, .maxArgs = -1, .result = firstKnownTypeFrom(0), .argTypes = {A::SameAsResult}, .sqlite = "coalesce"},
    {.name = "NVL2", .minArgs = 3, .maxArgs = 3, .result = firstKnownTypeFrom(1), .argTypes = {A::Any, A::SameAsResult}, .sqlite = R::Nvl2},
    {.name = "NULLIF", .minArgs = 2, .maxArgs = 2, .result = typeOfArg(0), .argTypes = {A::Any, A::SameAsResult}, .sqlite = "nullif"},
    {.name = "GREATEST", .minArgs = 1, .maxArgs = -1, .result = typeOfArg(0), .argTypes = {A::SameAsResult}, .sqlite = "max"},
    {.name = "LEAST", .minArgs = 1, .maxArgs = -1, .result = typeOfArg(0), .argTypes = {A::SameAsResult}, .sqlite = "min"},
    // character
    {.name = "SUBSTR", .minArgs = 2, .maxArgs = 3, .result = fixedType(V), .argTypes = {A::Text, A::Number}, .sqlite = R::Substr},
    {.name = "INSTR", .minArgs = 2, .maxArgs = 4, .result = fixedType(N), .argTypes = {A::Text, A::Text, A::Number}, .sqlite = R::Instr},
    {.name = "LENGTH", .minArgs = 1, .maxArgs = 1, .result = fixedType(N), .argTypes = {A::Text}, .sqlite = R::Length},
    {.name = "TRIM", .builtin = B::Trim, .minArgs = 1, .maxArgs = 1, .result = fixedType(V), .argTypes = {A::Text}, .sqlite = R::Trim},
    {.builtin = B::TrimLeading, .minArgs = 2, .maxArgs = 2, .result = fixedType(V), .argTypes = {A::Text}, .sqlite = R::TrimLeading},
    {.builtin = B::TrimTrailing, .minArgs = 2, .maxArgs = 2, .result = fixedType(V), .argTypes = {A::Text}, .sqlite = R::TrimTrailing},
    {.builtin = B::TrimBoth, .minArgs = 2, .maxArgs = 2, .result = fixedType(V), .argTypes = {A::Text}, .sqlite = R::Trim},
    {.builtin = B::RtrimBlanks, .minArgs = 2, .maxArgs = 2, .result = fixedType(V), .argTypes = {A::Text}, .sqlite = "rtrim"},
    {.name = "LTRIM", .minArgs = 1, .maxArgs = 2, .result = fixedType(V), .argTypes = {A::Text}, .sqlite = R::Ltrim},
    {.name = "RTRIM", .minArgs = 1, .maxArgs = 2, .result = fixedType(V), .argTypes = {A::Text}, .sqlite = R::Rtrim},
    {.name = "UPPER", .minArgs = 1, .maxArgs = 1, .result = fixedType(V), .argTypes = {A::Text}, .sqlite = R::Upper},
    {.name = "LOWER", .minArgs = 1, .maxArgs = 1, .result = fixedType(V), .argTypes = {A::Text}, .sqlite = R::Lower},
    {.name = "INITCAP", .minArgs = 1, .maxArgs = 1, .result = fixedType(V), .argTypes = {A::Text}, .sqlite = R::Initcap},
    {.name = "REPLACE", .minArgs = 2, .maxArgs = 3, .result = fixedType(V), .argTypes = {A::Text}, .sqlite = R::Replace},
    {.name = "TRANSLATE", .minArgs = 3, .maxArgs = 3, .result = fixedType(V), .argTypes = {A::Text}, .sqlite = R::Translate},
    {.name = "LPAD", .minArgs = 2, .maxArgs = 3, .result = fixedType(V), .argTypes = {A::Text, A::Number, A::Text}, .sqlite = R::Lpad},
    {.name = "RPAD", .minArgs = 2, .maxArgs = 3, .result = fixedType(V), .argTypes = {A::Text, A::Number, A::Text}, .sqlite = R::Rpad},
    {.name = "CONCAT", .minArgs = 2, .maxArgs = 2, .result = fixedType(V), .argTypes = {A::Text}, .sqlite = R::Concat},
    {.name = "CHR", .minArgs = 1, .maxArgs = 1, .result = fixedType(V), .argTypes = {A::Number}, .sqlite = R::Chr},
    {.name = "ASCII", .minArgs = 1, .maxArgs = 1, .result = fixedType(N), .argTypes = {A::Text}, .sqlite = R::Ascii},
    {.name = "REGEXP_LIKE", .minArgs = 2, .maxArgs = 3, .result = fixedType(U), .argTypes = {A::Text}, .sqlite = R::RegexpLike},
    {.name = "REGEXP_COUNT", .minArgs = 2, .maxArgs = 4, .result = fixedType(N), .argTypes = {A::Text, A::Text, A::Number, A::Text}, .sqlite = R::RegexpCount},
    {.name = "REGEXP_SUBSTR", .minArgs = 2, .maxArgs = 6, .result = fixedType(V), .argTypes = {A::Text, A::Text, A::Number, A::Number, A::Text, A::Number}, .sqlite = R::RegexpSubstr},
    {.name = "REGEXP_INSTR", .minArgs = 2, .maxArgs = 7, .result = fixedType(N), .argTypes = {A::Text, A::Text, A::Number, A::Number, A::Number, A::Text, A::Number}, .sqlite = R::RegexpInstr},
    {.name = "REGEXP_REPLACE", .minArgs = 2, .maxArgs = 6, .result = fixedType(V), .argTypes = {A::Text, A::Text, A::Text, A::Number, A::Number, A::Text}, .sqlite = R::RegexpReplace},
    // conversion
    {.name = "TO_CHAR", .minArgs = 1, .maxArgs = 3, .result = fixedType(V), .argTypes = {A::Any, A::Text}, .sqlite = R::CharNumber, .forDate = R::CharDate, .forText = R::CharText},
    {.name = "TO_NUMBER", .minArgs = 1, .maxArgs = 3, .result = fixedType(N), .argTypes = {A::Any, A::Text}, .sqlite = R::ToNumber},
    {.name = "TO_DATE", .minArgs = 1, .maxArgs = 3, .result = fixedType(D), .argTypes = {A::Any, A::Text}, .sqlite = R::ToDate},
    {.builtin = B::CastAsNumber, .minArgs = 1, .maxArgs = 3, .result = fixedType(N), .argTypes = {A::Number}, .sqlite = R::CastNumber},
    {.builtin = B::CastAsVarchar2, .minArgs = 1, .maxArgs = 2, .result = fixedType(V), .argTypes = {A::Text, A::Number}, .sqlite = R::CastVarchar},
    {.builtin = B::CastAsChar, .minArgs = 1, .maxArgs = 2, .result = fixedType(V), .argTypes = {A::Text, A::Number}, .sqlite = R::CastChar},
    {.builtin = B::CastAsDate, .minArgs = 1, .maxArgs = 1, .result = fixedType(D), .argTypes = {A::Date}, .sqlite = R::ToDate},
    // dates
    {.name = "TRUNC", .minArgs = 1, .maxArgs = 2, .result = dateOrNumber(), .argTypes = {A::Any}, .sqlite = R::TruncNumber, .forDate = R::TruncDate},
    {.name = "ROUND", .minArgs = 1, .maxArgs = 2, .result = dateOrNumber(), .argTypes = {A::Any}, .sqlite = R::RoundNumber, .forDate = R::RoundDate},
    {.name = "ADD_MONTHS", .minArgs = 2, .maxArgs = 2, .result = fixedType(D), .argTypes = {A::Date, A::Number}, .sqlite = R::AddMonths},
    {.name = "LAST_DAY", .minArgs = 1, .maxArgs = 1, .result = fixedType(D), .argTypes = {A::Date}, .sqlite = R::LastDay},
    {.name = "MONTHS_BETWEEN", .minArgs = 2, .maxArgs = 2, .result = fixedType(N), .argTypes = {A::Date}, .sqlite = R::MonthsBetween},
    {.name = "NEXT_DAY", .minArgs = 2, .maxArgs = 2, .result = fixedType(D), .argTypes = {A::Date, A::Text}, .sqlite = R::NextDay},
    {.name = "EXTRACT", .builtin = B::Extract, .minArgs = 2, .maxArgs = 2, .result = fixedType(N), .argTypes = {A::Text, A::Date}, .sqlite = R::Extract},
    // numeric
    {.name = "ABS", .minArgs = 1, .maxArgs = 1, .result = fixedType(N), .argTypes = {A::Number}, .sqlite = "abs"},
    {.name = "SIGN", .minArgs = 1, .maxArgs = 1, .result = fixedType(N), .argTypes = {A::Number}, .sqlite = R::Sign},
    {.name = "MOD", .minArgs = 2, .maxArgs = 2, .result = fixedType(N), .argTypes = {A::Number}, .sqlite = R::Mod},
    {.name = "FLOOR", .minArgs = 1, .maxArgs = 1, .result = fixedType(N), .argTypes = {A::Number}, .sqlite = R::Floor},
    {.name = "CEIL", .minArgs = 1, .maxArgs = 1, .result = fixedType(N), .argTypes = {A::Number}, .sqlite = R::Ceil},
    {.name = "POWER", .minArgs = 2, .maxArgs = 2, .result = fixedType(N), .argTypes = {A::Number}, .sqlite = R::Power},
    {.name = "SQRT", .minArgs = 1, .maxArgs = 1, .result = fixedType(N), .argTypes = {A::Number}, .sqlite = R::Sqrt},
    {.name = "EXP", .minArgs = 1, .maxArgs = 1, .result = fixedType(N), .argTypes = {A::Number}, .sqlite = R::Exp},
    {.name = "LN", .minArgs = 1, .maxArgs = 1, .result = fixedType(N), .argTypes = {A::Number}, .sqlite = R::Ln},
    {.name = "LOG", .minArgs = 2, .maxArgs = 2, .result = fixedType(N), .argTypes = {A::Number}, .sqlite = R::Log},
    {.name = "BITAND", .minArgs = 2, .maxArgs = 2, .result = fixedType(N), .argTypes = {A::Number}, .sqlite = R::BitAnd},
    // hierarchical queries: the values from the root to the row, each after
    // the separator, computed one level at a time by the walk
    {.name = "SYS_CONNECT_BY_PATH", .builtin = B::SysConnectByPath, .minArgs = 2, .maxArgs = 2, .result = fixedType(V), .argTypes = {A::Text}, .sqlite = R::ConnectByPath},
    // aggregates, also over windows
    {.name = "COUNT", .minArgs = 0, .maxArgs = 1, .aggregate = true, .result = fixedType(N), .argTypes = {A::Any}, .sqlite = "count", .forms = StarArgument},
    {.name = "SUM", .minArgs = 1, .maxArgs = 1, .aggregate = true, .result = fixedType(N), .argTypes = {A::Number}, .sqlite = R::Sum},
    {.name = "AVG", .minArgs = 1, .maxArgs = 1, .aggregate = true, .result = fixedType(N), .argTypes = {A::Number}, .sqlite = R::Avg},
    {.name = "MAX", .minArgs = 1, .maxArgs = 1, .aggregate = true, .result = typeOfArg(0), .argTypes = {A::Any}, .sqlite = "max"},
    {.name = "MIN", .minArgs = 1, .maxArgs = 1, .aggregate = true, .result = typeOfArg(0), .argTypes = {A::Any}, .sqlite = "min"},
    {.name = "LISTAGG", .minArgs = 1, .maxArgs = 2, .aggregate = true, .result = fixedType(V), .argTypes = {A::Text}, .sqlite = R::Listagg, .forms = WithinGroup},
    // AGG(x) KEEP (DENSE_RANK FIRST | LAST ORDER BY keys): (x, aggregate, last, directions, keys...), made by the parser
    {.builtin = B::KeepValue, .minArgs = 5, .maxArgs = -1, .aggregate = true, .result = typeOfArg(0), .argTypes = {A::Any}, .sqlite = R::Keep},
    {.builtin = B::KeepNumber, .minArgs = 5, .maxArgs = -1, .aggregate = true, .result = fixedType(N), .argTypes = {A::Number, A::Any}, .sqlite = R::Keep},
    {.builtin = B::KeepCount, .minArgs = 5, .maxArgs = -1, .aggregate = true, .result = fixedType(N), .argTypes = {A::Any}, .sqlite = R::Keep},
    // the grouping a row of GROUP BY ROLLUP, CUBE or GROUPING SETS belongs to; the generator writes their values
    {.name = "GROUPING", .minArgs = 1, .maxArgs = 1, .result = fixedType(N), .argTypes = {A::Any}, .sqlite = "grouping"},
    {.name = "GROUPING_ID", .minArgs = 1, .maxArgs = 64, .result = fixedType(N), .argTypes = {A::Any}, .sqlite = "grouping_id"},
    // analytic only (OVER required)
    {.name = "ROW_NUMBER", .minArgs = 0, .maxArgs = 0, .result = fixedType(N), .argTypes = {A::Any}, .sqlite = "row_number", .window = W::RequiredOrdered},
    {.name = "RANK", .minArgs = 0, .maxArgs = 0, .result = fixedType(N), .argTypes = {A::Any}, .sqlite = "rank", .window = W::RequiredOrdered},
    {.name = "DENSE_RANK", .minArgs = 0, .maxArgs = 0, .result = fixedType(N), .argTypes = {A::Any}, .sqlite = "dense_rank", .window = W::RequiredOrdered},
    {.name = "NTILE", .minArgs = 1, .maxArgs = 1, .result = fixedType(N), .argTypes = {A::Number}, .sqlite = "ntile", .window = W::RequiredOrdered},
    {.name = "LAG", .minArgs = 1, .maxArgs = 3, .result = typeOfArg(0), .argTypes = {A::Any, A::Number, A::SameAsResult}, .sqlite = "lag", .window = W::RequiredOrdered},
    {.name = "LEAD", .minArgs = 1, .maxArgs = 3, .result = typeOfArg(0), .argTypes = {A::Any, A::Number, A::SameAsResult}, .sqlite = "lead", .window = W::RequiredOrdered},
    {.name = "FIRST_VALUE", .minArgs = 1, .maxArgs = 1, .result = typeOfArg(0), .argTypes = {A::Any}, .sqlite = "first_value", .window = W::Required},
    {.name = "LAST_VALUE", .minArgs = 1, .maxArgs = 1, .result = typeOfArg(0), .argTypes = {A::Any}, .sqlite = "last_value", .window = W::Required},
    // FIRST_VALUE, LAST_VALUE, LAG and LEAD with IGNORE NULLS: (x, n, from the end), made by the parser
    {.builtin = B::NthNonNull, .minArgs = 3, .maxArgs = 3, .result = typeOfArg(0), .argTypes = {A::Any, A::Number}, .sqlite = R::NthNonNull, .window = W::Required},
};
// clang-format on

struct Conversion {
    // The same source may appear with several targets, VARCHAR2 going to NUMBER, DATE and ROWID;
    // conversionFunction finds nothing for a pair that has no row, such as DATE to NUMBER or
    // UNKNOWN to VARCHAR2.
    SqlType from, to;
    // Empty on the ROWID to NUMBER row, so that pair yields no function just as an unlisted pair
    // does. ROWID to VARCHAR2 goes through CharNumber and VARCHAR2 to ROWID through ToNumber, the
    // same functions numbers use.
    EngineFunction function;
};

// Oracle's implicit conversions: text to number and date under the session's
// NLS settings, numbers and dates to text likewise. A value of unknown type
// (a parameter the caller did not describe) goes through the same functions,
// which let values of the right type pass.
const Conversion kConversions[] = {
    {V, N, R::ToNumber},
    {U, N, R::ToNumber},
    {SqlType::Rowid, N, {}},
    {V, D, R::ToDate},
    {U, D, R::ToDate},
    {N, V, R::CharNumber},
    {D, V, R::CharDate},
    {SqlType::Rowid, V, R::CharNumber},
    {V, SqlType::Rowid, R::ToNumber},
};

}  // namespace

// Finds the row for a function name a statement writes. The look-up is exact and case-sensitive:
// the caller must pass the name upper-cased, so "substr" finds nothing while "SUBSTR" finds its
// row.
const FunctionSpec* findBuiltin(const QString& upperName) {
    // The lambda runs once, on the first call; C++ initialises a function-local static on one
    // thread only, and the pointers it stores stay valid because kBuiltins is a static array.
    static const QHash<QString, const FunctionSpec*> index = [] {
        QHash<QString, const FunctionSpec*> h;
        // Rows without a name are skipped, so the parser-made forms such as CastAsNumber or
        // KeepCount can never be reached by name.
        for (const FunctionSpec& f : kBuiltins)
            if (f.name) h.insert(QString::fromLatin1(f.name), &f);
        return h;
    }();
    // Any name not in the table, a package routine or a misspelling alike, gives nullptr.
    return index.value(upperName, nullptr);
}

// Maps a Builtin tag to its row through an array indexed by the tag's value, built once like the
// name index.
const FunctionSpec& builtin(Builtin which) {
    static const auto rows = [] {
        // The braces zero-initialise every slot, so a tag that no row carries stays nullptr.
        std::array<const FunctionSpec*, size_t(Builtin::SysConnectByPath) + 1> r{};
        for (const FunctionSpec& f : kBuiltins)
            if (f.builtin != Builtin::Ordinary) r[size_t(f.builtin)] = &f;
        return r;
    }();
    // A tag with no row, Ordinary itself for one, trips the assertion in debug builds.
    Q_ASSERT(rows[size_t(which)]);
    return *rows[size_t(which)];
}

// Picks a variant by the type of the first argument. TO_CHAR on a DATE uses CharDate, on a
// VARCHAR2 CharText, and on a NUMBER or an unknown type CharNumber; TRUNC and ROUND switch to
// their date variants only for a DATE. Rows with no variants always give .sqlite, whatever the
// type.
EngineFunction engineFunction(const FunctionSpec& f, SqlType first) {
    if (first == SqlType::Date && f.forDate) return f.forDate;
    if (first == SqlType::Varchar && f.forText) return f.forText;
    return f.sqlite;
}

// Scans the nine rows in order and returns the first match; the result is empty both for a pair
// with no row and for ROWID to NUMBER, whose row carries no function, so a caller cannot tell
// these two apart by the result alone.
EngineFunction conversionFunction(SqlType from, SqlType to) {
    for (const Conversion& c : kConversions)
        if (c.from == from && c.to == to) return c.function;
    return {};
}

// Type names for messages. VARCHAR2 values are reported as CHAR here, unlike declaredType in the
// catalogue, which writes VARCHAR2 with its length.
const char* typeName(SqlType type) {
    switch (type) {
    case SqlType::Number: return "NUMBER";
    case SqlType::Varchar: return "CHAR";
    case SqlType::Date: return "DATE";
    case SqlType::Blob: return "BLOB";
    case SqlType::Rowid: return "ROWID";
    // Unknown, and any value outside the enum, falls out of the switch and is named UNKNOWN.
    case SqlType::Unknown: break;
    }
    return "UNKNOWN";
}

}  // namespace alvor::oradb::sql
