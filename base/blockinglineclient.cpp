/*
 * Talks to a line-based TCP peer through blocking calls. connectTo() tries the addresses of the
 * host in turn, write() sends a whole request, and readLine() gathers received bytes in m_pending
 * and hands out one line at a time. Socket and buffer belong together: disconnect() resets both,
 * and failed sends and reads go through it, so bytes of an old connection cannot mix with a new
 * one. dropPending() before a request discards leftovers that would otherwise be read as its
 * answer.
 */
#include "base/blockinglineclient.h"

#include "base/ovclock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ov {

namespace {

QString errnoText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// A non-blocking connect, waited for with poll.
int connectOne(const addrinfo* ai, qint64 timeoutMs, int& error)
{
    const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    // Kept so that the socket can go back to blocking mode once connected. write() relies on that,
    // as it takes EAGAIN for a lost connection.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0 && errno != EINPROGRESS) {
        error = errno;
        ::close(fd);
        return -1;
    }
    const Deadline deadline(timeoutMs);
    for (;;) {
        pollfd p{fd, POLLOUT, 0};
        // Waits in slices of at most 10 ms and checks the deadline after each one.
        const int n = ::poll(&p, 1, int(Clock::ins().realMs(std::min<qint64>(deadline.remainingMs(), 10))));
        if (n > 0) {
            // A refused connect also makes the socket ready, so only SO_ERROR tells success from
            // failure.
            int soError = 0;
            socklen_t len = sizeof soError;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
            if (soError != 0) {
                error = soError;
                ::close(fd);
                return -1;
            }
            ::fcntl(fd, F_SETFL, flags);
            return fd;
        }
        // A signal only cuts the wait short; the loop goes on to the deadline check.
        if (n < 0 && errno != EINTR) {
            error = errno;
            ::close(fd);
            return -1;
        }
        if (deadline.expired()) {
            error = ETIMEDOUT;
            ::close(fd);
            return -1;
        }
    }
}

} // namespace

BlockingLineClient::BlockingLineClient(const QString& host, quint16 port) : m_host(host), m_port(port) {}

BlockingLineClient::~BlockingLineClient() { disconnect(); }

void BlockingLineClient::setEndpoint(const QString& host, quint16 port)
{
    m_host = host;
    m_port = port;
}

bool BlockingLineClient::connectTo(qint64 timeoutMs, QString* error)
{
    disconnect();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const QByteArray service = QByteArray::number(m_port);
    const int rc = ::getaddrinfo(m_host.toUtf8().constData(), service.constData(), &hints, &list);
    if (rc != 0) {
        if (error)
            *error = QString::fromLocal8Bit(::gai_strerror(rc));
        return false;
    }
    int code = 0;
    // Each address gets the full time: two silent ones at 1000 ms take about 2000 ms. The error
    // reported is that of the last address tried.
    for (const addrinfo* ai = list; ai && m_fd < 0; ai = ai->ai_next)
        m_fd = connectOne(ai, timeoutMs, code);
    ::freeaddrinfo(list);
    if (m_fd < 0 && error)
        *error = errnoText(code);
    return m_fd >= 0;
}

void BlockingLineClient::disconnect()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_pending.clear();
}

QString BlockingLineClient::stateText() const
{
    return isConnected() ? QStringLiteral("ConnectedState") : QStringLiteral("UnconnectedState");
}

void BlockingLineClient::dropPending()
{
    m_pending.clear();
    if (m_fd < 0)
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            continue;
        // Zero means that the peer has closed. EAGAIN only means that nothing more is waiting, and
        // the connection stays up.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            disconnect();
        return;
    }
}

bool BlockingLineClient::write(const QByteArray& bytes, QString* error)
{
    qint64 done = 0;
    while (m_fd >= 0 && done < bytes.size()) {
        // send() may accept only part: with 60 of 100 bytes taken, the next turn sends 40 from
        // offset 60. MSG_NOSIGNAL turns a closed peer into an error return, where SIGPIPE could
        // end the process.
        const ssize_t n = ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The text is taken before disconnect(), whose close() may change errno.
            if (error)
                *error = errnoText(errno);
            disconnect();
            return false;
        }
        done += n;
    }
    return m_fd >= 0;
}

BlockingLineClient::Read BlockingLineClient::readLine(QByteArray& line, qint64 timeoutMs, qint64 pollMs)
{
    const Deadline deadline(timeoutMs);
    for (;;) {
        // The buffer is searched before the socket is read, because one receive can bring several
        // lines. From "A\nB\nC" this call returns "A\n", the next one "B\n", and "C" waits for its
        // line end.
        const int end = m_pending.indexOf('\n');
        if (end >= 0) {
            line = m_pending.left(end + 1);
            m_pending.remove(0, end + 1);
            return Read::Line;
        }
        if (m_fd < 0)
            return Read::Lost;
        char buffer[4096];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            m_pending.append(buffer, int(n));
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            disconnect();
            return Read::Lost;
        }
        // Tested only after a read found nothing, so a time-out of 0 still returns a line that has
        // already arrived.
        if (deadline.expired()) {
            disconnect();
            return Read::TimedOut;
        }
        // The remaining time is raised to at least 1 ms before the step is chosen. The result of
        // poll() is not needed, since the next recv() shows data, a close or an error.
        pollfd p{m_fd, POLLIN, 0};
        ::poll(&p, 1, int(Clock::ins().realMs(std::min(pollMs, std::max<qint64>(deadline.remainingMs(), 1)))));
    }
}

} // namespace ov
