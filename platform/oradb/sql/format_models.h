// Oracle's conversions between text, numbers and dates: the format models of
// TO_CHAR, TO_NUMBER and TO_DATE ('09', 'FM990D00', '999G999D99',
// 'DD/MM/YYYY HH24:MI:SS', ...) and the default conversions that use the
// session's NLS settings; a conversion Oracle refuses raises its OraError
// ("ORA-01722: invalid number"). Dates are the platform's serial days (days since
// 1899-12-30, the fraction the time of day).
#pragma once

#include <QString>
#include <optional>
#include <stdexcept>
#include <variant>

#include "ora_error.h"
#include "session_settings.h"

namespace alvor::oradb::sql {

constexpr qint64 kMsPerDay = 86400000;

// A number as SQLite keeps it: whole numbers as integers.
using NumberValue = std::variant<qint64, double>;

// TO_CHAR(number[, model]). Without a model: Oracle's shortest form, with
// the NLS decimal character and no leading zero (".5"), never binary noise.
QString numberToText(double value, const QString& model, const NlsSettings& nls);
QString numberToText(double value, const NlsSettings& nls);

// TO_NUMBER(text[, model]); blanks around the digits are accepted.
NumberValue textToNumber(const QString& text, const QString& model, const NlsSettings& nls);

// TO_CHAR(date[, model]); the model defaults to NLS_DATE_FORMAT.
QString dateToText(double serial, const QString& model, const NlsSettings& nls);

// TO_DATE(text[, model]); the model defaults to NLS_DATE_FORMAT.
double textToDate(const QString& text, const QString& model, const NlsSettings& nls);

// Serial days of a calendar date and time; the inverse splits one. A
// serial is a plain count of days, on both sides of 1899-12-30: -1.25 is
// 1899-12-28 18:00, so that date arithmetic holds before that day too.
double serialFromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
struct DateParts {
    int year, month, day, hour, minute, second;
};
// ORA-01841 for a serial outside Oracle's dates (see checkedDate).
DateParts partsFromSerial(double serial);

// Oracle's dates run from 1 January 4712 BC to 31 December 9999 23:59:59: a
// serial outside them (infinite ones included) raises ORA-01841; one inside
// is returned as it is.
double checkedDate(double serial);

// The platform's date-time values count the time of day forward from
// midnight also before 1899-12-30 (-1.25 is 1899-12-29 06:00); the
// engine's serials count days straight on. These convert a value between
// the two as it crosses into the engine (a bound value, a stored row) and
// back out (a fetched column). Both are the identity from 1899-12-30 on.
double serialFromPlatformDays(double days);
double platformDaysFromSerial(double serial);

// TRUNC(date, unit) and ROUND(date, unit) with Oracle's units: century, year,
// ISO year, quarter, month, week (WW, IW, W), day (default), first day of the
// week, hour and minute; another unit raises ORA-01899.
double truncDate(double serial, const QString& unit);
double roundDate(double serial, const QString& unit);

// NEXT_DAY's weekday, named in the session's date language in full
// ("SEGUNDA-FEIRA", also "SEGUNDA") or abbreviated ("SEG"): 0 is Sunday.
int weekdayFromName(const QString& name);

}  // namespace alvor::oradb::sql

namespace alvor::oradb::sql {
// ROUND(x, places) of Oracle: half away from zero, on the decimal digits the
// value was meant to have (2.675 rounds to 2.68).
double roundDecimal(double value, int places);
// TRUNC(x, places): toward zero, likewise.
double truncDecimal(double value, int places);
}  // namespace alvor::oradb::sql
