// Text to value under a session's NLS settings, for values that reach the
// embedded database as text where it expects a date or a number (a bound
// parameter declared as a date but set as text, a package argument).
#pragma once

#include <QString>
#include <optional>

#include "sql/session_settings.h"

namespace alvor::oradb {

// Reads `text` with the session's date format (DD, MM, YYYY, YY, RR, HH24,
// HH, MI, SS and separators), a time of day after the date being optional.
// Returns the platform's serial days, or nullopt when the text does not match.
std::optional<double> parseNlsDate(const QString& text, const NlsSettings& nls);

// Reads a plain number written with the session's decimal character (blanks
// around it allowed, no group separators); nullopt when it is no number.
std::optional<double> parseNlsNumber(const QString& text, const NlsSettings& nls);

// A number as plain decimal text with the fewest decimals (at most ten)
// that give the value back to within one part in 10^13, cents first, so
// binary noise never shows and a large amount keeps its cents: 0.1 + 0.2
// gives "0.3", 0.3 - 0.1 - 0.2 gives "0", a sum of cents off in its
// fifteenth digit prints as the cents. No exponent, no group
// separators, no trailing zeros, never "-0".
QString formatPlainNumber(double value, QChar decimalChar = '.');

}  // namespace alvor::oradb
