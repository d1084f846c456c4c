#pragma once
// A card transport for the library's tests: records every call and text, replies from a
// script per command, and can fail an exchange. And a clock that runs waits at once.

#include "flyscan/himcc.h"
#include "flyscan/vds2clock.h"

#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace flytest {

struct McCall {
    std::string op;
    std::string text;
};

class FakeMcc : public NS_VEL_VDS2::HIMCC {
public:
    static constexpr const char* kFail = "<fail>"; // a scripted reply that fails the exchange

    // Replies to a command, in turn; the last one stays. A match ending in '*' is a prefix.
    void script(const std::string& match, std::vector<std::string> replies);
    // The texts of the calls of one operation, in order.
    std::vector<std::string> texts(const std::string& op) const;
    // Every text the card received (SendCmd, SendLine, GetResponse), in order.
    std::vector<std::string> sent() const;
    void clear() { calls.clear(); }

    std::vector<McCall> calls;
    std::string defaultReply = "[CNC]";
    int corFileResult = 1;
    int bufferCount = 0;
    double zeroX = 0, zeroY = 0;

    const char* GetName() override;
    int Open() override;
    int Init() override;
    void Close() override;
    int SetPara(const NS_VEL_VDS2::TMCCPara&) override;
    int OpenMotorBuffer() override;
    void CloseMotorBuffer() override;
    int IsMotorBufferOpen() override;
    int GetPulsePerUnitX() override;
    int GetPulsePerUnitY() override;
    int GetPulsePerUnitZ() override;
    int GetResponse(char* reply, int len, const std::string& cmd) override;
    int SendCmd(const std::string& cmd) override;
    int SendLine(const std::string& cmd) override;
    int GetBufferCount() override;
    int IsBufferFull() override;
    int IsBufferEmpty() override;
    int GetAxisPos(int axis, double* pos) override;
    int GetPos(double* x, double* y, double* z, double* w) override;
    int MoveXY(double x, double y) override;
    int MoveAxis(int axis, double pos) override;
    int JogAxis(int axis, int positive) override;
    int MoveAxisRel(int axis, double dist) override;
    void KillAxis(int axis) override;
    void Activate() override;
    void StopAxis(int axis) override;
    int ReadVar(char type, int number) override;
    void CaptureZeroPos(double* x, double* y) override;
    double ToMachineX(double x) override;
    double ToMachineY(double y) override;
    double ToWorkX(double x) override;
    double ToWorkY(double y) override;
    void GetZeroPos(double* x, double* y) override;
    int LoadCorFile(const char* file, int table) override;

private:
    struct Rule {
        std::string match;
        std::deque<std::string> replies;
    };
    std::string replyTo(const std::string& cmd);
    void record(const char* op, const std::string& text = std::string()) { calls.push_back({op, text}); }
    std::vector<Rule> m_rules;
};

// Sleeps advance the time at once and are recorded.
class FakeClock : public NS_VEL_VDS2::IClock {
public:
    std::uint32_t TickCount() override { return now; }
    void Sleep(unsigned ms) override
    {
        sleeps.push_back(ms);
        now += ms;
    }
    std::uint32_t now = 1000;
    std::vector<unsigned> sleeps;
};

// Installs a fake clock for the lifetime of the object.
class ScopedClock {
public:
    ScopedClock() { NS_VEL_VDS2::SetLibraryClock(&clock); }
    ~ScopedClock() { NS_VEL_VDS2::SetLibraryClock(nullptr); }
    FakeClock clock;
};

// True when `want` appears in `have` in order (not necessarily next to each other).
inline ::testing::AssertionResult inOrder(const std::vector<std::string>& have, const std::vector<std::string>& want)
{
    std::size_t i = 0;
    for (const std::string& h : have)
        if (i < want.size() && h == want[i])
            ++i;
    if (i == want.size())
        return ::testing::AssertionSuccess();
    std::string all;
    for (const std::string& h : have)
        all += h + "\n";
    return ::testing::AssertionFailure() << "missing \"" << want[i] << "\" in order in:\n" << all;
}

// How many of the lines begin with `prefix`.
inline std::size_t count(const std::vector<std::string>& have, const std::string& prefix)
{
    std::size_t n = 0;
    for (const std::string& h : have)
        n += h.rfind(prefix, 0) == 0;
    return n;
}

} // namespace flytest
