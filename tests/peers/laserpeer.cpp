/*
 * Plays the laser's end of a serial line over a pseudo-terminal. start() opens the pair and a
 * thread running serve(), which cuts the incoming text at carriage returns and hands each line to
 * handle(). That checks the frame, records it and, for two argument values, writes back a reply
 * built by frameText(). The records and the chosen answer are shared with the test's thread under
 * m_mx, and waitForLines() sleeps on m_cv until enough lines are in.
 */
#include "tests/peers/laserpeer.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace ov::peer {

namespace {

// Fails on empty text, an odd number of digits or a character that is not hexadecimal; out may
// then hold old or partial bytes, so it counts only after true. Both letter cases pass: "fE68"
// gives 0xFE, 0x68.
bool hexBytes(const std::string& text, std::vector<std::uint8_t>& out)
{
    if (text.empty() || text.size() % 2 != 0)
        return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))
            || !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
            return false;
        out.push_back(std::uint8_t(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return true;
}

// The shifts make the result independent of the host's byte order, and memcpy moves the bits
// without breaking the aliasing rules. 3F 80 00 00 gives 1.0.
float bigEndianFloat(const std::uint8_t* p)
{
    const std::uint32_t u =
        (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    float f = 0;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

} // namespace

LaserPeer::LaserPeer() = default;

LaserPeer::~LaserPeer() { stop(); }

std::uint16_t LaserPeer::crc16(const std::uint8_t* bytes, size_t n)
{
    std::uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < n; ++i) {
        crc ^= bytes[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
    }
    return crc;
}

std::string LaserPeer::frameText(int argument, const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> f = {0xFE,
                                   0xFE,
                                   0xFE,
                                   0x68,
                                   0xFF,
                                   0xFF,
                                   std::uint8_t(argument),
                                   0x00,
                                   std::uint8_t(data.size() >> 8),
                                   std::uint8_t(data.size() & 0xFF)};
    f.insert(f.end(), data.begin(), data.end());
    // The CRC leaves out the first four bytes and goes out high byte first, as handle() expects
    // it. Without data the frame has 13 bytes, so the text is 26 digits and the carriage return.
    const std::uint16_t crc = crc16(f.data() + 4, f.size() - 4);
    f.push_back(std::uint8_t(crc >> 8));
    f.push_back(std::uint8_t(crc & 0xFF));
    f.push_back(0x55);
    std::string text;
    char hex[3];
    for (std::uint8_t b : f) {
        std::snprintf(hex, sizeof hex, "%02X", b);
        text += hex;
    }
    return text + "\r";
}

// After a failure the descriptors opened so far stay in the members, where stop() finds and closes
// them.
bool LaserPeer::start()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        return false;
    const char* name = ptsname(m_master);
    if (!name)
        return false;
    m_path = name;
    // Held open so the line stays up between the laser side's opens; raw, so nothing echoes.
    m_slave = open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0)
        return false;
    termios t{};
    tcgetattr(m_slave, &t);
    cfmakeraw(&t);
    tcsetattr(m_slave, TCSANOW, &t);
    // Must be cleared before the thread starts, or serve() could see the flag of an earlier stop()
    // and end at once.
    m_stop = false;
    m_thread = std::thread([this] { serve(); });
    return true;
}

void LaserPeer::stop()
{
    // The thread has to end before the descriptors close, since serve() still polls and reads
    // m_master. Its 20 ms poll timeout lets it notice the flag on a quiet line.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_slave >= 0)
        close(m_slave);
    if (m_master >= 0)
        close(m_master);
    // Makes a second stop(), such as the destructor's, close nothing.
    m_slave = m_master = -1;
}

void LaserPeer::serve()
{
    std::string pending;
    while (!m_stop) {
        pollfd p{m_master, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0)
            continue;
        char buf[512];
        const ssize_t n = read(m_master, buf, sizeof buf);
        if (n <= 0)
            continue;
        pending.append(buf, size_t(n));
        size_t cr;
        // One read may bring several lines or a piece of one; an unfinished tail waits in pending
        // for the next read.
        while ((cr = pending.find('\r')) != std::string::npos) {
            const std::string line = pending.substr(0, cr);
            pending.erase(0, cr + 1);
            handle(line);
        }
    }
}

void LaserPeer::handle(const std::string& line)
{
    std::vector<std::uint8_t> f;
    Frame frame;
    bool good = hexBytes(line, f) && f.size() >= 13 && f[0] == 0xFE && f[1] == 0xFE && f[2] == 0xFE && f[3] == 0x68;
    size_t n = 0;
    if (good) {
        n = (size_t(f[8]) << 8) | f[9];
        // The size must match exactly. With n = 12 the frame has 25 bytes: the CRC at 22 and 23,
        // the trailer at 24, and 18 bytes under the CRC from byte 4 on.
        good = f.size() == 13 + n && f[12 + n] == 0x55
            && crc16(f.data() + 4, 6 + n) == ((std::uint16_t(f[10 + n]) << 8) | f[11 + n]);
    }
    GateAnswer answer;
    {
        std::lock_guard<std::mutex> g(m_mx);
        // Bad lines are logged too. Line, frame and settings are stored under one lock, so they
        // are all there when waitForLines() returns, though the reply may not have been written
        // yet.
        m_lines.push_back(line);
        answer = m_answer;
        if (!good) {
            ++m_bad;
        } else {
            frame.command = (f[4] << 8) | f[5];
            frame.argument = f[6];
            frame.data.assign(f.begin() + 10, f.begin() + 10 + long(n));
            m_frames.push_back(frame);
            // A 0x60 frame with another data length still counts as well-formed but adds no
            // settings.
            if (frame.argument == 0x60 && n == 12)
                m_settings.push_back({bigEndianFloat(&f[10]), bigEndianFloat(&f[14]), bigEndianFloat(&f[18])});
        }
        m_cv.notify_all();
    }
    if (!good || (frame.argument != 0x61 && frame.argument != 0x62) || answer == GateAnswer::Silence)
        return;
    // With no data the CRC fills characters 20 to 23, so changing character 20 spoils nothing
    // else. The short form keeps nine bytes and ends inside the length field.
    std::string reply = frameText(answer == GateAnswer::Refuse ? 0xE2 : 0xE1, {});
    if (answer == GateAnswer::Corrupt)
        reply[20] = reply[20] == '0' ? '1' : '0'; // a CRC digit
    else if (answer == GateAnswer::Short)
        reply = reply.substr(0, 18) + "\r";
    const ssize_t w = write(m_master, reply.data(), reply.size());
    (void)w;
}

void LaserPeer::setGateAnswer(GateAnswer answer)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_answer = answer;
}

std::vector<LaserPeer::Frame> LaserPeer::frames() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_frames;
}

std::vector<std::array<float, 3>> LaserPeer::settings() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_settings;
}

std::vector<std::string> LaserPeer::lines() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_lines;
}

int LaserPeer::badFrames() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_bad;
}

bool LaserPeer::waitForLines(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> g(m_mx);
    return m_cv.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return m_lines.size() >= count; });
}

} // namespace ov::peer
