/*
 * Tests how one graph axis keeps a linear and a logarithmic range side by side, with the log flag
 * choosing which pair the range accessors read and write. The tests also cover how a log range is
 * derived from a linear one, and which validation message is reported first across the X, Y1 and
 * Y2 axes.
 */
#include "core/quantities/graph_settings.h"

#include <gtest/gtest.h>

using namespace quellon;

// A non-positive min becomes 1e-12, or three decades below max when max is at most 1e-12 (1e-13
// gives 1e-16). A non-positive max becomes three decades above that floor.
TEST(GraphSettings, LogarithmicRangeOfferedForALinearOne) {
    const struct {
        double min, max, logMin, logMax;
    } cases[] = {
        {-5.0, 5.0, 1e-12, 5.0},    {-1.0, 1e-13, 1e-16, 1e-13}, {2.0, 8.0, 2.0, 8.0},
        {-5.0, -1.0, 1e-12, 1e-9},  // nothing positive: three decades above the floor
        {0.0, 1e-12, 1e-15, 1e-12},
    };
    for (const auto& c : cases) {
        AxisSettings a;
        a.min = c.min;
        a.max = c.max;
        deriveLogRange(a);
        EXPECT_DOUBLE_EQ(a.logMin, c.logMin) << c.min << ".." << c.max;
        EXPECT_DOUBLE_EQ(a.logMax, c.logMax) << c.min << ".." << c.max;
    }
}

// Per axis, min > 0 is checked before max > 0, which is checked before max > min. The positivity
// checks run on any log axis, and max > min runs only with a manual range.
TEST(GraphSettings, ValidationMessagesInOrder) {
    enum Axis { X, Y1, Y2 };
    const struct {
        Axis axis;
        bool log, manual;
        double min, max;
        const char* text;  // nullptr: accepted
    } cases[] = {
        {X, true, true, 0.0, 10.0, "Xmin value must be greater than 0."},
        {X, true, false, -1.0, 10.0,
         "Xmin value must be greater than 0."},  // log checks need no manual range
        {X, true, true, 1.0, 0.0, "Xmax value must be greater than 0."},
        {X, false, true, 5.0, 5.0, "Xmax value must be greater than Xmin value."},
        {X, false, false, 5.0, 1.0, nullptr},  // autoscale: the range is not used
        {X, false, true, -5.0, -1.0, nullptr},
        {Y1, true, true, -2.0, 3.0, "Y1min value must be greater than 0."},
        {Y1, true, true, 2.0, -3.0, "Y1max value must be greater than 0."},
        {Y1, true, true, 3.0, 2.0, "Y1max value must be greater than Y1min value."},
        {Y2, true, true, 0.0, 3.0, "Y2min value must be greater than 0."},
        {Y2, true, true, 2.0, 0.0, "Y2max value must be greater than 0."},
        {Y2, false, true, 2.0, 1.0, "Y2max value must be greater than Y2min value."},
    };
    for (const auto& c : cases) {
        GraphSettings s;
        // Only the chosen axis is changed, so the other axes keep their defaults and must pass
        // validation.
        AxisSettings& a = c.axis == X ? s.x : c.axis == Y1 ? s.y1 : s.y2;
        a.log = c.log;
        a.manualRange = c.manual;
        // With log set, these write logMin and logMax, so the log cases test that pair.
        a.setRangeMin(c.min);
        a.setRangeMax(c.max);
        const std::optional<Message> m = validateGraphSettings(s);
        if (!c.text) {
            // The streamed text is evaluated only on failure, when m holds a message.
            EXPECT_FALSE(m) << m->text;
            continue;
        }
        ASSERT_TRUE(m) << c.text;
        EXPECT_EQ(*m, (Message{"Error!", c.text}));
    }

    // The first failing axis is reported; a graph with one Y axis ignores Y2.
    GraphSettings s;
    s.y1.manualRange = s.y2.manualRange = true;
    s.y1.min = s.y2.min = 2.0;
    EXPECT_EQ(validateGraphSettings(s)->text, "Y1max value must be greater than Y1min value.");
    s.y1.max = 3.0;
    // Y1 now passes, so the same fault on Y2 is reported; passing false skips Y2.
    EXPECT_EQ(validateGraphSettings(s)->text, "Y2max value must be greater than Y2min value.");
    EXPECT_FALSE(validateGraphSettings(s, false));
}

TEST(GraphSettings, RangeFieldsEditThePairOfTheMapping) {
    AxisSettings a;
    a.min = -1.0;
    a.max = 4.0;
    deriveLogRange(a);
    // deriveLogRange set logMin to 1e-12; in log mode only logMin changes, and min stays -1.
    a.log = true;
    a.setRangeMin(0.5);
    EXPECT_DOUBLE_EQ(a.logMin, 0.5);
    EXPECT_DOUBLE_EQ(a.min, -1.0);
    a.log = false;
    EXPECT_DOUBLE_EQ(a.rangeMin(), -1.0);
    EXPECT_DOUBLE_EQ(a.rangeMax(), 4.0);
}

TEST(GraphSettings, EqualScalesAreOnUntilSwitchedOff) {
    // A fresh record, and the one a cleared graph starts from, keep a
    // Nyquist graph on one scale.
    const GraphSettings fresh;
    EXPECT_TRUE(fresh.equalScales);
    GraphSettings off = fresh;
    off.equalScales = false;
    // The equalScales flag alone makes the two records unequal.
    EXPECT_NE(off, fresh);  // stored and compared with the other settings
    EXPECT_FALSE(validateGraphSettings(off, false));
}
