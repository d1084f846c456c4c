#pragma once
// A barcode reader on 127.0.0.1: takes the text command "start" (no terminator) and answers
// with the next scripted reply (a code with CR LF, "NoRead"), silence or a close; records the
// requests with their arrival times.

#include "tests/peers/tcpserver.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace ov::peer {

struct ReaderAnswer {
    enum class Kind { Text, Silence, Close };
    Kind kind = Kind::Text;
    std::string text;
};

class ReaderPeer {
public:
    ReaderPeer() = default;
    ~ReaderPeer() { stop(); }
    bool start(int port = 0);
    void stop() { m_server.stop(); }
    int port() const { return m_server.port(); }
    int connectionCount() const { return m_server.connectionCount(); }

    // Answers in order; when none is left, "NoRead".
    void addAnswer(ReaderAnswer answer);
    void addText(const std::string& text) { addAnswer({ReaderAnswer::Kind::Text, text}); }

    std::vector<std::string> requests() const;
    // Milliseconds (steady clock) of each request's arrival.
    std::vector<long long> times() const;
    bool waitForRequests(size_t n, int timeoutMs) const;

private:
    void onData(int fd, std::string& pending);

    TcpServer m_server;
    mutable std::mutex m_mx;
    mutable std::condition_variable m_cv;
    std::deque<ReaderAnswer> m_answers;
    std::vector<std::string> m_requests;
    std::vector<long long> m_times;
};

} // namespace ov::peer
