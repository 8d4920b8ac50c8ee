/*
 * Tests numeric::format, which writes a number by a pattern. In the pattern, '0' always places a
 * digit, '#' places one only when there is one to show, and any other text is kept as it stands.
 */
#include "numeric/format.h"

#include <gtest/gtest.h>

using numeric::format;

TEST(Format, Patterns)
{
    struct Case
    {
        double x;
        const char *pattern;
        const char *expected;
    };
    // Rounding is half away from zero, and a result that rounds to zero carries no sign, so -0.01
    // with "0.0" gives "0.0". A pattern starting with the point drops a zero integer part (0.2
    // gives ".2") but keeps real integer digits (1 gives "1.0"). Extra zeros before the point pad,
    // so 9 with "000" gives "009".
    const Case cases[] = {
        {3500, "0 r/min", "3500 r/min"},
        {1831.0546875, "0 r/min", "1831 r/min"},
        {-40, "0", "-40"},
        {0, "0", "0"},
        {2.5, "0", "3"}, // halves away from zero
        {-2.5, "0", "-3"},
        {2142.857142857, "0", "2143"},
        {0.2, ".0", ".2"},
        {1, ".0", "1.0"},
        {0, ".0", ".0"},
        {0.8, ".0", ".8"},
        {1.07421875, "0.00 V", "1.07 V"},
        {0.125, "0.00 V", "0.13 V"},
        {24.7311827957, "0.0 KPa", "24.7 KPa"},
        {1.0, "0.000 V", "1.000 V"},
        {-39.99, "0.0 \u2103", "-40.0 \u2103"},
        {9999, "0.0", "9999.0"},
        {7496.2518740, "0.0", "7496.3"},
        {9, "000", "009"},
        {109, "000", "109"},
        {3, "00", "03"},
        {21, "00", "21"},
        {-0.01, "0.0", "0.0"}, // rounds to zero: no sign
        {9.99, "0.0", "10.0"},
        {0.95, ".0", "1.0"},
        {99.5, "0", "100"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(format(c.x, c.pattern), c.expected) << c.x << " with " << c.pattern;
}

TEST(Format, SingleUsesItsOwnDigits)
{
    // 1.1f is 1.10000002384 as a double; the single's own digits are what is shown.
    EXPECT_EQ(format(1.1f, "0.000000000"), "1.100000000");
    // The float overload also rounds halves away from zero, as 2.5f giving "3" shows.
    EXPECT_EQ(format(0.6f * 5, "0"), "3");
    EXPECT_EQ(format(2.5f, "0"), "3");
}

TEST(Format, OddInputsStaySane)
{
    EXPECT_EQ(format(12.5, ""), "12.5");
    EXPECT_EQ(format(12.5, "abc"), "abc");
    EXPECT_EQ(format(5.0, "."), "5");
    EXPECT_EQ(format(5.0, "#.#"), "5");
    EXPECT_EQ(format(5.25, "#.##"), "5.25");
    EXPECT_EQ(format(5.2, "0.0#"), "5.2");
    EXPECT_EQ(format(0.0, "#"), "");
    // NaN and infinity come out as words whatever the pattern, and 1e20 is written in full digits
    // without an exponent.
    EXPECT_EQ(format(std::numeric_limits<double>::quiet_NaN(), "0"), "NaN");
    EXPECT_EQ(format(std::numeric_limits<double>::infinity(), "0"), "Infinity");
    EXPECT_EQ(format(1e20, "0"), "100000000000000000000");
}
