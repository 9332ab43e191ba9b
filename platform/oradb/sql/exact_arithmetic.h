// Arithmetic on numbers as decimals. A stored number is a double; the
// figure it stands for is its shortest decimal (0.1 is 1/10, not
// 0.1000000000000000055...). + - * / and MOD work on those figures exactly,
// keep at most 38 significant digits as Oracle's NUMBER does, and give back
// the double nearest to the exact result, so 0.1 + 0.2 is the double of 0.3
// and compares equal to it. Whole numbers that fit 64 bits stay integers.
// Comparisons need nothing of their own: the shortest decimal of a double
// grows with it, so doubles that stand for decimals compare as the decimals.
#pragma once

#include <QtGlobal>

namespace alvor::oradb::sql {

// A number as the engine holds it: an integer or a double.
struct EngineNumber {
    bool isInteger = true;
    qint64 integer = 0;
    double real = 0;

    static EngineNumber of(qint64 v) { return {true, v, 0}; }
    static EngineNumber of(double v) { return {false, 0, v}; }
    double toDouble() const { return isInteger ? double(integer) : real; }
};

EngineNumber exactAdd(const EngineNumber& a, const EngineNumber& b);
EngineNumber exactSubtract(const EngineNumber& a, const EngineNumber& b);
EngineNumber exactMultiply(const EngineNumber& a, const EngineNumber& b);
// The divisor is not zero (the caller raises ORA-01476).
EngineNumber exactDivide(const EngineNumber& a, const EngineNumber& b);
// Oracle's MOD: m − n × TRUNC(m / n), the sign of m; m itself when n is 0.
EngineNumber exactModulo(const EngineNumber& m, const EngineNumber& n);

// A chain a ± b ± ... or a × b × ... taken from left to right; the figures
// in between keep their 38 digits (9223372036854775807 + 0.5 −
// 9223372036854775807 is 0.5), and whole numbers stay on 64-bit integers
// while they fit.
class DecimalChain {
public:
    explicit DecimalChain(const EngineNumber& first);
    void add(const EngineNumber& term);
    void subtract(const EngineNumber& term);
    void multiply(const EngineNumber& factor);
    EngineNumber result() const;

private:
    void toDecimal();
    EngineNumber whole_;    // while every step stayed whole
    bool decimal_ = false;  // else coefficient_ × 10^exponent_
    bool failed_ = false;   // a NaN or infinity took part: binary from then on
    double binary_ = 0;
    __int128 coefficient_ = 0;
    int exponent_ = 0;
};

}  // namespace alvor::oradb::sql
