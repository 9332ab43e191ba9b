// DateTime: the platform's date-time value, a double counting days since
// 1899-12-30 (the integral part the date, the fraction the time of day).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace alvor::data {

struct DateTime {
    double days = 0.0;

    DateTime() = default;
    explicit DateTime(double serial) : days(serial) {}

    static DateTime fromDate(const QDate& date);
    static DateTime fromDateTime(const QDateTime& dateTime);  // local time, milliseconds kept
    static DateTime fromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0);
    static DateTime now();

    QDate date() const;  // the calendar day (time cut off)
    QTime time() const;  // the time of day, rounded to the millisecond
    QDateTime toQDateTime() const;
    DateTime dateOnly() const;  // whole days: the time of day cut off
    bool hasTime() const;       // fraction not zero (after millisecond rounding)

    bool operator==(const DateTime& o) const { return days == o.days; }
    auto operator<=>(const DateTime& o) const { return days <=> o.days; }
};

}  // namespace alvor::data
