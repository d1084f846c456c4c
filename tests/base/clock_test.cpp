#include "base/ovclock.h"
#include "base/ovpaths.h"

#include <QTimeZone>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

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

TEST(Clock, AStoppablePauseEndsWithinOneSliceOfTheStop)
{
    auto& c = ov::Clock::ins();
    c.setDriven(QDateTime(QDate(2026, 12, 27), QTime(9, 0)));
    std::atomic<bool> stop{false};
    qint64 t0 = c.steadyMs();
    EXPECT_TRUE(ov::sleepUnless(95, stop, 10));
    EXPECT_EQ(c.steadyMs() - t0, 95);
    stop = true;
    t0 = c.steadyMs();
    EXPECT_FALSE(ov::sleepUnless(1000, stop, 10));
    EXPECT_EQ(c.steadyMs() - t0, 0);
    c.setReal();
    // A stop from another thread, in real time.
    stop = false;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        stop = true;
    });
    t0 = c.steadyMs();
    EXPECT_FALSE(ov::sleepUnless(5000, stop, 10));
    stopper.join();
    EXPECT_LT(c.steadyMs() - t0, 2000);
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

TEST(Clock, LocalZoneIsNamedOnlyWhereTzIsUnset)
{
    const QByteArray old = qgetenv("TZ");
    const bool had = qEnvironmentVariableIsSet("TZ");
    qunsetenv("TZ");
    ov::readLocalZoneOnce();
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    // Qt still finds the system zone behind it.
    EXPECT_TRUE(QTimeZone::systemTimeZone().isValid()) << QTimeZone::systemTimeZoneId().toStdString();
    qputenv("TZ", "Asia/Shanghai");
    ov::readLocalZoneOnce();
    EXPECT_EQ(qgetenv("TZ"), QByteArray("Asia/Shanghai"));
    if (had)
        qputenv("TZ", old);
    else
        qunsetenv("TZ");
}
