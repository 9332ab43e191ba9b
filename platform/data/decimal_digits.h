// The one place where a binary number becomes decimal digits: the figure a
// double was meant to have, and its rounding to decimal places. Number texts
// of the data layer, the embedded database's conversions and ROUND/TRUNC,
// the workbook's cell values and the number entry box all read their digits
// here, so a value prints, rounds and compares alike everywhere.
#pragma once

#include <QString>

namespace alvor::data {

// A decimal figure: (negative ? -1 : 1) × 0.digits × 10^pointPos.
struct DecimalDigits {
    bool negative = false;  // never set on zero
    QString digits;         // significant digits, no leading or trailing zeros; empty for zero
    int pointPos = 0;       // digits before the decimal point (may be <= 0 or > digits.size())

    bool isZero() const { return digits.isEmpty(); }
    // The digits before the point ("" below one) and after it ("" for a
    // whole figure), without sign.
    QString integerDigits() const;
    QString fractionDigits() const;
    // The figure written out: sign, the integer digits ("0" below one) and
    // the fraction, when there is one, after `decimalSeparator`.
    QString plainText(QChar decimalSeparator) const;
    // The nearest double, with the figure's sign.
    double toDouble() const;
};

// What a double holds with certainty: beyond 15 significant digits lies the
// residue of binary arithmetic (0.1 + 0.2 is 0.30000000000000004).
constexpr int kDoubleSignificantDigits = 15;

// The figure `value` was meant to have: the shortest decimal that reads back
// as `value`, rounded half away from zero to `significant` digits. 2.675
// (2.67499999... in binary) is the figure 2.675, 0.1 + 0.2 is 0.3. Zero for
// zero, NaN and infinities, which callers write in their own way.
DecimalDigits decimalDigits(double value, int significant = kDoubleSignificantDigits);
// The same for extended precision; a value that a double holds exactly
// starts from that double's shortest decimal.
DecimalDigits decimalDigits(long double value, int significant);

// The figure rounded half away from zero (2.5 gives 3, -2.5 gives -3), or
// truncated toward zero, to `places` decimal places; negative places round
// to tens, hundreds and so on. A figure that becomes zero loses its sign.
DecimalDigits roundedToPlaces(const DecimalDigits& value, int places);
DecimalDigits truncatedToPlaces(const DecimalDigits& value, int places);

}  // namespace alvor::data
