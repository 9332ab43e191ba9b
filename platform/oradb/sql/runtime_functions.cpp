// The SQLite functions that translated statements call: Oracle's conversions
// under the session's NLS settings, text functions that know accented letters
// and turn '' into NULL, exact division, case-sensitive LIKE, date arithmetic
// and the session's SYSDATE and USER. Failures report the ORA text through
// sqlite3_result_error so the connection can raise it as OraError.
#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <sqlite3.h>

#include "format_models.h"
#include "translator.h"

namespace alvor::oradb {
namespace {

class Call {
public:
    Call(sqlite3_context* c, int n, sqlite3_value** v) : c_(c), n_(n), v_(v) {}

    const RuntimeContext& context() const { return *static_cast<const RuntimeContext*>(sqlite3_user_data(c_)); }
    const NlsSettings& nls() const { return context().nls; }
    int count() const { return n_; }
    bool isNull(int k) const { return k >= n_ || sqlite3_value_type(v_[k]) == SQLITE_NULL; }
    bool anyNull() const
    {
        for (int k = 0; k < n_; ++k)
            if (isNull(k)) return true;
        return false;
    }
    int type(int k) const { return sqlite3_value_type(v_[k]); }

    // Text of an argument; numbers as Oracle writes them.
    QString text(int k) const
    {
        if (isNull(k)) return QString();
        if (type(k) == SQLITE_INTEGER || type(k) == SQLITE_FLOAT)
            return sql::numberToText(sqlite3_value_double(v_[k]), nls());
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v_[k])), sqlite3_value_bytes(v_[k]));
    }
    // An argument as a number; text converts under NLS (ORA-01722).
    double number(int k) const
    {
        if (type(k) == SQLITE_INTEGER || type(k) == SQLITE_FLOAT)
            return sqlite3_value_double(v_[k]);
        const sql::NumberValue n = sql::textToNumber(text(k), QString(), nls());
        return std::holds_alternative<qint64>(n) ? double(std::get<qint64>(n)) : std::get<double>(n);
    }
    int integer(int k) const { return int(std::trunc(number(k))); }
    // An argument as a date; text converts under NLS_DATE_FORMAT.
    double date(int k) const
    {
        if (type(k) == SQLITE_INTEGER || type(k) == SQLITE_FLOAT)
            return sqlite3_value_double(v_[k]);
        return sql::textToDate(text(k), QString(), nls());
    }
    qint64 int64(int k) const { return sqlite3_value_int64(v_[k]); }
    std::string_view utf8(int k) const
    {
        return {reinterpret_cast<const char*>(sqlite3_value_text(v_[k])), size_t(sqlite3_value_bytes(v_[k]))};
    }
    QString optionalText(int k) const { return k < n_ && !isNull(k) ? text(k) : QString(); }

    void resultNull() { sqlite3_result_null(c_); }
    // Oracle has no empty string: '' is NULL.
    void resultText(const QString& s)
    {
        if (s.isEmpty()) { sqlite3_result_null(c_); return; }
        const QByteArray utf8 = s.toUtf8();
        sqlite3_result_text(c_, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    }
    void resultUtf8(const std::string& s)
    {
        if (s.empty()) { sqlite3_result_null(c_); return; }
        sqlite3_result_text(c_, s.data(), int(s.size()), SQLITE_TRANSIENT);
    }
    void resultNumber(double d)
    {
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
            sqlite3_result_int64(c_, sqlite3_int64(d));
        else
            sqlite3_result_double(c_, d);
    }
    void resultNumber(const sql::NumberValue& n)
    {
        if (std::holds_alternative<qint64>(n)) sqlite3_result_int64(c_, std::get<qint64>(n));
        else sqlite3_result_double(c_, std::get<double>(n));
    }
    void resultDate(double serial) { sqlite3_result_double(c_, serial); }
    void passThrough(int k) { sqlite3_result_value(c_, v_[k]); }

private:
    sqlite3_context* c_;
    int n_;
    sqlite3_value** v_;
};

using Body = void (*)(Call&);

// ---- conversions ----

void toNumber(Call& c)
{
    if (c.isNull(0)) return c.resultNull();
    if (c.type(0) == SQLITE_INTEGER || c.type(0) == SQLITE_FLOAT) return c.passThrough(0);
    c.resultNumber(sql::textToNumber(c.text(0), c.optionalText(1), c.nls()));
}

void toDate(Call& c)
{
    if (c.isNull(0)) return c.resultNull();
    if (c.type(0) == SQLITE_INTEGER || c.type(0) == SQLITE_FLOAT) return c.passThrough(0);
    c.resultDate(sql::textToDate(c.text(0), c.optionalText(1), c.nls()));
}

void charNumber(Call& c)
{
    if (c.isNull(0)) return c.resultNull();
    c.resultText(sql::numberToText(c.number(0), c.optionalText(1), c.nls()));
}

void charDate(Call& c)
{
    if (c.isNull(0)) return c.resultNull();
    c.resultText(sql::dateToText(c.date(0), c.optionalText(1), c.nls()));
}

void charText(Call& c)
{
    if (c.isNull(0)) return c.resultNull();
    c.resultText(c.text(0));
}

// ---- arithmetic ----

// Oracle's '/' is exact: 7/2 is 3.5, never SQLite's integer 3.
void divide(Call& c)
{
    if (c.anyNull()) return c.resultNull();
    const double divisor = c.number(1);
    if (divisor == 0)
        raise(Ora::DivisorIsZero);
    c.resultNumber(c.number(0) / divisor);
}

void modulo(Call& c)
{
    if (c.anyNull()) return c.resultNull();
    const double m = c.number(0), n = c.number(1);
    c.resultNumber(n == 0 ? m : m - n * std::trunc(m / n));
}

void truncNumber(Call& c)
{
    if (c.isNull(0) || (c.count() > 1 && c.isNull(1))) return c.resultNull();
    c.resultNumber(sql::truncDecimal(c.number(0), c.count() > 1 ? c.integer(1) : 0));
}

void roundNumber(Call& c)
{
    if (c.isNull(0) || (c.count() > 1 && c.isNull(1))) return c.resultNull();
    c.resultNumber(sql::roundDecimal(c.number(0), c.count() > 1 ? c.integer(1) : 0));
}

void floorNumber(Call& c) { if (c.isNull(0)) return c.resultNull(); c.resultNumber(std::floor(c.number(0))); }
void ceilNumber(Call& c) { if (c.isNull(0)) return c.resultNull(); c.resultNumber(std::ceil(c.number(0))); }
void signNumber(Call& c) { if (c.isNull(0)) return c.resultNull(); const double x = c.number(0); c.resultNumber(double((x > 0) - (x < 0))); }
void power(Call& c) { if (c.anyNull()) return c.resultNull(); c.resultNumber(std::pow(c.number(0), c.number(1))); }

// ---- dates ----

// TRUNC(date): the day, time of day cut off (computed on the serial itself,
// as it runs for every row of a period filter).
void truncDate(Call& c)
{
    if (c.isNull(0)) return c.resultNull();
    if (c.count() < 2 || c.isNull(1)) {
        const double ms = std::round(c.date(0) * 86400000.0);
        return c.resultNumber(std::floor(ms / 86400000.0));
    }
    c.resultDate(sql::truncDate(c.date(0), c.optionalText(1)));
}

void roundDate(Call& c)
{
    if (c.isNull(0)) return c.resultNull();
    c.resultDate(sql::roundDate(c.date(0), c.optionalText(1)));
}

void addMonths(Call& c)
{
    if (c.anyNull()) return c.resultNull();
    const double serial = c.date(0);
    const sql::DateParts p = sql::partsFromSerial(serial);
    const QDate from(p.year, p.month, p.day);
    QDate to = from.addMonths(c.integer(1));
    if (from.day() == from.daysInMonth())  // the last day stays the last day
        to = QDate(to.year(), to.month(), to.daysInMonth());
    c.resultDate(sql::serialFromParts(to.year(), to.month(), to.day()) + (serial - std::floor(serial)));
}

void lastDay(Call& c)
{
    if (c.isNull(0)) return c.resultNull();
    const double serial = c.date(0);
    const sql::DateParts p = sql::partsFromSerial(serial);
    c.resultDate(sql::serialFromParts(p.year, p.month, QDate(p.year, p.month, 1).daysInMonth()) + (serial - std::floor(serial)));
}

void monthsBetween(Call& c)
{
    if (c.anyNull()) return c.resultNull();
    const sql::DateParts a = sql::partsFromSerial(c.date(0)), b = sql::partsFromSerial(c.date(1));
    const int months = (a.year - b.year) * 12 + (a.month - b.month);
    const bool bothLast = a.day == QDate(a.year, a.month, 1).daysInMonth() && b.day == QDate(b.year, b.month, 1).daysInMonth();
    if (a.day == b.day || bothLast)
        return c.resultNumber(double(months));
    const double seconds = (a.day - b.day) * 86400.0 + (a.hour - b.hour) * 3600.0 + (a.minute - b.minute) * 60.0 + (a.second - b.second);
    c.resultNumber(months + seconds / (31 * 86400.0));
}

// SYSDATE: the server clock (this machine's, moved by the configured
// offset), in whole seconds as Oracle's DATE keeps it.
void sysdate(Call& c)
{
    const QDateTime now = QDateTime::currentDateTime().addMSecs(qint64(std::llround(c.context().clockOffsetSeconds * 1000)));
    const QDate d = now.date();
    const QTime t = now.time();
    c.resultDate(sql::serialFromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()));
}

void user(Call& c) { c.resultText(c.context().user); }

// ---- text ----

// || skips NULLs: 'A' || NULL is 'A'; only an all-NULL result is NULL.
// Text arguments are copied as UTF-8 bytes (the common case, row by row);
// numbers are written as Oracle writes them.
void concat(Call& c)
{
    std::string out;
    for (int k = 0; k < c.count(); ++k) {
        if (c.isNull(k))
            continue;
        if (c.type(k) == SQLITE_TEXT || c.type(k) == SQLITE_BLOB)
            out.append(c.utf8(k));
        else if (c.type(k) == SQLITE_INTEGER)
            out.append(std::to_string(c.int64(k)));
        else
            out.append(c.text(k).toStdString());
    }
    c.resultUtf8(out);
}

void upper(Call& c) { if (c.isNull(0)) return c.resultNull(); c.resultText(c.text(0).toUpper()); }
void lower(Call& c) { if (c.isNull(0)) return c.resultNull(); c.resultText(c.text(0).toLower()); }

void initcap(Call& c)
{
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

// SUBSTR(s, position[, length]): position 0 counts as 1, negative counts
// from the end; a length below 1 gives NULL.
void substr(Call& c)
{
    if (c.anyNull()) return c.resultNull();
    const QString s = c.text(0);
    int pos = c.integer(1);
    if (pos == 0) pos = 1;
    if (pos < 0) pos = s.size() + pos + 1;
    if (pos < 1 || pos > s.size()) return c.resultNull();
    if (c.count() > 2) {
        const double len = std::trunc(c.number(2));
        if (len < 1) return c.resultNull();
        return c.resultText(s.mid(pos - 1, int(std::min<double>(len, s.size()))));
    }
    c.resultText(s.mid(pos - 1));
}

void instr(Call& c)
{
    if (c.anyNull()) return c.resultNull();
    const QString s = c.text(0), needle = c.text(1);
    int start = c.count() > 2 ? c.integer(2) : 1;
    int occurrence = c.count() > 3 ? c.integer(3) : 1;
    if (start == 0 || occurrence < 1) return c.resultNumber(0.0);
    int found = -1;
    if (start > 0) {
        int from = start - 1;
        for (int k = 0; k < occurrence; ++k) {
            found = s.indexOf(needle, from);
            if (found < 0) break;
            from = found + 1;
        }
    } else {
        int from = s.size() + start;
        for (int k = 0; k < occurrence; ++k) {
            found = s.lastIndexOf(needle, from);
            if (found < 0) break;
            from = found - 1;
            if (from < 0 && k + 1 < occurrence) { found = -1; break; }
        }
    }
    c.resultNumber(double(found + 1));
}

void length(Call& c) { if (c.isNull(0)) return c.resultNull(); c.resultNumber(double(c.text(0).size())); }

QString trimSet(Call& c) { return c.count() > 1 ? c.text(1) : QString(" "); }

void ltrim(Call& c)
{
    if (c.anyNull()) return c.resultNull();
    const QString s = c.text(0), set = trimSet(c);
    int k = 0;
    while (k < s.size() && set.contains(s[k])) ++k;
    c.resultText(s.mid(k));
}

void rtrim(Call& c)
{
    if (c.anyNull()) return c.resultNull();
    const QString s = c.text(0), set = trimSet(c);
    int k = s.size();
    while (k > 0 && set.contains(s[k - 1])) --k;
    c.resultText(s.left(k));
}

void trim(Call& c)
{
    if (c.isNull(0)) return c.resultNull();
    const QString s = c.text(0);
    int from = 0, to = s.size();
    while (from < to && s[from] == ' ') ++from;
    while (to > from && s[to - 1] == ' ') --to;
    c.resultText(s.mid(from, to - from));
}

void replace(Call& c)
{
    if (c.isNull(0)) return c.resultNull();
    QString s = c.text(0);
    if (c.isNull(1)) return c.resultText(s);
    c.resultText(s.replace(c.text(1), c.optionalText(2)));
}

void pad(Call& c, bool left)
{
    if (c.isNull(0) || c.isNull(1) || (c.count() > 2 && c.isNull(2))) return c.resultNull();
    const QString s = c.text(0);
    const int width = c.integer(1);
    const QString fill = c.count() > 2 ? c.text(2) : QString(" ");
    if (width <= 0) return c.resultNull();
    if (s.size() >= width) return c.resultText(s.left(width));
    QString padding;
    while (padding.size() < width - s.size()) padding += fill;
    padding.truncate(width - s.size());
    c.resultText(left ? padding + s : s + padding);
}
void lpad(Call& c) { pad(c, true); }
void rpad(Call& c) { pad(c, false); }

void nvl2(Call& c) { c.isNull(0) ? (c.isNull(2) ? c.resultNull() : c.passThrough(2)) : (c.isNull(1) ? c.resultNull() : c.passThrough(1)); }

// LIKE is case-sensitive in Oracle: % any run, _ one character, and an
// optional escape character that makes the next one literal.
bool likeMatch(const QString& s, int si, const QString& p, int pi, QChar escape)
{
    while (pi < p.size()) {
        QChar pc = p[pi];
        if (!escape.isNull() && pc == escape) {
            if (pi + 1 >= p.size())
                raise(Ora::EscapeCharacterMissing);
            if (si >= s.size() || s[si] != p[pi + 1]) return false;
            ++si;
            pi += 2;
            continue;
        }
        if (pc == '%') {
            while (pi < p.size() && p[pi] == '%') ++pi;
            if (pi == p.size()) return true;
            for (int k = si; k <= s.size(); ++k)
                if (likeMatch(s, k, p, pi, escape)) return true;
            return false;
        }
        if (si >= s.size()) return false;
        if (pc != '_' && pc != s[si]) return false;
        ++si;
        ++pi;
    }
    return si == s.size();
}

void like(Call& c)
{
    if (c.anyNull()) return c.resultNull();
    QChar escape;
    if (c.count() > 2) {
        const QString e = c.text(2);
        if (e.size() != 1) raise(Ora::EscapeCharacterLength);
        escape = e[0];
    }
    c.resultNumber(likeMatch(c.text(0), 0, c.text(1), 0, escape) ? 1.0 : 0.0);
}

// LISTAGG(value, separator) WITHIN GROUP (ORDER BY keys): the values of the
// group, NULLs left out, joined in the keys' order (NULL keys last
// ascending, first descending, as Oracle sorts).
struct ListaggKey {
    int kind = 0;  // 0 NULL, 1 number, 2 text
    double number = 0;
    QString text;
};

// Oracle's longest VARCHAR2, in bytes: a longer LISTAGG result is an error
// (ORA-01489) or, ON OVERFLOW TRUNCATE, cut after the last value that fits.
constexpr int kMaxListaggBytes = 4000;

struct ListaggState {
    QString separator;
    int overflow = 0;  // 0 error, 1 truncate, 2 truncate and count the values left out
    QString indicator;
    QString directions;
    std::vector<std::pair<std::vector<ListaggKey>, QString>> items;
};

int compareKeys(const ListaggKey& a, const ListaggKey& b, bool descending)
{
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

void listaggStep(sqlite3_context* ctx, int n, sqlite3_value** v)
{
    auto** slot = static_cast<ListaggState**>(sqlite3_aggregate_context(ctx, sizeof(ListaggState*)));
    if (!slot) return sqlite3_result_error_nomem(ctx);
    Call call(ctx, n, v);
    try {
        if (!*slot) {
            *slot = new ListaggState;
            (*slot)->separator = call.optionalText(1);
            (*slot)->overflow = call.isNull(2) ? 0 : call.integer(2);
            (*slot)->indicator = call.optionalText(3);
            (*slot)->directions = call.optionalText(4);
        }
        if (call.isNull(0)) return;
        std::vector<ListaggKey> keys;
        for (int k = 5; k < n; ++k) {
            ListaggKey key;
            if (call.isNull(k)) key.kind = 0;
            else if (call.type(k) == SQLITE_INTEGER || call.type(k) == SQLITE_FLOAT) { key.kind = 1; key.number = sqlite3_value_double(v[k]); }
            else { key.kind = 2; key.text = call.text(k); }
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
std::optional<QByteArray> listaggText(const QStringList& values, const ListaggState& state)
{
    const QByteArray all = values.join(state.separator).toUtf8();
    if (all.size() <= kMaxListaggBytes) return all;
    if (state.overflow == 0) return std::nullopt;
    const QByteArray separator = state.separator.toUtf8();
    auto tail = [&](qsizetype leftOut) {
        return state.indicator.toUtf8() + (state.overflow == 2 ? "(" + QByteArray::number(leftOut) + ")" : QByteArray());
    };
    QByteArray kept;  // values[0, count) joined
    qsizetype count = 0;
    for (; count < values.size(); ++count) {
        const QByteArray longer = (count ? kept + separator : kept) + values[count].toUtf8();
        if (longer.size() + separator.size() + tail(values.size() - count - 1).size() > kMaxListaggBytes) break;
        kept = longer;
    }
    return (count ? kept + separator : QByteArray()) + tail(values.size() - count);
}

void listaggFinal(sqlite3_context* ctx)
{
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
void entry(sqlite3_context* ctx, int n, sqlite3_value** v)
{
    Call call(ctx, n, v);
    try {
        F(call);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

struct Registration {
    const char* name;
    int args;  // -1: any number
    bool deterministic;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
};

const Registration kFunctions[] = {
    {"ora_to_number", -1, true, entry<toNumber>},
    {"ora_to_date", -1, true, entry<toDate>},
    {"ora_char_num", -1, true, entry<charNumber>},
    {"ora_char_date", -1, true, entry<charDate>},
    {"ora_char_text", -1, true, entry<charText>},
    {"ora_div", 2, true, entry<divide>},
    {"ora_mod", 2, true, entry<modulo>},
    {"ora_trunc_num", -1, true, entry<truncNumber>},
    {"ora_round_num", -1, true, entry<roundNumber>},
    {"ora_floor", 1, true, entry<floorNumber>},
    {"ora_ceil", 1, true, entry<ceilNumber>},
    {"ora_sign", 1, true, entry<signNumber>},
    {"ora_power", 2, true, entry<power>},
    {"ora_trunc_date", -1, true, entry<truncDate>},
    {"ora_round_date", -1, true, entry<roundDate>},
    {"ora_add_months", 2, true, entry<addMonths>},
    {"ora_last_day", 1, true, entry<lastDay>},
    {"ora_months_between", 2, true, entry<monthsBetween>},
    // Constant within one execution of a statement, as Oracle keeps them:
    // SQLite evaluates a deterministic function without arguments once per run.
    {"ora_sysdate", 0, true, entry<sysdate>},
    {"ora_user", 0, true, entry<user>},
    {"ora_concat", -1, true, entry<concat>},
    {"ora_upper", 1, true, entry<upper>},
    {"ora_lower", 1, true, entry<lower>},
    {"ora_initcap", 1, true, entry<initcap>},
    {"ora_substr", -1, true, entry<substr>},
    {"ora_instr", -1, true, entry<instr>},
    {"ora_length", 1, true, entry<length>},
    {"ora_trim", 1, true, entry<trim>},
    {"ora_ltrim", -1, true, entry<ltrim>},
    {"ora_rtrim", -1, true, entry<rtrim>},
    {"ora_replace", -1, true, entry<replace>},
    {"ora_lpad", -1, true, entry<lpad>},
    {"ora_rpad", -1, true, entry<rpad>},
    {"ora_nvl2", 3, true, entry<nvl2>},
    {"ora_like", -1, true, entry<like>},
};

}  // namespace

void registerRuntimeFunctions(sqlite3* db, const RuntimeContext* ctx)
{
    for (const Registration& r : kFunctions) {
        const int flags = SQLITE_UTF8 | (r.deterministic ? SQLITE_DETERMINISTIC : 0);
        createSqliteFunction(db, r.name, r.args, flags, const_cast<RuntimeContext*>(ctx), r.fn);
    }
    createSqliteFunction(db, "ora_listagg", -1, SQLITE_UTF8, const_cast<RuntimeContext*>(ctx), nullptr, listaggStep, listaggFinal);
}

}  // namespace alvor::oradb
