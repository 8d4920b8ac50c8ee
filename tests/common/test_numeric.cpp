/*
 * Checks the numeric helpers: rounding that sends exact halves to the even neighbour, an integer
 * part taken by flooring, range-checked conversions to 16- and 32-bit integers and to single
 * precision, and checked add, subtract, multiply and divide. Each out-of-range case raises
 * RuntimeError carrying an error number instead of wrapping or dividing by zero.
 */
#include "numeric/checked.h"
#include "numeric/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace numeric;

TEST(Rounding, HalvesToEven)
{
    struct Case
    {
        double x;
        double expected;
    };
    // Exact halves go to the even neighbour in both signs, values just off a half round normally,
    // and 2279.5 goes up because 2280 is even.
    const Case cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {-0.5, 0}, {-1.5, -2},
                          {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {7, 7},    {2279.5, 2280}};
    for (const auto &c : cases)
        EXPECT_EQ(roundHalfEven(c.x), c.expected) << c.x;
    EXPECT_EQ(toInt32(1457.5), 1458);
    EXPECT_EQ(toInt32(1456.5), 1456);
}

TEST(Rounding, IntIsFloor)
{
    EXPECT_EQ(intPart(2.9), 2);
    // Flooring, not truncation: -2.1 gives -3 where truncation would give -2.
    EXPECT_EQ(intPart(-2.1), -3);
    EXPECT_EQ(intPart(9.0), 9);
}

TEST(Rounding, ConversionsOutOfRangeOverflow)
{
    EXPECT_EQ(toInt16(32767.4), 32767);
    EXPECT_THROW(toInt16(32767.5), RuntimeError); // rounds to 32768
    EXPECT_THROW(toInt32(3e9), RuntimeError);
    EXPECT_THROW(toInt32(std::nan("")), RuntimeError);
    // The lowest int32 converts exactly, so the range check includes its bottom end.
    EXPECT_EQ(toInt32(-2147483648.0), std::numeric_limits<std::int32_t>::min());
    EXPECT_THROW(toSingle(1e300), RuntimeError);
    EXPECT_EQ(toSingle(0.1), 0.1f);
    try {
        toInt16(1e6);
        FAIL();
    } catch (const RuntimeError &e) {
        // Callers can tell overflow apart from other errors by the number, and the description
        // text is compared exactly.
        EXPECT_EQ(e.number(), ErrorNumber::Overflow);
        EXPECT_EQ(e.description(), "Overflow");
    }
}

TEST(Checked, OverflowRaisesInsteadOfWrapping)
{
    constexpr auto max32 = std::numeric_limits<std::int32_t>::max();
    constexpr auto min32 = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(checkedAdd<std::int32_t>(max32 - 1, 1), max32);
    EXPECT_THROW(checkedAdd<std::int32_t>(max32, 1), RuntimeError);
    EXPECT_THROW(checkedSub<std::int32_t>(min32, 1), RuntimeError);
    // 0 - min32 would be 2^31, one past the int32 maximum.
    EXPECT_THROW(checkedSub<std::int32_t>(0, min32), RuntimeError);
    // 65536 squared is 2^32, beyond int32.
    EXPECT_THROW(checkedMul<std::int32_t>(65536, 65536), RuntimeError);
    EXPECT_THROW(checkedAdd<std::int16_t>(32767, 1), RuntimeError);
    EXPECT_EQ(checkedSub<std::int16_t>(-32767, 1), -32768);
}

TEST(Checked, DivisionByZero)
{
    EXPECT_DOUBLE_EQ(checkedDivide(1, 4), 0.25);
    try {
        checkedDivide(1, 0);
        FAIL();
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.number(), ErrorNumber::DivisionByZero);
    }
}
