/*
 * Answers HTTP requests with what the test has prepared. The server passes received text to
 * onData(), which takes complete requests off the front of the buffer, records each and picks its
 * answer: the oldest queued one, else the responder's, else the default. Records and answers are
 * shared with the test under m_mx, and m_cv wakes waitForRequests(). An answer has to be queued
 * before its request is complete, because the choice is made at that moment.
 */
#include "tests/peers/mespeer.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace ov::peer {
namespace {

// HTTP header names ignore case; storing them in one case lets onData() find "content-length"
// however the client wrote it.
std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
        --b;
    return s.substr(a, b - a);
}

const char* reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

bool MesPeer::start(int port)
{
    return m_server.start([this](int, int fd, std::string& p) { onData(fd, p); }, port);
}

void MesPeer::addAnswer(MesAnswer answer)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_answers.push_back(std::move(answer));
}

void MesPeer::setResponder(std::function<MesAnswer(const MesRequest&)> responder)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_responder = std::move(responder);
}

std::vector<MesRequest> MesPeer::requests() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_requests;
}

bool MesPeer::waitForRequests(size_t n, int timeoutMs) const
{
    std::unique_lock<std::mutex> l(m_mx);
    return m_cv.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return m_requests.size() >= n; });
}

// A '%' without two hexadecimal digits behind it is kept, so "50%" stays as it is. The output is
// not scanned again: "%2B" gives "+", not a space.
std::string MesPeer::decode(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1]))
                   && std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += char(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

void MesPeer::onData(int fd, std::string& pending)
{
    for (;;) {
        const size_t headEnd = pending.find("\r\n\r\n");
        if (headEnd == std::string::npos)
            return;
        MesRequest req;
        const std::string head = pending.substr(0, headEnd);
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t sp1 = requestLine.find(' ');
        const size_t sp2 = requestLine.find(' ', sp1 + 1);
        req.method = requestLine.substr(0, sp1);
        const std::string target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        const size_t q = target.find('?');
        req.path = target.substr(0, q);
        if (q != std::string::npos) {
            req.rawQuery = target.substr(q + 1);
            size_t at = 0;
            // Splitting comes before decoding, so an encoded '&' or '=' stays inside its name or
            // value. "a=1&&b" gives a with "1" and b with an empty value; the empty item between
            // them is skipped.
            while (at <= req.rawQuery.size()) {
                size_t amp = req.rawQuery.find('&', at);
                if (amp == std::string::npos)
                    amp = req.rawQuery.size();
                const std::string item = req.rawQuery.substr(at, amp - at);
                const size_t eq = item.find('=');
                if (!item.empty())
                    req.query.emplace_back(decode(item.substr(0, eq)),
                                           eq == std::string::npos ? std::string() : decode(item.substr(eq + 1)));
                at = amp + 1;
            }
        }
        // lineEnd stands on the line break before the next header and is npos when the request
        // line stands alone. Only the first colon splits, so a value may contain more of them; a
        // repeated name keeps its last value.
        while (lineEnd != std::string::npos && lineEnd < head.size()) {
            const size_t next = head.find("\r\n", lineEnd + 2);
            const std::string line =
                head.substr(lineEnd + 2, (next == std::string::npos ? head.size() : next) - lineEnd - 2);
            const size_t colon = line.find(':');
            if (colon != std::string::npos)
                req.headers[lower(line.substr(0, colon))] = trim(line.substr(colon + 1));
            lineEnd = next;
        }
        const size_t length =
            req.headers.count("content-length") ? size_t(std::atol(req.headers["content-length"].c_str())) : 0;
        // Nothing has been recorded or erased at this point, so the next call parses the same head
        // again with more of the body behind it.
        if (pending.size() < headEnd + 4 + length)
            return; // the body is still on its way
        req.body = pending.substr(headEnd + 4, length);
        pending.erase(0, headEnd + 4 + length);
        MesAnswer a;
        {
            std::lock_guard<std::mutex> g(m_mx);
            m_requests.push_back(req);
            if (!m_answers.empty()) {
                a = m_answers.front();
                m_answers.pop_front();
            } else if (m_responder) {
                // Runs with m_mx held, so a responder must not call this peer's locking methods,
                // such as requests() or addAnswer(); the mutex is not recursive.
                a = m_responder(req);
            }
        }
        // Waiters wake before the reply goes out: a return from waitForRequests() does not mean
        // the client has its answer.
        m_cv.notify_all();
        // A silenced request is still recorded and uses up its queued answer; requests behind it
        // in the buffer are served as usual.
        if (a.silence)
            continue;
        // Sleeps without the lock, so the test can read the records meanwhile, but later requests
        // in this buffer wait.
        if (a.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
        const std::string reply = "HTTP/1.1 " + std::to_string(a.status) + " " + reason(a.status)
            + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(a.body.size()) + "\r\n\r\n"
            + a.body;
        TcpServer::sendAll(fd, reply);
    }
}

} // namespace ov::peer
