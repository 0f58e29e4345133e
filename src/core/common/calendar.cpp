/*
 * Computes the seconds between two DateTime values and turns a count of seconds back into a
 * DateTime. secondsBetween checks both values, decides by a field-by-field test whether the
 * reference is earlier, then counts days in the Gregorian calendar when both years are 1900 or
 * later and in the simple four-year calendar otherwise. dateFromSeconds uses a third calendar of
 * 365-day years with no leap days, so it does not undo secondsBetween.
 */
#include "core/common/calendar.h"

#include <cmath>
#include <cstdint>

namespace quellon {

namespace {

// Month and day may be 0, and a day is not checked against its month's length: gregorianSeconds
// rolls such dates over.
bool valid(const DateTime& t) {
    if (t.year < 0 || t.month < 0 || t.day < 0 || t.hour < 0 || t.minute < 0 || t.second < 0 ||
        t.hundredths < 0)
        return false;
    return t.year <= 2200 && t.month <= 12 && t.day <= 31 && t.hour <= 23 && t.minute <= 59 &&
           t.second <= 59 && t.hundredths <= 99;
}

// Days from 1970-01-01 in the proleptic Gregorian calendar (month 1..12).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts years from March so that a leap day falls at a year's end. For 1970-01-01: y = 1969,
    // era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Seconds of a date-time as the C library's mktime normalises it: month 0 is
// December of the year before, day 0 the last day of the month before.
std::int64_t gregorianSeconds(const DateTime& t) {
    std::int64_t year = t.year;
    int month = t.month;
    if (month == 0) {
        month = 12;
        --year;
    }
    // Days are added linearly, so 1970-02-31 gives 31 + 30 = 61, which is March 3, and day 0 gives
    // the month before's last day.
    std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), 1) + t.day - 1;
    return ((days * 24 + t.hour) * 60 + t.minute) * 60 + t.second;
}

constexpr int kMonthDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Seconds in the simple calendar used for years before 1900: every year
// divisible by 4 has a 29-day February.
std::int64_t simpleSeconds(const DateTime& t) {
    // (year + 3) / 4 counts the leap years before `year`, for example 2 for year 5 (years 0 and
    // 4).
    std::int64_t days = std::int64_t{t.year} * 365 + (t.year + 3) / 4;
    for (int m = 1; m < t.month; ++m) days += kMonthDays[m] + (m == 2 && t.year % 4 == 0 ? 1 : 0);
    days += t.day - 1;
    return ((days * 24 + t.hour) * 60 + t.minute) * 60 + t.second;
}

}  // namespace

float secondsBetween(bool withHundredths, const DateTime& later, const DateTime& reference) {
    DateTime a = later, r = reference;
    // Clearing hundredths before the check means out-of-range hundredths do not matter when they
    // are not counted.
    if (!withHundredths) a.hundredths = r.hundredths = 0;
    if (!valid(a) || !valid(r)) return 0.0f;

    const int fa[7] = {a.year, a.month, a.day, a.hour, a.minute, a.second, a.hundredths};
    const int fr[7] = {r.year, r.month, r.day, r.hour, r.minute, r.second, r.hundredths};
    // The test is per field, not chronological: the result is 0 only when no field of the
    // reference is smaller than the same field of `later`.
    bool someSmaller = false;
    bool onlyHundredthsDiffer = true;
    for (int i = 0; i < 7; ++i) {
        if (fr[i] < fa[i]) someSmaller = true;
        if (i < 6 && fr[i] != fa[i]) onlyHundredthsDiffer = false;
    }
    if (!someSmaller) return 0.0f;
    // For example, 42 against 17 hundredths gives 0.25 s.
    if (onlyHundredthsDiffer) return static_cast<float>((a.hundredths - r.hundredths) / 100.0);

    const std::int64_t hundredths = a.hundredths - r.hundredths;
    if (a.year >= 1900 && r.year >= 1900) {
        const double whole = static_cast<double>(gregorianSeconds(a) - gregorianSeconds(r));
        return static_cast<float>(whole + static_cast<double>(hundredths) / 100.0);
    }
    // Counted in whole hundredths before the one division, so no rounding happens before the end.
    const std::int64_t count = (simpleSeconds(a) - simpleSeconds(r)) * 100 + hundredths;
    return static_cast<float>(static_cast<double>(count) / 100.0);
}

bool dateFromSeconds(float seconds, DateTime& out) {
    out = DateTime{};
    // More than a billion years cannot be told as a date; NaN is no time at all.
    if (!(seconds >= 0.0f) || seconds > 3.0e16f) return false;
    // Example: 100000 s gives 10,000,000 hundredths, that is day 1 with 1,360,000 left, which is
    // 03:46:40 on month 1, day 2, year 0.
    std::int64_t hundredths = static_cast<std::int64_t>(seconds * 100.0f);
    constexpr std::int64_t kDay = 8640000;
    std::int64_t days = hundredths / kDay;
    hundredths %= kDay;

    out.year = static_cast<int>(days / 365);
    int dayOfYear = static_cast<int>(days % 365);
    int month = 1;
    while (dayOfYear >= kMonthDays[month]) dayOfYear -= kMonthDays[month++];
    out.month = month;
    out.day = dayOfYear + 1;
    out.hour = static_cast<int>(hundredths / 360000);
    hundredths %= 360000;
    out.minute = static_cast<int>(hundredths / 6000);
    hundredths %= 6000;
    out.second = static_cast<int>(hundredths / 100);
    out.hundredths = static_cast<int>(hundredths % 100);
    return true;
}

}  // namespace quellon
