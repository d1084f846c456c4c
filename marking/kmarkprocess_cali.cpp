// Test marks of the galvo calibration screens (one figure, the calibration grid, the focus
// row) and the marking of one entity with both heads of both cards.
#include "base/ovclock.h"
#include "document/kactiondispatch.h"
#include "marking/kcalitheory.h"
#include "marking/kcutter.h"
#include "marking/kmarkaction.h"
#include "marking/kmarkprocess.h"
#include "marking/markpasses.h"
#include "motion/cardcommand.h"
#include "motion/galvocommand.h"
#include "motion/kjogmotion.h"
#include "motion/kmotionmanager.h"
#include "motion/lasercommand.h"
#include "motion/programcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "motion/variablecommand.h"
#include "settings/extendedparameter.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"

#include <QDebug>

#include <cmath>

namespace {

// The function-local static is built on first use and keeps what setCaliSources last stored. The
// property helpers below go through it on each access, so a new set of sources takes effect at the
// next read, even in the middle of a test.
KMarkProcess::CaliSources& sources()
{
    static KMarkProcess::CaliSources s;
    return s;
}

// Without a controller the result is an invalid QVariant, which converts to 0, false or an empty
// value. A misspelled property name reads the same way, so it shows up as a zero setting and not
// as an error.
QVariant cali(const char* name) { return sources().galvoCali ? sources().galvoCali->property(name) : QVariant(); }
double caliValue(const char* name) { return cali(name).toDouble(); }
QVariant autoCali(const char* name) { return sources().autoCali ? sources().autoCali->property(name) : QVariant(); }
void setAutoCali(const char* name, const QVariant& v)
{
    if (sources().autoCali)
        sources().autoCali->setProperty(name, v);
}
// Written only on a change, so a change signal comes only with one.
void setCali(const char* name, const QVariant& v)
{
    if (sources().galvoCali && sources().galvoCali->property(name) != v)
        sources().galvoCali->setProperty(name, v);
}

// Pause between successive card commands, and before the first poll of the Z move.
constexpr int kStepMs = 20;
// Dwell put on both sides of the pulse width word in the focus row.
constexpr int kFocusPulseMs = 3000;

// Head g (0-3): its card, its number on the card and its channel.
struct TestHead {
    // Heads 0 and 1 are heads 1 and 2 of card 1, heads 2 and 3 are heads 1 and 2 of card 2. Any
    // other number falls back to card 1, head 1, while the channel is still looked up by the
    // number given, so valid() has to be asked separately.
    explicit TestHead(int galvo)
        : g(galvo), card(galvo == 2 || galvo == 3 ? 2 : 1), h(galvo == 1 || galvo == 3 ? 2 : 1),
          channel(UserCardControlManager::ins()->getMccFormGalvo(galvo))
    {}
    void command(const QString& c) const
    {
        if (channel)
            channel->sendCardCommand(c);
    }
    // Program words go through sendLine, while command() above uses sendCardCommand. Both drop the
    // text silently when the head has no channel, so a test runs through without a card.
    void line(const QString& l) const
    {
        if (channel)
            channel->sendLine(l);
    }
    // Whether the head's buffer still runs: head 0 by its busy flag, the others by their count.
    bool running() const
    {
        // A missing channel counts as idle, otherwise a wait on this head would last until its
        // timeout.
        if (!channel)
            return false;
        if (g == 0)
            return channel->isGalvoBufferBusy(1);
        return (h == 1 ? channel->getGalvoBufferCount1() : channel->getGalvoBufferCount2()) != 0;
    }
    bool valid() const { return g >= 0 && g <= 3; }
    int g, card, h;
    MccHandle channel;
};

// The laser period, on-time and PWM level of a test; false (with a warning) for a frequency
// that gives no finite period.
struct Laser {
    double period = 0, on = 0;
    int level = 0;
};
// The frequency is in kHz, so the period comes out in microseconds: 20 kHz at 50 % gives a period
// of 50, an on-time of 25 and a level of int(127.5) = 127. On failure the output keeps its old
// values, so callers have to check the result before using it.
bool laserOf(double freq, double power, Laser& out)
{
    const double t = 1000.0 / freq;
    // A frequency of 0 divides to infinity and a tiny one can overflow to it. Writing the test as
    // a negated comparison also catches NaN, for which every ordering comparison is false.
    if (!(freq > 0) || !std::isfinite(t)) {
        qWarning().noquote() << QStringLiteral("测试频率无效, 不加工: ") << freq;
        return false;
    }
    out.period = t;
    out.on = power * t / 100;
    out.level = int(power * 255 / 100);
    return true;
}

void toCard(int n, const QString& c)
{
    // Cards are counted from 1 here, channels from 0.
    if (const MccHandle ch = UserCardControlManager::ins()->channel(n - 1))
        ch->sendCardCommand(c);
}

// Writes one value to the same four parameters of both cards. The single-figure test sets -1
// before marking and 0 at its end, both under the same flag read once at the start, so the two
// writes stay paired.
void cardVariables(int value)
{
    for (int n = 1; n <= 2; ++n)
        for (int v : {905, 1005, 1105, 1205})
            toCard(n, VariableCommand::setCardParam(v, value));
}

// The calibration kinds have nothing to work with before the calibration side installed
// its controllers.
bool haveSources()
{
    // Only the galvo controller is required. The automatic calibration is optional, because its
    // helpers do nothing or return an empty value without it.
    if (sources().galvoCali)
        return true;
    qWarning().noquote() << QStringLiteral("没有校正参数, 不加工");
    return false;
}

} // namespace

void KMarkProcess::setCaliSources(const CaliSources& s) { sources() = s; }
KMarkProcess::CaliSources KMarkProcess::caliSources() { return sources(); }

// Draws one line with the beam off during the approach: move to the start, settle, switch on, move
// to the end, switch off, settle. Head and delays are read from the calibration settings on each
// call. It only queues program lines, so the caller must have opened the buffer and set speed and
// gate first.
void KMarkProcess::markTestSegment(double x1, double y1, double x2, double y2)
{
    const TestHead head(cali("selectGalvoNumber").toInt());
    const double jump = caliValue("caliTestJumpDelay");
    head.line(GalvoCommand::move(x1, y1));
    head.line(GalvoCommand::dwellSix(jump));
    head.line(GalvoCommand::laserOn(head.h, int(caliValue("caliTestlaserOnDelay"))));
    head.line(GalvoCommand::move(x2, y2));
    head.line(GalvoCommand::laserOff(head.h, int(caliValue("caliTestlaserOffDelay"))));
    head.line(GalvoCommand::dwellSix(jump));
}

// Marks one figure as often as asked on the selected head. The buffer is opened and started first
// and the figure lines follow into it, then the method waits for the buffer to drain and closes
// it. It blocks its caller throughout, and the stop it listens to is the caliTestStop property,
// not stopped().
void KMarkProcess::cali2Mark()
{
    if (!haveSources())
        return;
    const TestHead head(cali("selectGalvoNumber").toInt());
    const bool change = cali("caliTestChange").toBool();
    // Emission goes off first, and only then are the motion paused and the buffer cleared, so the
    // beam is not left on while the head stands still. The pauses keep the commands apart. The
    // common closing steps at the end of the method still run afterwards.
    auto stopSequence = [&]() {
        head.command(LaserCommand::fibreEmission(head.h, false));
        toCard(head.card, ProgramCommand::laserStop(head.h));
        ov::sleepMs(kStepMs);
        toCard(head.card, CardCommand::pauseMotion());
        ov::sleepMs(kStepMs);
        toCard(head.card, GalvoCommand::clear());
        ov::sleepMs(kStepMs);
    };
    Laser laser;
    const bool laserOk = laserOf(caliValue("caliTestFreq"), caliValue("caliTestPower"), laser);

    qInfo().noquote() << QStringLiteral("开始试刻...");
    // The Z move is waited for here, so that a stop ends the wait; after a stop nothing is marked.
    KJOGMotion::ins()->moveAxis(3, ExtendedParameter::ins()->z1OriginalPoint(), 50, false, false);
    if (const MccHandle z = UserCardControlManager::ins()->channel(0); z && z->isOpen()) {
        // Gives the move time to begin, since the done and in-position flags could otherwise still
        // describe the rest before it and end the wait at once.
        ov::sleepMs(kStepMs);
        const ov::Deadline limit(kWaitTimeoutMs);
        // Both flags are needed for arrival. A timeout only warns and the test goes on at the
        // height reached, while a stop is picked up by the read after the loop.
        while (!cali("caliTestStop").toBool() && !(z->isMoveDone(3) && z->isInPosition(3))) {
            if (limit.expired()) {
                qWarning().noquote() << QStringLiteral("等待超时: Z轴移动");
                break;
            }
            ov::sleepMs(kPollMs);
        }
    }
    // Read once, so that opening the buffer and sending the figure are decided by the same answer.
    // A stop that comes after this point is noticed after the first round of the figure or while
    // the buffer drains.
    const bool stoppedBefore = cali("caliTestStop").toBool();
    qInfo().noquote() << QStringLiteral("设置脉宽");
    for (int n = 1; n <= 2; ++n) {
        toCard(n, GalvoCommand::powerWordOf(1, 0));
        toCard(n, GalvoCommand::powerWordOf(2, 0));
    }
    ov::sleepMs(kStepMs);
    if (change)
        cardVariables(-1);
    qInfo().noquote() << QStringLiteral("当前振镜头:") + QString::number(head.g);
    if (laserOk && head.valid() && !stoppedBefore) {
        head.command(GalvoCommand::pulseWidth(head.h, int(KMarkParameter::ins()->qPulseWidth().value(1))));
        ov::sleepMs(kStepMs);
        if (head.h == 1) {
            qInfo().noquote() << QStringLiteral("打开缓冲区1");
            ov::sleepMs(kStepMs);
        } else {
            qInfo().noquote() << QStringLiteral("打开缓冲区2") << head.g;
        }
        head.command(GalvoCommand::modulation(head.h, 1));
        ov::sleepMs(kStepMs);
        head.command(LaserCommand::fibreEmission(head.h, true));
        ov::sleepMs(kStepMs);
        head.command(GalvoCommand::openBuffer(head.h));
        head.command(GalvoCommand::selectBuffer(head.h));
        head.line(ProgramCommand::powerWord(head.h, caliValue("caliTestPower")));
        head.command(GalvoCommand::run());
        // The gate takes on-time and off-time, which together make one period: 20 kHz at 30 %
        // gives 15 and 35.
        head.line(ProgramCommand::gate(head.h, laser.on, laser.period - laser.on));
    }
    if (laserOk && !stoppedBefore) {
        head.line(GalvoCommand::speed(caliValue("caliTestSpeed")));
        head.line(GalvoCommand::home());
        const double r = caliValue("caliTestDiameter") / 2;
        const int type = cali("caliTestShapeType").toInt();
        const int jump = int(caliValue("caliTestJumpDelay"));
        const int on = int(caliValue("caliTestlaserOnDelay"));
        const int off = int(caliValue("caliTestlaserOffDelay"));
        bool marking = true;
        // The number of rounds is read again each time, so a change made during the test counts.
        // With 0 rounds no figure is sent, but the wait and the closing steps still run.
        for (int done = 0; marking && done < caliValue("caliTestTimes"); ++done) {
            if (type == 0) {
                // The arc ends where it starts, and its centre lies r to the left of that point,
                // which makes a full circle around the field centre.
                head.line(GalvoCommand::move(r, 0));
                head.line(GalvoCommand::dwell(jump));
                head.line(GalvoCommand::laserOn(head.h, on));
                head.line(GalvoCommand::arc(false, r, 0, -r, 0));
                head.line(GalvoCommand::laserOff(head.h, off));
                head.line(GalvoCommand::dwell(off + 10));
            } else if (type == 1) {
                // The corners lie at plus and minus r, so the side of the square equals the
                // diameter setting: 10 gives corners at 5 and -5.
                markTestSegment(-r, r, r, r);
                markTestSegment(r, r, r, -r);
                markTestSegment(r, -r, -r, -r);
                markTestSegment(-r, -r, -r, r);
            } else if (type == 2) {
                markTestSegment(-r, 0, r, 0);
                markTestSegment(0, r, 0, -r);
            } else {
                // Nothing to mark, but the buffer and the source are still closed.
                qInfo().noquote() << QStringLiteral("无效数据");
                break;
            }
            if (cali("caliTestStop").toBool()) {
                stopSequence();
                marking = false;
            }
        }
        // An unknown shape leaves the loop with marking still true, so the type is tested again to
        // skip the wait. After a stop the buffer has already been cleared and there is nothing to
        // wait for.
        if (marking && type >= 0 && type <= 2) {
            head.line(ProgramCommand::laserStop(head.h));
            const ov::Deadline limit(kWaitTimeoutMs);
            // Closing the buffer before it has drained could cut off the end of the figure. The
            // stop is polled here as well, because the lines are usually sent well before the card
            // has marked them.
            while (head.running()) {
                if (cali("caliTestStop").toBool()) {
                    stopSequence();
                    break;
                }
                if (limit.expired()) {
                    qWarning().noquote() << QStringLiteral("等待超时: 试刻缓冲区");
                    break;
                }
                ov::sleepMs(kPollMs);
            }
        }
    }
    // A bad frequency, a stop and a timeout all come through here too, so the laser stop, the
    // closed buffer and the emission switched off apply to each of them.
    if (head.h == 1) {
        head.line(ProgramCommand::laserStop(1));
        head.line(GalvoCommand::home());
        ov::sleepMs(kStepMs);
        qInfo().noquote() << QStringLiteral("关闭缓冲区1");
    } else {
        head.line(ProgramCommand::laserStop(2));
        head.command(GalvoCommand::home());
        ov::sleepMs(kStepMs);
        qInfo().noquote() << QStringLiteral("关闭缓冲区2");
    }
    head.command(GalvoCommand::closeBuffer(head.h));
    head.command(GalvoCommand::modulation(head.h, 0));
    head.command(LaserCommand::fibreEmission(head.h, false));
    qInfo().noquote() << QStringLiteral("振镜 %1 试刻完成 %2")
                             .arg(head.g)
                             .arg(cali("caliTestStop").toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    setCali("testName", QStringLiteral("试刻"));
    // The flag stays true after a normal end as well. It has to be set back to false before the
    // next test, otherwise that test counts as stopped before it began and marks nothing.
    setCali("caliTestStop", true);
    if (change)
        cardVariables(0);
}

// Marks a square grid of small circles row by row, starting at the lowest x and y. The centre of
// each circle is published as a theory point in marking order, so a measured point can be matched
// by its position in the list. Here stopped() ends the work, not the caliTestStop property.
void KMarkProcess::caliMark()
{
    if (!haveSources())
        return;
    const int g = cali("selectGalvoNumber").toInt();
    if (g < 0 || g > 3)
        qWarning().noquote() << QStringLiteral("轴号选择错误!");
    const TestHead head(g);
    setAutoCali("theoryPoints", QStringList());
    setAutoCali("gridAborted", false);
    // The automatic calibration takes the points through its sink.
    CaliTheorySink* sink = ov::caliTheorySink();
    if (sink)
        sink->clearTheory();
    // Index 0 gives 3 points per row, 1 gives 5 and 2 gives 7. The number is odd, so the middle
    // point falls on the field centre, and from index 0 upwards the division by n - 1 below is
    // never by zero.
    const int n = 2 * cali("caliPointIndex").toInt() + 3;
    qInfo().noquote() << QStringLiteral("九点校正行:") << n;
    Laser laser;
    if (!laserOf(caliValue("caliTestFreq"), caliValue("caliTestPower"), laser)) {
        // Reported before leaving, because the automatic calibration would otherwise go on waiting
        // for a grid that never comes. Nothing has been opened yet, so there is nothing to close.
        setAutoCali("gridAborted", true);
        return;
    }
    moveAxis3(ExtendedParameter::ins()->z1OriginalPoint());
    const int h = g == 0 || g == 2 ? 1 : 2;
    head.command(GalvoCommand::modulation(h, 1));
    head.command(LaserCommand::fibreEmission(h, true));
    head.command(GalvoCommand::openBuffer(h));
    head.command(GalvoCommand::run());
    head.line(ProgramCommand::gate(h, laser.on, laser.period - laser.on));
    head.line(ProgramCommand::powerWord(h, caliValue("caliTestPower")));
    head.line(GalvoCommand::speed(caliValue("caliTestSpeed")));
    const double range = caliValue("galvoCaliRange");
    // A range of 100 with 3 points per row gives a step of 50 and coordinates of -50, 0 and 50,
    // nine circles in all.
    const double step = range / (n - 1);
    const double r = caliValue("caliTestShapeSize") / 2;
    const int jump = int(caliValue("caliTestJumpDelay"));
    QStringList points;
    bool aborted = false;
    for (int a = 0; a < n && !aborted; ++a) {
        const double y = -range / 2 + a * step;
        for (int b = 0; b < n; ++b) {
            const double x = -range / 2 + b * step;
            // The text with three decimals is what both receivers get. It is published before the
            // circle's lines are sent, so after a stop the list ends with the last circle sent.
            points << QString::asprintf("(%.3f,%.3f)", x, y);
            setAutoCali("theoryPoints", points);
            if (sink)
                sink->appendTheory(points.last());
            // The circle starts at its right edge and the arc centre lies r to the left, which
            // puts the published point exactly in the middle.
            head.line(GalvoCommand::move(x + r, y));
            head.line(GalvoCommand::dwell(jump));
            head.line(GalvoCommand::laserOn(h, int(caliValue("caliTestlaserOnDelay"))));
            head.line(GalvoCommand::arc(false, x + r, y, -r, 0));
            head.line(GalvoCommand::laserOff(h, int(caliValue("caliTestlaserOffDelay"))));
            head.line(GalvoCommand::dwell(jump));
            if (stopped()) {
                // The break leaves only the row; the flag ends the outer loop and skips the wait
                // for the buffer.
                aborted = true;
                break;
            }
        }
    }
    if (!aborted) {
        head.line(GalvoCommand::home());
        if (head.valid()
            && pollUntil(
                   [&] {
                       return !head.channel
                           || (h == 1 ? head.channel->getGalvoBufferCount1() : head.channel->getGalvoBufferCount2())
                           == 0;
                   },
                   "calibration grid")
                != Outcome::Arrived)
            aborted = true;
    }
    // Closed on every exit: a stopped grid leaves no source on.
    head.command(GalvoCommand::closeBuffer(h));
    head.command(GalvoCommand::modulation(h, 0));
    head.command(LaserCommand::fibreEmission(h, false));
    // The automatic calibration waits for one of the two.
    setAutoCali(aborted ? "gridAborted" : "gridMarked", true);
    // Told only after a complete grid, and after gridMarked has been set, so the sink never takes
    // a partial list as finished.
    if (sink && !aborted)
        sink->setTheoryReady();
}

// Marks a row of equal figures on head 0, each at its own focus height, so the sharpest one shows
// the best Z. For each figure the stage moves first, then the buffer is opened, filled, started,
// drained and closed, so no figure is marked while the axes travel.
void KMarkProcess::caliFocusMark()
{
    if (!haveSources())
        return;
    const int count = autoCali("focusCount").toInt();
    const double startZ = autoCali("startFocusZ").toDouble();
    const double stepZ = autoCali("stepFocusZ").toDouble();
    const double stepX = autoCali("stepFocusX").toDouble();
    const int type = cali("caliTestShapeType").toInt();
    const double s = caliValue("caliTestShapeSize");
    // The figures are centred on (c, c) and reach s to each side: a size of 4 gives c = -2 and
    // edges at -6 and 2.
    const double c = -s / 2;
    qInfo().noquote() << QStringLiteral("自动寻焦测试");
    qInfo().noquote() << QStringLiteral("振镜测试范围:%1").arg(caliValue("galvoCaliRange"));
    qInfo().noquote() << QStringLiteral("水平个数:") << count;
    qInfo().noquote() << QStringLiteral("图形大小:") << s;
    qInfo().noquote() << QStringLiteral("fLeftAndBottom :") << c;
    qInfo().noquote() << QStringLiteral(" nCorPointSel:") << cali("caliPointIndex").toInt();
    const TestHead head(0);
    Laser laser;
    if (!laserOf(caliValue("caliTestFreq"), caliValue("caliTestPower"), laser))
        return;
    // The stage position at the start is the base of the row and the place to return to.
    const double x0 = UserCardControlManager::ins()->xPos().value(0);
    const double y0 = UserCardControlManager::ins()->yPos().value(0);
    // The PWM output takes Hz.
    head.command(LaserCommand::pwm(caliValue("caliTestFreq") * 1000, caliValue("caliTestPower")));
    head.command(GalvoCommand::modulation(1, 1));
    ov::sleepMs(kStepMs);
    head.command(LaserCommand::fibreEmission(1, true));
    ov::sleepMs(kStepMs);
    const int laserType = KMarkSetting::ins()->nLaserType();
    int started = 0;
    for (int i = 0; i < count; ++i) {
        moveAxis3(startZ + i * stepZ);
        // Each figure shifts by its size plus the gap: size 5 and gap 2 put the figures 0, 7 and
        // 14 from the start.
        moveXY(x0 + i * (s + stepX), y0, false, true);
        head.command(GalvoCommand::openBuffer(1));
        head.command(GalvoCommand::selectBuffer(1));
        // Type 0 needs only the gate. Type 2 holds the power level at 0 while the pulse width
        // changes and raises it after the gate is set. Other types get no gate here, only the PWM
        // sent before the loop.
        if (laserType == 0) {
            head.line(ProgramCommand::gate(1, laser.on, laser.period - laser.on));
        } else if (laserType == 2) {
            head.line(GalvoCommand::powerLevel(0));
            head.line(GalvoCommand::dwell(kFocusPulseMs));
            head.line(ProgramCommand::pulseWidthWord(1, int(laser.on)));
            head.line(GalvoCommand::dwell(kFocusPulseMs));
            head.line(ProgramCommand::gateFine(1, laser.on, laser.period - laser.on));
            head.line(GalvoCommand::powerLevel(laser.level));
        }
        head.line(GalvoCommand::speed(caliValue("caliTestSpeed")));
        if (type == 1) {
            head.line(GalvoCommand::move(c - s, c - s));
            head.line(GalvoCommand::dwell(10));
            head.line(GalvoCommand::laserOnPlain());
            head.line(GalvoCommand::move(c + s, c - s));
            head.line(GalvoCommand::move(c + s, c + s));
            head.line(GalvoCommand::move(c - s, c + s));
            head.line(GalvoCommand::move(c - s, c - s));
            head.line(ProgramCommand::laserStop(1));
            head.line(GalvoCommand::dwell(10));
        } else if (type == 2) {
            markTestSegment(c - s, c, c + s, c);
            markTestSegment(c, c - s, c, c + s);
        } else {
            head.line(GalvoCommand::move(c + s, c));
            head.line(GalvoCommand::dwell(10));
            head.line(GalvoCommand::laserOnPlain());
            head.line(GalvoCommand::arc(false, c + s, c, -s, 0));
            head.line(ProgramCommand::laserStop(1));
            head.line(GalvoCommand::dwell(10));
        }
        // Started only when the whole figure is in the buffer, unlike the other tests, which start
        // the buffer first and feed it afterwards.
        head.command(GalvoCommand::run());
        ++started;
        if (stopped()) {
            head.command(GalvoCommand::closeBuffer(1));
            break;
        }
        pollUntil([&] { return !head.channel || head.channel->getGalvoBufferCount1() == 0; }, "focus figure");
        head.command(GalvoCommand::closeBuffer(1));
    }
    toCard(1, GalvoCommand::modulation(1, 0));
    ov::sleepMs(kStepMs);
    toCard(1, LaserCommand::fibreEmission(1, false));
    ov::sleepMs(kStepMs);
    qInfo().noquote() << QStringLiteral("共有图形：") << started;
    qInfo().noquote() << QStringLiteral("形状:") << type;
    // Back where the test started, also after a stop.
    const bool wasStopped = stopped();
    // The stop flag is lowered so that it does not cut off the way back, and raised again
    // afterwards so that the caller still sees the stop.
    if (wasStopped)
        m_stop = false;
    moveAxis3(startZ);
    moveXY(x0, y0, false, true);
    if (wasStopped)
        m_stop = true;
}

// Builds the program for the groups of the entity in three process steps, sends the four queues to
// their heads, starts them together and then sends a second package that returns the heads to the
// centre. The return value is 0 in every case, so a caller learns of a stop only through the stop
// state.
int KMarkProcess::markXyzMove2_2(const KEntityHandle& entity)
{
    qDebug() << "KMarkProcess::markXyzMove2_2";
    if (!entity)
        return 0;
    const int l = entity->layer();
    const KMarkParameter* mp = KMarkParameter::ins();
    const ExtendedParameter* ep = ExtendedParameter::ins();
    QList<QVector<KEntityHandle>> groups;
    double total = 0;
    KMarkAction::ins()->getChangeData(entity, groups, total);
    openHeads(AllHeads);
    // Stays set while the body runs and is cleared right after it. The work sits in a lambda so
    // that each early return still reaches that reset and the closing of the buffers.
    m_secondHeadWords = true;
    qInfo().noquote() << QStringLiteral("打开振镜缓冲区");
    // The rewind carries no head number, so it has to follow directly on the selection of the
    // buffer it is meant for.
    for (int n = 1; n <= 2; ++n)
        for (const QString& c :
             {GalvoCommand::openBuffer(1), GalvoCommand::openBuffer(2), GalvoCommand::selectBuffer(1),
              GalvoCommand::rewind(), GalvoCommand::selectBuffer(2), GalvoCommand::rewind()})
            toCard(n, c);
    m_gmCncCard1Head1.clear();
    // The layer selects a process, and this index then picks frequency, power and number of marks
    // for each step.
    const int v = ep->processIndex().value(l);
    qDebug() << "count:" << v;
    for (int n = 1; n <= 2; ++n) {
        toCard(n, GalvoCommand::powerWordOf(1, 0));
        toCard(n, GalvoCommand::powerWordOf(2, 0));
    }
    ov::sleepMs(kStepMs);
    const int width = int(mp->qPulseWidth().value(l));
    for (int n = 1; n <= 2; ++n) {
        toCard(n, GalvoCommand::pulseWidth(1, width));
        toCard(n, GalvoCommand::pulseWidth(2, width));
    }
    ov::sleepMs(kStepMs);
    qInfo().noquote() << QStringLiteral("设置脉宽");
    const double markDelay = mp->markDelay().value(l);
    const QString delay = ProgramCommand::dwell(markDelay);
    auto allRun = [&]() {
        for (int n : {2, 1}) {
            toCard(n, GalvoCommand::runHead(1));
            toCard(n, GalvoCommand::runHead(2));
        }
    };
    auto sendAll = [&]() {
        // Each package waits for its own buffer.
        const struct {
            QString* queue;
            int card, head;
        } all[] = {{&m_gmCncCard1Head1, 1, 1},
                   {&m_gmCncCard2Head1, 2, 1},
                   {&m_gmCncCard1Head2, 1, 2},
                   {&m_gmCncCard2Head2, 2, 2}};
        // Empty queues are skipped. The first failure ends the sending, and the caller then
        // returns without starting the heads.
        for (const auto& p : all)
            if (!p.queue->isEmpty() && !sendGalvoQueue(*p.queue, p.card, p.head))
                return false;
        return true;
    };
    auto waitAll = [&]() {
        if (waitGalvoBuffersEmpty() == Outcome::Arrived)
            return true;
        qInfo().noquote() << QStringLiteral("缓冲区未执行完");
        return false;
    };
    auto body = [&]() {
        for (int k = 0; k < 3; ++k) {
            const double f = ep->freq().value(v).value(k).value(1);
            // Half a period for on and off alike, so the duty is fixed at 50 %: a frequency of 50
            // gives 10 and 10. The power is set by its own word instead.
            const double h = 0.5 * 1000 / f;
            if (!(f > 0) || !std::isfinite(h)) {
                qWarning().noquote() << QStringLiteral("工艺%1第%2步频率无效, 跳过").arg(v).arg(k);
                // Only this step is dropped; the remaining steps are still marked.
                continue;
            }
            if (!gm(ProgramCommand::gate(1, h, h)))
                return;
            if (!gm(ProgramCommand::powerWord(1, ep->power().value(v).value(k).value(1))))
                return;
            for (int n : {2, 1}) {
                toCard(n, GalvoCommand::modulation(1, 1));
                toCard(n, GalvoCommand::modulation(2, 1));
            }
            const int marks = ep->marks().value(v).value(k);
            for (const QVector<KEntityHandle>& g : groups) {
                if (g.isEmpty())
                    continue;
                for (int axis = 1; axis <= 4; ++axis)
                    toCard(2, VariableCommand::setMotorParamLower9(axis, 24, 0.25));
                if (stopped())
                    return;
                jumpToStart(g.first()->startPoint(), entity);
                if (k == 0 && !m_dryRun && !gm(ProgramCommand::laserOnDelayFine(1, mp->laserOnDelay().value(l))))
                    return;
                // False means stopped. The check comes after the outline, so it keeps the next one
                // from starting.
                auto mark = [&](const KEntityHandle& p) {
                    markEntityOutline(p, l);
                    return !stopped();
                };
                if (g.size() >= 2) {
                    qInfo().noquote() << QStringLiteral("填充加工");
                    // The last callback sends the mark delay, and with a delay of 0 it reports
                    // success without sending anything.
                    if (!markBackAndForth(g, marks, mark, [&] { return markDelay == 0 || gm(delay); }))
                        return;
                } else {
                    qInfo().noquote() << QStringLiteral("普通加工");
                    qDebug() << "exePar.marks()[count][n]" << v << k << marks;
                    // A lone outline is marked as often as a fill group, at least once.
                    for (int j = 0; j < std::max(1, marks); ++j)
                        if (!mark(g.first()))
                            return;
                }
            }
        }
        if (!m_dryRun && (!gm(ProgramCommand::laserOffDelayFine(1, mp->laserOffDelay().value(l))) || !gm(delay)))
            return;
        if (!m_gmCncCard1Head1.isEmpty()) {
            if (!sendAll())
                return;
            allRun();
            qInfo().noquote() << QStringLiteral("两个缓冲区同时执行end");
            // The centring package must not be sent while the first one still runs, so a timeout
            // or a stop ends the body here.
            if (!waitAll())
                return;
        }
        if (stopped())
            return;
        qInfo().noquote() << QStringLiteral("执行振镜回中心点");
        qDebug() << "m_strGmCmdPkg:" << m_gmCncCard1Head1;
        if (!gm(GalvoCommand::speed(mp->jumpSpeed().value(l))) || !gm(ProgramCommand::fieldCentre()) || !gm(delay))
            return;
        if (!sendAll())
            return;
        qInfo().noquote() << QStringLiteral("执行四个缓冲区");
        allRun();
        // The result is not needed, since the same closing steps follow either way.
        waitAll();
    };
    body();
    m_secondHeadWords = false;
    if (stopped())
        for (int n = 1; n <= 2; ++n) {
            toCard(n, GalvoCommand::modulation(1, 0));
            toCard(n, GalvoCommand::modulation(2, 0));
        }
    for (int n = 1; n <= 2; ++n) {
        toCard(n, GalvoCommand::closeBuffer(1));
        toCard(n, GalvoCommand::closeBuffer(2));
    }
    qInfo().noquote() << QStringLiteral("关闭4个缓冲区");
    // Sent after a stop as well, once the close commands for all four buffers are out.
    emit KActionDispatch::ins()->notifyReset();
    return 0;
}

// Marks a cross of known length around the field centre for checking the size. Buffer, gate and
// speed are set through the motion manager before the two segments are queued.
void KMarkProcess::testSizeMark()
{
    if (!haveSources())
        return;
    KMotionManager* m = KMotionManager::ins();
    Laser laser;
    // Runs at 45 % of the set power: a setting of 80 gives 36, which determines the on-time, and a
    // tenth of it, 3.6, goes into the raster timing.
    const double p = caliValue("caliTestPower") * 45 / 100;
    if (!laserOf(caliValue("caliTestFreq"), p, laser))
        return;
    m->getResponse(GalvoCommand::openBuffer(1));
    m->getResponse(GalvoCommand::run());
    m->sendLine(GalvoCommand::rasterTiming(p / 10));
    m->sendLine(ProgramCommand::gate(1, laser.on, laser.period - laser.on));
    m->sendLine(GalvoCommand::speed(caliValue("caliTestSpeed")));
    // Each arm runs from -h to h, so a size of 60 gives two lines from -30 to 30, each 60 long.
    const double h = caliValue("caliSize") / 2;
    markTestSegment(-h, 0, h, 0);
    markTestSegment(0, -h, 0, h);
    if (stopped())
        return;
    if (pollUntil([m] { return m->getBufferCount() == 0; }, "size test") == Outcome::Stopped)
        return;
    m->getResponse(GalvoCommand::closeBuffer(1));
}
