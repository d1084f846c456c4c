#pragma once
// A blocking TCP client for the line devices (PLC, barcode reader), usable from whichever
// thread holds its owner's lock: no event loop, every wait bounded by the process clock.

#include <QByteArray>
#include <QString>

namespace ov {

// True for a full IPv4 address ("10.0.0.2") or an IPv6 address; short forms are refused.
bool isHostAddress(const QString& text);

class LineSocket {
public:
    enum class Wait { Data, Timeout, Lost };

    LineSocket() = default;
    ~LineSocket();
    LineSocket(const LineSocket&) = delete;
    LineSocket& operator=(const LineSocket&) = delete;

    // Connects within timeoutMs (clock time); error gets the reason on failure.
    bool connectTo(const QString& host, quint16 port, int timeoutMs, QString* error = nullptr);
    void close();
    // Open and not closed by the other side (pending bytes do not count as closed).
    bool isConnected();
    // Reads and drops whatever has arrived already.
    void discardPending();
    bool writeAll(const QByteArray& bytes);
    // Waits up to timeoutMs (clock time) for bytes or the end of the connection.
    Wait waitReadable(int timeoutMs);
    // The bytes there now; an empty result with the connection closed by the other side
    // closes this end too.
    QByteArray readAvailable();

private:
    int m_fd = -1;
};

} // namespace ov
