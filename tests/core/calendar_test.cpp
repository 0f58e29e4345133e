/*
 * Checks the calendar arithmetic: secondsBetween on a table of valid, boundary and refused date
 * pairs, and dateFromSeconds counting forward from year 0 with fixed month lengths, refusing what
 * it cannot turn into a date.
 */
#include "core/common/calendar.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quellon;

// Every invalid field, year past 2200 or reference later than the other time is expected to give 0
// rather than a negative count.
TEST(SecondsBetween, Rules) {
    const struct {
        const char* what;
        // Without this flag the hundredths field is left out, so 5.75 s against 5.25 s counts as
        // 0.
        bool hundredths;
        DateTime later, ref;
        // The difference is taken over the whole date, not field by field: day 2 00:00 minus day 1
        // 01:00 gives 23 h, 82800 s, though the later hour is smaller.
        float expected;
    } cases[] = {
        {"equal", false, {2020, 5, 1, 10, 0, 0, 0}, {2020, 5, 1, 10, 0, 0, 0}, 0.0f},
        {"one day gregorian", false, {2020, 3, 1, 0, 0, 0, 0}, {2020, 2, 29, 0, 0, 0, 0}, 86400.0f},
        {"leap century 2000",
         false,
         {2000, 3, 1, 0, 0, 0, 0},
         {2000, 2, 28, 0, 0, 0, 0},
         172800.0f},
        {"no leap 1900", false, {1900, 3, 1, 0, 0, 0, 0}, {1900, 2, 28, 0, 0, 0, 0}, 86400.0f},
        {"two-digit year, one day", false, {7, 1, 2, 0, 0, 0, 0}, {7, 1, 1, 0, 0, 0, 0}, 86400.0f},
        {"two-digit year 0 is leap",
         false,
         {0, 3, 1, 0, 0, 0, 0},
         {0, 2, 28, 0, 0, 0, 0},
         172800.0f},
        {"two-digit year 100 is leap",
         false,
         {100, 3, 1, 0, 0, 0, 0},
         {100, 2, 28, 0, 0, 0, 0},
         172800.0f},
        {"year boundary", false, {2021, 1, 1, 0, 0, 1, 0}, {2020, 12, 31, 23, 59, 59, 0}, 2.0f},
        {"minute 60 invalid", false, {2020, 1, 1, 0, 60, 0, 0}, {2020, 1, 1, 0, 0, 0, 0}, 0.0f},
        {"month 13 invalid", false, {2020, 13, 1, 0, 0, 0, 0}, {2020, 1, 1, 0, 0, 0, 0}, 0.0f},
        {"negative field", false, {2020, 1, 1, 0, 0, 0, 0}, {2020, 1, -1, 0, 0, 0, 0}, 0.0f},
        {"year above 2200", false, {2201, 1, 1, 0, 0, 0, 0}, {2200, 1, 1, 0, 0, 0, 0}, 0.0f},
        {"reference nowhere earlier",
         false,
         {2020, 1, 1, 0, 0, 0, 0},
         {2020, 1, 1, 0, 0, 5, 0},
         0.0f},
        {"only hundredths", true, {2020, 1, 1, 0, 0, 5, 75}, {2020, 1, 1, 0, 0, 5, 25}, 0.5f},
        {"hundredths ignored without flag",
         false,
         {2020, 1, 1, 0, 0, 5, 75},
         {2020, 1, 1, 0, 0, 5, 25},
         0.0f},
        {"with hundredths", true, {2020, 1, 1, 0, 0, 6, 10}, {2020, 1, 1, 0, 0, 5, 60}, 0.5f},
        {"simple calendar hundredths", true, {5, 1, 1, 0, 0, 6, 10}, {5, 1, 1, 0, 0, 5, 60}, 0.5f},
        {"earlier in some field",
         false,
         {2020, 1, 2, 0, 0, 0, 0},
         {2020, 1, 1, 1, 0, 0, 0},
         82800.0f},
    };
    // EXPECT_FLOAT_EQ allows a few float units in the last place; the case name labels a failure.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(secondsBetween(c.hundredths, c.later, c.ref), c.expected) << c.what;
}

TEST(DateFromSeconds, CountsFromYearZeroWithFixedMonths) {
    DateTime t;
    ASSERT_TRUE(dateFromSeconds(0.0f, t));
    EXPECT_EQ(t.year, 0);
    EXPECT_EQ(t.month, 1);
    EXPECT_EQ(t.day, 1);

    // Days count from 1, so 86400 + 3600 + 60 + 1.5 s lands on day 2 at 01:01:01 with 50
    // hundredths.
    ASSERT_TRUE(dateFromSeconds(90061.5f, t));  // 1 day, 1 h, 1 min, 1.5 s
    EXPECT_EQ(t.day, 2);
    EXPECT_EQ(t.hour, 1);
    EXPECT_EQ(t.minute, 1);
    EXPECT_EQ(t.second, 1);
    EXPECT_EQ(t.hundredths, 50);

    // February has 28 days even in year 0; a year is 365 days.
    ASSERT_TRUE(dateFromSeconds((31 + 28) * 86400.0f, t));
    // 59 days is 5097600 s, which reaches March 1 only because February keeps 28 days in year 0.
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 1);
    // 365 days, 31536000 s, rolls over to year 1, January 1, so no leap day is added to year 0.
    ASSERT_TRUE(dateFromSeconds(365 * 86400.0f, t));
    EXPECT_EQ(t.year, 1);
    EXPECT_EQ(t.month, 1);
    EXPECT_EQ(t.day, 1);
    // The last hundredth of a day stays in that day.
    ASSERT_TRUE(dateFromSeconds(86399.99f, t));
    EXPECT_EQ(t.day, 1);
}

TEST(DateFromSeconds, RefusesNegativeAndUnrepresentable) {
    // Fields start at 1 so the checks below can see that the refused call reset year and month to
    // 0.
    DateTime t{1, 1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(dateFromSeconds(-1.0f, t));
    EXPECT_EQ(t.year, 0);
    EXPECT_EQ(t.month, 0);
    EXPECT_FALSE(dateFromSeconds(std::numeric_limits<float>::infinity(), t));
    EXPECT_FALSE(dateFromSeconds(std::numeric_limits<float>::quiet_NaN(), t));
}
