#pragma once
// A TCP client for line protocols that a caller drives from any thread: blocking calls over a
// plain socket, every wait bounded on the process clock. It takes no lock of its own; callers
// serialise their exchanges (one request on the wire at a time).

#include <QByteArray>
#include <QString>

namespace ov {

class BlockingLineClient {
public:
    enum class Read { Line, TimedOut, Lost };

    BlockingLineClient(const QString& host, quint16 port);
    ~BlockingLineClient();
    BlockingLineClient(const BlockingLineClient&) = delete;
    BlockingLineClient& operator=(const BlockingLineClient&) = delete;

    // The next connect goes there; an open connection stays as it is.
    void setEndpoint(const QString& host, quint16 port);
    QString host() const { return m_host; }
    quint16 port() const { return m_port; }

    // Keep-alive on, any IP protocol; false with `error` set when no connection came within `timeoutMs`.
    bool connectTo(qint64 timeoutMs, QString* error = nullptr);
    void disconnect();
    // Connected as far as the socket knows: a peer's close shows at the next read.
    bool isConnected() const { return m_fd >= 0; }
    // "ConnectedState" or "UnconnectedState", for log lines.
    QString stateText() const;

    // Reads and drops whatever is waiting.
    void dropPending();
    bool write(const QByteArray& bytes, QString* error = nullptr);
    // Waits, in `pollMs` steps, for one line ended by '\n' (kept in `line`). A lost connection
    // closes the socket; so does a time-out, so that a late reply cannot answer the next request.
    Read readLine(QByteArray& line, qint64 timeoutMs, qint64 pollMs = 10);

private:
    QString m_host;
    quint16 m_port;
    int m_fd = -1;
    QByteArray m_pending; // received after the last line
};

} // namespace ov
