/*
 * Searches the bytes of a connection for the command "start" and answers from a queue of scripted
 * answers, falling back to "NoRead" when the queue is empty. One mutex guards the queue and the
 * record, which connection threads write while a test reads or waits.
 */
#include "tests/peers/readerpeer.h"

namespace ov::peer {

bool ReaderPeer::start(int port)
{
    return m_server.start([this](int, int fd, std::string& p) { onData(fd, p); }, port);
}

void ReaderPeer::addAnswer(ReaderAnswer answer)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_answers.push_back(std::move(answer));
}

std::vector<std::string> ReaderPeer::requests() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_requests;
}

std::vector<long long> ReaderPeer::times() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_times;
}

bool ReaderPeer::waitForRequests(size_t n, int timeoutMs) const
{
    std::unique_lock<std::mutex> l(m_mx);
    return m_cv.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return m_requests.size() >= n; });
}

void ReaderPeer::onData(int fd, std::string& pending)
{
    static const std::string kStart = "start";
    // One read may hold several commands or part of one: "sta" stays in pending until "rt"
    // arrives.
    for (size_t at; (at = pending.find(kStart)) != std::string::npos;) {
        // Anything before the command is recorded as it came.
        if (at > 0) {
            std::lock_guard<std::mutex> g(m_mx);
            m_requests.push_back(pending.substr(0, at));
            // Stray bytes get the time 0, so that m_times and m_requests stay aligned index by
            // index.
            m_times.push_back(0);
        }
        pending.erase(0, at + kStart.size());
        ReaderAnswer a{ReaderAnswer::Kind::Text, "NoRead"};
        {
            std::lock_guard<std::mutex> g(m_mx);
            m_requests.push_back(kStart);
            m_times.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count());
            if (!m_answers.empty()) {
                a = m_answers.front();
                m_answers.pop_front();
            }
        }
        // Woken before the answer goes out, so waitForRequests can return while the reply is still
        // unsent.
        m_cv.notify_all();
        if (a.kind == ReaderAnswer::Kind::Close) {
            TcpServer::closeConnection(fd);
            return;
        }
        if (a.kind == ReaderAnswer::Kind::Text)
            TcpServer::sendAll(fd, a.text);
    }
}

} // namespace ov::peer
