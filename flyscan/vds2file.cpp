/*
 * Reads and writes files and converts numbers to and from text without depending on the locale. In
 * mode 1 the data goes to a temporary file beside the target, and Close renames it into place only
 * if every step succeeded, so a failed write leaves the old target as it was. Write errors are
 * remembered until Close, whose result is therefore the one to check.
 */
#include "flyscan/vds2file.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NS_VEL_VDS2 {

namespace {

// The mode a newly created file gets: the target's own, else what the process mask leaves.
mode_t newFileMode(const std::string& target)
{
    struct stat st;
    if (::stat(target.c_str(), &st) == 0)
        return st.st_mode & 07777;
    mode_t mask = 022;
    // umask() can only be read by changing it for the whole process, so the value is taken from
    // /proc. A mask of 022 gives 0666 & ~022 = 0644; it is also the fallback.
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "Umask:", 6) == 0)
                mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
        std::fclose(f);
    }
    return 0666 & ~mask;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

const char* skipToNumber(const char* p, bool& negative)
{
    while (*p && isBlank(*p))
        ++p;
    negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    return p;
}

} // namespace

// Mode 1 replaces the file and 2 appends; any other value means reading.
CStdFile::CStdFile(const std::string& path, int mode) : m_path(path), m_mode(mode == 1 || mode == 2 ? mode : 0) {}

CStdFile::~CStdFile() { Close(); }

bool CStdFile::Open()
{
    Close();
    m_failed = m_ended = false;
    if (m_mode == 1) {
        // Beside the target, so the rename stays on one file system.
        std::string pattern = m_path + ".XXXXXX";
        const int fd = mkstemp(&pattern[0]);
        if (fd < 0)
            return false;
        // mkstemp creates the file for its owner alone, so the wanted mode is set here.
        fchmod(fd, newFileMode(m_path));
        m_file = fdopen(fd, "wb");
        if (!m_file) {
            ::close(fd);
            ::unlink(pattern.c_str());
            return false;
        }
        m_temp = pattern;
        return true;
    }
    m_file = std::fopen(m_path.c_str(), m_mode == 2 ? "ab" : "rb");
    return m_file != nullptr;
}

// Appends the next line that is not empty to text, which it does not clear. Empty lines are
// skipped, which also makes "\r\n" act as one line end. A last line without a line end still
// counts.
bool CStdFile::ReadLine(std::string& text)
{
    if (!m_file || m_ended)
        return false;
    bool any = false;
    for (;;) {
        const int c = std::fgetc(m_file);
        if (c == EOF)
            return any;
        // A 0x00 or 0xFF byte ends the text for good: later calls return false until the file is
        // opened again.
        if (c == 0x00 || c == 0xFF) {
            m_ended = true;
            return any;
        }
        if (c == '\r' || c == '\n') {
            if (any)
                return true;
            continue;
        }
        text += static_cast<char>(c);
        any = true;
    }
}

bool CStdFile::WriteText(const std::string& text)
{
    if (!m_file || text.empty())
        return false;
    const std::size_t n = std::fwrite(text.data(), 1, text.size(), m_file);
    if (n != text.size())
        m_failed = true;
    return n > 0;
}

bool CStdFile::Write(const void* data, std::size_t size)
{
    if (!m_file)
        return false;
    const bool ok = size == 0 || std::fwrite(data, size, 1, m_file) == 1;
    if (!ok)
        m_failed = true;
    return ok;
}

std::size_t CStdFile::Read(void* data, std::size_t size) { return m_file ? std::fread(data, 1, size, m_file) : 0; }

bool CStdFile::Close()
{
    if (!m_file)
        return !m_failed;
    bool ok = !m_failed;
    if (!m_temp.empty()) {
        // The step stands left of && so that it runs even after an earlier failure. Data must
        // reach the disk before the rename, or a crash could leave the target incomplete.
        ok = std::fflush(m_file) == 0 && ok;
        ok = fsync(fileno(m_file)) == 0 && ok;
    }
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    if (!m_temp.empty()) {
        if (ok)
            ok = std::rename(m_temp.c_str(), m_path.c_str()) == 0;
        if (!ok)
            ::unlink(m_temp.c_str());
        m_temp.clear();
    }
    // Keeps the outcome, so a second Close, with no file open, returns the same result.
    m_failed = !ok;
    return ok;
}

std::string ModulePath(const std::string& name)
{
    char buf[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0)
        return name;
    // readlink adds no terminator, so the length must be given.
    const std::string exe(buf, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return name;
    return exe.substr(0, slash) + "/" + name;
}

std::string FormatG(double value)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

std::string FormatFixed3(double value)
{
    // Large enough for any finite double: up to 309 digits, a sign and ".000".
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0.000");
}

bool ParseFloatPrefix(const char* text, float& out)
{
    if (!text)
        return false;
    bool negative = false;
    const char* p = skipToNumber(text, negative);
    // The sign is already taken, and from_chars would accept a minus of its own, so "+-5" must be
    // refused here.
    if (*p == '+' || *p == '-')
        return false;
    float v = 0;
    // Reads as far as the number goes: "1.5mm" gives 1.5. On failure out keeps its value.
    const auto r = std::from_chars(p, p + std::strlen(p), v, std::chars_format::general);
    if (r.ec != std::errc())
        return false;
    out = negative ? -v : v;
    return true;
}

bool ParseIntPrefix(const char* text, long long& out)
{
    if (!text)
        return false;
    bool negative = false;
    const char* p = skipToNumber(text, negative);
    if (*p == '+' || *p == '-')
        return false;
    long long v = 0;
    const auto r = std::from_chars(p, p + std::strlen(p), v, 10);
    // Fails without digits or on overflow, leaving out unchanged. The digits are read without
    // their sign, so the lowest long long value counts as overflow.
    if (r.ec != std::errc())
        return false;
    out = negative ? -v : v;
    return true;
}

} // namespace NS_VEL_VDS2
