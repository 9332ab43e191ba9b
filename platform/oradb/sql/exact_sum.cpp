// Exact decimal sums (see exact_sum.h).
#include "exact_sum.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace alvor::oradb::sql {
namespace {

// Oracle's NUMBER holds 38 significant digits; so does a 128-bit integer.
constexpr int kMaxScale = 38;

// Here `scale` counts digits after the point (coefficient / 10^scale), the opposite sign of an
// exponent.
struct Decimal {
    __int128 coefficient = 0;
    int scale = 0;
};

// Multiplies one digit at a time; on false, `value` may be partly scaled, and callers then mark
// the sum inexact.
bool scaleUp(__int128& value, int digits) {
    for (int k = 0; k < digits; ++k)
        if (__builtin_mul_overflow(value, __int128(10), &value)) return false;
    return true;
}

// The shortest decimal that reads back as `value` ("0.1", "1e-05",
// "1.2345e+20"), as coefficient and scale; false when it needs more than
// 38 digits either side of the point.
bool shortestDecimal(double value, Decimal& out) {
    if (!std::isfinite(value)) return false;
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) ++p;
    __int128 coefficient = 0;
    int fractionDigits = 0;
    bool afterPoint = false;
    for (; p < written.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        coefficient = coefficient * 10 + (*p - '0');  // at most 17 digits
        if (afterPoint) ++fractionDigits;
    }
    const int exponent = p < written.ptr ? std::atoi(p + 1) : 0;
    // For example, "1.2345e+20" gives 12345 with 4 fraction digits, so scale is -16 and the
    // coefficient is scaled up by 10^16 to scale 0. "1e-05" gives 1 at scale 5.
    int scale = fractionDigits - exponent;
    if (scale < 0) {
        if (!scaleUp(coefficient, -scale)) return false;
        scale = 0;
    }
    if (scale > kMaxScale) return false;
    out.coefficient = negative ? -coefficient : coefficient;
    out.scale = scale;
    return true;
}

std::string digitsOf(__int128 magnitude) {
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    return digits;
}

__int128 magnitudeOf(__int128 value) { return value < 0 ? -value : value; }

}  // namespace

// count and the long double shadow `binary` are updated on every call, so they stay correct after
// the decimal sum is given up.
void ExactSum::addWhole(__int128 term) {
    ++count;
    binary += (long double)term;
    if (inexact) return;
    if (!scaleUp(term, scale) || __builtin_add_overflow(coefficient, term, &coefficient)) inexact = true;
}

void ExactSum::add(qint64 value) { addWhole(value); }

void ExactSum::add(double value) {
    ++count;
    binary += value;
    if (inexact) return;
    Decimal term;
    if (!shortestDecimal(value, term)) {
        inexact = true;
        return;
    }
    // The coarser side is scaled up. For example, 5 at scale 0 plus 0.25 becomes 500 + 25 = 525 at
    // scale 2.
    if (term.scale > scale) {
        if (!scaleUp(coefficient, term.scale - scale)) {
            inexact = true;
            return;
        }
        scale = term.scale;
    } else if (!scaleUp(term.coefficient, scale - term.scale)) {
        inexact = true;
        return;
    }
    if (__builtin_add_overflow(coefficient, term.coefficient, &coefficient)) inexact = true;
}

// A window frame that moves on takes back what it added.
void ExactSum::remove(qint64 value) {
    addWhole(-__int128(value));
    // The added term raised count by one, so subtracting 2 leaves it one lower than before.
    count -= 2;
}

void ExactSum::remove(double value) {
    add(-value);
    count -= 2;
}

bool ExactSum::isWholeNumber() const {
    if (inexact) return false;
    __int128 whole = coefficient;
    for (int k = 0; k < scale; ++k) {
        if (whole % 10 != 0) return false;
        whole /= 10;
    }
    // The sum is whole only when every digit below the point is zero and the integer part fits 64
    // bits.
    return whole >= std::numeric_limits<qint64>::min() && whole <= std::numeric_limits<qint64>::max();
}

qint64 ExactSum::wholeNumber() const {
    __int128 whole = coefficient;
    for (int k = 0; k < scale; ++k) whole /= 10;
    return qint64(whole);
}

std::string ExactSum::toText() const {
    if (inexact) {
        char text[64];
        const auto written = std::to_chars(text, text + sizeof text, double(binary));
        return std::string(text, written.ptr);
    }
    std::string digits = digitsOf(magnitudeOf(coefficient));
    if (scale > 0) {
        // Zeros are padded so at least one digit precedes the point: 5 at scale 2 becomes "005",
        // then "0.05". A zero sum ends up as "0".
        if (int(digits.size()) <= scale) digits.insert(0, std::string(scale - digits.size() + 1, '0'));
        digits.insert(digits.size() - scale, ".");
        while (digits.back() == '0') digits.pop_back();
        if (digits.back() == '.') digits.pop_back();
    }
    return (coefficient < 0 ? "-" : "") + digits;
}

double ExactSum::toDouble() const {
    if (inexact) return double(binary);
    // Parses the exact decimal text, so the double comes from the figure and not from the running
    // binary sum.
    return std::strtod(toText().c_str(), nullptr);
}

// sum / count as a decimal with 25 digits after the quotient's integer
// part, read once into a double: correctly rounded whatever the sum.
double ExactSum::average() const {
    if (count == 0) return 0;
    if (inexact) return double(binary / count);
    const __int128 magnitude = magnitudeOf(coefficient);
    std::string text = (coefficient < 0 ? "-" : "") + digitsOf(magnitude / count) + ".";
    __int128 remainder = magnitude % count;
    // Long division yields 25 quotient digits. For example, 10 at scale 1 over count 3 gives
    // "3.333...e-1".
    for (int k = 0; k < 25; ++k) {
        remainder *= 10;
        text += char('0' + int(remainder / count));
        remainder %= count;
    }
    text += "e-" + std::to_string(scale);
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace alvor::oradb::sql
