/*
 * Presents the two motion cards by card numbers 1 and 2 and axis numbers 1 to 4, while the
 * channels themselves stay in UserCardControlManager and are fetched anew through getCard for each
 * use. A poll thread reads both cards about every 100 ms and writes axis values, input and output
 * states, laser codes and a short warning line into the manager's properties. Timeout flags and
 * laser codes sit in tables under m_tableLock, shared by the poll and other callers. The slots
 * look up a channel by number and pass a move, stop or raw command on to it.
 */
#include "motion/usermcccontrolmanager.h"

#include "base/kcallrecorder.h"
#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "motion/cardcommand.h"
#include "motion/cardreply.h"
#include "motion/lasercommand.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kmarksetting.h"
#include "settings/systemparameter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>

#include <cmath>

// ---- the status poll nothing starts ----

MotionState::MotionState(UserMccControlManager* view) : m_view(view) {}

// Needs both channels at the start and ends at once if either is null. A closed card does not end
// the loop: polling pauses until both are open again. A stop request is noticed only at the top of
// the loop, so ending can take one sleep plus one full pass.
void MotionState::run()
{
    const MccHandle one = m_view->getCard(1);
    const MccHandle two = m_view->getCard(2);
    if (!one || !two)
        return;
    for (const MccHandle& c : {one, two}) {
        c->sendCardCommand(CardCommand::closeGalvoBuffer(1));
        c->sendCardCommand(CardCommand::closeGalvoBuffer(2));
    }
    one->setOutputState(0);
    qDebug("MotionState::run() ...");
    while (!m_stop) {
        if (!one->isOpen() || !two->isOpen()) {
            if (!one->isOpen())
                qDebug("MotionState m_pUserAxis->IsOpen() error");
            if (!two->isOpen())
                qDebug("MotionState m_pUserAxis2->IsOpen() error");
            // Without this sleep the loop would spin at full speed while a card is closed.
            ov::sleepMs(100);
            continue;
        }
        ov::sleepMs(100);
        pass();
    }
    qDebug("run exit");
}

// One poll round: for each card the four axes, then the state words, then its two lasers. Warnings
// gather in that order, so card 1's axis timeouts come first and are the last to be cut from the
// summary.
void MotionState::pass()
{
    UserMccControlManager* v = m_view;
    QStringList warnings;
    const bool english = SystemParameter::ins()->languageIndex() == 1;
    for (int card = 1; card <= 2; ++card) {
        const MccHandle c = v->getCard(card);
        if (!c)
            continue;
        // Five entries so that the axis number is the index; entry 0 stays unused. An axis skipped
        // below keeps 0 in all four lists, not its previous value.
        QList<int> state{0, 0, 0, 0, 0};
        QList<double> pos{0, 0, 0, 0, 0}, real{0, 0, 0, 0, 0}, theory{0, 0, 0, 0, 0};
        for (int a = 1; a <= 4; ++a) {
            const CardReply::MotorInfo info = CardReply::motorInfo(c->getMotorInfo(a));
            if (!info.valid) {
                qInfo(card == 1 ? QT_TRANSLATE_NOOP("Messages", "卡一 轴数据读取异常!")
                                : QT_TRANSLATE_NOOP("Messages", "卡二 轴数据读取异常!"));
                continue;
            }
            const double factor = c->getAxisSubdivide(a);
            // Guards the division below against zero. The skip also leaves out this axis's timeout
            // warning for the round.
            if (std::fabs(factor) < 1) {
                qInfo(card == 1 ? "板卡1 细分设置错误!" : "板卡2 细分设置错误!");
                continue;
            }
            state[a] = info.status;
            // Pulses become units: 5000 pulses at a factor of 1000 give 5. The two velocities are
            // stored as the card reports them.
            pos[a] = info.actual / factor;
            real[a] = info.actualVelocity;
            theory[a] = info.commandedVelocity;
            const int flag = v->axisFlag(card, a);
            if (flag == UserMccControlManager::MoveTimedOut || flag == UserMccControlManager::InPositionTimedOut) {
                const char* text = flag == UserMccControlManager::MoveTimedOut ? "等待移动结束超时" : "等待到位超时";
                warnings << (english ? QString::asprintf("Card%dAxis%d:%s!", card, a, text)
                                     : QString::asprintf("卡%d轴%d:%s!", card, a, text));
            }
        }
        // The lists are handed over only after all four axes are read, so no half-filled list is
        // published.
        if (card == 1) {
            v->setMotorState(state);
            v->setAxisPos(pos);
            v->setAxisRealSpeed(real);
            v->setAxisThoerySpeed(theory);
            v->setInputState(c->getInputState());
            v->setOutputState(c->getOutputState());
            v->setExInputState(c->getExInputState());
            v->setExOutputState(c->getExOutputState());
        } else {
            v->setMotorState2(state);
            v->setAxisPos2(pos);
            v->setAxisRealSpeed2(real);
            v->setAxisThoerySpeed2(theory);
            v->setInputState2(c->getInputState());
            v->setOutputState2(c->getOutputState());
            v->setExInputState2(c->getExInputState());
            v->setExOutputState2(c->getExOutputState());
        }
        // Lasers 1 and 2 on card 1, 3 and 4 on card 2.
        for (int output = 1; output <= 2; ++output) {
            bool ok = false;
            const int reply = CardReply::integer(c->sendCardCommand(LaserCommand::fibreStatus(output)), &ok);
            const int laser = (card - 1) * 2 + output;
            // A reply that is no integer is stored as -1, outside the codes 0 to 7, and shows up
            // in the warning as UnknownLaserStatus.
            const int code = ok ? UserMccControlManager::laserStatusCode(reply) : -1;
            v->setLaserStatus(laser, code);
            if (code != UserMccControlManager::kLaserRunning)
                warnings << QCoreApplication::translate("UserMccControlManager", "激光器%1%2!")
                                .arg(laser)
                                .arg(UserMccControlManager::laserStatusText(code));
        }
    }
    QString summary = warnings.join(QString());
    // A longer text ends up as 23 characters, 20 plus the three dots; with no warnings the
    // property is set to an empty string, which clears the old one.
    if (summary.size() > 20)
        summary = summary.left(20) + QStringLiteral("...");
    v->setDeviceWarningString(summary);
}

// ---- the view ----

UserMccControlManager* UserMccControlManager::ins()
{
    static UserMccControlManager instance;
    return &instance;
}

UserMccControlManager::UserMccControlManager() : m_state(std::make_unique<MotionState>(this)) {}

// The poll thread works on this object through m_view, so it must have ended before the members
// go. The wait has no time limit.
UserMccControlManager::~UserMccControlManager()
{
    m_state->requestStop();
    m_state->wait();
}

void UserMccControlManager::init()
{
    KCallRecorder::ins()->record(QStringLiteral("UserMccControlManager::init"));
    // The stored card count of the main configuration, loaded later, replaces this.
    KMarkSetting::ins()->setNCardNumber(2);
    qDebug() << "UserMccControlManager::init() ip1:" << getCard(1).data();
    qDebug() << "UserMccControlManager::init() ip2:" << getCard(2).data();
}

// Leaves the poll running; the destructor is what stops it.
void UserMccControlManager::deinit()
{
    KCallRecorder::ins()->record(QStringLiteral("UserMccControlManager::deinit"));
    qDebug("user deinit  000");
}

// Any number but 1 gives card 2's channel, so numbers from outside go through cardOf, which
// returns a null handle for them.
MccHandle UserMccControlManager::getCard(int n) const { return UserCardControlManager::ins()->channel(n == 1 ? 0 : 1); }

MccHandle UserMccControlManager::cardOf(int nCard) const
{
    return nCard == 1 || nCard == 2 ? getCard(nCard) : MccHandle();
}

bool UserMccControlManager::anyOpen() const
{
    const MccHandle one = getCard(1);
    const MccHandle two = getCard(2);
    return (one && one->isOpen()) || (two && two->isOpen());
}

void UserMccControlManager::resetAxisFlags()
{
    KCallRecorder::ins()->record(QStringLiteral("UserMccControlManager::resetAxisFlags"));
    QMutexLocker l(&m_tableLock);
    for (auto& card : m_axisFlags)
        for (int& f : card)
            f = InPosition;
}

// An axis outside the table reads as 0, and setAxisFlag ignores it.
int UserMccControlManager::axisFlag(int card, int axis) const
{
    QMutexLocker l(&m_tableLock);
    return card >= 1 && card <= 2 && axis >= 1 && axis <= 4 ? m_axisFlags[card - 1][axis - 1] : 0;
}

void UserMccControlManager::setAxisFlag(int card, int axis, int state)
{
    QMutexLocker l(&m_tableLock);
    if (card >= 1 && card <= 2 && axis >= 1 && axis <= 4)
        m_axisFlags[card - 1][axis - 1] = state;
}

// An unknown laser number reads as running, so it raises no alarm.
int UserMccControlManager::laserStatus(int laser) const
{
    QMutexLocker l(&m_tableLock);
    return laser >= 1 && laser <= 4 ? m_laserStatus[laser - 1] : kLaserRunning;
}

void UserMccControlManager::setLaserStatus(int laser, int status)
{
    QMutexLocker l(&m_tableLock);
    if (laser >= 1 && laser <= 4)
        m_laserStatus[laser - 1] = status;
}

// Swaps the two lowest bits of the reply and keeps bit 2, dropping the rest. Reply 2 becomes code
// 1, the normal-running text; reply 1 becomes 2, and reply 4 stays 4.
int UserMccControlManager::laserStatusCode(int reply) { return ((reply & 1) << 1) | ((reply >> 1) & 1) | (reply & 4); }

QString UserMccControlManager::laserStatusText(int code)
{
    static const char* const texts[] = {
        QT_TRANSLATE_NOOP("UserMccControlManager", "温度报警或未打开电源"),
        QT_TRANSLATE_NOOP("UserMccControlManager", "正常运行"),
        QT_TRANSLATE_NOOP("UserMccControlManager", "反激光报警"),
        QT_TRANSLATE_NOOP("UserMccControlManager", "系统故障"),
        QT_TRANSLATE_NOOP("UserMccControlManager", "电源供电异常"),
        QT_TRANSLATE_NOOP("UserMccControlManager", "激光器自检中，未准备好"),
        QT_TRANSLATE_NOOP("UserMccControlManager", "保留1"),
        QT_TRANSLATE_NOOP("UserMccControlManager", "保留2"),
    };
    if (code < 0 || code > 7)
        return QStringLiteral("UnknownLaserStatus");
    // Translated on each call, as the table holds only the source texts; a language change
    // therefore takes effect at the next poll.
    return QCoreApplication::translate("UserMccControlManager", texts[code]);
}

// Checks card 1 only; the thread itself waits for card 2 to open. Calling it again while the poll
// runs starts nothing and still returns true.
bool UserMccControlManager::startMotionStateThread()
{
    const MccHandle one = getCard(1);
    if (!one || !one->isOpen()) {
        qInfo("failed  run startMotionStateThread");
        return false;
    }
    if (!m_state->isRunning())
        m_state->start(QThread::LowPriority);
    return true;
}

// ---- slots ----

void UserMccControlManager::getResponse(const QString& strCmd)
{
    if (const MccHandle c = getCard(1))
        c->getResponseLogged(strCmd);
}

// Sends the text and reports command and reply, or just the error, through the signal of the card
// asked. A number other than 1 or 2 gives no signal at all.
void UserMccControlManager::getResponseCard(const QString& strCmd, int nCardNo)
{
    const MccHandle c = cardOf(nCardNo);
    if (!c)
        return;
    QString reply, error;
    const bool ok = c->GetResponse(strCmd, reply, error);
    const auto info = [this, nCardNo](const QString& text) {
        if (nCardNo == 1)
            emit notifyCard1Info(text);
        else
            emit notifyCard2Info(text);
    };
    if (ok) {
        info(QString::asprintf("卡%d命令 <=: %s", nCardNo, qUtf8Printable(strCmd)));
        info(QString::asprintf("卡%d响应 =>: %s", nCardNo, qUtf8Printable(reply)));
    } else {
        info(QString::asprintf("卡%d错误输出 =>: ", nCardNo) + error);
    }
}

// Returns 0 for an unknown card or a failed read as well, so 0 alone does not prove that the axis
// is at zero.
double UserMccControlManager::getCurSelAxisPos(int nCard, int nAxis)
{
    const MccHandle c = cardOf(nCard);
    double p = 0;
    if (!c || !c->getAxisPosition(nAxis, &p))
        return 0;
    return p;
}

// Unlike the moves, a stop is not held back by anyOpen; it is passed to the channel whatever the
// connection state.
void UserMccControlManager::stopCurSelAxis(int nCard, int nAxis)
{
    if (const MccHandle c = cardOf(nCard))
        c->stopAxis(nAxis);
}

void UserMccControlManager::moveStep(int nCard, int nAxis, double step)
{
    qDebug("moveStep...");
    if (!anyOpen())
        return;
    qDebug("card true");
    if (const MccHandle c = cardOf(nCard))
        c->moveStep(nAxis, step);
}

void UserMccControlManager::moveToNegativelimit(int nCard, int nAxis)
{
    if (!anyOpen())
        return;
    if (const MccHandle c = cardOf(nCard))
        c->jog(nAxis, false);
}

void UserMccControlManager::moveToPositivelimit(int nCard, int nAxis)
{
    if (!anyOpen())
        return;
    if (const MccHandle c = cardOf(nCard))
        c->jog(nAxis, true);
}

// X goes to axis 1 and Y to axis 2 by fixed number, without the axis maps of the card table.
void UserMccControlManager::moveToXY(int nCard, QPointF xy)
{
    if (!anyOpen())
        return;
    // The card's own channel even when only the other card is open: it refuses then.
    if (const MccHandle c = cardOf(nCard)) {
        c->moveTo(1, xy.x());
        c->moveTo(2, xy.y());
    }
}

// True means the card is not open: a null or closed channel gives true, an open one false. A
// number other than 1 or 2 also gives false, so false does not prove an open card.
bool UserMccControlManager::nCardiIsEnable(int nCard)
{
    if (nCard != 1 && nCard != 2)
        return false;
    const MccHandle c = getCard(nCard);
    const bool open = c && c->isOpen();
    qDebug("%d is %s", nCard, open ? "sucss" : "faile");
    return !open;
}
