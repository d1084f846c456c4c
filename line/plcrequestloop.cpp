// The register map's words, the polling loop and its dispatcher, the station handlers and the
// platform moves they use.
#include "base/ovclock.h"
#include "drilling/cuttingthreadcontorls.h"
#include "line/codereader.h"
#include "line/machinethreads.h"
#include "line/plccomm.h"
#include "line/plcpollingthread.h"
#include "line/plctcpsocket.h"
#include "line/seektarget.h"
#include "marking/kmarkaction.h"
#include "motion/axiswait.h"
#include "motion/kjogmotion.h"
#include "motion/motorcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "motion/variablecommand.h"
#include "settings/extendedparameter.h"
#include "settings/kworkparamsettings.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTcpSocket>

#include <cmath>
#include <vector>

namespace {

// The echo register answers a request: it holds the request's code while the work is under way and
// "0000" once it is served. The position register tells the PLC which station point the platform
// has reached.
QString echoRegister(int plat) { return plat == 1 ? QStringLiteral("400") : QStringLiteral("420"); }
QString positionRegister(int plat) { return plat == 1 ? QStringLiteral("406") : QStringLiteral("426"); }

// The value of a hex digit; 0 for anything else.
int nibble(const QString& word, int index)
{
    // Words carry the low byte first, so index 1 holds bits 0-3 and index 0 holds bits 4-7: "2D01"
    // gives 13 at index 1. An index past the end, as in an empty word, reads as no bits set.
    if (index >= word.size())
        return 0;
    bool ok = false;
    const int v = QString(word.at(index)).toInt(&ok, 16);
    return ok ? v : 0;
}

// Reading a setting by its property name lets callers put the name together, such as
// "x3NGPoint_2". An unknown name gives 0.0 and no error, so a renamed setting must be renamed in
// the texts here too.
double ext(const QString& name) { return ExtendedParameter::ins()->property(name.toLatin1().constData()).toDouble(); }

bool near(double a, double b) { return std::abs(a - b) < PlcPollingThread::kAtPointMm; }

// The wait of a platform move, its time-out logged.
int waited(int axis)
{
    // The platform axes all sit on the first card, so only the axis number varies. The code of
    // waitAxisDone is passed on: 1 for not finished, 2 for not in position.
    const int r = PlcPollingThread::waitAxisDone(1, axis);
    if (r != 0)
        qWarning().noquote() << QStringLiteral("平台轴%1等待超时:%2").arg(axis).arg(r);
    return r;
}

// One axis of the first card moved with the work settings' pulses and A value.
int axisMove(int axis, double pos, double subdivide, double vaTime, bool wait)
{
    const MccHandle card = UserCardControlManager::ins()->channel(0);
    if (!card || !card->isOpen()) {
        qWarning().noquote() << QStringLiteral("平台轴%1移动失败: 板卡未连接").arg(axis);
        return -1;
    }
    // Pulses are cut toward zero, not rounded: 12.3456 at 1000 pulses per unit gives 12345.
    const int pulses = int(std::trunc(pos * subdivide));
    if (!card->sendCommand(MotorCommand::move(axis, MotorCommand::Absolute, pulses, vaTime))) {
        qWarning().noquote() << QStringLiteral("平台轴%1移动失败").arg(axis);
        return -1;
    }
    // Without the wait, 0 only says that the card took the command; the axis may still be moving.
    return wait ? waited(axis) : 0;
}

// Starts the drilling controller and tells when its job has ended.
class ControllerPort : public LineDrillPort {
public:
    bool startJob(int plat, const QList<bool>& stations, std::function<void()> finished) override
    {
        CuttingThreadContorls* c = CuttingThreadContorls::ins();
        // The lambda has to drop its own connection, but connect returns the handle only after the
        // lambda exists. The shared pointer lets it find the handle later and keeps it alive as
        // long as the lambda. The connection is made before the start, so that the end of even a
        // very short job is seen.
        auto conn = std::make_shared<QMetaObject::Connection>();
        *conn = QObject::connect(c, &CuttingThreadContorls::isRunningChanged, c, [c, conn, finished] {
            // The signal also comes when the job starts; only the change to not running is the
            // end.
            if (c->isRunning())
                return;
            // Disconnected first, so that the end of the next job does not call this job's
            // finished again.
            QObject::disconnect(*conn);
            finished();
        });
        // The job works on the requesting platform, with the heads of its stations that hold
        // glass: the others must not be processed.
        c->setCurPlat(plat);
        // value() gives false past the end of the list, so a list with fewer than four entries
        // leaves the other heads off.
        c->startFourLaserHeadDrill(stations.value(0), stations.value(1), stations.value(2), stations.value(3));
        return true;
    }
};

// Guards the pointer only, not the job started through it. The port is not owned here: whoever
// sets it must keep it alive until it is replaced and no call on it is running.
QMutex g_portLock;
LineDrillPort* g_port = nullptr;

LineDrillPort* drillPort()
{
    static ControllerPort controller;
    QMutexLocker l(&g_portLock);
    return g_port ? g_port : &controller;
}

struct MoveRequest {
    const char* code;
    const char* log1; // platform 1's log line, or nullptr
    const char* log2; // platform 2's
};

// The codes that dispatch hands to a move worker. serveMoveRequest has to know the same codes: one
// that stands only there is not passed on by dispatch, and one that stands only here starts a
// worker that cannot serve it.
const MoveRequest kMoveRequests[] = {
    {"2D01", nullptr, nullptr},
    {"9101", "平台一移动至取NG点 料1点", nullptr},
    {"9201", "平台一移动至NG 2号取料位", nullptr},
    {"9301", "平台一移动至NG 3号取料位", nullptr},
    {"9401", "平台一移动至NG 4号取料位", nullptr},
    {"F501", "平台一移动至NG 料位", nullptr},
    {"5902", "平台一移动至废料1点", nullptr},
    {"5A02", "平台一移动至废料2点", nullptr},
    {"5B02", "平台一移动至废料3点", nullptr},
    {"5C02", "平台一移动至废料4点", nullptr},
    {"BD02", "平台一移动至下料点", nullptr},
    {"2103", "平台一移动清洁点点", "平台二 移到清洁起点"},
    {"2203", "平台一移动清洁点点", "移到清洁终点"},
    {"8503", "平台一移动至上料点", "平台二移动到 上料点"},
    {"E903", "平台一 移动到砸C角1", nullptr},
    {"EA03", "平台一 移动到砸C角2", nullptr},
    {"F303", "平台一移动至异常点", "平台二移动至异常点"},
};

const MoveRequest* moveRequest(const QString& code)
{
    // The match is exact. "0000" and an empty word find nothing, so a register without a request
    // starts no worker.
    for (const MoveRequest& r : kMoveRequests)
        if (code == QLatin1String(r.code))
            return &r;
    return nullptr;
}

void startOnce(QThread* t)
{
    // A code that still stands in the register is dispatched again in the next round; while the
    // worker runs, that repeat starts nothing.
    if (!t->isRunning())
        t->start();
}

} // namespace

void PlcPollingThread::setDrillPort(LineDrillPort* port)
{
    // nullptr brings the program's own drilling controller back.
    QMutexLocker l(&g_portLock);
    g_port = port;
}

bool PlcPollingThread::drillsWithController()
{
    QMutexLocker l(&g_portLock);
    return g_port == nullptr;
}

bool PlcPollingThread::pause(int ms)
{
    const ov::Deadline d(ms);
    while (!d.expired()) {
        if (isInterruptionRequested())
            return false;
        // Slices of at most 50 ms limit how late a stop is seen: the 5 s pause between connection
        // attempts ends about 50 ms after the request instead of running out. With 0 ms the loop
        // is skipped and only the stop is checked.
        ov::sleepMs(qMin<qint64>(d.remainingMs(), 50));
    }
    return !isInterruptionRequested();
}

void PlcPollingThread::run()
{
    // The status flags are kept in the shared instance, where sendSoftWarn reads them, so the loop
    // sets softStart there and not on itself.
    PlcPollingThread* shared = ins();
    if (!pause(1000))
        return;
    // A failed first attempt does not end the thread; the loop below tries again every 5 s until
    // it is connected or interrupted.
    if (!PlcComm::ins()->Connect()) {
        shared->setSoftStart(false);
        qDebug().noquote() << QStringLiteral("[run]connect plc failed!");
    }
    while (!isInterruptionRequested()) {
        // Start of the round's 100 ms: a round that took 30 ms pauses for 70 ms at its end, and
        // one that took longer goes on without a pause.
        const qint64 roundStart = ov::steadyMs();
        while (!PlcComm::ins()->connected()) {
            if (!pause(kRetryMs))
                return;
            if (PlcComm::ins()->Connect())
                break;
            shared->setSoftStart(false);
            qDebug().noquote() << QStringLiteral("[run]connect plc failed!");
        }
        shared->setSoftStart(true);
        // Cleared before the read, because readPLCDT leaves the map alone when it fails. With the
        // old words still in it, a lost reply would repeat the requests of the round before.
        m_readMap.clear();
        readPLCDT(QStringLiteral("300"), QStringLiteral("390"), m_readMap);
        const QStringList watched = DTlist();
        for (int i = 0; i < watched.size(); ++i) {
            // The setting is read again for each register, so switching the automation off works
            // within a running round. The read above and the status writes below go on either way.
            if (ExtendedParameter::ins()->usePLCSignal())
                dispatch(i, m_readMap.value(watched.at(i)));
        }
        sendSoftWarn();
        axisStateInfo(1);
        axisStateInfo(2);
        // The PLC exchanges alone would poll as fast as the link goes.
        if (!pause(int(qMax<qint64>(0, kRoundMs - (ov::steadyMs() - roundStart)))))
            return;
    }
}

void PlcPollingThread::dispatch(int index, const QString& word)
{
    // Indexes 0 and 2 are the request registers of platforms 1 and 2, 4 is the general word and 7
    // the code reader's request; other indexes do nothing here. Capture and moves go to threads of
    // their own, so polling goes on while they run.
    if (index == 0 || index == 2) {
        const int plat = index == 0 ? 1 : 2;
        if (word == QLatin1String("6500")) {
            SeekTarget* seek = SeekTarget::ins();
            seek->setCurrentPlat(plat);
            seek->setDTlist(echoRegister(plat));
            if (plat == 2)
                qInfo().noquote() << QStringLiteral("接收平台二抓靶动作");
            startOnce(seek);
        } else if (word == QLatin1String("C900")) {
            // The code is echoed before the job starts, because the job's end writes "0000" to the
            // same register. In the other order, a short job could end first and the late echo
            // would then make the finished request look active.
            writeWordNow(echoRegister(plat), word);
            startCutProduce(plat);
        } else if (const MoveRequest* r = moveRequest(word)) {
            if (const char* text = plat == 1 ? r->log1 : r->log2)
                qInfo().noquote() << QString::fromUtf8(text);
            if (plat == 1) {
                // The code is handed over before the start, so the worker finds it when its run
                // begins.
                Plat_1_MoveAxis::ins()->setDTValues(word);
                startOnce(Plat_1_MoveAxis::ins());
            } else {
                Plat_2_MoveAxis::ins()->setDTValues(word);
                startOnce(Plat_2_MoveAxis::ins());
            }
        }
    } else if (index == 4) {
        // The property's change signal is connected directly, so the flags are decoded and acted
        // on in this thread.
        setGeneralInfoValue(word);
    } else if (index == 7 && word == QLatin1String("0100")) {
        qInfo().noquote() << QStringLiteral("请求读码");
        qDebug().noquote() << QStringLiteral("read code");
        codeReader::ins()->onClickConnect();
    }
}

bool PlcPollingThread::serveMoveRequest(int plat, const QString& code)
{
    if (plat != 1 && plat != 2)
        return false;
    static const char* const kNg[] = {"9101", "9201", "9301", "9401"};
    static const char* const kWaste[] = {"5902", "5A02", "5B02", "5C02"};
    // The position in each table is the station index: "9301" is index 2 and leads to NG point 3,
    // "5A02" is index 1 and leads to waste point 2.
    for (int i = 0; i < 4; ++i) {
        if (code == QLatin1String(kNg[i]))
            return moveToNG(plat, i);
        if (code == QLatin1String(kWaste[i]))
            return moveToScrapPlace(plat, i);
    }
    if (code == QLatin1String("2D01"))
        return startClearProcedure(plat);
    if (code == QLatin1String("F501"))
        return moveToNGPlace(plat);
    if (code == QLatin1String("BD02"))
        return moveDownProcedure(plat);
    if (code == QLatin1String("2103"))
        return moveToClearPlace(plat);
    if (code == QLatin1String("2203"))
        return moveToClearPlaceEnd(plat);
    if (code == QLatin1String("8503"))
        return moveToFeedPlace(plat);
    if (code == QLatin1String("E903") || code == QLatin1String("EA03")) {
        const int num = code == QLatin1String("E903") ? 1 : 2;
        if (plat == 1)
            qInfo().noquote() << (num == 1 ? QStringLiteral("移到平台一砸C角1") : QStringLiteral("移到平台一砸C角2"));
        else if (num == 1)
            qInfo().noquote() << QStringLiteral("移到平台二砸C角1");
        return moveToBreakPoint(plat, num);
    }
    // moveToErrPlace returns 0 for success, unlike the other handlers, which return true.
    if (code == QLatin1String("F303"))
        return moveToErrPlace(plat) == 0;
    return false;
}

namespace {

// Reads one register with a single read; the word, or an empty text without a good reply.
QString readWord(const QString& dt, const QString& logText)
{
    // Start and end are the same register: "303" gives "%01#RDD0030300303**" and a carriage
    // return.
    const QString frame = QStringLiteral("%01#RDD00") + dt + QStringLiteral("00") + dt + QStringLiteral("**\r");
    std::vector<char> buffer(PlcPollingThread::kReplyBuffer, 0);
    if (!PlcComm::ins()->SendCommand(frame, buffer.data(), PlcPollingThread::kReplyBuffer))
        return QString();
    const QString reply = QString::fromLocal8Bit(buffer.data());
    qInfo().noquote() << logText << frame << reply;
    const QString fault = PlcComm::replyFault(reply);
    if (!fault.isEmpty()) {
        qWarning().noquote() << fault;
        return QString();
    }
    // Six leading characters come before the four of the word. A shorter reply counts as no
    // answer, which callers see as an empty text.
    return reply.size() >= 10 ? reply.mid(6, 4) : QString();
}

QString flagsText(const QList<bool>& flags)
{
    QStringList out;
    for (bool f : flags)
        out << (f ? QStringLiteral("true") : QStringLiteral("false"));
    return out.join(QLatin1Char(','));
}

} // namespace

// Asks the PLC for both station words itself instead of using those of the polling loop, and logs
// the flags before and after. It waits for both replies before it returns.
void PlcPollingThread::anayIsWorkingInfo()
{
    qInfo().noquote() << QStringLiteral("平台是否加工信息00:") << flagsText(isNoWork1());
    qInfo().noquote() << QStringLiteral("是否2加工信息00:") << flagsText(isNoWork2());
    QString word = readWord(QStringLiteral("303"), QStringLiteral("返回加工情况1:"));
    // An empty word means no good reply; the station flags then keep their last values. A good
    // reply shows that the link works, hence softStart.
    if (!word.isEmpty()) {
        setSoftStart(true);
        anayIsWorking(1, word);
    }
    qInfo().noquote() << QStringLiteral("平台1是否加工信息11:") << flagsText(isNoWork1());
    word = readWord(QStringLiteral("323"), QStringLiteral("返回加工情况2:"));
    if (!word.isEmpty()) {
        setSoftStart(true);
        anayIsWorking(2, word);
    }
    qInfo().noquote() << QStringLiteral("平台2是否加工信息11:") << flagsText(isNoWork2());
}

// The same two reads as in anayIsWorkingInfo, with both platforms' flags in one log line.
void PlcPollingThread::anayIsWorking2()
{
    qInfo().noquote() << QStringLiteral("是否加工信息00:%1 %2").arg(flagsText(isNoWork1()), flagsText(isNoWork2()));
    for (int plat = 1; plat <= 2; ++plat) {
        const QString word =
            readWord(plat == 1 ? QStringLiteral("303") : QStringLiteral("323"), QStringLiteral("返回加工情况:"));
        if (!word.isEmpty()) {
            setSoftStart(true);
            anayIsWorking(plat, word);
        }
    }
    qInfo().noquote() << QStringLiteral("是否加工信息11:%1 %2").arg(flagsText(isNoWork1()), flagsText(isNoWork2()));
}

// Besides logging, this reads both station words again and updates the flags.
void PlcPollingThread::showInfo()
{
    qInfo().noquote() << QStringLiteral("平台是否加工信息00:") << flagsText(isNoWork1());
    qInfo().noquote() << QStringLiteral("是否2加工信息00:") << flagsText(isNoWork2());
    for (int plat = 1; plat <= 2; ++plat) {
        const QString word =
            readWord(plat == 1 ? QStringLiteral("303") : QStringLiteral("323"), QStringLiteral("返回加工情况:"));
        if (!word.isEmpty()) {
            setSoftStart(true);
            anayIsWorking(plat, word);
        }
    }
    qInfo().noquote() << QStringLiteral("平台1是否加工信息11:") << flagsText(isNoWork1());
    qInfo().noquote() << QStringLiteral("平台2是否加工信息11:") << flagsText(isNoWork2());
}

void PlcPollingThread::anayIsWorking(int plat, const QString& data)
{
    // Only the second character counts, one bit per station. A set bit leaves the station out:
    // "0500" gives 5, so stations 1 and 3 are skipped and 2 and 4 are worked.
    const int bits = nibble(data, 1);
    const QList<bool> flags{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
    if (plat != 1 && plat != 2) {
        qInfo().noquote() << QStringLiteral("分析是否加工 平台 有误");
        return;
    }
    qInfo().noquote() << QStringLiteral("anayIsWorking %1平台 是否加工情况:%2").arg(plat).arg(flagsText(flags));
    ov::sleepMs(100);
    // Stored in the shared instance, where startCutProduce looks, since the caller may be a
    // short-lived object.
    if (plat == 1)
        ins()->setIsNoWork1(flags);
    else
        ins()->setIsNoWork2(flags);
}

void PlcPollingThread::anayIsMessgInfo(const QString& data) { setPlcNormal((nibble(data, 1) & 1) != 0); }

void PlcPollingThread::generalInfoChanged()
{
    const QString word = generalInfoValue();
    // The second character holds four flags and the first one the axis stop. "0500" turns
    // plcNormal and softGoHome on and the rest off; "1000" turns on allAxisStop alone.
    const int low = nibble(word, 1);
    m_plcNormal = (low & 1) != 0;
    m_softWarnnigClear = (low & 2) != 0;
    m_softGoHome = (low & 4) != 0;
    m_allowOper = (low & 8) != 0;
    // The old state is kept to find the change from off to on. While the stop bit stays set, later
    // words do not stop the job again.
    const bool wasStop = m_allAxisStop;
    m_allAxisStop = (nibble(word, 0) & 1) != 0;
    if (m_allAxisStop && !wasStop && CuttingThreadContorls::ins()->isRunning()) {
        // The line's stop ends a running drilling job like the operator's stop button.
        qInfo().noquote() << QStringLiteral("PLC请求停止, 停止加工");
        CuttingThreadContorls::ins()->setStopFlag(true);
    }
    if (m_softWarnnigClear) {
        qInfo().noquote() << QStringLiteral("清除驱动器报警");
        // This holds the calling thread for the 200 ms of the reset pulse.
        clearDrivceWarn();
    }
    if (m_softGoHome) {
        // Homing is requested straight from this thread, while the dialog call after it is queued
        // to the thread in which KMarkAction lives.
        KMarkAction::ins()->jogGoHome();
        // The homing dialog opens on the marking controller's signal.
        QMetaObject::invokeMethod(KMarkAction::ins(), "openQML", Qt::QueuedConnection);
    }
}

QString PlcPollingThread::axisStateInfo(int plat)
{
    if (plat != 1 && plat != 2)
        return QString();
    const QList<QList<double>> pos = UserCardControlManager::ins()->cardAxisPos();
    // Both platforms share X, which is axis 1. Y is axis 3 for platform 1 and axis 4 for platform
    // 2, so index 2 or 3.
    const double x = pos.value(0).value(0);
    const double y = pos.value(0).value(plat == 1 ? 2 : 3);
    const QString p = QString::number(plat);
    // The setting names follow two patterns: NG points end in the platform number on both
    // platforms, while waste and cleaning points add "_2" on platform 2 only.
    const QString w = plat == 1 ? QString() : QStringLiteral("_2");
    int bits = 0;
    // Bits 0-3 stand for NG points 1-4 and bits 4-7 for waste points 1-4, so waste point 3 sets
    // bit 6. X and Y must both match.
    for (int k = 1; k <= 4; ++k) {
        const QString n = QString::number(k);
        if (near(x, ext("x" + n + "NGPoint_" + p)) && near(y, ext("y" + n + "NGPoint_" + p)))
            bits |= 1 << (k - 1);
        if (near(x, ext("x" + n + "WastePoint" + w)) && near(y, ext("y" + n + "WastePoint" + w)))
            bits |= 1 << (k + 3);
    }
    // For these points only Y is compared, and several bits can be set at once. The bit numbers
    // must stay equal to those the station handlers give to stationMove, since both write the same
    // register.
    const std::pair<int, QString> yPoints[] = {{8, "startCleanY" + w},          {9, "endCleanY" + w},
                                               {11, "seekErrPlaceY" + p},       {12, "y" + p + "FeedingPoint"},
                                               {13, "y" + p + "BlankingPoint"}, {14, "breakPoint1" + w},
                                               {15, "breakPoint2" + w}};
    for (const auto& pt : yPoints)
        if (near(y, ext(pt.second)))
            bits |= 1 << pt.first;
    // This point has an X only and is the same for both platforms, so bit 10 can be set in both
    // position words at once.
    if (near(x, ext(QStringLiteral("NGPointX"))))
        bits |= 1 << 10;
    const QString word = statusTransToPLCSignal(bits);
    // The polling loop comes here every round, so the single bit that stationMove writes on
    // arrival is soon replaced by a word worked out from the axis positions.
    writeWordNow(positionRegister(plat), word);
    return word;
}

void PlcPollingThread::axisDriveInfo()
{
    const QList<QList<int>> states = UserCardControlManager::ins()->cardMotorState();
    int nib[2] = {0, 0};
    for (int card = 0; card < 2; ++card)
        for (int axis = 1; axis <= 4; ++axis)
            if (states.value(card).value(axis - 1) & 0x400)
                nib[card] |= 1 << (axis - 1);
    writeWordNow(QStringLiteral("444"), QString::asprintf("%X%X00", nib[1], nib[0]));
}

void PlcPollingThread::cardChanged()
{
    qInfo().noquote() << QStringLiteral("板卡当前状态:") << cardWarningValue();
    // The value is sent whole with its low byte first, so 3 goes out as "0300". The laser and
    // drive slots below do the same with DT443 and DT444.
    const QString word = statusTransToPLCSignal(cardWarningValue());
    qInfo().noquote() << QStringLiteral("板卡当前状态 plc:") << word;
    writeWordNow(QStringLiteral("442"), word);
}

void PlcPollingThread::drivceChanged()
{
    qInfo().noquote() << QStringLiteral("驱动器当前状态:") << drivceWarningValue();
    const QString word = statusTransToPLCSignal(drivceWarningValue());
    qInfo().noquote() << QStringLiteral("驱动器当前状态 plc:") << word;
    // axisDriveInfo writes this register too, in its own layout, so it holds the word of whichever
    // ran last.
    writeWordNow(QStringLiteral("444"), word);
}

void PlcPollingThread::laserChanged()
{
    qInfo().noquote() << QStringLiteral("激光器当前状态:") << laserWarningValue();
    const QString word = statusTransToPLCSignal(laserWarningValue());
    qInfo().noquote() << QStringLiteral("激光器当前状态 plc:") << word;
    writeWordNow(QStringLiteral("443"), word);
}

// The argument is not used: the whole word is built anew from the shared flags, so one call
// reports them all.
void PlcPollingThread::sendSoftWarn(int) { sendSoftWarn(); }

void PlcPollingThread::sendSoftWarn()
{
    const PlcPollingThread* s = ins();
    const int status = (s->softStart() ? 1 : 0) | (s->softWarnnig() ? 2 : 0) | (s->softIsGoHome() ? 4 : 0)
        | (s->softGoHomeSucess() ? 8 : 0) | (s->softStop() ? 16 : 0);
    // softStart and softStop together are 1 + 16 = 17, sent as "1100". The second byte is fixed at
    // "00".
    writeWordNow(QStringLiteral("440"), QString::asprintf("%02X00", status));
}

void PlcPollingThread::clearPLCFormPC()
{
    {
        // The lock must end before the write, because writeMap() takes the same mutex. The keys
        // stay and only the words are reset, so the block still has a word for each register.
        QMutexLocker l(&m_mutex);
        for (auto it = m_writeMap.begin(); it != m_writeMap.end(); ++it)
            it.value() = QStringLiteral("0000");
    }
    writeBlockNow(QStringLiteral("400"), QStringLiteral("490"), writeMap());
}

void PlcPollingThread::startCutProduce(int plat)
{
    if (plat != 1 && plat != 2)
        return;
    // The flags are used as anayIsWorking last stored them; nothing is read from the PLC here.
    const QList<bool> noWork = plat == 1 ? ins()->isNoWork1() : ins()->isNoWork2();
    QList<bool> stations;
    // The flags say which stations to skip, while the drilling port wants those to work, so each
    // one is turned round.
    for (bool skip : noWork)
        stations << !skip;
    if (!stations.contains(true)) {
        qInfo().noquote() << QStringLiteral("平台%1 无可加工工位").arg(plat);
        return;
    }
    const QString echo = echoRegister(plat);
    // The callback comes when the job ends, perhaps on another thread and after this object is
    // gone. It therefore captures only the register's number and writes through an object of its
    // own; "0000" tells the PLC that the job is over.
    drillPort()->startJob(plat, stations, [echo] {
        PlcPollingThread local;
        local.writeWordNow(echo, QStringLiteral("0000"));
    });
}

bool PlcPollingThread::startClearProcedure(int plat)
{
    if (plat != 1 && plat != 2)
        return false;
    const MccHandle card = UserCardControlManager::ins()->channel(0);
    const int axis = plat == 1 ? 3 : 4;
    const ExtendedParameter* e = ExtendedParameter::ins();
    // Only the speed of this platform's Y axis is changed for the cleaning; it is set back after
    // the passes.
    if (card && card->isOpen())
        card->sendCommand(VariableCommand::speedInt(axis, int(e->cleanSpeed())));
    bool ok = true;
    for (int i = 0; i < e->cleans() && ok; ++i) {
        // Even passes go to the end point and odd ones back to the start: three passes run end,
        // start, end. The platform should therefore stand at the start point already, or the first
        // pass covers another distance.
        const double y = i % 2 == 0 ? (plat == 1 ? e->endCleanY() : e->endCleanY_2())
                                    : (plat == 1 ? e->startCleanY() : e->startCleanY_2());
        const int r = plat == 1 ? platform1Now(y) : platform2Now(y);
        if (r != 0) {
            qWarning().noquote()
                << QStringLiteral("cleaning pass %1 of platform %2 failed (%3)").arg(i).arg(plat).arg(r);
            ok = false;
        }
    }
    // After a failed pass the echo is not cleared, so the request does not look served. With 0
    // passes nothing moves and the request is cleared at once.
    if (ok)
        writeWordNow(echoRegister(plat), QStringLiteral("0000"));
    // The work speed is set again after a failure too; otherwise later moves of this axis would
    // run at the cleaning speed.
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    if (card && card->isOpen())
        card->sendCommand(VariableCommand::speedInt(axis, int(plat == 1 ? w->fWorkSpeedZ() : w->fWorkSpeedW())));
    qInfo().noquote() << QStringLiteral("清洁流程结束，清洁次数:") << e->cleans();
    return ok;
}

// The exchange shared by the station handlers: echo the code, move, then report the arrival bit
// and clear the echo. bitFirst sends the arrival bit before the cleared echo, and moveFirst writes
// the echo after the move instead of before it. A wrong platform is refused before anything is
// written or moved.
bool PlcPollingThread::stationMove(int plat, const QString& code, int bit, const std::function<int()>& move,
                                   bool bitFirst, bool moveFirst)
{
    if (plat != 1 && plat != 2)
        return false;
    const QString echo = echoRegister(plat);
    if (!moveFirst)
        writeWordNow(echo, code);
    const int result = move();
    if (moveFirst)
        writeWordNow(echo, code);
    if (result != 0) {
        // The echo stands, so the PLC sees the request unserved.
        qWarning().noquote()
            << QStringLiteral("station move %1 of platform %2 failed with code %3").arg(code).arg(plat).arg(result);
        return false;
    }
    // Only the reached point's bit is set: bit 13 gives 0x2000, sent as "0020".
    const QString word = statusTransToPLCSignal(1 << bit);
    // With the bit first, the PLC already finds the new position when it sees the echo cleared.
    if (bitFirst) {
        writeWordNow(positionRegister(plat), word);
        writeWordNow(echo, QStringLiteral("0000"));
    } else {
        writeWordNow(echo, QStringLiteral("0000"));
        writeWordNow(positionRegister(plat), word);
    }
    return true;
}

bool PlcPollingThread::moveToNG(int plat, int i)
{
    if (i < 0 || i > 3)
        return false;
    static const char* const kCodes[] = {"9101", "9201", "9301", "9401"};
    const QString n = QString::number(i + 1);
    const QString p = QString::number(plat);
    // The index counts from 0 and the settings from 1: i = 2 on platform 2 reads x3NGPoint_2 and
    // y3NGPoint_2, echoes "9301" and sets bit 2.
    const double x = ext("x" + n + "NGPoint_" + p);
    const double y = ext("y" + n + "NGPoint_" + p);
    // Station 4 of platform 2 is the one case here that writes its echo after the move.
    return stationMove(
        plat, QLatin1String(kCodes[i]), i, [=] { return plat == 1 ? x1y1Now(x, y, true) : x1y2Now(x, y, true); }, false,
        plat == 2 && i == 3);
}

bool PlcPollingThread::moveToNGPlace(int plat)
{
    const double x = ExtendedParameter::ins()->NGPointX();
    // Only X1 moves and Y stays where it is, in line with bit 10 in axisStateInfo, which compares
    // X alone.
    return stationMove(
        plat, QStringLiteral("F501"), 10, [=] { return x1Now(x); }, false);
}

bool PlcPollingThread::moveToScrapPlace(int plat, int i)
{
    if (i < 0 || i > 3)
        return false;
    static const char* const kCodes[] = {"5902", "5A02", "5B02", "5C02"};
    const QString n = QString::number(i + 1);
    const QString w = plat == 1 ? QString() : QStringLiteral("_2");
    const double x = ext("x" + n + "WastePoint" + w);
    const double y = ext("y" + n + "WastePoint" + w);
    // The waste points follow the NG points in the position word: i = 1 echoes "5A02" and sets bit
    // 5, sent as "2000".
    return stationMove(
        plat, QLatin1String(kCodes[i]), 4 + i, [=] { return plat == 1 ? x1y1Now(x, y, true) : x1y2Now(x, y, true); },
        true);
}

namespace {
std::function<int()> platformMove(PlcPollingThread* self, int plat, double y)
{
    // The target is captured by value, so a setting changed later does not alter this move.
    // Whatever is not platform 1 goes to platform 2 here; stationMove has refused other numbers
    // before it calls this.
    return [=] { return plat == 1 ? self->platform1Now(y) : self->platform2Now(y); };
}
} // namespace

// This handler and those down to moveToErrPlace move only Y. They differ in code, bit and target,
// and all of them report the position before they clear the echo.
bool PlcPollingThread::moveDownProcedure(int plat)
{
    const ExtendedParameter* e = ExtendedParameter::ins();
    return stationMove(plat, QStringLiteral("BD02"), 13,
                       platformMove(this, plat, plat == 1 ? e->y1BlankingPoint() : e->y2BlankingPoint()), true);
}

bool PlcPollingThread::moveToFeedPlace(int plat)
{
    const ExtendedParameter* e = ExtendedParameter::ins();
    return stationMove(plat, QStringLiteral("8503"), 12,
                       platformMove(this, plat, plat == 1 ? e->y1FeedingPoint() : e->y2FeedingPoint()), true);
}

bool PlcPollingThread::moveToClearPlace(int plat)
{
    const ExtendedParameter* e = ExtendedParameter::ins();
    const bool ok = stationMove(plat, QStringLiteral("2103"), 8,
                                platformMove(this, plat, plat == 1 ? e->startCleanY() : e->startCleanY_2()), true);
    if (ok)
        qInfo().noquote() << QStringLiteral("已到清洁起点位");
    return ok;
}

bool PlcPollingThread::moveToClearPlaceEnd(int plat)
{
    const ExtendedParameter* e = ExtendedParameter::ins();
    const bool ok = stationMove(plat, QStringLiteral("2203"), 9,
                                platformMove(this, plat, plat == 1 ? e->endCleanY() : e->endCleanY_2()), true);
    if (ok)
        qInfo().noquote() << QStringLiteral("已到清洁位位");
    return ok;
}

bool PlcPollingThread::moveToBreakPoint(int plat, int num)
{
    if (num != 1 && num != 2)
        return false;
    const ExtendedParameter* e = ExtendedParameter::ins();
    // Point 1 is code "E903" with bit 14, sent as "0040"; point 2 is "EA03" with bit 15, sent as
    // "0080".
    const double y = num == 1 ? (plat == 1 ? e->breakPoint1() : e->breakPoint1_2())
                              : (plat == 1 ? e->breakPoint2() : e->breakPoint2_2());
    return stationMove(plat, num == 1 ? QStringLiteral("E903") : QStringLiteral("EA03"), num == 1 ? 14 : 15,
                       platformMove(this, plat, y), true);
}

int PlcPollingThread::moveToErrPlace(int platNo)
{
    const ExtendedParameter* e = ExtendedParameter::ins();
    const bool ok =
        stationMove(platNo, QStringLiteral("F303"), 11,
                    platformMove(this, platNo, platNo == 1 ? e->seekErrPlaceY1() : e->seekErrPlaceY2()), true);
    // stationMove has already logged the move's own code, so a failure is passed on as plain -1.
    return ok ? 0 : -1;
}

bool PlcPollingThread::queuedOffGui(std::function<void()> run)
{
    // Work is taken only on the GUI thread and only for the shared instance. The GUI would
    // otherwise stand still during an axis wait, which can last about a minute. A short-lived
    // object is turned away because the queued work uses it and it could be gone by then. On false
    // the caller has to do the work itself.
    if (!ov::AxisWaiter::onGuiThread() || this != ins())
        return false;
    ov::AxisWaiter::ins()->post(std::move(run));
    return true;
}

int PlcPollingThread::platform1_MoveTo(double pos, bool wait)
{
    // On the GUI thread 0 means queued, not arrived; the real result comes with moveFinished.
    // Worker threads get the result of the move itself as the return value.
    if (queuedOffGui([=] { emit moveFinished(QStringLiteral("platform1_MoveTo"), platform1Now(pos, wait)); }))
        return 0;
    return platform1Now(pos, wait);
}

int PlcPollingThread::platform1Now(double pos, bool wait)
{
    // The settings are named by axis number, X, Y, Z and W for 1 to 4, and not by direction. This
    // platform's Y is axis 3 and so takes the Z values.
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    return axisMove(3, pos, w->fCoordinateSubdivideZ(), w->fVaSpeefTimeZ(), wait);
}

int PlcPollingThread::platform2_MoveTo(double pos, bool wait)
{
    if (queuedOffGui([=] { emit moveFinished(QStringLiteral("platform2_MoveTo"), platform2Now(pos, wait)); }))
        return 0;
    return platform2Now(pos, wait);
}

int PlcPollingThread::platform2Now(double pos, bool wait)
{
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    return axisMove(4, pos, w->fCoordinateSubdivideW(), w->fVaSpeefTimeW(), wait);
}

int PlcPollingThread::x1MoveTo(double pos, bool wait)
{
    if (queuedOffGui([=] { emit moveFinished(QStringLiteral("x1MoveTo"), x1Now(pos, wait)); }))
        return 0;
    return x1Now(pos, wait);
}

int PlcPollingThread::x1Now(double pos, bool wait)
{
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    return axisMove(1, pos, w->fCoordinateSubdivideX(), w->fVaSpeefTimeX(), wait);
}

int PlcPollingThread::x2MoveTo(double pos, bool wait)
{
    if (queuedOffGui([=] { emit moveFinished(QStringLiteral("x2MoveTo"), x2Now(pos, wait)); }))
        return 0;
    return x2Now(pos, wait);
}

int PlcPollingThread::x2Now(double pos, bool wait)
{
    // X2 is axis 2, so the Y values apply.
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    return axisMove(2, pos, w->fCoordinateSubdivideY(), w->fVaSpeefTimeY(), wait);
}

int PlcPollingThread::moveToX1Y1(double x1, double y1, bool waite)
{
    if (queuedOffGui([=] { emit moveFinished(QStringLiteral("moveToX1Y1"), x1y1Now(x1, y1, waite)); }))
        return 0;
    return x1y1Now(x1, y1, waite);
}

int PlcPollingThread::x1y1Now(double x1, double y1, bool waite)
{
    // moveXY gets neither pulses nor a ramp from here, unlike axisMove, so the work parameters go
    // to the card first.
    KJOGMotion::ins()->applyWorkParaToBoardCard();
    if (!UserCardControlManager::ins()->moveXY(QPointF(x1, y1), 0)) {
        qWarning().noquote() << QStringLiteral("平台XY移动失败");
        return -1;
    }
    if (!waite)
        return 0;
    const int rx = waited(1);
    const int ry = waited(2);
    return rx != 0 ? rx : ry;
}

int PlcPollingThread::moveToX1Y2(double x1, double y2, bool waite)
{
    if (queuedOffGui([=] { emit moveFinished(QStringLiteral("moveToX1Y2"), x1y2Now(x1, y2, waite)); }))
        return 0;
    return x1y2Now(x1, y2, waite);
}

int PlcPollingThread::x1y2Now(double x1, double y2, bool waite)
{
    // Both moves are sent without waiting, so the axes travel at the same time. If X cannot be
    // sent, Y is not started and -1 is returned.
    const int rx = x1Now(x1, false);
    const int ry = rx == 0 ? platform2Now(y2, false) : rx;
    if (ry != 0 || !waite)
        return ry;
    // Both axes are waited for even when the first wait fails. X's code goes first: 1 for X and 2
    // for Y returns 1.
    const int wx = waited(1);
    const int wy = waited(4);
    return wx != 0 ? wx : wy;
}

void PlcPollingThread::clearDrivceWarn()
{
    for (int card = 0; card < 2; ++card) {
        const MccHandle c = UserCardControlManager::ins()->channel(card);
        if (!c || !c->isOpen())
            continue;
        bool ok = false;
        // The word is read first so that only outputs 0-3 change: 0x50 becomes 0x5F and later 0x50
        // again. If the read fails, the card is left alone, since there is no word to build on.
        const int word = c->getOutputState(&ok);
        if (ok)
            c->setOutputState(word | 0xF);
    }
    // This is the length of the pulse. Both cards are raised before it, so one wait serves both.
    ov::sleepMs(200);
    for (int card = 0; card < 2; ++card) {
        const MccHandle c = UserCardControlManager::ins()->channel(card);
        if (!c || !c->isOpen())
            continue;
        bool ok = false;
        // Read again instead of reusing the first word, so that other outputs switched during the
        // pulse keep their new state.
        const int word = c->getOutputState(&ok);
        if (ok)
            c->setOutputState(word & ~0xF);
    }
}

QTcpSocket* PlcPollingThread::pollSocket()
{
    if (!m_socket)
        m_socket = new QTcpSocket(this);
    return m_socket;
}

void PlcPollingThread::readPLCDT(const QString& DTNum)
{
    // This only sends; the answer arrives in onReadyRead. The socket is not connected here, so
    // that must have happened before.
    const QString frame = QStringLiteral("%01#RDD00") + DTNum + QStringLiteral("00") + DTNum + QStringLiteral("**\r");
    pollSocket()->write(frame.toUtf8());
    pollSocket()->flush();
}

void PlcPollingThread::onReadyRead()
{
    QTcpSocket* s = pollSocket();
    QByteArray bytes;
    while (s->bytesAvailable() > 0)
        bytes += s->readAll();
    const QString reply = QString::fromUtf8(bytes);
    const QStringList watched = DTlist();
    // The list can have become shorter since the request was sent; the index is brought back into
    // it.
    m_pollIndex = qBound(0, m_pollIndex, watched.size() - 1);
    // A good reply has "$" at index 3 and its word from index 6 on: "%01$RD0501" gives "0501".
    if (reply.size() >= 10 && reply.at(3) == QLatin1Char('$')) {
        const QString word = reply.mid(6, 4);
        QStringList values = DTValues();
        // The list of values can be shorter than the list of registers; a word without a place in
        // it is dropped.
        if (m_pollIndex < values.size())
            values[m_pollIndex] = word;
        setDTValues(values);
        if (m_pollIndex == 0) {
            const char* text = word == QLatin1String("0501") ? "平台1 移动至放NG料"
                : word == QLatin1String("0301")              ? "平台1 启动清洁流程"
                : word == QLatin1String("0701")              ? "平台1 移动至下料点"
                                                             : nullptr;
            if (text) {
                qInfo().noquote() << QString::fromUtf8(text);
                s->flush();
                ov::sleepMs(300);
            }
        }
    } else {
        qInfo().noquote() << QStringLiteral("错误请求") << reply.mid(3, 2);
    }
    // Passed on after a bad reply too; the register then still shows its previous word.
    PLCTcpSocket::ins()->setDTValues(DTValues());
    if (++m_pollIndex >= watched.size()) {
        m_pollIndex = 0;
        ov::sleepMs(50);
    }
    // Each reply sends the next request, one register at a time, with a 50 ms pause after the last
    // one. The first request has to come from outside, and the polling stands still if a reply
    // stays out.
    readPLCDT(watched.value(m_pollIndex));
}
