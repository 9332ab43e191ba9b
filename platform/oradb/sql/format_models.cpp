// Oracle's text/number/date conversions and format models (see format_models.h).
#include "format_models.h"

#include "platform/data/decimal_digits.h"
#include "platform/data/format_settings.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <cstring>

namespace alvor::oradb::sql {
namespace {

// Julian day number of the day that serial 0 falls on. Every serial in this file is a Julian day
// minus this value, with the time of day as the fraction, so noon of that day is 0.5.
const qint64 kSerialEpochJulian = QDate(1899, 12, 30).toJulianDay();

// Month and day names of the session's date language (Brazilian Portuguese,
// the ERP's).
const char* const kMonths[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                               "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
// Indexed by month - 1, like kMonths. readName tries every full name before any abbreviation, so a
// full name in the text is never taken as its first three letters.
const char* const kMonthAbbrev[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
// Indexed with Sunday as 0, the same order as dayOfWeek() % 7 in dateToText and weekdaySunday0.
// weekdayFromName also accepts the part before the hyphen, such as "SEGUNDA".
const char* const kDays[] = {"DOMINGO",      "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA",
                             "QUINTA-FEIRA", "SEXTA-FEIRA",   "SÁBADO"};
// Same Sunday-first order as kDays.
const char* const kDayAbbrev[] = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};

// ---- number format models ----

enum class Currency { None, Local, Iso, Dual };

// A parsed number format model, read by formatWithModel and textToNumber. The TM, RN and hex forms
// set only their own flags and return early, so every other field keeps its default for them.
struct NumberModel {
    bool fillMode = false;       // FM
    bool leadingSign = false;    // S at the start
    bool trailingSign = false;   // S at the end
    bool trailingMinus = false;  // MI
    bool angleBrackets = false;  // PR
    bool dollar = false;
    bool blankZero = false;  // B
    Currency currency = Currency::None;
    bool currencyLeading = true;
    bool scientific = false;  // EEEE
    // Each digit written after V is counted here. Formatting multiplies the value by
    // 10^shiftDigits, and reading divides by it.
    int shiftDigits = 0;      // digits after V
    bool textMinimum = false;  // TM, TM9
    bool textScientific = false;  // TME
    int hexDigits = 0;            // X (0 and X digits)
    bool hexZeros = false, hexLower = false;
    bool roman = false, romanLower = false;  // RN, rn
    // Digit slots and group separators in model order. Formatting walks this right to left,
    // filling slots from the last integer digit.
    QString intPart;  // 9, 0, G and ',' before the decimal marker
    bool hasDecimal = false;
    QChar decimalMarker;  // 'D' or '.'
    QString fracPart;     // 9 and 0 after it
    // Counts $, the decimal marker, the digits and the group separators. Signs, B, V, FM and
    // currency are not counted. It is the base of the width of the '#' overflow text.
    int width = 0;        // characters of the model proper
};

// Matching is done on an upper-cased copy. The original text is still consulted for the case of rn
// and x. Any element out of place raises InvalidNumberFormatModel.
NumberModel parseNumberModel(const QString& model) {
    NumberModel m;
    QString rest = model.toUpper();
    int offset = 0;
    if (rest.startsWith("FM")) {
        m.fillMode = true;
        rest.remove(0, 2);
        // Number of characters FM took from the front, so that model[offset] addresses, in the
        // original case, the first character after FM.
        offset = 2;
    }
    // TM, TM9 and TME stand alone. Any other text after TM reaches the element loop, where the T
    // raises.
    if (rest == "TM" || rest == "TM9" || rest == "TME") {
        m.textMinimum = true;
        m.textScientific = rest == "TME";
        return m;
    }
    if (rest == "RN") {
        m.roman = true;
        // Lower case is chosen by the first letter alone, so "rN" counts as lower and "Rn" as
        // upper.
        m.romanLower = model[offset] == 'r';
        return m;
    }
    // Optional zeros, then X's. The zeros count as digits, so "0XXX" gives four digits padded with
    // zeros.
    static const QRegularExpression hex("^0*X+$");
    if (hex.match(rest).hasMatch()) {
        m.hexDigits = rest.size();
        m.hexZeros = rest.startsWith('0');
        // A single lowercase x anywhere makes every hex letter lowercase.
        m.hexLower = model.mid(offset).contains('x');
        return m;
    }
    bool afterV = false, afterE = false, anyDigit = false;
    int signs = 0;
    bool seenGroupLetter = false, seenGroupComma = false;
    for (int k = 0; k < rest.size(); ++k) {
        const QChar c = rest[k];
        const bool last = k == rest.size() - 1;
        // A trailing currency element must end the model, or be followed only by a sign element.
        auto onlySuffixAfter = [&](int from) {
            // after a trailing currency or EEEE, only a sign element may follow
            const QString tail = rest.mid(from);
            return tail.isEmpty() || tail == "S" || tail == "MI" || tail == "PR" || tail == "L" ||
                   tail == "C" || tail == "U" || tail.endsWith("S") || tail.endsWith("MI") || tail.endsWith("PR");
        };
        // EEEE may appear once, after at least one digit, and not after V or any group separator.
        // Setting afterE then refuses every later digit, marker or B at the afterE check.
        if (rest.mid(k, 4) == "EEEE") {
            if (m.scientific || !anyDigit || afterV || seenGroupLetter || seenGroupComma)
                raise(Ora::InvalidNumberFormatModel);
            m.scientific = afterE = true;
            k += 3;
            continue;
        }
        // MI and PR must be the model's last two characters. Either one counts as the model's sign
        // element.
        if (rest.mid(k, 2) == "MI" || rest.mid(k, 2) == "PR") {
            if (k + 2 != rest.size()) raise(Ora::InvalidNumberFormatModel);
            (c == 'M' ? m.trailingMinus : m.angleBrackets) = true;
            ++signs;
            ++k;
            continue;
        }
        if (c == 'S') {
            // The position is counted after FM is removed, so in "FMS999" the S is a leading sign.
            if (k == 0) m.leadingSign = true;
            else if (last) m.trailingSign = true;
            else raise(Ora::InvalidNumberFormatModel);
            ++signs;
            continue;
        }
        // L, C and U are handled before the afterE check, so a currency may follow EEEE. Only one
        // currency element is allowed, and it cannot be combined with $.
        if (c == 'L' || c == 'C' || c == 'U') {
            if (m.currency != Currency::None || m.dollar) raise(Ora::InvalidNumberFormatModel);
            m.currency = c == 'L' ? Currency::Local : c == 'C' ? Currency::Iso : Currency::Dual;
            // The currency is leading when no digit has been seen yet. Placed after a digit, it
            // must close the model, apart from a sign element.
            m.currencyLeading = !anyDigit;
            if (!m.currencyLeading && !onlySuffixAfter(k + 1)) raise(Ora::InvalidNumberFormatModel);
            continue;
        }
        if (afterE) raise(Ora::InvalidNumberFormatModel);
        if (c == '$') {
            if (m.dollar || m.currency != Currency::None) raise(Ora::InvalidNumberFormatModel);
            m.dollar = true;
            // $ takes a character of the output, so it counts toward width. The currency elements
            // do not.
            ++m.width;
        } else if (c == 'B') {
            if (m.blankZero) raise(Ora::InvalidNumberFormatModel);
            m.blankZero = true;
        } else if (c == 'V') {
            // V cannot come after a decimal marker. The digits that follow it also go into
            // intPart, so "99V99" has four integer slots and shiftDigits 2, and 12.34 prints as
            // 1234.
            if (afterV || m.hasDecimal) raise(Ora::InvalidNumberFormatModel);
            afterV = true;
        } else if (c == 'D' || c == '.') {
            if (m.hasDecimal || afterV) raise(Ora::InvalidNumberFormatModel);
            m.hasDecimal = true;
            m.decimalMarker = c;
            ++m.width;
        } else if (c == '9' || c == '0') {
            anyDigit = true;
            if (afterV) ++m.shiftDigits;
            (m.hasDecimal ? m.fracPart : m.intPart) += c;
            ++m.width;
        } else if ((c == 'G' || c == ',') && !m.hasDecimal && !afterV && anyDigit) {
            (c == 'G' ? seenGroupLetter : seenGroupComma) = true;
            m.intPart += c;
            ++m.width;
        } else {
            raise(Ora::InvalidNumberFormatModel);
        }
    }
    // One sign element at most; the letter elements (G, D) do not mix with
    // the punctuation ones (',', '.').
    if (signs > 1) raise(Ora::InvalidNumberFormatModel);
    const bool letters = seenGroupLetter || m.decimalMarker == 'D';
    const bool punctuation = seenGroupComma || m.decimalMarker == '.';
    if (letters && punctuation) raise(Ora::InvalidNumberFormatModel);
    // EEEE needs a digit slot before the decimal marker. ".9EEEE" passes the first check at the
    // EEEE element but is refused here.
    if (m.scientific && m.intPart.isEmpty()) raise(Ora::InvalidNumberFormatModel);
    return m;
}

// Maps a currency element to the session's symbol. Currency::None gives an empty string.
QString currencyText(Currency c, const NlsSettings& nls) {
    switch (c) {
    case Currency::Local: return nls.currency;
    case Currency::Iso: return nls.isoCurrency;
    case Currency::Dual: return nls.dualCurrency;
    case Currency::None: break;
    }
    return {};
}

// Greedy subtraction from the largest value down. For example, 1994 takes M, CM, XC and IV, giving
// "MCMXCIV". The only caller keeps n within 1..3999.
QString romanNumeral(int n) {
    static const std::pair<int, const char*> kParts[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"},
                                                         {100, "C"},  {90, "XC"},  {50, "L"},  {40, "XL"},
                                                         {10, "X"},   {9, "IX"},   {5, "V"},   {4, "IV"},
                                                         {1, "I"}};
    QString out;
    for (const auto& [value, text] : kParts)
        while (n >= value) {
            out += QLatin1String(text);
            n -= value;
        }
    return out;
}

// Mantissa and exponent: "1.2E+02"; `fraction` digits after the decimal character
// (all significant digits when negative).
QString scientificText(double value, int fraction, QChar decimalChar) {
    // A negative fraction asks for all significant digits. Otherwise it asks for fraction + 1
    // significant digits: one before the point and `fraction` after it.
    const alvor::data::DecimalDigits d = fraction < 0 ? alvor::data::decimalDigits(value)
                                                      : alvor::data::decimalDigits(value, fraction + 1);
    QString digits = d.isZero() ? QString("0") : d.digits;
    // Pads short digit strings with zeros. For example, 1.2 with fraction 3 becomes "1200", and
    // prints as "1.200E+00".
    if (fraction >= 0) digits = digits.leftJustified(fraction + 1, '0');
    // pointPos counts the digits before the decimal point. For 120 the digits are "12" and
    // pointPos is 3, so the exponent is 2 and the text is "1.2E+02".
    const int exponent = d.isZero() ? 0 : d.pointPos - 1;
    QString text = digits.left(1);
    if (digits.size() > 1) text += decimalChar + digits.mid(1);
    // The exponent always has at least two digits and an explicit sign.
    return (d.negative ? "-" : "") + text + (exponent < 0 ? "E-" : "E+") +
           QString::number(std::abs(exponent)).rightJustified(2, '0');
}

// Renders value under a parsed model. TM, RN and hex are handled first. The general path builds
// the integer and fraction text, then inserts any currency, then a sign, then trims for FM.
QString formatWithModel(double value, const NumberModel& m, const NlsSettings& nls) {
    if (m.textMinimum) {
        // Infinity or NaN under TM gives 64 '#'. Finite values take the default text, or
        // scientific text for TME.
        if (!std::isfinite(value)) return QString(64, '#');
        return m.textScientific ? scientificText(value, -1, nls.decimalChar) : numberToText(value, nls);
    }
    if (m.roman) {
        // The value is rounded to a whole number. A non-finite value becomes 0, which then fails
        // the 1..3999 range and prints as 15 '#'.
        const double n = std::isfinite(value) ? std::round(value) : 0;
        if (n < 1 || n > 3999) return QString(15, '#');
        QString text = romanNumeral(int(n));
        if (m.romanLower) text = text.toLower();
        return m.fillMode ? text : text.rightJustified(15);
    }
    if (m.hexDigits > 0) {
        // A non-finite value becomes -1, so it overflows like a negative. The 9.2e18 bound keeps
        // the quint64 conversion within range.
        const double n = std::isfinite(value) ? std::round(value) : -1;
        if (n < 0 || n >= 9.2e18) return QString(m.hexDigits + 1, '#');
        QString text = QString::number(quint64(n), 16);
        text = m.hexLower ? text.toLower() : text.toUpper();
        // A value needing more hex digits than the model has gives hexDigits + 1 '#'. For example,
        // 256 under "XX" gives "###".
        if (text.size() > m.hexDigits) return QString(m.hexDigits + 1, '#');
        text = m.hexZeros ? text.rightJustified(m.hexDigits, '0') : text.rightJustified(m.hexDigits);
        // Without FM, one leading blank stands where a sign would go.
        return m.fillMode ? text.trimmed() : ' ' + text;
    }
    const bool explicitSign = m.leadingSign || m.trailingSign || m.trailingMinus || m.angleBrackets;
    // One extra character for the implicit sign slot when no sign element is present, and four for
    // "E+nn" under EEEE. For example, "999" overflows as "####".
    const int overflowWidth = m.width + (explicitSign ? 0 : 1) + (m.scientific ? 4 : 0);
    if (!std::isfinite(value)) return QString(overflowWidth, '#');  // no model has room for it
    QString body;
    bool negative = false;
    if (m.scientific) {
        QString text = scientificText(value, m.fracPart.size(), m.decimalMarker == 'D' ? nls.decimalChar : QChar('.'));
        negative = text.startsWith('-');
        if (negative) text.remove(0, 1);
        body = text;
    } else {
        // Under V the value is scaled up before rounding. For example, 1.25 under "99V9" becomes
        // 12.5, which is then rounded to no fraction places.
        const double shifted = m.shiftDigits ? value * std::pow(10.0, m.shiftDigits) : value;
        if (!std::isfinite(shifted)) return QString(overflowWidth, '#');
        const alvor::data::DecimalDigits rounded =
            alvor::data::roundedToPlaces(alvor::data::decimalDigits(shifted), m.fracPart.size());
        negative = rounded.negative;
        // With B, zero prints as blanks of the overflow width, or as nothing under FM.
        if (m.blankZero && rounded.isZero()) return m.fillMode ? QString() : QString(overflowWidth, ' ');
        const QString intDigits = m.blankZero && rounded.integerDigits().isEmpty() ? QString() : rounded.integerDigits();
        int digitSlots = 0;
        for (QChar c : m.intPart)
            if (c == '9' || c == '0') ++digitSlots;
        // Too many integer digits for the slots gives '#'. For example, 1234 under "999" gives
        // "####".
        if (intDigits.size() > digitSlots) return QString(overflowWidth, '#');

        // integer part, right to left
        const int firstZero = m.blankZero ? -1 : m.intPart.indexOf('0');
        QString intText;
        int digitIndex = intDigits.size() - 1;
        bool anyDigit = false;
        for (int k = m.intPart.size() - 1; k >= 0; --k) {
            const QChar c = m.intPart[k];
            if (c == 'G' || c == ',') {
                // A separator prints only if a digit or a zero-fill slot remains to its left;
                // otherwise it becomes a blank. For example, 5 under "9G999" gives blanks, not a
                // leading group character.
                const bool digitsLeft = digitIndex >= 0 || (firstZero >= 0 && k > firstZero);
                intText.prepend(digitsLeft ? (c == 'G' ? nls.groupChar : QChar(',')) : QChar(' '));
                continue;
            }
            if (digitIndex >= 0) {
                intText.prepend(intDigits[digitIndex--]);
                anyDigit = true;
            } else if (firstZero >= 0 && k >= firstZero) {
                intText.prepend('0');
                anyDigit = true;
            } else {
                intText.prepend(' ');
            }
        }
        // Zero with no fraction shows one 0 in the last place.
        if (!anyDigit && m.fracPart.isEmpty() && !intText.isEmpty() && !m.blankZero)
            intText[intText.size() - 1] = '0';

        // Fraction digits are padded with zeros to the number of fraction slots.
        QString fracText = rounded.fractionDigits().leftJustified(m.fracPart.size(), '0');
        if (m.fillMode) {  // FM drops trailing zeros that only 9s asked for
            // Trailing zeros past the last '0' slot are dropped. For example, 1.5 under
            // "FM990.909" gives fraction "500", and lastZero is 1, so the fraction becomes "50".
            const int lastZero = m.fracPart.lastIndexOf('0');
            while (fracText.size() > lastZero + 1 && fracText.endsWith('0')) fracText.chop(1);
        }
        body = intText;
        if (m.hasDecimal) body += (m.decimalMarker == 'D' ? nls.decimalChar : QChar('.')) + fracText;
    }
    static const QRegularExpression nonBlank("[^ ]");
    const QString currency = currencyText(m.currency, nls);
    // $ and a leading currency go right before the first printed character, so they touch the
    // number rather than the field's padding.
    if (m.dollar || (m.currency != Currency::None && m.currencyLeading)) {
        const int firstNonBlank = body.indexOf(nonBlank);
        body.insert(firstNonBlank < 0 ? body.size() : firstNonBlank, m.dollar ? QString("$") : currency);
    } else if (m.currency != Currency::None) {
        body += currency;
    }
    // With S leading, the sign is '+' or '-'. With no sign element, it is '-' or a blank. Either
    // way it sits just before the first printed character, so -5 under "999" gives "  -5".
    if (m.leadingSign || !explicitSign) {
        const QChar sign = negative ? QChar('-') : (m.leadingSign ? QChar('+') : QChar(' '));
        int firstNonBlank = body.indexOf(nonBlank);
        if (firstNonBlank < 0) firstNonBlank = body.size();
        body = QString(firstNonBlank, ' ') + sign + body.mid(firstNonBlank);
    } else if (m.trailingSign) {
        body += negative ? '-' : '+';
    } else if (m.trailingMinus) {
        body += negative ? '-' : ' ';
    } else if (m.angleBrackets) {
        // PR wraps a negative number in '<' and '>'. A positive number gets a blank in each place,
        // so the width stays the same.
        int firstNonBlank = body.indexOf(nonBlank);
        if (firstNonBlank < 0) firstNonBlank = body.size();
        body = body.left(firstNonBlank) + (negative ? '<' : ' ') + body.mid(firstNonBlank) + (negative ? '>' : ' ');
    }
    // FM removes all padding, including the sign slot's blank.
    if (m.fillMode) body = body.trimmed();
    return body;
}

// ---- date format models ----

struct DateElement {
    // For a literal this holds the text as written. For an element it holds the upper-cased token
    // matched from kDateTokens.
    QString token;  // upper-cased element, or literal text
    bool literal = false;
    QString written;  // as written (for the case of names)
    QString suffix;   // TH, SP, SPTH or THSP as written after a number
};

// Elements of Oracle's table of datetime format elements. FF[1-9] and the
// time zone elements are recognised only to be refused: a DATE carries no
// fractional seconds and no time zone (ORA-01821, as Oracle gives).
const char* const kDateTokens[] = {"SYYYY", "YYYY", "RRRR", "IYYY", "Y,YYY", "HH24", "HH12", "MONTH", "SSSSS",
                                   "A.D.",  "B.C.", "A.M.", "P.M.", "MON",   "YYY",  "IYY",  "DDD",   "DAY",
                                   "SCC",   "TZH",  "TZM",  "TZR",  "TZD",   "FF1",  "FF2",  "FF3",   "FF4",
                                   "FF5",   "FF6",  "FF7",  "FF8",  "FF9",   "CC",   "YY",   "RR",    "RM",
                                   "MM",    "IW",   "IY",   "WW",   "DD",    "DY",   "HH",   "MI",    "SS",
                                   "AM",    "PM",   "AD",   "BC",   "FM",    "FX",   "FF",   "D",     "Y",
                                   "Q",     "J",    "W",    "I",    "X"};

// Elements that print a number, so take the TH and SP suffixes.
bool isNumericElement(const QString& t) {
    // Only these elements take TH or SP. Names, AM/PM and eras never consume a suffix.
    static const QStringList kNumeric = {"SYYYY", "YYYY", "RRRR", "IYYY", "Y,YYY", "HH24", "HH12", "SSSSS",
                                         "YYY",   "IYY",  "DDD",  "SCC",  "CC",    "YY",   "RR",   "MM",
                                         "IW",    "IY",   "WW",   "DD",   "HH",    "MI",   "SS",   "D",
                                         "Y",     "Q",    "J",    "W",    "I"};
    return kNumeric.contains(t);
}

// Splits a date model into elements. A quoted run is a literal; otherwise the longest known token
// is taken, with its suffix if it is a number. A single punctuation character is a literal, and an
// unmatched letter or digit raises.
std::vector<DateElement> parseDateModel(const QString& model) {
    std::vector<DateElement> out;
    const QString upper = model.toUpper();
    for (int i = 0; i < model.size();) {
        if (model[i] == '"') {
            const int end = model.indexOf('"', i + 1);
            // An unclosed quote raises LiteralDoesNotMatchFormat.
            if (end < 0) raise(Ora::LiteralDoesNotMatchFormat);
            out.push_back({model.mid(i + 1, end - i - 1), true, {}, {}});
            i = end + 1;
            continue;
        }
        QLatin1String best;
        for (const char* tok : kDateTokens) {
            const QLatin1String t(tok);
            if (t.size() > best.size() && QStringView(upper).mid(i).startsWith(t)) best = t;
        }
        if (best.size() > 0) {
            // `written` keeps the model's case, which caseLike and RM use to choose the case of
            // the output.
            DateElement e{best, false, model.mid(i, best.size()), {}};
            i += best.size();
            if (isNumericElement(e.token)) {
                // The four-letter suffixes are tried before SP and TH, so "DDSPTH" takes SPTH
                // whole. Matching uses the upper-cased text; the stored suffix keeps its case.
                for (const char* suffix : {"SPTH", "THSP", "SP", "TH"}) {
                    if (QStringView(upper).mid(i).startsWith(QLatin1String(suffix))) {
                        e.suffix = model.mid(i, int(strlen(suffix)));
                        i += e.suffix.size();
                        break;
                    }
                }
            }
            out.push_back(e);
            continue;
        }
        if (model[i].isLetterOrNumber()) raise(Ora::DateFormatNotRecognized);
        out.push_back({QString(model[i]), true, {}, {}});
        ++i;
    }
    return out;
}

// "MON" gives "JAN", "Mon" "Jan", "mon" "jan".
QString caseLike(const QString& written, const QString& upperName) {
    if (written.size() > 1 && written[0].isUpper() && written[1].isLower())
        return upperName.left(1) + upperName.mid(1).toLower();
    if (written[0].isLower()) return upperName.toLower();
    return upperName;
}

int longest(const char* const* names, int n) {
    int w = 0;
    // Counts characters after UTF-8 decoding, so "MARÇO" is five wide. This is the pad width for
    // MONTH and DAY without FM.
    for (int k = 0; k < n; ++k) w = std::max<int>(w, QString::fromUtf8(names[k]).size());
    return w;
}

QString zeroPad(int value, int width, bool fill) {
    // Under FM there is no padding. Otherwise the value is zero-padded to `width`, such as 7 to
    // "0007".
    return fill ? QString::number(value) : QString("%1").arg(value, width, 10, QChar('0'));
}

// A whole number in English words, upper case: the SP suffix spells in
// English whatever the date language, as Oracle does.
QString spelled(qint64 n) {
    static const char* const kOnes[] = {"ZERO",    "ONE",     "TWO",       "THREE",    "FOUR",
                                        "FIVE",    "SIX",     "SEVEN",     "EIGHT",    "NINE",
                                        "TEN",     "ELEVEN",  "TWELVE",    "THIRTEEN", "FOURTEEN",
                                        "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
    static const char* const kTens[] = {"", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};
    // Recursive, and callers pass a value that is not negative. For example, 2024 gives "TWO
    // THOUSAND" plus spelled(24), "TWENTY-FOUR".
    if (n < 20) return QLatin1String(kOnes[n]);
    if (n < 100) return QLatin1String(kTens[n / 10]) + (n % 10 ? "-" + spelled(n % 10) : QString());
    if (n < 1000) return spelled(n / 100) + " HUNDRED" + (n % 100 ? " " + spelled(n % 100) : QString());
    if (n < 1000000) return spelled(n / 1000) + " THOUSAND" + (n % 1000 ? " " + spelled(n % 1000) : QString());
    return spelled(n / 1000000) + " MILLION" + (n % 1000000 ? " " + spelled(n % 1000000) : QString());
}

// "EIGHTEEN" -> "EIGHTEENTH", "TWENTY-ONE" -> "TWENTY-FIRST".
QString spelledOrdinal(qint64 n) {
    QString words = spelled(n);
    static const std::pair<const char*, const char*> kIrregular[] = {
        {"ONE", "FIRST"}, {"TWO", "SECOND"}, {"THREE", "THIRD"}, {"FIVE", "FIFTH"},
        {"EIGHT", "EIGHTH"}, {"NINE", "NINTH"}, {"TWELVE", "TWELFTH"}};
    // An irregular ending is replaced only when it is a whole word at the end, such as
    // "TWENTY-ONE" becoming "TWENTY-FIRST". Otherwise a final Y becomes "IETH" ("TWENTIETH"), and
    // anything else takes "TH" ("SEVENTH", "HUNDREDTH").
    for (const auto& [cardinal, ordinal] : kIrregular)
        if (words.endsWith(QLatin1String(cardinal)) &&
            (words.size() == int(strlen(cardinal)) || !words[words.size() - int(strlen(cardinal)) - 1].isLetter()))
            return words.chopped(int(strlen(cardinal))) + QLatin1String(ordinal);
    if (words.endsWith('Y')) return words.chopped(1) + "IETH";
    return words + "TH";
}

QString ordinalSuffix(qint64 n) {
    // 11, 12 and 13, also inside larger numbers such as 112, take TH; otherwise the last digit
    // decides. For example, 21 gives "ST" and 112 gives "TH".
    if (n % 100 >= 11 && n % 100 <= 13) return "TH";
    switch (n % 10) {
    case 1: return "ST";
    case 2: return "ND";
    case 3: return "RD";
    default: return "TH";
    }
}

// A number element with its suffix: "18TH", "EIGHTEEN", "Eighteenth". The
// spelling takes the case of the element as written; TH that of the suffix.
QString withSuffix(const QString& digits, qint64 value, const DateElement& e) {
    // TH appends ST, ND, RD or TH to the digits, in lower case if the suffix was written
    // lowercase. SP spells the number, and SPTH or THSP spell the ordinal, in the element's
    // written case.
    const QString s = e.suffix.toUpper();
    if (s.isEmpty()) return digits;
    value = std::abs(value);  // a year before Christ is spelled as written
    if (s == "TH") return digits + (e.suffix[0].isLower() ? ordinalSuffix(value).toLower() : ordinalSuffix(value));
    return caseLike(e.written, s == "SP" ? spelled(value) : spelledOrdinal(value));
}

QString romanMonth(int month) {
    static const char* const kRoman[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
    // month must be 1..12.
    return QLatin1String(kRoman[month - 1]);
}

int readNumber(const QString& text, int& pos, int maxDigits) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    int sign = 1;
    // A sign is accepted only for fields of four or more digits, which are the year fields here.
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+') && maxDigits >= 4) {
        sign = text[pos] == '-' ? -1 : 1;
        ++pos;
    }
    const int start = pos;
    int value = 0;
    // Stops after maxDigits digits, so fields can run together. For example, "202401" read as YYYY
    // then MM gives 2024 and 1.
    while (pos < text.size() && pos - start < maxDigits && text[pos].isDigit())
        value = value * 10 + text[pos++].digitValue();
    // No digit at the read position raises NonNumericCharacter, even when blanks were skipped
    // first.
    if (pos == start) raise(Ora::NonNumericCharacter);
    return sign * value;
}

// Matches without regard to case. Every full name is tried before any abbreviation, so "MARÇO" is
// not taken as "MAR". Returns the zero-based index, or raises `error`.
int readName(const QString& text, int& pos, const char* const* full, const char* const* abbrev, int n, Ora error) {
    const QString rest = text.mid(pos).toUpper();
    for (int k = 0; k < n; ++k) {
        const QString f = QString::fromUtf8(full[k]);
        if (rest.startsWith(f)) {
            pos += f.size();
            return k;
        }
    }
    for (int k = 0; k < n; ++k) {
        const QString a = QString::fromUtf8(abbrev[k]);
        if (rest.startsWith(a)) {
            pos += a.size();
            return k;
        }
    }
    raise(error);
}

}  // namespace

// ---- serial days ----

double serialFromParts(int year, int month, int day, int hour, int minute, int second) {
    // The time part is exact whole milliseconds, added as a fraction of a day, so 12:00:00 adds
    // 0.5.
    const qint64 ms = ((qint64(hour) * 60 + minute) * 60 + second) * 1000;
    return double(QDate(year, month, day).toJulianDay() - kSerialEpochJulian) + double(ms) / kMsPerDay;
}

namespace {
// Bounds of representable dates. The lower bound is QDate's year -4712, which Qt counts with no
// year 0. The upper bound is the first day of year 10000, which is excluded.
const double kFirstDateSerial = double(QDate(-4712, 1, 1).toJulianDay() - kSerialEpochJulian);
const double kEndDateSerial = double(QDate(10000, 1, 1).toJulianDay() - kSerialEpochJulian);
}  // namespace

double checkedDate(double serial) {
    // (a NaN fails both comparisons)
    if (!(serial >= kFirstDateSerial && serial < kEndDateSerial)) raise(Ora::YearOutOfRange);
    return serial;
}

DateParts partsFromSerial(double serial) {
    checkedDate(serial);
    double day = std::floor(serial);
    // The time is rounded to the nearest millisecond. A fraction just below 1 can round up to a
    // full day, which the next step carries into the date.
    qint64 ms = std::llround((serial - day) * kMsPerDay);
    if (ms >= kMsPerDay) {  // rounded up to the next midnight
        ms -= kMsPerDay;
        day += 1;
    }
    const QDate date = QDate::fromJulianDay(kSerialEpochJulian + qint64(day));
    // That carry can reach the first day of year 10000, which is refused here.
    if (date.year() > 9999) raise(Ora::YearOutOfRange);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms));
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

double serialFromPlatformDays(double days) {
    if (!(days < 0)) return days;
    // Negative platform values keep the day in the integer part and count the time forward from
    // it. For example, -1.25 is day -1 at 06:00, which gives -1 + 0.25 = -0.75.
    const double whole = std::trunc(days), fraction = whole - days;  // the time of day, counted forward
    return fraction == 0 ? days : whole + fraction;
}

double platformDaysFromSerial(double serial) {
    if (!(serial < 0)) return serial;
    // The inverse of serialFromPlatformDays. For example, -0.75 floors to day -1 with fraction
    // 0.25, and gives -1.25.
    const double day = std::floor(serial), fraction = serial - day;
    return fraction == 0 ? serial : day - fraction;
}

int weekdayFromName(const QString& name) {
    // Trims and upper-cases the name, then returns Sunday as 0. A value matching nothing raises
    // InvalidDayOfWeek.
    const QString wanted = name.trimmed().toUpper();
    for (int day = 0; day < 7; ++day)
        if (wanted == QString::fromUtf8(kDays[day]) || wanted == QString::fromUtf8(kDayAbbrev[day]) ||
            QString::fromUtf8(kDays[day]).startsWith(wanted + '-'))
            return day;
    raise(Ora::InvalidDayOfWeek);
}

namespace {

// The units of TRUNC(date, unit) and ROUND(date, unit). Each truncates to the
// start of its period; ROUND moves to the next start from the period's middle
// (a fixed length for days, weeks, hours and minutes, a calendar day for the
// others: the 16th of the month, the 1st of July, the year 51).
struct DateUnit {
    // Blank-separated unit names. dateUnit splits them and compares each whole name with the
    // requested unit.
    const char* names;  // spellings, separated by blanks
    // Serial of the start of the period containing the date. It receives both the serial and its
    // parts, so callers must pass matching values.
    double (*start)(double serial, const DateParts& p);
    // Serial from which ROUND moves to the next period. Periods of fixed length leave this null
    // and use halfLength instead.
    double (*roundsUpFrom)(double start, const DateParts& p);  // null: start + halfLength
    // Half the period length in days. roundDate adds it before truncating, so DD rounds up from
    // 12:00.
    double halfLength;                                         // days
};

double dayOf(const DateParts& p) { return serialFromParts(p.year, p.month, p.day); }
int dayOfYear(const DateParts& p) { return QDate(p.year, p.month, p.day).dayOfYear(); }
int weekdaySunday0(const DateParts& p) { return QDate(p.year, p.month, p.day).dayOfWeek() % 7; }
// Centuries start in years ending in 01. For example, 1950 and 2000 give 1901, and 2001 gives
// 2001.
int centuryStartYear(int year) { return (year - 1) / 100 * 100 + 1; }
QDate isoYearStart(int year) {
    // The Monday of the week containing 4 January. Qt numbers Monday as 1, so a Thursday 4 January
    // gives 1 January.
    const QDate jan4(year, 1, 4);
    return jan4.addDays(1 - jan4.dayOfWeek());
}
double serialOf(const QDate& d) { return serialFromParts(d.year(), d.month(), d.day()); }

// Week starts: WW falls on the same weekday as 1 January, IW on Monday, W on the same weekday as
// the month's first day, and DAY on Sunday. Q rounds up from the 16th of its second month.
const DateUnit kDateUnits[] = {
    {"CC SCC", [](double, const DateParts& p) { return serialFromParts(centuryStartYear(p.year), 1, 1); },
     [](double, const DateParts& p) { return serialFromParts(centuryStartYear(p.year) + 50, 1, 1); }, 0},
    {"SYYYY YYYY YEAR SYEAR YYY YY Y RRRR RR", [](double, const DateParts& p) { return serialFromParts(p.year, 1, 1); },
     [](double, const DateParts& p) { return serialFromParts(p.year, 7, 1); }, 0},
    {"IYYY IYY IY I",
     [](double, const DateParts& p) {
         // Near 1 January, a date can belong to the previous or the next ISO year, so all three
         // starts are compared.
         const QDate d(p.year, p.month, p.day);
         const QDate next = isoYearStart(p.year + 1);
         return serialOf(d >= next                   ? next
                         : d >= isoYearStart(p.year) ? isoYearStart(p.year)
                                                     : isoYearStart(p.year - 1));
     },
     [](double start, const DateParts&) {
         // Seven days past the start always falls inside the ISO year. The middle is half that
         // year's length in days, which is 364 or 371.
         const DateParts s = partsFromSerial(start + 7);  // a day inside the ISO year
         return serialOf(isoYearStart(s.year).addDays(
             (isoYearStart(s.year + 1).toJulianDay() - isoYearStart(s.year).toJulianDay()) / 2));
     },
     0},
    {"Q", [](double, const DateParts& p) { return serialFromParts(p.year, (p.month - 1) / 3 * 3 + 1, 1); },
     [](double, const DateParts& p) { return serialFromParts(p.year, (p.month - 1) / 3 * 3 + 2, 16); }, 0},
    {"MONTH MON MM RM", [](double, const DateParts& p) { return serialFromParts(p.year, p.month, 1); },
     [](double, const DateParts& p) { return serialFromParts(p.year, p.month, 16); }, 0},
    {"WW", [](double, const DateParts& p) { return dayOf(p) - (dayOfYear(p) - 1) % 7; }, nullptr, 3.5},
    {"IW", [](double, const DateParts& p) { return dayOf(p) - (QDate(p.year, p.month, p.day).dayOfWeek() - 1); },
     nullptr, 3.5},
    {"W", [](double, const DateParts& p) { return dayOf(p) - (p.day - 1) % 7; }, nullptr, 3.5},
    {"DDD DD J", [](double, const DateParts& p) { return dayOf(p); }, nullptr, 0.5},
    {"DAY DY D", [](double, const DateParts& p) { return dayOf(p) - weekdaySunday0(p); }, nullptr, 3.5},
    {"HH HH12 HH24", [](double, const DateParts& p) { return serialFromParts(p.year, p.month, p.day, p.hour); },
     nullptr, 1.0 / 48},
    {"MI", [](double, const DateParts& p) { return serialFromParts(p.year, p.month, p.day, p.hour, p.minute); },
     nullptr, 1.0 / 2880},
};

const DateUnit& dateUnit(const QString& unit) {
    // An empty unit means DD. Names are trimmed and compared in upper case, and an unknown unit
    // raises BadPrecision.
    const QString u = unit.isEmpty() ? QString("DD") : unit.trimmed().toUpper();
    for (const DateUnit& d : kDateUnits)
        if (QString::fromLatin1(d.names).split(' ').contains(u)) return d;
    raise(Ora::BadPrecision);
}

}  // namespace

double truncDate(double serial, const QString& unit) { return dateUnit(unit).start(serial, partsFromSerial(serial)); }

double roundDate(double serial, const QString& unit) {
    const DateUnit& u = dateUnit(unit);
    // For a fixed-length unit, adding half a period and then truncating rounds to the nearest
    // start. For example, DD at 12:00 gives the next day.
    if (!u.roundsUpFrom) return truncDate(serial + u.halfLength, unit);
    const DateParts p = partsFromSerial(serial);
    const double start = u.start(serial, p);
    // Before the period's middle day, the result is the period's start.
    if (serial < u.roundsUpFrom(start, p)) return start;
    // The next period starts after this one's last day.
    double next = start + 1;
    while (u.start(next, partsFromSerial(next)) == start) next += 1;
    return u.start(next, partsFromSerial(next));
}

// ---- numbers ----

QString numberToText(double value, const NlsSettings& nls) {
    // NaN is not below 0, so NaN prints as "~", as does +infinity; -infinity prints as "-~".
    if (std::isnan(value) || std::isinf(value)) return value < 0 ? "-~" : "~";
    const alvor::data::DecimalDigits figure = alvor::data::decimalDigits(value);
    if (figure.isZero()) return "0";
    const QString sign = figure.negative ? "-" : "";
    // Plain decimals from 1E-10 to below 1E40, an exponent beyond.
    if (figure.pointPos < -9 || figure.pointPos > 40) {
        QString mantissa = figure.digits.left(1);
        if (figure.digits.size() > 1) mantissa += nls.decimalChar + figure.digits.mid(1);
        const int exponent = figure.pointPos - 1;
        return sign + mantissa + (exponent < 0 ? "E-" : "E+") +
               QString::number(std::abs(exponent)).rightJustified(2, '0');
    }
    // Oracle writes no zero before the decimal character: .5 and -.5
    const QString fraction = figure.fractionDigits();
    return sign + figure.integerDigits() + (fraction.isEmpty() ? QString() : nls.decimalChar + fraction);
}

QString numberToText(double value, const QString& model, const NlsSettings& nls) {
    // An empty model takes the default text form.
    if (model.isEmpty()) return numberToText(value, nls);
    return formatWithModel(value, parseNumberModel(model), nls);
}

// Returns a qint64 whenever the result is whole and within range, and a double otherwise.
// Malformed text raises InvalidNumber.
NumberValue textToNumber(const QString& text, const QString& model, const NlsSettings& nls) {
    QString s = text.trimmed();
    if (s.isEmpty()) raise(Ora::InvalidNumber);
    if (model.isEmpty()) {
        // Text without a model reads as the data layer reads any number
        // under the session's decimal character; whole numbers stay exact.
        bool whole = false;
        // Whole-number text is tried first, so integers beyond double precision stay exact.
        const qint64 n = s.toLongLong(&whole);
        if (whole) return n;
        const std::optional<double> number = alvor::data::readDecimalNumber(s, nls.decimalChar);
        if (!number) raise(Ora::InvalidNumber);
        // A whole double below 9e15 is returned as qint64. For example, "1,0" under ',' as the
        // decimal character gives 1.
        if (*number == std::floor(*number) && std::fabs(*number) < 9e15) return qint64(*number);
        return *number;
    }
    QChar decimal = nls.decimalChar;
    QString groups;
    bool scientific = false;
    if (!model.isEmpty()) {
        const NumberModel m = parseNumberModel(model);
        scientific = m.scientific;
        // A model with no decimal marker leaves `decimal` null. Any decimal character in the text
        // then falls to the InvalidNumber branch, unless it is a group character.
        decimal = m.hasDecimal ? (m.decimalMarker == 'D' ? nls.decimalChar : QChar('.')) : QChar();
        if (m.intPart.contains('G')) groups += nls.groupChar;
        if (m.intPart.contains(',')) groups += ',';
        if (m.roman) raise(Ora::InvalidNumberFormatModel);
        if (m.hexDigits > 0) {
            bool ok = false;
            const qulonglong n = s.toULongLong(&ok, 16);
            // The text must be valid hex and no longer than the model's X count. Values above 9e15
            // return as double.
            if (!ok || s.size() > m.hexDigits) raise(Ora::InvalidNumber);
            if (n > qulonglong(9e15)) return double(n);
            return qint64(n);
        }
        if (m.textMinimum) return textToNumber(text, QString(), nls);
        if (m.dollar) s.remove('$');
        if (m.currency != Currency::None) {
            const QString symbol = currencyText(m.currency, nls);
            if (m.currencyLeading) {
                const int at = s.indexOf(symbol);
                if (at >= 0) s.remove(at, symbol.size());
            } else if (s.endsWith(symbol)) s.chop(symbol.size());
            else if (s.endsWith(symbol + '-') || s.endsWith(symbol + '+')) s.remove(s.size() - 1 - symbol.size(), symbol.size());
            s = s.trimmed();
        }
        // Angle brackets become a leading minus only when both are present.
        if (m.angleBrackets && s.startsWith('<') && s.endsWith('>')) s = '-' + s.mid(1, s.size() - 2).trimmed();
        if (m.scientific) groups.clear();
        if (m.shiftDigits > 0) {
            const NumberValue whole = textToNumber(s, QString(), nls);
            const double n = std::holds_alternative<qint64>(whole) ? double(std::get<qint64>(whole)) : std::get<double>(whole);
            // The text is read as a plain number and divided by 10^shiftDigits. For example,
            // "1234" under "99V99" gives 12.34. The result is always a double.
            return alvor::data::decimalDigits(n / std::pow(10.0, m.shiftDigits)).toDouble();
        }
        // A trailing sign moves to the front, where the character loop accepts it.
        if (m.trailingMinus || m.trailingSign) {
            if (s.endsWith('-')) {
                s.chop(1);
                s.prepend('-');
            } else if (s.endsWith('+')) s.chop(1);
        }
    }
    QString plain;
    bool seenDecimal = false;
    // Builds a plain text that QString's parsers read. Digits and a leading sign stay, the first
    // decimal character becomes '.', group characters before it are dropped, and an E may take a
    // sign. Anything else raises.
    for (int k = 0; k < s.size(); ++k) {
        const QChar c = s[k];
        if (c.isDigit() || ((c == '-' || c == '+') && k == 0)) {
            plain += c;
        } else if (!decimal.isNull() && c == decimal && !seenDecimal) {
            plain += '.';
            seenDecimal = true;
        } else if (groups.contains(c) && !seenDecimal) {
            continue;
        } else if ((c == 'E' || c == 'e') && (model.isEmpty() || scientific) && k + 1 < s.size()) {
            plain += 'e';
            if (s[k + 1] == '-' || s[k + 1] == '+') plain += s[++k];
        } else {
            raise(Ora::InvalidNumber);
        }
    }
    bool ok = false;
    if (!seenDecimal && !plain.contains('e')) {
        const qint64 n = plain.toLongLong(&ok);
        if (ok) return n;
    }
    const double d = plain.toDouble(&ok);
    if (!ok) raise(Ora::InvalidNumber);
    if (d == std::floor(d) && std::fabs(d) < 9e15) return qint64(d);
    return d;
}

// ---- dates ----

QString dateToText(double serial, const QString& model, const NlsSettings& nls) {
    // Walks the parsed model once, appending text for each element. FM toggles, so a second FM
    // restores padding for the elements after it.
    const QString effective = model.isEmpty() ? nls.dateFormat : model;
    const DateParts p = partsFromSerial(serial);
    const QDate date(p.year, p.month, p.day);
    const int dayOfWeek = date.dayOfWeek() % 7;  // 0 Sunday
    int isoYear = 0;
    // Qt's ISO week number. isoYear receives the ISO year, which can differ from the calendar year
    // near 1 January.
    const int isoWeek = date.weekNumber(&isoYear);
    bool fill = false;
    QString out;
    for (const DateElement& e : parseDateModel(effective)) {
        if (e.literal) {
            out += e.token;
            continue;
        }
        const QString& t = e.token;
        if (t == "FM") {
            fill = !fill;
            continue;
        }
        if (t == "FX") continue;
        // A number element, zero-padded to its width unless FM is on.
        auto number = [&](qint64 value, int width) {
            out += withSuffix(fill ? QString::number(value) : QString("%1").arg(value, width, 10, QChar('0')), value, e);
        };
        // The year is printed without its sign. SYYYY, SCC and the era elements are what show BC.
        const int year = std::abs(p.year);  // BC years print as they are written, with BC or a sign
        // For example, 2000 gives 20 and 2001 gives 21.
        const int century = (year - 1) / 100 + 1;
        if (t == "YYYY" || t == "RRRR") number(year, 4);
        else if (t == "SYYYY") out += (p.year < 0 ? "-" : (fill ? "" : " ")) + zeroPad(year, 4, fill);
        else if (t == "Y,YYY") out += QString::number(year / 1000) + ',' + QString("%1").arg(year % 1000, 3, 10, QChar('0'));
        else if (t == "YYY") number(year % 1000, 3);
        else if (t == "YY" || t == "RR") number(year % 100, 2);
        else if (t == "Y") number(year % 10, 1);
        else if (t == "IYYY") number(isoYear, 4);
        else if (t == "IYY") number(isoYear % 1000, 3);
        else if (t == "IY") number(isoYear % 100, 2);
        else if (t == "I") number(isoYear % 10, 1);
        else if (t == "CC") number(century, 2);
        else if (t == "SCC") out += (p.year < 0 ? "-" : (fill ? "" : " ")) + zeroPad(century, 2, fill);
        else if (t == "MM") number(p.month, 2);
        else if (t == "DD") number(p.day, 2);
        else if (t == "DDD") number(date.dayOfYear(), 3);
        else if (t == "D") number(dayOfWeek + 1, 1);
        else if (t == "Q") number((p.month - 1) / 3 + 1, 1);
        else if (t == "WW") number((date.dayOfYear() - 1) / 7 + 1, 2);
        else if (t == "IW") number(isoWeek, 2);
        else if (t == "W") number((p.day - 1) / 7 + 1, 1);
        else if (t == "J") number(date.toJulianDay(), 7);
        else if (t == "HH24") number(p.hour, 2);
        else if (t == "HH" || t == "HH12") number(p.hour % 12 == 0 ? 12 : p.hour % 12, 2);
        else if (t == "MI") number(p.minute, 2);
        else if (t == "SS") number(p.second, 2);
        else if (t == "SSSSS") number((p.hour * 60 + p.minute) * 60 + p.second, 5);
        else if (t == "AM" || t == "PM") out += caseLike(e.written, p.hour < 12 ? "AM" : "PM");
        else if (t == "A.M." || t == "P.M.") out += caseLike(e.written, p.hour < 12 ? "A.M." : "P.M.");
        else if (t == "AD" || t == "BC") out += caseLike(e.written, p.year > 0 ? "AD" : "BC");
        else if (t == "A.D." || t == "B.C.") out += caseLike(e.written, p.year > 0 ? "A.D." : "B.C.");
        else if (t == "X") out += nls.decimalChar;
        else if (t == "RM") {
            // Lowercase if the element was written starting in lowercase. The pad width is 4, the
            // width of "VIII".
            const QString roman = e.written[0].isLower() ? romanMonth(p.month).toLower() : romanMonth(p.month);
            out += fill ? roman : roman.leftJustified(4);
        } else if (t == "MON") out += caseLike(e.written, QString::fromUtf8(kMonthAbbrev[p.month - 1]));
        else if (t == "MONTH") {
            QString name = caseLike(e.written, QString::fromUtf8(kMonths[p.month - 1]));
            // Without FM, names pad to the longest month name in characters.
            out += fill ? name : name.leftJustified(longest(kMonths, 12));
        } else if (t == "DY") out += caseLike(e.written, QString::fromUtf8(kDayAbbrev[dayOfWeek]));
        else if (t == "DAY") {
            QString name = caseLike(e.written, QString::fromUtf8(kDays[dayOfWeek]));
            out += fill ? name : name.leftJustified(longest(kDays, 7));
        } else {
            raise(Ora::DateFormatNotRecognized);  // FF, TZH, TZM, TZR, TZD: not in a DATE
        }
    }
    return out;
}

int readRomanMonth(const QString& text, int& pos) {
    const QString rest = text.mid(pos).toUpper();
    // longest spellings first: VIII before VII before VI before V
    for (const int month : {8, 12, 11, 7, 3, 10, 6, 2, 4, 9, 5, 1}) {
        const QString roman = romanMonth(month);
        if (rest.startsWith(roman)) {
            pos += roman.size();
            return month;
        }
    }
    raise(Ora::InvalidMonth);
}

// Missing fields default to the current year and month, day 1, and midnight. A first pass refuses
// elements that cannot be read, before any text is consumed. The second pass reads the text, after
// which overrides and range checks apply.
double textToDate(const QString& text, const QString& model, const NlsSettings& nls) {
    const QString effective = model.isEmpty() ? nls.dateFormat : model;
    const QDate today = QDate::currentDate();
    int year = today.year(), month = today.month(), day = 1, hour = 0, minute = 0, second = 0;
    int dayOfYear = 0, secondsOfDay = -1;
    qint64 julian = 0;
    bool pm = false, twelveHour = false, bc = false;
    int pos = 0;
    const QString s = text;
    const std::vector<DateElement> elements = parseDateModel(effective);
    for (const DateElement& e : elements) {
        // Elements Oracle prints but does not read.
        static const QStringList kOutputOnly = {"IYYY", "IYY", "IY", "I", "IW", "WW", "W", "Q", "CC", "SCC"};
        if (!e.literal && kOutputOnly.contains(e.token)) raise(Ora::FormatCodeNotForInput);
        if (!e.literal && !e.suffix.isEmpty()) raise(Ora::FormatCodeNotForInput);
        if (!e.literal && (e.token.startsWith("FF") || e.token.startsWith("TZ"))) raise(Ora::DateFormatNotRecognized);
    }
    for (const DateElement& e : elements) {
        // Text that ends early leaves the remaining elements at their defaults. For example, a
        // text holding only the year under a full date model reads as 1 January of that year.
        if (pos >= s.size()) break;  // missing trailing elements keep their defaults
        if (e.literal) {
            // Punctuation matches any punctuation; a quoted text must match.
            if (e.token.size() == 1 && !e.token[0].isLetterOrNumber()) {
                if (!s[pos].isLetterOrNumber()) ++pos;
                else if (e.token[0] != ' ') raise(Ora::LiteralDoesNotMatchFormat);
            } else if (s.mid(pos, e.token.size()).compare(e.token, Qt::CaseInsensitive) == 0) {
                pos += e.token.size();
            } else {
                raise(Ora::LiteralDoesNotMatchFormat);
            }
            continue;
        }
        const QString& t = e.token;
        if (t == "FM" || t == "FX") continue;
        if (t == "YYYY" || t == "SYYYY") year = readNumber(s, pos, 4);
        else if (t == "Y,YYY") {
            const int thousands = readNumber(s, pos, 1);
            if (pos < s.size() && s[pos] == ',') ++pos;
            year = thousands * 1000 + readNumber(s, pos, 3);
        } else if (t == "YYY") year = today.year() / 1000 * 1000 + readNumber(s, pos, 3);
        else if (t == "Y") year = today.year() / 10 * 10 + readNumber(s, pos, 1);
        else if (t == "RRRR" || t == "RR" || t == "YY") {
            const int start = pos;
            // RR and RRRR read up to four digits, and YY up to two. More than two digits read is
            // the whole year. Two digits under RR give 2000 + v below 50 and 1900 + v otherwise,
            // so 49 gives 2049 and 50 gives 1950.
            const int v = readNumber(s, pos, t.size() == 4 ? 4 : (t == "YY" ? 2 : 4));
            if (pos - start > 2) year = v;
            else if (t == "YY") year = today.year() / 100 * 100 + v;
            else year = (v < 50 ? 2000 : 1900) + v;  // RR: the 50-year window around 2000
        } else if (t == "MM") month = readNumber(s, pos, 2);
        else if (t == "RM") month = readRomanMonth(s, pos);
        else if (t == "MON" || t == "MONTH") month = readName(s, pos, kMonths, kMonthAbbrev, 12, Ora::InvalidMonth) + 1;
        else if (t == "DD") day = readNumber(s, pos, 2);
        else if (t == "DDD") {
            dayOfYear = readNumber(s, pos, 3);
            if (dayOfYear < 1) raise(Ora::DayOfYearOutOfRange);
        } else if (t == "J") {
            julian = readNumber(s, pos, 7);
            if (julian < 1 || julian > 5373484) raise(Ora::JulianDateOutOfRange);
        } else if (t == "D") {
            // The weekday is only checked for range. It does not change the date, and neither does
            // a DY or DAY name.
            if (const int d = readNumber(s, pos, 1); d < 1 || d > 7) raise(Ora::InvalidDayOfWeek);
        } else if (t == "HH24") hour = readNumber(s, pos, 2);
        else if (t == "HH" || t == "HH12") {
            hour = readNumber(s, pos, 2);
            twelveHour = true;
        } else if (t == "MI") minute = readNumber(s, pos, 2);
        else if (t == "SS") second = readNumber(s, pos, 2);
        else if (t == "SSSSS") {
            secondsOfDay = readNumber(s, pos, 5);
            if (secondsOfDay > 86399) raise(Ora::SecondsOfDayOutOfRange);
        } else if (t == "AM" || t == "PM" || t == "A.M." || t == "P.M.") {
            // Either meridian marker is accepted whichever one the model wrote, and the text's
            // marker decides.
            const QString mark = s.mid(pos, t.size()).toUpper();
            if (mark != (t.size() == 2 ? "AM" : "A.M.") && mark != (t.size() == 2 ? "PM" : "P.M."))
                raise(Ora::MeridianRequired);
            pm = mark.startsWith('P');
            pos += t.size();
        } else if (t == "AD" || t == "BC" || t == "A.D." || t == "B.C.") {
            const QString mark = s.mid(pos, t.size()).toUpper();
            if (mark != (t.size() == 2 ? "AD" : "A.D.") && mark != (t.size() == 2 ? "BC" : "B.C."))
                raise(Ora::EraRequired);
            bc = mark.startsWith('B');
            pos += t.size();
        } else if (t == "X") {
            // X must match the session's decimal character exactly.
            if (s[pos] != nls.decimalChar) raise(Ora::LiteralDoesNotMatchFormat);
            ++pos;
        } else if (t == "DY" || t == "DAY") {
            readName(s, pos, kDays, kDayAbbrev, 7, Ora::InvalidDayOfWeek);
        } else {
            raise(Ora::DateFormatNotRecognized);
        }
    }
    while (pos < s.size() && s[pos] == ' ') ++pos;
    // Trailing blanks are allowed, but any other text left over raises DatePictureEndsEarly.
    if (pos < s.size()) raise(Ora::DatePictureEndsEarly);
    if (twelveHour) {
        if (hour < 1 || hour > 12) raise(Ora::HourOutOf12);
        // For example, 12 AM gives 0, 12 PM gives 12 and 1 PM gives 13.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (bc) year = -year;
    if (year == 0 || year < -4713 || year > 9999) raise(Ora::YearOutOfRange);
    // A Julian day overrides the year, month and day read before it. DDD uses the year read or
    // defaulted.
    if (julian > 0) {
        // Day numbers count from 1 January 4712 BC, the first of Oracle's dates.
        const QDate d = QDate::fromJulianDay(julian);
        year = d.year();
        month = d.month();
        day = d.day();
    } else if (dayOfYear > 0) {
        if (dayOfYear > QDate(year, 1, 1).daysInYear()) raise(Ora::DayOfYearOutOfRange);
        const QDate d = QDate(year, 1, 1).addDays(dayOfYear - 1);
        month = d.month();
        day = d.day();
    }
    // Seconds of the day override the time fields. For example, 3661 gives 01:01:01.
    if (secondsOfDay >= 0) {
        hour = secondsOfDay / 3600;
        minute = secondsOfDay / 60 % 60;
        second = secondsOfDay % 60;
    }
    if (month < 1 || month > 12) raise(Ora::InvalidMonth);
    // The day is checked against the actual length of the month, so 29 February holds only in leap
    // years.
    if (day < 1 || day > QDate(year, month, 1).daysInMonth()) raise(Ora::InvalidDayOfMonth);
    if (hour > 23) raise(Ora::HourOutOf24);
    if (minute > 59) raise(Ora::MinutesOutOfRange);
    if (second > 59) raise(Ora::SecondsOutOfRange);
    return serialFromParts(year, month, day, hour, minute, second);
}

}  // namespace alvor::oradb::sql

namespace alvor::oradb::sql {

double roundDecimal(double value, int places) {
    if (!std::isfinite(value)) return value;
    // Rounds the decimal-digit form of value to `places`. Infinity and NaN return unchanged.
    return alvor::data::roundedToPlaces(alvor::data::decimalDigits(value), places).toDouble();
}

double truncDecimal(double value, int places) {
    if (!std::isfinite(value)) return value;
    // Same as roundDecimal, but truncates the decimal digits instead of rounding them.
    return alvor::data::truncatedToPlaces(alvor::data::decimalDigits(value), places).toDouble();
}

}  // namespace alvor::oradb::sql
