/*
 * A background thread polls a loopback listener and at most one client, treats each received chunk
 * as a request, looks it up in the scripts and sends the chosen answer. Test threads add scripts,
 * push bytes and read the recorded requests while it runs, so m_client, m_scripts and m_requests
 * are shared under m_mutex. The lookup happens once, on arrival, so a script has to be added
 * before its request is sent.
 */
#include "tests/peers/visionpeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ov::peer {

VisionPeer::VisionPeer()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname then reads back the number that port()
    // reports.
    addr.sin_port = 0;
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_listen, 4);
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // Started last, because run() polls m_listen at once.
    m_thread = std::thread([this] { run(); });
}

VisionPeer::~VisionPeer()
{
    m_stop = true;
    // Joined before the closes, so the thread no longer uses the descriptors, and before the lock,
    // because run() takes m_mutex itself and a join under it could deadlock.
    m_thread.join();
    std::lock_guard<std::mutex> l(m_mutex);
    if (m_client >= 0)
        ::close(m_client);
    ::close(m_listen);
}

void VisionPeer::script(const VisionScript& s)
{
    std::lock_guard<std::mutex> l(m_mutex);
    m_scripts.push_back(s);
}

void VisionPeer::reply(const std::string& match, const std::string& reply, bool prefix)
{
    VisionScript s;
    s.match = match;
    s.prefix = prefix;
    s.reply = reply;
    script(s);
}

void VisionPeer::push(const std::string& bytes)
{
    std::lock_guard<std::mutex> l(m_mutex);
    // Without a client the bytes are dropped, not queued. MSG_NOSIGNAL keeps a client that hung up
    // from ending the process with SIGPIPE.
    if (m_client >= 0)
        ::send(m_client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

std::vector<std::string> VisionPeer::requests() const
{
    std::lock_guard<std::mutex> l(m_mutex);
    return m_requests;
}

bool VisionPeer::waitConnections(int n) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The count never falls, so a reconnect is awaited with n = 2 even after the first client has
    // gone.
    while (m_connections.load() < n) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void VisionPeer::run()
{
    while (!m_stop) {
        int client = -1;
        {
            std::lock_guard<std::mutex> l(m_mutex);
            // Copied so that poll waits without the mutex and push() or script() are not held up.
            client = m_client;
        }
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {client, POLLIN, 0}};
        if (::poll(fds, client >= 0 ? 2 : 1, 10) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                std::lock_guard<std::mutex> l(m_mutex);
                // One client at a time: a new connection replaces the old one.
                if (m_client >= 0)
                    ::close(m_client);
                m_client = fd;
                ++m_connections;
            }
            // `client` may just have been closed and replaced, so its poll result is dropped and
            // the next pass starts from the new descriptor.
            continue;
        }
        if (client >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buffer[4096];
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                std::lock_guard<std::mutex> l(m_mutex);
                if (m_client == client) {
                    ::close(m_client);
                    m_client = -1;
                }
                continue;
            }
            answer(client, std::string(buffer, size_t(n)));
        }
    }
}

void VisionPeer::answer(int fd, const std::string& request)
{
    VisionScript chosen;
    bool found = false;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_requests.push_back(request);
        for (auto it = m_scripts.rbegin(); it != m_scripts.rend(); ++it) {
            const bool hit = it->prefix ? request.compare(0, it->match.size(), it->match) == 0 : request == it->match;
            // A used-up script (times 0) is passed over and an older match shows through: a script
            // with times 1 answers once, then the one before it takes over. -1 is never counted
            // down.
            if (!hit || it->times == 0)
                continue;
            if (it->times > 0)
                --it->times;
            // A copy, so the delay and the sends run without the lock while script() may grow the
            // vector.
            chosen = *it;
            found = true;
            break;
        }
    }
    if (!found) {
        chosen.reply = "[NG]";
    }
    const std::string text = chosen.reply + (chosen.raw ? "" : "\n");
    // Split spends its delay between the two halves instead of before them.
    if (chosen.delayMs > 0 && chosen.action != VisionScript::Action::Split)
        std::this_thread::sleep_for(std::chrono::milliseconds(chosen.delayMs));
    switch (chosen.action) {
    case VisionScript::Action::Reply: ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); break;
    case VisionScript::Action::Split: {
        // The line feed counts too: "[OK]\n" has 5 bytes and goes out as "[O" and "K]\n".
        const size_t half = text.size() / 2;
        ::send(fd, text.data(), half, MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(chosen.delayMs));
        ::send(fd, text.data() + half, text.size() - half, MSG_NOSIGNAL);
        break;
    }
    case VisionScript::Action::Silence: break;
    case VisionScript::Action::Close: {
        std::lock_guard<std::mutex> l(m_mutex);
        if (m_client == fd) {
            ::close(m_client);
            m_client = -1;
        }
        break;
    }
    }
}

} // namespace ov::peer
