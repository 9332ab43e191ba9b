// Reading dates and numbers written under the session's NLS settings.
#include "nls_values.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <cmath>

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

// Beyond ten decimals a business figure is only the residue of binary
// arithmetic (0.3 - 0.1 - 0.2), so it prints as zero.
constexpr int kMaxDecimals = 10;
// A difference this small relative to the value is binary noise (a window
// sum of cents drifting in its fifteenth digit), never a figure.
constexpr double kNoise = 1e-13;

QString formatPlainNumber(double value, QChar decimalChar) {
    if (!std::isfinite(value)) return value != value ? "NaN" : (value > 0 ? "~" : "-~");
    // The fewest decimals that give the value back up to the noise.
    const double tolerance = kNoise * std::max(1.0, std::fabs(value));
    QString text;
    for (int decimals = 0; decimals <= kMaxDecimals; ++decimals) {
        text = QString::number(value, 'f', decimals);
        if (std::fabs(text.toDouble() - value) <= tolerance) break;
    }
    if (text.contains('.')) {
        while (text.endsWith('0')) text.chop(1);
        if (text.endsWith('.')) text.chop(1);
    }
    if (text == "-0") text = "0";
    if (decimalChar != '.') text.replace('.', decimalChar);
    return text;
}

}  // namespace alvor::oradb
