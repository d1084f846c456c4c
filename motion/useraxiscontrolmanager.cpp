/*
 * Turns axis moves, position reads and output switching for one card into its text commands, and
 * the replies back into values. Moves go through toPulses, which scales machine units by the
 * configured factor, and position reads divide by the same factor in readPosition. Single commands
 * take the card's lock for one exchange each, while sendCardSequence and setBit hold m_lock across
 * several and therefore use exchangeLocked. The saved XY reference exists twice, as members under
 * m_savedLock and as variables on the card. Commands need an open channel, so the link has to be
 * configured and opened first.
 */
#include "motion/useraxiscontrolmanager.h"

#include "base/ovclock.h"
#include "motion/cardreply.h"
#include "motion/iocommand.h"
#include "motion/motorcommand.h"
#include "motion/variablecommand.h"
#include "settings/kdeviceconfig.h"

#include <QDebug>
#include <QMutexLocker>

#include <cmath>
#include <cstring>
#include <limits>

// Leaves the slot configured and tries to open it at once. The results of configLink and open are
// not passed on, so callers ask isOpen() afterwards.
UserAxisControlManager::UserAxisControlManager(int card, int linkType, const char* ip, int port)
    : m_nCardNo(card), m_linkType(linkType), m_port(port)
{
    if (ip)
        std::strncpy(m_ip, ip, sizeof m_ip - 1);
    setConfig(card, linkType, ip, port);
    qDebug() << "UserAxisControlManager::UserAxisControlManager  m_nCardNo _nCardNo:" << m_nCardNo << card;
    configLink();
    open();
}

// Only stores the connection data; reconnect() binds the library and opens the channel later.
UserAxisControlManager::UserAxisControlManager(int card) : m_nCardNo(card)
{
    setConfig(card, m_linkType, m_ip, m_port);
}

UserAxisControlManager::~UserAxisControlManager() = default;

// The factors of both cards share one list: axis n of card 1 is entry n, and card 2 starts four
// further on, so its axis 1 reads entry 5. A result of 0 means there is no usable factor, and
// callers must not divide by it.
double UserAxisControlManager::getAxisSubdivide(int axis)
{
    int index = -1;
    if (m_nCardNo == 1)
        index = axis;
    else if (m_nCardNo == 2)
        index = axis + 4;
    else {
        qInfo().noquote() << QStringLiteral("UserAxisControlManager::getAxisSubdivide 板卡错误! %1").arg(m_nCardNo);
        return 0;
    }
    const QList<double> factors = KDeviceConfig::ins()->countPerUnit();
    if (index < 0 || index >= factors.size())
        return 0;
    return factors.at(index);
}

// On false, *pulses is untouched and nothing may be sent. The fraction is cut, not rounded: with a
// factor of 1000, 1.2345 gives 1234 and -1.2345 gives -1234.
bool UserAxisControlManager::toPulses(int axis, double units, int* pulses)
{
    const double factor = getAxisSubdivide(axis);
    // A zero factor would turn every target into pulse 0, which as an absolute move is a real
    // destination.
    if (factor == 0 || !std::isfinite(factor)) {
        qWarning("板卡%d轴%d的脉冲当量无效", m_nCardNo, axis);
        return false;
    }
    const double p = factor * units;
    // Converting a double outside the int range is undefined, so the limit is tested before the
    // cast.
    if (!std::isfinite(p) || std::fabs(p) >= double(std::numeric_limits<int>::max()))
        return false;
    *pulses = int(p); // toward zero
    return true;
}

// Looks at the prefix only: an empty reply passes, so callers that need an actual answer test for
// blank text themselves.
bool UserAxisControlManager::replyAccepted(const QString& reply) const
{
    return !reply.startsWith(QLatin1String("[ERR]"));
}

bool UserAxisControlManager::readPosition(int axis, double* units)
{
    if (!isOpen())
        return false;
    // The factor is checked before asking the card because the reply is divided by it below.
    const double factor = getAxisSubdivide(axis);
    if (factor == 0 || !std::isfinite(factor))
        return false;
    QString reply, error;
    if (!GetResponse(MotorCommand::position(axis), reply, error))
        return false;
    bool ok = false;
    const double pulses = CardReply::real(reply, &ok);
    if (!ok)
        return false;
    *units = pulses / factor;
    return true;
}

// Rounds to two decimals by way of text, so 12.3456 becomes 12.35. Code that needs the full
// resolution uses readPosition.
bool UserAxisControlManager::getAxisPosition(int axis, double* position)
{
    double units = 0;
    if (!position || !readPosition(axis, &units))
        return false;
    *position = QString::number(units, 'f', 2).toDouble();
    return true;
}

bool UserAxisControlManager::moveToXY(double x, double y)
{
    if (!isOpen())
        return false;
    // Both targets are converted before either is sent, so an invalid Y cannot leave X moving
    // alone.
    int px = 0, py = 0;
    if (!toPulses(1, x, &px) || !toPulses(2, y, &py))
        return false;
    // Y is sent even when X was refused. True means both commands were accepted, not that the axes
    // have arrived.
    const bool first = sendCommand(MotorCommand::moveTo(1, px));
    const bool second = sendCommand(MotorCommand::moveTo(2, py));
    return first && second;
}

bool UserAxisControlManager::moveTo(int axis, double position)
{
    int p = 0;
    if (!isOpen() || !toPulses(axis, position, &p))
        return false;
    QString reply, error;
    return GetResponse(MotorCommand::moveTo(axis, p), reply, error) && replyAccepted(reply);
}

bool UserAxisControlManager::moveStep(int axis, double step)
{
    int p = 0;
    if (!isOpen() || !toPulses(axis, step, &p))
        return false;
    return sendCommand(MotorCommand::moveBy(axis, p));
}

bool UserAxisControlManager::saveCurrentXY(double* x, double* y)
{
    if (!isOpen())
        return false;
    double px = 0, py = 0;
    // Storing a stale or made-up value would move the reference: both reads must succeed.
    // The reference keeps the card's resolution; only the displayed position is rounded.
    if (!readPosition(1, &px) || !readPosition(2, &py)) {
        qWarning("板卡%d读取当前位置失败, 未保存", m_nCardNo);
        return false;
    }
    if (x)
        *x = px;
    if (y)
        *y = py;
    {
        // The lock covers only the two members and is released before the card exchanges, so
        // getSavedXY never waits for the link.
        QMutexLocker lock(&m_savedLock);
        m_savedX = px;
        m_savedY = py;
    }
    // By now the outputs and members already hold the new position; false from here on concerns
    // the card's copy only.
    const bool first = sendCommand(VariableCommand::setPVarLower(VariableCommand::savedZero(1), px));
    const bool second = sendCommand(VariableCommand::setPVarLower(VariableCommand::savedZero(2), py));
    return first && second;
}

bool UserAxisControlManager::setSavedXY(double x, double y)
{
    if (!isOpen())
        return false;
    char reply1[50] = {0};
    char reply2[50] = {0};
    // The temporary byte array behind constData() lives until the end of the full expression,
    // which covers the call.
    const bool first = getResponseRaw(
        reply1, int(sizeof reply1), VariableCommand::setPVar(VariableCommand::savedZero(1), x).toLatin1().constData());
    const bool second = getResponseRaw(
        reply2, int(sizeof reply2), VariableCommand::setPVar(VariableCommand::savedZero(2), y).toLatin1().constData());
    {
        QMutexLocker lock(&m_savedLock);
        m_savedX = x;
        m_savedY = y;
    }
    return first && second;
}

// Answers from the members without an exchange, so it also works on a closed channel.
bool UserAxisControlManager::getSavedXY(double* x, double* y)
{
    QMutexLocker lock(&m_savedLock);
    if (x)
        *x = m_savedX;
    if (y)
        *y = m_savedY;
    return true;
}

// Three outcomes: a single space when the channel is closed, a null string when the exchange
// failed, otherwise the card's text, which may be an "[ERR]" answer.
QString UserAxisControlManager::sendCardCommand(const QString& command)
{
    if (!isOpen())
        return QStringLiteral(" ");
    QString reply = QStringLiteral(" ");
    QString error = QStringLiteral(" ");
    if (GetResponse(command, reply, error))
        return reply;
    return QString();
}

// Returns one entry per step in every case, so replies can be matched to steps by index.
QStringList UserAxisControlManager::sendCardSequence(const QList<SequenceStep>& steps)
{
    QStringList replies;
    if (!isOpen()) {
        for (int i = 0; i < steps.size(); ++i)
            replies << QStringLiteral(" ");
        return replies;
    }
    // Held through the pauses too, so no other command of this card falls between the steps.
    // exchange() would lock m_lock a second time and deadlock.
    QMutexLocker lock(&m_lock);
    for (const SequenceStep& step : steps) {
        if (step.pauseBeforeMs > 0)
            ov::sleepMs(step.pauseBeforeMs);
        char buf[512];
        std::memset(buf, 0, sizeof buf);
        const QByteArray command = step.command.toUtf8();
        // An empty command serves as a pure pause. A failed step yields a null entry and the
        // following steps still run.
        if (command.isEmpty() || exchangeLocked(command.constData(), buf, int(sizeof buf)) != 0)
            replies << QString();
        else
            replies << QString::fromUtf8(buf, int(strnlen(buf, sizeof buf)));
    }
    return replies;
}

// Failure returns the error text in place of the reply, so the caller must tell them apart by
// content.
QString UserAxisControlManager::getResponseLogged(const QString& command)
{
    QString reply, error;
    if (GetResponse(command, reply, error)) {
        qInfo("mcc命令 <=: %s", qUtf8Printable(command));
        qInfo("mcc响应 =>: %s", qUtf8Printable(reply));
        return reply;
    }
    qInfo("mcc错误输出 =>: %s", qUtf8Printable(error));
    return error;
}

// A failed query also gives false, so false does not prove that the axis is out of position.
bool UserAxisControlManager::isInPosition(int axis)
{
    char reply[256];
    std::memset(reply, 0, sizeof reply);
    if (!getResponseRaw(reply, int(sizeof reply),
                        VariableCommand::motorFlag(axis, VariableCommand::InPosition).toLatin1().constData()))
        return false;
    return CardReply::flag(QString::fromUtf8(reply)) != 0;
}

// As a failed query reads as not done, a loop waiting on this needs its own time limit.
bool UserAxisControlManager::isMoveDone(int axis)
{
    char reply[256];
    std::memset(reply, 0, sizeof reply);
    if (!getResponseRaw(reply, int(sizeof reply),
                        VariableCommand::motorFlag(axis, VariableCommand::MoveDone).toLatin1().constData()))
        return false;
    return CardReply::flag(QString::fromUtf8(reply)) != 0;
}

QString UserAxisControlManager::getMotorInfo(int axis) { return sendCardCommand(MotorCommand::motorInfo(axis)); }

// Closed channels and failed exchanges reach the parser as blank text; use the value only when ok
// reports success.
int UserAxisControlManager::readWord(const QString& command, bool* ok)
{
    return CardReply::integer(sendCardCommand(command), ok);
}

int UserAxisControlManager::getInputState(bool* ok) { return readWord(IoCommand::gpin(), ok); }
int UserAxisControlManager::getOutputState(bool* ok) { return readWord(IoCommand::gpout(), ok); }
int UserAxisControlManager::getExInputState(bool* ok) { return readWord(IoCommand::l32exin(), ok); }
int UserAxisControlManager::getExOutputState(bool* ok) { return readWord(IoCommand::l32exout(), ok); }

// Writes the whole word, so every output takes its bit from value; setOutputPinState changes one
// alone.
bool UserAxisControlManager::setOutputState(int value)
{
    const QString reply = sendCardCommand(IoCommand::setGpout(value));
    // The blank test catches both the closed channel's space and the null string of a failed
    // exchange, which replyAccepted would let through.
    return !reply.trimmed().isEmpty() && replyAccepted(reply);
}

bool UserAxisControlManager::setExOutputState(int value)
{
    const QString reply = sendCardCommand(IoCommand::setL32exout(value));
    return !reply.trimmed().isEmpty() && replyAccepted(reply);
}

bool UserAxisControlManager::setBit(bool extension, int pin, bool on)
{
    if (!isOpen() || pin < 0 || pin > 31)
        return false;
    // Read and write under one lock, so no other writer's bit is lost in between.
    QMutexLocker lock(&m_lock);
    char reply[512] = {0};
    const QByteArray read = (extension ? IoCommand::l32exout() : IoCommand::gpout()).toLatin1();
    if (exchangeLocked(read.constData(), reply, int(sizeof reply)) != 0)
        return false;
    bool ok = false;
    const quint32 word = quint32(CardReply::integer(QString::fromUtf8(reply), &ok));
    if (!ok) {
        // Writing a guessed word back would switch the other outputs off.
        qWarning("板卡%d输出口读取失败: %s", m_nCardNo, reply);
        return false;
    }
    // Unsigned, so that pin 31 shifts cleanly. With word 5, switching pin 1 on writes 7 and
    // switching pin 0 off writes 4.
    const quint32 bit = quint32(1) << pin;
    const int value = int(on ? (word | bit) : (word & ~bit));
    const QByteArray write = (extension ? IoCommand::setL32exout(value) : IoCommand::setGpout(value)).toLatin1();
    // Cleared so that the check below cannot see remains of the read's reply.
    std::memset(reply, 0, sizeof reply);
    if (exchangeLocked(write.constData(), reply, int(sizeof reply)) != 0)
        return false;
    return std::strncmp(reply, "[ERR]", 5) != 0;
}

bool UserAxisControlManager::setOutputPinState(int pin, bool on) { return setBit(false, pin, on); }
bool UserAxisControlManager::setExOutputPinState(int pin, bool on) { return setBit(true, pin, on); }

bool UserAxisControlManager::setAxisScale(int axis, double scale)
{
    return isOpen() && sendCommand(MotorCommand::axisScale(axis, scale));
}

bool UserAxisControlManager::reconnect()
{
    configLink();
    return open();
}

// A closed channel is left alone, including one dropped by giveUp(), as saveAndClose would send it
// commands.
void UserAxisControlManager::close()
{
    if (isOpen())
        saveAndClose();
}
