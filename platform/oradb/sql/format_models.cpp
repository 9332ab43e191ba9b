// Oracle's text/number/date conversions and format models (see format_models.h).
#include "format_models.h"

#include "platform/data/decimal_digits.h"
#include "platform/data/format_settings.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

namespace alvor::oradb::sql {
namespace {

const qint64 kSerialEpochJulian = QDate(1899, 12, 30).toJulianDay();

// Month and day names of the session's date language (Brazilian Portuguese,
// the ERP's).
const char* const kMonths[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                               "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
const char* const kMonthAbbrev[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
const char* const kDays[] = {"DOMINGO",      "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA",
                             "QUINTA-FEIRA", "SEXTA-FEIRA",   "SÁBADO"};
const char* const kDayAbbrev[] = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};

// ---- number format models ----

struct NumberModel {
    bool fillMode = false;       // FM
    bool leadingSign = false;    // S at the start
    bool trailingSign = false;   // S at the end
    bool trailingMinus = false;  // MI
    bool dollar = false;
    QString intPart;  // 9, 0, G and ',' before the decimal marker
    bool hasDecimal = false;
    QChar decimalMarker;  // 'D' or '.'
    QString fracPart;     // 9 and 0 after it
    int width = 0;        // characters of the model proper
};

NumberModel parseNumberModel(const QString& model) {
    NumberModel m;
    QString rest = model.toUpper();
    if (rest.startsWith("FM")) {
        m.fillMode = true;
        rest.remove(0, 2);
    }
    if (rest.startsWith('$')) {
        m.dollar = true;
        rest.remove(0, 1);
    }
    if (rest.startsWith('S')) {
        m.leadingSign = true;
        rest.remove(0, 1);
    }
    if (rest.endsWith("MI")) {
        m.trailingMinus = true;
        rest.chop(2);
    } else if (rest.endsWith('S')) {
        m.trailingSign = true;
        rest.chop(1);
    }
    m.width = rest.size() + (m.dollar ? 1 : 0);
    for (QChar c : rest) {
        if (c == 'D' || c == '.') {
            if (m.hasDecimal) raise(Ora::InvalidNumberFormatModel);
            m.hasDecimal = true;
            m.decimalMarker = c;
        } else if (c == '9' || c == '0') {
            (m.hasDecimal ? m.fracPart : m.intPart) += c;
        } else if ((c == 'G' || c == ',') && !m.hasDecimal) {
            m.intPart += c;
        } else {
            raise(Ora::InvalidNumberFormatModel);
        }
    }
    return m;
}

QString formatWithModel(double value, const NumberModel& m, const NlsSettings& nls) {
    const bool explicitSign = m.leadingSign || m.trailingSign || m.trailingMinus;
    const int overflowWidth = m.width + (explicitSign ? 0 : 1);
    if (!std::isfinite(value)) return QString(overflowWidth, '#');  // no model has room for it
    const alvor::data::DecimalDigits rounded =
        alvor::data::roundedToPlaces(alvor::data::decimalDigits(value), m.fracPart.size());
    const QString intDigits = rounded.integerDigits();
    int digitSlots = 0;
    for (QChar c : m.intPart)
        if (c == '9' || c == '0') ++digitSlots;
    if (intDigits.size() > digitSlots) return QString(overflowWidth, '#');

    // integer part, right to left
    const int firstZero = m.intPart.indexOf('0');
    QString intText;
    int digitIndex = intDigits.size() - 1;
    bool anyDigit = false;
    for (int k = m.intPart.size() - 1; k >= 0; --k) {
        const QChar c = m.intPart[k];
        if (c == 'G' || c == ',') {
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
    if (!anyDigit && m.fracPart.isEmpty() && !intText.isEmpty()) intText[intText.size() - 1] = '0';

    QString fracText = rounded.fractionDigits().leftJustified(m.fracPart.size(), '0');
    if (m.fillMode) {  // FM drops trailing zeros that only 9s asked for
        const int lastZero = m.fracPart.lastIndexOf('0');
        while (fracText.size() > lastZero + 1 && fracText.endsWith('0')) fracText.chop(1);
    }
    QString body = intText;
    if (m.hasDecimal) body += (m.decimalMarker == 'D' ? nls.decimalChar : QChar('.')) + fracText;
    if (m.dollar) {
        const int firstNonBlank = body.indexOf(QRegularExpression("[^ ]"));
        body.insert(firstNonBlank < 0 ? body.size() : firstNonBlank, '$');
    }
    if (m.leadingSign || !explicitSign) {
        const QChar sign = rounded.negative ? QChar('-') : (m.leadingSign ? QChar('+') : QChar(' '));
        int firstNonBlank = body.indexOf(QRegularExpression("[^ ]"));
        if (firstNonBlank < 0) firstNonBlank = body.size();
        body = QString(firstNonBlank, ' ') + sign + body.mid(firstNonBlank);
    } else if (m.trailingSign) {
        body += rounded.negative ? '-' : '+';
    } else if (m.trailingMinus) {
        body += rounded.negative ? '-' : ' ';
    }
    if (m.fillMode) body = body.trimmed();
    return body;
}

// ---- date format models ----

struct DateElement {
    QString token;  // upper-cased element, or literal text
    bool literal = false;
    QString written;  // as written (for the case of names)
};

const char* const kDateTokens[] = {"SYYYY", "YYYY", "RRRR", "HH24", "HH12", "MONTH", "MON", "YYY", "DDD",
                                   "DAY",   "YY",   "RR",   "MM",   "DD",   "DY",    "HH",  "MI",  "SS",
                                   "AM",    "PM",   "FM",   "FX",   "D",    "Y",     "Q",   "J"};

std::vector<DateElement> parseDateModel(const QString& model) {
    std::vector<DateElement> out;
    const QString upper = model.toUpper();
    for (int i = 0; i < model.size();) {
        if (model[i] == '"') {
            const int end = model.indexOf('"', i + 1);
            if (end < 0) raise(Ora::LiteralDoesNotMatchFormat);
            out.push_back({model.mid(i + 1, end - i - 1), true, {}});
            i = end + 1;
            continue;
        }
        bool matched = false;
        for (const char* tok : kDateTokens) {
            const QLatin1String t(tok);
            if (QStringView(upper).mid(i).startsWith(t)) {
                out.push_back({t, false, model.mid(i, t.size())});
                i += t.size();
                matched = true;
                break;
            }
        }
        if (matched) continue;
        if (model[i].isLetterOrNumber()) raise(Ora::DateFormatNotRecognized);
        out.push_back({QString(model[i]), true, {}});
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
    for (int k = 0; k < n; ++k) w = std::max<int>(w, QString::fromUtf8(names[k]).size());
    return w;
}

QString zeroPad(int value, int width, bool fill) {
    return fill ? QString::number(value) : QString("%1").arg(value, width, 10, QChar('0'));
}

int readNumber(const QString& text, int& pos, int maxDigits) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    int sign = 1;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+') && maxDigits >= 4) {
        sign = text[pos] == '-' ? -1 : 1;
        ++pos;
    }
    const int start = pos;
    int value = 0;
    while (pos < text.size() && pos - start < maxDigits && text[pos].isDigit())
        value = value * 10 + text[pos++].digitValue();
    if (pos == start) raise(Ora::NonNumericCharacter);
    return sign * value;
}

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
    const qint64 ms = ((qint64(hour) * 60 + minute) * 60 + second) * 1000;
    return double(QDate(year, month, day).toJulianDay() - kSerialEpochJulian) + double(ms) / kMsPerDay;
}

namespace {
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
    qint64 ms = std::llround((serial - day) * kMsPerDay);
    if (ms >= kMsPerDay) {  // rounded up to the next midnight
        ms -= kMsPerDay;
        day += 1;
    }
    const QDate date = QDate::fromJulianDay(kSerialEpochJulian + qint64(day));
    if (date.year() > 9999) raise(Ora::YearOutOfRange);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms));
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

double serialFromPlatformDays(double days) {
    if (!(days < 0)) return days;
    const double whole = std::trunc(days), fraction = whole - days;  // the time of day, counted forward
    return fraction == 0 ? days : whole + fraction;
}

double platformDaysFromSerial(double serial) {
    if (!(serial < 0)) return serial;
    const double day = std::floor(serial), fraction = serial - day;
    return fraction == 0 ? serial : day - fraction;
}

int weekdayFromName(const QString& name) {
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
    const char* names;  // spellings, separated by blanks
    double (*start)(double serial, const DateParts& p);
    double (*roundsUpFrom)(double start, const DateParts& p);  // null: start + halfLength
    double halfLength;                                         // days
};

double dayOf(const DateParts& p) { return serialFromParts(p.year, p.month, p.day); }
int dayOfYear(const DateParts& p) { return QDate(p.year, p.month, p.day).dayOfYear(); }
int weekdaySunday0(const DateParts& p) { return QDate(p.year, p.month, p.day).dayOfWeek() % 7; }
int centuryStartYear(int year) { return (year - 1) / 100 * 100 + 1; }
QDate isoYearStart(int year) {
    const QDate jan4(year, 1, 4);
    return jan4.addDays(1 - jan4.dayOfWeek());
}
double serialOf(const QDate& d) { return serialFromParts(d.year(), d.month(), d.day()); }

const DateUnit kDateUnits[] = {
    {"CC SCC", [](double, const DateParts& p) { return serialFromParts(centuryStartYear(p.year), 1, 1); },
     [](double, const DateParts& p) { return serialFromParts(centuryStartYear(p.year) + 50, 1, 1); }, 0},
    {"SYYYY YYYY YEAR SYEAR YYY YY Y RRRR RR", [](double, const DateParts& p) { return serialFromParts(p.year, 1, 1); },
     [](double, const DateParts& p) { return serialFromParts(p.year, 7, 1); }, 0},
    {"IYYY IYY IY I",
     [](double, const DateParts& p) {
         const QDate d(p.year, p.month, p.day);
         const QDate next = isoYearStart(p.year + 1);
         return serialOf(d >= next                   ? next
                         : d >= isoYearStart(p.year) ? isoYearStart(p.year)
                                                     : isoYearStart(p.year - 1));
     },
     [](double start, const DateParts&) {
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
    const QString u = unit.isEmpty() ? QString("DD") : unit.trimmed().toUpper();
    for (const DateUnit& d : kDateUnits)
        if (QString::fromLatin1(d.names).split(' ').contains(u)) return d;
    raise(Ora::BadPrecision);
}

}  // namespace

double truncDate(double serial, const QString& unit) { return dateUnit(unit).start(serial, partsFromSerial(serial)); }

double roundDate(double serial, const QString& unit) {
    const DateUnit& u = dateUnit(unit);
    if (!u.roundsUpFrom) return truncDate(serial + u.halfLength, unit);
    const DateParts p = partsFromSerial(serial);
    const double start = u.start(serial, p);
    if (serial < u.roundsUpFrom(start, p)) return start;
    // The next period starts after this one's last day.
    double next = start + 1;
    while (u.start(next, partsFromSerial(next)) == start) next += 1;
    return u.start(next, partsFromSerial(next));
}

// ---- numbers ----

QString numberToText(double value, const NlsSettings& nls) {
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
    if (model.isEmpty()) return numberToText(value, nls);
    return formatWithModel(value, parseNumberModel(model), nls);
}

NumberValue textToNumber(const QString& text, const QString& model, const NlsSettings& nls) {
    QString s = text.trimmed();
    if (s.isEmpty()) raise(Ora::InvalidNumber);
    if (model.isEmpty()) {
        // Text without a model reads as the data layer reads any number
        // under the session's decimal character; whole numbers stay exact.
        bool whole = false;
        const qint64 n = s.toLongLong(&whole);
        if (whole) return n;
        const std::optional<double> number = alvor::data::readDecimalNumber(s, nls.decimalChar);
        if (!number) raise(Ora::InvalidNumber);
        if (*number == std::floor(*number) && std::fabs(*number) < 9e15) return qint64(*number);
        return *number;
    }
    QChar decimal = nls.decimalChar;
    QString groups;
    if (!model.isEmpty()) {
        const NumberModel m = parseNumberModel(model);
        decimal = m.hasDecimal ? (m.decimalMarker == 'D' ? nls.decimalChar : QChar('.')) : QChar();
        if (m.intPart.contains('G')) groups += nls.groupChar;
        if (m.intPart.contains(',')) groups += ',';
        if (m.dollar) s.remove('$');
        if (m.trailingMinus || m.trailingSign) {
            if (s.endsWith('-')) {
                s.chop(1);
                s.prepend('-');
            } else if (s.endsWith('+')) s.chop(1);
        }
    }
    QString plain;
    bool seenDecimal = false;
    for (int k = 0; k < s.size(); ++k) {
        const QChar c = s[k];
        if (c.isDigit() || ((c == '-' || c == '+') && k == 0)) {
            plain += c;
        } else if (!decimal.isNull() && c == decimal && !seenDecimal) {
            plain += '.';
            seenDecimal = true;
        } else if (groups.contains(c) && !seenDecimal) {
            continue;
        } else if ((c == 'E' || c == 'e') && model.isEmpty() && k + 1 < s.size()) {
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
    const QString effective = model.isEmpty() ? nls.dateFormat : model;
    const DateParts p = partsFromSerial(serial);
    const int dayOfWeek = QDate(p.year, p.month, p.day).dayOfWeek() % 7;  // 0 Sunday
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
        if (t == "YYYY" || t == "RRRR" || t == "SYYYY") out += zeroPad(p.year, 4, fill);
        else if (t == "YYY") out += zeroPad(p.year % 1000, 3, fill);
        else if (t == "YY" || t == "RR") out += zeroPad(p.year % 100, 2, fill);
        else if (t == "Y") out += QString::number(p.year % 10);
        else if (t == "MM") out += zeroPad(p.month, 2, fill);
        else if (t == "DD") out += zeroPad(p.day, 2, fill);
        else if (t == "DDD") out += zeroPad(QDate(p.year, p.month, p.day).dayOfYear(), 3, fill);
        else if (t == "D") out += QString::number(dayOfWeek + 1);
        else if (t == "Q") out += QString::number((p.month - 1) / 3 + 1);
        else if (t == "J") out += QString::number(QDate(p.year, p.month, p.day).toJulianDay());
        else if (t == "HH24") out += zeroPad(p.hour, 2, fill);
        else if (t == "HH" || t == "HH12") out += zeroPad(p.hour % 12 == 0 ? 12 : p.hour % 12, 2, fill);
        else if (t == "MI") out += zeroPad(p.minute, 2, fill);
        else if (t == "SS") out += zeroPad(p.second, 2, fill);
        else if (t == "AM" || t == "PM") out += caseLike(e.written, p.hour < 12 ? "AM" : "PM");
        else if (t == "MON") out += caseLike(e.written, QString::fromUtf8(kMonthAbbrev[p.month - 1]));
        else if (t == "MONTH") {
            QString name = caseLike(e.written, QString::fromUtf8(kMonths[p.month - 1]));
            out += fill ? name : name.leftJustified(longest(kMonths, 12));
        } else if (t == "DY") out += caseLike(e.written, QString::fromUtf8(kDayAbbrev[dayOfWeek]));
        else if (t == "DAY") {
            QString name = caseLike(e.written, QString::fromUtf8(kDays[dayOfWeek]));
            out += fill ? name : name.leftJustified(longest(kDays, 7));
        }
    }
    return out;
}

double textToDate(const QString& text, const QString& model, const NlsSettings& nls) {
    const QString effective = model.isEmpty() ? nls.dateFormat : model;
    const QDate today = QDate::currentDate();
    int year = today.year(), month = today.month(), day = 1, hour = 0, minute = 0, second = 0;
    bool pm = false, twelveHour = false;
    int pos = 0;
    const QString s = text;
    for (const DateElement& e : parseDateModel(effective)) {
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
        else if (t == "RRRR" || t == "RR" || t == "YY") {
            const int start = pos;
            const int v = readNumber(s, pos, t.size() == 4 ? 4 : (t == "YY" ? 2 : 4));
            if (pos - start > 2) year = v;
            else if (t == "YY") year = today.year() / 100 * 100 + v;
            else year = (v < 50 ? 2000 : 1900) + v;  // RR: the 50-year window around 2000
        } else if (t == "MM") month = readNumber(s, pos, 2);
        else if (t == "MON" || t == "MONTH") month = readName(s, pos, kMonths, kMonthAbbrev, 12, Ora::InvalidMonth) + 1;
        else if (t == "DD") day = readNumber(s, pos, 2);
        else if (t == "HH24") hour = readNumber(s, pos, 2);
        else if (t == "HH" || t == "HH12") {
            hour = readNumber(s, pos, 2);
            twelveHour = true;
        } else if (t == "MI") minute = readNumber(s, pos, 2);
        else if (t == "SS") second = readNumber(s, pos, 2);
        else if (t == "AM" || t == "PM") {
            const QString mark = s.mid(pos, 2).toUpper();
            if (mark != "AM" && mark != "PM") raise(Ora::MeridianRequired);
            pm = mark == "PM";
            pos += 2;
        } else if (t == "DY" || t == "DAY") {
            readName(s, pos, kDays, kDayAbbrev, 7, Ora::InvalidDayOfWeek);
        } else {
            raise(Ora::DateFormatNotRecognized);
        }
    }
    while (pos < s.size() && s[pos] == ' ') ++pos;
    if (pos < s.size()) raise(Ora::DatePictureEndsEarly);
    if (twelveHour) {
        if (hour < 1 || hour > 12) raise(Ora::HourOutOf12);
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (year == 0 || year < -4713 || year > 9999) raise(Ora::YearOutOfRange);
    if (month < 1 || month > 12) raise(Ora::InvalidMonth);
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
    return alvor::data::roundedToPlaces(alvor::data::decimalDigits(value), places).toDouble();
}

double truncDecimal(double value, int places) {
    if (!std::isfinite(value)) return value;
    return alvor::data::truncatedToPlaces(alvor::data::decimalDigits(value), places).toDouble();
}

}  // namespace alvor::oradb::sql
