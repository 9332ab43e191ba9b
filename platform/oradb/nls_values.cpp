// Reading dates and numbers written under the session's NLS settings.
#include "nls_values.h"

#include <QDate>
#include <QTime>
#include <cmath>

#include "platform/data/decimal_digits.h"
#include "platform/data/format_settings.h"
#include "sql/format_models.h"

namespace alvor::oradb {

std::optional<double> parseNlsDate(const QString& input, const NlsSettings& nls) {
    // As Oracle reads text for a date under the session's format, and also
    // with a time of day after it.
    for (const QString& model : {nls.dateFormat, nls.dateFormat + " HH24:MI:SS"}) {
        try {
            return sql::textToDate(input, model, nls);
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

std::optional<double> parseNlsNumber(const QString& input, const NlsSettings& nls) {
    return alvor::data::readDecimalNumber(input, nls.decimalChar);
}

// The figure the data layer keeps of a value, written with every digit it has.
QString formatPlainNumber(double value, QChar decimalChar) {
    if (!std::isfinite(value)) return value != value ? "NaN" : (value > 0 ? "~" : "-~");
    constexpr int kShortestDigits = 17;  // all a double needs to read back as itself
    return alvor::data::decimalDigits(alvor::data::withoutBinaryNoise(value), kShortestDigits).plainText(decimalChar);
}

}  // namespace alvor::oradb
