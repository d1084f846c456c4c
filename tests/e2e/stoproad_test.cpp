// A drilling job stopped in the middle, by the operator and by the line PLC: every card hears
// of it at once, no laser is switched on afterwards, the buffers the job opened are closed,
// and the next job runs to its end.
#include "base/ovclock.h"
#include "calibration/kgalvocali.h"
#include "drilling/cuttingthreadcontorls.h"
#include "geometry/dstpolygoninfo.h"
#include "line/plcpollingthread.h"
#include "tests/e2e/drilljob.h"

#include <climits>
#include <cstdio>

using namespace e2e;

namespace {

// Lines that stop a card's work: motor stops and kills, program stops, closed buffers.
bool isStopLine(const std::string& t)
{
    const auto ends = [&t](const std::string& tail) {
        return t.size() >= tail.size() && t.compare(t.size() - tail.size(), tail.size(), tail) == 0;
    };
    return (t[0] == '#' && (ends("JS") || ends("j/") || ends("K"))) || t.rfind("PLB STOP", 0) == 0 || t == "close gmbuf"
        || t == "close gmbuf2" || t == "CLOSE GMBUF" || t == "CLOSE BUFFER";
}

// Whether the card's galvo buffer ("gmbuf" or "gmbuf2") was open at `seq`.
bool bufferOpenAt(const std::vector<CardLine>& lines, int card, const std::string& buffer, long long seq)
{
    bool open = false;
    for (const CardLine& l : lines) {
        if (l.card != card || l.seq > seq)
            continue;
        if (l.text == "open " + buffer)
            open = true;
        else if (l.text == "close " + buffer)
            open = false;
    }
    return open;
}

class StopRoad : public DrillJobTest {
protected:
    // Buffers run slowly enough for a stop to land in the middle of the job, or at full speed.
    void slowCards(bool slow)
    {
        for (int card : {1, 2})
            stage(card).setExecutionRate(slow ? 2 : 20000);
    }

    bool running() { return context("cutThreadCtrl")->property("isRunning").toBool(); }

    // The job is stopped in the middle: head 1's buffer runs the job's second hole.
    void waitForTheMiddle()
    {
        const auto started = [&] {
            int runs = 0;
            for (const CardLine& l : cardLines())
                runs += l.card == 1 && l.text == "@G1<R" ? 1 : 0;
            return runs;
        };
        ASSERT_TRUE(waitFor([&] { return started() >= 2; }, 60000)) << "the job did not reach its second hole";
        ASSERT_TRUE(running());
    }

    // The moment the program acted on a stop asked for after `since`: card 1's first motor
    // stop, which the stop sends before anything else.
    bool stopMoment(long long since, long long& seq, long long& ms)
    {
        const bool seen = waitFor(
            [&] {
                for (const CardLine& l : cardLines())
                    if (l.card == 1 && l.seq > since && l.text == "#1JS") {
                        seq = l.seq;
                        ms = l.ms;
                        return true;
                    }
                return false;
            },
            10000);
        return seen;
    }

    // The stop's bound is one poll cycle of the process clock, but the card exchange on the wire
    // takes real time, which the road's scale would count ten times over: the stop runs at the
    // real pace until both cards have heard of it.
    void atRealPace() { ov::Clock::ins().setScaled(1.0); }
    void backToRoadPace(long long stopSeq)
    {
        waitFor(
            [&] {
                bool heard[2] = {false, false};
                for (const CardLine& l : cardLines())
                    if (l.seq > stopSeq && isStopLine(l.text))
                        heard[l.card - 1] = true;
                return heard[0] && heard[1];
            },
            10000);
        ov::Clock::ins().setScaled(kClockScale);
    }

    // What a stop at (seq, ms) must leave: each card with work in hand stopped within one poll
    // cycle, no laser switched on afterwards, every galvo buffer the job opened closed, and no
    // end pulse.
    void expectStoppedCleanly(long long stopSeq, long long stopMs)
    {
        ASSERT_TRUE(waitFor([&] { return !running(); }, 30000)) << "the job did not end after the stop";
        EXPECT_FALSE(CuttingThreadContorls::ins()->lastJobCompleted());
        const std::vector<CardLine> lines = cardLines();
        for (int card : {1, 2}) {
            SCOPED_TRACE("card " + std::to_string(card));
            const CardLine* first = nullptr;
            for (const CardLine& l : lines)
                if (l.card == card && l.seq > stopSeq && isStopLine(l.text)) {
                    first = &l;
                    break;
                }
            ASSERT_TRUE(first) << "no stop reached the card";
            if (qEnvironmentVariableIsSet("E2E_DUMP"))
                std::fprintf(stderr, "STOP card %d: %s after %lld ms\n", card, first->text.c_str(), first->ms - stopMs);
            // A card between two holes has nothing to stop; the wind-down reaches it later.
            const bool inHand =
                bufferOpenAt(lines, card, "gmbuf", stopSeq) || bufferOpenAt(lines, card, "gmbuf2", stopSeq);
            if (card == 1 || inHand) {
                EXPECT_LE(first->ms - stopMs, kPollCycleMs) << first->text;
            }
            const std::vector<std::string> on = laserOnAfter(lines, card, stopSeq);
            EXPECT_TRUE(on.empty()) << on.front();
            for (const std::string buffer : {"gmbuf", "gmbuf2"})
                EXPECT_FALSE(bufferOpenAt(lines, card, buffer, LLONG_MAX)) << buffer << " left open";
            EXPECT_EQ(lastOf(lines, card, "FLC MO,"), lastOf(lines, card, "FLC MO,").empty() ? "" : "FLC MO,0");
        }
        EXPECT_FALSE(endPulse(lines)) << "a stopped job signalled its end";
    }

    // One poll cycle of the process clock: the longest pause of the drilling waits (50 ms),
    // and the card exchange that was on the wire when the stop came.
    static constexpr long long kPollCycleMs = 100;
};

} // namespace

TEST_F(StopRoad, TheOperatorsStopEndsTheJobAndTheNextOneRuns)
{
    prepareJob();
    ASSERT_FALSE(HasFatalFailure());
    // The job captures station 1 itself before it drills.
    m_camera.clearScene();
    placeSheet(QPointF(), 0.5, {0.2, -0.1});
    EXPECT_TRUE(context("extendedParameter")->setProperty("bUseSeek", true));
    slowCards(true);
    clearCardLines();
    QObject* job = context("cutThreadCtrl");
    call(job, "startFourLaserHeadDrill", {true, false, true, false});
    waitForTheMiddle();
    ASSERT_FALSE(HasFatalFailure());
    // The capture looked through the camera's offset.
    const DstPolygonInfo placed = KGalvoCali::ins()->getDstPolygonInfo(0, 1);
    EXPECT_NEAR(placed.angle, 0.5, 0.05);
    EXPECT_NEAR(placed.offsetX, 0.2, 0.02);
    EXPECT_NEAR(placed.offsetY, -0.1, 0.02);

    // The main window's stop button.
    atRealPace();
    const long long asked = lastSeq();
    click(QStringLiteral("stop"));
    long long stopSeq = 0, stopMs = 0;
    ASSERT_TRUE(stopMoment(asked, stopSeq, stopMs));
    backToRoadPace(stopSeq);
    expectStoppedCleanly(stopSeq, stopMs);
    ASSERT_FALSE(HasFatalFailure());

    // The next job, with the placement the first one measured, is drilled to its end.
    EXPECT_TRUE(context("extendedParameter")->setProperty("bUseSeek", false));
    slowCards(false);
    clearCardLines();
    call(job, "startFourLaserHeadDrill", {true, false, true, false});
    ASSERT_TRUE(waitFor([&] { return running(); }, 10000));
    ASSERT_TRUE(waitFor([&] { return !running(); }, 60000));
    EXPECT_TRUE(CuttingThreadContorls::ins()->lastJobCompleted());
    const std::vector<CardLine> lines = cardLines();
    expectDrilled(lines, 1, 1, placed, 0, QPointF());
    expectDrilled(lines, 3, 2, KGalvoCali::ins()->getDstPolygonInfo(2, 1), 0.2, {1.5, -0.5});
    EXPECT_TRUE(endPulse(lines));
}

TEST_F(StopRoad, ThePlcsStopEndsTheJobItStartedAndTheNextOneRuns)
{
    prepareJob();
    ASSERT_FALSE(HasFatalFailure());
    slowCards(true);
    // Every station holds glass, as the PLC's state word says: all four heads drill.
    m_plc.setWord(303, 0);
    call(context("PlcPoll"), "anayIsWorkingInfo");
    clearCardLines();
    m_plc.setWord(300, plcWord("C900"));
    ASSERT_TRUE(waitFor([&] { return m_plc.word(400) == plcWord("C900"); }, 10000)) << "no echo of the start";
    m_plc.setWord(300, 0);
    waitForTheMiddle();
    ASSERT_FALSE(HasFatalFailure());

    // The general word's stop bit: the program acts on it within one round of its loop.
    atRealPace();
    const long long asked = lastSeq();
    const long long askedMs = ov::steadyMs();
    m_plc.setWord(340, plcWord("1000"));
    long long stopSeq = 0, stopMs = 0;
    ASSERT_TRUE(stopMoment(asked, stopSeq, stopMs)) << "the PLC's stop reached no card";
    backToRoadPace(stopSeq);
    EXPECT_LE(stopMs - askedMs, kPollCycleMs + PlcPollingThread::kRoundMs);
    expectStoppedCleanly(stopSeq, stopMs);
    ASSERT_FALSE(HasFatalFailure());
    // The request is answered as served when the stopped job has wound down.
    ASSERT_TRUE(waitFor([&] { return m_plc.word(400) == 0; }, 10000));

    // The stop bit falls; the next start request runs to its end.
    m_plc.setWord(340, 0);
    slowCards(false);
    ASSERT_TRUE(waitFor([&] { return !context("PlcPoll")->property("allAxisStop").toBool(); }, 10000));
    clearCardLines();
    m_plc.setWord(300, plcWord("C900"));
    ASSERT_TRUE(waitFor([&] { return m_plc.word(400) == plcWord("C900"); }, 10000));
    m_plc.setWord(300, 0);
    ASSERT_TRUE(waitFor([&] { return m_plc.word(400) == 0; }, 60000)) << "the second job did not end";
    EXPECT_TRUE(CuttingThreadContorls::ins()->lastJobCompleted());
    const std::vector<CardLine> lines = cardLines();
    const auto placement = [](int head) { return KGalvoCali::ins()->getDstPolygonInfo(head - 1, 1); };
    expectDrilled(lines, 1, 1, placement(1), 0, QPointF());
    expectDrilled(lines, 2, 1, placement(2), 0, QPointF());
    expectDrilled(lines, 3, 2, placement(3), 0.2, {1.5, -0.5});
    expectDrilled(lines, 4, 2, placement(4), 0, QPointF());
}
