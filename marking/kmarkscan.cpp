#include "marking/kmarkscan.h"

#include "base/ovclock.h"
#include "marking/klaserlines.h"
#include "motion/lasercommand.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/layers.h"

#include <QDebug>

#include <cmath>

namespace {

// x × c / ⌊c⌋: whole counts per unit leave coordinates as they are. A count below 1 has no
// whole part to divide by and is taken as whole.
double axisScale(const QList<double>& counts, int axis)
{
    if (axis >= counts.size())
        return 1;
    const double c = counts.at(axis);
    const double whole = std::trunc(c);
    return whole >= 1 ? c / whole : 1;
}

} // namespace

KMarkScan* KMarkScan::ins()
{
    static KMarkScan instance;
    return &instance;
}

KMarkScan::KMarkScan() { init(); }

MccHandle KMarkScan::card(int card) { return UserCardControlManager::ins()->channel(card - 1); }

void KMarkScan::init()
{
    m_enabled = true;
    m_laserOn = false;
    m_stopFlag = false;
    m_failed = false;
    m_pulseOn = false;
    jumpSpeed = markSpeed = laserOnDelay = laserOffDelay = markDelay = 0;
    jumpLengthLimit = minJumpDelay = maxJumpDelay = 0;
    m_lastX = m_lastY = 0;
    m_lines.clear();
    m_lineCount = 0;
    m_runningLength = GalvoCommand::kFieldLength;
    // The coordinate rule is taken once per run, not per point.
    const QList<double> counts = KDeviceConfig::ins()->countPerUnit();
    m_scaleX = axisScale(counts, 1);
    m_scaleY = axisScale(counts, 2);
}

void KMarkScan::reset(const KMarkRun& run)
{
    init();
    m_run = run;
}

void KMarkScan::clearQueue()
{
    m_lines.clear();
    m_runningLength = GalvoCommand::kFieldLength;
}

bool KMarkScan::start(const KMarkRun& run)
{
    reset(run);
    const QStringList commands{GalvoCommand::openBuffer(1), GalvoCommand::openBuffer(2), GalvoCommand::selectBuffer(1),
                               GalvoCommand::rewind(),      GalvoCommand::run(),         GalvoCommand::selectBuffer(2),
                               GalvoCommand::rewind(),      GalvoCommand::run()};
    bool ok = true;
    for (int c = 1; c <= 2; ++c) {
        const MccHandle ch = card(c);
        if (!ch || !ch->isOpen())
            continue;
        for (const QString& command : commands) {
            const QString reply = ch->sendCardCommand(command);
            if (reply.isEmpty() || reply.contains(QLatin1String("[ERR]"))) {
                qWarning().noquote() << QStringLiteral("板卡%1振镜缓冲区命令失败: %2").arg(c).arg(command);
                ok = false;
            }
        }
    }
    if (!ok)
        fail();
    return ok;
}

void KMarkScan::stop()
{
    const auto both = [](const QStringList& commands) {
        for (int c = 1; c <= 2; ++c) {
            const MccHandle ch = card(c);
            if (!ch || !ch->isOpen())
                continue;
            for (const QString& command : commands)
                ch->sendCardCommand(command);
        }
    };
    both({GalvoCommand::sourceOff(1), GalvoCommand::closeBuffer(1), LaserCommand::pwmClose(1)});
    ov::sleepMs(50);
    both({GalvoCommand::sourceOff(2), GalvoCommand::closeBuffer(2), LaserCommand::pwmClose(2)});
}

bool KMarkScan::isGalvoBufferEmpty()
{
    bool empty = true;
    for (int c = 1; c <= 2; ++c) {
        const MccHandle ch = card(c);
        if (!ch)
            continue;
        // Every buffer is asked, so the card sees the same requests whatever the answers.
        const int first = ch->getGalvoBufferCount1();
        const int second = ch->getGalvoBufferCount2();
        empty = empty && first == 0 && second == 0;
    }
    return empty;
}

bool KMarkScan::fail()
{
    m_failed = true;
    return false;
}

bool KMarkScan::waitBuffer(const MccHandle& channel, int card, int head)
{
    const ov::Deadline deadline(kBufferWaitMs);
    for (;;) {
        const int level = head == 2 ? channel->getGalvoBufferCount2() : channel->getGalvoBufferCount1();
        if (level < kBufferLimit)
            return true;
        if (m_stopFlag)
            return false;
        if (deadline.expired()) {
            qWarning().noquote() << QStringLiteral("板卡%1振镜缓冲区%2等待超时").arg(card).arg(head);
            return false;
        }
        ov::sleepMs(kPollMs);
        if (m_stopFlag)
            return false;
    }
}

bool KMarkScan::sendTo(int c, int head, const QString& text)
{
    const MccHandle ch = card(c);
    // A card that is not open neither receives nor holds the run.
    if (!ch || !ch->isOpen())
        return true;
    if (!waitBuffer(ch, c, head))
        return fail();
    if (!ch->sendLine(text)) {
        qWarning().noquote() << QStringLiteral("板卡%1振镜数据发送失败").arg(c);
        return fail();
    }
    return true;
}

QString KMarkScan::takePacket()
{
    const QString packet = GalvoCommand::packet(m_lines.join(QString()));
    clearQueue();
    return packet;
}

bool KMarkScan::append(const QString& line)
{
    if (!m_enabled) {
        bool ok = true;
        for (int c = 1; c <= 2; ++c) {
            const MccHandle ch = card(c);
            if (ch && ch->isOpen() && !ch->sendLine(line)) {
                qWarning().noquote() << QStringLiteral("板卡%1振镜数据发送失败").arg(c);
                ok = fail();
            }
        }
        return ok;
    }
    bool ok = true;
    if (m_runningLength + line.size() + 1 > kMaxPacket && !m_lines.isEmpty()) {
        const QString packet = takePacket();
        ok = sendTo(1, 1, packet) && sendTo(2, 1, packet);
    }
    m_runningLength += line.size() + 1;
    m_lines.append(line + QLatin1Char('|'));
    return ok;
}

bool KMarkScan::appendToCard(const QString& line, int c)
{
    bool ok = true;
    if (m_runningLength + line.size() + 1 > kMaxPacket && !m_lines.isEmpty())
        ok = sendTo(c == 2 ? 2 : 1, 1, takePacket());
    m_runningLength += line.size() + 1;
    m_lines.append(line + QLatin1Char('|'));
    return ok;
}

bool KMarkScan::addLine(const QString& line)
{
    const bool ok = append(line);
    ++m_lineCount;
    return ok;
}

bool KMarkScan::addLineCard2(const QString& line)
{
    const bool ok = appendToCard(line, 2);
    ++m_lineCount;
    return ok;
}

bool KMarkScan::builderLine(const QString& line) { return addLine(line); }

bool KMarkScan::builderLines(const QStringList& lines)
{
    bool ok = true;
    for (const QString& l : lines)
        ok = addLine(l) && ok;
    return ok;
}

bool KMarkScan::flush()
{
    bool ok = addJump(0, 0);
    if (!m_enabled)
        return ok;
    const QString packet = takePacket();
    // Each send waits for its own target buffer.
    for (const auto& target : {std::pair<int, int>{1, 1}, {2, 1}, {1, 2}, {2, 2}}) {
        if (!sendTo(target.first, target.second, GalvoCommand::headPrefix(target.second) + packet))
            return false;
    }
    return ok && !m_failed;
}

bool KMarkScan::flushPlain()
{
    if (!m_enabled || m_lines.isEmpty())
        return !m_failed;
    const QString packet = takePacket();
    return sendTo(1, 1, packet) && sendTo(2, 1, packet) && !m_failed;
}

bool KMarkScan::flushPlainAtCentre()
{
    const bool ok = addJump(0, 0);
    return flushPlain() && ok;
}

void KMarkScan::setLayerParams(int layer)
{
    if (layer < 0 || layer >= ov::kLayerCount)
        return;
    const KMarkParameter* p = KMarkParameter::ins();
    jumpSpeed = p->jumpSpeed().value(layer);
    markSpeed = p->markSpeed().value(layer);
    laserOnDelay = p->laserOnDelay().value(layer);
    laserOffDelay = p->laserOffDelay().value(layer);
    markDelay = p->markDelay().value(layer);
    maxJumpDelay = p->maxJumpDelay().value(layer);
    jumpLengthLimit = p->jumpLengthLimit().value(layer);
    minJumpDelay = p->minJumpDelay().value(layer);
}

void KMarkScan::setSpeed(double v) { jumpSpeed = markSpeed = v; }

bool KMarkScan::addPoint(double x, double y)
{
    const double X = toX(x), Y = toY(y);
    m_lastX = X;
    m_lastY = Y;
    return builderLine(GalvoCommand::move(X, Y));
}

bool KMarkScan::addArc(bool clockwise, double i, double j, double x, double y)
{
    const double X = toX(x), Y = toY(y);
    m_lastX = X;
    m_lastY = Y;
    return builderLine(GalvoCommand::arc(clockwise, X, Y, toX(i), toY(j)));
}

bool KMarkScan::addJump(double x, double y)
{
    const double X = toX(x), Y = toY(y);
    int d;
    if (jumpLengthLimit > 0) {
        const double L = std::hypot(X - m_lastX, Y - m_lastY);
        d = L > jumpLengthLimit
            ? KLaserLines::roundDelay(maxJumpDelay)
            : KLaserLines::roundDelay(L / jumpLengthLimit * (maxJumpDelay - minJumpDelay) + minJumpDelay);
    } else {
        d = KLaserLines::roundDelay(minJumpDelay);
    }
    bool ok = true;
    if (m_laserOn) {
        ok = builderLine(GalvoCommand::laserOff(KLaserLines::roundDelay(laserOffDelay)));
        m_laserOn = false;
    }
    ok = builderLines({GalvoCommand::dwell(KLaserLines::roundDelay(markDelay)), GalvoCommand::speed(jumpSpeed),
                       GalvoCommand::move(X, Y), GalvoCommand::dwell(d), GalvoCommand::speed(markSpeed)})
        && ok;
    m_lastX = X;
    m_lastY = Y;
    return ok;
}

bool KMarkScan::addLaserOn()
{
    const bool ok = builderLines(KLaserLines::on(m_pulseOn, laserOnDelay, dryRun()));
    m_laserOn = true;
    return ok;
}

bool KMarkScan::addLaserOff()
{
    const bool ok = builderLines(KLaserLines::off(m_pulseOn, laserOffDelay));
    m_laserOn = false;
    return ok;
}

bool KMarkScan::addPulse(bool on)
{
    if (!on) {
        m_pulseOn = false;
        return builderLine(GalvoCommand::pulse(false));
    }
    m_pulseOn = true;
    return builderLines(KLaserLines::pulseOn(dryRun()));
}

bool KMarkScan::addMarkDelay() { return builderLine(GalvoCommand::dwell(KLaserLines::roundDelay(markDelay))); }

bool KMarkScan::addSpeed(double v)
{
    qDebug() << "speed:" << v;
    return builderLine(GalvoCommand::speed(v));
}

bool KMarkScan::addLaser(double freq, double power)
{
    QStringList lines;
    if (!KLaserLines::laser(freq, power, lines))
        return false;
    return builderLines(lines);
}

bool KMarkScan::addLayerLaser(int layer)
{
    QStringList lines;
    if (!KLaserLines::layerLaser(layer, lines))
        return false;
    return builderLines(lines);
}

bool KMarkScan::addLayerLaserCard2(int layer)
{
    QStringList lines;
    if (!KLaserLines::layerLaser(layer, lines))
        return false;
    bool ok = true;
    for (const QString& l : lines)
        ok = addLineCard2(l) && ok;
    return ok;
}

double KMarkScan::limitFreq(double f)
{
    const KMarkSetting* s = KMarkSetting::ins();
    if (!s->bPwmControl())
        return f;
    if (f < s->fMinFreq())
        return s->fMinFreq();
    if (f > s->fMaxFreq())
        return s->fMaxFreq();
    return f;
}

double KMarkScan::mapPower(double p)
{
    const KMarkSetting* s = KMarkSetting::ins();
    if (!s->bPwmControl())
        return p;
    const QList<double> m = s->powerList();
    // No table maps nothing.
    if (m.isEmpty())
        return p;
    if (m.size() == 1)
        return m.at(0);
    int k = 0;
    for (int i = 0; i <= m.size() - 2; ++i) {
        if (i * 10 <= p && p <= i * 10 + 10) {
            k = i;
            break;
        }
    }
    return m.at(k) + (m.at(k + 1) - m.at(k)) * (p - k * 10) / 10;
}
