// The SQLite functions that translated statements call: Oracle's conversions
// under the session's NLS settings, text functions that know accented letters
// and turn '' into NULL, exact division, case-sensitive LIKE, date arithmetic
// and the session's SYSDATE and USER. Failures report the ORA text through
// sqlite3_result_error so the connection can raise it as OraError.
#include <sqlite3.h>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "aggregate_functions.h"
#include "exact_arithmetic.h"
#include "column_checks.h"
#include "format_models.h"
#include "runtime_functions.h"
#include "translator.h"

namespace alvor::oradb {
namespace {

// Characters (code points) of UTF-8 text and of UTF-16 text.
qint64 characterCount(std::string_view utf8) {
    qint64 n = 0;
    for (const char byte : utf8) n += (static_cast<unsigned char>(byte) & 0xc0) != 0x80;
    return n;
}
qint64 characterCount(const QString& s) {
    qint64 n = s.size();
    for (const QChar ch : s) n -= ch.isLowSurrogate();
    return n;
}

// ORA-01489 for a text result longer than Oracle's longest.
void checkTextLength(qint64 characters) {
    if (characters > sql::kMaxTextCharacters) raise(Ora::ConcatenationTooLong);
}

class Call {
public:
    Call(sqlite3_context* c, int n, sqlite3_value** v) : c_(c), n_(n), v_(v) {}

    // The generator passes the call's place in the statement as two last
    // arguments (line, column) to the functions that can fail.
    void takePlace() {
        if (n_ < 2) return;
        n_ -= 2;
        line_ = sqlite3_value_int(v_[n_]);
        column_ = sqlite3_value_int(v_[n_ + 1]);
    }
    // The error a function raised, at the call's place.
    QString placed(const std::exception& e) const {
        const auto* ora = dynamic_cast<const OraError*>(&e);
        if (line_ == 0 || !ora) return QString::fromUtf8(e.what());
        return ora->at(SourcePos{line_, column_}).message();
    }

    const RuntimeContext& context() const { return *static_cast<const RuntimeContext*>(sqlite3_user_data(c_)); }
    const NlsSettings& nls() const { return context().nls; }
    int count() const { return n_; }
    bool isNull(int k) const { return k >= n_ || sqlite3_value_type(v_[k]) == SQLITE_NULL; }
    bool anyNull() const {
        for (int k = 0; k < n_; ++k)
            if (isNull(k)) return true;
        return false;
    }
    int type(int k) const { return sqlite3_value_type(v_[k]); }

    // Text of an argument; numbers as Oracle writes them.
    QString text(int k) const {
        if (isNull(k)) return QString();
        if (type(k) == SQLITE_INTEGER || type(k) == SQLITE_FLOAT)
            return sql::numberToText(sqlite3_value_double(v_[k]), nls());
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v_[k])), sqlite3_value_bytes(v_[k]));
    }
    // An argument as a number; text converts under NLS (ORA-01722).
    double number(int k) const {
        if (type(k) == SQLITE_INTEGER || type(k) == SQLITE_FLOAT) return sqlite3_value_double(v_[k]);
        const sql::NumberValue n = sql::textToNumber(text(k), QString(), nls());
        return std::holds_alternative<qint64>(n) ? double(std::get<qint64>(n)) : std::get<double>(n);
    }
    // A whole-number argument; one beyond int's range stands at its end.
    int integer(int k) const {
        const double x = std::trunc(number(k));
        if (std::isnan(x)) return 0;
        return int(std::clamp(x, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
    }
    // A whole-number argument that counts something (a position, length,
    // occurrence), truncated toward zero: one beyond a 32-bit integer, an
    // infinity included, is ORA-01428 before anything converts it.
    qint64 whole(int k) const {
        const double x = std::trunc(number(k));
        if (!(std::fabs(x) < 2147483648.0)) outOfRange(x);
        return qint64(x);
    }
    // An argument as a date; text converts under NLS_DATE_FORMAT.
    double date(int k) const {
        if (type(k) == SQLITE_INTEGER || type(k) == SQLITE_FLOAT) return sqlite3_value_double(v_[k]);
        return sql::textToDate(text(k), QString(), nls());
    }
    qint64 int64(int k) const { return sqlite3_value_int64(v_[k]); }
    // An argument as the engine holds a number, for exact arithmetic.
    sql::EngineNumber engineNumber(int k) const;
    std::string_view utf8(int k) const {
        return {reinterpret_cast<const char*>(sqlite3_value_text(v_[k])), size_t(sqlite3_value_bytes(v_[k]))};
    }
    QString optionalText(int k) const { return k < n_ && !isNull(k) ? text(k) : QString(); }

    void resultNull() { sqlite3_result_null(c_); }
    // Oracle has no empty string: '' is NULL.
    void resultText(const QString& s) {
        if (s.isEmpty()) {
            sqlite3_result_null(c_);
            return;
        }
        checkTextLength(characterCount(s));
        const QByteArray utf8 = s.toUtf8();
        sqlite3_result_text(c_, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    }
    void resultUtf8(const std::string& s) {
        if (s.empty()) {
            sqlite3_result_null(c_);
            return;
        }
        checkTextLength(characterCount(s));
        sqlite3_result_text(c_, s.data(), int(s.size()), SQLITE_TRANSIENT);
    }
    void resultNumber(double d) {
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) sqlite3_result_int64(c_, sqlite3_int64(d));
        else sqlite3_result_double(c_, d);
    }
    void resultNumber(const sql::NumberValue& n) {
        if (std::holds_alternative<qint64>(n)) sqlite3_result_int64(c_, std::get<qint64>(n));
        else sqlite3_result_double(c_, std::get<double>(n));
    }
    void resultNumber(const sql::EngineNumber& n) {
        if (n.isInteger) sqlite3_result_int64(c_, n.integer);
        else sqlite3_result_double(c_, n.real);
    }
    // A date outside Oracle's (ORA-01841) is never a result.
    void resultDate(double serial) { sqlite3_result_double(c_, sql::checkedDate(serial)); }
    void passThrough(int k) { sqlite3_result_value(c_, v_[k]); }
    // What a function keeps with a constant argument between rows.
    void* kept(int k) const { return sqlite3_get_auxdata(c_, k); }
    void keep(int k, void* data, void (*release)(void*)) { sqlite3_set_auxdata(c_, k, data, release); }

    // ORA-01428 for an argument outside the function's domain.
    [[noreturn]] void outOfRange(double argument) const {
        QString shown = sql::numberToText(argument, nls());
        raise(Ora::ArgumentOutOfRange, std::nullopt, shown);
    }

    // Text as code points: Oracle counts characters, also beyond the BMP.
    std::u32string chars(int k) const { return text(k).toStdU32String(); }
    void resultChars(const std::u32string& s) { resultText(QString::fromStdU32String(s)); }

private:
    sqlite3_context* c_;
    int n_;
    sqlite3_value** v_;
    int line_ = 0, column_ = 0;
};

// Text converts under NLS (ORA-01722).
sql::EngineNumber Call::engineNumber(int k) const {
    switch (type(k)) {
    case SQLITE_INTEGER: return sql::EngineNumber::of(qint64(sqlite3_value_int64(v_[k])));
    case SQLITE_FLOAT: return sql::EngineNumber::of(sqlite3_value_double(v_[k]));
    default: {
        const sql::NumberValue n = sql::textToNumber(text(k), QString(), nls());
        return std::holds_alternative<qint64>(n) ? sql::EngineNumber::of(std::get<qint64>(n))
                                                 : sql::EngineNumber::of(std::get<double>(n));
    }
    }
}

using Body = void (*)(Call&);

// ---- conversions ----

void toNumber(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    if (c.type(0) == SQLITE_INTEGER || c.type(0) == SQLITE_FLOAT) return c.passThrough(0);
    c.resultNumber(sql::textToNumber(c.text(0), c.optionalText(1), c.nls()));
}

void toDate(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    if (c.type(0) == SQLITE_INTEGER || c.type(0) == SQLITE_FLOAT) return c.passThrough(0);
    c.resultDate(sql::textToDate(c.text(0), c.optionalText(1), c.nls()));
}

void charNumber(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    c.resultText(sql::numberToText(c.number(0), c.optionalText(1), c.nls()));
}

void charDate(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    c.resultText(sql::dateToText(c.date(0), c.optionalText(1), c.nls()));
}

void charText(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    c.resultText(c.text(0));
}

// ---- arithmetic ----

void resultEngineNumber(sqlite3_context* ctx, const sql::EngineNumber& n) {
    if (n.isInteger) sqlite3_result_int64(ctx, n.integer);
    else sqlite3_result_double(ctx, n.real);
}

// ora_add(signs, a, b, ...): a ± b ± ... from left to right in decimal,
// signs holding one '+' or '-' per term after the first. NULL if any is.
void addTerms(sqlite3_context* ctx, int n, sqlite3_value** v) {
    Call c(ctx, n, v);
    try {
        for (int k = 1; k < n; ++k)
            if (c.isNull(k)) return sqlite3_result_null(ctx);
        const char* signs = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
        if (n < 2 || sqlite3_value_bytes(v[0]) < n - 2)
            return sqlite3_result_error(ctx, "ora_add: a sign for each term after the first", -1);
        sql::DecimalChain chain(c.engineNumber(1));
        for (int k = 2; k < n; ++k) {
            if (signs[k - 2] == '-') chain.subtract(c.engineNumber(k));
            else chain.add(c.engineNumber(k));
        }
        resultEngineNumber(ctx, chain.result());
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// ora_mul(a, b, ...): the product from left to right in decimal.
void multiplyTerms(sqlite3_context* ctx, int n, sqlite3_value** v) {
    Call c(ctx, n, v);
    try {
        if (n < 1) return sqlite3_result_error(ctx, "ora_mul: no factor", -1);
        if (c.anyNull()) return sqlite3_result_null(ctx);
        sql::DecimalChain chain(c.engineNumber(0));
        for (int k = 1; k < n; ++k) chain.multiply(c.engineNumber(k));
        resultEngineNumber(ctx, chain.result());
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Oracle's '/' is exact: 7/2 is 3.5, never SQLite's integer 3, and 0.3/0.1 is 3.
void divide(Call& c) {
    if (c.anyNull()) return c.resultNull();
    const sql::EngineNumber divisor = c.engineNumber(1);
    if (divisor.toDouble() == 0) raise(Ora::DivisorIsZero);
    c.resultNumber(sql::exactDivide(c.engineNumber(0), divisor));
}

void modulo(Call& c) {
    if (c.anyNull()) return c.resultNull();
    c.resultNumber(sql::exactModulo(c.engineNumber(0), c.engineNumber(1)));
}

void truncNumber(Call& c) {
    if (c.isNull(0) || (c.count() > 1 && c.isNull(1))) return c.resultNull();
    c.resultNumber(sql::truncDecimal(c.number(0), c.count() > 1 ? c.integer(1) : 0));
}

void roundNumber(Call& c) {
    if (c.isNull(0) || (c.count() > 1 && c.isNull(1))) return c.resultNull();
    c.resultNumber(sql::roundDecimal(c.number(0), c.count() > 1 ? c.integer(1) : 0));
}

void floorNumber(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    c.resultNumber(std::floor(c.number(0)));
}
void ceilNumber(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    c.resultNumber(std::ceil(c.number(0)));
}
void signNumber(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    const double x = c.number(0);
    c.resultNumber(double((x > 0) - (x < 0)));
}
void power(Call& c) {
    if (c.anyNull()) return c.resultNull();
    c.resultNumber(std::pow(c.number(0), c.number(1)));
}

void squareRoot(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    const double x = c.number(0);
    if (x < 0) c.outOfRange(x);
    c.resultNumber(std::sqrt(x));
}

void exponential(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    c.resultNumber(std::exp(c.number(0)));
}

void naturalLog(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    const double x = c.number(0);
    if (x <= 0) c.outOfRange(x);
    c.resultNumber(std::log(x));
}

// LOG(base, x): base above 0 and not 1, x above 0.
void logarithm(Call& c) {
    if (c.anyNull()) return c.resultNull();
    const double base = c.number(0), x = c.number(1);
    if (base <= 0 || base == 1) c.outOfRange(base);
    if (x <= 0) c.outOfRange(x);
    c.resultNumber(double(std::log((long double)x) / std::log((long double)base)));
}

void bitAnd(Call& c) {
    if (c.anyNull()) return c.resultNull();
    const double a = std::trunc(c.number(0)), b = std::trunc(c.number(1));
    if (std::fabs(a) > 9.2e18) c.outOfRange(a);
    if (std::fabs(b) > 9.2e18) c.outOfRange(b);
    sqlite3_int64 r = sqlite3_int64(a) & sqlite3_int64(b);
    c.resultNumber(double(r));
}

// ---- dates ----

// TRUNC(date): the day, time of day cut off (computed on the serial itself,
// as it runs for every row of a period filter).
void truncDate(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    if (c.count() < 2 || c.isNull(1)) {
        const double ms = std::round(sql::checkedDate(c.date(0)) * sql::kMsPerDay);
        return c.resultNumber(std::floor(ms / sql::kMsPerDay));
    }
    c.resultDate(sql::truncDate(c.date(0), c.optionalText(1)));
}

void roundDate(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    c.resultDate(sql::roundDate(c.date(0), c.optionalText(1)));
}

void addMonths(Call& c) {
    if (c.anyNull()) return c.resultNull();
    const double serial = c.date(0);
    const sql::DateParts p = sql::partsFromSerial(serial);
    const QDate from(p.year, p.month, p.day);
    // Oracle's dates span fewer than 15,000 years: more months than that
    // leave them whatever the date, and fewer convert to int safely.
    const double months = std::trunc(c.number(1));
    if (!(std::fabs(months) < 15000.0 * 12)) raise(Ora::YearOutOfRange);
    QDate to = from.addMonths(int(months));
    if (to.year() < -4712 || to.year() > 9999) raise(Ora::YearOutOfRange);
    if (from.day() == from.daysInMonth())  // the last day stays the last day
        to = QDate(to.year(), to.month(), to.daysInMonth());
    c.resultDate(sql::serialFromParts(to.year(), to.month(), to.day(), p.hour, p.minute, p.second));
}

void lastDay(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    const double serial = c.date(0);
    const sql::DateParts p = sql::partsFromSerial(serial);
    c.resultDate(
        sql::serialFromParts(p.year, p.month, QDate(p.year, p.month, 1).daysInMonth(), p.hour, p.minute, p.second));
}

void monthsBetween(Call& c) {
    if (c.anyNull()) return c.resultNull();
    const sql::DateParts a = sql::partsFromSerial(c.date(0)), b = sql::partsFromSerial(c.date(1));
    const int months = (a.year - b.year) * 12 + (a.month - b.month);
    const bool bothLast =
        a.day == QDate(a.year, a.month, 1).daysInMonth() && b.day == QDate(b.year, b.month, 1).daysInMonth();
    if (a.day == b.day || bothLast) return c.resultNumber(double(months));
    const double seconds =
        (a.day - b.day) * 86400.0 + (a.hour - b.hour) * 3600.0 + (a.minute - b.minute) * 60.0 + (a.second - b.second);
    c.resultNumber(months + seconds / (31 * 86400.0));
}

// NEXT_DAY(date, weekday): the first such weekday after the date, time kept.
void nextDay(Call& c) {
    if (c.anyNull()) return c.resultNull();
    const double serial = c.date(0);
    const sql::DateParts p = sql::partsFromSerial(serial);
    const int today = QDate(p.year, p.month, p.day).dayOfWeek() % 7;
    int ahead = (sql::weekdayFromName(c.text(1)) - today + 7) % 7;
    if (ahead == 0) ahead = 7;
    c.resultDate(serial + ahead);
}

// EXTRACT(unit FROM date): YEAR, MONTH, DAY, and of a timestamp also HOUR,
// MINUTE, SECOND (the translator refuses those for a plain date).
void extract(Call& c) {
    if (c.isNull(1)) return c.resultNull();
    const sql::DateParts p = sql::partsFromSerial(c.date(1));
    const QString unit = c.text(0);
    const int value = unit == "YEAR"     ? p.year
                      : unit == "MONTH"  ? p.month
                      : unit == "DAY"    ? p.day
                      : unit == "HOUR"   ? p.hour
                      : unit == "MINUTE" ? p.minute
                                         : p.second;
    c.resultNumber(double(value));
}

// A date computed by arithmetic, passed on when Oracle has it (ORA-01841
// otherwise).
void checkDate(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    sql::checkedDate(c.date(0));
    c.passThrough(0);
}

// SYSDATE: the server clock (this machine's, moved by the configured
// offset), in whole seconds as Oracle's DATE keeps it.
void sysdate(Call& c) {
    const QDateTime now =
        QDateTime::currentDateTime().addMSecs(qint64(std::llround(c.context().clockOffsetSeconds * 1000)));
    const QDate d = now.date();
    const QTime t = now.time();
    c.resultDate(sql::serialFromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()));
}

void user(Call& c) { c.resultText(c.context().user); }

// ---- text ----

// || skips NULLs: 'A' || NULL is 'A'; only an all-NULL result is NULL.
// Text arguments are copied as UTF-8 bytes (the common case, row by row);
// numbers are written as Oracle writes them.
// The result's length is checked before it is built.
void concat(Call& c) {
    qint64 characters = 0;
    for (int k = 0; k < c.count(); ++k)
        if (!c.isNull(k) && (c.type(k) == SQLITE_TEXT || c.type(k) == SQLITE_BLOB)) {
            characters += characterCount(c.utf8(k));
            checkTextLength(characters);
        }
    std::string out;
    for (int k = 0; k < c.count(); ++k) {
        if (c.isNull(k)) continue;
        if (c.type(k) == SQLITE_TEXT || c.type(k) == SQLITE_BLOB) out.append(c.utf8(k));
        else if (c.type(k) == SQLITE_INTEGER) out.append(std::to_string(c.int64(k)));
        else out.append(c.text(k).toStdString());
    }
    c.resultUtf8(out);
}

void upper(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    c.resultText(c.text(0).toUpper());
}
void lower(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    c.resultText(c.text(0).toLower());
}

void initcap(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    QString s = c.text(0).toLower();
    bool start = true;
    for (QChar& ch : s) {
        if (ch.isLetterOrNumber()) {
            if (start) ch = ch.toUpper();
            start = false;
        } else {
            start = true;
        }
    }
    c.resultText(s);
}

// SUBSTR(s, position[, length]) in characters: position 0 counts as 1,
// negative counts from the end; a length below 1 gives NULL.
void substr(Call& c) {
    if (c.anyNull()) return c.resultNull();
    const std::u32string s = c.chars(0);
    const qint64 size = qint64(s.size());
    qint64 pos = c.whole(1);
    if (pos == 0) pos = 1;
    if (pos < 0) pos = size + pos + 1;
    if (pos < 1 || pos > size) return c.resultNull();
    if (c.count() > 2) {
        const qint64 len = c.whole(2);
        if (len < 1) return c.resultNull();
        return c.resultChars(s.substr(size_t(pos - 1), size_t(std::min(len, size))));
    }
    c.resultChars(s.substr(size_t(pos - 1)));
}

// INSTR(s, needle[, position[, occurrence]]) in characters; a negative
// position searches backwards from that many characters before the end.
void instr(Call& c) {
    if (c.anyNull()) return c.resultNull();
    const std::u32string s = c.chars(0), needle = c.chars(1);
    const qint64 start = c.count() > 2 ? c.whole(2) : 1;
    const qint64 occurrence = c.count() > 3 ? c.whole(3) : 1;
    if (occurrence < 1) c.outOfRange(double(occurrence));
    if (start == 0) return c.resultNumber(0.0);
    const qint64 size = qint64(s.size()), width = qint64(needle.size());
    qint64 found = -1;
    qint64 seen = 0;
    if (start > 0) {
        for (qint64 at = start - 1; at + width <= size; ++at)
            if (s.compare(size_t(at), size_t(width), needle) == 0 && ++seen == occurrence) {
                found = at;
                break;
            }
    } else {
        for (qint64 at = std::min(size + start, size - width); at >= 0; --at)
            if (s.compare(size_t(at), size_t(width), needle) == 0 && ++seen == occurrence) {
                found = at;
                break;
            }
    }
    c.resultNumber(double(found + 1));
}

void length(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    c.resultNumber(double(c.chars(0).size()));
}

std::u32string trimSet(Call& c) { return c.count() > 1 ? c.chars(1) : std::u32string(U" "); }

size_t leadingIn(const std::u32string& s, const std::u32string& set) {
    size_t k = 0;
    while (k < s.size() && set.find(s[k]) != std::u32string::npos) ++k;
    return k;
}

size_t endAfterTrailingIn(const std::u32string& s, const std::u32string& set, size_t from) {
    size_t k = s.size();
    while (k > from && set.find(s[k - 1]) != std::u32string::npos) --k;
    return k;
}

void ltrim(Call& c) {
    if (c.anyNull()) return c.resultNull();
    const std::u32string s = c.chars(0);
    c.resultChars(s.substr(leadingIn(s, trimSet(c))));
}

void rtrim(Call& c) {
    if (c.anyNull()) return c.resultNull();
    const std::u32string s = c.chars(0);
    c.resultChars(s.substr(0, endAfterTrailingIn(s, trimSet(c), 0)));
}

// TRIM([LEADING|TRAILING|BOTH] [c FROM] s), passed as (s[, c]); the trim
// character is exactly one character.
void trimEnds(Call& c, bool leading, bool trailing) {
    if (c.anyNull()) return c.resultNull();
    const std::u32string s = c.chars(0);
    const std::u32string set = c.count() > 1 ? c.chars(1) : std::u32string(U" ");
    if (set.size() != 1) raise(Ora::TrimSetNotOneCharacter);
    const size_t from = leading ? leadingIn(s, set) : 0;
    const size_t to = trailing ? endAfterTrailingIn(s, set, from) : s.size();
    c.resultChars(s.substr(from, to - from));
}
void trim(Call& c) { trimEnds(c, true, true); }
void trimLeading(Call& c) { trimEnds(c, true, false); }
void trimTrailing(Call& c) { trimEnds(c, false, true); }

void replace(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    QString s = c.text(0);
    if (c.isNull(1)) return c.resultText(s);
    // The result's length first: a short text replaced by a long one many
    // times over would otherwise take memory without bound.
    const QString from = c.text(1), to = c.optionalText(2);
    qint64 found = 0;
    for (qsizetype at = s.indexOf(from); at >= 0; at = s.indexOf(from, at + from.size())) ++found;
    checkTextLength(characterCount(s) + found * (characterCount(to) - characterCount(from)));
    c.resultText(s.replace(from, to));
}

// TRANSLATE(s, from, to): each character of `from` becomes the one at the
// same place in `to`, or is dropped when `to` is shorter.
void translate(Call& c) {
    if (c.anyNull()) return c.resultNull();
    const std::u32string s = c.chars(0), from = c.chars(1), to = c.chars(2);
    std::u32string out;
    for (char32_t ch : s) {
        const size_t k = from.find(ch);
        if (k == std::u32string::npos) out += ch;
        else if (k < to.size()) out += to[k];
    }
    c.resultChars(out);
}

void pad(Call& c, bool left) {
    if (c.isNull(0) || c.isNull(1) || (c.count() > 2 && c.isNull(2))) return c.resultNull();
    const std::u32string s = c.chars(0);
    const double width = std::trunc(c.number(1));
    const std::u32string fill = c.count() > 2 ? c.chars(2) : std::u32string(U" ");
    if (width <= 0 || fill.empty()) return c.resultNull();
    if (width > sql::kMaxTextCharacters) c.outOfRange(width);
    const size_t w = size_t(width);
    if (s.size() >= w) return c.resultChars(s.substr(0, w));
    std::u32string padding;
    while (padding.size() < w - s.size()) padding += fill;
    padding.resize(w - s.size());
    c.resultChars(left ? padding + s : s + padding);
}
void lpad(Call& c) { pad(c, true); }
void rpad(Call& c) { pad(c, false); }

// CHR(n) and ASCII(s) in the database character set, UTF-8: a code above
// 127 is the character's UTF-8 bytes read as one number (CHR(50089) = 'é').
void chr(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    const double n = std::trunc(c.number(0));
    if (n < 0 || n > 4294967295.0) c.outOfRange(n);
    quint32 code = quint32(n);
    std::string bytes;
    do {
        bytes.insert(bytes.begin(), char(code & 0xff));
        code >>= 8;
    } while (code != 0);
    c.resultUtf8(bytes);
}

void ascii(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    const std::string_view s = c.utf8(0);
    if (s.empty()) return c.resultNull();
    size_t width = 1;
    const unsigned char lead = static_cast<unsigned char>(s[0]);
    if (lead >= 0xf0) width = 4;
    else if (lead >= 0xe0) width = 3;
    else if (lead >= 0xc0) width = 2;
    double code = 0;
    for (size_t k = 0; k < width && k < s.size(); ++k) code = code * 256 + static_cast<unsigned char>(s[k]);
    c.resultNumber(code);
}

void nvl2(Call& c) {
    c.isNull(0) ? (c.isNull(2) ? c.resultNull() : c.passThrough(2)) : (c.isNull(1) ? c.resultNull() : c.passThrough(1));
}

// ---- CONNECT BY ----

// How deep a walk may go: a CONNECT BY whose condition never fails (1 = 1
// on DUAL) stops here as Oracle's runs out of memory.
constexpr double kMaxConnectByLevel = 1000000;

// ora_connect_by_step(path, key, level, nocycle): whether the walk goes on to
// a child at `level` whose key (its values under PRIOR, in hex) may already
// be on the path of its ancestors' keys ("/k1/k2/"). Such a child is a loop:
// ORA-01436, or with NOCYCLE the child is left out. A NULL key (no PRIOR)
// never loops.
void connectByStep(Call& c) {
    if (c.number(2) > kMaxConnectByLevel) raise(Ora::ConnectByOutOfMemory);
    if (!c.isNull(1) && c.text(0).contains('/' + c.text(1) + '/')) {
        if (c.integer(3) == 0) raise(Ora::ConnectByLoop);
        return c.resultNumber(0.0);
    }
    c.resultNumber(1.0);
}

// ora_connect_by_path(parent path, separator, value): SYS_CONNECT_BY_PATH one
// level further down. A value holding the separator would make the path
// ambiguous: ORA-30004.
void connectByPath(Call& c) {
    const QString separator = c.optionalText(1);
    const QString value = c.optionalText(2);
    if (!separator.isEmpty() && value.contains(separator)) raise(Ora::ConnectByPathSeparatorInValue);
    c.resultText(c.optionalText(0) + separator + value);
}

// ---- CAST ----

// CAST(x AS NUMBER(precision, scale)) (x already a number): rounded to the
// scale; more whole digits than precision - scale allow is ORA-01438.
void castNumber(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    double x = c.number(0);
    if (c.count() > 2 && !c.isNull(2)) x = sql::roundDecimal(x, c.integer(2));
    if (c.count() > 1 && !c.isNull(1)) {
        const int wholeDigits = c.integer(1) - (c.count() > 2 && !c.isNull(2) ? c.integer(2) : 0);
        if (std::fabs(x) >= std::pow(10.0, wholeDigits)) raise(Ora::ValueLargerThanPrecision);
    }
    if (c.type(0) == SQLITE_INTEGER && c.count() < 3) return c.passThrough(0);
    c.resultNumber(x);
}

// CAST(x AS VARCHAR2(n)) and CAST(x AS CHAR(n)) (x already text): at most n
// characters (ORA-25137 beyond), a CHAR blank-padded to n.
void castText(Call& c, bool blankPadded) {
    if (c.isNull(0)) return c.resultNull();
    std::u32string s = c.chars(0);
    const qint64 size = c.count() > 1 && !c.isNull(1) ? c.whole(1) : (blankPadded ? 1 : sql::kMaxVarchar2Bytes);
    if (qint64(s.size()) > size) raise(Ora::DataValueOutOfRange);
    if (blankPadded) s.resize(size_t(size), U' ');
    c.resultChars(s);
}
void castVarchar(Call& c) { castText(c, false); }
void castChar(Call& c) { castText(c, true); }

// ---- regular expressions ----

// Oracle's patterns are POSIX extended expressions with Perl's shorthands
// (\d, \w, \s, non-greedy quantifiers, back references), run here by PCRE2
// through QRegularExpression. Differences handled: '$' outside multiline
// mode matches only at the very end, and classes such as [[:alpha:]] know
// accented letters, as in a UTF-8 database.
QString toPcre(const QString& pattern, bool multiline) {
    QString out;
    bool inBrackets = false;
    for (int k = 0; k < pattern.size(); ++k) {
        const QChar ch = pattern[k];
        if (ch == '\\' && k + 1 < pattern.size()) {
            out += ch;
            out += pattern[++k];
            continue;
        }
        if (inBrackets) {
            if (ch == '[' && k + 1 < pattern.size() &&
                (pattern[k + 1] == ':' || pattern[k + 1] == '=' || pattern[k + 1] == '.')) {
                const int close = pattern.indexOf(QString(pattern[k + 1]) + ']', k + 2);
                if (close > 0) {
                    out += pattern.mid(k, close + 2 - k);
                    k = close + 1;
                    continue;
                }
            }
            if (ch == ']' && !out.endsWith('[') && !out.endsWith("[^")) inBrackets = false;
            out += ch;
            continue;
        }
        if (ch == '[') inBrackets = true;
        out += (ch == '$' && !multiline) ? QString("\\z") : QString(ch);
    }
    return out;
}

struct CompiledPattern {
    QString pattern, flags;
    QRegularExpression re;
};

// The pattern of argument `k` with the match parameter `flags` ('i', 'c',
// 'n', 'm', 'x'), compiled once while both stay the same.
const QRegularExpression& regexOf(Call& c, int k, const QString& flags) {
    const QString pattern = c.text(k);
    if (auto* kept = static_cast<CompiledPattern*>(c.kept(k)); kept && kept->pattern == pattern && kept->flags == flags)
        return kept->re;
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    bool multiline = false;
    for (QChar f : flags) {
        switch (f.unicode()) {
        case 'i': options |= QRegularExpression::CaseInsensitiveOption; break;
        case 'c': options &= ~QRegularExpression::CaseInsensitiveOption; break;
        case 'n': options |= QRegularExpression::DotMatchesEverythingOption; break;
        case 'm':
            options |= QRegularExpression::MultilineOption;
            multiline = true;
            break;
        case 'x': options |= QRegularExpression::ExtendedPatternSyntaxOption; break;
        default: raise(Ora::IllegalArgument);
        }
    }
    auto compiled = std::make_unique<CompiledPattern>(
        CompiledPattern{pattern, flags, QRegularExpression(toPcre(pattern, multiline), options)});
    if (!compiled->re.isValid()) {
        const QString why = compiled->re.errorString();
        if (why.contains("too large") || why.contains("too deeply") || why.contains("too complicated") ||
            why.contains("too many"))
            raise(Ora::RegexTooComplex);
        if (why.contains("parenthes")) raise(Ora::RegexUnmatchedParentheses);
        if (why.contains("]") || why.contains("class")) raise(Ora::RegexUnmatchedBracket);
        if (why.contains("reference")) raise(Ora::RegexInvalidBackReference);
        if (why.contains("range")) raise(Ora::RegexInvalidRange);
        raise(Ora::RegexInvalidCharacterClass);
    }
    CompiledPattern* raw = compiled.release();
    c.keep(k, raw, [](void* p) { delete static_cast<CompiledPattern*>(p); });
    // SQLite may drop what it keeps at once (the argument is no constant):
    // then the pattern lives for this call only, through a thread-local copy.
    if (c.kept(k) == raw) return raw->re;
    thread_local CompiledPattern once;
    once = CompiledPattern{pattern, flags, QRegularExpression(toPcre(pattern, multiline), options)};
    return once.re;
}

// UTF-16 index of the character (code point) at 1-based `position`, and back.
int indexOfCharacter(const QString& s, qint64 position) {
    int index = 0;
    for (qint64 k = 1; k < position && index < s.size(); ++k)
        index += (s[index].isHighSurrogate() && index + 1 < s.size()) ? 2 : 1;
    return index;
}
qint64 characterAt(const QString& s, int index) {
    qint64 position = 1;
    for (int k = 0; k < index && k < s.size(); ++k)
        if (!s[k].isLowSurrogate()) ++position;
    return position;
}

// A positive whole argument (position, occurrence), or ORA-01428.
qint64 atLeast(Call& c, int k, qint64 fallback, qint64 lowest) {
    if (k >= c.count()) return fallback;
    const qint64 n = c.whole(k);
    if (n < lowest) c.outOfRange(double(n));
    return n;
}

// A match the engine gave up on (its backtracking or depth limit reached) is
// no answer: reading it as "no match" would be wrong whenever the text does
// match by another way, so it is ORA-12723.
void checkMatched(bool valid) {
    if (!valid) raise(Ora::RegexTooComplex);
}

// The matches of the pattern from a position on, up to `limit` of them (0: all).
std::vector<QRegularExpressionMatch> matches(const QRegularExpression& re, const QString& s, qint64 position,
                                             qint64 limit) {
    std::vector<QRegularExpressionMatch> found;
    const int from = indexOfCharacter(s, position);
    if (from > s.size() || (from == s.size() && position > characterAt(s, s.size()))) return found;
    auto it = re.globalMatch(s, from);
    while (limit == 0 || qint64(found.size()) < limit) {
        if (!it.hasNext()) {
            checkMatched(it.isValid());  // the search for the next one failed
            break;
        }
        found.push_back(it.next());
    }
    return found;
}

QString flagsAt(Call& c, int k) { return k < c.count() ? c.optionalText(k) : QString(); }
bool anyNullBefore(Call& c, int k) {
    for (int j = 0; j < std::min(k, c.count()); ++j)
        if (c.isNull(j)) return true;
    return false;
}

void regexpLike(Call& c) {
    if (c.isNull(0) || c.isNull(1)) return c.resultNull();
    const QRegularExpressionMatch m = regexOf(c, 1, flagsAt(c, 2)).match(c.text(0));
    checkMatched(m.isValid());
    c.resultNumber(m.hasMatch() ? 1.0 : 0.0);
}

void regexpCount(Call& c) {
    if (anyNullBefore(c, 3)) return c.resultNull();
    const QRegularExpression& re = regexOf(c, 1, flagsAt(c, 3));
    c.resultNumber(double(matches(re, c.text(0), atLeast(c, 2, 1, 1), 0).size()));
}

// REGEXP_SUBSTR(s, pattern[, position[, occurrence[, flags[, subexpression]]]])
void regexpSubstr(Call& c) {
    if (anyNullBefore(c, 4) || (c.count() > 5 && c.isNull(5))) return c.resultNull();
    const QRegularExpression& re = regexOf(c, 1, flagsAt(c, 4));
    const qint64 occurrence = atLeast(c, 3, 1, 1);
    const qint64 group = atLeast(c, 5, 0, 0);
    if (group > 9) c.outOfRange(double(group));
    const auto found = matches(re, c.text(0), atLeast(c, 2, 1, 1), occurrence);
    if (qint64(found.size()) < occurrence || group > re.captureCount()) return c.resultNull();
    c.resultText(found.back().captured(int(group)));
}

// REGEXP_INSTR(s, pattern[, position[, occurrence[, after_end[, flags[, subexpression]]]]])
void regexpInstr(Call& c) {
    if (anyNullBefore(c, 5) || (c.count() > 6 && c.isNull(6))) return c.resultNull();
    const QRegularExpression& re = regexOf(c, 1, flagsAt(c, 5));
    const qint64 occurrence = atLeast(c, 3, 1, 1);
    const qint64 afterEnd = atLeast(c, 4, 0, 0);
    if (afterEnd > 1) c.outOfRange(double(afterEnd));
    const qint64 group = atLeast(c, 6, 0, 0);
    if (group > 9) c.outOfRange(double(group));
    const QString s = c.text(0);
    const auto found = matches(re, s, atLeast(c, 2, 1, 1), occurrence);
    if (qint64(found.size()) < occurrence || group > re.captureCount() || !found.back().hasCaptured(int(group)))
        return c.resultNumber(0.0);
    const auto& m = found.back();
    c.resultNumber(double(characterAt(s, afterEnd ? m.capturedEnd(int(group)) : m.capturedStart(int(group)))));
}

// The replacement text with \1..\9 taken from the match and \\ a backslash.
QString expandReplacement(const QString& replacement, const QRegularExpressionMatch& m) {
    QString out;
    for (int k = 0; k < replacement.size(); ++k) {
        if (replacement[k] == '\\' && k + 1 < replacement.size()) {
            const QChar next = replacement[k + 1];
            if (next.isDigit()) {
                out += m.captured(next.digitValue());
                ++k;
                continue;
            }
            if (next == '\\') {
                out += next;
                ++k;
                continue;
            }
        }
        out += replacement[k];
    }
    return out;
}

// REGEXP_REPLACE(s, pattern[, replacement[, position[, occurrence[, flags]]]]):
// occurrence 0 replaces every match; a NULL pattern leaves s as it is.
void regexpReplace(Call& c) {
    if (c.isNull(0)) return c.resultNull();
    if (c.isNull(1)) return c.passThrough(0);
    if ((c.count() > 3 && c.isNull(3)) || (c.count() > 4 && c.isNull(4))) return c.resultNull();
    const QRegularExpression& re = regexOf(c, 1, flagsAt(c, 5));
    const QString s = c.text(0), replacement = c.optionalText(2);
    const qint64 occurrence = atLeast(c, 4, 0, 0);
    const auto found = matches(re, s, atLeast(c, 3, 1, 1), occurrence);
    QString out;
    int copied = 0;
    for (size_t k = 0; k < found.size(); ++k) {
        if (occurrence != 0 && qint64(k) + 1 != occurrence) continue;
        const auto& m = found[k];
        out += s.mid(copied, m.capturedStart() - copied) + expandReplacement(replacement, m);
        copied = m.capturedEnd();
        // never more than a little past the longest text (UTF-16 counts a
        // character once or twice)
        if (out.size() > 2 * qsizetype(sql::kMaxTextCharacters)) checkTextLength(characterCount(out));
    }
    c.resultText(out + s.mid(copied));
}

// LIKE is case-sensitive in Oracle: % any run, _ one character, and an
// optional escape character that makes the next one literal. Matched by
// the greedy walk that remembers only the last %: on a mismatch it retries
// one character further from that %, so no pattern costs more than its
// length times the text's (no backtracking into earlier %s is ever needed,
// since a later % can absorb whatever an earlier one would have).
struct LikeToken {
    enum Kind { Literal, One, Any } kind;
    char32_t ch;
};

std::vector<LikeToken> likeTokens(const std::u32string& pattern, std::optional<char32_t> escape) {
    std::vector<LikeToken> tokens;
    for (size_t k = 0; k < pattern.size(); ++k) {
        const char32_t ch = pattern[k];
        if (escape && ch == *escape) {
            if (k + 1 >= pattern.size() ||
                (pattern[k + 1] != U'%' && pattern[k + 1] != U'_' && pattern[k + 1] != *escape))
                raise(Ora::EscapeCharacterMissing);
            tokens.push_back({LikeToken::Literal, pattern[++k]});
        } else if (ch == U'%') {
            if (tokens.empty() || tokens.back().kind != LikeToken::Any) tokens.push_back({LikeToken::Any, 0});
        } else {
            tokens.push_back({ch == U'_' ? LikeToken::One : LikeToken::Literal, ch});
        }
    }
    return tokens;
}

bool likeMatch(const std::u32string& s, const std::vector<LikeToken>& p) {
    size_t si = 0, pi = 0;
    size_t starPattern = std::u32string::npos, starText = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi].kind == LikeToken::Any) {
            starPattern = ++pi;
            starText = si;
        } else if (pi < p.size() && (p[pi].kind == LikeToken::One || p[pi].ch == s[si])) {
            ++pi;
            ++si;
        } else if (starPattern != std::u32string::npos) {
            pi = starPattern;
            si = ++starText;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi].kind == LikeToken::Any) ++pi;
    return pi == p.size();
}

void like(Call& c) {
    if (c.anyNull()) return c.resultNull();
    std::optional<char32_t> escape;
    if (c.count() > 2) {
        const std::u32string e = c.chars(2);
        if (e.size() != 1) raise(Ora::EscapeCharacterLength);
        escape = e[0];
    }
    c.resultNumber(likeMatch(c.chars(0), likeTokens(c.chars(1), escape)) ? 1.0 : 0.0);
}

// LISTAGG(value, separator) WITHIN GROUP (ORDER BY keys): the values of the
// group, NULLs left out, joined in the keys' order (NULL keys last
// ascending, first descending, as Oracle sorts).
struct ListaggKey {
    int kind = 0;  // 0 NULL, 1 number, 2 text
    double number = 0;
    QString text;
};

// A LISTAGG result longer than a VARCHAR2 holds is an error (ORA-01489) or,
// ON OVERFLOW TRUNCATE, cut after the last value that fits.
struct ListaggState {
    QString separator;
    sql::ListaggOverflow overflow = sql::ListaggOverflow::Error;
    QString indicator;
    QString directions;
    std::vector<std::pair<std::vector<ListaggKey>, QString>> items;
};

int compareKeys(const ListaggKey& a, const ListaggKey& b, bool descending) {
    if (a.kind == 0 || b.kind == 0) {
        if (a.kind == b.kind) return 0;
        const int nullLast = a.kind == 0 ? 1 : -1;
        return descending ? -nullLast : nullLast;
    }
    int c = 0;
    if (a.kind != b.kind) c = a.kind < b.kind ? -1 : 1;
    else if (a.kind == 1) c = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    else c = QString::compare(a.text, b.text) < 0 ? -1 : (a.text == b.text ? 0 : 1);
    return descending ? -c : c;
}

void listaggStep(sqlite3_context* ctx, int n, sqlite3_value** v) {
    auto** slot = static_cast<ListaggState**>(sqlite3_aggregate_context(ctx, sizeof(ListaggState*)));
    if (!slot) return sqlite3_result_error_nomem(ctx);
    Call call(ctx, n, v);
    try {
        if (!*slot) {
            *slot = new ListaggState;
            (*slot)->separator = call.optionalText(1);
            (*slot)->overflow = call.isNull(2) ? sql::ListaggOverflow::Error : sql::ListaggOverflow(call.integer(2));
            (*slot)->indicator = call.optionalText(3);
            (*slot)->directions = call.optionalText(4);
        }
        if (call.isNull(0)) return;
        std::vector<ListaggKey> keys;
        for (int k = 5; k < n; ++k) {
            ListaggKey key;
            if (call.isNull(k)) key.kind = 0;
            else if (call.type(k) == SQLITE_INTEGER || call.type(k) == SQLITE_FLOAT) {
                key.kind = 1;
                key.number = sqlite3_value_double(v[k]);
            } else {
                key.kind = 2;
                key.text = call.text(k);
            }
            keys.push_back(std::move(key));
        }
        (*slot)->items.emplace_back(std::move(keys), call.text(0));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// The values joined. Past the limit: nothing when overflowing is an error;
// else the values that fit, the separator, the indicator and, when counted,
// "(n)" for the n values left out.
std::optional<QByteArray> listaggText(const QStringList& values, const ListaggState& state) {
    const QByteArray all = values.join(state.separator).toUtf8();
    if (all.size() <= sql::kMaxVarchar2Bytes) return all;
    if (state.overflow == sql::ListaggOverflow::Error) return std::nullopt;
    const QByteArray separator = state.separator.toUtf8();
    auto tail = [&](qsizetype leftOut) {
        return state.indicator.toUtf8() + (state.overflow == sql::ListaggOverflow::TruncateWithCount
                                               ? "(" + QByteArray::number(leftOut) + ")"
                                               : QByteArray());
    };
    QByteArray kept;  // values[0, count) joined
    qsizetype count = 0;
    for (; count < values.size(); ++count) {
        const QByteArray longer = (count ? kept + separator : kept) + values[count].toUtf8();
        if (longer.size() + separator.size() + tail(values.size() - count - 1).size() > sql::kMaxVarchar2Bytes) break;
        kept = longer;
    }
    return (count ? kept + separator : QByteArray()) + tail(values.size() - count);
}

void listaggFinal(sqlite3_context* ctx) {
    auto** slot = static_cast<ListaggState**>(sqlite3_aggregate_context(ctx, 0));
    if (!slot || !*slot) return sqlite3_result_null(ctx);
    std::unique_ptr<ListaggState> state(*slot);
    *slot = nullptr;
    std::stable_sort(state->items.begin(), state->items.end(), [&](const auto& a, const auto& b) {
        for (size_t k = 0; k < a.first.size() && k < b.first.size(); ++k) {
            const bool desc = int(k) < state->directions.size() && state->directions[int(k)] == 'D';
            if (const int c = compareKeys(a.first[k], b.first[k], desc)) return c < 0;
        }
        return false;
    });
    QStringList values;
    for (const auto& item : state->items) values << item.second;
    const std::optional<QByteArray> text = listaggText(values, *state);
    if (!text) return sqlite3_result_error(ctx, oraMessage(Ora::ConcatenationTooLong).toUtf8().constData(), -1);
    const QByteArray& utf8 = *text;
    if (utf8.isEmpty()) return sqlite3_result_null(ctx);
    sqlite3_result_text(ctx, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

template <Body F>
void entry(sqlite3_context* ctx, int n, sqlite3_value** v) {
    Call call(ctx, n, v);
    try {
        F(call);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

template <Body F>
void placedEntry(sqlite3_context* ctx, int n, sqlite3_value** v) {
    Call call(ctx, n, v);
    call.takePlace();
    try {
        F(call);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, call.placed(e).toUtf8().constData(), -1);
    }
}

// Every function of ours, in the order of Runtime.
using sql::Failure;
using sql::Runtime;
using sql::RuntimeFunction;

template <Body F>
constexpr RuntimeFunction scalar(Runtime id, const char* name, int args, Failure failure, bool deterministic = true) {
    return {id, name, args, failure, deterministic, {.scalar = failure == Failure::Placed ? placedEntry<F> : entry<F>}};
}

// clang-format off
constexpr RuntimeFunction kRuntime[] = {
    scalar<toNumber>(Runtime::ToNumber, "ora_to_number", -1, Failure::Placed),
    scalar<toDate>(Runtime::ToDate, "ora_to_date", -1, Failure::Placed),
    scalar<charNumber>(Runtime::CharNumber, "ora_char_num", -1, Failure::Placed),
    scalar<charDate>(Runtime::CharDate, "ora_char_date", -1, Failure::Placed),
    scalar<charText>(Runtime::CharText, "ora_char_text", -1, Failure::Never),
    scalar<castNumber>(Runtime::CastNumber, "ora_cast_number", -1, Failure::Placed),
    scalar<castVarchar>(Runtime::CastVarchar, "ora_cast_varchar", -1, Failure::Placed),
    scalar<castChar>(Runtime::CastChar, "ora_cast_char", -1, Failure::Placed),
    {Runtime::Add, "ora_add", -1, Failure::Unplaced, true, {.scalar = addTerms}},
    {Runtime::Multiply, "ora_mul", -1, Failure::Unplaced, true, {.scalar = multiplyTerms}},
    scalar<divide>(Runtime::Divide, "ora_div", 2, Failure::Placed),
    scalar<modulo>(Runtime::Mod, "ora_mod", 2, Failure::Placed),
    scalar<truncNumber>(Runtime::TruncNumber, "ora_trunc_num", -1, Failure::Placed),
    scalar<roundNumber>(Runtime::RoundNumber, "ora_round_num", -1, Failure::Placed),
    scalar<floorNumber>(Runtime::Floor, "ora_floor", 1, Failure::Placed),
    scalar<ceilNumber>(Runtime::Ceil, "ora_ceil", 1, Failure::Placed),
    scalar<signNumber>(Runtime::Sign, "ora_sign", 1, Failure::Placed),
    scalar<power>(Runtime::Power, "ora_power", 2, Failure::Placed),
    scalar<squareRoot>(Runtime::Sqrt, "ora_sqrt", 1, Failure::Placed),
    scalar<exponential>(Runtime::Exp, "ora_exp", 1, Failure::Placed),
    scalar<naturalLog>(Runtime::Ln, "ora_ln", 1, Failure::Placed),
    scalar<logarithm>(Runtime::Log, "ora_log", 2, Failure::Placed),
    scalar<bitAnd>(Runtime::BitAnd, "ora_bitand", 2, Failure::Placed),
    scalar<truncDate>(Runtime::TruncDate, "ora_trunc_date", -1, Failure::Placed),
    scalar<roundDate>(Runtime::RoundDate, "ora_round_date", -1, Failure::Placed),
    scalar<addMonths>(Runtime::AddMonths, "ora_add_months", 2, Failure::Placed),
    scalar<lastDay>(Runtime::LastDay, "ora_last_day", 1, Failure::Placed),
    scalar<monthsBetween>(Runtime::MonthsBetween, "ora_months_between", 2, Failure::Placed),
    scalar<nextDay>(Runtime::NextDay, "ora_next_day", 2, Failure::Placed),
    scalar<extract>(Runtime::Extract, "ora_extract", 2, Failure::Placed),
    scalar<checkDate>(Runtime::CheckDate, "ora_check_date", 1, Failure::Placed),
    scalar<sysdate>(Runtime::Sysdate, "ora_sysdate", 0, Failure::Never),
    scalar<user>(Runtime::User, "ora_user", 0, Failure::Never),
    scalar<concat>(Runtime::Concat, "ora_concat", -1, Failure::Never),
    scalar<upper>(Runtime::Upper, "ora_upper", 1, Failure::Never),
    scalar<lower>(Runtime::Lower, "ora_lower", 1, Failure::Never),
    scalar<initcap>(Runtime::Initcap, "ora_initcap", 1, Failure::Never),
    scalar<substr>(Runtime::Substr, "ora_substr", -1, Failure::Placed),
    scalar<instr>(Runtime::Instr, "ora_instr", -1, Failure::Placed),
    scalar<length>(Runtime::Length, "ora_length", 1, Failure::Never),
    scalar<trim>(Runtime::Trim, "ora_trim", -1, Failure::Placed),
    scalar<trimLeading>(Runtime::TrimLeading, "ora_trim_leading", -1, Failure::Placed),
    scalar<trimTrailing>(Runtime::TrimTrailing, "ora_trim_trailing", -1, Failure::Placed),
    scalar<ltrim>(Runtime::Ltrim, "ora_ltrim", -1, Failure::Never),
    scalar<rtrim>(Runtime::Rtrim, "ora_rtrim", -1, Failure::Never),
    scalar<replace>(Runtime::Replace, "ora_replace", -1, Failure::Never),
    scalar<translate>(Runtime::Translate, "ora_translate", 3, Failure::Never),
    scalar<lpad>(Runtime::Lpad, "ora_lpad", -1, Failure::Placed),
    scalar<rpad>(Runtime::Rpad, "ora_rpad", -1, Failure::Placed),
    scalar<chr>(Runtime::Chr, "ora_chr", 1, Failure::Placed),
    scalar<ascii>(Runtime::Ascii, "ora_ascii", 1, Failure::Never),
    scalar<like>(Runtime::Like, "ora_like", -1, Failure::Placed),
    scalar<regexpLike>(Runtime::RegexpLike, "ora_regexp_like", -1, Failure::Placed),
    scalar<regexpCount>(Runtime::RegexpCount, "ora_regexp_count", -1, Failure::Placed),
    scalar<regexpSubstr>(Runtime::RegexpSubstr, "ora_regexp_substr", -1, Failure::Placed),
    scalar<regexpInstr>(Runtime::RegexpInstr, "ora_regexp_instr", -1, Failure::Placed),
    scalar<regexpReplace>(Runtime::RegexpReplace, "ora_regexp_replace", -1, Failure::Placed),
    scalar<nvl2>(Runtime::Nvl2, "ora_nvl2", 3, Failure::Never),
    scalar<connectByStep>(Runtime::ConnectByStep, "ora_connect_by_step", 4, Failure::Placed),
    scalar<connectByPath>(Runtime::ConnectByPath, "ora_connect_by_path", 3, Failure::Placed),
    {Runtime::Sum, "ora_sum", 1, Failure::Unplaced, true,
     {.step = sql::addToSum, .final = sql::sumResult, .value = sql::sumResult, .inverse = sql::takeFromSum}},
    {Runtime::Avg, "ora_avg", 1, Failure::Unplaced, true,
     {.step = sql::addToSum, .final = sql::averageResult, .value = sql::averageResult, .inverse = sql::takeFromSum}},
    {Runtime::Listagg, "ora_listagg", -1, Failure::Unplaced, false, {.step = listaggStep, .final = listaggFinal}},
    // (value, line, column): the place is the aggregate's own last arguments
    {Runtime::SingleRow, "ora_single_row", -1, Failure::Placed, false,
     {.step = sql::singleRowStep, .final = sql::singleRowFinal}},
    {Runtime::NthNonNull, "ora_nth_non_null", 3, Failure::Never, true,
     {.step = sql::keepRow, .final = sql::nthNonNullFinal, .value = sql::nthNonNullValue, .inverse = sql::dropRow}},
    {Runtime::Keep, "ora_keep", -1, Failure::Unplaced, true,
     {.step = sql::keepRow, .final = sql::keepFinal, .value = sql::keepValue, .inverse = sql::dropRow}},
};
// clang-format on

constexpr bool inRuntimeOrder() {
    int k = 0;
    for (const RuntimeFunction& f : kRuntime)
        if (f.id != Runtime(k++)) return false;
    return k == sql::kRuntimeFunctionCount;
}
static_assert(inRuntimeOrder(), "kRuntime holds every Runtime function once, in the enumeration's order");

}  // namespace

namespace sql {

const RuntimeFunction& runtimeFunction(Runtime id) { return kRuntime[int(id)]; }

const char* EngineFunction::name() const { return isOurs_ ? runtimeFunction(ours_).name : own_; }

bool EngineFunction::namesPlace() const { return isOurs_ && runtimeFunction(ours_).failure == Failure::Placed; }

}  // namespace sql

void registerRuntimeFunctions(sqlite3* db, const RuntimeContext* ctx) {
    for (const RuntimeFunction& f : kRuntime) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        const int args = f.failure == Failure::Placed ? -1 : f.args;
        const sql::Callbacks& c = f.callbacks;
        createSqliteFunction(db, f.name, args, flags, const_cast<RuntimeContext*>(ctx), c.scalar, c.step, c.final,
                             c.value, c.inverse);
    }
    sql::registerColumnChecks(db);
}

}  // namespace alvor::oradb
