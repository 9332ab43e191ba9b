// The platform's date-time value: whole days since 1899-12-30 plus the time
// of day as a fraction. Before that day the serial is negative but the
// fraction still counts forward from midnight (-1.25 is 1899-12-29 06:00),
// which is why the integral part and the fraction are handled apart.
#include "platform/data/datetime.h"

#include <cmath>

namespace alvor::data {

namespace {

constexpr qint64 msPerDay = 86'400'000;
const QDate epoch(1899, 12, 30);

// The serial split into a whole day count and the milliseconds of that day,
// rounded to the millisecond (a rounding that reaches midnight moves to the
// next day, away from the epoch as the sign of the serial says).
struct SplitSerial {
    qint64 day;
    qint64 msOfDay;
};

SplitSerial split(double serial) {
    const double whole = std::trunc(serial);
    qint64 day = static_cast<qint64>(whole);
    qint64 ms = std::llround(std::fabs(serial - whole) * msPerDay);
    if (ms >= msPerDay) {
        ms -= msPerDay;
        day += serial < 0 ? -1 : 1;
    }
    return {day, ms};
}

double join(qint64 day, qint64 msOfDay) {
    const double fraction = static_cast<double>(msOfDay) / msPerDay;
    return day < 0 ? day - fraction : day + fraction;
}

}  // namespace

DateTime DateTime::fromDate(const QDate& date) { return DateTime(static_cast<double>(epoch.daysTo(date))); }

DateTime DateTime::fromDateTime(const QDateTime& dateTime) {
    const QDateTime local = dateTime.toLocalTime();
    return DateTime(join(epoch.daysTo(local.date()), local.time().msecsSinceStartOfDay()));
}

DateTime DateTime::fromParts(int year, int month, int day, int hour, int minute, int second, int msec) {
    const qint64 ms = ((static_cast<qint64>(hour) * 60 + minute) * 60 + second) * 1000 + msec;
    return DateTime(join(epoch.daysTo(QDate(year, month, day)), ms));
}

DateTime DateTime::now() { return fromDateTime(QDateTime::currentDateTime()); }

QDate DateTime::date() const { return epoch.addDays(split(days).day); }

QTime DateTime::time() const { return QTime::fromMSecsSinceStartOfDay(static_cast<int>(split(days).msOfDay)); }

QDateTime DateTime::toQDateTime() const { return QDateTime(date(), time()); }

DateTime DateTime::dateOnly() const { return DateTime(static_cast<double>(split(days).day)); }

bool DateTime::hasTime() const { return split(days).msOfDay != 0; }

}  // namespace alvor::data
