// The Oracle-dialect statement compiler of the embedded ERP database: turns
// one statement as the module writes it for Oracle (queries, DML, anonymous
// blocks of procedure calls, SET ROLE) into SQLite statements that give the
// same answers, plus the runtime functions those statements call.
#pragma once

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "catalog.h"
#include "ora_error.h"
#include "session_settings.h"

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace alvor::oradb {

enum class StatementKind { Query, Dml, Block, SetRole };

// A result column as Oracle names it: unquoted aliases and columns
// upper-cased, quoted ones as written; an expression without alias is named
// by its text upper-cased without blanks.
struct ResultColumn {
    QString name;
    SqlType type = SqlType::Unknown;
};

struct SqliteStatement {
    QString sql;
    std::vector<QString> params;  // params[i]: upper-cased bind name for ?(i+1)
};

struct Translation {
    StatementKind kind = StatementKind::Query;
    std::vector<SqliteStatement> statements;  // a block of several calls/DML gives several; SetRole none
    std::vector<ResultColumn> columns;        // Query only
    QString role, password;                   // SetRole only (password as written, case kept)
};

// Upper-cased bind name -> type of the value bound (Unknown when Null).
using ParamTypes = std::map<QString, SqlType>;

class Translator {
public:
    // The catalogue must outlive the translator. Safe to share between
    // connections: the cache is guarded.
    explicit Translator(const Catalog& catalog);
    ~Translator();
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    // Cached per (statement text, NLS key, param types). Throws OraError,
    // whose message says where the statement failed (line, column).
    std::shared_ptr<const Translation> translate(const QString& oracleSql, const NlsSettings& nls,
                                                 const ParamTypes& paramTypes);

private:
    struct Cache;
    const Catalog& catalog_;
    std::unique_ptr<Cache> cache_;
};

// Registers on a SQLite connection the runtime functions the generated SQL
// calls (TO_CHAR/TO_DATE/TO_NUMBER with format models, text<->number/date
// conversions raising ORA-01722/ORA-01858/ORA-01861, SYSDATE from the
// context's clock offset, USER, exact division, accent-aware UPPER/LOWER,
// case-sensitive LIKE, TRUNC of dates, Oracle's ||, ...). ctx must outlive
// the connection. A function that fails reports the ORA text through
// sqlite3_result_error ("ORA-01722: invalid number"), so the engine can
// rethrow it as OraError.
void registerRuntimeFunctions(sqlite3* db, const RuntimeContext* ctx);

// The ORA error for SQLite's refusal of a translated statement too deep or
// too long for the engine ("parser stack overflow", "Expression tree is too
// large"); nothing for other failures.
std::optional<OraError> engineLimitError(const QString& sqliteMessage);

// Registers one SQLite function (a scalar one, an aggregate by its step and
// final, or an aggregate that also serves as a window function, by its value
// and inverse besides); a refusal by the engine throws DataError naming the
// function, so a connection never runs without the functions its statements
// call.
using SqliteFunction = void (*)(sqlite3_context*, int, sqlite3_value**);
void createSqliteFunction(sqlite3* db, const char* name, int args, int flags, void* data, SqliteFunction scalar,
                          SqliteFunction step = nullptr, void (*final)(sqlite3_context*) = nullptr,
                          void (*value)(sqlite3_context*) = nullptr, SqliteFunction inverse = nullptr);

}  // namespace alvor::oradb
