// Bytes to and from a card: TCP with NPV1/NPV2 framing and repair, or a serial port.
#include "cardlink/linkcore.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace cardlink {

long long steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

constexpr int kMaxStaleFrames = 3;
// Repairs within one NPV2 receive: the resend after a repair may meet the next fault.
constexpr int kMaxRepairs = 3;

void closeFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Waits for fd to become readable; 1 ready, 0 time-out, -1 error.
int waitReadable(int fd, long long deadline)
{
    for (;;) {
        const long long left = deadline - steadyMs();
        if (left <= 0)
            return 0;
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, int(std::min<long long>(left, 1000000)));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r > 0)
            return 1;
    }
}

// Reads from the slot's stream, first what is left over from the last read.
// Text mode ends after a NUL (bytes past it stay in sl.rx); Raw mode is one receive.
// Returns the count; 0 when the peer closed (TCP) or nothing came in time (serial);
// -1 on error or, for TCP, a time-out with nothing received (errno set).
int streamRead(Slot& sl, int fd, bool tcp, char* buf, int size, ReadMode mode, int timeoutMs)
{
    int have = 0;
    if (!sl.rx.empty()) {
        const int take = std::min<int>(int(sl.rx.size()), size);
        const auto nul = std::find(sl.rx.begin(), sl.rx.begin() + take, '\0');
        const int n = nul != sl.rx.begin() + take ? int(nul - sl.rx.begin()) + 1 : take;
        std::memcpy(buf, sl.rx.data(), size_t(n));
        sl.rx.erase(sl.rx.begin(), sl.rx.begin() + n);
        have = n;
        if (mode == ReadMode::Raw || buf[n - 1] == '\0' || have == size)
            return have;
    }
    if (fd < 0) {
        errno = ENOTCONN;
        return have > 0 ? have : -1;
    }
    const long long deadline = steadyMs() + timeoutMs;
    // The socket's own time-out bounds the first receive: no wait for readiness before it.
    bool direct = tcp && timeoutMs > 0 && timeoutMs == sl.sockTimeoutMs;
    while (have < size) {
        const int w = direct ? 1 : waitReadable(fd, deadline);
        direct = false;
        if (w <= 0) {
            if (have > 0 || !tcp)
                return have;
            errno = w == 0 ? ETIMEDOUT : errno;
            return -1;
        }
        char* dst = buf + have;
        const ssize_t n = tcp ? recv(fd, dst, size_t(size - have), 0) : read(fd, dst, size_t(size - have));
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return have > 0 ? have : -1;
        }
        if (n == 0)
            return have; // closed
        if (mode == ReadMode::Raw)
            return have + int(n);
        const char* nul = static_cast<const char*>(std::memchr(dst, 0, size_t(n)));
        if (nul) {
            const int used = int(nul - dst) + 1;
            sl.rx.insert(sl.rx.end(), dst + used, dst + n);
            return have + used;
        }
        have += int(n);
    }
    return have;
}

int sendAll(int fd, const char* data, int length)
{
    if (fd < 0) {
        errno = ENOTCONN;
        return -1;
    }
    int sent = 0;
    while (sent < length) {
        const ssize_t n = send(fd, data + sent, size_t(length - sent), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return sent > 0 ? sent : -1;
        }
        sent += int(n);
    }
    return sent;
}

bool frameHeaderOk(const char* f, int n) { return n >= 3 && f[0] == '%' && f[1] >= '0' && f[1] <= '9' && f[2] == '%'; }

bool getNpv(int s);

int netConnect(int s, int timeoutSeconds)
{
    Slot& sl = slot(s);
    closeFd(sl.sock);
    sl.rx.clear();
    sl.reconnectFirst = false;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        const int err = errno;
        pfLog(Error, "pf_net_connect", "Create Socket Failed::%s\n", sysError(err).c_str());
        return -1;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(sl.port & 0xffff));
    inet_pton(AF_INET, sl.ip, &addr.sin_addr);

    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    bool ok = true;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno != EINPROGRESS) {
            pfLog(Error, "pf_net_connect", "Connect Error::%d\n", errno);
            ok = false;
        } else {
            pollfd p{fd, POLLOUT, 0};
            int r;
            do {
                r = poll(&p, 1, timeoutSeconds * 1000);
            } while (r < 0 && errno == EINTR);
            if (r <= 0) {
                pfLog(Error, "pf_net_connect", "Connect Timeout!\n");
                ok = false;
            } else {
                int err = 0;
                socklen_t len = sizeof err;
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                if (err != 0) {
                    pfLog(Error, "pf_net_connect", "Connect Error::%d\n", err);
                    ok = false;
                }
            }
        }
    }
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!ok) {
        close(fd);
        return -1;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A card that stops reading must not hold the sender (and the lock) for ever.
    const int ms = recvTimeoutMs();
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sl.sockTimeoutMs = setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0 ? ms : 0;
    sl.sock = fd;
    sl.unclaimedPossible = false;
    if (!getNpv(s)) {
        closeFd(sl.sock);
        return -1;
    }
    sl.down = false;
    return 0;
}

bool reconnect(int s)
{
    Slot& sl = slot(s);
    // A card held down after a failed cycle gets one try: each try may cost a time-out.
    const int tries = sl.down ? 1 : 9;
    pfLog(Info, "pf_net_reconnect", "Reconnect to mcc...\n");
    for (int i = 1; i <= tries; ++i) {
        pfLog(Info, "pf_net_reconnect", "try [%d]...\n", i);
        if (netConnect(s, 1) == 0) {
            pfLog(Warning, "pf_net_reconnect", "[Reconnect OK]\n");
            return true;
        }
    }
    pfLog(Error, "pf_net_reconnect", "[Reconnect Error]\n");
    sl.down = true;
    sl.downAt = steadyMs();
    sl.downLogged = false;
    return false;
}

int netRecv(int s, char* buf, int size, ReadMode mode)
{
    Slot& sl = slot(s);
    const int n = streamRead(sl, sl.sock, true, buf, size, mode, recvTimeoutMs());
    // Anything but one whole reply may leave bytes that come in later.
    if (n <= 0 || mode == ReadMode::Raw || buf[n - 1] != '\0' || !sl.rx.empty())
        sl.unclaimedPossible = true;
    if (n < 0) {
        const int err = errno;
        pfLog(Error, "pf_net_recv", "Recv failed::%s\n", sysError(err).c_str());
        return -1;
    }
    if (n == 0) {
        // The card closed the link; the next request reconnects first.
        sl.reconnectFirst = true;
        pfLog(Warning, "pf_net_recv", "Connection closed by mcc\n");
        return 0;
    }
    if (logOn(Detail))
        pfLog(Detail, "pf_net_recv", "Recv data ok:[%d]-[%s]\n", n, printable(buf, n).c_str());
    return n;
}

} // namespace

// Whatever is waiting on the link answers nothing (NPV1 before a request, a frame without
// header, the rest of a cut upload chunk); it goes so the next reply starts clean.
void discardInput(int s)
{
    Slot& sl = slot(s);
    if (!isTcp(s)) {
        if (sl.com >= 0)
            tcflush(sl.com, TCIFLUSH);
        sl.rx.clear();
        return;
    }
    std::vector<char> stale;
    stale.swap(sl.rx);
    if (sl.sock >= 0) {
        char tmp[kFrameMax];
        for (;;) {
            const ssize_t n = recv(sl.sock, tmp, sizeof tmp, MSG_DONTWAIT);
            if (n > 0) {
                stale.insert(stale.end(), tmp, tmp + n);
                continue;
            }
            if (n == 0)
                sl.reconnectFirst = true;
            break;
        }
    }
    if (!stale.empty())
        pfLog(Warning, "pf_net_send", "Drop unclaimed data:[%d]-[%s]\n", int(stale.size()),
              printable(stale.data(), int(stale.size())).c_str());
}

bool linkHeldDown(int s, const char* function)
{
    Slot& sl = slot(s);
    if (!isTcp(s) || !sl.down)
        return false;
    const int timeout = recvTimeoutMs();
    const long long since = steadyMs() - sl.downAt;
    if (since >= timeout)
        return false; // this exchange tries the reconnect again
    if (!sl.downLogged) {
        sl.downLogged = true;
        pfLog(Critical, function, "[-4]the link of slot [%d] is down, next reconnect in [%d] ms\n", s,
              int(timeout - since));
    }
    return true;
}

namespace {

int netSend(int s, const char* data, int length)
{
    Slot& sl = slot(s);
    if (sl.sock < 0 || sl.reconnectFirst) {
        if (!reconnect(s))
            return -1;
    }
    int n = sendAll(sl.sock, data, length);
    if (n < 0) {
        const int err = errno;
        pfLog(Error, "pf_net_send", "Send error::%s\n", sysError(err).c_str());
        if (!reconnect(s))
            return -1;
        n = sendAll(sl.sock, data, length);
        if (n < 0) {
            const int err2 = errno;
            pfLog(Error, "pf_net_send", "Resend error::%s\n", sysError(err2).c_str());
            return -1;
        }
        pfLog(Warning, "pf_net_send", "Resend OK!\n");
    }
    if (n < length) {
        pfLog(Critical, "pf_net_send", "Some data is not sent to mcc![%d/%d]\n", n, length);
        return -1;
    }
    if (logOn(Detail))
        pfLog(Detail, "pf_net_send", "Send data ok:Len=[%d] data=[%s]\n", length, printable(data, length).c_str());
    return length;
}

bool getNpv(int s)
{
    Slot& sl = slot(s);
    static const char query[] = "%GNPV";
    if (sendAll(sl.sock, query, 6) != 6) {
        pfLog(Critical, "pf_net_get_npv", "Get net protocol version failed:send error!\n");
        return false;
    }
    char answer[kFrameMax + 1] = {0};
    const int n = streamRead(sl, sl.sock, true, answer, kFrameMax, ReadMode::Text, recvTimeoutMs());
    if (n <= 0) {
        const int err = n == 0 ? ECONNRESET : errno;
        pfLog(Error, "pf_net_recv", "Recv failed::%s\n", sysError(err).c_str());
        pfLog(Critical, "pf_net_get_npv", "Get net protocol version failed:recv error!\n");
        return false;
    }
    int version = 1;
    if (n >= 3 && std::strncmp(answer, "NPV", 3) == 0)
        version = std::atoi(answer + 3) >= 2 ? 2 : 1;
    pfLog(Important, "pf_net_get_npv", "Net protocol version:[NPV%d](mcc response:[%s])\n", version,
          printable(answer, int(strnlen(answer, size_t(n)))).c_str());
    if (version == 2 && npvPermission() != 2) {
        version = 1;
        pfLog(Important, "pf_net_get_npv", "NPV2 disabled by cardlink.ini,use NPV1(default)...\n");
    }
    sl.protocolVersion = version;
    return true;
}

int netSendV2(int s, const char* payload, int length)
{
    Slot& sl = slot(s);
    sl.seqNo = sl.seqNo + 1 >= 10 ? 1 : sl.seqNo + 1;
    if (length > kNpv2Payload) {
        pfLog(Critical, "pf_net_send_v2", "The send data is too long!%d+%d>%d\n", length, 3, kFrameMax);
        return -1;
    }
    char frame[kFrameMax];
    frame[0] = '%';
    frame[1] = char('0' + sl.seqNo);
    frame[2] = '%';
    std::memcpy(frame + 3, payload, size_t(length));
    const int total = length + 3;
    if (netSend(s, frame, total) != total)
        return -1;
    std::memcpy(sl.lastFrame, frame, size_t(total));
    sl.lastFrameLen = total;
    return length;
}

// One frame: a raw read that ends inside the 3-byte header is completed first. The frame
// buffer holds one byte more than a frame may have, so an overlong frame shows.
int recvFrame(int s, char* frame, ReadMode mode)
{
    int n = netRecv(s, frame, kFrameMax + 1, mode);
    Slot& sl = slot(s);
    while (mode == ReadMode::Raw && n > 0 && n < 3) {
        const int k = streamRead(sl, sl.sock, true, frame + n, kFrameMax + 1 - n, ReadMode::Raw, recvTimeoutMs());
        if (k <= 0)
            break;
        n += k;
    }
    return n;
}

bool checkHeader(int s, const char* frame, int n)
{
    if (frameHeaderOk(frame, n))
        return true;
    pfLog(Critical, "pf_net_recv_v2", "No frame seqno found!\n");
    discardInput(s); // the rest of a headerless answer must not pass for the next one
    return false;
}

// The repair of a broken, silent or closed link: reconnect, ask for the card's last answer,
// and take it when it answers the current request, else resend the request byte for byte.
// Returns the frame received (kept: the card's kept answer, its header checked), 0 when the
// receive after the repair failed, -1 when the link cannot be repaired.
int repair(int s, char* frame, ReadMode mode, bool& kept)
{
    Slot& sl = slot(s);
    kept = false;
    if (!reconnect(s))
        return -1;
    static const char glcr[] = "%GLCR";
    pfLog(Warning, "pf_net_recv_v2", "Start rerecv...get last resp:[%d]-[%s]\n", 6, glcr);
    if (netSend(s, glcr, 6) != 6)
        return -1;
    int n = recvFrame(s, frame, mode);
    if (n <= 0)
        return 0;
    if (logOn(Warning))
        pfLog(Warning, "pf_net_recv_v2", "recv data:[%d]-[%s]\n", n, printable(frame, n).c_str());
    if (!checkHeader(s, frame, n))
        return -1;
    if (frame[1] - '0' == sl.seqNo) {
        pfLog(Warning, "pf_net_recv_v2", "Data frame SEQNO is match:CurSeqNo:[%d]\n", sl.seqNo);
        if (logOn(Warning))
            pfLog(Warning, "pf_net_recv_v2", "Data rerecv ok:[%d]-[%s]\n", n, printable(frame, n).c_str());
        kept = true;
        return n;
    }
    pfLog(Warning, "pf_net_recv_v2", "Data frame SEQNO is mismatch!Last:[%d] Cur:[%d]\n", frame[1] - '0', sl.seqNo);
    if (logOn(Warning))
        pfLog(Warning, "pf_net_recv_v2", "Resend cur cmd:[%d]-[%s]\n", sl.lastFrameLen,
              printable(sl.lastFrame, sl.lastFrameLen).c_str());
    char again[kFrameMax];
    const int len = sl.lastFrameLen;
    std::memcpy(again, sl.lastFrame, size_t(len));
    if (netSend(s, again, len) != len)
        return -1;
    n = recvFrame(s, frame, mode);
    if (n <= 0)
        return 0;
    if (logOn(Warning))
        pfLog(Warning, "pf_net_recv_v2", "Data rerecv ok:[%d]-[%s]\n", n, printable(frame, n).c_str());
    return n;
}

int netRecvV2(int s, char* out, int size, ReadMode mode)
{
    Slot& sl = slot(s);
    char frame[kFrameMax + 1];
    int n = recvFrame(s, frame, mode);
    int stale = 0;
    int repairs = 0;
    // Every receive of the exchange, also the one after a dropped stale frame and the one
    // after a resend, gets the repair when it fails.
    for (;;) {
        if (n <= 0) {
            if (++repairs > kMaxRepairs) {
                pfLog(Critical, "pf_net_recv_v2", "Too many repairs:[%d]\n", repairs - 1);
                return -1;
            }
            bool kept = false;
            n = repair(s, frame, mode, kept);
            if (n < 0)
                return -1;
            if (n == 0)
                continue;
            stale = 0; // a new connection
            if (kept)
                break;
        }
        if (!checkHeader(s, frame, n))
            return -1;
        if (frame[1] - '0' == sl.seqNo)
            break;
        pfLog(Warning, "pf_net_recv_v2", "DataFrameSeqNo is mismatch!Last:[%d] Cur:[%d]\n", frame[1] - '0', sl.seqNo);
        pfLog(Warning, "pf_net_recv_v2", "Drop unclaimed data, Rerecv cur frame data...\n");
        if (++stale > kMaxStaleFrames) {
            pfLog(Critical, "pf_net_recv_v2", "Too many stale frames:[%d]\n", stale);
            return -1;
        }
        n = recvFrame(s, frame, mode);
        if (n > 0 && logOn(Warning))
            pfLog(Warning, "pf_net_recv_v2", "Data rerecv ok:[%d]-[%s]\n", n, printable(frame, n).c_str());
    }
    const int payload = n - 3;
    if (payload <= 0) {
        pfLog(Critical, "pf_net_recv_v2", "No data received!nRecvDataLen=[%d](%d-%d)\n", payload, n, 3);
        return -1;
    }
    if (payload > size || n > kFrameMax) {
        const int limit = n > kFrameMax ? std::min(size, kNpv2Payload) : size;
        pfLog(Critical, "pf_net_recv_v2", "The received data is too long!nRecvDataLen(%d)>RecvBufLen(%d)\n", payload,
              limit);
        discardInput(s); // the rest of an overlong frame
        return -1;
    }
    std::memcpy(out, frame + 3, size_t(payload));
    return payload;
}

int comWrite(int s, const char* data, int length)
{
    Slot& sl = slot(s);
    // Stale input goes before the request; flushing after it would drop the request itself.
    if (sl.com >= 0) {
        tcflush(sl.com, TCIFLUSH);
        sl.rx.clear();
    }
    int sent = 0;
    const long long deadline = steadyMs() + recvTimeoutMs();
    while (sl.com >= 0 && sent < length) {
        const ssize_t n = write(sl.com, data + sent, size_t(length - sent));
        if (n > 0) {
            sent += int(n);
            continue;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            break;
        pollfd p{sl.com, POLLOUT, 0};
        if (steadyMs() >= deadline || poll(&p, 1, 50) < 0)
            break;
    }
    if (sent < length) {
        pfLog(Error, "pf_com_write", "write com failed!\n");
        return -1;
    }
    tcdrain(sl.com);
    return sent;
}

int comRead(int s, char* buf, int size, ReadMode mode)
{
    Slot& sl = slot(s);
    if (sl.com < 0) {
        pfLog(Error, "pf_com_read", "read com failed!\n");
        return -1;
    }
    const int n = streamRead(sl, sl.com, false, buf, size, mode, recvTimeoutMs());
    if (n < 0)
        pfLog(Error, "pf_com_read", "read com failed!\n");
    return n;
}

} // namespace

int netOpen(int s)
{
    lockFileUsable(s); // logs when it cannot be had; the slot still opens
    return netConnect(s, 3);
}

void netClose(int s)
{
    Slot& sl = slot(s);
    if (sl.sock >= 0 && close(sl.sock) != 0) {
        const int err = errno;
        pfLog(Error, "pf_net_close", "Close socket failed::%s\n", sysError(err).c_str());
    }
    sl.sock = -1;
    sl.rx.clear();
}

int comOpen(int s)
{
    Slot& sl = slot(s);
    comClose(s);
    const std::string dev = comDevice(sl.port);
    const int fd = open(dev.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        pfLog(Error, "pf_com_open", "open com failed!\n");
        return -1;
    }
    ioctl(fd, TIOCEXCL);
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        close(fd);
        pfLog(Error, "pf_com_open", "open com failed!\n");
        return -1;
    }
    cfmakeraw(&t);
    cfsetispeed(&t, B115200);
    cfsetospeed(&t, B115200);
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &t);
    tcflush(fd, TCIOFLUSH);
    sl.com = fd;
    sl.rx.clear();
    return 0;
}

void comClose(int s)
{
    Slot& sl = slot(s);
    closeFd(sl.com);
    sl.rx.clear();
}

int linkWrite(int s, const char* data, int length)
{
    if (!isTcp(s))
        return comWrite(s, data, length);
    // A link that is down is brought up first: the reconnect decides the framing.
    Slot& sl = slot(s);
    if ((sl.sock < 0 || sl.reconnectFirst) && !reconnect(s))
        return -1;
    if (sl.protocolVersion == 2)
        return netSendV2(s, data, length);
    if (sl.unclaimedPossible || !sl.rx.empty())
        discardInput(s);
    return netSend(s, data, length);
}

int linkRead(int s, char* buffer, int size, ReadMode mode)
{
    if (!isTcp(s))
        return comRead(s, buffer, size, mode);
    if (slot(s).protocolVersion == 2)
        return netRecvV2(s, buffer, size, mode);
    return netRecv(s, buffer, size, mode);
}

int bareRead(int s, char* buffer, int size, int timeoutMs)
{
    Slot& sl = slot(s);
    const bool tcp = isTcp(s);
    if (tcp)
        sl.unclaimedPossible = true; // a bare read takes what is there, the rest may follow
    const int n = streamRead(sl, tcp ? sl.sock : sl.com, tcp, buffer, size, ReadMode::Raw, timeoutMs);
    return n < 0 ? 0 : n;
}

} // namespace cardlink
