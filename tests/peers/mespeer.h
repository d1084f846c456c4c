#pragma once
// The MES agent on 127.0.0.1: HTTP/1.1 with "POST /v2/logs" and "GET /v2/process_control",
// scripted answers, and a record of every request (method, path, decoded query, headers,
// body).

#include "tests/peers/tcpserver.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ov::peer {

struct MesRequest {
    std::string method;
    std::string path;
    std::string rawQuery;
    std::vector<std::pair<std::string, std::string>> query; // decoded, in order
    std::map<std::string, std::string> headers;             // names in lower case
    std::string body;
};

struct MesAnswer {
    int status = 200;
    std::string body = "{}";
    int delayMs = 0;
    bool silence = false; // keep the connection, never answer
};

class MesPeer {
public:
    MesPeer() = default;
    ~MesPeer() { stop(); }
    bool start(int port = 0);
    void stop() { m_server.stop(); }
    int port() const { return m_server.port(); }

    // Answers in order; when none is left, 200 with "{}".
    void addAnswer(MesAnswer answer);
    // Answers computed from the request, used when no queued answer is left.
    void setResponder(std::function<MesAnswer(const MesRequest&)> responder);
    std::vector<MesRequest> requests() const;
    bool waitForRequests(size_t n, int timeoutMs) const;

    // "%41+b" -> "A b"
    static std::string decode(const std::string& s);

private:
    void onData(int fd, std::string& pending);

    TcpServer m_server;
    mutable std::mutex m_mx;
    mutable std::condition_variable m_cv;
    std::deque<MesAnswer> m_answers;
    std::vector<MesRequest> m_requests;
    std::function<MesAnswer(const MesRequest&)> m_responder;
};

} // namespace ov::peer
