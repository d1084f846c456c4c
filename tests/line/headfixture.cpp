/*
 * Puts the four heads, two card peers and settings singletons into one known state, and gives the
 * tests builders for steps and figures and readers for what the cards received. SetUp() calls
 * reset(), and tests with several cases call it again between them. It lets running threads end,
 * restores and presets the settings, and then notes how many lines each card buffer holds.
 * galvoLines() and motionLines() return only what was added after that. Watcher threads started by
 * stopWhenSeen() are joined by the next reset() or by TearDown().
 */
#include "headfixture.h"

#include "base/ovclock.h"
#include "entity/kentityhatch.h"
#include "entity/kentityline.h"
#include "line/machinethreads.h"

namespace linetest {

void HeadTest::SetUp()
{
    MachineTest::SetUp();
    for (auto& s : m_stages)
        s->setInstantMoves(true);
    reset();
}

// The stop flags go up first so that lifts still waiting for a buffer can leave. Lifts and
// watchers have to be finished before the base class runs its own TearDown(), because they still
// use the peers.
void HeadTest::TearDown()
{
    PlcCuttingThread1::ins()->setPlcCutStop1(true);
    PlcCuttingThread2::ins()->setPlcCutStop2(true);
    PlcCuttingThread3::ins()->setPlcCutStop3(true);
    PlcCuttingThread4::ins()->setPlcCutStop4(true);
    for (int h = 1; h <= 4; ++h)
        AxisZThread::of(h)->wait(10000);
    for (auto& t : m_watchers)
        t.join();
    m_watchers.clear();
    ExtendedParameter::ins()->restoreDefaults();
    KMarkParameter::ins()->restoreDefaults();
    KMarkSetting::ins()->restoreDefaults();
    KWorkParamSettings::ins()->restoreDefaults();
    MachineTest::TearDown();
}

// The joins must come first: a watcher that is still running could set a stop flag after it has
// been cleared here, and the next case would then stop for no visible reason.
void HeadTest::reset()
{
    for (int h = 1; h <= 4; ++h)
        AxisZThread::of(h)->wait(10000);
    for (auto& t : m_watchers)
        t.join();
    m_watchers.clear();
    ExtendedParameter::ins()->restoreDefaults();
    KMarkParameter::ins()->restoreDefaults();
    KMarkSetting::ins()->restoreDefaults();
    KWorkParamSettings::ins()->restoreDefaults();
    KMarkParameter* mp = KMarkParameter::ins();
    // Changes entry 1, which belongs to layer 1, in a copy of the list and returns the copy for
    // the setter.
    auto at1 = [](QList<double> l, double v) {
        l[1] = v;
        return l;
    };
    mp->setJumpSpeed(at1(mp->jumpSpeed(), 1000));
    mp->setMaxJumpDelay(at1(mp->maxJumpDelay(), 200));
    mp->setLaserOnDelay(at1(mp->laserOnDelay(), 50.5));
    mp->setMarkDelay(at1(mp->markDelay(), 30));
    mp->setLaserOffDelay(at1(mp->laserOffDelay(), 12));
    mp->setFLargeFaceTargetSpeedList(at1(mp->fLargeFaceTargetSpeedList(), 300));

    PlcCuttingThread* flags = PlcCuttingThread::ins();
    // Lines left over from a stopped head would otherwise be sent along with the next figure.
    for (int h = 1; h <= 4; ++h)
        flags->clearPacket(h);
    flags->setStartMoveXY(true);
    flags->setIsOnCutPos(false);
    flags->setCutZeroX(0);
    flags->setCutZeroY(0);
    PlcCuttingThread1::ins()->setPlcCutStop1(false);
    PlcCuttingThread2::ins()->setPlcCutStop2(false);
    PlcCuttingThread3::ins()->setPlcCutStop3(false);
    PlcCuttingThread4::ins()->setPlcCutStop4(false);
    PlcCuttingThread1::ins()->setPlat(1);
    PlcCuttingThread2::ins()->setPlat(1);
    PlcCuttingThread3::ins()->setPlat(1);
    PlcCuttingThread4::ins()->setPlat(1);
    // All heads on the same figure, so that none waits for the others.
    for (int i = 0; i < 4; ++i)
        CuttingThreadContorls::ins()->setCurCutEnt(i, 0);
    for (int i = 0; i < 2; ++i) {
        m_peers[i]->clearScripts();
        m_peers[i]->clearBlocks();
        for (int b = 1; b <= 2; ++b)
            m_stages[i]->setGalvoLevel(b, 0, false);
    }
    using B = ov::peer::CardStage::Buffer;
    // The buffer records are not emptied; their present lengths serve as the starting points for
    // galvoLines() and motionLines().
    for (int i = 0; i < 2; ++i) {
        m_seen[i][0] = m_stages[i]->bufferLines(B::G1).size();
        m_seen[i][1] = m_stages[i]->bufferLines(B::G2).size();
        m_seen[i][2] = m_stages[i]->bufferLines(B::M1).size();
    }
    clearSent();
    m_log->clear();
}

// The layer is used directly as an index, while head and step count from 0, so head 1 is index 0.
// The entries must already exist in the lists.
void HeadTest::setStep(int layer, int headIndex, int step, const Step& s)
{
    ExtendedParameter* ep = ExtendedParameter::ins();
    auto put = [&](QList<QList<QList<double>>> l, double v) {
        l[layer][headIndex][step] = v;
        return l;
    };
    ep->setFreq(put(ep->freq(), s.f));
    ep->setPower(put(ep->power(), s.p));
    ep->setPulseWidth(put(ep->pulseWidth(), s.w));
    ep->setSpeed(put(ep->speed(), s.speed));
    ep->setStratHeight(put(ep->stratHeight(), s.strat));
    ep->setEndHeight(put(ep->endHeight(), s.end));
    ep->setZAxisSpeed(put(ep->zAxisSpeed(), s.zSpeed));
}

// Motion mode belongs to head 1, so this fills its step 0; the fields not named here keep the
// defaults of Step.
void HeadTest::motionStep(int layer, double speed, double strat, double end)
{
    Step s;
    s.speed = speed;
    s.strat = strat;
    s.end = end;
    setStep(layer, 0, 0, s);
}

QList<int> HeadTest::withValue(QList<int> list, int index, int value)
{
    list[index] = value;
    return list;
}

QList<QList<int>> HeadTest::withNested(QList<QList<int>> list, int i, int j, int value)
{
    list[i][j] = value;
    return list;
}

// The first corner is repeated at the end, which closes the outline: five vertices and a length of
// four sides.
KEntityHandle HeadTest::square(double x, double y, double side, int layer)
{
    KEntityHandle e(
        new KEntityPolyline({{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}, {x, y, 0}}));
    e->setLayer(layer);
    return e;
}

KEntityHandle HeadTest::line(double x1, double y1, double x2, double y2, int layer)
{
    KEntityHandle e(new KEntityPolyline({{x1, y1, 0}, {x2, y2, 0}}));
    e->setLayer(layer);
    return e;
}

// Takes over the boundary's layer, so that has to be set before the call.
KEntityHandle HeadTest::hatch(const KEntityHandle& boundary)
{
    auto* h = new KEntityHatch({boundary});
    KHatchParam p;
    p.enable = true;
    p.distance = 0.5;
    p.spiralLoopCount = 3;
    p.hatchDir = 2;
    h->setHatchParam(0, p);
    KEntityHandle e(h);
    e->setLayer(boundary->layer());
    return e;
}

int HeadTest::cut(int head, const KEntityHandle& entity, int platform)
{
    switch (head) {
    case 1: return PlcCuttingThread1::cutEntityGalvo(PlcCuttingThread1::ins(), entity, platform);
    case 2: return PlcCuttingThread2::cutEntityGalvo(PlcCuttingThread2::ins(), entity, platform);
    case 3: return PlcCuttingThread3::cutEntityGalvo(PlcCuttingThread3::ins(), entity, platform);
    case 4: return PlcCuttingThread4::cutEntityGalvo(PlcCuttingThread4::ins(), entity, platform);
    default: return -1;
    }
}

// Walks through both lists once and returns the first wanted line not found after the previous
// match, or an empty string. With lines A B C, wanting A C succeeds, while wanting C A returns A.
// A line wanted twice must also occur twice.
std::string HeadTest::missing(const Lines& lines, const Lines& want)
{
    size_t at = 0;
    for (const std::string& w : want) {
        while (at < lines.size() && lines[at] != w)
            ++at;
        if (at == lines.size())
            return w;
        ++at;
    }
    return "";
}

// The minimum keeps the start within the list if the buffer is now shorter than the noted length;
// the result is then empty.
Lines HeadTest::galvoLines(int card, int buffer) const
{
    const Lines all = m_stages[card - 1]->bufferLines(buffer == 1 ? ov::peer::CardStage::Buffer::G1
                                                                  : ov::peer::CardStage::Buffer::G2);
    return Lines(all.begin() + std::min(all.size(), m_seen[card - 1][buffer == 1 ? 0 : 1]), all.end());
}

Lines HeadTest::motionLines(int card) const
{
    const Lines all = m_stages[card - 1]->bufferLines(ov::peer::CardStage::Buffer::M1);
    return Lines(all.begin() + std::min(all.size(), m_seen[card - 1][2]), all.end());
}

// The delay holds the matched exchange for 300 ms, which gives fn time to act before the head goes
// on. If the request does not appear within 10 seconds, fn is not called.
void HeadTest::stopWhenSeen(int card, const std::string& request, std::function<void()> fn)
{
    ov::peer::CardScript s;
    s.match = request;
    s.times = 1;
    s.delayMs = 300;
    m_peers[card - 1]->addScript(s);
    ov::peer::CardPeer* peer = m_peers[card - 1].get();
    // Everything is captured by value, since the thread goes on after this function has returned.
    m_watchers.emplace_back([peer, request, fn] {
        if (peer->waitFor(
                [&](const std::vector<ov::peer::CardRequest>& r) {
                    return std::any_of(r.begin(), r.end(), [&](const auto& q) { return q.text == request; });
                },
                10000))
            fn();
    });
}

// Answers each request that starts with !R with an error, until reset() clears the scripts.
void HeadTest::failDownloads(int card)
{
    ov::peer::CardScript s;
    s.match = "!R";
    s.prefix = true;
    s.reply = "[ERR]";
    m_peers[card - 1]->addScript(s);
}

} // namespace linetest
