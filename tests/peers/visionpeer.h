#pragma once
// The external vision program on 127.0.0.1: it takes the bytes that arrive as one request (the
// protocol has no terminator), records every request, and answers from a script per command or
// prefix; unknown commands get "[NG]".

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ov::peer {

struct VisionScript {
    enum class Action {
        Reply,   // the reply line (a line feed is added unless raw)
        Split,   // the reply in two writes, `delayMs` apart
        Silence, // no answer
        Close    // close the connection instead of answering
    };
    std::string match;
    bool prefix = false;
    int times = -1; // -1: always
    Action action = Action::Reply;
    std::string reply;
    bool raw = false;
    int delayMs = 0; // before the answer (a late reply when beyond the client's time-out)
};

class VisionPeer {
public:
    VisionPeer();
    ~VisionPeer();
    VisionPeer(const VisionPeer&) = delete;
    VisionPeer& operator=(const VisionPeer&) = delete;

    int port() const { return m_port; }
    // Later scripts take precedence over earlier ones.
    void script(const VisionScript& s);
    void reply(const std::string& match, const std::string& reply, bool prefix = false);
    // Bytes written to the connected client now, unasked.
    void push(const std::string& bytes);
    std::vector<std::string> requests() const;
    int connections() const { return m_connections.load(); }
    // Waits (up to 2 s) until `n` connections were accepted.
    bool waitConnections(int n) const;

private:
    void run();
    void answer(int fd, const std::string& request);

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::vector<VisionScript> m_scripts;
    std::vector<std::string> m_requests;
    int m_client = -1;
    std::thread m_thread;
};

} // namespace ov::peer
