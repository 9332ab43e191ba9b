// Decimal arithmetic on the engine's numbers (see exact_arithmetic.h).
#include "exact_arithmetic.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace alvor::oradb::sql {
namespace {

// coefficient × 10^exponent
struct Decimal {
    // Signed; `trimmed` makes a zero always {0, 0}, and `to38Digits` brings the magnitude below
    // 10^38, though a raw sum or product may exceed that until it is passed through it.
    __int128 coefficient = 0;
    int exponent = 0;
};

constexpr int kMaxDigits = 38;  // Oracle's NUMBER

// Only called with n up to 38 here: 10^38 still fits a signed 128-bit integer, whose limit is
// about 1.7 × 10^38.
constexpr __int128 power10(int n) {
    __int128 p = 1;
    for (int k = 0; k < n; ++k) p *= 10;
    return p;
}
constexpr __int128 kLimit = power10(kMaxDigits);         // 10^38: one digit too many
constexpr __int128 kHeadroom = power10(kMaxDigits - 1);  // a sum of two below it still fits
// Two coefficients below 10^19 multiply to less than 10^38, which fits 128 bits.
constexpr __int128 kPower19 = power10(19);

__int128 magnitude(__int128 v) { return v < 0 ? -v : v; }

// value / 10^digits rounded half away from zero.
__int128 dropDigits(__int128 value, int digits) {
    if (digits <= 0) return value;
    // Every 128-bit value is below 10^39 / 2, so dropping more than 38 digits always rounds to 0;
    // this also keeps power10 within range.
    if (digits > kMaxDigits) return 0;
    const __int128 divisor = power10(digits);
    // Division truncates toward zero and the remainder takes the sign of `value`. For example, -15
    // with one digit dropped gives q = -1 and r = -5, and 2 × 5 ≥ 10, so the result is -2.
    const __int128 q = value / divisor, r = value % divisor;
    if (magnitude(r) * 2 >= divisor) return value < 0 ? q - 1 : q + 1;
    return q;
}

// Moves trailing zeros into the exponent without changing the figure (1200 × 10^0 becomes 12 ×
// 10^2). The loop runs on 64-bit values when the coefficient fits them.
Decimal trimmed(Decimal d) {
    if (d.coefficient == 0) return {};
    if (d.coefficient >= std::numeric_limits<qint64>::min() && d.coefficient <= std::numeric_limits<qint64>::max()) {
        qint64 c = qint64(d.coefficient);
        while (c % 10 == 0) {
            c /= 10;
            ++d.exponent;
        }
        d.coefficient = c;
        return d;
    }
    while (d.coefficient % 10 == 0) {
        d.coefficient /= 10;
        ++d.exponent;
    }
    return d;
}

// At most 38 significant digits, the last rounded half away from zero.
Decimal to38Digits(Decimal d) {
    // Drops one digit per pass, rounding each time and raising the exponent, until the magnitude
    // is below 10^38.
    while (magnitude(d.coefficient) >= kLimit) {
        d.coefficient = dropDigits(d.coefficient, 1);
        ++d.exponent;
    }
    return d;
}

// The figure a number stands for: an integer as it is, a double as its
// shortest decimal. False for NaN and infinities.
bool decimalOf(const EngineNumber& n, Decimal& out) {
    // The integer is taken with exponent 0.
    if (n.isInteger) {
        out = {n.integer, 0};
        return true;
    }
    const double v = n.real;
    if (!std::isfinite(v)) return false;
    if (v == std::trunc(v) && std::fabs(v) < 9007199254740992.0) {  // below 2^53 a whole double is its own figure
        out = {__int128(qint64(v)), 0};
        return true;
    }
    // Most figures have few decimals (amounts of cents): the first scale
    // whose whole number reads back as the value is its shortest decimal.
    constexpr double kScales[] = {1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    // For example, 0.1 × 10 rounds to 1, and 1 / 10 reads back as 0.1, giving {1, -1}. For 2.5 the
    // first scale gives 25, which becomes {25, -1}.
    for (int places = 1; places <= 6; ++places) {
        const double scaled = std::nearbyint(v * kScales[places - 1]);
        if (std::fabs(scaled) >= 4503599627370496.0) break;  // 2^52: whole numbers beyond lose exactness
        // The division is correctly rounded, so equality means `scaled` × 10^-places is the
        // decimal nearest to v at this scale.
        if (scaled / kScales[places - 1] == v) {
            out = {__int128(qint64(scaled)), -places};
            return true;
        }
    }
    char text[64];
    // Scientific format without a precision gives the shortest text that reads back as v.
    const auto written = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific);
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) ++p;
    __int128 coefficient = 0;
    int fractionDigits = 0;
    bool afterPoint = false;
    // For example, "-1.25e-07" gives coefficient 125 with 2 fraction digits and exponent -7, which
    // becomes {-125, -9}.
    for (; p < written.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        coefficient = coefficient * 10 + (*p - '0');  // at most 17 digits
        if (afterPoint) ++fractionDigits;
    }
    int exponent = 0;
    if (p < written.ptr) {
        const char* e = p + 1;
        // from_chars for integers does not accept a leading '+', so it is skipped.
        if (*e == '+') ++e;
        std::from_chars(e, written.ptr, exponent);
    }
    out = {negative ? -coefficient : coefficient, exponent - fractionDigits};
    return true;
}

// Expects a non-negative value; zero gives "0".
std::string digitsOf(__int128 m) {
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(m % 10)));
        m /= 10;
    } while (m != 0);
    return digits;
}

// The number nearest to the figure: an integer when it is whole and fits
// 64 bits, else the nearest double.
EngineNumber numberOf(Decimal d) {
    // Trailing zeros are trimmed after capping the digits, so the integer test below sees the
    // smallest coefficient.
    d = trimmed(to38Digits(d));
    if (d.coefficient == 0) return EngineNumber::of(qint64(0));
    // For example, {25, 2} gives 2500 as an integer. Both limits keep the product below 10^37
    // before the 64-bit range check.
    if (d.exponent >= 0 && d.exponent <= 18 && magnitude(d.coefficient) < kPower19) {
        const __int128 whole = d.coefficient * power10(d.exponent);  // below 10^37
        if (whole >= std::numeric_limits<qint64>::min() && whole <= std::numeric_limits<qint64>::max())
            return EngineNumber::of(qint64(whole));
    }
    // Both exact as doubles: one IEEE operation rounds correctly.
    constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // For example, 0.1 + 0.2 arrives as {3, -1}: 3.0 / 10 is the double of 0.3.
    if (magnitude(d.coefficient) < (__int128(1) << 53) && d.exponent >= -22 && d.exponent <= 22) {
        const double c = double(d.coefficient);
        return EngineNumber::of(d.exponent < 0 ? c / kPowers[-d.exponent] : c * kPowers[d.exponent]);
    }
    // Otherwise the decimal text "digits e exponent" is read by from_chars. The sign is applied
    // after reading, since only the magnitude is written.
    const std::string text = digitsOf(magnitude(d.coefficient)) + 'e' + std::to_string(d.exponent);
    double value = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    // On a range error, from_chars leaves `value` untouched, so overflow and underflow are set
    // here.
    if (read.ec == std::errc::result_out_of_range)
        value = d.exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return EngineNumber::of(d.coefficient < 0 ? -value : value);
}

// Both figures on one exponent, as far as 38 digits allow; the digits of
// the smaller one beyond them are rounded off.
void align(Decimal& a, Decimal& b) {
    Decimal& high = a.exponent >= b.exponent ? a : b;
    Decimal& low = a.exponent >= b.exponent ? b : a;
    // Raising the high figure loses nothing; it stops short of 10^36. For example, a = {5, 3} and
    // b = {7, 0} become {5000, 0} and {7, 0}.
    while (high.exponent > low.exponent && magnitude(high.coefficient) < kHeadroom / 10) {
        high.coefficient *= 10;
        --high.exponent;
    }
    // A zero high figure takes the low exponent, so none of the low figure's digits are dropped.
    if (high.coefficient == 0) high.exponent = low.exponent;
    // Whatever gap remains is rounded off the low figure; a gap of more than 38 digits makes it 0.
    low.coefficient = dropDigits(low.coefficient, high.exponent - low.exponent);
    low.exponent = high.exponent;
    // A coefficient of up to 38 digits beside a small one: make room for the sum.
    while (magnitude(a.coefficient) >= kHeadroom || magnitude(b.coefficient) >= kHeadroom) {
        a.coefficient = dropDigits(a.coefficient, 1);
        b.coefficient = dropDigits(b.coefficient, 1);
        ++a.exponent;
        ++b.exponent;
    }
}

// Coefficients of at most 19 digits: a product of two fits 128 bits.
Decimal narrowedForProduct(Decimal d) {
    d = trimmed(d);
    while (magnitude(d.coefficient) >= kPower19) {
        d.coefficient = dropDigits(d.coefficient, 1);
        ++d.exponent;
    }
    return d;
}

}  // namespace

EngineNumber exactAdd(const EngineNumber& a, const EngineNumber& b) {
    if (a.isInteger && b.isInteger) {
        qint64 sum;
        // On overflow, the 128-bit sum is exact. numberOf returns an integer if it fits, else a
        // double: INT64_MAX + 1 becomes the double 2^63.
        if (!__builtin_add_overflow(a.integer, b.integer, &sum)) return EngineNumber::of(sum);
        return numberOf({__int128(a.integer) + b.integer, 0});
    }
    Decimal x, y;
    // NaN and infinities skip the decimal path and follow double arithmetic.
    if (!decimalOf(a, x) || !decimalOf(b, y)) return EngineNumber::of(a.toDouble() + b.toDouble());
    align(x, y);
    return numberOf({x.coefficient + y.coefficient, x.exponent});
}

EngineNumber exactSubtract(const EngineNumber& a, const EngineNumber& b) {
    if (a.isInteger && b.isInteger) {
        qint64 difference;
        if (!__builtin_sub_overflow(a.integer, b.integer, &difference)) return EngineNumber::of(difference);
        return numberOf({__int128(a.integer) - b.integer, 0});
    }
    Decimal x, y;
    if (!decimalOf(a, x) || !decimalOf(b, y)) return EngineNumber::of(a.toDouble() - b.toDouble());
    align(x, y);
    return numberOf({x.coefficient - y.coefficient, x.exponent});
}

EngineNumber exactMultiply(const EngineNumber& a, const EngineNumber& b) {
    if (a.isInteger && b.isInteger) {
        qint64 product;
        if (!__builtin_mul_overflow(a.integer, b.integer, &product)) return EngineNumber::of(product);
        // Two 64-bit factors always fit in 128 bits.
        return numberOf({__int128(a.integer) * b.integer, 0});
    }
    Decimal x, y;
    if (!decimalOf(a, x) || !decimalOf(b, y)) return EngineNumber::of(a.toDouble() * b.toDouble());
    // Narrowing both to 19 digits keeps their product below 10^38.
    x = narrowedForProduct(x);
    y = narrowedForProduct(y);
    return numberOf({x.coefficient * y.coefficient, x.exponent + y.exponent});
}

EngineNumber exactDivide(const EngineNumber& a, const EngineNumber& b) {
    // The b != -1 test comes first, since INT64_MIN % -1 and INT64_MIN / -1 overflow. Only exact
    // integer quotients stay integers.
    if (a.isInteger && b.isInteger && b.integer != -1 && a.integer % b.integer == 0)
        return EngineNumber::of(a.integer / b.integer);
    Decimal x, y;
    if (!decimalOf(a, x) || !decimalOf(b, y)) return EngineNumber::of(a.toDouble() / b.toDouble());
    y = narrowedForProduct(y);
    x = trimmed(x);
    // The dividend widened to 37 digits gives a quotient of 18 or more.
    while (x.coefficient != 0 && magnitude(x.coefficient) < kHeadroom) {
        x.coefficient *= 10;
        --x.exponent;
    }
    // For example, 1 / 3 has x = 10^37 × 10^-37 and y = 3. The quotient is 37 threes with
    // remainder 1, which is not rounded up, and the result is the double nearest 0.333...
    __int128 quotient = x.coefficient / y.coefficient;
    const __int128 remainder = x.coefficient % y.coefficient;
    // Half away from zero: the quotient moves one step further in its own sign's direction.
    if (magnitude(remainder) * 2 >= magnitude(y.coefficient))
        quotient += (x.coefficient < 0) == (y.coefficient < 0) ? 1 : -1;
    return numberOf({quotient, x.exponent - y.exponent});
}

namespace {

// A whole double (a NUMBER column holding 250, a zero from NVL) takes the
// integer path.
EngineNumber wholeAsInteger(const EngineNumber& n) {
    // Below 2^53, a whole double converts to qint64 exactly.
    if (!n.isInteger && n.real == std::trunc(n.real) && std::fabs(n.real) < 9007199254740992.0)
        return EngineNumber::of(qint64(n.real));
    return n;
}

}  // namespace

DecimalChain::DecimalChain(const EngineNumber& first) : whole_(wholeAsInteger(first)) {
    // Any double as the first value, even a whole one, starts the chain in decimal mode.
    if (!first.isInteger) toDecimal();
}

// The running whole value becomes the decimal figure. A NaN or infinity instead switches the chain
// to double arithmetic for good.
void DecimalChain::toDecimal() {
    decimal_ = true;
    Decimal d;
    if (!decimalOf(whole_, d)) {
        failed_ = true;
        binary_ = whole_.toDouble();
        return;
    }
    coefficient_ = d.coefficient;
    exponent_ = d.exponent;
}

void DecimalChain::add(const EngineNumber& given) {
    const EngineNumber term = wholeAsInteger(given);
    // Besides being a no-op, a zero term avoids align's headroom loop, which would round a running
    // coefficient of 10^37 or more.
    if (term.isInteger && term.integer == 0) return;
    if (!decimal_ && term.isInteger) {
        qint64 sum;
        // On overflow, the sum is discarded and the step is redone in decimal from the unchanged
        // whole_.
        if (!__builtin_add_overflow(whole_.integer, term.integer, &sum)) {
            whole_.integer = sum;
            return;
        }
    }
    if (!decimal_) toDecimal();
    Decimal t;
    if (failed_ || !decimalOf(term, t)) {
        // The decimal figure so far becomes its nearest double, and every later step stays binary.
        binary_ = (failed_ ? binary_ : numberOf({coefficient_, exponent_}).toDouble()) + term.toDouble();
        failed_ = true;
        return;
    }
    Decimal sum{coefficient_, exponent_};
    align(sum, t);
    // For example, 250 then + 0.25 gives {25000, -2} + {25, -2} = {25025, -2}. The result is
    // capped at 38 digits, but trailing zeros are not trimmed until result().
    sum = to38Digits({sum.coefficient + t.coefficient, sum.exponent});
    coefficient_ = sum.coefficient;
    exponent_ = sum.exponent;
}

void DecimalChain::subtract(const EngineNumber& term) {
    if (!term.isInteger) return add(EngineNumber::of(-term.real));
    // INT64_MIN has no 64-bit negation, so it goes straight to decimal as a 128-bit negative term.
    if (term.integer != std::numeric_limits<qint64>::min()) return add(EngineNumber::of(-term.integer));
    if (!decimal_) toDecimal();
    if (failed_) {
        binary_ -= term.toDouble();
        return;
    }
    Decimal sum{coefficient_, exponent_}, t{-__int128(term.integer), 0};
    align(sum, t);
    sum = to38Digits({sum.coefficient + t.coefficient, sum.exponent});
    coefficient_ = sum.coefficient;
    exponent_ = sum.exponent;
}

void DecimalChain::multiply(const EngineNumber& given) {
    const EngineNumber factor = wholeAsInteger(given);
    if (!decimal_ && factor.isInteger) {
        qint64 product;
        if (!__builtin_mul_overflow(whole_.integer, factor.integer, &product)) {
            whole_.integer = product;
            return;
        }
    }
    if (!decimal_) toDecimal();
    Decimal f;
    if (failed_ || !decimalOf(factor, f)) {
        binary_ = (failed_ ? binary_ : numberOf({coefficient_, exponent_}).toDouble()) * factor.toDouble();
        failed_ = true;
        return;
    }
    // Both are narrowed to 19 digits so the product fits before it is capped at 38.
    const Decimal x = narrowedForProduct({coefficient_, exponent_}), y = narrowedForProduct(f);
    const Decimal product = to38Digits({x.coefficient * y.coefficient, x.exponent + y.exponent});
    coefficient_ = product.coefficient;
    exponent_ = product.exponent;
}

// The mode is checked in order: still whole, then failed, then decimal through numberOf.
EngineNumber DecimalChain::result() const {
    if (!decimal_) return whole_;
    if (failed_) return EngineNumber::of(binary_);
    return numberOf({coefficient_, exponent_});
}

EngineNumber exactModulo(const EngineNumber& m, const EngineNumber& n) {
    if (m.isInteger && n.isInteger) {
        // n = -1 is answered directly because INT64_MIN % -1 overflows. C++ % takes the dividend's
        // sign, as MOD does: MOD(-7, 3) is -1.
        if (n.integer == 0) return m;
        if (n.integer == -1) return EngineNumber::of(qint64(0));
        return EngineNumber::of(m.integer % n.integer);
    }
    Decimal x, y;
    const double md = m.toDouble(), nd = n.toDouble();
    if (!decimalOf(m, x) || !decimalOf(n, y)) return EngineNumber::of(nd == 0 ? md : std::fmod(md, nd));
    if (y.coefficient == 0) return m;
    x = trimmed(x);
    y = trimmed(y);
    // Exactly on one exponent, or the binary remainder when 38 digits cannot hold both.
    const int exponent = std::min(x.exponent, y.exponent);
    const int shiftX = x.exponent - exponent, shiftY = y.exponent - exponent;
    if (shiftX > kMaxDigits || shiftY > kMaxDigits) return EngineNumber::of(std::fmod(md, nd));
    __int128 cx, cy;
    if (__builtin_mul_overflow(x.coefficient, power10(shiftX), &cx) ||
        __builtin_mul_overflow(y.coefficient, power10(shiftY), &cy))
        return EngineNumber::of(std::fmod(md, nd));
    return numberOf({cx % cy, exponent});
}

}  // namespace alvor::oradb::sql
