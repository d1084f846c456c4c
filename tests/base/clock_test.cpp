#include "base/ovclock.h"
#include "base/ovpaths.h"

#include <gtest/gtest.h>

TEST(Clock, DrivenTimeMovesOnlyWhenAsked)
{
    auto& c = ov::Clock::ins();
    const QDateTime start(QDate(2026, 12, 19), QTime(8, 5, 3, 7));
    c.setDriven(start);
    const qint64 t0 = c.steadyMs();
    EXPECT_EQ(c.now(), start);
    c.sleepMs(1500);
    EXPECT_EQ(c.steadyMs() - t0, 1500);
    EXPECT_EQ(c.now(), start.addMSecs(1500));
    c.advance(-5); // ignored
    EXPECT_EQ(c.steadyMs() - t0, 1500);
    ov::Deadline d(100);
    EXPECT_FALSE(d.expired());
    c.advance(100);
    EXPECT_TRUE(d.expired());
    c.setReal();
    EXPECT_GE(c.steadyMs(), t0 + 1600); // logical time never goes back
}

TEST(Clock, ScaledShortensRealWaits)
{
    auto& c = ov::Clock::ins();
    c.setScaled(100.0);
    EXPECT_EQ(c.realMs(5000), 50);
    EXPECT_EQ(c.realMs(1), 1);
    c.setReal();
    EXPECT_EQ(c.realMs(5000), 5000);
}

TEST(Paths, SafeFileNameKeepsOnlyABareName)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"OVMark", "OVMark"},
        {"../../etc/passwd", "passwd"},
        {"a\\b\\c.json", "c.json"},
        {"..", ""},
        {"dir/..", ""},
        {"  name?.txt ", "name.txt"},
        {"", ""},
    };
    for (const auto& k : cases)
        EXPECT_EQ(ov::safeFileName(QString::fromUtf8(k.in)), QString::fromUtf8(k.out)) << k.in;
}
