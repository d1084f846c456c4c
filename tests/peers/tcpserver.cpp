/*
 * Listens on the loopback address and gives each accepted connection a thread that gathers
 * received bytes and passes them to the handler. The accept loop and stop() share the lists of
 * sockets and threads, and shutdown depends on its order: accepting ends first, then the
 * connection threads, and the sockets close last.
 */
#include "tests/peers/tcpserver.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ov::peer {

TcpServer::~TcpServer() { stop(); }

bool TcpServer::start(Handler handler, int port)
{
    m_handler = std::move(handler);
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    if (m_listen < 0)
        return false;
    int one = 1;
    // Lets a fixed port be bound again while connections of an earlier run still linger in
    // TIME_WAIT.
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t len = sizeof a;
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(m_listen, 16) != 0
        || getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        close(m_listen);
        m_listen = -1;
        return false;
    }
    // For port 0 the system picks a free one, which getsockname has just filled in.
    m_port = ntohs(a.sin_port);
    m_stop = false;
    m_accept = std::thread([this] { acceptLoop(); });
    return true;
}

void TcpServer::stop()
{
    if (m_listen < 0)
        return;
    m_stop = true;
    // Once this thread is joined, no more sockets or threads are added, so the lists can be walked
    // below without the lock.
    if (m_accept.joinable())
        m_accept.join();
    {
        std::lock_guard<std::mutex> g(m_mx);
        for (int fd : m_fds)
            shutdown(fd, SHUT_RDWR);
    }
    for (auto& t : m_threads)
        if (t.joinable())
            t.join();
    m_threads.clear();
    // Closed after the joins, so a descriptor number cannot be reused while a connection thread
    // still holds it.
    for (int fd : m_fds)
        close(fd);
    m_fds.clear();
    close(m_listen);
    m_listen = -1;
}

bool TcpServer::sendAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; SIGPIPE would by
        // default end the process.
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// The descriptor stays in m_fds for stop() to close; the shutdown makes recv return 0, which ends
// serve().
void TcpServer::closeConnection(int fd) { shutdown(fd, SHUT_RDWR); }

void TcpServer::acceptLoop()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        // The 20 ms limit lets the loop notice m_stop when nobody connects.
        if (poll(&p, 1, 20) <= 0)
            continue;
        const int fd = accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        const int n = ++m_connections;
        std::lock_guard<std::mutex> g(m_mx);
        m_fds.push_back(fd);
        m_threads.emplace_back([this, n, fd] { serve(n, fd); });
    }
}

void TcpServer::serve(int connection, int fd)
{
    std::string pending;
    char buf[4096];
    while (!m_stop) {
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, 20);
        if (r < 0 && errno != EINTR)
            return;
        if (r <= 0)
            continue;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return;
        pending.append(buf, size_t(n));
        // The handler erases what it has used; the rest stays in front of the next bytes.
        m_handler(connection, fd, pending);
    }
}

} // namespace ov::peer
