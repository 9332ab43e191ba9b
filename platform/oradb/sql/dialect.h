// The dialect's built-in functions as tables: for each Oracle function, how
// many arguments it takes, what type each argument is converted to, what it
// returns, and which SQLite function (built in, or one of ours from
// runtime_functions.cpp) computes it, chosen by the type of the first
// argument where Oracle overloads (TO_CHAR, TRUNC, ROUND).
#pragma once

#include <QString>
#include <vector>

#include "catalog.h"

namespace alvor::oradb::sql {

enum class ReturnRule {
    Fixed,         // FunctionSpec::returns
    ArgType,       // the type of argument FunctionSpec::resultArg (MAX, MIN, GREATEST)
    KnownArgType,  // the first known type from argument resultArg on (COALESCE, NVL2)
    DateOrNumber,  // a date for a date argument, else a number (TRUNC, ROUND)
};

// What a call may carry besides its arguments.
enum CallForm : unsigned {
    PlainCall = 0,
    StarArgument = 1,  // f(*): COUNT(*)
    WithinGroup = 2,   // f(...) WITHIN GROUP (ORDER BY ...): the keys go to the function
};

// What an argument is converted to before the call (Unknown: left as it is;
// SameAsResult: the function's result type, as COALESCE's arguments).
enum class ArgRule { Any, Text, Number, Date, SameAsResult };

// Whether a function is analytic: called only with OVER (...), and then
// only with an ORDER BY in it for the ranking and offset functions.
enum class WindowUse { Optional, Required, RequiredOrdered };

struct FunctionSpec {
    const char* oracleName;
    int minArgs;
    int maxArgs;  // -1: any number
    bool aggregate;
    ReturnRule returnRule;
    SqlType returns;
    std::vector<ArgRule> args;   // the last rule repeats for further arguments
    const char* sqlite;          // the SQLite function
    const char* sqliteForDate;   // when the first argument is a date (or null)
    const char* sqliteForText;   // when the first argument is text (or null)
    int resultArg = 0;           // for ArgType and KnownArgType
    unsigned forms = PlainCall;  // CallForm flags
    WindowUse window = WindowUse::Optional;
};

// Null when `upperName` is no built-in function of the dialect.
const FunctionSpec* findBuiltin(const QString& upperName);

// The SQLite function that converts a value of type `from` to type `to` the
// way Oracle converts implicitly, or null when none is needed.
const char* conversionFunction(SqlType from, SqlType to);

// Whether the runtime function takes the call's line and column as two
// last arguments, to name the place in the error it may raise.
bool takesPlace(const char* sqliteFunction);

const char* typeName(SqlType type);  // Oracle's name: NUMBER, DATE, ...

}  // namespace alvor::oradb::sql
