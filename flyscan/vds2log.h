#pragma once
// The library's text logger: a header with level name and local time, then the message.

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace NS_VEL_VDS2 {

class CTextLogger {
public:
    static CTextLogger& instance()
    {
        static CTextLogger logger;
        return logger;
    }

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

    __attribute__((format(printf, 3, 4))) int printLine(int level, const char* format, ...)
    {
        char stamp[80];
        localStamp(stamp, sizeof stamp);
        va_list args;
        va_start(args, format);
        int n = std::printf("[%s][%s]", levelName(level), stamp);
        n += std::vprintf(format, args);
        n += std::printf("\n");
        va_end(args);
        std::fflush(stdout);
        return n;
    }

private:
    CTextLogger() = default;

    static void localStamp(char* out, std::size_t size)
    {
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        std::snprintf(out, size, "%04d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                      t.tm_min, t.tm_sec);
    }
};

} // namespace NS_VEL_VDS2
