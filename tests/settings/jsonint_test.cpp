// The one JSON integer reader: whole numbers only, or any number cut toward zero, in range.
#include "settings/jsoncodec.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

// Pins both rules at their edges, first for 32 and then for 64 bits. Whatever cannot be taken, be
// it another type, infinity or a number out of range, reads as 0.
TEST(JsonInt, ReadsByTheRuleWithinTheRange)
{
    using R = ov::IntRule;
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        QJsonValue v;
        R rule;
        int expect;
    };
    // Truncation comes before the range check: 2147483647.5 is cut to the largest int and
    // accepted, while 2147483648.2 is still too large and gives 0.
    const Case cases[] = {
        {3.0, R::Whole, 3},
        {3.5, R::Whole, 0},
        {QStringLiteral("3"), R::Whole, 0},
        {true, R::Whole, 0},
        {2147483647.0, R::Whole, 2147483647},
        {2147483648.0, R::Whole, 0},
        {-2147483648.0, R::Whole, std::numeric_limits<int>::min()},
        {inf, R::Whole, 0},
        {3.9, R::Truncate, 3},
        {-3.9, R::Truncate, -3},
        {2147483647.5, R::Truncate, 2147483647},
        {2147483648.2, R::Truncate, 0},
        {QStringLiteral("3"), R::Truncate, 0},
        {-inf, R::Truncate, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ov::jsonInt(c.v, c.rule), c.expect) << c.v.toDouble() << " rule " << int(c.rule);
}

TEST(JsonInt, SixtyFourBitsByTheRule)
{
    using R = ov::IntRule;
    // This is 2^53, up to which a double holds every whole number exactly. The whole-number rule
    // accepts it and refuses the next double, 2^53 + 2.
    const double p53 = 9007199254740992.0;
    EXPECT_EQ(ov::jsonInt64(QJsonValue(p53)), qint64(p53));
    EXPECT_EQ(ov::jsonInt64(QJsonValue(p53 + 2)), 0);
    EXPECT_EQ(ov::jsonInt64(QJsonValue(1.5)), 0);
    EXPECT_EQ(ov::jsonInt64(QJsonValue(1.5), R::Truncate), 1);
    EXPECT_EQ(ov::jsonInt64(QJsonValue(9.1e18), R::Truncate), qint64(9100000000000000000LL));
    // 9.2e18 would still fit 64 bits but is refused, so the limit for truncation lies between
    // 9.1e18 and this value.
    EXPECT_EQ(ov::jsonInt64(QJsonValue(9.2e18), R::Truncate), 0);
    EXPECT_EQ(ov::jsonInt64(QJsonValue(-9.2e18), R::Truncate), 0);
    EXPECT_EQ(ov::jsonInt64(QJsonValue(QStringLiteral("1")), R::Truncate), 0);
}
