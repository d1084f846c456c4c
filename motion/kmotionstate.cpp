/*
 * Polls the motion cards in a loop and turns their replies into the card table's state. A pass
 * copies the table's lists, overwrites the entries of the cards it can reach, then merges those
 * cards back and derives the mapped X, Y and Z positions and the alarm text from what was just
 * published. That order matters, because both derivations read the table and not the local copies.
 * The table is the state shared with other threads; this class itself keeps just the stop and
 * homing flags and a warn-once mark.
 */
#include "motion/kmotionstate.h"

#include "base/ovclock.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/systemparameter.h"

#include <QDebug>

#include <cmath>

namespace {

constexpr int kPassPauseMs = 50;

// The number after the first colon of one "NAME:value" field.
bool fieldValue(const QString& field, double* value)
{
    const int colon = field.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    bool ok = false;
    const double v = field.mid(colon + 1).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

} // namespace

KMotionState::KMotionState(UserCardControlManager* table) : m_table(table) {}

KMotionState* KMotionState::ins() { return UserCardControlManager::ins()->motionState(); }

void KMotionState::run()
{
    // A stop ends the pause at once (the shutdown waits for this thread); no pass follows it.
    while (ov::sleepUnless(kPassPauseMs, m_stop))
        pass();
}

void KMotionState::pass()
{
    UserCardControlManager* t = m_table;
    // The first X and Y positions are kept from before the pass, so that a move can be told at the
    // end by comparison.
    const double firstX = t->xPos().value(0);
    const double firstY = t->yPos().value(0);
    // The pass works on copies while the exchanges run, so readers see the previous values until
    // the merge below. The stale marks are the exception: they go to the table axis by axis.
    QList<QList<int>> status = t->cardMotorState();
    QList<QList<double>> pos = t->cardAxisPos();
    QList<QList<double>> realSpeed = t->cardAxisRealSpeed();
    QList<QList<double>> theorySpeed = t->cardAxisThoerySpeed();
    QList<int> in = t->cardInputState();
    QList<int> out = t->cardOutputState();
    QList<int> exIn = t->cardExInputState();
    QList<int> exOut = t->cardExOutputState();
    const int cards = t->cardNum();
    const QList<bool> connected = t->cardConnect();
    const QList<QList<int>> subdivide = t->cardAxisCoordinateSubdivide();
    const QList<MccHandle> channels = t->channels();

    bool polled[UserCardControlManager::kCards] = {};
    // Stays false for a card that is skipped, and is written back whole, which clears an earlier
    // loss.
    QList<bool> lost{false, false};
    // The card number counts from zero: 0 means card 1 alone, 1 means both cards. kCards bounds
    // it, whatever the table holds.
    for (int i = 0; i < UserCardControlManager::kCards && i <= cards; ++i) {
        const MccHandle c = channels.value(i);
        if (!connected.value(i) || !c)
            continue;
        polled[i] = true;
        for (int a = 1; a <= UserCardControlManager::kAxes; ++a) {
            const int k = a - 1;
            const QString reply = c->getMotorInfo(a);
            if (reply.isEmpty()) {
                // A failed exchange: the axis reads as not enabled, which stops work. Its
                // position is not known: the last one stays, marked stale.
                status[i][k] = 0;
                realSpeed[i][k] = 0;
                theorySpeed[i][k] = 0;
                t->setAxisPosStale(i, a, true);
                continue;
            }
            // Fields are taken by index: 0 status, 2 position, 3 theoretical speed, 4 real speed.
            // Field 1 is not read. Empty parts are kept, so a doubled space shifts the later
            // fields instead of vanishing.
            const QStringList parts = reply.split(QLatin1Char(' '), Qt::KeepEmptyParts);
            double s = 0, actual = 0, vcmd = 0, vact = 0;
            if (parts.size() < 5 || !fieldValue(parts.at(0), &s) || !fieldValue(parts.at(2), &actual)
                || !fieldValue(parts.at(3), &vcmd) || !fieldValue(parts.at(4), &vact)) {
                // Unlike an empty reply, a malformed one leaves the status and speeds at their
                // last values; only the position is marked stale.
                qInfo(i == 0 ? "卡一 轴数据读取异常!" : "卡二 轴数据读取异常!");
                t->setAxisPosStale(i, a, true);
                continue;
            }
            status[i][k] = int(s);
            t->setAxisPosStale(i, a, false);
            const int pulses = int(actual); // toward zero before the division
            // Pulses per unit turn the count into machine units: a reading of 12345.9 with 1000
            // per unit is cut to 12345 and gives 12.345.
            const int perUnit = subdivide[i][k];
            if (perUnit != 0) {
                pos[i][k] = double(pulses) / double(perUnit);
            } else if (!m_zeroSubdivideTold) {
                // No position can be had from it: the last one stays.
                m_zeroSubdivideTold = true;
                qWarning("卡%d轴%d的坐标系细分为0, 位置不更新", i + 1, a);
            }
            realSpeed[i][k] = vact;
            theorySpeed[i][k] = vcmd;
        }
        // A word that could not be read keeps its last value: a made-up 0 followed by the
        // real word would look like a new edge of a held input.
        bool ok = false;
        int v = c->getInputState(&ok);
        if (ok)
            in[i] = v;
        v = c->getOutputState(&ok);
        if (ok)
            out[i] = v;
        v = c->getExInputState(&ok);
        if (ok)
            exIn[i] = v;
        v = c->getExOutputState(&ok);
        if (ok)
            exOut[i] = v;
        lost[i] = c->linkLost();
    }

    // Only the cards this pass read go back: what was set meanwhile for the others stays.
    const auto merged = [&polled](auto now, const auto& read) {
        for (int i = 0; i < UserCardControlManager::kCards && i < now.size() && i < read.size(); ++i)
            if (polled[i])
                now[i] = read[i];
        return now;
    };
    t->setCardMotorState(merged(t->cardMotorState(), status));
    t->setCardAxisPos(merged(t->cardAxisPos(), pos));
    t->setCardAxisRealSpeed(merged(t->cardAxisRealSpeed(), realSpeed));
    t->setCardAxisThoerySpeed(merged(t->cardAxisThoerySpeed(), theorySpeed));
    t->setCardInputState(merged(t->cardInputState(), in));
    t->setCardOutputState(merged(t->cardOutputState(), out));
    t->setCardExInputState(merged(t->cardExInputState(), exIn));
    t->setCardExOutputState(merged(t->cardExOutputState(), exOut));
    // A card that is not polled is not known to be lost.
    t->setCardLinkLost(lost);
    // Read back after publishing, so the mapped axes below also get the current entries of cards
    // this pass did not poll.
    pos = t->cardAxisPos();

    // One row per axis kind, with the getter and setter as member pointers, so that a single loop
    // serves X, Y and Z.
    const struct {
        AxisMotor kind;
        int count;
        QList<double> (UserCardControlManager::*get)() const;
        void (UserCardControlManager::*set)(const QList<double>&);
    } kinds[] = {
        {AxisX, t->xAxisNum(), &UserCardControlManager::xPos, &UserCardControlManager::setXPos},
        {AxisY, t->yAxisNum(), &UserCardControlManager::yPos, &UserCardControlManager::setYPos},
        {AxisZ, t->zAxisNum(), &UserCardControlManager::zPos, &UserCardControlManager::setZPos},
    };
    for (const auto& kind : kinds) {
        const UserCardControlManager::AxisMap map = t->axisMap(kind.kind);
        QList<double> values = (t->*kind.get)();
        for (int j = 0; j < kind.count && j < map.size() && j < values.size(); ++j) {
            // A map entry holds a zero-based card index and a one-based axis number: (1, 3) reads
            // pos[1][2], the third axis of card 2.
            const double p = pos[map[j].first][map[j].second - 1];
            // Unchanged positions are skipped, so a machine at rest causes no setter calls here.
            if (values[j] == p)
                continue;
            values[j] = p;
            (t->*kind.set)(values);
        }
    }
    // Sent at most once a pass and after both lists are written, so a receiver reading the table
    // finds X and Y from the same pass. Moves of further X or Y axes do not trigger it.
    if (t->xPos().value(0) != firstX || t->yPos().value(0) != firstY)
        emit t->notifyXY();

    t->setDeviceWarningString(alarmText());
}

QString KMotionState::alarmText() const
{
    const int language = SystemParameter::ins()->languageIndex();
    const int cards = m_table->cardNum();
    const QList<QList<int>> status = m_table->cardMotorState();
    QString summary;
    for (int c = 1; c <= UserCardControlManager::kCards; ++c) {
        if (c == 2 && cards < 1)
            break;
        for (int a = 1; a <= UserCardControlManager::kAxes; ++a) {
            // Bits are tested independently and their texts joined. 0x21 is an enabled axis at its
            // positive limit; while homing it yields no text and the axis is left out. A status of
            // 0, as stored after a failed exchange, reports the axis as not enabled.
            const int s = status[c - 1][a - 1];
            QString t;
            if (!m_homing) {
                if (s & 0x1)
                    t += tr("到达正限位!");
                if (s & 0x2)
                    t += tr("到达负限位!");
            }
            if (!(s & 0x20))
                t += tr("未使能!");
            if (s & 0x100)
                t += tr("致命跟随误差!");
            if (s & 0x400)
                t += tr("驱动器报警!");
            if (t.isEmpty())
                continue;
            // An index other than 0 to 2 adds nothing, so the summary stays empty even with alarms
            // present.
            switch (language) {
            case 0: summary += tr("卡%1轴%2:%3!").arg(c).arg(a).arg(t); break;
            case 1: summary += QString::asprintf("Card%dAxis%d:%s!", c, a, qUtf8Printable(t)); break;
            case 2: summary += tr("卡%1軸%2:%3!").arg(c).arg(a).arg(t); break;
            default: break;
            }
        }
    }
    return UserCardControlManager::fitWarning(summary);
}
