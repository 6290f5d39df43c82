/*
 * Tests the rounding helpers: RoundHalfEven sends exact halves to the even neighbour, so 2.5 gives
 * 2 and 3.5 gives 4. RoundTo and Saturate clamp to the target type's range, and RoundTo gives 0
 * for NaN.
 */
#include "model/Rounding.h"

#include <gtest/gtest.h>

using namespace tavrino::model;

TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
    const struct
    {
        double in;
        double out;
    } cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {2.5001, 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

TEST(Rounding, NarrowingSaturatesInsteadOfWrapping)
{
    EXPECT_EQ(RoundTo<int16_t>(40000.0), 32767);
    EXPECT_EQ(RoundTo<int16_t>(-40000.0), -32768);
    EXPECT_EQ(RoundTo<uint8_t>(255.5), 255);
    EXPECT_EQ(RoundTo<uint8_t>(-1.0), 0);
    EXPECT_EQ(RoundTo<int16_t>(std::nan("")), 0);
    EXPECT_EQ((Saturate<uint8_t>(300)), 255);
    EXPECT_EQ((Saturate<int16_t>(-70000)), -32768);
}
