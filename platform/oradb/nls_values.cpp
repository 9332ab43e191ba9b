// Reading dates and numbers written under the session's NLS settings.
#include "nls_values.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <cmath>

#include "../data/datetime.h"

namespace alvor::oradb {

namespace {

// Reads up to `maxDigits` digits at `pos`; -1 when there is none.
int readDigits(const QString& text, qsizetype& pos, int maxDigits) {
    int value = 0, count = 0;
    while (pos < text.size() && count < maxDigits && text[pos].isDigit()) {
        value = value * 10 + text[pos].digitValue();
        ++pos;
        ++count;
    }
    return count == 0 ? -1 : value;
}

}  // namespace

std::optional<double> parseNlsDate(const QString& input, const NlsSettings& nls) {
    const QString text = input.trimmed();
    const QString format = nls.dateFormat.toUpper() + " HH24:MI:SS";
    int year = -1, month = -1, day = -1, hour = 0, minute = 0, second = 0;
    qsizetype pos = 0, f = 0;
    while (f < format.size()) {
        if (pos >= text.size()) {
            // The date may end before its time-of-day part.
            if ((format.mid(f).startsWith(" HH24") || format.mid(f).startsWith(":SS")) && day > 0) break;
            return std::nullopt;
        }
        auto token = [&](const char* name) {
            if (format.mid(f).startsWith(QLatin1String(name))) {
                f += qstrlen(name);
                return true;
            }
            return false;
        };
        int read = 0;
        if (token("YYYY")) read = year = readDigits(text, pos, 4);
        else if (token("RR") || token("YY")) {
            read = readDigits(text, pos, 2);
            year = read < 50 ? 2000 + read : 1900 + read;
        } else if (token("MM")) read = month = readDigits(text, pos, 2);
        else if (token("DD")) read = day = readDigits(text, pos, 2);
        else if (token("HH24") || token("HH")) read = hour = readDigits(text, pos, 2);
        else if (token("MI")) read = minute = readDigits(text, pos, 2);
        else if (token("SS")) read = second = readDigits(text, pos, 2);
        else {
            // A separator in the format matches any one non-digit, as Oracle is lenient with them.
            if (text[pos].isDigit()) return std::nullopt;
            ++f;
            ++pos;
            continue;
        }
        if (read < 0) return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return alvor::data::DateTime::fromParts(year, month, day, hour, minute, second).days;
}

std::optional<double> parseNlsNumber(const QString& input, const NlsSettings& nls) {
    QString text = input.trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (nls.decimalChar != '.') {
        if (text.contains('.')) return std::nullopt;
        text.replace(nls.decimalChar, '.');
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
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
