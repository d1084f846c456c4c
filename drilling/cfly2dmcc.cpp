/*
 * Turns moves and position queries in user units into card texts counted in pulses, and turns the
 * replies back. SetPara comes first, because it fills the axis table, the scales and the axis
 * mode; Open and Init follow, and Init loads the zero offsets and raises the flag that most
 * operations test. A move adds its offset, finds card axis and scale, and where soft limits apply
 * is clamped before SendCmd sends it. A query runs through ask and number, so a failed exchange
 * ends up as 0. Only SendCmd and GetResponse tell the reply monitor.
 */
#include "drilling/cfly2dmcc.h"

#include "base/ovclock.h"
#include "motion/cardcommand.h"
#include "motion/cardlinkbinding.h"
#include "motion/motorcommand.h"
#include "motion/variablecommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kSlot = 1;

std::string text(const QString& s) { return s.toStdString(); }

// The leading number of a reply; false when there is none.
bool leadingNumber(const char* reply, double& value)
{
    char* end = nullptr;
    value = std::strtod(reply, &end);
    // strtod leaves end at the start when it read nothing, and it also accepts words such as inf
    // and nan, which the finite test turns away. "12.5 mm" gives 12.5.
    return end != reply && std::isfinite(value);
}

// Gives 0 for a reply without a number; GetBufferCount calls leadingNumber itself because it must
// tell that case from a true 0.
double number(const std::string& reply)
{
    double v = 0;
    return leadingNumber(reply.c_str(), v) ? v : 0;
}

} // namespace

CFly2DMcc::CFly2DMcc() = default;

CFly2DMcc::~CFly2DMcc() { bInitialized = 0; }

int CFly2DMcc::exchange(const std::string& cmd, char* reply, int size)
{
    const CardLinkCall api;
    if (!api.mcc_get_response)
        return -1;
    return api.mcc_get_response(kSlot, cmd.c_str(), reply, size);
}

std::string CFly2DMcc::ask(const std::string& cmd, int size)
{
    // The extra zero byte ends the text even when the reply fills all size bytes.
    std::vector<char> reply(size_t(size) + 1, 0);
    if (exchange(cmd, reply.data(), size) != 0)
        return std::string();
    return std::string(reply.data());
}

void CFly2DMcc::report(const std::string& cmd, const char* reply)
{
    if (m_monitor)
        m_monitor->OnReply(cmd, reply ? reply : "");
}

int CFly2DMcc::SetPara(const NS_VEL_VDS2::TMCCPara& para)
{
    // Must be tested before the cast below, which relies on it. Both checks come before the first
    // write, so a refused set changes nothing.
    if (para.nType != 2)
        return 0;
    const auto& p = static_cast<const NS_VEL_VDS2::TTestMccPara&>(para);
    if (p.nReserved < 1 || p.nReserved > 255)
        return 0;
    for (int i = 0; i < 8; ++i) {
        // m_axes holds two tables: the card axis of logical axis n at index n, and its whole
        // pulses per unit at 9 + n. A scale of 1000.5 on axis 3 is stored at index 12 as 1001; on
        // axis 1 it becomes 1000 at index 10.
        m_axes[1 + i] = p.nAxisNo[i];
        const double ppu = p.fPulsePerUnit[i];
        // Axes 3 and 4 round up; their unrounded scales are kept for the modes that use them.
        m_axes[10 + i] = (i == 2 || i == 3) ? int(std::ceil(ppu)) : int(ppu);
    }
    m_scale3 = p.fPulsePerUnit[2];
    m_scale4 = p.fPulsePerUnit[3];
    m_monitor = p.pMonitor;
    m_linkType = p.nLinkType;
    m_port = p.nPort;
    std::snprintf(m_ip, sizeof m_ip, "%.19s", p.szIP);
    m_axisMode = p.nAxisMode;
    return 1;
}

int CFly2DMcc::Open()
{
    const CardLinkCall api;
    if (!api.mcc_config)
        return 0;
    const int ok = api.mcc_config(kSlot, 1, m_port, m_ip) == 0 ? 1 : 0;
    bOpened = ok;
    return ok;
}

// Fetches the zero offsets kept in the card, so those written by CaptureZeroPos or SetZeroPos come
// back. The reads go through ask because SendCmd and GetResponse do nothing until bInitialized is
// set.
int CFly2DMcc::Init()
{
    m_p110 = number(ask(text(VariableCommand::pVar(110))));
    m_p210 = number(ask(text(VariableCommand::pVar(210))));
    m_p120 = number(ask(text(VariableCommand::pVar(120))));
    m_p220 = number(ask(text(VariableCommand::pVar(220))));
    bInitialized = 1;
    return 1;
}

int CFly2DMcc::OpenMotorBuffer()
{
    if (m_motorBufferOpen)
        return 1;
    if (!bInitialized) {
        if (!bAutoOpen)
            return 0;
        if (!bOpened && !Open())
            return 0;
        if (!Init())
            return 0;
    }
    char reply[256] = {};
    const bool ok = exchange(text(CardCommand::openBuffer(1)), reply, 255) == 0;
    ov::sleepMs(100);
    m_motorBufferOpen = ok ? 1 : 0;
    return m_motorBufferOpen;
}

void CFly2DMcc::CloseMotorBuffer()
{
    if (!m_motorBufferOpen)
        return;
    SendCmd(text(CardCommand::closeBuffer(1)));
    m_motorBufferOpen = 0;
}

int CFly2DMcc::GetResponse(char* reply, int len, const std::string& cmd)
{
    if (!bInitialized || !reply || len <= 0)
        return 0;
    std::memset(reply, 0, size_t(len));
    const int r = exchange(cmd, reply, len);
    // Ends the text even after a full reply: with len 256 the caller gets at most 255 characters.
    reply[len - 1] = 0;
    report(cmd, reply);
    return r == 0 ? 1 : 0;
}

int CFly2DMcc::SendCmd(const std::string& cmd)
{
    if (!bInitialized)
        return 0;
    char reply[256] = {};
    const int r = exchange(cmd, reply, 255);
    report(cmd, reply);
    return r == 0 ? 1 : 0;
}

int CFly2DMcc::SendLine(const std::string& cmd)
{
    if (!bInitialized)
        return 0;
    const CardLinkCall api;
    return api.mcc_send_line && api.mcc_send_line(kSlot, cmd.c_str()) == 0 ? 1 : 0;
}

int CFly2DMcc::GetBufferCount()
{
    if (!bInitialized)
        return -1;
    char reply[50] = {};
    if (exchange(text(CardCommand::motionBufferCount()), reply, 49) != 0)
        return -1;
    double v = 0;
    return leadingNumber(reply, v) ? int(v) : -1;
}

// A failed count of -1 is full here and not empty in IsBufferEmpty, so a caller waiting for room
// holds back while the card does not answer. With the limit at 13, a count of 12 leaves room and
// 13 does not.
int CFly2DMcc::IsBufferFull()
{
    const int n = GetBufferCount();
    return n < 0 || n >= m_bufferFullLimit ? 1 : 0;
}

int CFly2DMcc::IsBufferEmpty() { return GetBufferCount() == 0 ? 1 : 0; }

int CFly2DMcc::ReadVar(char type, int n)
{
    if (!bInitialized)
        return -1;
    char reply[256] = {};
    if (exchange(text(VariableCommand::variable(type, n)), reply, 255) != 0)
        return -1;
    return std::atoi(reply);
}

int CFly2DMcc::LoadCorFile(const char* file, int table)
{
    const CardLinkCall api;
    return api.mcc_gm_load_corfile && api.mcc_gm_load_corfile(kSlot, file, table, nullptr, nullptr) == 0 ? 1 : 0;
}

// Machine position, with no zero offset taken off: 12500 pulses at 1000 per unit give 12.5. An
// axis outside 1 to 8 has a scale of 0, which must not become a divisor.
double CFly2DMcc::pos(int axis)
{
    const int ppu = pulsesPerUnit(axis);
    const double pulses = number(ask(text(MotorCommand::position(cardAxis(axis))), 49));
    return ppu != 0 ? pulses / ppu : 0;
}

// In mode 1, axes 5 and 6 are served by axes 1 and 4. Callers use the result for card axis and
// scale, but pick the zero offset by the number they were given.
int CFly2DMcc::mapMode1(int axis) const
{
    if (m_axisMode == 1 && axis == 5)
        return 1;
    if (m_axisMode == 1 && axis == 6)
        return 4;
    return axis;
}

// Returns 1 in every case; an uninitialised transport shows only as -1 in out. In mode 1, axis 5
// at 20000 pulses with 1000 per unit on axis 1 and m_p120 at 5 gives 15.
int CFly2DMcc::GetAxisPos(int axis, double* out)
{
    if (!out)
        return 1;
    if (!bInitialized) {
        *out = -1;
        return 1;
    }
    const int queried = mapMode1(axis);
    const double pulses = number(ask(text(MotorCommand::position(cardAxis(queried))), 49));
    double divisor = pulsesPerUnit(queried);
    // The rounded scale would shift long distances: 1000000 pulses are 999.5 units at 1000.5 per
    // unit, but about 999.0 at 1001.
    if (m_axisMode == 2 && (axis == 3 || axis == 4))
        divisor = axis == 3 ? m_scale3 : m_scale4;
    if (m_axisMode == 3 && axis == 4) {
        *out = m_scale4 != 0 ? pulses / m_scale4 : 0;
        return 1;
    }
    double v = divisor != 0 ? pulses / divisor : 0;
    if (axis == 1)
        v -= m_p110;
    else if (axis == 2)
        v -= m_p210;
    else if (axis == 5 && m_axisMode != 2)
        v -= m_p120;
    else if (axis == 6 && m_axisMode != 2)
        v -= m_p220;
    *out = v;
    return 1;
}

int CFly2DMcc::GetPos(double* x, double* y, double* z, double* w)
{
    if (!bInitialized) {
        for (double* p : {x, y, z, w})
            if (p)
                *p = -1;
        return 1;
    }
    if (x)
        *x = pos(1) - m_p110;
    if (y)
        *y = pos(2) - m_p210;
    if (z)
        *z = m_axisMode == 2 ? pos(5) : pos(3);
    if (w)
        *w = m_axisMode == 2 ? pos(6) : pos(4);
    return 1;
}

// In modes other than 0 and 1, x and y are left untouched, so the caller should give them a value
// beforehand.
int CFly2DMcc::GetPos2(double* x, double* y, double* z, double* w)
{
    if (!bInitialized) {
        for (double* p : {x, y, z, w})
            if (p)
                *p = -1;
        return 1;
    }
    if (m_axisMode == 0) {
        if (x)
            *x = pos(5) - m_p120;
        if (y)
            *y = pos(6) - m_p220;
    } else if (m_axisMode == 1) {
        if (x)
            *x = pos(1) - m_p120;
        if (y)
            *y = pos(4) - m_p220;
    }
    if (z)
        *z = pos(3);
    if (w)
        *w = pos(8);
    return 1;
}

// Limits count as set only when they lie on both sides of zero; a failed read gives an empty text,
// hence 0, and the axis counts as unlimited. Both are asked from the card on each call, so a
// change made there takes effect at the next move that checks them.
bool CFly2DMcc::softLimits(int card, long long& low, long long& high)
{
    low = std::atoll(ask(text(VariableCommand::motorParam(card, 13))).c_str());
    high = std::atoll(ask(text(VariableCommand::motorParam(card, 14))).c_str());
    return low < 0 && high > 0;
}

// With x at 10, m_p110 at 2.5 and 1000 pulses per unit the target is 12500; limits of -50000 and
// 10000 cut it to 10000.
int CFly2DMcc::MoveXY(double x, double y)
{
    const double targets[2] = {x + m_p110, y + m_p210};
    for (int axis = 1; axis <= 2; ++axis) {
        long long low = 0, high = 0;
        const bool limited = softLimits(cardAxis(axis), low, high);
        double p = targets[axis - 1] * pulsesPerUnit(axis);
        if (limited)
            p = std::clamp(p, double(low), double(high));
        SendCmd(text(MotorCommand::moveReal(cardAxis(axis), MotorCommand::Absolute, p)));
    }
    return 1;
}

int CFly2DMcc::MoveAxis(int axis, double target)
{
    // The offset goes by the caller's axis number, so it is added before mapMode1 turns 5 into 1
    // or 6 into 4.
    double p = target;
    if (axis == 1)
        p += m_p110;
    else if (axis == 2)
        p += m_p210;
    else if (axis == 5 && m_axisMode <= 1)
        p += m_p120;
    else if (axis == 6 && m_axisMode <= 1)
        p += m_p220;
    const int logical = mapMode1(axis);
    const int card = cardAxis(logical);
    if ((m_axisMode == 2 && (axis == 3 || axis == 4)) || (m_axisMode == 3 && axis == 4)) {
        const double scale = axis == 3 ? m_scale3 : m_scale4;
        SendCmd(text(MotorCommand::moveTo(card, int(p * scale))));
        return 1;
    }
    long long low = 0, high = 0;
    const bool limited = softLimits(card, low, high);
    long long pulses = (long long)(p * pulsesPerUnit(logical));
    if (limited)
        pulses = std::clamp(pulses, low, high);
    SendCmd(text(MotorCommand::moveTo(card, int(pulses))));
    return 1;
}

// Sends something only in modes 0 and 1. Mode 1 drives axes 1 and 4 with the second pair's
// offsets, the same pairing GetPos2 reads back.
int CFly2DMcc::MoveXY2(double x, double y)
{
    if (m_axisMode == 0) {
        SendCmd(text(MotorCommand::moveReal(cardAxis(5), MotorCommand::Absolute, (x + m_p120) * pulsesPerUnit(5))));
        SendCmd(text(MotorCommand::moveReal(cardAxis(6), MotorCommand::Absolute, (y + m_p220) * pulsesPerUnit(6))));
    } else if (m_axisMode == 1) {
        const double targets[2] = {(x + m_p120) * pulsesPerUnit(1), (y + m_p220) * pulsesPerUnit(4)};
        const int axes[2] = {1, 4};
        for (int i = 0; i < 2; ++i) {
            long long low = 0, high = 0;
            double p = targets[i];
            if (softLimits(cardAxis(axes[i]), low, high))
                p = std::clamp(p, double(low), double(high));
            SendCmd(text(MotorCommand::moveReal(cardAxis(axes[i]), MotorCommand::Absolute, p)));
        }
    }
    return 1;
}

// With soft limits set, a jog becomes a move to the limit on that side, so it has an end point;
// otherwise the plain jog command goes out.
int CFly2DMcc::JogAxis(int axis, int positive)
{
    const int card = cardAxis(mapMode1(axis));
    long long low = 0, high = 0;
    if (softLimits(card, low, high))
        SendCmd(text(MotorCommand::moveTo(card, int(positive ? high : low))));
    else
        SendCmd(text(MotorCommand::jogCode(card, positive != 0)));
    return 1;
}

int CFly2DMcc::MoveAxisRel(int axis, double dist)
{
    const int logical = mapMode1(axis);
    const int card = cardAxis(logical);
    if (m_axisMode == 2 && (axis == 3 || axis == 4)) {
        const double scale = axis == 3 ? m_scale3 : m_scale4;
        SendCmd(text(MotorCommand::moveReal(card, MotorCommand::Relative, dist * scale)));
        return 1;
    }
    long long low = 0, high = 0;
    if (softLimits(card, low, high)) {
        // A distance can be clamped only when the start is known, so the position is read and the
        // move is sent as absolute. From 9000 pulses, 2 units at 1000 per unit aim at 11000, which
        // an upper limit of 10000 cuts to 10000.
        const double now = number(ask(text(MotorCommand::position(card)), 49));
        const double p = std::clamp(now + dist * pulsesPerUnit(logical), double(low), double(high));
        SendCmd(text(MotorCommand::moveReal(card, MotorCommand::Absolute, p)));
    } else {
        SendCmd(text(MotorCommand::moveReal(card, MotorCommand::Relative, dist * pulsesPerUnit(logical))));
    }
    return 1;
}

void CFly2DMcc::KillAxis(int axis) { SendCmd(text(MotorCommand::kill(mapMode1(axis), MotorCommand::Lower))); }

void CFly2DMcc::Activate()
{
    SendCmd(text(CardCommand::activate()));
    ov::sleepMs(2000);
}

// The stop follows the kill a full second later, and the calling thread is held for that time.
void CFly2DMcc::StopAxis(int axis)
{
    const int card = cardAxis(mapMode1(axis));
    SendCmd(text(MotorCommand::kill(card, MotorCommand::Lower)));
    ov::sleepMs(1000);
    SendCmd(text(MotorCommand::stop(card)));
}

void CFly2DMcc::StopAxisWait(int axis, int ms)
{
    SendCmd(text(MotorCommand::stop(cardAxis(mapMode1(axis)))));
    ov::sleepMs(ms);
}

// Makes the present position the new zero: with axis 1 at 12.5, m_p110 becomes 12.5 and GetPos
// then gives 0. The card's variables get the same values for the next Init.
void CFly2DMcc::CaptureZeroPos(double* x, double* y)
{
    const double px = pos(1);
    const double py = pos(2);
    if (x)
        *x = px;
    if (y)
        *y = py;
    m_p110 = px;
    m_p210 = py;
    SendCmd(text(VariableCommand::setPVar(110, px)));
    SendCmd(text(VariableCommand::setPVar(210, py)));
}

void CFly2DMcc::CaptureZeroPos2(double* x, double* y)
{
    // In modes other than 0 and 1 no axis is read: the values passed in become the zero, and a
    // null pointer counts as 0.
    double px = x ? *x : 0;
    double py = y ? *y : 0;
    if (m_axisMode == 0) {
        px = pos(5);
        py = pos(6);
    } else if (m_axisMode == 1) {
        px = pos(1);
        py = pos(4);
    }
    if (x)
        *x = px;
    if (y)
        *y = py;
    m_p120 = px;
    m_p220 = py;
    SendCmd(text(VariableCommand::setPVar(120, px)));
    SendCmd(text(VariableCommand::setPVar(220, py)));
}

// Writes through exchange, not SendCmd, so it does not depend on bInitialized and the monitor
// hears nothing. The members take the new values whatever the card answers.
void CFly2DMcc::SetZeroPos(double x, double y)
{
    char reply[51] = {};
    exchange(text(VariableCommand::setPVar(110, x)), reply, 50);
    exchange(text(VariableCommand::setPVar(210, y)), reply, 50);
    m_p110 = x;
    m_p210 = y;
}

void CFly2DMcc::SetZeroPos2(double x, double y)
{
    char reply[51] = {};
    exchange(text(VariableCommand::setPVar(120, x)), reply, 50);
    exchange(text(VariableCommand::setPVar(220, y)), reply, 50);
    m_p120 = x;
    m_p220 = y;
}

void CFly2DMcc::GetZeroPos(double* x, double* y)
{
    if (x)
        *x = m_p110;
    if (y)
        *y = m_p210;
}

void CFly2DMcc::GetZeroPos2(double* x, double* y)
{
    if (x)
        *x = m_p120;
    if (y)
        *y = m_p220;
}

// The word stays unwritten when the transport is not initialised or the link lacks the function,
// so look at the result before using it. The other port reads below test in the same order.
int CFly2DMcc::GpinRead(short* word, int port)
{
    const CardLinkCall api;
    return bInitialized && api.mcc_gpin_read && api.mcc_gpin_read(kSlot, port, word) == 0 ? 1 : 0;
}

int CFly2DMcc::GpoutRead(short* word, int port)
{
    const CardLinkCall api;
    return bInitialized && api.mcc_gpout_read && api.mcc_gpout_read(kSlot, port, word) == 0 ? 1 : 0;
}

// Only the low 16 bits go out: 0x12345 is sent as 0x2345 and -1 as 0xffff.
int CFly2DMcc::GpoutWrite(int word, int port)
{
    const CardLinkCall api;
    return bInitialized && api.mcc_gpout_write && api.mcc_gpout_write(kSlot, port, word & 0xffff) == 0 ? 1 : 0;
}

int CFly2DMcc::L32exinRead(int* word, int port)
{
    const CardLinkCall api;
    return bInitialized && api.mcc_l32exin_read && api.mcc_l32exin_read(kSlot, port, word) == 0 ? 1 : 0;
}

int CFly2DMcc::L32exoutWrite(int word, int port)
{
    const CardLinkCall api;
    return bInitialized && api.mcc_l32exout_write && api.mcc_l32exout_write(kSlot, port, word & 0xffff) == 0 ? 1 : 0;
}

int CFly2DMcc::L32exoutRead(int* word, int port)
{
    const CardLinkCall api;
    return bInitialized && api.mcc_l32exout_read && api.mcc_l32exout_read(kSlot, port, word) == 0 ? 1 : 0;
}

int CFly2DMcc::H24exinRead(int* word, int port)
{
    const CardLinkCall api;
    return bInitialized && api.mcc_h24exin_read && api.mcc_h24exin_read(kSlot, port, word) == 0 ? 1 : 0;
}

int CFly2DMcc::H24exoutWrite(int word, int port)
{
    const CardLinkCall api;
    return bInitialized && api.mcc_h24exout_write && api.mcc_h24exout_write(kSlot, port, word & 0xffff) == 0 ? 1 : 0;
}

// Asks for 9 and 10 directly, since cardAxis covers only 1 to 8, and gives raw pulses without
// scale or offset.
int CFly2DMcc::GetGalvoPos(double* x, double* y)
{
    const double gx = number(ask(text(MotorCommand::position(9)), 49));
    const double gy = number(ask(text(MotorCommand::position(10)), 49));
    if (x)
        *x = gx;
    if (y)
        *y = gy;
    return 1;
}
