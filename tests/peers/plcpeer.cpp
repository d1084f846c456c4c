/*
 * Imitates a controller that reads and writes 16-bit words through text frames ending in a
 * carriage return. onData() cuts the frames out of the received text, logs each and looks for a
 * matching script; without one, answer() checks the frame and works on m_words. A script can
 * replace, delay, damage or hold back the reply. Words, scripts and log share m_mx, which is
 * released while the peer sleeps or sends, so the test can look in at any stage.
 */
#include "tests/peers/plcpeer.h"

#include <chrono>
#include <cstdio>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <thread>

namespace ov::peer {
namespace {

constexpr size_t kShortFrameMax = 118; // a "%" frame longer than this must use "<"

// Reads exactly n decimal digits without a sign, so v is not negative: "01100" gives 1100. After
// false, v may hold a partial value.
bool digits(const std::string& s, size_t pos, size_t n, int& v)
{
    if (pos + n > s.size())
        return false;
    v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
    }
    return true;
}

// Lower-case letters are refused, so answer() rejects write data that contains them.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void sleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Waits until the client's kernel has acknowledged every byte sent on fd.
void waitDelivered(int fd, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int queued = 0;
    // SIOCOUTQ reports the bytes sent but not yet acknowledged. The loop also ends when the call
    // fails or the time is up, so returning is no proof of delivery.
    while (ioctl(fd, SIOCOUTQ, &queued) == 0 && queued > 0 && std::chrono::steady_clock::now() < end)
        sleepMs(1);
}

} // namespace

PlcPeer::PlcPeer() : m_words(kWords, 0) {}

PlcPeer::~PlcPeer() { stop(); }

bool PlcPeer::start(int port)
{
    return m_server.start([this](int c, int fd, std::string& p) { onData(c, fd, p); }, port);
}

void PlcPeer::stop() { m_server.stop(); }

// An address out of range is ignored here and reads as 0 in word().
void PlcPeer::setWord(int dt, uint16_t value)
{
    std::lock_guard<std::mutex> g(m_mx);
    if (dt >= 0 && dt < kWords)
        m_words[size_t(dt)] = value;
}

uint16_t PlcPeer::word(int dt) const
{
    std::lock_guard<std::mutex> g(m_mx);
    return dt >= 0 && dt < kWords ? m_words[size_t(dt)] : 0;
}

void PlcPeer::addScript(PlcScript script)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_scripts.push_back(std::move(script));
}

void PlcPeer::clearScripts()
{
    std::lock_guard<std::mutex> g(m_mx);
    m_scripts.clear();
}

std::vector<PlcExchange> PlcPeer::log() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_log;
}

std::vector<std::string> PlcPeer::requests() const
{
    std::lock_guard<std::mutex> g(m_mx);
    std::vector<std::string> out;
    for (const auto& e : m_log)
        out.push_back(e.request);
    return out;
}

void PlcPeer::clearLog()
{
    std::lock_guard<std::mutex> g(m_mx);
    m_log.clear();
    m_overlaps = 0;
}

// Requests are counted on arrival, so the reply may still be empty in the log when this returns
// true.
bool PlcPeer::waitForRequests(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> l(m_mx);
    return m_cv.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return m_log.size() >= count; });
}

int PlcPeer::overlaps() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_overlaps;
}

// XOR of all characters as two upper-case digits: "%01#" gives 25 ^ 30 ^ 31 ^ 23 = 07 in
// hexadecimal.
std::string PlcPeer::blockCheck(const std::string& text)
{
    unsigned x = 0;
    for (unsigned char c : text)
        x ^= c;
    char b[3];
    std::snprintf(b, sizeof b, "%02X", x & 0xFF);
    return b;
}

// The low byte comes first: 0x1234 becomes "3412".
std::string PlcPeer::wordText(uint16_t value)
{
    char b[5];
    std::snprintf(b, sizeof b, "%02X%02X", value & 0xFF, (value >> 8) & 0xFF);
    return b;
}

// For '%' and "41" the body "%01!41" has the check 00, so the reply is "%01!4100" and a carriage
// return.
std::string PlcPeer::error(char header, const std::string& code) const
{
    const std::string body = std::string(1, header) + "01!" + code;
    return body + blockCheck(body) + "\r";
}

// The first failed test decides the error code, so the order of the tests matters. The minimum of
// nine characters leaves at least six in text, enough for the substr() calls up to the command.
std::string PlcPeer::answer(const std::string& frame)
{
    const char header = frame.empty() ? '%' : frame[0];
    if (frame.size() < 9 || (header != '%' && header != '<') || frame.back() != '\r')
        return error('%', "41");
    if (header == '%' && frame.size() > kShortFrameMax)
        return error(header, "41");
    const std::string text = frame.substr(0, frame.size() - 3); // without check and CR
    const std::string check = frame.substr(frame.size() - 3, 2);
    // "**" in place of the check skips the comparison.
    if (check != "**" && check != blockCheck(text))
        return error(header, "40");
    if (text.compare(1, 3, "01#") != 0)
        return error(header, "41");
    const std::string cmd = text.substr(4, 2);
    if (cmd != "RD" && cmd != "WD")
        return error(header, "42");
    if (text.size() < 7 || text[6] != 'D')
        return error(header, "60");
    int start = 0, end = 0;
    if (!digits(text, 7, 5, start) || !digits(text, 12, 5, end))
        return error(header, "41");
    // Both ends are inclusive: "0110001102" means words 1100 to 1102, a count of 3.
    if (start > end || end >= kWords)
        return error(header, "61");
    const size_t count = size_t(end - start + 1);
    std::string body = std::string(1, header) + "01$" + cmd;
    // Held to the end, so a block is read or written as a whole with respect to setWord() and
    // word(). error() can be called under it because it takes no lock.
    std::lock_guard<std::mutex> g(m_mx);
    if (cmd == "RD") {
        if (text.size() != 17)
            return error(header, "41");
        for (size_t i = 0; i < count; ++i)
            body += wordText(m_words[size_t(start) + i]);
    } else {
        const std::string data = text.substr(17);
        if (data.size() != count * 4)
            return error(header, "61");
        std::vector<uint16_t> values;
        for (size_t i = 0; i < count; ++i) {
            int d[4];
            for (int k = 0; k < 4; ++k)
                if ((d[k] = hexDigit(data[i * 4 + size_t(k)])) < 0)
                    return error(header, "61");
            // The reverse of wordText(): "3412" gives 0x34 | 0x12 << 8 = 0x1234.
            values.push_back(uint16_t((d[0] << 4 | d[1]) | (d[2] << 4 | d[3]) << 8));
        }
        // Stored only after all digits have passed, so a refused write changes no word.
        for (size_t i = 0; i < count; ++i)
            m_words[size_t(start) + i] = values[i];
    }
    return body + blockCheck(body) + "\r";
}

void PlcPeer::onData(int connection, int fd, std::string& pending)
{
    for (size_t cr; (cr = pending.find('\r')) != std::string::npos;) {
        const std::string frame = pending.substr(0, cr + 1);
        pending.erase(0, cr + 1);
        PlcScript script;
        bool scripted = false;
        size_t index = 0;
        {
            std::lock_guard<std::mutex> g(m_mx);
            PlcExchange e;
            e.connection = connection;
            e.request = frame;
            // Text left behind this frame means the client sent on without waiting; m_pending
            // catches requests still open on other connections. Two frames arriving together on an
            // otherwise idle peer count as one overlap, noted on the first.
            e.overlapped = m_pending > 0 || !pending.empty();
            if (e.overlapped)
                ++m_overlaps;
            ++m_pending;
            m_log.push_back(e);
            index = m_log.size() - 1;
            for (auto it = m_scripts.begin(); it != m_scripts.end(); ++it) {
                const bool hit = it->prefix ? frame.compare(0, it->match.size(), it->match) == 0 : frame == it->match;
                if (!hit)
                    continue;
                // Copied because the entry may be erased just below. The earliest added match
                // wins, and one whose times starts at 0 or less stays for good.
                script = *it;
                scripted = true;
                if (it->times > 0 && --it->times == 0)
                    m_scripts.erase(it);
                break;
            }
        }
        m_cv.notify_all();
        sleepMs(m_delayMs);
        std::string reply;
        bool close = false;
        if (!scripted) {
            reply = answer(frame);
            TcpServer::sendAll(fd, reply);
        } else {
            switch (script.action) {
            case PlcScript::Action::Error:
                // answer() is not called here, nor for Silence and Reply, so a write request met
                // by these scripts leaves the words unchanged.
                reply = error(frame[0] == '<' ? '<' : '%', script.code);
                TcpServer::sendAll(fd, reply);
                break;
            case PlcScript::Action::Split: {
                reply = answer(frame);
                const size_t n = size_t(script.segments > 0 ? script.segments : 1);
                // Rounded up so that nothing is left over: 20 characters in 3 segments go out as
                // 7, 7 and 6. Short replies may need fewer pieces than asked: 9 in 4 segments
                // gives three of 3.
                const size_t piece = (reply.size() + n - 1) / n;
                for (size_t at = 0; at < reply.size(); at += piece) {
                    if (at > 0)
                        sleepMs(script.gapMs);
                    TcpServer::sendAll(fd, reply.substr(at, piece));
                }
                break;
            }
            case PlcScript::Action::Silence: break;
            case PlcScript::Action::CloseAfter:
                // Called for its effect alone: a write takes place although the client gets no
                // reply, and the logged reply stays empty.
                answer(frame);
                close = true;
                break;
            case PlcScript::Action::Delay:
                sleepMs(script.delayMs);
                reply = answer(frame);
                TcpServer::sendAll(fd, reply);
                break;
            case PlcScript::Action::Duplicate:
                // The copy comes after the client has taken the first one: it lies in the
                // client's buffer, unasked, when the exchange counts as answered.
                reply = answer(frame);
                TcpServer::sendAll(fd, reply);
                sleepMs(script.gapMs);
                TcpServer::sendAll(fd, reply);
                waitDelivered(fd, 2000);
                reply += reply;
                break;
            case PlcScript::Action::Reply:
                reply = script.reply;
                TcpServer::sendAll(fd, reply);
                break;
            case PlcScript::Action::Corrupt:
                // As a line fault would: one character changed on the way, the check as sent.
                reply = answer(frame);
                // A position past the end leaves the reply as it was.
                if (script.at < reply.size())
                    reply[script.at] = script.to;
                TcpServer::sendAll(fd, reply);
                break;
            }
        }
        {
            std::lock_guard<std::mutex> g(m_mx);
            --m_pending;
            // clearLog() may have emptied the log while the reply was under way; the test prevents
            // an access past its end.
            if (index < m_log.size())
                m_log[index].reply = reply;
        }
        m_cv.notify_all();
        // The log is completed before the connection closes. Frames still in pending are then left
        // unanswered.
        if (close) {
            TcpServer::closeConnection(fd);
            return;
        }
    }
}

} // namespace ov::peer
