/*
 * Drives a laser source over a serial port: builds checksummed frames, writes them as hexadecimal
 * text and checks the answer to a gate command. Frequency, duty and power are kept in the object,
 * and changing one sends all three, since one frame carries them together. Gate commands wait for
 * an acceptance, while value commands count as done once written. The port must be connected
 * first; otherwise the setters return false and store nothing.
 */
#include "motion/laserqcw150.h"

#include "base/ovclock.h"
#include "motion/comport.h"

#include <QDebug>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The budget for a whole write or a whole answer, not for each wait within it.
constexpr int kTimeoutMs = 300;
constexpr int kAnswerMax = 1024;
// The array also holds a terminating zero, so its users pass the length 4 explicitly.
const char kHeader[] = "\xFE\xFE\xFE\x68";

} // namespace

namespace qcw150 {

// Starts at 0xFFFF and shifts right with the reflected polynomial 0xA001; the text "123456789"
// gives 0x4B37. Empty input returns the start value.
quint16 crc16(const QByteArray& bytes)
{
    quint16 crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

QByteArray frame(quint8 argument, const QByteArray& data)
{
    // The checksum covers this body alone, without the header. With 12 data bytes the length field
    // is 00 0C and the frame has 4 + 6 + 12 + 3 = 25 bytes, or 51 characters as text.
    QByteArray body;
    body.append(char(0xFF)).append(char(0xFF)).append(char(argument)).append(char(0x00));
    body.append(char((data.size() >> 8) & 0xFF)).append(char(data.size() & 0xFF));
    body.append(data);
    const quint16 crc = crc16(body);
    QByteArray f = QByteArray(kHeader, 4) + body;
    f.append(char(crc >> 8)).append(char(crc & 0xFF)).append(char(0x55));
    return f;
}

QByteArray gateFrame(bool open) { return frame(open ? OpenGate : CloseGate); }

QByteArray setFrame(double freq, double duty, double power)
{
    QByteArray data;
    // The wire order is frequency, duty, power, unlike the parameter order of setFpd. Each value
    // is narrowed to float; 100 becomes 42 C8 00 00.
    for (double v : {freq, duty, power}) {
        char be[4];
        qToBigEndian(float(v), be);
        data.append(be, 4);
    }
    return frame(SetValues, data);
}

QByteArray toText(const QByteArray& f) { return f.toHex().toUpper() + '\r'; }

int answerArgument(const QByteArray& text)
{
    QByteArray hex = text;
    if (hex.endsWith('\r'))
        hex.chop(1);
    if (hex.isEmpty() || hex.size() % 2 != 0)
        return -1;
    // fromHex skips characters that are not hexadecimal, so without this check a garbled answer
    // could still decode to a frame.
    for (char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return -1;
    }
    const QByteArray f = QByteArray::fromHex(hex);
    // 13 bytes is a frame without data; anything shorter would make the fixed offsets below read
    // past the end.
    if (f.size() < 13 || !f.startsWith(QByteArray(kHeader, 4)))
        return -1;
    const int n = (quint8(f[8]) << 8) | quint8(f[9]);
    // The size is compared first, so the trailer index is reached only when it lies inside the
    // frame.
    if (f.size() != 13 + n || quint8(f[12 + n]) != 0x55)
        return -1;
    const quint16 crc = quint16((quint8(f[10 + n]) << 8) | quint8(f[11 + n]));
    if (crc16(f.mid(4, 6 + n)) != crc)
        return -1;
    return quint8(f[6]);
}

} // namespace qcw150

Laser_QCW150::~Laser_QCW150() { closePort(); }

void Laser_QCW150::closePort()
{
    if (m_fd < 0)
        return;
    ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    m_fd = -1;
}

bool Laser_QCW150::connect(const QString& port)
{
    // An open port is dropped before the new one is tried, so a failed connect leaves the object
    // disconnected.
    closePort();
    const QString device = ov::comPortDevice(port);
    const int fd = device.isEmpty() ? -1 : ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        qInfo(QT_TRANSLATE_NOOP("Messages", "QCW150 连接失败 "));
        return false;
    }
    termios t{};
    // Exclusive mode makes further opens of the device fail, which keeps other programs from
    // mixing bytes into the exchange.
    bool ok = ioctl(fd, TIOCEXCL) == 0 && tcgetattr(fd, &t) == 0;
    if (ok) {
        cfmakeraw(&t);
        t.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
        t.c_cflag |= CS8 | CLOCAL | CREAD;
        // With both at zero a read returns at once with what is there; the waiting is done by
        // poll, against a deadline.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        ok = cfsetispeed(&t, B9600) == 0 && cfsetospeed(&t, B9600) == 0 && tcsetattr(fd, TCSANOW, &t) == 0
            && tcflush(fd, TCIOFLUSH) == 0;
    }
    if (!ok) {
        ioctl(fd, TIOCNXCL);
        ::close(fd);
        qInfo(QT_TRANSLATE_NOOP("Messages", "QCW150 连接失败 "));
        return false;
    }
    // Stored only after the whole setup succeeded, because isConnected looks at nothing else. The
    // laser itself has not been asked anything yet.
    m_fd = fd;
    qInfo("QCW150 连接成功 ");
    return true;
}

bool Laser_QCW150::writeAll(const QByteArray& bytes)
{
    using Steady = std::chrono::steady_clock;
    // Fixed once before the loop, so a port that accepts a few bytes at a time cannot stretch the
    // time-out.
    const auto end = Steady::now() + std::chrono::milliseconds(ov::Clock::ins().realMs(kTimeoutMs));
    int done = 0;
    while (done < bytes.size()) {
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Steady::now()).count());
        pollfd p{m_fd, POLLOUT, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0)
            return false;
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return false;
        done += int(n);
    }
    return true;
}

QByteArray Laser_QCW150::readAnswer()
{
    using Steady = std::chrono::steady_clock;
    const auto end = Steady::now() + std::chrono::milliseconds(ov::Clock::ins().realMs(kTimeoutMs));
    QByteArray in;
    while (in.size() < kAnswerMax && !in.endsWith('\r')) {
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Steady::now()).count());
        pollfd p{m_fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0)
            break;
        char buf[256];
        const ssize_t n = ::read(m_fd, buf, std::min<size_t>(sizeof buf, size_t(kAnswerMax - in.size())));
        if (n <= 0)
            break;
        in.append(buf, int(n));
    }
    // A time-out or read error returns whatever arrived, perhaps nothing; answerArgument turns an
    // incomplete frame into -1.
    return in;
}

bool Laser_QCW150::setGate(bool open)
{
    if (!isConnected())
        return false;
    tcflush(m_fd, TCIFLUSH); // an answer that came too late is no answer to this request
    if (!writeAll(qcw150::toText(qcw150::gateFrame(open))))
        return false;
    // A refusal, a damaged answer and silence all give false, so false after the write does not
    // prove that the gate stayed as it was.
    return qcw150::answerArgument(readAnswer()) == qcw150::Accepted;
}

bool Laser_QCW150::sendValues()
{
    // Not answered: the write is all there is to check.
    if (writeAll(qcw150::toText(qcw150::setFrame(m_freq, m_duty, m_power))))
        return true;
    qInfo("设置功率或频率失败 ");
    return false;
}

bool Laser_QCW150::setFreq(double freq)
{
    if (!isConnected())
        return false;
    // Stored before sending and kept if the write fails, so the next successful setter carries it
    // too.
    m_freq = freq;
    return sendValues();
}

bool Laser_QCW150::setPower(double power)
{
    if (!isConnected())
        return false;
    m_power = power;
    return sendValues();
}

bool Laser_QCW150::setDuty(double duty)
{
    if (!isConnected())
        return false;
    m_duty = duty;
    return sendValues();
}

bool Laser_QCW150::setFpd(double freq, double power, double duty)
{
    if (!isConnected())
        return false;
    // Zero is a real value here; only negatives keep the old one. (-1, 50, -1) changes the power
    // alone, yet the frame still carries all three.
    if (freq >= 0)
        m_freq = freq;
    if (power >= 0)
        m_power = power;
    if (duty >= 0)
        m_duty = duty;
    return sendValues();
}
