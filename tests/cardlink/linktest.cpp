/*
 * Gives each card link test a directory, cardlink.ini and lock file of its own, and gives the
 * peer's tests a TCP client that sends and reads raw bytes. SetUp has to come before a test's
 * first mcc_config, since it sets the environment and writes the settings; openTcp then notes each
 * slot for TearDown to close. Callbacks from the library land in one process-wide collector.
 * RawClient gathers what it receives in one buffer, from which its read methods cut their results,
 * so bytes behind one answer wait for the next read.
 */
#include "linktest.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace linktest {

std::string binDir()
{
    const char* d = std::getenv("OV_BIN_DIR");
    if (d && *d)
        return d;
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    // readlink adds no NUL, hence the byte kept free; when it fails the path is empty, and so is
    // the result.
    exe[n > 0 ? n : 0] = 0;
    std::string p = exe;
    return p.substr(0, p.rfind('/'));
}

TempDir::TempDir()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/cardlink-test-XXXXXX";
    // mkdtemp fills in the X's in place, so it needs a writable copy; if it fails, m_path stays
    // empty and SetUp stops the test.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (mkdtemp(buf.data()))
        m_path = buf.data();
}

TempDir::~TempDir()
{
    std::error_code ec;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const
{
    std::ofstream f(file(name), std::ios::binary | std::ios::trunc);
    f << bytes;
}

std::string TempDir::read(const std::string& name) const
{
    // A missing file reads as an empty string, so countInLog gives 0 before anything was logged.
    std::ifstream f(file(name), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void LinkTest::SetUp()
{
    ASSERT_FALSE(m_dir.path().empty());
    setenv("OVMARK_APP_DIR", m_dir.path().c_str(), 1);
    setenv("CARDLINK_LOCK_FILE", m_dir.file("MCC_PIPE.lock").c_str(), 1);
    writeIni();
    Calls::ins().clear();
}

void LinkTest::TearDown()
{
    for (int s : m_slots)
        mcc_close(s);
}

void LinkTest::writeIni(int npv, int level, const std::string& extra)
{
    std::string ini = "[Net]\n";
    if (npv)
        ini += "NetProtocolVer=" + std::to_string(npv) + "\n";
    ini += "RecvTimeoutMs=" + std::to_string(m_timeoutMs) + "\n";
    ini += "[Log]\nInfoLevelLow=" + std::to_string(level) + "\nLogFile=" + m_dir.file("cardlink.log") + "\n";
    // Lines in extra belong to [Log] unless they open a section of their own.
    ini += extra;
    m_dir.write("cardlink.ini", ini);
}

int LinkTest::countInLog(const std::string& text) const
{
    const std::string l = log();
    int n = 0;
    // The search goes on behind each match: "aa" is found once in "aaa".
    for (size_t at = l.find(text); at != std::string::npos; at = l.find(text, at + text.size()))
        ++n;
    return n;
}

int LinkTest::openTcp(int slot, const ov::peer::CardPeer& peer)
{
    // Noted before the open, so TearDown closes the slot even when the open fails.
    m_slots.push_back(slot);
    if (mcc_config(slot, 1, peer.port(), "127.0.0.1") != 0)
        return -100;
    return mcc_open(slot);
}

std::vector<std::string> LinkTest::texts(const ov::peer::CardPeer& peer) const
{
    std::vector<std::string> out;
    for (const auto& r : peer.requests())
        out.push_back(r.text);
    return out;
}

Calls& Calls::ins()
{
    static Calls c;
    return c;
}

void Calls::onProgress(int percent, int bytes) { ins().progress.emplace_back(percent, bytes); }
void Calls::onMessage(const char* text, int level) { ins().messages.emplace_back(text ? text : "", level); }

void Calls::clear()
{
    progress.clear();
    messages.clear();
}

bool Calls::hasMessage(const std::string& text, int level) const
{
    for (const auto& m : messages)
        if (m.first == text && m.second == level)
            return true;
    return false;
}

RawClient::RawClient(int port)
{
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // After a failed connect m_fd is -1: ok() is false, send does nothing and fill returns at
    // once.
    if (connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(m_fd);
        m_fd = -1;
        return;
    }
    const int one = 1;
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

RawClient::~RawClient()
{
    if (m_fd >= 0)
        close(m_fd);
}

void RawClient::send(const std::string& bytes)
{
    size_t done = 0;
    while (m_fd >= 0 && done < bytes.size()) {
        // A send may take only part of the bytes, so the loop goes on from there; MSG_NOSIGNAL
        // turns a closed connection into an error instead of a SIGPIPE.
        const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

// Does one poll and at most one recv. False covers both a time-out and the end of the connection;
// only the latter sets m_eof.
bool RawClient::fill(int timeoutMs)
{
    if (m_fd < 0 || m_eof)
        return false;
    pollfd p{m_fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return false;
    char tmp[16384];
    const ssize_t n = recv(m_fd, tmp, sizeof tmp, 0);
    if (n <= 0) {
        m_eof = true;
        return false;
    }
    m_buf.append(tmp, size_t(n));
    return true;
}

namespace {
long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

std::string RawClient::readToNul(int timeoutMs)
{
    const long long end = nowMs() + timeoutMs;
    for (;;) {
        // The buffer is searched before the socket is read, so two answers that came together are
        // returned by two calls without waiting.
        const size_t z = m_buf.find('\0');
        if (z != std::string::npos) {
            std::string out = m_buf.substr(0, z + 1);
            m_buf.erase(0, z + 1);
            return out;
        }
        const long long left = end - nowMs();
        // On time-out or close the caller gets what there is, without a NUL, so a comparison with
        // z(...) fails.
        if (left <= 0 || !fill(int(left))) {
            std::string out;
            out.swap(m_buf);
            return out;
        }
    }
}

std::string RawClient::readExactly(size_t n, int timeoutMs)
{
    const long long end = nowMs() + timeoutMs;
    while (m_buf.size() < n) {
        const long long left = end - nowMs();
        if (left <= 0 || !fill(int(left)))
            break;
    }
    std::string out = m_buf.substr(0, std::min(n, m_buf.size()));
    m_buf.erase(0, out.size());
    return out;
}

std::string RawClient::readFor(int timeoutMs)
{
    const long long end = nowMs() + timeoutMs;
    // Goes on reading after data has come, which lets a test show that nothing more follows.
    for (long long left = timeoutMs; left > 0; left = end - nowMs())
        if (!fill(int(left)))
            break;
    std::string out;
    out.swap(m_buf);
    return out;
}

bool RawClient::closedByPeer(int timeoutMs)
{
    const long long end = nowMs() + timeoutMs;
    while (!m_eof) {
        const long long left = end - nowMs();
        if (left <= 0)
            return false;
        fill(int(left));
    }
    return true;
}

} // namespace linktest
