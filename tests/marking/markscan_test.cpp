// The galvo packet batcher against two recording card channels.
#include "base/ovclock.h"
#include "marking/kmarkscan.h"
#include "marking/kvarpolydelay.h"
#include "markscanfixture.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"

#include <gtest/gtest.h>

using marktest::LogCapture;
using marktest::ScanTest;

namespace {

// A line of n characters.
QString lineOf(int n) { return QStringLiteral("G04D") + QString(n - 4, QLatin1Char('1')); }

} // namespace

// A packet is "$", four digits of total length and "|", then each line with its own "|": 6 + 8 +
// 22 = 36 gives "$0036|". The plain flush adds no closing jump and no head prefix.
TEST_F(ScanTest, PlainFlushFramesTheQueueForCardOneThenCardTwo)
{
    scan->addLine(QStringLiteral("G04D100"));
    scan->addLine(QStringLiteral("G01X1.000000Y2.000000"));
    EXPECT_EQ(scan->lineCount(), 2);
    EXPECT_EQ(scan->runningLength(), 6 + 8 + 22);
    ASSERT_TRUE(scan->flushPlain());
    const QString packet = QStringLiteral("$0036|G04D100|G01X1.000000Y2.000000|");
    EXPECT_EQ(record.sent(1), QStringList{packet});
    EXPECT_EQ(record.sent(2), QStringList{packet});
    EXPECT_LT(record.events.indexOf(QStringLiteral("1>") + packet),
              record.events.indexOf(QStringLiteral("2>") + packet));
    EXPECT_TRUE(scan->lines().isEmpty());
    EXPECT_EQ(scan->runningLength(), 6);
}

// addLine itself sends the gathered packet when the new line would not fit, and then queues that
// line, so a caller can be held up in the middle of adding.
TEST_F(ScanTest, APacketClosesBeforeALineWouldMakeItTooLongForTheLink)
{
    // 6 + 40 × 100 = 4006; a line of 81 brings the packet to 4088, the longest that fits.
    for (int i = 0; i < 40; ++i)
        scan->addLine(lineOf(99));
    scan->addLine(lineOf(81));
    EXPECT_EQ(scan->runningLength(), KMarkScan::kMaxPacket);
    EXPECT_TRUE(record.sent(1).isEmpty());
    // One more character is one too many: the gathered packet goes first.
    card1->levels[1] = {200000, 180000, 179999};
    // 180000 and above means wait, while 179999 is room enough. Card 2's list has one full
    // reading; its second poll finds the list used up and passes.
    card2->levels[1] = {180001};
    const qint64 before = ov::steadyMs();
    ASSERT_TRUE(scan->addLine(QStringLiteral("G1")));
    ASSERT_EQ(record.sent(1).size(), 1);
    const QString packet = record.sent(1).first();
    EXPECT_EQ(packet.size(), KMarkScan::kMaxPacket);
    EXPECT_TRUE(packet.startsWith(QStringLiteral("$4088|G04D")));
    EXPECT_EQ(record.sent(2), QStringList{packet});
    // Card 1 was asked three times, 100 ms apart; card 2 twice, after card 1 had its packet.
    EXPECT_EQ(ov::steadyMs() - before, 300);
    EXPECT_EQ(record.events.filter(QStringLiteral("1?G1")).size(), 3);
    EXPECT_EQ(record.events.filter(QStringLiteral("2?G1")).size(), 2);
    EXPECT_GT(record.events.indexOf(QStringLiteral("2?G1")), record.events.indexOf(QStringLiteral("1>") + packet));
    EXPECT_EQ(queued(), QStringList{QStringLiteral("G1")});
    EXPECT_EQ(scan->runningLength(), 6 + 3);
}

// Switched off, the batcher sends at once, without packet head or buffer poll, and queues nothing.
TEST_F(ScanTest, WithBatchingOffEachLineGoesRawToBothCards)
{
    scan->setEnabled(false);
    scan->addLine(QStringLiteral("G04D5"));
    EXPECT_EQ(record.all(), (QStringList{QStringLiteral("1>G04D5"), QStringLiteral("2>G04D5")}));
    EXPECT_TRUE(scan->lines().isEmpty());
}

// A send can fail through a stop request, the time limit or a card that refuses the packet. Each
// later part begins with a reset, which also takes back the stop request and the gathered lines.
TEST_F(ScanTest, FullBufferWaitsEndOnStopOrTimeOutAndFailTheRun)
{
    // Forty lines of 99 make 4006 characters; one more would make 4106, over 4088, so the next
    // addLine has to send.
    for (int i = 0; i < 40; ++i)
        scan->addLine(lineOf(99));
    // A stop request set while the card stays full ends the wait within one poll.
    card1->steadyLevel[1] = 500000;
    scan->setStopFlag(true);
    EXPECT_FALSE(scan->addLine(lineOf(99)));
    EXPECT_TRUE(scan->failed());
    EXPECT_EQ(record.events.filter(QStringLiteral("1?G1")).size(), 1);
    EXPECT_TRUE(record.sent(1).isEmpty());
    EXPECT_TRUE(record.sent(2).isEmpty());

    // Without a stop the wait has a bound.
    scan->reset(KMarkRun());
    record.events.clear();
    for (int i = 0; i < 40; ++i)
        scan->addLine(lineOf(99));
    LogCapture log;
    const qint64 before = ov::steadyMs();
    EXPECT_FALSE(scan->addLine(lineOf(99)));
    // The limit is checked between polls, so the wait may run over by at most one poll interval.
    EXPECT_GE(ov::steadyMs() - before, KMarkScan::kBufferWaitMs);
    EXPECT_LE(ov::steadyMs() - before, KMarkScan::kBufferWaitMs + KMarkScan::kPollMs);
    EXPECT_TRUE(log.has(QtWarningMsg, QStringLiteral("板卡1振镜缓冲区1等待超时")));
    EXPECT_TRUE(scan->failed());
    // No stop was requested in this part: a failed run alone makes interrupted() true.
    EXPECT_TRUE(scan->interrupted());
    EXPECT_TRUE(record.sent(1).isEmpty());

    // A card that does not take its packet fails too; a card that is not open is passed over.
    scan->reset(KMarkRun());
    record.events.clear();
    card1->steadyLevel[1] = 0;
    card1->acceptLines = false;
    card2->open = false;
    scan->addLine(QStringLiteral("G04D1"));
    EXPECT_FALSE(scan->flushPlain());
    EXPECT_TRUE(record.sent(2).isEmpty());
    // Card 2 is still closed, yet the flush succeeds once card 1 takes its packet.
    card1->acceptLines = true;
    scan->reset(KMarkRun());
    scan->addLine(QStringLiteral("G04D1"));
    EXPECT_TRUE(scan->flushPlain());
}

// flush() appends a jump to the origin and polls each head's buffer right before sending to it.
// The order is head 1 of both cards, then head 2 of both.
TEST_F(ScanTest, FlushJumpsHomeAndSendsToEveryHeadOnceItsBufferHasRoom)
{
    scan->markDelay = 10;
    scan->jumpSpeed = 100;
    scan->markSpeed = 50;
    card2->levels[2] = {190000}; // card 2's second head is full at first
    ASSERT_TRUE(scan->flush());  // nothing queued: the jump alone
    // The packet head and the five lines with their bars make 6 + 7 + 15 + 22 + 6 + 14 = 70.
    const QString packet = QStringLiteral("$0070|G04D10|G06D100.000000|G01X0.000000Y0.000000|G04D0|G06D50.000000|");
    EXPECT_EQ(record.all(),
              (QStringList{QStringLiteral("1?G1"), QStringLiteral("1>@G1<") + packet, QStringLiteral("2?G1"),
                           QStringLiteral("2>@G1<") + packet, QStringLiteral("1?G2"), QStringLiteral("1>@G2<") + packet,
                           QStringLiteral("2?G2"), QStringLiteral("2?G2"), QStringLiteral("2>@G2<") + packet}));
    EXPECT_TRUE(scan->lines().isEmpty());
}

// start() clears the queue and the stop flag, then sets up one card completely before the next.
// Buffer 2 is selected last and stays selected, which decides where packets without a head prefix
// go.
TEST_F(ScanTest, StartResetsAndOpensTheGalvoBuffersOfBothCards)
{
    scan->addLine(QStringLiteral("G04D1"));
    scan->setStopFlag(true);
    KMarkRun dry;
    dry.nullCut = true;
    ASSERT_TRUE(scan->start(dry));
    EXPECT_TRUE(scan->lines().isEmpty());
    EXPECT_FALSE(scan->stopFlag());
    EXPECT_TRUE(scan->dryRun());
    QStringList want;
    for (const char* card : {"1", "2"})
        for (const char* c : {"open gmbuf", "open gmbuf2", "BSG1", "RL", "R", "BSG2", "RL", "R"})
            want << QString::fromLatin1(card) + QLatin1Char('!') + QString::fromLatin1(c);
    EXPECT_EQ(record.all(), want);

    card2->replyText = QStringLiteral("[ERR]");
    EXPECT_FALSE(scan->start(KMarkRun()));
    EXPECT_TRUE(scan->failed());
}

// The delay after a jump grows in a straight line from minimum to maximum up to the length limit
// and then stays there. Here 4 of 8 units give 50 + 200 × 4 / 8 = 150.
TEST_F(ScanTest, JumpsWriteTheirDelaysFromTheLengthFromTheLastPoint)
{
    // clearQueue() drops the lines but keeps the last point, so the next jump is measured from
    // where the previous one ended.
    const auto jump = [this](double x, double y) {
        scan->clearQueue();
        scan->addJump(x, y);
        return queued();
    };
    scan->jumpLengthLimit = 8;
    scan->minJumpDelay = 50;
    scan->maxJumpDelay = 250;
    scan->markDelay = 30.4;
    scan->jumpSpeed = 2000;
    scan->markSpeed = 400;
    EXPECT_EQ(jump(4, 0),
              (QStringList{"G04D30", "G06D2000.000000", "G01X4.000000Y0.000000", "G04D150", "G06D400.000000"}));
    scan->reset(KMarkRun());
    scan->jumpLengthLimit = 8;
    scan->minJumpDelay = 50;
    scan->maxJumpDelay = 250;
    EXPECT_EQ(jump(13, 0).at(3), QStringLiteral("G04D250"));
    EXPECT_EQ(jump(13, 8).at(3), QStringLiteral("G04D250")); // exactly the limit: the same
    scan->jumpLengthLimit = 0;
    // A limit of 0 gives the minimum delay whatever the length: this jump starts at (13, 8).
    EXPECT_EQ(jump(0, 0).at(3), QStringLiteral("G04D50"));

    // The last point is kept whole: from 0.9 a jump to 4.9 is 4 long.
    scan->jumpLengthLimit = 8;
    // A last point cut to 0 would make the jump 4.9 long, with a delay of 172.5 instead of 150.
    scan->addPoint(0.9, 0);
    EXPECT_EQ(jump(4.9, 0).at(3), QStringLiteral("G04D150"));

    // With the laser on the jump switches it off first.
    scan->laserOffDelay = 12.5;
    scan->addLaserOn();
    EXPECT_EQ(jump(0, 0).first(), QStringLiteral("M2D13"));
    EXPECT_FALSE(scan->laserOn());

    // Counts per unit that are not whole scale the coordinates.
    KDeviceConfig::ins()->setCountPerUnit(
        {1000, 1000.5, 2000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000});
    scan->reset(KMarkRun());
    scan->addPoint(2, 3);
    scan->addArc(true, 1, 1, 2, 3);
    EXPECT_EQ(queued(), (QStringList{"G01X2.001000Y3.000000", "G02X2.001000Y3.000000I1.000500J1.000000"}));
}

// Laser-on first writes M9D1 and a wait of 0.0126 × 1000, rounded to 13; both are left out while
// the pulse is already on. The on delay of 99.5 becomes 100.
TEST_F(ScanTest, LaserLinesFollowThePulseStateAndTheSource)
{
    KMarkSetting* s = KMarkSetting::ins();
    s->setFiberMoDelay(0.0126);
    scan->laserOnDelay = 99.5;
    scan->laserOffDelay = 20;
    scan->addLaserOn();
    EXPECT_EQ(queued(), (QStringList{"M9D1", "G04D13", "M1D100"}));
    scan->clearQueue();
    scan->addLaserOn(); // the pulse is on already
    EXPECT_EQ(queued(), QStringList{"M1D100"});

    scan->clearQueue();
    s->setFiberLightLeak(true);
    s->setNLaserType(2);
    scan->addLaserOff();
    EXPECT_EQ(queued(), (QStringList{"M9D0", "M2D20"}));
    EXPECT_FALSE(scan->pulseOn());

    scan->clearQueue();
    // The period is 1000 / 50 = 20, split by the 40 percent into 8 and 12; M6 carries the same
    // power on a scale of 255: 0.4 × 255 = 102.
    EXPECT_TRUE(scan->addLaser(50, 40));
    EXPECT_EQ(queued(), (QStringList{"G12X8.000000Y12.000000", "M6D102"}));
    // A frequency that makes no period writes nothing; the caller refuses the layer.
    scan->clearQueue();
    LogCapture log;
    EXPECT_FALSE(scan->addLaser(0, 40));
    EXPECT_FALSE(scan->addLaser(-5, 40));
    EXPECT_TRUE(queued().isEmpty());
    EXPECT_FALSE(log.lines(QtWarningMsg).isEmpty());
}

// The laser type decides where the layer's power goes: type 0 puts it in the pulse split, type 2
// splits the period evenly and sends the power in M6, and type 1 writes nothing.
TEST_F(ScanTest, LayerLaserByLaserType)
{
    KMarkSetting* s = KMarkSetting::ins();
    KMarkParameter* p = KMarkParameter::ins();
    s->setBPwmControl(false);
    QList<double> f = p->freq(), power = p->powerRatio();
    f[3] = 20;
    power[3] = 30;
    p->setFreq(f);
    p->setPowerRatio(power);
    s->setNLaserType(0);
    scan->addLayerLaser(3);
    EXPECT_EQ(queued(), QStringList{"G12X15.000000Y35.000000"});
    scan->clearQueue();
    s->setNLaserType(2);
    scan->addLayerLaser(3);
    EXPECT_EQ(queued(), (QStringList{"G12X25.000000Y25.000000", "M6D76"}));
    scan->clearQueue();
    s->setNLaserType(1);
    // An empty queue means success here but refusal at the end of this test, so a caller has to
    // look at the result.
    EXPECT_TRUE(scan->addLayerLaser(3));
    EXPECT_TRUE(queued().isEmpty());
    f[3] = 0;
    p->setFreq(f);
    s->setNLaserType(0);
    EXPECT_FALSE(scan->addLayerLaser(3));
    EXPECT_TRUE(queued().isEmpty());
}

// The eleven powers stand for inputs 0, 10 and so on up to 100, with straight lines between: 25
// lies midway between 24 and 36 and gives 30. Below 0 the first segment runs on, so -5 gives -6.
// Frequencies are clamped to 30 through 60 instead.
TEST_F(ScanTest, PowerMapAndFrequencyLimits)
{
    KMarkSetting* s = KMarkSetting::ins();
    s->setBPwmControl(true);
    s->setPowerList({0, 12, 24, 36, 48, 60, 72, 84, 96, 108, 120});
    s->setFMinFreq(30);
    s->setFMaxFreq(60);
    const struct {
        double in, power, freq;
    } cases[] = {{25, 30, 30}, {-5, -6, 30}, {70, 84, 60}, {45, 54, 45}, {100, 120, 60}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(KMarkScan::mapPower(c.in), c.power) << c.in;
        EXPECT_DOUBLE_EQ(KMarkScan::limitFreq(c.in), c.freq) << c.in;
    }
    // With control off both functions return their input, and the short list plays no part.
    s->setBPwmControl(false);
    s->setPowerList({0, 12, 24});
    EXPECT_EQ(KMarkScan::mapPower(25), 25);
    EXPECT_EQ(KMarkScan::limitFreq(70), 70);
    EXPECT_EQ(KMarkScan::limitFreq(25), 25);
}

TEST_F(ScanTest, BuffersAreEmptyOnlyWhenAllFourReportNothing)
{
    EXPECT_TRUE(scan->isGalvoBufferEmpty());
    EXPECT_EQ(
        record.all(),
        (QStringList{QStringLiteral("1?G1"), QStringLiteral("1?G2"), QStringLiteral("2?G1"), QStringLiteral("2?G2")}));
    // k = 0 and 1 are buffers 1 and 2 of card 1, k = 2 and 3 those of card 2. The single reading
    // is used up in its own round, so one buffer at a time is filled; even a level of 3 counts as
    // not empty.
    for (int k = 0; k < 4; ++k) {
        marktest::RecordingChannel* c = k < 2 ? card1.data() : card2.data();
        c->levels[k % 2 + 1] = {3};
        EXPECT_FALSE(scan->isGalvoBufferEmpty()) << k;
    }
}

// A dry run leaves out the words M9D1 and M1, while delays and laser-off words are still written.
// The corner delay writes to the same queue and has to obey too.
TEST_F(ScanTest, DryRunSendsNoLaserOnWord)
{
    KMarkRun dry;
    dry.nullCut = true;
    scan->reset(dry);
    KMarkSetting::ins()->setFiberMoDelay(0.01);
    scan->laserOnDelay = 40;
    scan->addLaserOn();
    scan->addPulse(true);
    scan->addLaserOff();
    KVarPolyDelay::ins()->emitCornerDelay(1, 90); // a sharp turn: off, dwell and on delays
    const QStringList lines = queued();
    EXPECT_TRUE(lines.filter(QStringLiteral("M9D1")).isEmpty()) << lines.join(' ').toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("M1D")).isEmpty()) << lines.join(' ').toStdString();
    // 0.01 × 1000 gives the 10; this wait comes first because the M9D1 before it is left out.
    EXPECT_EQ(lines.first(), QStringLiteral("G04D10")); // the timing stays
    EXPECT_TRUE(lines.contains(QStringLiteral("M2D0")));
    // The latch holds until the next reset.
    scan->reset(KMarkRun());
    scan->addLaserOn();
    EXPECT_TRUE(queued().contains(QStringLiteral("M9D1")));
}
