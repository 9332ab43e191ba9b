// The store check of every column (see column_checks.h).
//
// ora_store_check(value, flags, 'schema"."table"."column', limit, scale):
// flags 1 the column is NOT NULL, 2 the store is an UPDATE, 4 a VARCHAR2 of
// `limit` characters, 8 a NUMBER of precision `limit` and scale `scale`.
// Returns the value as stored (a number rounded to the scale).
#include "column_checks.h"

#include <sqlite3.h>
#include <cmath>

#include "format_models.h"
#include "ora_error.h"
#include "translator.h"

namespace alvor::oradb::sql {

namespace {

// The bits travel in the SQL text as one integer that checkedStore builds and storeCheck takes
// apart; a NOT NULL VARCHAR2 column being updated gets 1 + 2 + 4 = 7.
constexpr int kNotNull = 1, kUpdate = 2, kText = 4, kNumber = 8;

QString quotedPath(sqlite3_value* path) {
    return QString("(\"%1\")").arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(path))));
}

void fail(sqlite3_context* ctx, Ora code, const QString& detail = {}) {
    sqlite3_result_error(ctx, oraMessage(code, detail).toUtf8().constData(), -1);
}

// Counts characters, not bytes, by skipping UTF-8 continuation bytes (those of the form 10xxxxxx):
// the 6 bytes of "ação" are 4 characters, so a VARCHAR2(4) accepts them.
qint64 utf8Characters(const unsigned char* text, int bytes) {
    qint64 count = 0;
    for (int k = 0; k < bytes; ++k)
        if ((text[k] & 0xC0) != 0x80) ++count;
    return count;
}

// Reads the arguments in the order checkedStore writes them: value, flags, path, limit, scale. A
// value whose storage class does not match the flagged type, such as text bound for a NUMBER
// column, skips the size checks and is returned as given.
void storeCheck(sqlite3_context* ctx, int, sqlite3_value** v) {
    const int flags = sqlite3_value_int(v[1]);
    const int storage = sqlite3_value_type(v[0]);
    if (storage == SQLITE_NULL) {
        if (flags & kNotNull)
            fail(ctx, flags & kUpdate ? Ora::CannotUpdateToNull : Ora::CannotInsertNull, quotedPath(v[2]));
        else sqlite3_result_null(ctx);
        return;
    }
    const sqlite3_int64 limit = sqlite3_value_int64(v[3]);
    if ((flags & kText) && (storage == SQLITE_TEXT)) {
        const auto* text = sqlite3_value_text(v[0]);
        const qint64 actual = utf8Characters(text, sqlite3_value_bytes(v[0]));
        if (actual > limit) {
            const QString path = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v[2])));
            return fail(ctx, Ora::ValueTooLargeForColumn,
                        QString("\"%1\" (actual: %2, maximum: %3)").arg(path).arg(actual).arg(limit));
        }
    } else if ((flags & kNumber) && (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)) {
        const int scale = sqlite3_value_int(v[4]);
        // Digits allowed before the decimal point: NUMBER(5,2) leaves 3, so 999 fits and 1000
        // fails.
        const int wholeDigits = int(limit) - scale;
        if (storage == SQLITE_INTEGER) {
            const sqlite3_int64 whole = sqlite3_value_int64(v[0]);
            // |whole| < 10^wholeDigits, without leaving 64 bits.
            if (wholeDigits < 19) {
                sqlite3_int64 bound = 1;
                for (int k = 0; k < wholeDigits; ++k) bound *= 10;
                // With no whole digits (scale at or above precision, as in NUMBER(2,2)) only 0
                // fits; NUMBER(3) makes the bound 1000 and accepts -999 to 999.
                if (wholeDigits <= 0 ? whole != 0 : (whole >= bound || whole <= -bound))
                    return fail(ctx, Ora::ValueLargerThanPrecision);
            }
        } else {
            // Rounding comes before the precision test, so 99.996 into NUMBER(4,2) becomes 100.00,
            // reaches 10^2 and fails, while 99.994 is stored as 99.99.
            const double rounded = roundDecimal(sqlite3_value_double(v[0]), scale);
            if (!std::isfinite(rounded) || std::fabs(rounded) >= std::pow(10.0, wholeDigits))
                return fail(ctx, Ora::ValueLargerThanPrecision);
            return sqlite3_result_double(ctx, rounded);
        }
    }
    sqlite3_result_value(ctx, v[0]);
}

}  // namespace

// Only one of the text and number checks applies, chosen by the column's type; a column with
// neither a size nor NOT NULL gets its value text back untouched and costs no function call.
QString checkedStore(const CatalogTable& table, const CatalogColumn& column, const QString& valueSql, StoreKind kind) {
    int flags = 0;
    int limit = 0;
    if (column.notNull) flags |= kNotNull;
    if (column.type == SqlType::Varchar && column.length > 0) {
        flags |= kText;
        limit = column.length;
    } else if (column.type == SqlType::Number && column.precision > 0) {
        flags |= kNumber;
        limit = column.precision;
    }
    if (flags == 0) return valueSql;
    if (kind == StoreKind::Update) flags |= kUpdate;
    QString path = table.schema + "\".\"" + table.name + "\".\"" + column.name;
    // Quotes are doubled because the path is written inside a single-quoted SQL literal.
    path.replace('\'', "''");
    // A NOT NULL NUMBER(5,2) column updated from :x gives ora_store_check(:x, 11, 'S"."T"."C', 5,
    // 2); the scale is 0 for a text column.
    return QString("ora_store_check(%1, %2, '%3', %4, %5)")
        .arg(valueSql)
        .arg(flags)
        .arg(path)
        .arg(limit)
        .arg(column.type == SqlType::Number ? column.scale : 0);
}

void registerColumnChecks(sqlite3* db) {
    createSqliteFunction(db, "ora_store_check", 5, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, storeCheck);
}

}  // namespace alvor::oradb::sql
