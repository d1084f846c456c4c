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

bool PlcComm::connectLocked()
{
    if (!m_socket.connectTo(host(), port(), kConnectMs)) {
        qDebug().noquote() << QStringLiteral("open plc connection failed!");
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
        return false;
    }
    QByteArray got;
    for (;;) {
        const ov::LineSocket::Wait w = m_socket.waitReadable(kReplyMs);
        if (w == ov::LineSocket::Wait::Timeout) {
            // A PLC that never answers would hold the lock for ever: start afresh.
            m_socket.close();
            m_connected = false;
            qDebug().noquote() << QStringLiteral("[ERR][PlcComm::GetResponse]no reply!");
            return false;
        }
        got += m_socket.readAvailable();
        const int cr = got.indexOf('\r');
        if (cr >= 0) {
            reply = QString::fromUtf8(got.left(cr + 1));
            return true;
        }
        if (w == ov::LineSocket::Wait::Lost || !m_socket.isConnected()) {
            m_connected = false;
            qDebug().noquote() << QStringLiteral("[ERR][PlcComm::GetResponse]connection lost!");
            return false;
        }
    }
}

bool PlcComm::SendCommand(const QString& frame, char* buffer, int size)
{
    QString reply;
    if (!GetResponse(frame, reply))
        return false;
    if (buffer && size > 0) {
        const QByteArray bytes = reply.toUtf8();
        const int n = qMin(bytes.size(), size - 1);
        std::memcpy(buffer, bytes.constData(), size_t(n));
        buffer[n] = '\0';
    }
    return true;
}
