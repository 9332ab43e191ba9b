// Number and date texts under the process format settings: the platform's
// float format strings, plain float text, and short dates.
#include "platform/data/format_settings.h"

#include "platform/data/decimal_digits.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace alvor::data {

FormatSettings& FormatSettings::process() {
    static FormatSettings settings;
    return settings;
}

QString groupThousands(const QString& digits, QChar separator) {
    QString result;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) result += separator;
        result += digits[i];
    }
    return result;
}

namespace {

// ---------------------------------------------------------------------------
// One section of a float format string, e.g. "R$ #,0.00".

struct Section {
    QString prefix;  // literal text before the first placeholder
    QString suffix;  // literal text after the last placeholder
    int minIntegerDigits = 0;
    bool grouping = false;
    bool hasPoint = false;
    int minDecimals = 0;  // '0' placeholders after the point
    int maxDecimals = 0;  // all placeholders after the point
    bool hasPlaceholders = false;
};

Section parseSection(const QString& text) {
    Section section;
    bool afterPoint = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        QString literal;
        if (c == '"' || c == '\'') {
            const int close = text.indexOf(c, i + 1);
            const int end = close < 0 ? text.size() : close;
            literal = text.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == '0' || c == '#') {
            section.hasPlaceholders = true;
            if (afterPoint) {
                ++section.maxDecimals;
                if (c == '0') section.minDecimals = section.maxDecimals;
            } else if (c == '0') {
                ++section.minIntegerDigits;
            }
            continue;
        } else if (c == '.') {
            if (!section.hasPoint) section.hasPoint = afterPoint = true;
            section.hasPlaceholders = true;
            continue;
        } else if (c == ',') {
            if (!afterPoint) section.grouping = true;
            section.hasPlaceholders = true;
            continue;
        } else {
            literal = c;
        }
        (section.hasPlaceholders ? section.suffix : section.prefix) += literal;
    }
    return section;
}

QString renderSection(const Section& section, const DecimalDigits& value, const FormatSettings& settings) {
    if (!section.hasPlaceholders) return section.prefix;
    // The integer digits (the figure's, zeros up to its point, leading zeros
    // up to the section's minimum) and the fraction's, written straight into
    // the result: a report formats every figure of every line.
    const qsizetype digitCount = value.digits.size();
    const QChar* digits = value.digits.constData();
    const qsizetype integerCount = std::max<qsizetype>(value.pointPos, 0);
    const qsizetype shownInteger = std::max<qsizetype>(integerCount, section.minIntegerDigits);
    const qsizetype fractionStart = value.pointPos;  // index in digits of the first fraction digit
    const qsizetype fractionCount = fractionStart >= digitCount ? 0 : digitCount - fractionStart;
    const qsizetype shownFraction = std::max<qsizetype>(fractionCount, section.minDecimals);

    QString result;
    result.reserve(section.prefix.size() + shownInteger + shownInteger / 3 + 1 + shownFraction + section.suffix.size());
    result += section.prefix;
    const auto integerDigit = [&](qsizetype i) {  // i-th shown integer digit, from the left
        const qsizetype fromPoint = shownInteger - i;  // 1 for the units
        const qsizetype index = value.pointPos - fromPoint;
        return index >= 0 && index < digitCount ? digits[index] : QChar('0');
    };
    for (qsizetype i = 0; i < shownInteger; ++i) {
        if (section.grouping && i > 0 && (shownInteger - i) % 3 == 0) result += settings.thousandSeparator;
        result += integerDigit(i);
    }
    if (shownFraction > 0) {
        result += settings.decimalSeparator;
        for (qsizetype i = 0; i < shownFraction; ++i) {
            const qsizetype index = fractionStart + i;
            result += index >= 0 && index < digitCount ? digits[index] : QChar('0');
        }
    }
    result += section.suffix;
    return result;
}

QStringList splitSections(const QString& format) {
    QStringList sections{QString()};
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.append(QString());
            continue;
        }
        sections.last() += c;
    }
    return sections;
}

}  // namespace

namespace {

// A format string parsed into its sections, once: a report prints the same
// few formats for every figure of every line.
struct ParsedFormat {
    QString text;
    Section positive;
    std::optional<Section> negative;
    std::optional<Section> zero;
};

ParsedFormat parseFormat(const QString& format) {
    const QStringList sections = splitSections(format);
    ParsedFormat parsed{format, parseSection(sections[0]), std::nullopt, std::nullopt};
    if (sections.size() > 1 && !sections[1].isEmpty()) parsed.negative = parseSection(sections[1]);
    if (sections.size() > 2 && !sections[2].isEmpty()) parsed.zero = parseSection(sections[2]);
    return parsed;
}

const ParsedFormat& parsedFormat(const QString& format) {
    // The last few formats of this thread, the latest used first.
    constexpr std::size_t kKept = 8;
    thread_local std::vector<ParsedFormat> known;
    for (std::size_t i = 0; i < known.size(); ++i) {
        if (known[i].text != format) continue;
        if (i > 0) std::swap(known[i], known[i - 1]);
        return known[i > 0 ? i - 1 : 0];
    }
    if (known.size() >= kKept) known.pop_back();
    known.push_back(parseFormat(format));
    return known.back();
}

}  // namespace

QString formatFloat(const QString& format, double value, const FormatSettings& settings) {
    if (format.isEmpty()) return floatToStr(value, settings);
    if (!std::isfinite(value)) return floatToStr(value, settings);
    const ParsedFormat& parsed = parsedFormat(format);

    // The negative section, when there is one, shows the absolute value with
    // its own sign text; otherwise a minus goes before the positive section.
    const bool negative = value < 0;
    const Section& chosen = negative && parsed.negative ? *parsed.negative : parsed.positive;
    const DecimalDigits rounded = roundedToPlaces(decimalDigits(value), chosen.maxDecimals);

    if (rounded.isZero()) {
        // A value that rounds to zero is zero: the zero section, or the
        // positive one without a minus sign.
        if (parsed.zero) return renderSection(*parsed.zero, {}, settings);
        return renderSection(parsed.positive, {}, settings);
    }
    const QString text = renderSection(chosen, rounded, settings);
    return negative && !parsed.negative ? "-" + text : text;
}

QString floatToStr(double value, const FormatSettings& settings) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    const DecimalDigits decimal = decimalDigits(value);
    if (decimal.isZero()) return "0";
    const QString sign = decimal.negative ? "-" : "";
    // Ordinary magnitudes in plain decimals; others with an exponent.
    if (decimal.pointPos > 15 || decimal.pointPos < -3) {
        QString mantissa = decimal.digits.left(1);
        if (decimal.digits.size() > 1) mantissa += settings.decimalSeparator + decimal.digits.mid(1);
        return sign + mantissa + "E" + QString::number(decimal.pointPos - 1);
    }
    return decimal.plainText(settings.decimalSeparator);
}

double withoutBinaryNoise(double value) {
    if (!std::isfinite(value)) return value;
    const double tolerance = 1e-13 * std::max(1.0, std::fabs(value));
    // Cents below a billion, without building the decimal figure: value*100
    // is then within a hundredth of its whole number n, so n is the figure
    // rounded to two places and n/100 (one correctly rounded division) the
    // double nearest to it; whatever is not within the tolerance of it takes
    // the general path below, which would refuse it too.
    if (std::fabs(value) < 1e9) {
        const double cents = std::round(value * 100) / 100;
        if (std::fabs(cents - value) <= tolerance) return cents == 0 ? 0.0 : cents;  // never -0
    }
    const DecimalDigits figure = decimalDigits(value);
    const auto closeAt = [&](int places) -> std::optional<double> {
        const double rounded = roundedToPlaces(figure, places).toDouble();
        if (std::fabs(rounded - value) <= tolerance) return rounded;
        return std::nullopt;
    };
    // Amounts first: most figures are cents.
    if (std::fabs(value) < 1e13)
        if (const auto cents = closeAt(2)) return *cents;
    for (int places = 0; places <= 10; ++places)
        if (const auto meant = closeAt(places)) return *meant;
    return roundedToPlaces(figure, 10).toDouble();
}

std::optional<double> strToFloat(const QString& text, const FormatSettings& settings) {
    return readDecimalNumber(text, settings.decimalSeparator);
}

std::optional<double> readDecimalNumber(const QString& text, QChar decimalSeparator) {
    QString plain = text.trimmed();
    if (plain.isEmpty()) return std::nullopt;
    if (decimalSeparator != '.') {
        if (plain.contains('.')) return std::nullopt;
        plain.replace(decimalSeparator, '.');
    }
    static const QRegularExpression number(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)");
    if (!number.match(plain).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// ---------------------------------------------------------------------------
// Dates. Pattern letters as the platform has them: d day, m month (minutes
// right after an h), y year, h hour, n minute, s second; anything else is
// copied.

namespace {

QString formatPattern(const QString& pattern, DateTime value) {
    const QDate date = value.date();
    const QTime time = value.time();
    QString result;
    bool lastWasHour = false;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toLower();
        int run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == c) ++run;
        auto number = [&](int n) { return QString::number(n).rightJustified(run >= 2 ? 2 : 1, '0'); };
        if (c == 'd') {
            result += number(date.day());
        } else if (c == 'm') {
            result += lastWasHour ? number(time.minute()) : number(date.month());
        } else if (c == 'y') {
            result += run <= 2 ? QString::number(date.year() % 100).rightJustified(2, '0')
                               : QString::number(date.year()).rightJustified(4, '0');
        } else if (c == 'h') {
            result += number(time.hour());
        } else if (c == 'n') {
            result += number(time.minute());
        } else if (c == 's') {
            result += number(time.second());
        } else {
            result += pattern.mid(i, run);
        }
        if (c.isLetter()) lastWasHour = c == 'h';
        i += run;
    }
    return result;
}

}  // namespace

QString dateToStr(DateTime value, const FormatSettings& settings) {
    return formatPattern(settings.shortDateFormat, value);
}

QString dateTimeToStr(DateTime value, const FormatSettings& settings) {
    const QString date = dateToStr(value, settings);
    if (!value.hasTime()) return date;
    return date + ' ' + formatPattern(settings.longTimeFormat, value);
}

std::optional<DateTime> strToDate(const QString& text, const FormatSettings& settings) {
    const QString trimmed = text.trimmed();
    // Order of day, month and year as the short date format gives them.
    QString order;
    for (const QChar c : settings.shortDateFormat.toLower())
        if ((c == 'd' || c == 'm' || c == 'y') && !order.contains(c)) order += c;
    if (order.size() != 3) order = "dmy";

    static const QRegularExpression shape(
        R"(^(\d{1,4})\D(\d{1,2})\D(\d{1,4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:[.,](\d{1,3}))?)?)?$)");
    const auto match = shape.match(trimmed);
    if (!match.hasMatch()) {
        // ISO text, as some engines hand dates back ("2024-01-05T10:00:00").
        QDateTime iso = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
        if (!iso.isValid()) iso = QDateTime::fromString(trimmed, Qt::ISODate);
        if (iso.isValid()) return DateTime::fromDateTime(iso);
        const QDate isoDate = QDate::fromString(trimmed, Qt::ISODate);
        if (isoDate.isValid()) return DateTime::fromDate(isoDate);
        return std::nullopt;
    }
    int day = 0, month = 0, year = 0;
    for (int k = 0; k < 3; ++k) {
        const QString part = match.captured(k + 1);
        const int n = part.toInt();
        if (order[k] == 'd') day = n;
        if (order[k] == 'm') month = n;
        if (order[k] == 'y') year = part.size() <= 2 ? 2000 + n - (n >= 50 ? 100 : 0) : n;
    }
    const QDate date(year, month, day);
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(),
                     match.captured(7).leftJustified(3, '0').toInt());
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return DateTime::fromParts(year, month, day, time.hour(), time.minute(), time.second(), time.msec());
}

}  // namespace alvor::data
