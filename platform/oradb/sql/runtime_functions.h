// The functions translated statements call: ours, one definition each in
// runtime_functions.cpp (name, arguments, how they fail, implementation),
// registered on every connection; and the engine's own, which the
// translator names as they are.
#pragma once

struct sqlite3_context;
struct sqlite3_value;

namespace alvor::oradb::sql {

enum class Runtime {
    // conversions
    ToNumber,
    ToDate,
    CharNumber,
    CharDate,
    CharText,
    CastNumber,
    CastVarchar,
    CastChar,
    // arithmetic
    Add,
    Multiply,
    Divide,
    Mod,
    TruncNumber,
    RoundNumber,
    Floor,
    Ceil,
    Sign,
    Power,
    Sqrt,
    Exp,
    Ln,
    Log,
    BitAnd,
    // dates and the session
    TruncDate,
    RoundDate,
    AddMonths,
    LastDay,
    MonthsBetween,
    NextDay,
    Extract,
    CheckDate,
    Sysdate,
    User,
    // text
    Concat,
    Upper,
    Lower,
    Initcap,
    Substr,
    Instr,
    Length,
    Trim,
    TrimLeading,
    TrimTrailing,
    Ltrim,
    Rtrim,
    Replace,
    Translate,
    Lpad,
    Rpad,
    Chr,
    Ascii,
    Like,
    RegexpLike,
    RegexpCount,
    RegexpSubstr,
    RegexpInstr,
    RegexpReplace,
    Nvl2,
    // the walk of a hierarchical query
    ConnectByStep,
    ConnectByPath,
    // aggregates
    Sum,
    Avg,
    Listagg,
    SingleRow,
    NthNonNull,
    Keep,
};
inline constexpr int kRuntimeFunctionCount = int(Runtime::Keep) + 1;

// How a function's failure reaches the user.
enum class Failure {
    Never,
    Unplaced,  // an ORA error without the place of the call
    Placed,    // an ORA error naming the call's line and column, which the call passes as two last arguments
};

using ScalarCallback = void (*)(sqlite3_context*, int, sqlite3_value**);
using FinalCallback = void (*)(sqlite3_context*);

// How the engine runs a function: row by row (scalar), or over a group
// (step, final) and also over a moving window (value, inverse).
struct Callbacks {
    ScalarCallback scalar = nullptr;
    ScalarCallback step = nullptr;
    FinalCallback final = nullptr;
    FinalCallback value = nullptr;
    ScalarCallback inverse = nullptr;
};

struct RuntimeFunction {
    Runtime id;
    const char* name;  // as the SQLite text calls it
    int args;          // -1: any number; a Placed function takes any number (the place comes last)
    Failure failure;
    // SQLite evaluates a deterministic function without arguments once per
    // run of a statement, as Oracle keeps SYSDATE and USER.
    bool deterministic;
    Callbacks callbacks;
};

const RuntimeFunction& runtimeFunction(Runtime id);

// A function the SQLite text calls: one of the engine's own, by its name,
// or one of ours.
class EngineFunction {
public:
    constexpr EngineFunction() = default;  // none
    constexpr EngineFunction(const char* engineOwn) : own_(engineOwn) {}
    constexpr EngineFunction(Runtime ours) : ours_(ours), isOurs_(true) {}
    explicit constexpr operator bool() const { return own_ || isOurs_; }
    const char* name() const;
    // Whether a call passes its line and column as two last arguments, so
    // that the error it may raise names the place.
    bool namesPlace() const;

private:
    const char* own_ = nullptr;
    Runtime ours_{};
    bool isOurs_ = false;
};

// What LISTAGG makes of a list longer than a VARCHAR2 holds: ORA-01489 (its
// default, also ON OVERFLOW ERROR), or ON OVERFLOW TRUNCATE the values that
// fit, the indicator and, WITH COUNT, how many were left out.
enum class ListaggOverflow { Error, Truncate, TruncateWithCount };

// Oracle's longest VARCHAR2, in bytes.
inline constexpr int kMaxVarchar2Bytes = 4000;

// The longest text a function gives (LPAD's widest, a concatenation's
// longest, ...), in characters: past it ORA-01428 for LPAD and RPAD, else
// ORA-01489.
inline constexpr int kMaxTextCharacters = 32767;

}  // namespace alvor::oradb::sql
