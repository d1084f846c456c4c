// cardlink.ini, the leveled log, the slot table and the exchange lock.
#include "cardlink/linkcore.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace cardlink {
namespace {

struct Settings {
    std::atomic<int> threshold{1};
    std::atomic<int> npvPermission{1};
    std::atomic<int> recvTimeoutMs{5000};
    std::mutex m; // guards the strings below
    std::string logFile;
    std::map<int, std::string> comPaths;
};

// The library's state is never destroyed: a caller's thread may still be inside an exchange
// while the process exits and the static destructors run.
Settings& settings()
{
    static Settings* s = new Settings;
    return *s;
}

const char* levelName(int level)
{
    static const char* const names[] = {"Detail", "Info", "Warning", "Error", "Critical", "Important"};
    return level >= 0 && level <= 5 ? names[level] : "Unknown";
}

// Private-profile style reader: [Section] and key=value lines, ';' or '#' comments.
using Ini = std::map<std::string, std::map<std::string, std::string>>;

std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

std::string trim(const std::string& s)
{
    const char* ws = " \t\r\n";
    const auto b = s.find_first_not_of(ws);
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

Ini readIni(const std::string& path)
{
    Ini ini;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return ini;
    std::string section;
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        std::string t = trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#')
            continue;
        if (t[0] == '[') {
            const auto e = t.find(']');
            section = lower(trim(t.substr(1, e == std::string::npos ? std::string::npos : e - 1)));
            continue;
        }
        const auto eq = t.find('=');
        if (eq == std::string::npos)
            continue;
        ini[section][lower(trim(t.substr(0, eq)))] = trim(t.substr(eq + 1));
    }
    std::fclose(f);
    return ini;
}

// GetPrivateProfileInt: missing key gives the default, otherwise the leading decimal number.
int iniInt(const Ini& ini, const char* section, const char* key, int def)
{
    const auto s = ini.find(section);
    if (s == ini.end())
        return def;
    const auto k = s->second.find(key);
    if (k == s->second.end())
        return def;
    const long v = std::strtol(k->second.c_str(), nullptr, 10);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

std::string iniText(const Ini& ini, const char* section, const char* key)
{
    const auto s = ini.find(section);
    if (s == ini.end())
        return {};
    const auto k = s->second.find(key);
    return k == s->second.end() ? std::string() : k->second;
}

// The directory of the host executable with its trailing '/', or empty after logging why.
std::string appDir()
{
    if (const char* over = std::getenv("OVMARK_APP_DIR"); over && *over) {
        std::string d = over;
        if (d.back() != '/')
            d += '/';
        return d;
    }
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        const int err = errno;
        pfLog(Error, "TConfigEx::LoadConfig", "Get cardlink.dll's app path failed:%s\n", sysError(err).c_str());
        return {};
    }
    exe[n] = 0;
    char* cut = std::strrchr(exe, '/');
    if (!cut) {
        pfLog(Error, "TConfigEx::LoadConfig", "Invliad config filename:[%s]\n", exe);
        return {};
    }
    cut[1] = 0;
    return exe;
}

// ---- log sink ----
struct LogSink {
    std::mutex m;
    std::string path;
    FILE* file = nullptr;
};

LogSink& sink()
{
    static LogSink* s = new LogSink;
    return *s;
}

void writeLine(const char* line, size_t len)
{
    std::string target;
    {
        auto& st = settings();
        std::lock_guard<std::mutex> g(st.m);
        target = st.logFile;
    }
    auto& s = sink();
    std::lock_guard<std::mutex> g(s.m);
    if (target != s.path) {
        if (s.file)
            std::fclose(s.file);
        s.file = target.empty() ? nullptr : std::fopen(target.c_str(), "ae");
        s.path = target;
    }
    FILE* out = s.file ? s.file : stderr;
    std::fwrite(line, 1, len, out);
    std::fflush(out);
}

// ---- lock ----
struct LockState {
    std::recursive_mutex m;
    int depth = 0;     // nesting of the owning thread
    int fileDepth = 0; // depth at which the file lock was taken, 0 = not held
    int fd = -1;
    std::string path;
    long long lastLook = -1; // when the file was last looked at for waiting processes
};

LockState& lockState(int slotNo)
{
    static LockState* s = new LockState[kSlots];
    return s[slotNo];
}

// Opens (or keeps) the card's lock file; called with the in-process mutex held.
int lockFd(LockState& st, int slotNo)
{
    const std::string p = lockPath(slotNo);
    if (st.fd >= 0 && p == st.path)
        return st.fd;
    if (st.fd >= 0)
        close(st.fd);
    st.path = p;
    st.fd = open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (st.fd < 0) {
        const int err = errno;
        pfLog(Critical, "pf_net_open", "Create mutex failed::%s\n", sysError(err).c_str());
        return -1;
    }
    struct stat sb;
    if (fstat(st.fd, &sb) != 0 || sb.st_uid != getuid() || !S_ISREG(sb.st_mode)) {
        pfLog(Critical, "pf_net_open", "Create mutex failed::[%d]-[%s is not our own lock file]\n", EPERM, p.c_str());
        close(st.fd);
        st.fd = -1;
    }
    return st.fd;
}

bool tryFlock(int fd)
{
    int r;
    do {
        r = flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

// A process waiting for the file marks itself with a read lock on the file's first byte
// (independent of the flock), so that a holder coming straight back lets it go first
// instead of taking the lock again in the instant it is free.
void markWaiting(int fd, bool on)
{
    struct flock fl {};
    fl.l_type = short(on ? F_RDLCK : F_UNLCK);
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    fcntl(fd, F_OFD_SETLK, &fl);
}

bool othersWaiting(int fd)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    return fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

// Takes the file lock, waiting at most the receive time-out. Waiting processes are looked
// for at most once a millisecond: a look costs as much as the lock, and a waiter tries only
// once a millisecond itself, so it still gets its turn within a try or two.
bool takeFileLock(LockState& st)
{
    const int fd = st.fd;
    const std::string& path = st.path;
    const long long now = steadyMs();
    const bool look = now != st.lastLook;
    if (look)
        st.lastLook = now;
    if ((!look || !othersWaiting(fd)) && tryFlock(fd))
        return true;
    const int timeout = recvTimeoutMs();
    const long long deadline = steadyMs() + timeout;
    markWaiting(fd, true);
    bool got = false;
    while (!got && steadyMs() < deadline) {
        timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
        got = tryFlock(fd);
    }
    markWaiting(fd, false);
    if (!got)
        pfLog(Critical, "pf_mutex_wait", "Wait for mutex [%s] timeout!(%d ms)\n", path.c_str(), timeout);
    return got;
}

} // namespace

// ---- settings ----
void loadConfig()
{
    const std::string dir = appDir();
    if (dir.empty())
        return;
    const Ini ini = readIni(dir + "cardlink.ini");
    auto& st = settings();
    st.npvPermission = iniInt(ini, "net", "netprotocolver", 1) == 2 ? 2 : 1;
    const int level = iniInt(ini, "log", "infolevellow", 1);
    st.threshold = level >= 0 && level <= 5 ? level : 1;
    const int timeout = iniInt(ini, "net", "recvtimeoutms", 5000);
    st.recvTimeoutMs = timeout > 0 ? timeout : 5000;
    {
        std::lock_guard<std::mutex> g(st.m);
        std::string file = iniText(ini, "log", "logfile");
        if (!file.empty() && file[0] != '/')
            file = dir + file;
        st.logFile = file;
        st.comPaths.clear();
        const auto com = ini.find("com");
        if (com != ini.end())
            for (const auto& [key, value] : com->second)
                if (key.size() > 3 && key.compare(0, 3, "com") == 0 && !value.empty())
                    st.comPaths[std::atoi(key.c_str() + 3)] = value;
    }
    pfLog(Info, nullptr, "Extended config:NetProtocolVer=[NPV%d],InfoLevelLow=[%s]\n", st.npvPermission.load(),
          levelName(st.threshold));
}

int npvPermission() { return settings().npvPermission; }
int recvTimeoutMs() { return settings().recvTimeoutMs; }

std::string comDevice(int comNumber)
{
    auto& st = settings();
    std::lock_guard<std::mutex> g(st.m);
    const auto it = st.comPaths.find(comNumber);
    if (it != st.comPaths.end())
        return it->second;
    return "/dev/ttyS" + std::to_string(comNumber - 1);
}

// ---- log ----
bool logOn(int level) { return level >= settings().threshold; }

void pfLog(int level, const char* function, const char* format, ...)
{
    if (!logOn(level))
        return;
    char line[4096]; // one buffer per call
    int n =
        std::snprintf(line, sizeof line, "[cardlink.dll][%s][%s]", levelName(level), function ? function : "GLOBAL");
    if (n < 0)
        return;
    if (n < int(sizeof line) - 1) {
        va_list ap;
        va_start(ap, format);
        const int m = std::vsnprintf(line + n, sizeof line - size_t(n), format, ap);
        va_end(ap);
        if (m > 0 && n + m > int(sizeof line) - 1)
            n = int(sizeof line) - 1; // cut
        else
            n += m > 0 ? m : 0;
    }
    if (n >= int(sizeof line) - 1) {
        // A cut line keeps its line feed, so the next line starts on its own.
        n = int(sizeof line) - 1;
        const size_t f = std::strlen(format);
        if (f > 0 && format[f - 1] == '\n')
            line[n - 1] = '\n';
        line[n] = 0;
    }
    writeLine(line, size_t(n));
}

std::string printable(const char* data, int length)
{
    std::string out;
    if (!data || length <= 0)
        return out;
    out.reserve(size_t(length));
    for (int i = 0; i < length && out.size() < 4096; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c == 0) {
            out += "\\0";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

std::string sysError(int err)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "[%d]-[%s]", err, err ? std::strerror(err) : "Unknown error!");
    return buf;
}

// ---- slots ----
bool validSlot(int n) { return n >= 0 && n < kSlots; }

Slot& slot(int n)
{
    static Slot* slots = new Slot[kSlots];
    return slots[n];
}

// ---- lock ----
std::string lockPath(int slotNo)
{
    std::string base;
    if (const char* over = std::getenv("CARDLINK_LOCK_FILE"); over && *over)
        base = over;
    else if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run)
        base = std::string(run) + "/MCC_PIPE.lock";
    else
        base = "/tmp/MCC_PIPE-" + std::to_string(getuid()) + ".lock";
    static constexpr char ext[] = ".lock";
    constexpr size_t extLen = sizeof ext - 1;
    const std::string card = "-" + std::to_string(slotNo);
    if (base.size() > extLen && base.compare(base.size() - extLen, extLen, ext) == 0)
        return base.substr(0, base.size() - extLen) + card + ext;
    return base + card;
}

ExchangeLock::ExchangeLock(int slotNo, bool crossProcess, bool lookUp) : m_slot(slotNo)
{
    auto& st = lockState(slotNo);
    st.m.lock();
    ++st.depth;
    if (crossProcess && st.fileDepth == 0 && isTcp(slotNo)) {
        // The name costs an environment look-up and a few strings: once per open, not per exchange.
        const int fd = lookUp || st.fd < 0 ? lockFd(st, slotNo) : st.fd;
        if (fd >= 0) {
            if (takeFileLock(st))
                st.fileDepth = st.depth;
            else
                m_ok = false;
        }
    }
}

ExchangeLock::~ExchangeLock()
{
    auto& st = lockState(m_slot);
    if (st.fileDepth == st.depth) {
        flock(st.fd, LOCK_UN);
        st.fileDepth = 0;
    }
    --st.depth;
    st.m.unlock();
}

bool lockFileUsable(int slotNo)
{
    auto& st = lockState(slotNo);
    std::lock_guard<std::recursive_mutex> g(st.m);
    return lockFd(st, slotNo) >= 0;
}

} // namespace cardlink
