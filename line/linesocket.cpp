#include "line/linesocket.h"

#include "base/ovclock.h"

#include <QHostAddress>
#include <QHostInfo>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ov {
namespace {

constexpr qint64 kSliceMs = 10; // real time of one poll, so a driven or scaled clock is seen

QHostAddress resolve(const QString& host)
{
    QHostAddress a;
    if (a.setAddress(host))
        return a;
    const QHostInfo info = QHostInfo::fromName(host);
    return info.addresses().isEmpty() ? QHostAddress() : info.addresses().first();
}

int pollSlice(int fd, short events, const Deadline& d)
{
    const qint64 real = qBound<qint64>(0, Clock::ins().realMs(d.remainingMs()), kSliceMs);
    pollfd p{fd, events, 0};
    return poll(&p, 1, int(real));
}

} // namespace

bool isHostAddress(const QString& text)
{
    QHostAddress a;
    if (!a.setAddress(text))
        return false;
    return a.protocol() == QAbstractSocket::IPv6Protocol || text.count(QLatin1Char('.')) == 3;
}

LineSocket::~LineSocket() { close(); }

void LineSocket::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool LineSocket::connectTo(const QString& host, quint16 port, int timeoutMs, QString* error)
{
    close();
    const QHostAddress address = resolve(host);
    sockaddr_storage sa{};
    socklen_t len = 0;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* in = reinterpret_cast<sockaddr_in*>(&sa);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(address.toIPv4Address());
        len = sizeof(sockaddr_in);
    } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&sa);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR v6 = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, &v6, sizeof v6);
        len = sizeof(sockaddr_in6);
    } else {
        if (error)
            *error = QStringLiteral("Host not found");
        return false;
    }
    m_fd = socket(sa.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    int one = 1;
    setsockopt(m_fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int rc = ::connect(m_fd, reinterpret_cast<sockaddr*>(&sa), len);
    if (rc != 0 && errno != EINPROGRESS) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        close();
        return false;
    }
    const Deadline d(timeoutMs);
    while (rc != 0) {
        const int r = pollSlice(m_fd, POLLOUT, d);
        if (r > 0) {
            int err = 0;
            socklen_t l = sizeof err;
            getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &l);
            if (err != 0) {
                if (error)
                    *error = QString::fromLocal8Bit(std::strerror(err));
                close();
                return false;
            }
            rc = 0;
        } else if (d.expired()) {
            if (error)
                *error = QStringLiteral("Socket operation timed out");
            close();
            return false;
        }
    }
    return true;
}

bool LineSocket::isConnected()
{
    if (m_fd < 0)
        return false;
    char c;
    const ssize_t n = recv(m_fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)))
        return true;
    close();
    return false;
}

void LineSocket::discardPending()
{
    char buf[1024];
    while (m_fd >= 0 && recv(m_fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {}
}

bool LineSocket::writeAll(const QByteArray& bytes)
{
    qint64 done = 0;
    const Deadline d(5000);
    while (m_fd >= 0 && done < bytes.size()) {
        const ssize_t n = send(m_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR) && !d.expired()) {
            pollSlice(m_fd, POLLOUT, d);
        } else {
            close();
            return false;
        }
    }
    return m_fd >= 0;
}

LineSocket::Wait LineSocket::waitReadable(int timeoutMs)
{
    const Deadline d(timeoutMs);
    while (m_fd >= 0) {
        const int r = pollSlice(m_fd, POLLIN, d);
        if (r > 0)
            return isConnected() ? Wait::Data : Wait::Lost;
        if (r < 0 && errno != EINTR) {
            close();
            return Wait::Lost;
        }
        if (d.expired())
            return Wait::Timeout;
    }
    return Wait::Lost;
}

QByteArray LineSocket::readAvailable()
{
    QByteArray out;
    char buf[4096];
    while (m_fd >= 0) {
        const ssize_t n = recv(m_fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            out.append(buf, int(n));
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            close();
        break;
    }
    return out;
}

} // namespace ov
