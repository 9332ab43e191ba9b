// Sequences of the embedded ERP database (see sequences.h).
#include "sequences.h"

#include <sqlite3.h>
#include <cmath>
#include <optional>

#include "erp_schema.h"
#include "sql/catalog.h"
#include "sql/lexer.h"
#include "sql/ora_error.h"
#include "sql/translator.h"

namespace alvor::oradb {

// Options of one CREATE SEQUENCE as parsed. An unset start, minValue or maxValue lets create()
// choose a default by the sign of increment. cache and order are only stored in the row; nextValue
// never reads them.
struct SequenceOptions {
    std::optional<qint64> start;
    qint64 increment = 1;
    std::optional<double> minValue, maxValue;
    bool cycle = false;
    qint64 cache = 20;
    bool order = false;
};

namespace {

// The sequences' table name contains a dot, so it is kept double-quoted for splicing into SQL
// text. The fallback TEMP table in the constructor uses the same name, so every query here works
// unchanged on either table.
constexpr const char* kStore = "\"SYS.ALVOR_SEQUENCE\"";

// A statement of the sequences' table, finalized when it goes.
class Statement {
public:
    // A prepare failure goes through fail(), so a busy database becomes ResourceBusy and any other
    // error becomes DataError.
    Statement(sqlite3* db, const QString& sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt_, nullptr) != SQLITE_OK) fail();
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement& text(int index, const QString& value) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes. This is needed because the QByteArray from
        // toUtf8() is a temporary that dies at the end of this statement.
        sqlite3_bind_text(stmt_, index, value.toUtf8().constData(), -1, SQLITE_TRANSIENT);
        return *this;
    }
    Statement& number(int index, qint64 value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    Statement& real(int index, double value) {
        sqlite3_bind_double(stmt_, index, value);
        return *this;
    }
    // true means a row is ready to read through handle(). false means the statement finished. Any
    // other result code throws, so callers never see a half-run step.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail();
        return false;
    }
    sqlite3_stmt* handle() const { return stmt_; }

private:
    [[noreturn]] void fail() {
        // Masking with 0xff turns an extended result code into its primary code, so every BUSY or
        // LOCKED variant takes the ResourceBusy path.
        const int code = sqlite3_errcode(db_) & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) raise(Ora::ResourceBusy);  // another session is writing
        throw alvor::data::DataError("Erro nas sequências do banco de dados embutido: " +
                                     QString::fromUtf8(sqlite3_errmsg(db_)));
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Quotes text as an SQL literal, doubling inner quotes: O'BRIEN becomes 'O''BRIEN'. It is used
// where values go into view definitions, which cannot take bound parameters.
QString sqlText(const QString& text) { return '\'' + QString(text).replace('\'', "''") + '\''; }

// The shared body of the SQL functions alvor_seq_nextval and alvor_seq_currval. Argument 0 is the
// sequence name as written, which qualified() resolves against the session user.
void sequenceFunction(sqlite3_context* ctx, int, sqlite3_value** v, bool next) {
    // The user data is the SequenceSession that the constructor registered as `this`.
    auto* session = static_cast<SequenceSession*>(sqlite3_user_data(ctx));
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v[0])));
    try {
        // Exceptions must not cross SQLite's C callback, so any error (for example an OraError
        // from raise) becomes the SQL error of the statement, with its message text.
        sqlite3_result_int64(ctx, next ? session->nextValue(name) : session->currentValue(name));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void nextvalFunction(sqlite3_context* ctx, int n, sqlite3_value** v) { sequenceFunction(ctx, n, v, true); }
void currvalFunction(sqlite3_context* ctx, int n, sqlite3_value** v) { sequenceFunction(ctx, n, v, false); }

// Reads the words of one statement.
class Words {
public:
    // The statement is tokenized once; k_ is the cursor into those tokens.
    explicit Words(const QString& sql) : tokens_(sql::tokenize(sql)) {}
    // The cursor is clamped to the last token, so lookahead past the end keeps seeing the final
    // token instead of reading out of range.
    const sql::Token& at() const { return tokens_[std::min(k_, tokens_.size() - 1)]; }
    bool accept(const char* word) {
        if (!at().isWord(word)) return false;
        ++k_;
        return true;
    }
    void expect(const char* word) {
        if (!accept(word)) raise(Ora::MissingKeyword, at().pos);
    }
    QString name() {
        const sql::Token& t = at();
        if (t.kind != sql::TokenKind::Word && t.kind != sql::TokenKind::QuotedWord)
            raise(Ora::InvalidIdentifier, t.pos, t.text.isEmpty() ? QString("\"\"") : t.text);
        ++k_;
        return t.text;
    }
    // NAME or SCHEMA.NAME as written.
    QString qualifiedName() {
        QString name = this->name();
        if (at().isSymbol(".")) {
            ++k_;
            name += '.' + this->name();
        }
        return name;
    }
    // Reads an optionally signed whole number. For example, "- 5" gives -5, while "2.5" or a word
    // raises InvalidNumber at the token's position.
    qint64 integer() {
        bool negative = false;
        if (at().isSymbol("-") || at().isSymbol("+")) {
            negative = at().text == "-";
            ++k_;
        }
        const sql::Token& t = at();
        bool ok = false;
        const double value = t.text.toDouble(&ok);
        // Checking the magnitude against 9.0e18 keeps the later qint64 cast inside the range of a
        // 64-bit integer.
        if (t.kind != sql::TokenKind::Number || !ok || value != std::floor(value) || std::fabs(value) > 9.0e18)
            raise(Ora::InvalidNumber, t.pos);
        ++k_;
        return qint64(negative ? -value : value);
    }
    // Only checks the end; it does not advance. A trailing ';' counts as the end.
    void end() const {
        if (at().kind != sql::TokenKind::End && !at().isSymbol(";")) raise(Ora::NotProperlyEnded, at().pos);
    }

private:
    std::vector<sql::Token> tokens_;
    size_t k_ = 0;
};

// Options may come in any order and may repeat, and the last one wins. For example, "MAXVALUE 9
// NOMAXVALUE" leaves maxValue unset. The loop ends at the first word that is not an option, and
// that word must be the end of the statement.
SequenceOptions parseOptions(Words& words) {
    SequenceOptions o;
    for (;;) {
        if (words.accept("START")) {
            words.expect("WITH");
            o.start = words.integer();
        } else if (words.accept("INCREMENT")) {
            words.expect("BY");
            o.increment = words.integer();
            if (o.increment == 0) raise(Ora::SequenceIncrementZero);
        } else if (words.accept("MINVALUE")) {
            // Bounds are kept as double because the default bounds in create() are far beyond the
            // range of a 64-bit integer.
            o.minValue = double(words.integer());
        } else if (words.accept("MAXVALUE")) {
            o.maxValue = double(words.integer());
        } else if (words.accept("NOMINVALUE")) {
            o.minValue.reset();
        } else if (words.accept("NOMAXVALUE")) {
            o.maxValue.reset();
        } else if (words.accept("CYCLE")) {
            o.cycle = true;
        } else if (words.accept("NOCYCLE")) {
            o.cycle = false;
        } else if (words.accept("CACHE")) {
            o.cache = words.integer();
        } else if (words.accept("NOCACHE")) {
            o.cache = 0;
        } else if (words.accept("ORDER")) {
            o.order = true;
        } else if (words.accept("NOORDER")) {
            o.order = false;
        } else {
            words.end();
            return o;
        }
    }
}

}  // namespace

// user_ is upper-cased once here. It becomes the default owner in qualified() and the filter of
// USER_SEQUENCES.
SequenceSession::SequenceSession(sqlite3* db, const QString& user) : db_(db), user_(user.toUpper()) {
    const QString columns =
        "(SEQUENCE_OWNER TEXT NOT NULL, SEQUENCE_NAME TEXT NOT NULL, MIN_VALUE REAL NOT NULL, MAX_VALUE REAL NOT "
        "NULL, INCREMENT_BY INTEGER NOT NULL, CYCLE_FLAG TEXT NOT NULL, ORDER_FLAG TEXT NOT NULL, CACHE_SIZE INTEGER "
        "NOT NULL, LAST_NUMBER INTEGER NOT NULL, PRIMARY KEY (SEQUENCE_OWNER, SEQUENCE_NAME))";
    // Only the main schema is searched. A TEMP table made by an earlier fallback is not found
    // here, so the file table is tried first each time.
    Statement stored(db_, "SELECT 1 FROM main.sqlite_schema WHERE name = 'SYS.ALVOR_SEQUENCE'");
    if (!stored.step() &&
        sqlite3_exec(db_, QString("CREATE TABLE IF NOT EXISTS %1 %2").arg(kStore, columns).toUtf8().constData(), nullptr, nullptr,
                     nullptr) != SQLITE_OK) {
        // A file that cannot be written (nor its folder) holds no sequence
        // and takes none: an empty table of the session's stands for it.
        runSqlScript(db_, {QString("CREATE TEMP TABLE %1 %2").arg(kStore, columns)});
    }
    // USER_SEQUENCES is a TEMP view filtered by this session's user, so each connection sees only
    // its own user's rows while the rows themselves live in the shared table.
    runSqlScript(db_, {QString("CREATE TEMP VIEW \"SYS.USER_SEQUENCES\" AS SELECT SEQUENCE_NAME, MIN_VALUE, "
                               "MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE, LAST_NUMBER FROM %1 "
                               "WHERE SEQUENCE_OWNER = %2")
                           .arg(kStore, sqlText(user_))});
    // ALL_OBJECTS: the tables (as ALL_TABLES lists them), the sequences, the
    // packages and routines, and the dictionary's views.
    QStringList others;
    // Collects VALUES rows for ALL_OBJECTS. Duplicates are skipped because every routine of a
    // package would otherwise add the same PACKAGE and PACKAGE BODY rows again.
    auto add = [&](const QString& owner, const QString& name, const char* type) {
        const QString row = QString("(%1, %2, '%3')").arg(sqlText(owner), sqlText(name), QLatin1String(type));
        if (!others.contains(row)) others << row;
    };
    for (const CatalogRoutine& r : erpCatalog().routines()) {
        if (r.package.isEmpty()) {
            add(r.schema, r.name, r.isProcedure ? "PROCEDURE" : "FUNCTION");
        } else {
            add(r.schema, r.package, "PACKAGE");
            add(r.schema, r.package, "PACKAGE BODY");
        }
    }
    // Tables flagged readOnly are listed as views; the other tables reach ALL_OBJECTS through
    // ALL_TABLES in the view below.
    for (const CatalogTable& t : erpCatalog().tables())
        if (t.readOnly) add(t.schema, t.name, "VIEW");
    runSqlScript(db_, {QString("CREATE TEMP VIEW \"SYS.ALL_OBJECTS\" AS SELECT OWNER, TABLE_NAME AS OBJECT_NAME, "
                               "'TABLE' AS OBJECT_TYPE, 'VALID' AS STATUS, TEMPORARY FROM \"SYS.ALL_TABLES\" "
                               "UNION ALL SELECT SEQUENCE_OWNER, SEQUENCE_NAME, 'SEQUENCE', 'VALID', 'N' FROM %1 "
                               "UNION ALL SELECT column1, column2, column3, 'VALID', 'N' FROM (VALUES %2)")
                           .arg(kStore, others.join(", "))});
    // `this` becomes the function's user data, which sequenceFunction casts back. So the functions
    // read this session's CURRVAL map and its database.
    createSqliteFunction(db_, "alvor_seq_nextval", 1, SQLITE_UTF8, this, nextvalFunction);
    createSqliteFunction(db_, "alvor_seq_currval", 1, SQLITE_UTF8, this, currvalFunction);
}

// Splits at the first dot: "HR.SEQ_A" gives {"HR", "SEQ_A"}, and "SEQ_A" gives {user_, "SEQ_A"}.
// Neither part is case-folded here.
std::pair<QString, QString> SequenceSession::qualified(const QString& name) const {
    const qsizetype dot = name.indexOf('.');
    if (dot < 0) return {user_, name};
    return {name.left(dot), name.mid(dot + 1)};
}

bool SequenceSession::isDdl(const QString& sql) {
    // A cheap test on the first six characters avoids tokenizing every statement. Only statements
    // starting with CREATE or DROP are tokenized.
    const QString head = sql.trimmed().left(6).toUpper();
    if (!head.startsWith("CREATE") && !head.startsWith("DROP")) return false;
    Words words(sql);
    return (words.accept("CREATE") || words.accept("DROP")) && words.accept("SEQUENCE");
}

// The statement is re-tokenized after isDdl. On the CREATE path, parseOptions checks the statement
// end; on the DROP path, end() is called directly.
bool SequenceSession::runDdl(const QString& sql) {
    if (!isDdl(sql)) return false;
    Words words(sql);
    if (words.accept("CREATE")) {
        if (!words.accept("SEQUENCE")) return false;
        const auto [owner, name] = qualified(words.qualifiedName());
        create(owner, name, parseOptions(words));
        return true;
    }
    if (words.accept("DROP")) {
        if (!words.accept("SEQUENCE")) return false;
        const auto [owner, name] = qualified(words.qualifiedName());
        words.end();
        drop(owner, name);
        return true;
    }
    return false;
}

// Every check runs before the INSERT, so a rejected CREATE leaves the table unchanged.
void SequenceSession::create(const QString& owner, const QString& name, const SequenceOptions& o) {
    const bool ascending = o.increment > 0;
    // Default bounds follow the direction. Ascending gives 1 up to 1e28-1; descending gives
    // -(1e27-1) up to -1. These are stored as REAL because they exceed qint64.
    const double minValue = o.minValue.value_or(ascending ? 1.0 : -(1e27 - 1));
    const double maxValue = o.maxValue.value_or(ascending ? 1e28 - 1 : -1.0);
    if (minValue >= maxValue) raise(Ora::SequenceMinNotBelowMax);
    // The default start is the bound the sequence moves away from. For example, INCREMENT BY -1
    // with no bounds starts at qint64(-1.0) = -1.
    const qint64 start = o.start.value_or(qint64(ascending ? minValue : maxValue));
    if (double(start) < minValue) raise(Ora::SequenceStartBelowMin);
    if (double(start) > maxValue) raise(Ora::SequenceStartAboveMax);
    // A sequence may not take the name of a catalog table of the same owner.
    if (erpCatalog().findTable(owner, name)) raise(Ora::NameAlreadyUsed);
    // An existing sequence is reported as NameAlreadyUsed. Without this check, the table's primary
    // key would reject the INSERT with a DataError instead.
    Statement exists(db_, QString("SELECT 1 FROM %1 WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2").arg(kStore));
    exists.text(1, owner).text(2, name);
    if (exists.step()) raise(Ora::NameAlreadyUsed);
    // LAST_NUMBER receives the start value, because it holds the next value to hand out, so the
    // first NEXTVAL returns start.
    Statement insert(db_, QString("INSERT INTO %1 VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)").arg(kStore));
    insert.text(1, owner).text(2, name).real(3, minValue).real(4, maxValue).number(5, o.increment);
    insert.text(6, o.cycle ? "Y" : "N").text(7, o.order ? "Y" : "N").number(8, o.cache).number(9, start);
    insert.step();
}

void SequenceSession::drop(const QString& owner, const QString& name) {
    Statement remove(db_, QString("DELETE FROM %1 WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2").arg(kStore));
    remove.text(1, owner).text(2, name);
    remove.step();
    // sqlite3_changes reports the rows deleted by this DELETE, and zero means no such sequence.
    if (sqlite3_changes(db_) == 0) raise(Ora::SequenceDoesNotExist);
    // This drops the session's CURRVAL for the sequence, so a later sequence of the same name
    // starts without one.
    current_.remove(owner + '.' + name);
}

// LAST_NUMBER is the value returned now. The row is then advanced by one increment, so every
// connection reading the file continues from there.
qint64 SequenceSession::nextValue(const QString& written) {
    const auto [owner, name] = qualified(written);
    Statement read(db_, QString("SELECT LAST_NUMBER, INCREMENT_BY, MIN_VALUE, MAX_VALUE, CYCLE_FLAG FROM %1 "
                                "WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2")
                            .arg(kStore));
    read.text(1, owner).text(2, name);
    if (!read.step()) raise(Ora::SequenceDoesNotExist);
    sqlite3_stmt* row = read.handle();
    qint64 value = sqlite3_column_int64(row, 0);
    const qint64 increment = sqlite3_column_int64(row, 1);
    const double minValue = sqlite3_column_double(row, 2), maxValue = sqlite3_column_double(row, 3);
    const bool cycle = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, 4))) == "Y";
    // Exhaustion is noticed one call after the last valid value, when the stored number has
    // already passed a bound. For example, with MAXVALUE 3 and increment 1, the call that returns
    // 3 stores 4, and the next call finds 4 > 3.
    if (double(value) > maxValue || double(value) < minValue) {
        if (!cycle)
            raise(Ora::SequenceExhausted, {},
                  QString("%1.NEXTVAL %2 and cannot be instantiated")
                      .arg(name, increment > 0 ? "exceeds MAXVALUE" : "goes below MINVALUE"));
        // CYCLE restarts at MINVALUE for an ascending sequence or at MAXVALUE for a descending
        // one. For example, with min 1, max 3, increment 1 and a stored 4, the call returns 1 and
        // stores 2.
        value = qint64(increment > 0 ? minValue : maxValue);
    }
    qint64 following = 0;
    // On overflow, the stored number saturates at the qint64 limit in the direction of the
    // increment instead of wrapping to the opposite sign.
    if (__builtin_add_overflow(value, increment, &following)) following = increment > 0 ? INT64_MAX : INT64_MIN;
    Statement write(db_,
                    QString("UPDATE %1 SET LAST_NUMBER = ?3 WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2").arg(kStore));
    write.text(1, owner).text(2, name).number(3, following);
    write.step();
    // CURRVAL is recorded only after the UPDATE succeeded, so a failed write leaves the previous
    // CURRVAL in place.
    current_.insert(owner + '.' + name, value);
    return value;
}

// The row is checked first, so a sequence dropped by another connection reports
// SequenceDoesNotExist rather than the session's stale value.
qint64 SequenceSession::currentValue(const QString& written) const {
    const auto [owner, name] = qualified(written);
    Statement exists(db_, QString("SELECT 1 FROM %1 WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2").arg(kStore));
    exists.text(1, owner).text(2, name);
    if (!exists.step()) raise(Ora::SequenceDoesNotExist);
    const auto found = current_.constFind(owner + '.' + name);
    if (found == current_.constEnd()) raise(Ora::SequenceCurrvalUndefined, {}, name);
    return *found;
}

}  // namespace alvor::oradb
