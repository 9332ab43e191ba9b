// Tables of the dialect's built-in functions and implicit conversions (see dialect.h).
#include "dialect.h"

#include <QHash>
#include <QSet>

namespace alvor::oradb::sql {
namespace {

using A = ArgRule;
using R = ReturnRule;
using W = WindowUse;
constexpr SqlType N = SqlType::Number, V = SqlType::Varchar, D = SqlType::Date, U = SqlType::Unknown;

const FunctionSpec kBuiltins[] = {
    // name          min max  aggr   return rule     type args                                   sqlite             for
    // date              for text      result arg, forms, window
    {"COALESCE", 2, -1, false, R::KnownArgType, U, {A::SameAsResult}, "coalesce", nullptr, nullptr},
    {"NVL2", 3, 3, false, R::KnownArgType, U, {A::Any, A::SameAsResult}, "ora_nvl2", nullptr, nullptr, 1},
    {"NULLIF", 2, 2, false, R::ArgType, U, {A::Any, A::SameAsResult}, "nullif", nullptr, nullptr},
    {"GREATEST", 1, -1, false, R::ArgType, U, {A::SameAsResult}, "max", nullptr, nullptr},
    {"LEAST", 1, -1, false, R::ArgType, U, {A::SameAsResult}, "min", nullptr, nullptr},
    // character
    {"SUBSTR", 2, 3, false, R::Fixed, V, {A::Text, A::Number}, "ora_substr", nullptr, nullptr},
    {"INSTR", 2, 4, false, R::Fixed, N, {A::Text, A::Text, A::Number}, "ora_instr", nullptr, nullptr},
    {"LENGTH", 1, 1, false, R::Fixed, N, {A::Text}, "ora_length", nullptr, nullptr},
    {"TRIM", 1, 1, false, R::Fixed, V, {A::Text}, "ora_trim", nullptr, nullptr},
    {"TRIM LEADING", 2, 2, false, R::Fixed, V, {A::Text}, "ora_trim_leading", nullptr, nullptr},
    {"TRIM TRAILING", 2, 2, false, R::Fixed, V, {A::Text}, "ora_trim_trailing", nullptr, nullptr},
    {"TRIM BOTH", 2, 2, false, R::Fixed, V, {A::Text}, "ora_trim", nullptr, nullptr},
    {"RTRIM BLANKS", 2, 2, false, R::Fixed, V, {A::Text}, "rtrim", nullptr, nullptr},
    {"LTRIM", 1, 2, false, R::Fixed, V, {A::Text}, "ora_ltrim", nullptr, nullptr},
    {"RTRIM", 1, 2, false, R::Fixed, V, {A::Text}, "ora_rtrim", nullptr, nullptr},
    {"UPPER", 1, 1, false, R::Fixed, V, {A::Text}, "ora_upper", nullptr, nullptr},
    {"LOWER", 1, 1, false, R::Fixed, V, {A::Text}, "ora_lower", nullptr, nullptr},
    {"INITCAP", 1, 1, false, R::Fixed, V, {A::Text}, "ora_initcap", nullptr, nullptr},
    {"REPLACE", 2, 3, false, R::Fixed, V, {A::Text}, "ora_replace", nullptr, nullptr},
    {"TRANSLATE", 3, 3, false, R::Fixed, V, {A::Text}, "ora_translate", nullptr, nullptr},
    {"LPAD", 2, 3, false, R::Fixed, V, {A::Text, A::Number, A::Text}, "ora_lpad", nullptr, nullptr},
    {"RPAD", 2, 3, false, R::Fixed, V, {A::Text, A::Number, A::Text}, "ora_rpad", nullptr, nullptr},
    {"CONCAT", 2, 2, false, R::Fixed, V, {A::Text}, "ora_concat", nullptr, nullptr},
    {"CHR", 1, 1, false, R::Fixed, V, {A::Number}, "ora_chr", nullptr, nullptr},
    {"ASCII", 1, 1, false, R::Fixed, N, {A::Text}, "ora_ascii", nullptr, nullptr},
    {"REGEXP_LIKE", 2, 3, false, R::Fixed, U, {A::Text}, "ora_regexp_like", nullptr, nullptr},
    {"REGEXP_COUNT",
     2,
     4,
     false,
     R::Fixed,
     N,
     {A::Text, A::Text, A::Number, A::Text},
     "ora_regexp_count",
     nullptr,
     nullptr},
    {"REGEXP_SUBSTR",
     2,
     6,
     false,
     R::Fixed,
     V,
     {A::Text, A::Text, A::Number, A::Number, A::Text, A::Number},
     "ora_regexp_substr",
     nullptr,
     nullptr},
    {"REGEXP_INSTR",
     2,
     7,
     false,
     R::Fixed,
     N,
     {A::Text, A::Text, A::Number, A::Number, A::Number, A::Text, A::Number},
     "ora_regexp_instr",
     nullptr,
     nullptr},
    {"REGEXP_REPLACE",
     2,
     6,
     false,
     R::Fixed,
     V,
     {A::Text, A::Text, A::Text, A::Number, A::Number, A::Text},
     "ora_regexp_replace",
     nullptr,
     nullptr},
    // conversion
    {"TO_CHAR", 1, 3, false, R::Fixed, V, {A::Any, A::Text}, "ora_char_num", "ora_char_date", "ora_char_text"},
    {"TO_NUMBER", 1, 3, false, R::Fixed, N, {A::Any, A::Text}, "ora_to_number", nullptr, nullptr},
    {"TO_DATE", 1, 3, false, R::Fixed, D, {A::Any, A::Text}, "ora_to_date", nullptr, nullptr},
    {"CAST AS NUMBER", 1, 3, false, R::Fixed, N, {A::Number}, "ora_cast_number", nullptr, nullptr},
    {"CAST AS VARCHAR2", 1, 2, false, R::Fixed, V, {A::Text, A::Number}, "ora_cast_varchar", nullptr, nullptr},
    {"CAST AS CHAR", 1, 2, false, R::Fixed, V, {A::Text, A::Number}, "ora_cast_char", nullptr, nullptr},
    {"CAST AS DATE", 1, 1, false, R::Fixed, D, {A::Date}, "ora_to_date", nullptr, nullptr},
    // dates
    {"TRUNC", 1, 2, false, R::DateOrNumber, U, {A::Any}, "ora_trunc_num", "ora_trunc_date", "ora_trunc_num"},
    {"ROUND", 1, 2, false, R::DateOrNumber, U, {A::Any}, "ora_round_num", "ora_round_date", "ora_round_num"},
    {"ADD_MONTHS", 2, 2, false, R::Fixed, D, {A::Date, A::Number}, "ora_add_months", nullptr, nullptr},
    {"LAST_DAY", 1, 1, false, R::Fixed, D, {A::Date}, "ora_last_day", nullptr, nullptr},
    {"MONTHS_BETWEEN", 2, 2, false, R::Fixed, N, {A::Date}, "ora_months_between", nullptr, nullptr},
    {"NEXT_DAY", 2, 2, false, R::Fixed, D, {A::Date, A::Text}, "ora_next_day", nullptr, nullptr},
    {"EXTRACT", 2, 2, false, R::Fixed, N, {A::Text, A::Date}, "ora_extract", nullptr, nullptr},
    // numeric
    {"ABS", 1, 1, false, R::Fixed, N, {A::Number}, "abs", nullptr, nullptr},
    {"SIGN", 1, 1, false, R::Fixed, N, {A::Number}, "ora_sign", nullptr, nullptr},
    {"MOD", 2, 2, false, R::Fixed, N, {A::Number}, "ora_mod", nullptr, nullptr},
    {"FLOOR", 1, 1, false, R::Fixed, N, {A::Number}, "ora_floor", nullptr, nullptr},
    {"CEIL", 1, 1, false, R::Fixed, N, {A::Number}, "ora_ceil", nullptr, nullptr},
    {"POWER", 2, 2, false, R::Fixed, N, {A::Number}, "ora_power", nullptr, nullptr},
    {"SQRT", 1, 1, false, R::Fixed, N, {A::Number}, "ora_sqrt", nullptr, nullptr},
    {"EXP", 1, 1, false, R::Fixed, N, {A::Number}, "ora_exp", nullptr, nullptr},
    {"LN", 1, 1, false, R::Fixed, N, {A::Number}, "ora_ln", nullptr, nullptr},
    {"LOG", 2, 2, false, R::Fixed, N, {A::Number}, "ora_log", nullptr, nullptr},
    {"BITAND", 2, 2, false, R::Fixed, N, {A::Number}, "ora_bitand", nullptr, nullptr},
    // hierarchical queries: the values from the root to the row, each after the separator
    {"SYS_CONNECT_BY_PATH", 2, 2, false, R::Fixed, V, {A::Text}, "ora_concat", nullptr, nullptr},
    // aggregates, also over windows
    {"COUNT", 0, 1, true, R::Fixed, N, {A::Any}, "count", nullptr, nullptr, 0, StarArgument},
    {"SUM", 1, 1, true, R::Fixed, N, {A::Number}, "ora_sum", nullptr, nullptr},
    {"AVG", 1, 1, true, R::Fixed, N, {A::Number}, "ora_avg", nullptr, nullptr},
    {"MAX", 1, 1, true, R::ArgType, U, {A::Any}, "max", nullptr, nullptr},
    {"MIN", 1, 1, true, R::ArgType, U, {A::Any}, "min", nullptr, nullptr},
    {"LISTAGG", 1, 2, true, R::Fixed, V, {A::Text}, "ora_listagg", nullptr, nullptr, 0, WithinGroup},
    // analytic only (OVER required)
    {"ROW_NUMBER",
     0,
     0,
     false,
     R::Fixed,
     N,
     {A::Any},
     "row_number",
     nullptr,
     nullptr,
     0,
     PlainCall,
     W::RequiredOrdered},
    {"RANK", 0, 0, false, R::Fixed, N, {A::Any}, "rank", nullptr, nullptr, 0, PlainCall, W::RequiredOrdered},
    {"DENSE_RANK",
     0,
     0,
     false,
     R::Fixed,
     N,
     {A::Any},
     "dense_rank",
     nullptr,
     nullptr,
     0,
     PlainCall,
     W::RequiredOrdered},
    {"NTILE", 1, 1, false, R::Fixed, N, {A::Number}, "ntile", nullptr, nullptr, 0, PlainCall, W::RequiredOrdered},
    {"LAG",
     1,
     3,
     false,
     R::ArgType,
     U,
     {A::Any, A::Number, A::SameAsResult},
     "lag",
     nullptr,
     nullptr,
     0,
     PlainCall,
     W::RequiredOrdered},
    {"LEAD",
     1,
     3,
     false,
     R::ArgType,
     U,
     {A::Any, A::Number, A::SameAsResult},
     "lead",
     nullptr,
     nullptr,
     0,
     PlainCall,
     W::RequiredOrdered},
    {"FIRST_VALUE", 1, 1, false, R::ArgType, U, {A::Any}, "first_value", nullptr, nullptr, 0, PlainCall, W::Required},
    {"LAST_VALUE", 1, 1, false, R::ArgType, U, {A::Any}, "last_value", nullptr, nullptr, 0, PlainCall, W::Required},
};

struct Conversion {
    SqlType from, to;
    const char* function;
};

// Oracle's implicit conversions: text to number and date under the session's
// NLS settings, numbers and dates to text likewise. A value of unknown type
// (a parameter the caller did not describe) goes through the same functions,
// which let values of the right type pass.
const Conversion kConversions[] = {
    {V, N, "ora_to_number"},
    {U, N, "ora_to_number"},
    {SqlType::Rowid, N, nullptr},
    {V, D, "ora_to_date"},
    {U, D, "ora_to_date"},
    {N, V, "ora_char_num"},
    {D, V, "ora_char_date"},
    {SqlType::Rowid, V, "ora_char_num"},
    {V, SqlType::Rowid, "ora_to_number"},
};

}  // namespace

const FunctionSpec* findBuiltin(const QString& upperName) {
    static const QHash<QString, const FunctionSpec*> index = [] {
        QHash<QString, const FunctionSpec*> h;
        for (const FunctionSpec& f : kBuiltins) h.insert(QString::fromLatin1(f.oracleName), &f);
        return h;
    }();
    return index.value(upperName, nullptr);
}

const char* conversionFunction(SqlType from, SqlType to) {
    for (const Conversion& c : kConversions)
        if (c.from == from && c.to == to) return c.function;
    return nullptr;
}

// The runtime functions that cannot fail whatever their arguments; every
// other one of ours is told where in the statement it was called, so its
// error names the place.
bool takesPlace(const char* sqliteFunction) {
    static const QSet<QString> neverFail = {
        "ora_concat", "ora_sysdate",   "ora_user",    "ora_upper",     "ora_lower",  "ora_initcap",
        "ora_nvl2",   "ora_char_text", "ora_replace", "ora_translate", "ora_length", "ora_ltrim",
        "ora_rtrim",  "ora_ascii",     "ora_sum",     "ora_avg",       "ora_listagg"};
    const QString name = QString::fromLatin1(sqliteFunction);
    return name.startsWith("ora_") && !neverFail.contains(name);
}

const char* typeName(SqlType type) {
    switch (type) {
    case SqlType::Number: return "NUMBER";
    case SqlType::Varchar: return "CHAR";
    case SqlType::Date: return "DATE";
    case SqlType::Blob: return "BLOB";
    case SqlType::Rowid: return "ROWID";
    case SqlType::Unknown: break;
    }
    return "UNKNOWN";
}

}  // namespace alvor::oradb::sql
