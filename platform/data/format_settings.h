// Process-wide format settings of the platform: short date format and the
// decimal and thousands separators, with the conversions that follow them.
// Portuguese (Brazil) by default: "dd/mm/yyyy", ',' and '.'.
#pragma once

#include <QString>
#include <optional>

#include "datetime.h"

namespace alvor::data {

struct FormatSettings {
    QString shortDateFormat = "dd/mm/yyyy";  // platform pattern letters: d m y h n s
    QString longTimeFormat = "hh:nn:ss";
    QChar decimalSeparator = ',';
    QChar thousandSeparator = '.';

    static FormatSettings& process();  // the one process-wide instance
};

// Formats a value with the platform's float format strings: up to three
// sections separated by ';' (positive;negative;zero), '0' and '#' digit
// placeholders, ',' anywhere in the integer part to group thousands, '.' for
// the decimal point, literal text otherwise. Rounds half away from zero on the
// decimal value (2.675 with "0.00" gives "2,68"); a value that rounds to zero
// never prints with a minus sign. Separators come from `settings`.
QString formatFloat(const QString& format, double value, const FormatSettings& settings = FormatSettings::process());

// A run of integer digits with `separator` between the thousands.
QString groupThousands(const QString& digits, QChar separator);

// Plain decimal text with the process decimal separator and at most 15
// significant digits, as the platform writes a double (0.1 + 0.2 gives "0,3",
// never binary noise); an exponent only below 0.0001 or from 1E15 up.
QString floatToStr(double value, const FormatSettings& settings = FormatSettings::process());
// Reads a number written with the process decimal separator (blanks around it
// allowed); nullopt when the text is not a number.
std::optional<double> strToFloat(const QString& text, const FormatSettings& settings = FormatSettings::process());
// The value a figure was meant to have: the fewest decimals (at most ten)
// that give it back to within one part in 10^13, so the residue of binary
// arithmetic (8.54000000000087 for 8.54) never reaches a file as a figure.
double withoutBinaryNoise(double value);
// The one reader of numbers written as text, for the data layer and the
// embedded database alike: an optional sign, digits with at most one
// `decimalSeparator`, an optional exponent, blanks around. No group
// separators, no "nan" or "inf", nothing else.
std::optional<double> readDecimalNumber(const QString& text, QChar decimalSeparator);

// Date (and, when it holds one, the time) in the short date format.
QString dateToStr(DateTime value, const FormatSettings& settings = FormatSettings::process());
QString dateTimeToStr(DateTime value, const FormatSettings& settings = FormatSettings::process());
std::optional<DateTime> strToDate(const QString& text, const FormatSettings& settings = FormatSettings::process());

}  // namespace alvor::data
