/*
 * Plays the card's side of a link, over a loopback TCP socket or a pseudo terminal, with scripted,
 * handler-made or built-in replies and faults on demand. Each connection has a thread in serve():
 * readRequest() cuts one request from the byte stream, process() turns it into an Outcome, and
 * serve() carries that out without holding the lock. Scripts, transfer progress, the last framed
 * answer and the record are shared by the connections under m_mx, and m_cv wakes waiting tests.
 * start() comes first; stop() joins the threads, while goOffline() and goOnline() drop and reopen
 * the TCP side on the same port.
 */
#include "cardpeer.h"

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
#include <sys/socket.h>
#include <termios.h>
#include <type_traits>
#include <unistd.h>

namespace ov::peer {
namespace {

void sleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Loops because write and send may take just part of the data. A descriptor that is not ready is
// polled for 10 ms and tried again, with no limit on the tries; another error returns false with
// part of the bytes possibly sent.
bool writeAll(int fd, bool tty, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a connection closed by the client into an error return instead of a
        // SIGPIPE that would end the process. send works on sockets alone, so the terminal needs
        // write.
        const ssize_t n = tty ? write(fd, bytes.data() + done, bytes.size() - done)
                              : send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 10);
            continue;
        }
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool startsWith(const std::string& s, const char* p) { return s.compare(0, std::strlen(p), p) == 0; }

// "<digits>" at pos, value in v; false without digits.
bool number(const std::string& s, size_t pos, long long& v, size_t* end = nullptr)
{
    char* e = nullptr;
    if (pos >= s.size())
        return false;
    // strtoll also accepts leading blanks and a sign, so "-5" gives -5; the "!D" and "!S" branches
    // test for negatives themselves. *end becomes the index just behind the number, where callers
    // look for '-', ',' or '='.
    v = std::strtoll(s.c_str() + pos, &e, 10);
    if (e == s.c_str() + pos)
        return false;
    if (end)
        *end = size_t(e - s.c_str());
    return true;
}

// builtIn() compares these as prefixes. None is the start of another, so their order does not
// matter.
const char* const kIoNames[] = {"GPRIN", "GPOUT", "L32EXRIN", "L32EXOUT", "H24EXRIN", "H24EXOUT"};
// Indexed by fault kind, so the order must follow the kind numbers in CardFaults. parse() takes
// the same names as keys.
const char* const kFaultNames[] = {"drop", "stale-before", "stale-after", "split", "reset-before", "reset-after"};

} // namespace

const char* CardFaults::name(int kind) { return kind >= 0 && kind < Kinds ? kFaultNames[kind] : "?"; }

// Reads comma-separated items: "seed=7,drop=5" sets the seed to 7 and the first kind to 5 percent.
// An empty text gives the defaults, a repeated key takes its last value, and one bad item refuses
// the whole text.
std::optional<CardFaults> CardFaults::parse(const std::string& text)
{
    CardFaults f;
    // With at <= size a trailing comma yields one more, empty item, which is refused for having no
    // '='. After a last item without a comma, at is size + 1 and the loop ends.
    for (size_t at = 0; !text.empty() && at <= text.size();) {
        size_t end = text.find(',', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(at, end - at);
        at = end + 1;
        const size_t eq = item.find('=');
        if (eq == std::string::npos)
            return std::nullopt;
        const std::string key = item.substr(0, eq);
        const std::string value = item.substr(eq + 1);
        char* stop = nullptr;
        if (key == "seed") {
            f.seed = std::strtoull(value.c_str(), &stop, 10);
        } else {
            int kind = 0;
            while (kind < Kinds && key != kFaultNames[kind])
                ++kind;
            if (kind == Kinds)
                return std::nullopt;
            const double p = std::strtod(value.c_str(), &stop);
            // Written as a negated range test so that "nan", which strtod accepts, is refused as
            // well.
            if (!(p >= 0 && p <= 100))
                return std::nullopt;
            f.percent[size_t(kind)] = p;
        }
        // For an empty value stop points at the terminator and looks like a full parse, hence the
        // separate test.
        if (value.empty() || *stop != 0)
            return std::nullopt;
    }
    return f;
}

struct CardPeer::Conn {
    int fd = -1;
    int id = 0;
    bool tty = false;
    // Bytes received but not yet used. What arrives behind one request stays here for the next
    // readRequest().
    std::string buf;
    // Atomic because goOffline() sets it from another thread while serve() may be reading it.
    std::atomic<bool> reset{false};
};

// What process() decided for one request: wait delayMs, send the pieces with gapMs between them,
// then end the connection or go on. No sends together with End::None leaves the client without an
// answer on an open connection.
struct CardPeer::Outcome {
    enum class End { None, Close, Reset };
    std::vector<std::string> sends;
    int gapMs = 0;
    int delayMs = 0;
    End end = End::None;
};

CardPeer::CardPeer() : CardPeer(Options{}) {}

CardPeer::CardPeer(Options options) : m_opt(options) { m_npvAnswer = "NPV" + std::to_string(options.npv); }

CardPeer::~CardPeer() { stop(); }

bool CardPeer::openListener(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int one = 1;
    // Lets goOnline() bind the same port again while earlier connections on it are still in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return false;
    }
    // Port 0 lets the system choose, so the real number is read back. m_port keeps it for
    // goOnline().
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    m_listen = fd;
    return true;
}

// In pty mode there is one connection, with id 0, and no accept thread. A failure part way leaves
// the open descriptors in their members, where stop() closes them.
bool CardPeer::start()
{
    m_stop = false;
    if (m_opt.pty) {
        m_ptyMaster = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_ptyMaster < 0 || grantpt(m_ptyMaster) != 0 || unlockpt(m_ptyMaster) != 0)
            return false;
        const char* name = ptsname(m_ptyMaster);
        if (!name)
            return false;
        m_ptyPath = name;
        // Held open so the master never sees a hang-up between the library's opens.
        m_ptySlave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios t{};
        if (m_ptySlave < 0 || tcgetattr(m_ptySlave, &t) != 0)
            return false;
        // Raw mode passes NUL and line ends through unchanged and turns echo off; with echo, the
        // terminal would hand the peer its own replies back as requests.
        cfmakeraw(&t);
        tcsetattr(m_ptySlave, TCSANOW, &t);
        auto c = std::make_shared<Conn>();
        c->fd = m_ptyMaster;
        c->tty = true;
        std::lock_guard<std::mutex> g(m_mx);
        m_conns.push_back(c);
        m_threads.emplace_back([this, c] { serve(c); });
        return true;
    }
    if (!openListener(m_opt.port))
        return false;
    m_offline = false;
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

// The accept thread is joined first, so no connection can be added while the others are wound up.
// The serving threads are joined outside the lock because serve() takes m_mx to finish. Sockets
// are woken by the shutdown, and a terminal reader sees m_stop at its next 20 ms poll. The
// remaining descriptors are closed last, when no thread uses them. A running handler or delay is
// waited for.
void CardPeer::stop()
{
    m_stop = true;
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> g(m_mx);
        threads.swap(m_threads);
        for (auto& c : m_conns)
            if (!c->tty)
                shutdown(c->fd, SHUT_RDWR);
    }
    for (auto& t : threads)
        t.join();
    {
        std::lock_guard<std::mutex> g(m_mx);
        m_conns.clear();
    }
    if (m_listen >= 0)
        close(m_listen);
    m_listen = -1;
    if (m_ptyMaster >= 0)
        close(m_ptyMaster);
    if (m_ptySlave >= 0)
        close(m_ptySlave);
    m_ptyMaster = m_ptySlave = -1;
}

void CardPeer::goOffline()
{
    m_offline = true;
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    if (m_listen >= 0)
        close(m_listen);
    m_listen = -1;
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> g(m_mx);
        threads.swap(m_threads);
        for (auto& c : m_conns) {
            // Set before the shutdown, because the reader may wake at once and uses this flag to
            // choose how to close.
            c->reset = true;
            shutdown(c->fd, SHUT_RD); // wakes the reader, which closes with a reset
        }
    }
    for (auto& t : threads)
        t.join();
    std::lock_guard<std::mutex> g(m_mx);
    m_conns.clear();
}

// Does nothing when already online. If the port cannot be bound, the peer stays offline and the
// call can be repeated.
bool CardPeer::goOnline()
{
    if (!m_offline)
        return true;
    if (!openListener(m_port))
        return false;
    m_offline = false;
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void CardPeer::acceptLoop()
{
    while (!m_stop && !m_offline) {
        // The 20 ms limit brings the loop back to its two flags; a blocking accept would hold up
        // the join in stop() and goOffline().
        pollfd p{m_listen, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0)
            continue;
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const int one = 1;
        // Without this the kernel may hold back a small piece until the one before is
        // acknowledged, which would blur the gaps between split replies.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_shared<Conn>();
        c->fd = fd;
        std::lock_guard<std::mutex> g(m_mx);
        c->id = m_nextConn++;
        m_conns.push_back(c);
        m_threads.emplace_back([this, c] { serve(c); });
    }
}

namespace {
// Reads until c.buf holds n bytes; false when the link ends or the peer stops.
bool fill(int fd, bool tty, std::string& buf, size_t n, const std::atomic<bool>& stop)
{
    char tmp[16384];
    // Bytes already in buf count towards n, and a read may bring more than asked for; the surplus
    // stays in buf.
    while (buf.size() < n) {
        if (stop)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, 20);
        if (r < 0 && errno != EINTR)
            return false;
        if (r <= 0)
            continue;
        const ssize_t k = tty ? read(fd, tmp, sizeof tmp) : recv(fd, tmp, sizeof tmp, 0);
        if (k < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (k <= 0)
            return false;
        buf.append(tmp, size_t(k));
    }
    return true;
}
} // namespace

// Takes one request off the front of c.buf: an optional "%3%" style header, then either text up to
// a NUL or, during a download, "!R" with a counted number of data bytes. Returns false when the
// link ends or the peer is stopping.
bool CardPeer::readRequest(Conn& c, CardRequest& req, std::string& payload)
{
    auto& buf = c.buf;
    if (!fill(c.fd, c.tty, buf, 1, m_stop))
        return false;
    size_t pos = 0;
    if (buf[0] == '%') {
        // Three bytes are needed to tell a header such as "%3%" from unframed text such as
        // "%GNPV", which also begins with '%'.
        if (!fill(c.fd, c.tty, buf, 3, m_stop))
            return false;
        if (buf[1] >= '0' && buf[1] <= '9' && buf[2] == '%') {
            req.framed = true;
            req.digit = buf[1] - '0';
            pos = 3;
        }
    }
    bool downloading;
    long long remaining;
    int packet;
    {
        // Copied so that m_mx is free during the waits in fill().
        std::lock_guard<std::mutex> g(m_mx);
        downloading = m_downloading;
        remaining = m_dlSize - (long long)m_dlData.size();
        packet = m_dlPacket;
    }
    if (downloading) {
        if (!fill(c.fd, c.tty, buf, pos + 2, m_stop))
            return false;
        if (buf[pos] == '!' && buf[pos + 1] == 'R') {
            // Data may contain NUL bytes, so its length is worked out instead of searched for. The
            // packet size includes the two bytes of "!R": 10 bytes in packets of 6 arrive as 4, 4
            // and 2.
            const size_t n = size_t(std::min<long long>(remaining, packet - 2));
            if (!fill(c.fd, c.tty, buf, pos + 2 + n, m_stop))
                return false;
            req.text = "!R";
            req.bulkSize = int(n);
            payload = buf.substr(pos + 2, n);
            buf.erase(0, pos + 2 + n);
            return true;
        }
    }
    for (;;) {
        const size_t z = buf.find('\0', pos);
        if (z != std::string::npos) {
            req.text = buf.substr(pos, z - pos);
            buf.erase(0, z + 1);
            return true;
        }
        // Asks for one byte more than is there, so it returns as soon as anything arrives and the
        // search for the NUL is repeated.
        if (!fill(c.fd, c.tty, buf, buf.size() + 1, m_stop))
            return false;
    }
}

// Handles the requests of a connection strictly in turn; one sent early waits in the buffer. An
// overlap therefore comes from requests on different connections.
void CardPeer::serve(std::shared_ptr<Conn> c)
{
    while (!m_stop) {
        CardRequest req;
        req.connection = c->id;
        std::string payload;
        if (!readRequest(*c, req, payload))
            break;
        Outcome o = process(req, payload);
        sleepMs(o.delayMs);
        // The request counts as answered once its last bytes start out: the client can send
        // the next one only after they arrive.
        bool answered = false;
        auto markAnswered = [&] {
            {
                std::lock_guard<std::mutex> g(m_mx);
                --m_pending;
            }
            m_cv.notify_all();
            answered = true;
        };
        for (size_t i = 0; i < o.sends.size(); ++i) {
            if (i > 0)
                sleepMs(o.gapMs);
            if (i + 1 == o.sends.size())
                markAnswered();
            if (!writeAll(c->fd, c->tty, o.sends[i]))
                break;
        }
        // Silence, an early end or a failed write before the last piece skips the call above.
        // m_pending must still drop once per request, or later requests would count as overlapped.
        if (!answered)
            markAnswered();
        if (o.end != Outcome::End::None && !c->tty) {
            c->reset = o.end == Outcome::End::Reset;
            break;
        }
    }
    // This descriptor is m_ptyMaster, which stop() closes; closing it here as well would close it
    // twice.
    if (c->tty)
        return;
    if (c->reset) {
        // Lingering for zero seconds makes close() drop unsent data and send a reset instead of an
        // orderly end.
        linger l{1, 0};
        setsockopt(c->fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    // Closing and removing under one lock keeps stop() and goOffline() from shutting down a
    // descriptor number that has since been reused.
    std::lock_guard<std::mutex> g(m_mx);
    close(c->fd);
    c->fd = -1;
    m_conns.erase(std::remove(m_conns.begin(), m_conns.end(), c), m_conns.end());
}

// Requests the peer answers itself, before any handler.
bool CardPeer::isProtocol(const CardRequest& req)
{
    const std::string& t = req.text;
    // bulkSize is set for data packets, so a negative value means ordinary text. "%GNPV" and
    // "%GLCR" belong to the peer just without a header; framed, they go to the handler.
    return req.bulkSize >= 0 || (!req.framed && (t == "%GNPV" || t == "%GLCR")) || startsWith(t, "!D")
        || startsWith(t, "!U") || startsWith(t, "!S") || t == "CPWM1" || t == "CPWM2";
}

// Decides the answer but sends nothing. The place of each return matters: an end before the reply
// leaves the request unexecuted, while an end after it has run the request and stored the answer
// in m_lastFrame, where "%GLCR" can still fetch it.
CardPeer::Outcome CardPeer::process(const CardRequest& reqIn, const std::string& payload)
{
    using A = CardScript::Action;
    Outcome o;
    std::unique_lock<std::mutex> g(m_mx);
    CardRequest req = reqIn;
    // Read before this request is added to m_pending, so it does not count itself.
    req.overlapped = m_pending > 0;
    if (req.overlapped)
        ++m_overlaps;
    ++m_pending;
    if (m_recording)
        m_record.push_back(req);
    m_cv.notify_all();
    o.delayMs = m_delayMs;

    std::optional<CardScript> script; // a copy: the handler below may change the scripts
    for (auto& s : m_scripts) {
        // Zero means used up, and a negative count does not run out. The first match in order of
        // adding wins, so a script with times 2 answers twice and then lets a later match through.
        if (s.times == 0)
            continue;
        if (s.prefix ? startsWith(req.text, s.match.c_str()) : req.text == s.match) {
            if (s.times > 0)
                --s.times;
            script = s;
            break;
        }
    }
    const A action = script ? script->action : A::Reply;
    // Comes on top of the general delay: 20 ms there and 30 ms here make 50 ms.
    if (script)
        o.delayMs += script->delayMs;
    int fault = -1;
    // Scripted and unframed requests use no random number, so they do not shift the fault sequence
    // that a seed gives.
    if (!script && req.framed && m_faults) {
        // One draw picks at most one fault by walking through the percentages. With drop=10 and
        // stale-before=5, a draw of 12 passes drop, leaves 2 and selects stale-before; a draw of
        // 15 or more passes both.
        double draw = std::uniform_real_distribution<double>(0, 100)(m_rng);
        for (int k = 0; k < CardFaults::Kinds && fault < 0; ++k) {
            if (draw < m_faults->percent[size_t(k)])
                fault = k;
            draw -= m_faults->percent[size_t(k)];
        }
        if (fault == CardFaults::StaleBefore && m_lastFrame.empty())
            fault = -1; // no previous answer to repeat
        if (fault >= 0)
            ++m_faultCounts[size_t(fault)];
    }
    if (action == A::Silence) {
        return o; // never answered, so not counted as waiting once serve() is done with it
    }
    if (action == A::CloseBefore || action == A::ResetBefore || fault == CardFaults::ResetBefore) {
        o.end = action == A::CloseBefore ? Outcome::End::Close : Outcome::End::Reset;
        return o;
    }
    const bool linkRequest = !req.framed && (req.text == "%GNPV" || req.text == "%GLCR");
    // Silence and the ends before a reply have already returned, so this counts requests that are
    // carried out. A count of 2 shows that a resent request ran twice.
    if (m_faults && !linkRequest)
        ++m_executions[req.text];

    std::string body;
    bool raw = false;
    bool upload = false;
    std::optional<std::string> handled;
    // A script with a reply replaces the handler, while one that just delays or cuts the answer
    // still lets it run. If the handler returns no value, the built-in answer is used.
    if (!(script && script->reply) && m_handler && !isProtocol(req)) {
        // Without the lock, so the handler may use the peer.
        const Handler handler = m_handler;
        // m_handler was copied because setHandler() may replace it while the lock is open. Other
        // shared state may change during the call too.
        g.unlock();
        handled = handler(req);
        g.lock();
    }
    if (script && script->reply) {
        body = *script->reply;
        raw = script->raw;
    } else if (handled) {
        body = *handled;
    } else if (req.text == "%GNPV" && !req.framed) {
        // With no answer set, the request is met with silence and the connection stays open.
        if (!m_npvAnswer)
            return o;
        body = *m_npvAnswer;
    } else if (req.text == "%GLCR" && !req.framed) {
        // Repeats the last framed answer with its header and ending. The length 9 takes in the NUL
        // behind the eight characters.
        o.sends.push_back(m_lastFrame.empty() ? std::string("%0%[ERR]", 9) : m_lastFrame);
        return o;
    } else {
        body = builtIn(req, payload, raw, upload);
    }
    if (!raw)
        body.push_back('\0');

    std::string frame = body;
    // Saved before it is overwritten, since StaleBefore sends the previous frame ahead of the new
    // one.
    const std::string previous = m_lastFrame;
    if (req.framed) {
        const std::string header = {'%', char('0' + req.digit), '%'};
        m_lastFrame = header + body;
        // WrongDigit sends digit % 9 + 1, so 3 becomes 4 and 9 becomes 1. m_lastFrame keeps the
        // right header in either case, so "%GLCR" returns the proper frame.
        if (action == A::NoHeader)
            frame = body;
        else if (action == A::WrongDigit)
            frame = std::string{'%', char('0' + req.digit % 9 + 1), '%'} + body;
        else
            frame = m_lastFrame;
    }
    if (action == A::CloseAfter || action == A::ResetAfter || fault == CardFaults::ResetAfter) {
        o.end = action == A::CloseAfter ? Outcome::End::Close : Outcome::End::Reset;
        return o;
    }
    switch (fault) {
    case CardFaults::DropReply: return o; // kept for "%GLCR", the connection stays
    case CardFaults::StaleBefore: o.sends = {previous, frame}; return o;
    case CardFaults::StaleAfter:
        o.sends = {frame, frame};
        o.gapMs = 1; // late: it arrives while the next request is under way
        return o;
    case CardFaults::SplitReply: {
        // A frame of 9 bytes goes out as 4 and 5.
        const size_t half = std::max<size_t>(1, frame.size() / 2);
        o.sends = {frame.substr(0, half), frame.substr(half)};
        o.gapMs = 1;
        return o;
    }
    default: break;
    }
    if (action == A::StaleDigit) {
        // Uses the digit before this one, wrapping from 1 to 9. These frames go out ahead of the
        // real one, and the length 6 includes their NUL.
        const int prev = req.digit <= 1 ? 9 : req.digit - 1;
        for (int i = 0; i < script->staleFrames; ++i)
            o.sends.push_back(std::string{'%', char('0' + prev), '%'} + std::string("[OLD]", 6));
    }
    if (action == A::Split) {
        const int k = std::max(1, script->segments);
        // Rounded up so that no more than k pieces result: 10 bytes in 3 segments go as 4, 4 and
        // 2. A short frame may give fewer pieces than asked for.
        const size_t step = std::max<size_t>(1, (frame.size() + size_t(k) - 1) / size_t(k));
        for (size_t at = 0; at < frame.size(); at += step)
            o.sends.push_back(frame.substr(at, step));
        o.gapMs = 5;
    } else if (upload && m_piece > 0) {
        for (size_t at = 0; at < frame.size(); at += size_t(m_piece))
            o.sends.push_back(frame.substr(at, size_t(m_piece)));
        o.gapMs = m_pieceGapMs;
    } else {
        o.sends.push_back(frame);
    }
    return o;
}

// The card's own answers; called with m_mx held. The returned text has no NUL.
std::string CardPeer::builtIn(const CardRequest& req, const std::string& payload, bool& raw, bool& upload)
{
    const std::string& t = req.text;
    long long v = 0;
    size_t end = 0;
    if (req.bulkSize >= 0) {
        m_dlData += payload;
        ++m_dlPackets;
        // Packets count from 1 within each "!D". A packet listed in m_rf gets the other reply, but
        // its data has been stored all the same.
        const bool rf = m_rf.count(m_dlPackets) > 0;
        if ((long long)m_dlData.size() >= m_dlSize) {
            m_downloading = false;
            m_blocks.push_back(m_dlData);
            // A block that does not parse as a table leaves the earlier table in place.
            if (auto tab = parseTable(m_dlData))
                m_table = tab;
        }
        return rf ? "[!RF]" : "[!R]";
    }
    if (startsWith(t, "!D") && number(t, 2, v, &end) && end < t.size() && t[end] == '-') {
        long long packet = 0;
        // A packet must hold "!R" and at least one data byte, hence the minimum of 3. A refusal
        // leaves the earlier download state untouched.
        if (v < 0 || !number(t, end + 1, packet) || packet < 3)
            return "[ERR]";
        m_dlSize = v;
        m_dlPacket = int(packet);
        m_dlPackets = 0;
        m_dlData.clear();
        m_downloading = v > 0;
        // No data packet follows a size of 0, so the empty block is stored here.
        if (v == 0)
            m_blocks.emplace_back();
        return "[!D]";
    }
    if (startsWith(t, "!U") && number(t, 2, v, &end) && end < t.size() && t[end] == '-') {
        long long packet = 0;
        if (!number(t, end + 1, packet) || packet < 1)
            return "[ERR]";
        // Kept for the "!S" requests that follow, which give just an offset. The size reported is
        // the announced one if set, else that of the block, else 0.
        m_uploadPacket = int(packet);
        m_uploadMask = int(v);
        const auto it = m_upload.find(int(v));
        const auto told = m_announced.find(int(v));
        if (told != m_announced.end())
            return "[!U]" + std::to_string(told->second);
        return "[!U]" + std::to_string(it == m_upload.end() ? 0 : it->second.size());
    }
    if (startsWith(t, "!S") && number(t, 2, v)) {
        // The last "!U" names the block.
        const auto it = m_upload.find(m_uploadMask);
        const std::string block = it == m_upload.end() ? std::string() : it->second;
        // Block data goes out without an added NUL. With 10 bytes and a packet size of 4, "!S8"
        // returns the last 2; an offset at or past the end returns nothing.
        raw = true;
        upload = true;
        if (v < 0 || v >= (long long)block.size())
            return {};
        return block.substr(size_t(v), size_t(m_uploadPacket));
    }
    if (t == "CPWM1")
        return m_cpwmBusy ? "[BUSY]" : "[SUC]";
    if (t == "CPWM2")
        return "[SUC]";
    // "*GPOUT3=5" stores 5 in word 3 and "*GPOUT3" reads it back; a word not yet set reads as 0.
    if (startsWith(t, "*")) {
        for (const char* name : kIoNames) {
            const size_t n = std::strlen(name);
            if (t.compare(1, n, name) != 0 || !number(t, 1 + n, v, &end))
                continue;
            auto& words = m_io[name];
            if (end < t.size() && t[end] == '=') {
                long long value = 0;
                if (!number(t, end + 1, value))
                    return "[ERR]";
                words[int(v)] = value;
                return "[CNC]";
            }
            return std::to_string(words[int(v)]);
        }
    }
    return "[CNC]";
}

// Accepts "T:D2,<table>,<rows>,<cols>" followed by [X], [Y] and optionally [Z] sections in
// whatever order. Other content gives no value, which is how builtIn() tells a table from another
// download.
std::optional<CorrectionTable> CardPeer::parseTable(const std::string& whole)
{
    // A file download carries the file's NUL behind it; lines may end in CR LF.
    std::string text = whole;
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    if (!startsWith(text, "T:D2,"))
        return std::nullopt;
    CorrectionTable tab;
    size_t pos = 0;
    auto nextLine = [&](std::string& line) {
        if (pos >= text.size())
            return false;
        const size_t nl = text.find('\n', pos);
        line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    };
    std::string line;
    nextLine(line);
    long long a = 0, r = 0, c = 0;
    size_t e = 0;
    // Index 5 is just behind "T:D2,". Each call leaves e on the character after its number, which
    // must be a comma for the first two.
    if (!number(line, 5, a, &e) || e >= line.size() || line[e] != ',' || !number(line, e + 1, r, &e) || e >= line.size()
        || line[e] != ',' || !number(line, e + 1, c, &e) || r <= 0 || c <= 0 || r > 1024 || c > 1024)
        return std::nullopt;
    tab.table = int(a);
    tab.rows = int(r);
    tab.cols = int(c);
    // One row of comma-separated numbers, the whole line taken.
    auto row = [](const std::string& l, auto& values, int count) {
        const char* at = l.c_str();
        const char* end = at + l.size();
        while (at < end) {
            char* stop = nullptr;
            const double v = std::strtod(at, &stop);
            if (stop == at)
                return false;
            // Converts to the element type of the vector passed in, so the same code fills int and
            // double rows.
            values.push_back(static_cast<typename std::decay_t<decltype(values)>::value_type>(v));
            at = stop;
            if (at < end && *at++ != ',')
                return false;
        }
        // A negative count accepts a row of whatever length except an empty one. [Z] uses it for
        // its first row, whose length then binds the rest.
        return count < 0 ? !values.empty() : int(values.size()) == count;
    };
    bool pending = nextLine(line);
    while (pending) {
        if (line == "[Z]") {
            // As many rows as follow, each of one length.
            while ((pending = nextLine(line)) && line.compare(0, 1, "[") != 0) {
                std::vector<double> values;
                if (!row(line, values, tab.z.empty() ? -1 : int(tab.z.front().size())))
                    return std::nullopt;
                tab.z.push_back(std::move(values));
            }
            // The loop has already read the next section's heading into line, so the read at the
            // foot must be skipped.
            continue;
        }
        std::vector<std::vector<int>>* grid = line == "[X]" ? &tab.x : line == "[Y]" ? &tab.y : nullptr;
        if (!grid)
            return std::nullopt;
        for (int i = 0; i < tab.rows; ++i) {
            std::vector<int> values;
            // A decimal point is refused because the value would otherwise be cut to an int
            // unnoticed.
            if (!nextLine(line) || line.find('.') != std::string::npos || !row(line, values, tab.cols))
                return std::nullopt;
            grid->push_back(std::move(values));
        }
        pending = nextLine(line);
    }
    if (tab.x.empty() || tab.y.empty())
        return std::nullopt;
    return tab;
}

void CardPeer::setNpvAnswer(std::optional<std::string> answer)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_npvAnswer = std::move(answer);
}

void CardPeer::addScript(CardScript script)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_scripts.push_back(std::move(script));
}

void CardPeer::clearScripts()
{
    std::lock_guard<std::mutex> g(m_mx);
    m_scripts.clear();
}

void CardPeer::setHandler(Handler handler)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_handler = std::move(handler);
}

void CardPeer::setReplyDelayMs(int ms)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_delayMs = ms;
}

// Clears the counts and reseeds, so the same seed with the same order of framed, unscripted
// requests gives the same faults.
void CardPeer::setFaults(std::optional<CardFaults> faults)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_faults = std::move(faults);
    m_faultCounts = {};
    m_executions.clear();
    if (m_faults)
        m_rng.seed(m_faults->seed);
}

std::array<long long, CardFaults::Kinds> CardPeer::faultCounts() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_faultCounts;
}

std::map<std::string, int> CardPeer::executions() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_executions;
}

void CardPeer::setUploadBlock(int mask, std::string bytes, std::optional<long long> announced)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_upload[mask] = std::move(bytes);
    // An announced size may differ from the real one. Without it, one set earlier for this mask is
    // removed and "!U" reports the block's own size.
    if (announced)
        m_announced[mask] = *announced;
    else
        m_announced.erase(mask);
}

// Cuts just the "!S" replies; a size of 0 or less sends them whole.
void CardPeer::setUploadPiece(int bytes, int gapMs)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_piece = bytes;
    m_pieceGapMs = gapMs;
}

void CardPeer::setRfPackets(std::set<int> packets)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_rf = std::move(packets);
}

void CardPeer::setCpwmBusy(bool busy)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_cpwmBusy = busy;
}

void CardPeer::setIoWord(const std::string& name, int word, long long value)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_io[name][word] = value;
}

long long CardPeer::ioWord(const std::string& name, int word) const
{
    std::lock_guard<std::mutex> g(m_mx);
    const auto n = m_io.find(name);
    if (n == m_io.end())
        return 0;
    const auto w = n->second.find(word);
    return w == n->second.end() ? 0 : w->second;
}

std::vector<std::string> CardPeer::blocks() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_blocks;
}

std::optional<CorrectionTable> CardPeer::table() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_table;
}

// While off, requests are still answered and checked for overlap but not stored, so waitFor() sees
// no new ones.
void CardPeer::setRecording(bool on)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_recording = on;
}

// Returns a copy, because serving threads may add to the record as soon as the lock is released.
std::vector<CardRequest> CardPeer::requests() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_record;
}

size_t CardPeer::requestCount() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_record.size();
}

void CardPeer::clearBlocks()
{
    std::lock_guard<std::mutex> g(m_mx);
    m_blocks.clear();
}

void CardPeer::clearRecord()
{
    std::lock_guard<std::mutex> g(m_mx);
    m_record.clear();
    m_overlaps = 0;
}

// Requests recorded before the call count too, so clear the record first or add to requestCount().
bool CardPeer::waitForRequests(size_t count, int timeoutMs) const
{
    return waitFor([count](const std::vector<CardRequest>& r) { return r.size() >= count; }, timeoutMs);
}

// pred runs with m_mx held, so it must not call the peer's own methods, which lock the same mutex.
// It is tested at once and after each wake-up; the result is false if it still fails at the
// timeout.
bool CardPeer::waitFor(const std::function<bool(const std::vector<CardRequest>&)>& pred, int timeoutMs) const
{
    std::unique_lock<std::mutex> g(m_mx);
    return m_cv.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return pred(m_record); });
}

int CardPeer::overlaps() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_overlaps;
}

// Derived from the next id, so closed connections stay counted and the terminal, which takes no
// id, does not.
int CardPeer::connectionCount() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_nextConn - 1;
}

} // namespace ov::peer
