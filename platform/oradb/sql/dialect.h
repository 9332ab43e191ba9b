// The dialect's built-in functions, one definition each: how a statement
// calls it (name, how many arguments, with * or WITHIN GROUP, whether OVER is
// required), what type each argument is converted to, what type it returns,
// and which function of the engine computes it (SQLite's own, or one of ours
// from runtime_functions.cpp, which knows how it fails), chosen by the type
// of the first argument where Oracle overloads (TO_CHAR, TRUNC, ROUND).
#pragma once

#include <QString>
#include <vector>

#include "catalog.h"
#include "runtime_functions.h"

namespace alvor::oradb::sql {

// The built-in functions the parser and the rewrites call by what they are,
// not by a name a statement wrote: Oracle's keyword syntax (CAST(x AS
// NUMBER), TRIM(LEADING c FROM s), EXTRACT(YEAR FROM d)), NVL, which is
// COALESCE of two arguments, the cut of trailing blanks that blank-padded
// comparison inserts, and SYS_CONNECT_BY_PATH, which the walk of a
// hierarchical query computes. Every other function is Ordinary.
enum class Builtin {
    Ordinary,
    Coalesce,
    Extract,
    Trim,
    TrimLeading,
    TrimTrailing,
    TrimBoth,
    RtrimBlanks,
    CastAsNumber,
    CastAsVarchar2,
    CastAsChar,
    CastAsDate,
    NthNonNull,
    KeepValue,
    KeepNumber,
    KeepCount,
    SysConnectByPath,
};

// What a call returns.
struct ResultType {
    enum class Rule {
        Fixed,              // `type`
        ArgType,            // the type of argument `arg` (MAX, MIN, GREATEST)
        FirstKnownArgType,  // the first known type from argument `arg` on (COALESCE, NVL2)
        DateOrNumber,       // a date for a date argument, else a number (TRUNC, ROUND)
    };
    Rule rule = Rule::Fixed;
    SqlType type = SqlType::Unknown;
    int arg = 0;
};
constexpr ResultType fixedType(SqlType type) { return {ResultType::Rule::Fixed, type, 0}; }
constexpr ResultType typeOfArg(int arg) { return {ResultType::Rule::ArgType, SqlType::Unknown, arg}; }
constexpr ResultType firstKnownTypeFrom(int arg) {
    return {ResultType::Rule::FirstKnownArgType, SqlType::Unknown, arg};
}
constexpr ResultType dateOrNumber() { return {ResultType::Rule::DateOrNumber, SqlType::Unknown, 0}; }

// What a call may carry besides its arguments.
enum CallForm : unsigned {
    PlainCall = 0,
    StarArgument = 1,  // f(*): COUNT(*)
    WithinGroup = 2,   // f(...) WITHIN GROUP (ORDER BY ...): the keys go to the function
};

// What an argument is converted to before the call (Any: left as it is;
// SameAsResult: the function's result type, as COALESCE's arguments).
enum class ArgRule { Any, Text, Number, Date, SameAsResult };

// Whether a function is analytic: called only with OVER (...), and then
// only with an ORDER BY in it for the ranking and offset functions.
enum class WindowUse { Optional, Required, RequiredOrdered };

struct FunctionSpec {
    const char* name = nullptr;  // as a statement calls it; null: only the parser makes the call
    Builtin builtin = Builtin::Ordinary;
    int minArgs = 0;
    int maxArgs = 0;  // -1: any number
    bool aggregate = false;
    ResultType result;
    std::vector<ArgRule> argTypes;  // the last rule repeats for further arguments
    EngineFunction sqlite;          // what computes it
    EngineFunction forDate;         // instead, when the first argument is a date
    EngineFunction forText;         // instead, when the first argument is text
    unsigned forms = PlainCall;     // CallForm flags
    WindowUse window = WindowUse::Optional;
};

// Null when `upperName` is no built-in function a statement may call.
const FunctionSpec* findBuiltin(const QString& upperName);

const FunctionSpec& builtin(Builtin which);

// What computes a call whose first argument has type `first`.
EngineFunction engineFunction(const FunctionSpec& f, SqlType first);

// The function that converts a value of type `from` to type `to` the way
// Oracle converts implicitly; none when no conversion is needed.
EngineFunction conversionFunction(SqlType from, SqlType to);

const char* typeName(SqlType type);  // Oracle's name: NUMBER, DATE, ...

}  // namespace alvor::oradb::sql
