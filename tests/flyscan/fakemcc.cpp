#include "fakemcc.h"

#include <cstring>

namespace flytest {

void FakeMcc::script(const std::string& match, std::vector<std::string> replies)
{
    m_rules.insert(m_rules.begin(), Rule{match, std::deque<std::string>(replies.begin(), replies.end())});
}

std::string FakeMcc::replyTo(const std::string& cmd)
{
    for (Rule& r : m_rules) {
        const bool prefix = !r.match.empty() && r.match.back() == '*';
        const bool hit =
            prefix ? cmd.compare(0, r.match.size() - 1, r.match, 0, r.match.size() - 1) == 0 : cmd == r.match;
        if (!hit || r.replies.empty())
            continue;
        const std::string reply = r.replies.front();
        if (r.replies.size() > 1)
            r.replies.pop_front();
        return reply;
    }
    return defaultReply;
}

std::vector<std::string> FakeMcc::texts(const std::string& op) const
{
    std::vector<std::string> out;
    for (const McCall& c : calls)
        if (c.op == op)
            out.push_back(c.text);
    return out;
}

std::vector<std::string> FakeMcc::sent() const
{
    std::vector<std::string> out;
    for (const McCall& c : calls)
        if (c.op == "SendCmd" || c.op == "SendLine" || c.op == "GetResponse")
            out.push_back(c.text);
    return out;
}

const char* FakeMcc::GetName()
{
    record("GetName");
    return "FakeMcc";
}
int FakeMcc::Open()
{
    record("Open");
    return 1;
}
int FakeMcc::Init()
{
    record("Init");
    return 1;
}
void FakeMcc::Close() { record("Close"); }
int FakeMcc::SetPara(const NS_VEL_VDS2::TMCCPara&)
{
    record("SetPara");
    return 1;
}
int FakeMcc::OpenMotorBuffer()
{
    record("OpenMotorBuffer");
    return replyTo("<OpenMotorBuffer>") == kFail ? 0 : 1;
}
void FakeMcc::CloseMotorBuffer() { record("CloseMotorBuffer"); }
int FakeMcc::IsMotorBufferOpen()
{
    record("IsMotorBufferOpen");
    return 1;
}
int FakeMcc::GetPulsePerUnitX()
{
    record("GetPulsePerUnitX");
    return 1000;
}
int FakeMcc::GetPulsePerUnitY()
{
    record("GetPulsePerUnitY");
    return 1000;
}
int FakeMcc::GetPulsePerUnitZ()
{
    record("GetPulsePerUnitZ");
    return 1000;
}
int FakeMcc::GetResponse(char* reply, int len, const std::string& cmd)
{
    record("GetResponse", cmd);
    std::memset(reply, 0, static_cast<std::size_t>(len));
    const std::string r = replyTo(cmd);
    if (r == kFail)
        return 0;
    std::strncpy(reply, r.c_str(), static_cast<std::size_t>(len - 1));
    return r.size() < static_cast<std::size_t>(len) ? 1 : 0;
}
int FakeMcc::SendCmd(const std::string& cmd)
{
    record("SendCmd", cmd);
    return replyTo(cmd) == kFail ? 0 : 1;
}
int FakeMcc::SendLine(const std::string& cmd)
{
    record("SendLine", cmd);
    return replyTo(cmd) == "[CNC]" ? 1 : 0;
}
int FakeMcc::GetBufferCount()
{
    record("GetBufferCount");
    return bufferCount;
}
int FakeMcc::IsBufferFull()
{
    record("IsBufferFull");
    return 0;
}
int FakeMcc::IsBufferEmpty()
{
    record("IsBufferEmpty");
    return bufferCount == 0 ? 1 : 0;
}
int FakeMcc::GetAxisPos(int, double* pos)
{
    record("GetAxisPos");
    if (pos)
        *pos = 0;
    return 1;
}
int FakeMcc::GetPos(double* x, double* y, double* z, double* w)
{
    record("GetPos");
    for (double* p : {x, y, z, w})
        if (p)
            *p = 0;
    return 1;
}
int FakeMcc::MoveXY(double, double)
{
    record("MoveXY");
    return 1;
}
int FakeMcc::MoveAxis(int, double)
{
    record("MoveAxis");
    return 1;
}
int FakeMcc::JogAxis(int, int)
{
    record("JogAxis");
    return 1;
}
int FakeMcc::MoveAxisRel(int, double)
{
    record("MoveAxisRel");
    return 1;
}
void FakeMcc::KillAxis(int) { record("KillAxis"); }
void FakeMcc::Activate() { record("Activate"); }
void FakeMcc::StopAxis(int) { record("StopAxis"); }
int FakeMcc::ReadVar(char, int)
{
    record("ReadVar");
    return 0;
}
void FakeMcc::CaptureZeroPos(double* x, double* y)
{
    record("CaptureZeroPos");
    if (x)
        *x = zeroX;
    if (y)
        *y = zeroY;
}
double FakeMcc::ToMachineX(double x)
{
    record("ToMachineX");
    return x + zeroX;
}
double FakeMcc::ToMachineY(double y)
{
    record("ToMachineY");
    return y + zeroY;
}
double FakeMcc::ToWorkX(double x)
{
    record("ToWorkX");
    return x - zeroX;
}
double FakeMcc::ToWorkY(double y)
{
    record("ToWorkY");
    return y - zeroY;
}
void FakeMcc::GetZeroPos(double* x, double* y)
{
    record("GetZeroPos");
    if (x)
        *x = zeroX;
    if (y)
        *y = zeroY;
}
int FakeMcc::LoadCorFile(const char* file, int table)
{
    record("LoadCorFile", std::string(file ? file : "") + "#" + std::to_string(table));
    return corFileResult;
}

} // namespace flytest
