/*
 * Sends one PLC command at a time over a shared TCP link and collects the reply up to its carriage
 * return. SendCommand goes through GetResponse, which reopens a dropped link itself, so a caller
 * needs no Connect first. An exchange succeeds whatever the PLC answered; replyFault, which
 * touches neither socket nor lock, judges the text afterwards. The endpoint has its own mutex,
 * apart from the exchange lock, so it can be read or changed while an exchange waits.
 */
#include "line/plccomm.h"

#include <QDebug>
#include <QHostAddress>
#include <QMutexLocker>

#include <cstring>

namespace {

struct Endpoint {
    QMutex lock;
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = PlcComm::kDefaultPort;
};

Endpoint& endpoint()
{
    static Endpoint e;
    return e;
}

} // namespace

PlcComm* PlcComm::ins()
{
    static PlcComm instance;
    return &instance;
}

// A link that is already open stays on the old endpoint; the new one takes effect at the next
// connectLocked.
bool PlcComm::setEndpoint(const QString& host, quint16 port)
{
    if (!ov::isHostAddress(host) || port == 0)
        return false;
    QMutexLocker l(&endpoint().lock);
    endpoint().host = host;
    endpoint().port = port;
    return true;
}

QString PlcComm::host()
{
    QMutexLocker l(&endpoint().lock);
    return endpoint().host;
}

quint16 PlcComm::port()
{
    QMutexLocker l(&endpoint().lock);
    return endpoint().port;
}

// The caller holds m_lock. The mutex is not recursive, so calling Connect from GetResponse instead
// would deadlock.
bool PlcComm::connectLocked()
{
    QString error;
    if (!m_socket.connectTo(host(), port(), kConnectMs, &error)) {
        qDebug().noquote() << QStringLiteral("open plc connection failed!");
        qWarning().noquote() << QStringLiteral("PLC 连接失败 (%1:%2): %3").arg(host()).arg(port()).arg(error);
        return false;
    }
    m_connected = true;
    return true;
}

bool PlcComm::Connect()
{
    QMutexLocker l(&m_lock);
    return connectLocked();
}

void PlcComm::Close()
{
    QMutexLocker l(&m_lock);
    m_socket.close();
    m_connected = false;
    qDebug().noquote() << QStringLiteral("plc connection is closed!");
    qInfo().noquote() << QStringLiteral("PLC 连接异常!");
}

bool PlcComm::GetResponse(const QString& frame, QString& reply)
{
    QMutexLocker l(&m_lock);
    if (!m_socket.isConnected()) {
        m_socket.close();
        m_connected = false;
        qDebug().noquote() << QStringLiteral("plc connection is closed!");
        qInfo().noquote() << QStringLiteral("PLC 连接异常!");
        if (!connectLocked()) {
            qDebug().noquote() << QStringLiteral("[ERR][PlcComm::GetResponse]reconnect failed!");
            return false;
        }
    }
    // A late reply of an earlier exchange is thrown away here.
    m_socket.discardPending();
    if (!m_socket.writeAll(frame.toUtf8())) {
        m_connected = false;
        qDebug().noquote() << QStringLiteral("[ERR][PlcComm::GetResponse]connection lost!");
        qWarning().noquote() << QStringLiteral("PLC 连接中断, 命令未能发出: %1").arg(frame.trimmed());
        return false;
    }
    QByteArray got;
    for (;;) {
        // The kReplyMs wait starts again after each chunk, so a reply that trickles in may take
        // longer than that in total.
        const ov::LineSocket::Wait w = m_socket.waitReadable(kReplyMs);
        if (w == ov::LineSocket::Wait::Timeout) {
            // A PLC that never answers would hold the lock for ever: start afresh.
            m_socket.close();
            m_connected = false;
            if (got.isEmpty()) {
                qDebug().noquote() << QStringLiteral("[ERR][PlcComm::GetResponse]no reply!");
                qWarning().noquote() << QStringLiteral("PLC 无回复 (%1 ms): %2").arg(kReplyMs).arg(frame.trimmed());
            } else {
                qWarning().noquote() << QStringLiteral("PLC 回复缺少结束符(CR): %1 (命令: %2)")
                                            .arg(QString::fromUtf8(got), frame.trimmed());
            }
            return false;
        }
        // Read before looking at Lost: a peer may answer and close at once, and those last bytes
        // can still complete the reply.
        got += m_socket.readAvailable();
        const int cr = got.indexOf('\r');
        if (cr >= 0) {
            // The carriage return stays in the reply; bytes after it are dropped with got.
            reply = QString::fromUtf8(got.left(cr + 1));
            return true;
        }
        if (w == ov::LineSocket::Wait::Lost || !m_socket.isConnected()) {
            m_connected = false;
            qDebug().noquote() << QStringLiteral("[ERR][PlcComm::GetResponse]connection lost!");
            qWarning().noquote() << QStringLiteral("PLC 连接中断, 等待回复时断开: %1").arg(frame.trimmed());
            return false;
        }
    }
}

QString PlcComm::replyFault(const QString& reply)
{
    QString text = reply;
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    // For "%01!6102" index 3 is "!" and the two characters from index 4 give the code 61.
    if (text.size() > 3 && text.at(3) == QLatin1Char('!'))
        return QStringLiteral("PLC 返回错误响应, 错误代码 %1: %2").arg(text.mid(4, 2), text);
    // Header, station, "$", the command code and the check: eight characters at least.
    if (text.size() < 8 || text.at(3) != QLatin1Char('$'))
        return QStringLiteral("PLC 回复格式错误: %1").arg(text);
    const QString check = text.right(2);
    if (check == QLatin1String("**"))
        return QString();
    // For "%01$WC14" the exclusive OR of "%01$WC" is 0x14, which matches the last two characters.
    const QByteArray checked = text.left(text.size() - 2).toLatin1();
    unsigned x = 0;
    for (const char c : checked)
        x ^= unsigned(static_cast<unsigned char>(c));
    const QString want = QString::asprintf("%02X", x & 0xFF);
    if (check.compare(want, Qt::CaseInsensitive) != 0)
        return QStringLiteral("PLC 回复校验码(BCC)错误, 应为 %1, 收到 %2: %3").arg(want, check, text);
    return QString();
}

bool PlcComm::SendCommand(const QString& frame, char* buffer, int size)
{
    QString reply;
    if (!GetResponse(frame, reply))
        return false;
    if (buffer && size > 0) {
        const QByteArray bytes = reply.toUtf8();
        // size includes the terminator: with size 8 and a 10-byte reply, 7 bytes are copied and
        // buffer[7] is the NUL.
        const int n = qMin(bytes.size(), size - 1);
        std::memcpy(buffer, bytes.constData(), size_t(n));
        buffer[n] = '\0';
    }
    return true;
}
