/*
 * Builds the text frames that read and write the PLC's data registers, sends them through PlcComm
 * and checks the reply before a word in it is used. writePLCDT and the map-based block writes
 * first offer their work to queuedOffGui: when it takes the work, the result comes later as
 * writeFinished, otherwise the matching Now method runs at once. The words to write lie in one map
 * guarded by m_mutex, and senders work on a copy, so the lock is not held during an exchange.
 * waitAxisDone serves the platform moves and talks to the motion card, not to the PLC.
 */
#include "line/plcpollingthread.h"

#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "line/plccomm.h"
#include "motion/axiswait.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/extendedparameter.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMutexLocker>

#include <vector>

namespace {

// A DT number as five decimal digits ("303" -> "00303").
QString address(const QString& dt) { return QStringLiteral("00") + dt; }

// A good reply for the command `code` ("RD", "WD"); false with the reason logged otherwise.
bool goodReply(const QString& reply, QLatin1String code, const QString& frame)
{
    QString fault = PlcComm::replyFault(reply);
    // A well-formed reply can still belong to another command. Characters 4 and 5 carry the
    // command code, so an RD reply after a WD frame is refused here.
    if (fault.isEmpty() && reply.mid(4, 2) != code)
        fault = QStringLiteral("PLC 回复不属于此命令: %1").arg(reply.trimmed());
    if (fault.isEmpty())
        return true;
    qWarning().noquote() << fault;
    qDebug().noquote() << QStringLiteral("PLC frame:") << frame.trimmed();
    return false;
}

} // namespace

PlcPollingThread* PlcPollingThread::ins()
{
    static PlcPollingThread instance;
    return &instance;
}

PlcPollingThread::PlcPollingThread()
{
    for (int dt = 400; dt <= 490; ++dt)
        m_writeMap.insert(QString::number(dt), QStringLiteral("0000"));
    // The direct connection runs generalInfoChanged in the thread that emits; a queued one would
    // wait for the event loop of the thread this object lives in.
    connect(this, &PlcPollingThread::generalInfoValueChanged, this, &PlcPollingThread::generalInfoChanged,
            Qt::DirectConnection);
}

PlcPollingThread::~PlcPollingThread()
{
    // The request must come before the wait, or a running loop would not end. A thread that was
    // not started passes through at once.
    requestInterruption();
    wait();
}

QStringList PlcPollingThread::watchedRegisters()
{
    // The order matters: dispatch works on the index, so 0 is DT300, 2 is DT320, 4 is DT340 and 7
    // is DT390.
    return QStringList{"300", "303", "320", "323", "340", "342", "350", "390"};
}

bool PlcPollingThread::recogStop() const
{
    QMutexLocker l(&m_mutex);
    return m_recogStop;
}

void PlcPollingThread::setRecogStop(bool stop)
{
    {
        // The lock ends with this block, before the signal: a directly connected slot that calls
        // recogStop() would otherwise deadlock on the mutex.
        QMutexLocker l(&m_mutex);
        if (m_recogStop == stop)
            return;
        m_recogStop = stop;
    }
    emit recogStopChanged();
}

QMap<QString, QString> PlcPollingThread::writeMap() const
{
    QMutexLocker l(&m_mutex);
    return m_writeMap;
}

void PlcPollingThread::setWriteWord(const QString& dt, const QString& word)
{
    QMutexLocker l(&m_mutex);
    m_writeMap.insert(dt, word);
}

bool PlcPollingThread::usePLCSignalFun(bool check)
{
    const int answer = KPromptService::ins()->question(QString(), tr("是否启用PLC自动化控制模式?注意操作安全!"),
                                                       QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        qInfo().noquote() << QStringLiteral("仍不启用PLC");
        ExtendedParameter::ins()->setUsePLCSignal(false);
        return false;
    }
    // The automation switch is the extended parameters' flag. This object's own flag only
    // gates its dispatcher; setting it here would lock the start button after the switch
    // is turned off again.
    ExtendedParameter::ins()->setUsePLCSignal(check);
    qInfo().noquote() << QStringLiteral("启用PLC:") << check;
    // True means that the operator agreed, not that the PLC is on: agreeing with check false also
    // returns true.
    return true;
}

int PlcPollingThread::waitAxisDone(int card, int axis)
{
    // Cards count from 1 here and channels from 0. Another card number leaves the handle empty and
    // returns 1, like a time-out.
    const MccHandle channel = card == 1 || card == 2 ? UserCardControlManager::ins()->channel(card - 1) : MccHandle();
    if (!channel || !channel->isOpen()) {
        qWarning().noquote() << QStringLiteral("waitAxisDone: card %1 has no channel").arg(card);
        return 1;
    }
    ov::Deadline moving(kMoveDoneMs);
    ov::sleepMs(kAxisPollMs);
    while (!channel->isMoveDone(axis)) {
        // A lost card reports nothing done: the wait ends as a time-out would.
        if (moving.expired() || channel->linkLost())
            return 1;
        ov::sleepMs(kAxisPollMs);
    }
    // The settling time starts only after the motion is done, so the longest wait is about 65 s:
    // 60 s moving and 5 s settling.
    ov::Deadline settling(kInPositionMs);
    while (!channel->isInPosition(axis)) {
        if (settling.expired() || channel->linkLost())
            return 2;
        ov::sleepMs(kAxisPollMs);
    }
    return 0;
}

bool PlcPollingThread::sendWrite(const QString& frame)
{
    std::vector<char> buffer(kReplyBuffer, 0);
    if (!PlcComm::ins()->SendCommand(frame, buffer.data(), kReplyBuffer)) {
        qWarning().noquote() << QStringLiteral("PLC write failed: no reply to") << frame.trimmed();
        return false;
    }
    return goodReply(QString::fromLocal8Bit(buffer.data()), QLatin1String("WD"), frame);
}

namespace {
// A block write's registers: numbers, in order, at most kMaxBlock of them.
bool blockInRange(const QString& startDT, const QString& endDT)
{
    bool okStart = false, okEnd = false;
    const int first = startDT.toInt(&okStart);
    const int last = endDT.toInt(&okEnd);
    // Both ends count, so 400 to 490 has a difference of 90 but is a block of 91 registers.
    if (okStart && okEnd && first >= 0 && last >= first && last - first < PlcPollingThread::kMaxBlock)
        return true;
    qWarning().noquote() << QStringLiteral("PLC寄存器范围无效:%1 %2").arg(startDT.left(16), endDT.left(16));
    return false;
}
} // namespace

bool PlcPollingThread::writePLCDT(const QString& DTNum, const QString& value)
{
    // The lambda holds copies of both texts, because the caller's references may be gone when the
    // queued job runs.
    if (queuedOffGui([=] { emit writeFinished(DTNum, writeWordNow(DTNum, value)); }))
        return false; // not written yet
    return writeWordNow(DTNum, value);
}

bool PlcPollingThread::writeWordNow(const QString& DTNum, const QString& value)
{
    // Start and end register are the same: DT 303 with the word "0100" gives
    // "%01#WDD00303003030100**" and a carriage return.
    return sendWrite(QStringLiteral("%01#WDD") + address(DTNum) + address(DTNum) + value + QStringLiteral("**\r"));
}

int PlcPollingThread::readPLCDT(const QString& startDT, const QString& endDT, QMap<QString, QString>& map)
{
    const QString frame = QStringLiteral("<01#RDD") + address(startDT) + address(endDT) + QStringLiteral("**\r");
    std::vector<char> buffer(kReplyBuffer, 0);
    if (!PlcComm::ins()->SendCommand(frame, buffer.data(), kReplyBuffer)) {
        qDebug().noquote() << QStringLiteral("GetResponse failed!");
        return -1;
    }
    const int first = startDT.toInt();
    const int count = endDT.toInt() - first + 1;
    const QString reply = QString::fromLocal8Bit(buffer.data());
    if (!goodReply(reply, QLatin1String("RD"), frame))
        return -1;
    // Six leading characters and four per register: DT300 to DT390 are 91 registers, so at least
    // 370 characters are needed.
    if (count <= 0 || reply.size() < 6 + 4 * count) {
        // A cut reply would leave registers without words: keep the previous values.
        qWarning().noquote() << QStringLiteral("PLC reply too short for %1 registers:").arg(count) << reply.trimmed();
        return -1;
    }
    const QStringList watched = DTlist();
    for (int i = 0; i < count; ++i) {
        const QString key = QString::number(first + i);
        // The word of DT303 in a read from DT300 starts at character 6 + 4 * 3 = 18.
        if (watched.contains(key))
            map.insert(key, reply.mid(6 + 4 * i, 4));
    }
    return 0;
}

int PlcPollingThread::writePLCLongDT(const QString& startDTNum, const QString& endDTNum)
{
    // writeMap() is called inside the lambda, so a queued write sends the map as it stands when
    // the job runs. The overload with a map sends the caller's content from the time of the call.
    if (queuedOffGui([=] { emit writeFinished(startDTNum, writeBlockNow(startDTNum, endDTNum, writeMap()) == 0); }))
        return -1; // not written yet
    return writeBlockNow(startDTNum, endDTNum, writeMap());
}

int PlcPollingThread::writePLCLongDT(const QString& startDTNum, const QString& endDTNum,
                                     const QMap<QString, QString>& map)
{
    if (queuedOffGui([=] { emit writeFinished(startDTNum, writeBlockNow(startDTNum, endDTNum, map) == 0); }))
        return -1; // not written yet
    return writeBlockNow(startDTNum, endDTNum, map);
}

int PlcPollingThread::writeBlockNow(const QString& startDTNum, const QString& endDTNum,
                                    const QMap<QString, QString>& map)
{
    if (!blockInRange(startDTNum, endDTNum))
        return -1;
    QString frame = QStringLiteral("<01#WDD") + address(startDTNum) + address(endDTNum);
    // The map must hold a four-character word for each register in the range. The frame has no
    // register numbers between the words, so a gap would shift the words after it.
    for (int dt = startDTNum.toInt(); dt <= endDTNum.toInt(); ++dt)
        frame += map.value(QString::number(dt));
    frame += QStringLiteral("**\r");
    return sendWrite(frame) ? 0 : -1;
}

int PlcPollingThread::writePLCLongDT(const QString& startDTNum, const QString& endDTNum, const char* pszData)
{
    if (!blockInRange(startDTNum, endDTNum))
        return -1;
    const QString frame = QStringLiteral("<01#WDD") + address(startDTNum) + address(endDTNum)
        + QString::fromLatin1(pszData ? pszData : "") + QStringLiteral("**\r");
    qInfo().noquote() << QStringLiteral("发送在数据内容:") << frame;
    std::vector<char> buffer(kReplyBuffer, 0);
    const bool sent = PlcComm::ins()->SendCommand(frame, buffer.data(), kReplyBuffer);
    const QString reply = QString::fromLocal8Bit(buffer.data());
    qInfo().noquote() << QStringLiteral("返回结果：") << reply;
    if (!sent) {
        qWarning().noquote() << QStringLiteral("PLC write failed: no reply to") << frame.trimmed();
        return -1;
    }
    return goodReply(reply, QLatin1String("WD"), frame) ? 0 : -1;
}

QString PlcPollingThread::statusTransToPLCSignal(int status)
{
    // The low byte goes first: 0x0001 becomes "0100" and bit 11, 0x0800, becomes "0008". Bits
    // above 15 are dropped.
    return QString::asprintf("%02X%02X", status & 0xFF, (status >> 8) & 0xFF);
}
