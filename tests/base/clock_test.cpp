/*
 * Drives the process-wide clock through its driven, scaled and real modes and checks what waits,
 * deadlines and stamps make of each, along with the file-name cleaner and the handling of TZ. The
 * clock and the environment outlive a test, so the tests that switch the clock end with setReal()
 * and those that change TZ put the old value back. The stamp test takes Qt's own local time as its
 * reference.
 */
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
    // In driven mode a sleep moves the time by exactly its length, so the sum can be compared for
    // equality.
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
    // 1500 ms slept plus 100 ms advanced; the step back to real time must keep them, or deadlines
    // already running would stretch.
    EXPECT_GE(c.steadyMs(), t0 + 1600); // logical time never goes back
}

TEST(Clock, AStoppablePauseEndsWithinOneSliceOfTheStop)
{
    auto& c = ov::Clock::ins();
    c.setDriven(QDateTime(QDate(2026, 12, 27), QTime(9, 0)));
    std::atomic<bool> stop{false};
    qint64 t0 = c.steadyMs();
    // 95 is no multiple of the slice of 10, so the last slice has to be cut to 5 for the total to
    // be exact.
    EXPECT_TRUE(ov::sleepUnless(95, stop, 10));
    EXPECT_EQ(c.steadyMs() - t0, 95);
    stop = true;
    t0 = c.steadyMs();
    // The flag is looked at before the first slice: with stop already set, no time passes at all.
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
    // The stop comes after about 30 ms; the bound is wide for a loaded machine, yet well below the
    // full 5000.
    EXPECT_LT(c.steadyMs() - t0, 2000);
}

TEST(Clock, ScaledShortensRealWaits)
{
    auto& c = ov::Clock::ins();
    c.setScaled(100.0);
    EXPECT_EQ(c.realMs(5000), 50);
    // 1 ms divided by 100 would round to 0; a short wait has to stay a wait of at least 1 ms.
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
    // Both slash styles separate folders and the last part counts, so "dir/.." comes down to ".."
    // and gives an empty name, which callers must expect.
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
    // qgetenv() gives an empty array both for an unset and for an empty TZ, so whether it was set
    // is kept apart.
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

TEST(Clock, StampsKeepTheLocalTimeAcrossDaylightSavingChanges)
{
    const QByteArray old = qgetenv("TZ");
    const bool had = qEnvironmentVariableIsSet("TZ");
    // Hour and half-hour shifts, a zone without any, UTC, and a rule whose changes fall inside a
    // quarter hour (the stamp's cached offset would be wrong on one side).
    for (const char* zone : {"Europe/Berlin", "Australia/Lord_Howe", "America/St_Johns", "Asia/Shanghai", "UTC",
                             "ABC-1DEF,M3.5.0/2:07:30,M10.5.0/3:07:30"}) {
        qputenv("TZ", zone);
        // A fresh thread: nothing cached from another zone.
        std::thread([zone] {
            const qint64 from = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
            const qint64 to = QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
            std::vector<qint64> at;
            int lastOffset = QDateTime::fromMSecsSinceEpoch(from).offsetFromUtc();
            // Steps of 433001 ms, a little over seven minutes, do not divide a quarter hour, so
            // the samples drift through all parts of it over the year.
            for (qint64 ms = from; ms < to; ms += 7 * 60 * 1000 + 13001) {
                at.push_back(ms);
                const int offset = QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc();
                if (offset != lastOffset) {
                    // Every millisecond around the change, found to the millisecond.
                    qint64 lo = ms - 7 * 60 * 1000 - 13001, hi = ms;
                    while (hi - lo > 1) {
                        const qint64 mid = (lo + hi) / 2;
                        (QDateTime::fromMSecsSinceEpoch(mid).offsetFromUtc() == offset ? hi : lo) = mid;
                    }
                    // These seven times lie at or before samples already taken, so the stamps are
                    // also asked for times that go backwards.
                    for (qint64 d = -3; d <= 3; ++d)
                        at.push_back(hi + d);
                    lastOffset = offset;
                }
            }
            for (qint64 ms : at) {
                const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
                const QDateTime stamp = ov::localStampAt(ms);
                ASSERT_EQ(stamp.date(), local.date()) << zone << " " << ms;
                ASSERT_EQ(stamp.time(), local.time()) << zone << " " << ms;
                // When clocks go back, one wall time names two instants; date and time alone would
                // not tell them apart.
                ASSERT_EQ(stamp.toMSecsSinceEpoch(), ms) << zone;
            }
        }).join();
    }
    if (had)
        qputenv("TZ", old);
    else
        qunsetenv("TZ");
}
