/*
 * Drives the first card in two layers. KMccLink logs text commands and passes them to channel 0 of
 * UserCardControlManager, while KMotionManager builds the commands, converts units to pulses and
 * keeps the last known card state. Its thread sets the card up once, then repeats pollOnce() until
 * m_stop is set. Other threads may send commands meanwhile through the same link. startPolling()
 * begins this cycle; stopPolling() halts the axes and waits for the thread to end.
 */
#include "motion/kmotionmanager.h"

#include "base/ovclock.h"
#include "base/ovpaths.h"
#include "motion/axiswait.h"
#include "motion/cardcommand.h"
#include "motion/cardlinkbinding.h"
#include "motion/cardreply.h"
#include "motion/iocommand.h"
#include "motion/lasercommand.h"
#include "motion/motorcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kdeviceconfig.h"

#include <QDebug>
#include <QMutexLocker>

#include <cmath>
#include <limits>

// ---- KMccLink ----

KMccLink::KMccLink() { openLogs(); }

KMccLink::~KMccLink()
{
    QMutexLocker l(&m_logLock);
    m_cmdLog.close();
    m_cncLog.close();
}

void KMccLink::openLogs()
{
    // Held for the whole reopening, so append() cannot meet a file that is closed or half set up.
    // Truncate makes both logs start empty at each call.
    QMutexLocker l(&m_logLock);
    const struct {
        QFile* file;
        const char* name;
    } logs[] = {{&m_cmdLog, "cmd.txt"}, {&m_cncLog, "cnc.txt"}};
    for (const auto& log : logs) {
        log.file->close();
        log.file->setFileName(ov::dataFile(QString::fromLatin1(log.name)));
        if (!log.file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            qWarning("%s 无法打开: %s", log.name, qUtf8Printable(log.file->errorString()));
    }
}

void KMccLink::append(QFile& log, const QString& line)
{
    const QByteArray bytes = line.toUtf8() + "\r\n";
    QMutexLocker l(&m_logLock);
    // A log that could not be opened loses its lines, but the commands themselves still go out.
    if (!log.isOpen())
        return;
    log.write(bytes);
    // Flushed per line, so the log handed to the system reaches up to the last command even if the
    // process dies.
    log.flush();
}

bool KMccLink::logged(const QString& cmd)
{
    // Keeps these commands out of cmd.txt: "#1P" and "#1MI" are skipped, "#1p" is logged because
    // this test is case-sensitive. "PR" must match as a whole in either case, so "PR1" is logged.
    if (cmd.startsWith(QLatin1Char('#')) && (cmd.endsWith(QLatin1Char('P')) || cmd.endsWith(QLatin1String("MI"))))
        return false;
    if (cmd.compare(QLatin1String("PR"), Qt::CaseInsensitive) == 0)
        return false;
    return !cmd.startsWith(QLatin1Char('*'));
}

MccHandle KMccLink::channel() const
{
    // Looked up anew for each call instead of being cached, so a card that goes offline or comes
    // back is noticed at the next command. An empty handle means offline.
    UserCardControlManager* cards = UserCardControlManager::ins();
    const MccHandle c = cards->channel(0);
    return c && c->isOpen() && cards->connected(0) ? c : MccHandle();
}

bool KMccLink::connect(const QString& address, int port)
{
    // Opens nothing: address and port go to the debug output, and the result is whether channel 0
    // is usable already.
    qDebug().noquote() << QStringLiteral("commPara: ") + address + QStringLiteral(", commPort: ")
            + QString::number(port);
    return isConnected();
}

// The channel is obtained from UserCardControlManager, so it stays open for its other users.
void KMccLink::close() {}

bool KMccLink::isConnected() const { return bool(channel()); }

QString KMccLink::query(const QString& cmd)
{
    // Logged before the channel is checked, so cmd.txt also holds commands that found no card.
    if (logged(cmd))
        append(m_cmdLog, cmd);
    const MccHandle c = channel();
    if (!c || cmd.isEmpty())
        return QString();
    QString reply, error;
    // A failed exchange gives an empty string, which callers cannot tell from an empty reply.
    return c->GetResponse(cmd, reply, error) ? reply : QString();
}

bool KMccLink::sendLine(const QString& line)
{
    append(m_cncLog, line);
    const MccHandle c = channel();
    return c && !line.isEmpty() && c->sendLine(line);
}

bool KMccLink::upload(QByteArray& out, int mask)
{
    // Cleared first, so that out is empty after every kind of failure and the result can be read
    // from it.
    out.clear();
    const MccHandle c = channel();
    if (!c)
        return false;
    void* block = nullptr;
    int size = 0;
    const bool ok = c->dataUpload(&block, &size, mask);
    // The block is the library's: copied, then handed back.
    if (ok && block && size > 0)
        out = QByteArray(static_cast<const char*>(block), size);
    const CardLinkCall api;
    // Done even when the upload failed or its size is 0, as long as a block was handed out.
    if (block && api.mcc_data_free)
        api.mcc_data_free(block);
    if (ok && size <= 0)
        qWarning("卡1上传数据为空");
    return !out.isEmpty();
}

bool KMccLink::fileDownload(const QString& path)
{
    const MccHandle c = channel();
    // The encoded path is a temporary that lives until the call returns; the channel must not be
    // given a pointer meant to last longer.
    return c && c->fileDownload(QFile::encodeName(path).constData());
}

bool KMccLink::fileUpload(const QString& path, int mask)
{
    const MccHandle c = channel();
    return c && c->fileUpload(QFile::encodeName(path).constData(), mask);
}

// ---- KMotionManager ----

namespace {
constexpr int kActivatePauseMs = 500;
constexpr int kPollPauseMs = 20;
} // namespace

KMotionManager* KMotionManager::ins()
{
    static KMotionManager instance;
    return &instance;
}

KMotionManager::KMotionManager() = default;

KMotionManager::~KMotionManager()
{
    // The loop uses m_link, so it must end before the members are destroyed. Unlike stopPolling(),
    // this sends the card no stop commands.
    m_stop = true;
    wait();
}

int KMotionManager::pulses(int axis, double units)
{
    const double p = KDeviceConfig::ins()->countPerUnit().value(axis, 0) * units;
    // Converting a double outside the int range is undefined, hence the check; NaN and infinity
    // fail it too. The fraction is cut off: at 1000 pulses per unit, 12.3456 gives 12345. An axis
    // without a factor gives 0.
    if (!std::isfinite(p) || std::fabs(p) >= double(std::numeric_limits<int>::max())) {
        qWarning("轴%d的目标超出范围: %f", axis, units);
        return 0;
    }
    return int(p);
}

bool KMotionManager::reversed(int axis) { return KDeviceConfig::ins()->jogReverse().value(axis, false); }

QString KMotionManager::getResponse(const QString& cmd) { return m_link.query(cmd); }

QString KMotionManager::getMccResponse(const QString& cmd)
{
    // The GUI thread must not block on the card: it gets an empty string at once and the real
    // reply later through mccResponded. Other threads wait and get the reply directly.
    if (ov::AxisWaiter::onGuiThread()) {
        ov::AxisWaiter::ins()->post([this, cmd] { emit mccResponded(cmd, mccResponse(cmd)); });
        return QString();
    }
    return mccResponse(cmd);
}

QString KMotionManager::mccResponse(const QString& cmd)
{
    qInfo().noquote() << QStringLiteral("Mcc命令 -> ") + cmd;
    const QString reply = m_link.query(cmd);
    qInfo().noquote() << QStringLiteral("Mcc回应 <= ") + reply;
    return reply;
}

void KMotionManager::sendLine(const QString& cmd) { m_link.sendLine(cmd); }

void KMotionManager::activation()
{
    m_link.query(CardCommand::activate());
    // Blocks the caller for half a second, so that the next command does not follow the activation
    // directly.
    ov::sleepMs(kActivatePauseMs);
}

void KMotionManager::moveTo(int axis, double position)
{
    m_link.query(MotorCommand::moveTo(axis, pulses(axis, position)));
}

void KMotionManager::moveToXY(const QPointF& xy)
{
    // Two independent commands: axis 1 is told to move before axis 2, and the path between the
    // points is not coordinated here.
    moveTo(1, xy.x());
    moveTo(2, xy.y());
}

void KMotionManager::moveStep(int axis, double step) { m_link.query(MotorCommand::moveBy(axis, pulses(axis, step))); }

// The flag gives the direction: a normal axis gets true here and a reversed one false; the
// negative limit is the mirror image.
void KMotionManager::moveToPositivelimit(int axis) { m_link.query(MotorCommand::jog(axis, !reversed(axis))); }

void KMotionManager::moveToNegativelimit(int axis) { m_link.query(MotorCommand::jog(axis, reversed(axis))); }

void KMotionManager::moveToPositivelimit(int axis, int speed)
{
    // The sign carries the direction, so 50 becomes -50 on a reversed axis. The speed is passed on
    // as given, without the conversion of pulses().
    m_link.query(MotorCommand::jogSpeed(axis, reversed(axis) ? -speed : speed));
}

void KMotionManager::moveToNegativelimit(int axis, int speed)
{
    m_link.query(MotorCommand::jogSpeed(axis, reversed(axis) ? speed : -speed));
}

void KMotionManager::stopMoving(int axis) { m_link.query(MotorCommand::stop(axis)); }

// Gives no sign of an unreadable reply; pollOnce() uses the form with an ok flag where that
// matters.
int KMotionManager::word(const QString& cmd) { return CardReply::integer(m_link.query(cmd)); }

int KMotionManager::getInputState() { return word(IoCommand::gpin()); }
int KMotionManager::getOutputState() { return word(IoCommand::gpout()); }
int KMotionManager::getExInputState() { return word(IoCommand::l32exin()); }
int KMotionManager::getExOutputState() { return word(IoCommand::l32exout()); }

void KMotionManager::setOutputState(int state) { m_link.query(IoCommand::setGpout(state)); }
void KMotionManager::setExOutputState(int state) { m_link.query(IoCommand::setL32exout(state)); }

namespace {
// Wraps any pin number into 0 to 31, which keeps the shifts below valid: 33 gives 1 and -1 gives
// 31. The second remainder is needed because % keeps the sign of a negative pin.
int bitOf(int pin) { return ((pin % 32) + 32) % 32; }
} // namespace

void KMotionManager::setOutputPinState(int pin, bool isOn)
{
    // Goes straight to the channel, so it does not appear in cmd.txt; with the card offline
    // nothing happens.
    if (const MccHandle c = m_link.channel())
        c->setOutputPinState(bitOf(pin), isOn);
}

void KMotionManager::setExOutputPinState(int pin, bool isOn)
{
    if (const MccHandle c = m_link.channel())
        c->setExOutputPinState(bitOf(pin), isOn);
}

// Reads the stored word rather than asking the card, so the answer is as old as the last
// successful poll.
bool KMotionManager::getInputPinState(int pin) { return (quint32(inputState()) >> bitOf(pin)) & 1u; }
bool KMotionManager::getOutputPinState(int pin) { return (quint32(outputState()) >> bitOf(pin)) & 1u; }

QString KMotionManager::getMotorInfo(int axis) { return m_link.query(MotorCommand::motorInfo(axis)); }

int KMotionManager::getBufferCount()
{
    const QString reply = m_link.query(CardCommand::motionBufferCount());
    // Only the field before the first comma counts: "12,5" gives 12.
    return CardReply::integer(reply.section(QLatin1Char(','), 0, 0).trimmed());
}

void KMotionManager::fileDownload(const QString& filename) { m_link.fileDownload(filename); }

void KMotionManager::fileUpload(const QString& filename, int mode) { m_link.fileUpload(filename, mode); }

QByteArray KMotionManager::getDiffMeasure()
{
    QByteArray block;
    m_link.upload(block, 4);
    return block;
}

void KMotionManager::sendAxisScaling()
{
    const QList<double> counts = KDeviceConfig::ins()->countPerUnit();
    // Axis numbers start at 1 and index the list directly. The factor is cut to a whole number,
    // and an axis missing from the list is sent 0.
    for (int axis = 1; axis <= kAxes; ++axis)
        m_link.query(MotorCommand::axisDefineJ(axis, int(counts.value(axis, 0))));
}

void KMotionManager::startPolling()
{
    if (isRunning())
        return;
    // Must be reset before start(), or the new loop would end without a single pass.
    m_stop = false;
    start(QThread::InheritPriority);
}

void KMotionManager::stopPolling()
{
    // Set first so that the loop begins no further pass; the stop commands then go out before the
    // wait, so the axes need not wait for the last pass to finish.
    m_stop = true;
    m_link.query(CardCommand::closeBuffer(1));
    m_link.query(LaserCommand::pwmClose(1));
    for (int axis = 1; axis <= kAxes; ++axis)
        m_link.query(MotorCommand::kill(axis, MotorCommand::Lower));
    // The loop ends after its pass; every exchange of it is bounded by the link's time-out.
    if (isRunning())
        wait();
    m_link.close();
}

void KMotionManager::run()
{
    // With the card offline the thread ends here without retrying; startPolling() has to be called
    // again once it is connected.
    if (!m_link.connect(strCommPara(), commPort())) {
        qDebug("open mcc failed!");
        return;
    }
    m_running = true;
    sendAxisScaling();
    m_link.query(CardCommand::activate());
    ov::sleepMs(kActivatePauseMs);
    m_link.query(CardCommand::closeBuffer(1));
    // Runs at each start of the thread, so restarting the polling also clears both output words.
    setOutputState(0);
    setExOutputState(0);
    while (!m_stop) {
        ov::sleepMs(kPollPauseMs);
        pollOnce();
    }
    m_running = false;
}

void KMotionManager::pollOnce()
{
    // Starts from copies of the last values, so an axis that gives no valid reply keeps its old
    // ones. The lists are indexed by axis number and need kAxes + 1 entries.
    QList<int> status = motorState();
    QList<double> pos = axisPos();
    QList<double> real = axisRealSpeed();
    QList<double> theory = axisThoerySpeed();
    const QList<double> counts = KDeviceConfig::ins()->countPerUnit();
    for (int axis = 1; axis <= kAxes; ++axis) {
        const QString reply = m_link.query(MotorCommand::motorInfo(axis));
        const CardReply::MotorInfo m = CardReply::motorInfo(reply);
        if (!reply.startsWith(QLatin1String("MSTS")) || !m.valid)
            continue;
        status[axis] = m.status;
        // No position without a pulse factor: the last one stays.
        const double factor = counts.value(axis, 0);
        // At 1000 pulses per unit, 12345 becomes 12.345. The two speeds below are stored as the
        // card reports them, undivided.
        if (factor != 0)
            pos[axis] = m.actual / factor;
        real[axis] = m.actualVelocity;
        theory[axis] = m.commandedVelocity;
    }
    // Published after all axes are read, so each list changes once per pass.
    setMotorState(status);
    setAxisPos(pos);
    setAxisRealSpeed(real);
    setAxisThoerySpeed(theory);
    // A word that could not be read keeps its last value.
    bool ok = false;
    int v = CardReply::integer(m_link.query(IoCommand::gpin()), &ok);
    if (ok)
        setInputState(v);
    v = CardReply::integer(m_link.query(IoCommand::gpout()), &ok);
    // The store functions are used because setOutputState() and setExOutputState() would send the
    // word back to the card as a command.
    if (ok)
        storeOutputState(v);
    v = CardReply::integer(m_link.query(IoCommand::l32exout()), &ok);
    if (ok)
        storeExOutputState(v);
}
