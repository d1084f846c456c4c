/*
 * Sends text commands to an external vision program and turns its replies into offsets and angles.
 * Every query goes through exchange, which holds the mutex from the connection check to the reply,
 * reconnects when needed and accepts only replies starting with "[OK]". The parsers then work on
 * their own copy of the reply without the lock, taking each number through numberAt and checking
 * it against the stage's range or a full turn.
 */
#include "vision/kpembavision.h"

#include "settings/kdeviceconfig.h"

#include <QDebug>
#include <QRegularExpression>

#include <cmath>

KPembaVision* KPembaVision::ins()
{
    static KPembaVision instance;
    return &instance;
}

// Only sets the address; the connection is made by connectServer or by the first exchange.
KPembaVision::KPembaVision() : m_client(QStringLiteral("127.0.0.1"), 3000) {}

void KPembaVision::setEndpoint(const QString& host, quint16 port)
{
    QMutexLocker l(&m_exchangeMutex);
    m_client.setEndpoint(host, port);
}

// The caller holds m_exchangeMutex. The mutex is not recursive, so exchange must use this and not
// connectServer.
bool KPembaVision::connectLocked()
{
    QString error;
    if (m_client.connectTo(kConnectMs, &error))
        return true;
    qInfo().noquote() << QStringLiteral("外部视觉连接失败!错误:") + error;
    return false;
}

bool KPembaVision::connectServer()
{
    QMutexLocker l(&m_exchangeMutex);
    return connectLocked();
}

void KPembaVision::disconnectServer()
{
    QMutexLocker l(&m_exchangeMutex);
    m_client.disconnect();
}

bool KPembaVision::exchange(const QString& command, QString& reply)
{
    QMutexLocker l(&m_exchangeMutex);
    if (!m_client.isConnected()) {
        qInfo().noquote() << QStringLiteral("外部视觉连接异常,重新连接...");
        if (!connectLocked()) {
            l.unlock();
            qInfo(QT_TRANSLATE_NOOP("Messages", "连接失败！"));
            return false;
        }
    }
    // Input left over from before must go before the write, or it would be read as the answer to
    // this command. The connection is then checked again before writing.
    m_client.dropPending();
    if (!m_client.isConnected() || !m_client.write(command.toUtf8())) {
        reply.clear();
        // The state is read under the lock, before another caller can reconnect and change it; the
        // logging then holds nobody up.
        const QString state = m_client.stateText();
        l.unlock();
        qInfo().noquote() << QStringLiteral("连接丢失:") + state;
        return false;
    }
    qInfo().noquote() << QStringLiteral("已发送命令:") + command;
    QByteArray line;
    switch (m_client.readLine(line, kReplyMs)) {
    case ov::BlockingLineClient::Read::Lost: {
        reply.clear();
        const QString state = m_client.stateText();
        l.unlock();
        qInfo().noquote() << QStringLiteral("连接丢失:") + state;
        return false;
    }
    case ov::BlockingLineClient::Read::TimedOut:
        reply = QStringLiteral("read data timeout");
        l.unlock();
        qInfo().noquote() << QStringLiteral("接收数据超时");
        return false;
    case ov::BlockingLineClient::Read::Line: break;
    }
    // The limit counts bytes and is applied before decoding.
    reply = QString::fromUtf8(line.left(kReplyLimit));
    qInfo().noquote() << QStringLiteral(" 收到返回结果:") + reply;
    if (!reply.startsWith(QLatin1String("[OK]"))) {
        l.unlock();
        qInfo().noquote() << QStringLiteral("pembaVision recog failed!");
        return false;
    }
    return true;
}

bool KPembaVision::numberAt(const QString& text, int at, double& value, int* end)
{
    // \G ties the match to position `at`, so a number further on is not picked up. For " -1.5e2Y"
    // at 0 the value is -150 and end is 7, the index of Y. On failure value and end stay
    // untouched.
    static const QRegularExpression number(QStringLiteral("\\G *([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch m = number.match(text, at);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    const double v = m.captured(1).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    if (end)
        *end = m.capturedEnd(0);
    return true;
}

namespace {

void failed(char letter, const QString& reply)
{
    // The letter is filled in before the reply is appended, so a percent sign in the reply is not
    // taken for a placeholder.
    qInfo().noquote() << QStringLiteral("pResp %1 failed:[").arg(QLatin1Char(letter)) + reply + QStringLiteral("]");
}

// X and Y are offsets in millimetres: none can be larger than the stage's work range (a range
// without extent is not set and bounds nothing). A is an angle in degrees, at most a turn.
bool plausible(char letter, double v)
{
    const KDeviceConfig* d = KDeviceConfig::ins();
    double limit = 360;
    if (letter == 'X')
        limit = std::abs(d->cutRangeRight() - d->cutRangeLeft());
    else if (letter == 'Y')
        limit = std::abs(d->cutRangeTop() - d->cutRangeBottom());
    // The limit is the extent, not the edges: a range from -50 to 250 allows offsets from -300 to
    // 300.
    if (limit <= 0 || std::abs(v) <= limit)
        return true;
    qInfo().noquote() << QStringLiteral("外部视觉结果超出平台范围:%1 %2").arg(QLatin1Char(letter)).arg(v);
    return false;
}

// The number after `at`, when it is one and plausible for `letter`.
bool valueAt(const QString& text, int at, char letter, double& value, int* end = nullptr)
{
    double v = 0;
    if (!KPembaVision::numberAt(text, at, v, end) || !plausible(letter, v))
        return false;
    value = v;
    return true;
}

} // namespace

bool KPembaVision::parseResult(double& x, double& y, double& a, const QString& command)
{
    QString reply;
    if (!exchange(command.isEmpty() ? QStringLiteral("GR") : command, reply))
        return false;
    qInfo().noquote() << QStringLiteral("strResp:") + reply;
    double* outs[3] = {&x, &y, &a};
    const char letters[3] = {'X', 'Y', 'A'};
    for (int i = 0; i < 3; ++i) {
        // Each letter is searched from the start, so the order in the reply does not matter.
        // Outputs are written one by one: when Y fails, x has already changed, so the values count
        // only on true.
        const int at = reply.indexOf(QLatin1Char(letters[i]));
        double v = 0;
        if (at < 0 || !valueAt(reply, at + 1, letters[i], v)) {
            failed(letters[i], reply);
            return false;
        }
        *outs[i] = v;
    }
    return true;
}

bool KPembaVision::parseResultList(QList<double>& x, QList<double>& y, QList<double>& a, const QString& command)
{
    QString reply;
    if (!exchange(command.isEmpty() ? QStringLiteral("getResList") : command, reply))
        return false;
    x.clear();
    y.clear();
    a.clear();
    int from = 0;
    // Each search starts where the last number ended. "[OK]X1Y2A3X4Y5" gives one triple; the
    // second lacks its A, is logged and dropped, and the result is still true. A reply without any
    // X gives empty lists and true.
    for (;;) {
        const int ix = reply.indexOf(QLatin1Char('X'), from);
        double vx = 0;
        int end = 0;
        if (ix < 0 || !KPembaVision::numberAt(reply, ix + 1, vx, &end))
            break;
        if (!plausible('X', vx)) {
            failed('X', reply);
            break;
        }
        const int iy = reply.indexOf(QLatin1Char('Y'), end);
        double vy = 0;
        if (iy < 0 || !valueAt(reply, iy + 1, 'Y', vy, &end)) {
            failed('Y', reply);
            break;
        }
        const int ia = reply.indexOf(QLatin1Char('A'), end);
        double va = 0;
        if (ia < 0 || !valueAt(reply, ia + 1, 'A', va, &end)) {
            failed('A', reply);
            break;
        }
        // Appended only once all three values are good, which keeps the lists equally long.
        x << vx;
        y << vy;
        a << va;
        from = end;
    }
    return true;
}

bool KPembaVision::getLocatorRes(double& x, double& y, double& a)
{
    QString reply;
    if (!exchange(QStringLiteral("getLocatorRes"), reply))
        return false;
    double values[3] = {0, 0, 0};
    const char* keys[3] = {"X:", "Y:", "A:"};
    for (int i = 0; i < 3; ++i) {
        const int at = reply.indexOf(QLatin1String(keys[i]));
        if (at < 0 || !valueAt(reply, at + 2, keys[i][0], values[i]))
            return false;
    }
    // Unlike parseResult, the outputs change only when all three values were read.
    x = values[0];
    y = values[1];
    a = values[2];
    return true;
}

bool KPembaVision::startExternalCalibration()
{
    QString reply;
    // Only the "[OK]" matters here; the reply text is discarded.
    return exchange(QStringLiteral("SR"), reply);
}

bool KPembaVision::endExternalCalibration()
{
    QString reply;
    return exchange(QStringLiteral("ER"), reply);
}
