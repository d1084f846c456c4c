#pragma once
// The library's text logger: a header with level name and local time, then the message, to
// standard output, a file stream and a sink as the flags say. The library keeps the
// defaults (standard output only); the program compiles the same class.

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <utility>

namespace NS_VEL_VDS2 {

class ILogSink {
public:
    virtual ~ILogSink() = default;
    virtual void OnLog(const std::string& text, int level) = 0;
};

class CTextLogger {
public:
    enum { kOff = 1, kStdout = 2, kFile = 4, kSink = 8 };

    static CTextLogger& instance()
    {
        std::lock_guard<std::mutex> lock(slotMutex());
        if (!slot())
            slot() = new CTextLogger;
        return *slot();
    }
    // The program's explicit life of the instance. destroyInstance closes the file stream;
    // the next instance() starts again from the defaults. Only when no thread is logging.
    static void createInstance() { instance(); }
    static void destroyInstance()
    {
        CTextLogger* logger = nullptr;
        {
            std::lock_guard<std::mutex> lock(slotMutex());
            std::swap(logger, slot());
        }
        delete logger;
    }
    ~CTextLogger()
    {
        if (m_pFile)
            std::fclose(m_pFile);
    }
    CTextLogger(const CTextLogger&) = delete;
    CTextLogger& operator=(const CTextLogger&) = delete;

    static const char* levelName(int level)
    {
        switch (level) {
        case 1: return "INFO";
        case 2: return "WARNING";
        case 3: return "ERROR";
        case 4: return "FATAL";
        default: return "TEST";
        }
    }

    __attribute__((format(printf, 3, 4))) int print(int level, const char* format, ...)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        va_list args;
        va_start(args, format);
        const int n = vprintLocked(level, format, args);
        va_end(args);
        return n;
    }

    void printHeader(int level)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        headerLocked(level);
    }

    __attribute__((format(printf, 3, 4))) int printLine(int level, const char* format, ...)
    {
        // One lock for header and message, so lines of several threads do not interleave.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nLastLevel = level;
        if (m_nFlags == kOff || (level < m_nThreshold && !(m_nFlags & kSink)))
            return 0;
        headerLocked(level);
        va_list args;
        va_start(args, format);
        if (m_pSink && (m_nFlags & kSink)) {
            va_list copy;
            va_copy(copy, args);
            const int n = std::vsnprintf(m_szBuffer, sizeof m_szBuffer, format, copy);
            va_end(copy);
            if (n >= 0 && n < static_cast<int>(sizeof m_szBuffer) - 1) {
                m_szBuffer[n] = '\n';
                m_szBuffer[n + 1] = '\0';
            }
            forwardLocked(m_szBuffer, level);
        }
        int written = 0;
        if (level >= m_nThreshold) {
            if ((m_nFlags & kFile) && m_pFile) {
                va_list copy;
                va_copy(copy, args);
                written = std::vfprintf(m_pFile, format, copy);
                written += std::fputs("\n", m_pFile) >= 0 ? 1 : 0;
                va_end(copy);
            }
            if (m_nFlags & kStdout) {
                va_list copy;
                va_copy(copy, args);
                written = std::vprintf(format, copy);
                written += std::fputs("\n", stdout) >= 0 ? 1 : 0;
                va_end(copy);
                std::fflush(stdout);
            }
        }
        va_end(args);
        return written;
    }

    // The text as it stands (no formatting), at the level of the last call.
    int write(const char* text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return printLocked(m_nLastLevel, "%s", text ? text : "");
    }
    // Header, the text as it stands and a line end.
    int writeLine(int level, const char* text) { return printLine(level, "%s", text ? text : ""); }
    // The file stream: closed (the flag then writes nothing to a file) or flushed.
    void closeFile()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pFile)
            std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    void flushFile()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pFile)
            std::fflush(m_pFile);
    }

    void forwardToSink(const std::string& text, int level)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        forwardLocked(text, level);
    }

    // The library keeps the defaults; the program and the tests set these. The file given
    // to SetFile is the logger's from then on: closeFile and destroyInstance close it.
    void SetFlags(int flags)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nFlags = flags;
    }
    void SetThreshold(int level)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nThreshold = level;
    }
    void SetSink(ILogSink* sink)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pSink = sink;
    }
    void SetFile(std::FILE* file)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pFile = file;
    }
    int LastLevel()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nLastLevel;
    }

private:
    CTextLogger() = default;
    static std::mutex& slotMutex()
    {
        static std::mutex m;
        return m;
    }
    static CTextLogger*& slot()
    {
        static CTextLogger* logger = nullptr;
        return logger;
    }

    int vprintLocked(int level, const char* format, va_list args)
    {
        m_nLastLevel = level;
        if (m_pSink && (m_nFlags & kSink)) {
            va_list copy;
            va_copy(copy, args);
            std::vsnprintf(m_szBuffer, sizeof m_szBuffer, format, copy);
            va_end(copy);
            forwardLocked(m_szBuffer, level);
        }
        if (m_nFlags == kOff || level < m_nThreshold)
            return 0;
        int toFile = 0;
        int toStdout = 0;
        if ((m_nFlags & kFile) && m_pFile) {
            va_list copy;
            va_copy(copy, args);
            toFile = std::vfprintf(m_pFile, format, copy);
            va_end(copy);
        }
        if (m_nFlags & kStdout) {
            va_list copy;
            va_copy(copy, args);
            toStdout = std::vprintf(format, copy);
            va_end(copy);
        }
        return (m_nFlags & kStdout) ? toStdout : toFile;
    }

    __attribute__((format(printf, 3, 4))) int printLocked(int level, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        const int n = vprintLocked(level, format, args);
        va_end(args);
        return n;
    }

    void headerLocked(int level)
    {
        m_nLastLevel = level;
        if (m_nFlags == kOff || (level < m_nThreshold && !(m_nFlags & kSink)))
            return;
        char stamp[80];
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                      t.tm_hour, t.tm_min, t.tm_sec);
        printLocked(level, "[%s][%s]", levelName(level), stamp);
    }

    void forwardLocked(const std::string& text, int level)
    {
        if (m_pSink)
            m_pSink->OnLog(text, level);
    }

    std::mutex m_mutex;
    int m_nThreshold = 0;
    int m_nLastLevel = 0;
    int m_nFlags = kStdout;
    char m_szLogPath[260] = {};
    std::FILE* m_pFile = nullptr;
    ILogSink* m_pSink = nullptr;
    char m_szBuffer[2048] = {};
};

} // namespace NS_VEL_VDS2
