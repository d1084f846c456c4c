#pragma once
// A line PLC speaking MEWTOCOL-COM over TCP on 127.0.0.1: station "01", data registers
// DT0-DT9999 read and written with RD and WD on the "D" area, both headers ("%" and "<"),
// scripted misbehaviour and a record of every request and reply.

#include "tests/peers/tcpserver.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace ov::peer {

struct PlcExchange {
    int connection = 0;
    std::string request;     // the frame with its CR
    std::string reply;       // what was sent back; empty for silence or a close
    bool overlapped = false; // arrived while another request was still unanswered
};

// One scripted reaction to the next requests whose frame equals (or starts with) match.
struct PlcScript {
    enum class Action {
        Error,      // answer "!" + code, memory unchanged
        Split,      // the normal answer in `segments` pieces, `gapMs` apart
        Silence,    // never answer
        CloseAfter, // process, then close the connection without answering
        Delay,      // answer after delayMs
        Duplicate,  // the answer, then after gapMs a late copy of it (logged as both)
        Reply,      // send `reply` verbatim
        Corrupt     // the answer with its character at `at` made `to`, its block check kept
    };
    std::string match;
    bool prefix = false;
    int times = 1; // -1 always
    Action action = Action::Error;
    std::string code = "41";
    int segments = 2;
    int gapMs = 5;
    int delayMs = 0;
    std::string reply;
    size_t at = 6; // the first data digit
    char to = '1';
};

class PlcPeer {
public:
    static constexpr int kWords = 10000;

    PlcPeer();
    ~PlcPeer();
    bool start(int port = 0);
    void stop();
    int port() const { return m_server.port(); }
    int connectionCount() const { return m_server.connectionCount(); }

    // Memory
    void setWord(int dt, uint16_t value);
    uint16_t word(int dt) const;

    // Every answer waits this long (widens overlap windows).
    void setReplyDelay(int ms) { m_delayMs = ms; }
    void addScript(PlcScript script);
    void clearScripts();

    // Record
    std::vector<PlcExchange> log() const;
    std::vector<std::string> requests() const;
    void clearLog();
    bool waitForRequests(size_t count, int timeoutMs) const;
    int overlaps() const;

    // The protocol, without the socket: the reply to one whole frame (with its CR); applies
    // writes to the memory.
    std::string answer(const std::string& frame);
    // The block check: exclusive OR of every character, two upper-case hex digits.
    static std::string blockCheck(const std::string& text);
    // A word as four hex characters, low byte first.
    static std::string wordText(uint16_t value);

private:
    void onData(int connection, int fd, std::string& pending);
    std::string error(char header, const std::string& code) const;

    TcpServer m_server;
    mutable std::mutex m_mx;
    mutable std::condition_variable m_cv;
    std::vector<uint16_t> m_words;
    std::vector<PlcScript> m_scripts;
    std::vector<PlcExchange> m_log;
    std::atomic<int> m_delayMs{0};
    int m_pending = 0;
    int m_overlaps = 0;
};

} // namespace ov::peer
