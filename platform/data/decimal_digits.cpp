// Decimal figures of binary numbers and their rounding (see decimal_digits.h).
#include "platform/data/decimal_digits.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace alvor::data {
namespace {

// Keeps the first `keep` significant digits of `value`, rounding the rest
// half away from zero or dropping them.
enum class Cut { RoundHalfAway, Truncate };

DecimalDigits keepDigits(DecimalDigits value, qint64 keep, Cut cut) {
    if (keep >= value.digits.size()) return value;
    if (keep < 0) return {};
    const bool roundUp = cut == Cut::RoundHalfAway && value.digits[keep] >= QChar('5');
    QString digits = value.digits.left(keep);
    if (roundUp) {
        qsizetype i = digits.size() - 1;
        while (i >= 0 && digits[i] == QChar('9')) digits[i--] = QChar('0');
        if (i >= 0) {
            digits[i] = QChar(digits[i].unicode() + 1);
        } else {
            digits.prepend('1');
            ++value.pointPos;
        }
    }
    while (digits.endsWith('0')) digits.chop(1);
    if (digits.isEmpty()) return {};
    value.digits = digits;
    return value;
}

// `text` is the shortest scientific form of |value|: d.ddde±x.
DecimalDigits fromScientific(std::string_view text, bool negative, int significant) {
    const std::size_t ePos = text.find('e');
    std::string_view exponentText = text.substr(ePos + 1);
    if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    DecimalDigits figure;
    figure.negative = negative;
    // The mantissa's digits without its point and trailing zeros, made into
    // text once.
    char digits[64];
    qsizetype count = 0;
    for (std::size_t i = 0; i < ePos && count < qsizetype(sizeof digits); ++i)
        if (text[i] != '.') digits[count++] = text[i];
    while (count > 0 && digits[count - 1] == '0') --count;
    figure.digits = QString::fromLatin1(digits, count);
    figure.pointPos = exponent + 1;
    return keepDigits(figure, significant, Cut::RoundHalfAway);
}

template <typename Real>
DecimalDigits figureOf(Real value, int significant) {
    if (!std::isfinite(value) || value == 0) return {};
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    return fromScientific(std::string_view(buffer, std::size_t(written.ptr - buffer)), value < 0, significant);
}

}  // namespace

QString DecimalDigits::integerDigits() const {
    if (pointPos <= 0) return {};
    return digits.left(pointPos).leftJustified(pointPos, '0');
}

QString DecimalDigits::fractionDigits() const {
    if (pointPos >= digits.size()) return {};
    if (pointPos >= 0) return digits.mid(pointPos);
    return QString(-pointPos, '0') + digits;
}

QString DecimalDigits::plainText(QChar decimalSeparator) const {
    const QString integer = integerDigits();
    const QString fraction = fractionDigits();
    return (negative ? "-" : "") + (integer.isEmpty() ? QString("0") : integer) +
           (fraction.isEmpty() ? QString() : decimalSeparator + fraction);
}

double DecimalDigits::toDouble() const {
    if (isZero()) return 0.0;
    const std::string text = digits.toStdString() + 'e' + std::to_string(pointPos - digits.size());
    double magnitude = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // A figure rounded up past the largest double still means that double.
    if (read.ec == std::errc::result_out_of_range) magnitude = pointPos > 0 ? std::numeric_limits<double>::max() : 0.0;
    return negative ? -magnitude : magnitude;
}

DecimalDigits decimalDigits(double value, int significant) { return figureOf(value, significant); }

DecimalDigits decimalDigits(long double value, int significant) {
    // A value a double holds exactly came from one (a field, a sum of
    // fields) and means the double's shortest decimal: 2.675 read from a
    // table is the figure 2.675, not 2.67499999999999982236...
    const bool fitsDouble = std::fabs(value) <= std::numeric_limits<double>::max();
    if (fitsDouble && static_cast<long double>(static_cast<double>(value)) == value)
        return figureOf(static_cast<double>(value), significant);
    return figureOf(value, significant);
}

DecimalDigits roundedToPlaces(const DecimalDigits& value, int places) {
    return keepDigits(value, qint64(value.pointPos) + places, Cut::RoundHalfAway);
}

DecimalDigits truncatedToPlaces(const DecimalDigits& value, int places) {
    return keepDigits(value, qint64(value.pointPos) + places, Cut::Truncate);
}

}  // namespace alvor::data
