// The embedded ERP database's connection (see ora_connection.h): opening the
// file with the per-connection tables and functions, translating and running
// statements, binding parameters, typing result values and wording SQLite's
// failures as Oracle's errors.
#include "ora_connection.h"

#include <sqlite3.h>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <limits>

#include "database_file.h"
#include "erp_schema.h"
#include "nls_values.h"
#include "packages.h"
#include "role_passwords.h"
#include "sequences.h"
#include "sql/format_models.h"
#include "sql/lexer.h"
#include "sql/ora_error.h"
#include "sql/translator.h"

namespace alvor::oradb {

using alvor::data::BoundParams;
using alvor::data::BoundValue;
using alvor::data::ColumnInfo;
using alvor::data::Cursor;
using alvor::data::DataError;
using alvor::data::DateTime;
using alvor::data::FieldType;
using alvor::data::Variant;
using alvor::data::VarType;

// What outlives the Connection object while a cursor still reads: the SQLite
// handle, the session state the runtime functions point at, the packages.
struct OraConnection::Engine {
    // The SQLite handle of the database file, closed last in ~Engine.
    sqlite3* db = nullptr;
    // Its runtime member is handed by address to registerRuntimeFunctions and PackageRuntime, so
    // it must stay at one address for the Engine's whole life.
    SessionState session;
    std::unique_ptr<PackageRuntime> packages;
    std::unique_ptr<SequenceSession> sequences;
    // The connection's autocommit setting; when false, beginPending issues BEGIN before the next
    // statement whenever SQLite has no transaction open.
    bool autoCommit = true;
    // endTransaction empties the list; a name set a second time moves to the end.
    QStringList savepoints;  // established in the open transaction, oldest first

    // The body runs before the members are destroyed, so packages and sequences are reset here,
    // while the handle they were built on is still open; left to member destruction, they would go
    // after sqlite3_close_v2.
    ~Engine() {
        packages.reset();
        sequences.reset();
        sqlite3_close_v2(db);
    }
};

namespace {

using Engine = OraConnection::Engine;

// One translator, built from erpCatalog on first use as a function-local static and shared by
// every connection.
Translator& sharedTranslator() {
    static Translator translator(erpCatalog());
    return translator;
}

// ---- errors -----------------------------------------------------------------

// "SCHEMA.TABLE.COLUMN" as SQLite names a column in a constraint message,
// written the way Oracle quotes it: ("SCHEMA"."TABLE"."COLUMN").
QString oracleColumnPath(const QString& sqlitePath) {
    // Each dotted part is quoted on its own: "S.T.C" gives ("S"."T"."C").
    QStringList parts = sqlitePath.split('.');
    for (QString& part : parts) part = '"' + part + '"';
    return '(' + parts.join('.') + ')';
}

// Turns the last SQLite failure on `db` into an exception and never returns. It tries, in order: a
// message that already words an Oracle error, an engine limit, the constraint extended codes, and
// then the primary result code.
[[noreturn]] void throwEngineError(sqlite3* db, int rc) {
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    if (auto worded = OraError::fromMessage(message)) throw *worded;
    if (auto limit = engineLimitError(message)) throw *limit;
    const int extended = sqlite3_extended_errcode(db);
    // The text after the first ": ". For "NOT NULL constraint failed: S.T.C" this is "S.T.C".
    const QString detail = message.section(": ", 1);
    switch (extended) {
    case SQLITE_CONSTRAINT_NOTNULL: raise(Ora::CannotInsertNull, {}, oracleColumnPath(detail));
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
        // Keeps the first listed column and drops its last dotted part, then appends "_PK":
        // "S.T.A, S.T.B" gives "S.T.A", then "S.T", then "S.T_PK".
        raise(Ora::UniqueConstraintViolated, {}, detail.section(',', 0, 0).section('.', 0, -2) + "_PK");
    default: break;
    }
    // Masking with 0xff reduces an extended code to its primary code, so every BUSY or LOCKED
    // variant lands on ResourceBusy.
    switch (rc & 0xff) {
    case SQLITE_MISMATCH: raise(Ora::InvalidNumber);
    case SQLITE_BUSY:
    case SQLITE_LOCKED: raise(Ora::ResourceBusy);
    case SQLITE_READONLY: throw DataError("O banco de dados embutido está somente para leitura: " + message);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        throw DataError("O banco de dados embutido está danificado (" + message +
                        "); restaure uma cópia de segurança.");
    default: throw DataError("Erro no banco de dados embutido: " + message);
    }
}

// ---- parameters ---------------------------------------------------------------

SqlType sqlTypeOfVariant(const Variant& value) {
    // A null or empty value gives Unknown and leaves the type to the translator. sqlTypeOf falls
    // back here only when the declared field type is none of those it lists.
    if (value.isNullOrEmpty()) return SqlType::Unknown;
    if (value.type() == VarType::Date) return SqlType::Date;
    if (value.type() == VarType::Blob) return SqlType::Blob;
    if (value.isString()) return SqlType::Varchar;
    return SqlType::Number;  // numbers and booleans
}

// The declared field type wins over the value's own type: a parameter declared String that holds a
// number is still Varchar.
SqlType sqlTypeOf(const BoundValue& bound) {
    switch (bound.declared) {
    case FieldType::String: return SqlType::Varchar;
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Boolean: return SqlType::Number;
    case FieldType::Date: return SqlType::Date;
    case FieldType::Blob: return SqlType::Blob;
    default: return sqlTypeOfVariant(bound.value);
    }
}

int bindNumber(sqlite3_stmt* stmt, int index, double number) {
    // Exact whole numbers below 9e15 in magnitude, inside the range where doubles are exact, bind
    // as integers so SQLite stores INTEGER. So 3.0 binds as 3, while 3.5 and 1e16 bind as doubles.
    if (std::floor(number) == number && std::fabs(number) < 9.0e15)
        return sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(number));
    return sqlite3_bind_double(stmt, index, number);
}

int bindText(sqlite3_stmt* stmt, int index, const QString& text) {
    if (text.isEmpty()) return sqlite3_bind_null(stmt, index);  // Oracle: '' is NULL
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the UTF-8 temporary
    // dies at the end of this statement.
    return sqlite3_bind_text(stmt, index, text.toUtf8().constData(), -1, SQLITE_TRANSIENT);
}

// The text form used when the bound type is Varchar or Unknown. Dates are written dd/MM/yyyy, with
// " HH:mm:ss" only when a time is set. Numbers go through formatPlainNumber with the session's
// decimal character, and booleans become "1" or "0".
QString variantAsText(const Variant& value, const NlsSettings& nls) {
    if (value.type() == VarType::Date) {
        const DateTime dt = value.toDateTime();
        QString text = dt.date().toString("dd/MM/yyyy");
        if (dt.hasTime()) text += dt.time().toString(" HH:mm:ss");
        return text;
    }
    if (value.isNumeric()) return formatPlainNumber(value.toDouble(), nls.decimalChar);
    if (value.type() == VarType::Boolean) return value.toBool() ? "1" : "0";
    return value.toString();
}

// Binds one value as the type the translator was told it has; the engine's
// result code.
int bindValue(sqlite3_stmt* stmt, int index, const BoundValue& bound, const NlsSettings& nls) {
    const Variant& value = bound.value;
    // A null or empty value binds NULL whatever type was declared.
    if (value.isNullOrEmpty()) return sqlite3_bind_null(stmt, index);
    switch (sqlTypeOf(bound)) {
    case SqlType::Date:
        // Text in a date slot is read with the session's date format. Blank text binds NULL; text
        // that does not match raises LiteralDoesNotMatchFormat instead of binding the string.
        if (value.isString()) {
            const QString text = value.toString();
            if (text.trimmed().isEmpty()) return sqlite3_bind_null(stmt, index);
            const auto serial = parseNlsDate(text, nls);
            if (!serial) raise(Ora::LiteralDoesNotMatchFormat);
            return sqlite3_bind_double(stmt, index, *serial);
        }
        // A date value is converted from platform days to the SQL serial and range-checked by
        // checkedDate before it is bound.
        return sqlite3_bind_double(stmt, index, sql::checkedDate(sql::serialFromPlatformDays(value.toDateTime().days)));
    case SqlType::Number:
        if (value.isString()) {
            const QString text = value.toString();
            if (text.trimmed().isEmpty()) return sqlite3_bind_null(stmt, index);
            const auto number = parseNlsNumber(text, nls);
            if (!number) raise(Ora::InvalidNumber);
            return bindNumber(stmt, index, *number);
        }
        // A date in a number slot binds its raw platform day count, without the serial conversion
        // the Date case applies.
        if (value.type() == VarType::Date) return sqlite3_bind_double(stmt, index, value.toDateTime().days);
        if (value.type() == VarType::Boolean) return sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
        // Whole numbers go in as they are: through a double, 64-bit integers
        // past 2^53 would lose their last digits.
        if (value.isWholeNumber() && value.type() != VarType::UInt64)
            return sqlite3_bind_int64(stmt, index, value.toInt64());
        // UInt64 values and fractions end here, so a UInt64 past 9e15 binds as a double.
        return bindNumber(stmt, index, value.toDouble());
    case SqlType::Blob: {
        const QByteArray bytes = value.toBytes();
        // SQLITE_TRANSIENT copies the bytes before the local QByteArray goes away.
        return sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    // Varchar and Unknown both bind text, and bindText turns empty text into NULL.
    default: return bindText(stmt, index, variantAsText(value, nls));
    }
}

// ---- statements -----------------------------------------------------------------

struct Prepared {
    // Owns one prepared statement and finalizes it on destruction. The declared move constructor
    // suppresses copying, so only one owner ever holds a handle.
    sqlite3_stmt* stmt = nullptr;
    Prepared() = default;
    // The source is left null, so its destructor finalizes nothing.
    Prepared(Prepared&& other) noexcept : stmt(std::exchange(other.stmt, nullptr)) {}
    ~Prepared() { sqlite3_finalize(stmt); }
};

// Prepares the translated SQL, then binds each parameter the translator listed at position i+1,
// because SQLite counts from 1. Each name is looked up upper-cased; a name missing from `params`
// raises NotAllVariablesBound. On any throw, the Prepared's destructor finalizes the statement.
Prepared prepare(Engine& engine, const SqliteStatement& statement, const BoundParams& params) {
    Prepared prepared;
    const QByteArray sql = statement.sql.toUtf8();
    const int rc = sqlite3_prepare_v2(engine.db, sql.constData(), int(sql.size()), &prepared.stmt, nullptr);
    if (rc != SQLITE_OK) throwEngineError(engine.db, rc);
    for (size_t i = 0; i < statement.params.size(); ++i) {
        const auto found = params.find(statement.params[i].toUpper());
        if (found == params.end()) raise(Ora::NotAllVariablesBound);
        const int bound = bindValue(prepared.stmt, int(i) + 1, found->second, engine.session.runtime.nls);
        if (bound != SQLITE_OK) throwEngineError(engine.db, bound);
    }
    return prepared;
}

// Steps once; true when a row is there. Failures become Oracle's errors.
bool stepRow(Engine& engine, sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // throwEngineError is [[noreturn]], so control never falls off the end of this function.
    throwEngineError(engine.db, rc);
}

// Runs a statement for its effects and discards any rows; the statement is finalized when
// `prepared` leaves scope.
void runToEnd(Engine& engine, const SqliteStatement& statement, const BoundParams& params) {
    Prepared prepared = prepare(engine, statement, params);
    while (stepRow(engine, prepared.stmt)) {
    }
}

// ---- result values ----------------------------------------------------------------

FieldType fieldTypeOf(SqlType type) {
    // Number maps to Float in the column metadata, although the values themselves may arrive as
    // int32 or int64 (see numberValue).
    switch (type) {
    case SqlType::Number: return FieldType::Float;
    case SqlType::Varchar:
    case SqlType::Rowid: return FieldType::String;
    case SqlType::Date: return FieldType::Date;
    case SqlType::Blob: return FieldType::Blob;
    default: return FieldType::Unknown;
    }
}

// Exact whole numbers below 9e15 become int32 when they fit and int64 otherwise: 5.0 gives int32
// 5, 3e10 gives int64, and 2.5 stays a double.
Variant numberValue(double number) {
    if (std::floor(number) == number && std::fabs(number) < 9.0e15) {
        const auto whole = static_cast<std::int64_t>(number);
        if (whole >= std::numeric_limits<std::int32_t>::min() && whole <= std::numeric_limits<std::int32_t>::max())
            return Variant(static_cast<std::int32_t>(whole));
        return Variant(whole);
    }
    return Variant(number);
}

// Whole numbers keep all 64 bits (123456789012345679 stays itself).
Variant wholeNumberValue(std::int64_t whole) {
    if (whole >= std::numeric_limits<std::int32_t>::min() && whole <= std::numeric_limits<std::int32_t>::max())
        return Variant(static_cast<std::int32_t>(whole));
    return Variant(whole);
}

QString columnText(sqlite3_stmt* stmt, int column) {
    // The text is fetched before its byte count, so the count measures the UTF-8 form just
    // returned.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                             sqlite3_column_bytes(stmt, column));
}

// The translator's column type decides first; the storage class decides only for Number and
// Unknown. NULL storage is null for every type.
Variant columnValue(sqlite3_stmt* stmt, int column, SqlType type, const NlsSettings& nls) {
    const int storage = sqlite3_column_type(stmt, column);
    if (storage == SQLITE_NULL) return Variant::null();
    switch (type) {
    case SqlType::Date:
        // Text in a date column is parsed with the session format; if it does not match, it comes
        // back as a string instead of failing.
        if (storage == SQLITE_TEXT) {
            if (auto serial = parseNlsDate(columnText(stmt, column), nls))
                return Variant(DateTime(sql::platformDaysFromSerial(*serial)));
            return Variant(columnText(stmt, column));
        }
        return Variant(DateTime(sql::platformDaysFromSerial(sql::checkedDate(sqlite3_column_double(stmt, column)))));
    case SqlType::Varchar:
    case SqlType::Rowid:
        // A number stored in a text column is written back through formatPlainNumber: 12.5 reads
        // "12.5", or "12,5" when the decimal character is a comma.
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return Variant(formatPlainNumber(sqlite3_column_double(stmt, column), nls.decimalChar));
        return Variant(columnText(stmt, column));
    case SqlType::Blob: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        return Variant::fromBlob(QByteArray(bytes, sqlite3_column_bytes(stmt, column)));
    }
    default: break;
    }
    // Only Number and Unknown reach here. Integers keep all 64 bits, while floats go through
    // numberValue.
    switch (storage) {
    case SQLITE_INTEGER: return wholeNumberValue(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT: return numberValue(sqlite3_column_double(stmt, column));
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        return Variant::fromBlob(QByteArray(bytes, sqlite3_column_bytes(stmt, column)));
    }
    default:
        // Text in a Number column is read with the session's decimal character; text that is no
        // number stays a string.
        if (type == SqlType::Number) {
            if (auto number = parseNlsNumber(columnText(stmt, column), nls)) return numberValue(*number);
        }
        return Variant(columnText(stmt, column));
    }
}

// Rows of a query, read as the caller asks for them. The first row has been
// stepped already, so a failure on it surfaced when the statement ran.
class OraCursor : public Cursor {
public:
    // `hasRow` is the result of the step openQuery already made. pending_ lets the first next()
    // hand that row over without stepping again.
    OraCursor(std::shared_ptr<Engine> engine, Prepared prepared, bool hasRow, std::vector<ColumnInfo> columns,
              std::vector<SqlType> types) :
        engine_(std::move(engine)),
        prepared_(std::move(prepared)),
        pending_(hasRow),
        columns_(std::move(columns)),
        types_(std::move(types)) {}

    const std::vector<ColumnInfo>& columns() const override { return columns_; }

    bool next(std::vector<Variant>& row) override {
        // Once the rows are exhausted, next keeps returning false and never touches the finalized
        // statement.
        if (done_) return false;
        if (!pending_ && !stepRow(*engine_, prepared_.stmt)) {
            // The statement is finalized as soon as the rows run out, before the cursor itself is
            // destroyed.
            finish();
            return false;
        }
        pending_ = false;
        // The caller's row is filled in place: it keeps its size from row to
        // row, so a long result costs no allocation per row for the vector.
        row.resize(columns_.size());
        // The settings are read on each call, so a change to the session's NLS settings between
        // rows affects the rows read after it.
        const NlsSettings& nls = engine_->session.runtime.nls;
        for (size_t i = 0; i < columns_.size(); ++i) row[i] = columnValue(prepared_.stmt, int(i), types_[i], nls);
        return true;
    }

private:
    void finish() {
        done_ = true;
        sqlite3_finalize(std::exchange(prepared_.stmt, nullptr));
    }

    // This shared reference keeps the database open after OraConnection::close drops its own.
    std::shared_ptr<Engine> engine_;
    Prepared prepared_;
    bool pending_;
    bool done_ = false;
    std::vector<ColumnInfo> columns_;
    std::vector<SqlType> types_;
};

// The result of statements that return no rows: it has no columns, and next always returns false.
class EmptyCursor : public Cursor {
public:
    const std::vector<ColumnInfo>& columns() const override { return columns_; }
    bool next(std::vector<Variant>&) override { return false; }

private:
    std::vector<ColumnInfo> columns_;
};

// Every statement but the last runs to its end, and the last one's rows are the result. Names and
// types come from translation.columns where that list reaches; past it, SQLite's column name and
// Unknown are used. The first row is stepped here, so a failure on it is thrown from execute.
std::unique_ptr<Cursor> openQuery(const std::shared_ptr<Engine>& engine, const Translation& translation,
                                  const BoundParams& params) {
    const auto& statements = translation.statements;
    // Writing the test as i + 1 < size avoids unsigned underflow. statements.back() needs a
    // non-empty list, which execute checks for queries.
    for (size_t i = 0; i + 1 < statements.size(); ++i) runToEnd(*engine, statements[i], params);
    Prepared prepared = prepare(*engine, statements.back(), params);
    const int count = sqlite3_column_count(prepared.stmt);
    std::vector<ColumnInfo> columns;
    std::vector<SqlType> types;
    for (int i = 0; i < count; ++i) {
        const bool described = size_t(i) < translation.columns.size();
        const SqlType type = described ? translation.columns[i].type : SqlType::Unknown;
        const QString name =
            described ? translation.columns[i].name : QString::fromUtf8(sqlite3_column_name(prepared.stmt, i));
        columns.push_back({name, fieldTypeOf(type)});
        types.push_back(type);
    }
    const bool hasRow = stepRow(*engine, prepared.stmt);
    return std::make_unique<OraCursor>(engine, std::move(prepared), hasRow, std::move(columns), std::move(types));
}

void execOrThrow(Engine& engine, const char* sql) {
    // sqlite3_exec runs with no row callback; any failure is routed through throwEngineError.
    const int rc = sqlite3_exec(engine.db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throwEngineError(engine.db, rc);
}

// DML and blocks: every statement runs to its end. A block of several steps
// is one unit, undone as a whole when a step fails.
void runStatements(Engine& engine, const Translation& translation, const BoundParams& params) {
    // A single statement is already atomic in SQLite, so only translations of several statements
    // get the savepoint.
    const bool unit = translation.statements.size() > 1;
    if (unit) execOrThrow(engine, "SAVEPOINT ora_block");
    try {
        for (const SqliteStatement& statement : translation.statements) runToEnd(engine, statement, params);
    } catch (...) {
        if (unit) {
            // These results are not checked, so `throw;` rethrows the step's own error. ROLLBACK
            // TO undoes the steps but keeps the savepoint, which RELEASE then drops.
            sqlite3_exec(engine.db, "ROLLBACK TO ora_block", nullptr, nullptr, nullptr);
            sqlite3_exec(engine.db, "RELEASE ora_block", nullptr, nullptr, nullptr);
        }
        throw;
    }
    // With no transaction open, SQLite treats the savepoint as the transaction, so this RELEASE
    // commits the block.
    if (unit) execOrThrow(engine, "RELEASE ora_block");
}

// ---- transactions ---------------------------------------------------------------

// With autocommit off, the transaction the next statement joins.
void beginPending(Engine& engine) {
    // sqlite3_get_autocommit is nonzero only while no transaction is open, so BEGIN is issued once
    // per transaction.
    if (!engine.autoCommit && sqlite3_get_autocommit(engine.db)) execOrThrow(engine, "BEGIN");
}

void endTransaction(Engine& engine, const char* sql) {
    // The list is cleared even when nothing was open, because COMMIT and ROLLBACK end every
    // savepoint.
    engine.savepoints.clear();
    // When no transaction is open nothing runs, so a COMMIT or ROLLBACK on an idle connection is
    // not an error.
    if (!sqlite3_get_autocommit(engine.db)) execOrThrow(engine, sql);
}

// Inner double quotes are doubled so any name makes one quoted identifier: a"b becomes "a""b".
QString savepointIdentifier(const QString& name) { return '"' + QString(name).replace('"', "\"\"") + '"'; }

// COMMIT [WORK], ROLLBACK [WORK] [TO [SAVEPOINT] name], SAVEPOINT name:
// true when `sql` is one of them (and it ran).
bool transactionControl(Engine& engine, const QString& sql) {
    // Nine characters are just enough for "SAVEPOINT". Checking this prefix first keeps other
    // statements away from the lexer; a longer word such as COMMITTED passes the prefix but fails
    // accept("COMMIT") and returns false.
    const QString head = sql.trimmed().left(9).toUpper();
    if (!head.startsWith("COMMIT") && !head.startsWith("ROLLBACK") && !head.startsWith("SAVEPOINT")) return false;
    const std::vector<sql::Token> tokens = sql::tokenize(sql);
    size_t k = 0;
    // at() clamps the index to the last token, so reading ahead past the end returns that token
    // again.
    auto at = [&]() -> const sql::Token& { return tokens[std::min(k, tokens.size() - 1)]; };
    auto accept = [&](const char* word) {
        if (!at().isWord(word)) return false;
        ++k;
        return true;
    };
    auto savepointName = [&]() {
        const sql::Token& t = at();
        // A savepoint name must be a word or a quoted word; anything else raises MissingKeyword at
        // that token's position.
        if (t.kind != sql::TokenKind::Word && t.kind != sql::TokenKind::QuotedWord) raise(Ora::MissingKeyword, t.pos);
        ++k;
        return t.text;
    };
    auto end = [&] {
        if (at().kind != sql::TokenKind::End) raise(Ora::NotProperlyEnded, at().pos);
    };
    if (accept("COMMIT")) {
        accept("WORK");
        end();
        endTransaction(engine, "COMMIT");
    } else if (accept("SAVEPOINT")) {
        const QString name = savepointName();
        end();
        // With autocommit on, the statement is checked for syntax and then accepted without
        // effect.
        if (engine.autoCommit) return true;  // nothing pending to return to
        beginPending(engine);
        execOrThrow(engine, ("SAVEPOINT " + savepointIdentifier(name)).toUtf8().constData());
        // Removing any earlier entry before appending keeps one entry per name, at the position of
        // the newest savepoint.
        engine.savepoints.removeAll(name);
        engine.savepoints << name;
    } else if (accept("ROLLBACK")) {
        accept("WORK");
        if (!accept("TO")) {
            end();
            endTransaction(engine, "ROLLBACK");
            return true;
        }
        accept("SAVEPOINT");
        const QString name = savepointName();
        end();
        const qsizetype index = engine.savepoints.indexOf(name);
        // The name is checked against the list; one not set in this transaction raises
        // SavepointNeverEstablished before SQLite is asked.
        if (index < 0) raise(Ora::SavepointNeverEstablished, {}, name);
        execOrThrow(engine, ("ROLLBACK TO " + savepointIdentifier(name)).toUtf8().constData());
        // The savepoints set after it are gone; it stays.
        engine.savepoints = engine.savepoints.mid(0, index + 1);
    } else {
        return false;
    }
    return true;
}

// CREATE and DROP of a sequence: true when `sql` is one (and it ran). As in
// Oracle, a change of the schema first commits what the session has pending,
// and is itself committed at once.
bool schemaChange(Engine& engine, const QString& sql) {
    // Any pending work is committed before runDdl runs, so the sequence change starts from a clean
    // transaction.
    if (!SequenceSession::isDdl(sql)) return false;
    endTransaction(engine, "COMMIT");
    return engine.sequences->runDdl(sql);
}

void setRole(Engine& engine, const Translation& translation) {
    const QString role = translation.role.toUpper();
    switch (checkRolePassword(engine.db, role, translation.password)) {
    case RoleCheck::Granted:
        // A granted role is added once; enabling it again changes nothing.
        if (!engine.session.enabledRoles.contains(role)) engine.session.enabledRoles << role;
        return;
    case RoleCheck::UnknownRole: raise(Ora::RoleDoesNotExist, {}, role);
    case RoleCheck::WrongPassword: raise(Ora::InvalidRolePassword);
    }
}

}  // namespace

// The path comes from SERVER NAME, or from DATABASE NAME when that is empty, and a blank USER NAME
// keeps the default user. The CLOCK OFFSET parameter wins over the ALVOR_CLOCK_OFFSET environment
// variable, and parseClockOffset is told which of the two supplied the text.
ConnectionOptions ConnectionOptions::fromParams(const QStringList& params) {
    using alvor::data::paramValue;
    ConnectionOptions options;
    options.path = paramValue(params, "SERVER NAME");
    if (options.path.isEmpty()) options.path = paramValue(params, "DATABASE NAME");
    const QString user = paramValue(params, "USER NAME").trimmed();
    if (!user.isEmpty()) options.user = user;
    QString offset = paramValue(params, "CLOCK OFFSET").trimmed();
    if (offset.isEmpty()) offset = qEnvironmentVariable("ALVOR_CLOCK_OFFSET").trimmed();
    if (!offset.isEmpty())
        options.clockOffsetSeconds = parseClockOffset(
            offset, paramValue(params, "CLOCK OFFSET").trimmed().isEmpty() ? "ALVOR_CLOCK_OFFSET" : "CLOCK OFFSET");
    return options;
}

// The order matters: the runtime user and clock offset are set first. Next come the temp tables,
// the data dictionary for that user and the functions that point at `runtime`. The packages and
// sequences, which use both the handle and the session, come last.
OraConnection::OraConnection(const ConnectionOptions& options) : engine_(std::make_shared<Engine>()) {
    if (options.path.isEmpty())
        throw DataError("Conexão ao banco de dados embutido sem arquivo: informe SERVER NAME ou DATABASE NAME.");
    engine_->db = openErpDatabaseFile(options.path);

    RuntimeContext& runtime = engine_->session.runtime;
    // The user is stored upper-cased, the form the data dictionary and the sequences receive.
    runtime.user = options.user.toUpper();
    runtime.clockOffsetSeconds = options.clockOffsetSeconds;
    runSqlScript(engine_->db, erpSessionTableDdl());
    fillDataDictionary(engine_->db, runtime.user);
    registerRuntimeFunctions(engine_->db, &runtime);
    engine_->packages = std::make_unique<PackageRuntime>(engine_->db, &engine_->session);
    engine_->sequences = std::make_unique<SequenceSession>(engine_->db, runtime.user);
}

OraConnection::~OraConnection() = default;

// Transaction control and sequence DDL are handled before translation; everything else is
// translated with its parameters' types. beginPending runs after translate, so a statement that
// fails to translate opens no transaction.
std::unique_ptr<Cursor> OraConnection::execute(const QString& sql, const BoundParams& params) {
    if (!engine_) raise(Ora::NotConnected);
    if (transactionControl(*engine_, sql)) return std::make_unique<EmptyCursor>();
    if (schemaChange(*engine_, sql)) return std::make_unique<EmptyCursor>();
    ParamTypes types;
    // Type keys are upper-cased, matching the upper-cased lookup in prepare.
    for (const auto& [name, bound] : params) types[name.toUpper()] = sqlTypeOf(bound);
    const auto translation = sharedTranslator().translate(sql, engine_->session.runtime.nls, types);
    beginPending(*engine_);
    switch (translation->kind) {
    case StatementKind::Query:
        // A query that translates to no statements yields an EmptyCursor.
        if (translation->statements.empty()) break;
        return openQuery(engine_, *translation, params);
    case StatementKind::SetRole: setRole(*engine_, *translation); break;
    case StatementKind::Dml:
    case StatementKind::Block: runStatements(*engine_, *translation, params); break;
    }
    return std::make_unique<EmptyCursor>();
}

// Drops only this connection's reference: the Engine and its file stay open while an OraCursor
// still holds them. After this, each method that checks engine_ raises NotConnected.
void OraConnection::close() { engine_.reset(); }

void OraConnection::setAutoCommit(bool on) {
    if (!engine_) raise(Ora::NotConnected);
    // Switching autocommit back on first commits whatever is pending.
    if (on && !engine_->autoCommit) endTransaction(*engine_, "COMMIT");
    engine_->autoCommit = on;
}

void OraConnection::commit() {
    if (!engine_) raise(Ora::NotConnected);
    endTransaction(*engine_, "COMMIT");
}

void OraConnection::rollback() {
    if (!engine_) raise(Ora::NotConnected);
    endTransaction(*engine_, "ROLLBACK");
}

bool OraConnection::isOpen() const { return engine_ != nullptr; }

SessionState& OraConnection::session() {
    if (!engine_) raise(Ora::NotConnected);
    return engine_->session;
}

void registerEmbeddedDriver() {
    // Each "ORACLE" connection the data layer asks for is built from its parameter list through
    // fromParams.
    alvor::data::DriverRegistry::registerDriver("ORACLE", [](const QStringList& params) {
        return std::unique_ptr<alvor::data::Connection>(
            std::make_unique<OraConnection>(ConnectionOptions::fromParams(params)));
    });
}

namespace {
// Linking the library makes the driver available, as the data layer expects.
const bool driverRegistered = (registerEmbeddedDriver(), true);
}  // namespace

}  // namespace alvor::oradb
