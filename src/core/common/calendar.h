// Calendar arithmetic of the instrument files: elapsed seconds between two
// date-times and the date-time of a number of seconds.
#pragma once

namespace quellon {

struct DateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, hundredths = 0;
};

// Seconds from `reference` to `later`. Invalid fields, or a reference that is
// nowhere earlier than `later`, give 0. Years from 1900 on use the Gregorian
// calendar; earlier (two-digit) years a calendar with February of 29 days in
// every fourth year. Hundredths count only when `withHundredths` is set.
float secondsBetween(bool withHundredths, const DateTime& later, const DateTime& reference);

// The date-time `seconds` after day 1 of month 1 of year 0 in a calendar of
// 365-day years (February always 28 days). Negative (or unrepresentable)
// seconds fail and give an all-zero date-time.
bool dateFromSeconds(float seconds, DateTime& out);

}  // namespace quellon
