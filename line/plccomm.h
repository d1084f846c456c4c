#pragma once
// The one request/reply channel to the line PLC (MEWTOCOL-COM over TCP). Every PLC frame of
// the process goes through its lock, held for the whole exchange, so at most one frame is
// outstanding and replies are never mixed up.

#include "line/linesocket.h"

#include <QMutex>
#include <QString>

#include <atomic>

class PlcComm {
public:
    static constexpr int kConnectMs = 5000;
    static constexpr int kReplyMs = 30000;
    static constexpr quint16 kDefaultPort = 9094;

    static PlcComm* ins();

    // The PLC's endpoint for the whole process (127.0.0.1 and 9094 unless set); false and
    // nothing changed for a host that is no address or a port 0.
    static bool setEndpoint(const QString& host, quint16 port);
    static QString host();
    static quint16 port();

    bool Connect();
    void Close();
    // One locked exchange: true when a reply up to its carriage return arrived (whatever it
    // says). A silent PLC fails the exchange after kReplyMs and the link is made anew.
    bool GetResponse(const QString& frame, QString& reply);
    // GetResponse, the reply copied NUL-terminated into buffer (cut to size - 1 bytes); the
    // buffer is left as it was on failure.
    bool SendCommand(const QString& frame, char* buffer, int size);
    bool connected() const { return m_connected; }
    // Empty for a good reply: "$" at index 3 (a normal response) and a block check that
    // matches (the exclusive OR of every character from the header up to it, two hex digits;
    // "**" in its place skips the check). Otherwise why the reply is not good, for the log.
    static QString replyFault(const QString& reply);

private:
    PlcComm() = default;
    bool connectLocked();

    ov::LineSocket m_socket;
    QMutex m_lock;
    std::atomic<bool> m_connected{false};
};
