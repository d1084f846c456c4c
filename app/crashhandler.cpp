/*
 * Turns a fatal signal into a dump file, the emergency steps, a log line and a notice, then raises
 * the signal again with its default action. installCrashHandler prepares beforehand what the
 * handler needs, such as paths, the UTC offset and an alternate stack, and leaves it in fixed
 * globals that the handler reads. An uncaught exception joins the same path: onTerminate stores
 * its text and aborts. g_crashing lets one entry through, and an alarm bounds the time it may
 * take.
 */
#include "app/crashhandler.h"

#include "base/ovpaths.h"

#include <QByteArray>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <typeinfo>
#include <unistd.h>

// Everything below the install function runs inside a signal handler: only
// async-signal-safe calls, fixed buffers, nothing allocated, until the emergency calls.
// Those are the system's own last safe-state attempt; alarm() bounds them.

namespace ov {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr unsigned kAlarmSeconds = 10;

std::atomic<bool> g_installed{false};
// Counts entries into onCrash; the one that finds 0 does the work.
std::atomic<int> g_crashing{0};
// Kept for onAlarm, whose own argument is SIGALRM and not the signal that started the crash path.
std::atomic<int> g_signal{0};

// Empty until install has run; notice writes no log line while it is.
char g_logDir[4096];        // <app dir>/log
char g_noticeProgram[4096]; // <exe dir>/OVMarkNotice
long g_utcOffset = 0;       // seconds east of UTC, taken at install
char g_exception[512];      // what an uncaught exception said
// The notice box's title and the text around the dump name; empty: the original texts.
char g_noticeTitle[512];
char g_noticeHead[1024];
char g_noticeTail[512];
char g_altStack[64 * 1024];

// ---- async-signal-safe text helpers ---------------------------------------------

struct Buf {
    char* p;
    size_t cap;
    // Length without the closing zero, which is what writeAll needs.
    size_t n = 0;
    // Text that does not fit is cut: the loop stops one short of cap so that the closing zero has
    // room.
    void add(const char* s)
    {
        while (*s && n + 1 < cap)
            p[n++] = *s++;
        p[n] = 0;
    }
    // Digits are collected lowest first and emitted backwards. Width pads with zeros on the left,
    // so num(7, 2) gives "07".
    void num(long long v, int width = 0)
    {
        char tmp[24];
        int i = 0;
        bool neg = v < 0;
        // Negating in unsigned arithmetic keeps the smallest long long from overflowing.
        unsigned long long u = neg ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        do {
            tmp[i++] = char('0' + u % 10);
            u /= 10;
        } while (u && i < 23);
        while (i < width && i < 23)
            tmp[i++] = '0';
        if (neg)
            add("-");
        while (i > 0) {
            char c[2] = {tmp[--i], 0};
            add(c);
        }
    }
    // Takes four bits at a time, lowest first, and emits them reversed. The do loop runs at least
    // once, so zero gives "0x0".
    void hex(unsigned long long v)
    {
        add("0x");
        char tmp[17];
        int i = 0;
        do {
            tmp[i++] = "0123456789abcdef"[v & 15];
            v >>= 4;
        } while (v && i < 16);
        while (i > 0) {
            char c[2] = {tmp[--i], 0};
            add(c);
        }
    }
};

// write may accept only part of the text, so the loop carries on from where it stopped. An
// interrupted call is repeated; any other failure drops the rest.
void writeAll(int fd, const char* s, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, s, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        s += w;
        n -= size_t(w);
    }
}
void writeStr(int fd, const char* s) { writeAll(fd, s, std::strlen(s)); }

struct Civil {
    int year, month, day, hour, minute, second;
};

// "yyyy-MM-dd", as the log file names and stamps have it.
void addDate(Buf& b, const Civil& c)
{
    b.num(c.year, 4);
    b.add("-");
    b.num(c.month, 2);
    b.add("-");
    b.num(c.day, 2);
}

// Local time from the offset taken at install (localtime is not async-signal-safe).
Civil localNow()
{
    const long long t = static_cast<long long>(::time(nullptr)) + g_utcOffset;
    long long days = t / 86400;
    long long secs = t % 86400;
    // Division truncates towards zero, so a time before 1970 leaves a negative remainder: t = -1
    // becomes day -1 at 23:59:59.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    // Civil-from-days (proleptic Gregorian calendar).
    days += 719468;
    // Years are counted from 1 March in eras of 400 years (146097 days), which puts the leap day
    // at a year's end. Day 0, 1 January 1970, gives era 4, doe 135080, yoe 369 and doy 306.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // The month counted from March: doy 306 gives 10, which becomes January. January and February
    // close the March-based year, so the calendar year is one higher for them, here 369 + 1600 + 1
    // = 1970.
    const long long mp = (5 * doy + 2) / 153;
    Civil c;
    c.day = int(doy - (153 * mp + 2) / 5 + 1);
    c.month = int(mp < 10 ? mp + 3 : mp - 9);
    c.year = int(yoe + era * 400 + (c.month <= 2 ? 1 : 0));
    c.hour = int(secs / 3600);
    c.minute = int(secs % 3600 / 60);
    c.second = int(secs % 60);
    return c;
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// "application_<stamp>.dmp", or with "_1", "_2", ... when that name exists already.
int createDump(const Civil& c, char* name, size_t cap)
{
    // A fresh Buf restarts the name at its first byte on each round, and the caller reads the
    // chosen name from the same array.
    for (int k = 0; k < 1000; ++k) {
        Buf b{name, cap};
        b.add("application_");
        b.num(c.year, 4);
        b.num(c.month, 2);
        b.num(c.day, 2);
        b.num(c.hour, 2);
        b.num(c.minute, 2);
        b.num(c.second, 2);
        if (k > 0) {
            b.add("_");
            b.num(k);
        }
        b.add(".dmp");
        // O_EXCL makes creating the file the test for a free name, with no gap between check and
        // use. Only EEXIST leads to the next number; another error would repeat, so it is returned
        // at once.
        const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void writeDump(int fd, int sig, siginfo_t* info)
{
    char line[1024];
    Buf b{line, sizeof line};
    b.add("signal: ");
    b.num(sig);
    b.add(" (");
    b.add(signalName(sig));
    b.add(")\nthread: ");
    b.num(static_cast<long long>(::syscall(SYS_gettid)));
    b.add("\nprocess: ");
    b.num(static_cast<long long>(::getpid()));
    // si_addr carries a fault address for these signals; an abort has none to report.
    if (info && (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL)) {
        b.add("\naddress: ");
        b.hex(reinterpret_cast<unsigned long long>(info->si_addr));
    }
    if (g_exception[0]) {
        b.add("\nexception: ");
        b.add(g_exception);
    }
    b.add("\nbacktrace:\n");
    // The header is written before the stack is walked, so it is kept even if the backtrace itself
    // fails.
    writeAll(fd, line, b.n);
    void* frames[64];
    // backtrace_symbols_fd writes straight to the descriptor, whereas backtrace_symbols would
    // allocate its result.
    const int n = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, n, fd);
}

// Tells of the crash in three places: standard error, the day's log file and the notice program. A
// missing log directory or program skips its own part and leaves the others working.
void notice(const char* dumpName, const Civil& c)
{
    // "当前程序遇到异常.\n  异常文件:%1"
    static const char kText[] = "\xe5\xbd\x93\xe5\x89\x8d\xe7\xa8\x8b\xe5\xba\x8f\xe9\x81\x87\xe5\x88\xb0\xe5\xbc\x82"
                                "\xe5\xb8\xb8.\n  \xe5\xbc\x82\xe5\xb8\xb8\xe6\x96\x87\xe4\xbb\xb6:";
    char text[1024];
    Buf t{text, sizeof text};
    t.add(kText);
    t.add(dumpName);

    writeStr(2, text);
    writeStr(2, "\n");

    if (g_logDir[0]) {
        char path[4200];
        Buf p{path, sizeof path};
        p.add(g_logDir);
        p.add("/");
        addDate(p, c);
        p.add(".txt");
        ::mkdir(g_logDir, 0755);
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            char line[1200];
            Buf l{line, sizeof line};
            l.add("[");
            addDate(l, c);
            l.add(" ");
            l.num(c.hour, 2);
            l.add(":");
            l.num(c.minute, 2);
            l.add(":");
            l.num(c.second, 2);
            // The clock was read in whole seconds, so the milliseconds are filled with zeros.
            l.add(".000] [FATAL] ");
            l.add(text);
            l.add("\n");
            writeAll(fd, line, l.n);
            ::close(fd);
        }
    }

    if (g_noticeProgram[0] && ::access(g_noticeProgram, X_OK) == 0) {
        char boxText[2048];
        Buf bt{boxText, sizeof boxText};
        // Either part is enough to select the translated text, since a text may begin or end with
        // the dump name.
        if (g_noticeHead[0] || g_noticeTail[0]) {
            bt.add(g_noticeHead);
            bt.add(dumpName);
            bt.add(g_noticeTail);
        } else {
            bt.add(text);
        }
        // The child turns into the notice program while the parent goes on to end the process
        // without waiting for it. If execv fails, _exit stops the child before it can continue
        // along the crash path.
        const pid_t pid = ::fork();
        if (pid == 0) {
            // "错误提示"
            char title[512] = "\xe9\x94\x99\xe8\xaf\xaf\xe6\x8f\x90\xe7\xa4\xba";
            if (g_noticeTitle[0]) {
                // The new Buf starts at length 0, so the translated title replaces the default
                // instead of following it.
                Buf tb{title, sizeof title};
                tb.add(g_noticeTitle);
            }
            char* argv[] = {g_noticeProgram, title, boxText, nullptr};
            ::execv(g_noticeProgram, argv);
            ::_exit(127);
        }
    }
}

[[noreturn]] void endWithSignal(int sig)
{
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = SIG_DFL;
    ::sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
    // A signal is blocked while its own handler runs, so raise would leave it pending. Unblocking
    // it lets the default action end the process with that signal; _exit covers the case where
    // raise returns.
    sigset_t set;
    ::sigemptyset(&set);
    ::sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

void onAlarm(int)
{
    // The emergency calls hung: end with the crash's own signal.
    const int sig = g_signal.load();
    endWithSignal(sig ? sig : SIGABRT);
}

void onCrash(int sig, siginfo_t* info, void*)
{
    // 1. Once only; a thread that crashes while the path runs waits for the end.
    if (g_crashing.fetch_add(1) != 0) {
        // pause returns after a handled signal, hence the endless loop.
        for (;;)
            ::pause();
    }
    // Must precede the alarm, because onAlarm reads it.
    g_signal.store(sig);

    // 2. A bound on everything that follows.
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onAlarm;
    ::sigemptyset(&sa.sa_mask);
    ::sigaction(SIGALRM, &sa, nullptr);
    ::alarm(kAlarmSeconds);

    // 3. The dump.
    const Civil now = localNow();
    char name[128];
    const int fd = createDump(now, name, sizeof name);
    // Without a dump file the emergency steps and the notice still follow.
    if (fd >= 0) {
        writeDump(fd, sig, info);
        ::close(fd);
    }

    // 4.-6. The emergency calls, in their order.
    runCrashSteps();

    // 7. The notice.
    notice(name, now);

    endWithSignal(sig);
}

void onTerminate()
{
    // Keep what the exception said for the dump, then take the signal path.
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            // Copying one byte less than the size leaves the last byte of the zero-initialised
            // array as the terminator.
            std::strncpy(g_exception, ex.what(), sizeof g_exception - 1);
        } catch (...) {
            std::strncpy(g_exception, "unknown exception", sizeof g_exception - 1);
        }
    }
    // Raises SIGABRT, which brings the stored text to onCrash.
    std::abort();
}

} // namespace

void setCrashNoticeTexts(const QString& title, const QString& text)
{
    // "A %1 B" gives the head "A " and the tail " B". Without "%1" the whole text is the head, and
    // the dump name comes after it.
    const int at = text.indexOf(QLatin1String("%1"));
    const QByteArray head = (at < 0 ? text : text.left(at)).toUtf8();
    const QByteArray tail = (at < 0 ? QString() : text.mid(at + 2)).toUtf8();
    const QByteArray t = title.toUtf8();
    std::strncpy(g_noticeTitle, t.constData(), sizeof g_noticeTitle - 1);
    std::strncpy(g_noticeHead, head.constData(), sizeof g_noticeHead - 1);
    std::strncpy(g_noticeTail, tail.constData(), sizeof g_noticeTail - 1);
}

void installCrashHandler()
{
    // exchange returns the previous value, so one call alone gets past this point.
    if (g_installed.exchange(true))
        return;

    const QByteArray logDir = QFile::encodeName(ov::appDir() + QStringLiteral("/log"));
    std::strncpy(g_logDir, logDir.constData(), sizeof g_logDir - 1);
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        // readlink does not add a closing zero; one byte was held back for it.
        exe[n] = 0;
        if (char* slash = std::strrchr(exe, '/')) {
            // Cuts behind the last slash and keeps it, so "/opt/x/app" becomes "/opt/x/" and the
            // program name can be appended directly.
            slash[1] = 0;
            Buf b{g_noticeProgram, sizeof g_noticeProgram};
            b.add(exe);
            b.add(kCrashNoticeProgram);
        }
    }
    const time_t t = ::time(nullptr);
    struct tm local;
    if (::localtime_r(&t, &local))
        g_utcOffset = local.tm_gmtoff;

    // backtrace() loads its unwinder on first use; do that now, not in the handler.
    void* frame[1];
    ::backtrace(frame, 1);

    stack_t ss;
    // After a stack overflow the normal stack has no room for a handler. SA_ONSTACK below makes
    // onCrash run on this memory for the thread that installs it.
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof g_altStack;
    ss.ss_flags = 0;
    ::sigaltstack(&ss, nullptr);

    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = onCrash;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigemptyset(&sa.sa_mask);
    for (int sig : kFatalSignals)
        ::sigaction(sig, &sa, nullptr);
    std::set_terminate(onTerminate);
}

} // namespace ov
