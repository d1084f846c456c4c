/*
 * Turns positions in millimetres into command text for the card and tracks the last position in
 * counts. Drawing calls go through Queue and SendCmd, which send each command alone or collect
 * them in a batch frame; setup, laser switching and transforms go through Send at once and do not
 * wait behind a frame. A scan runs SetPara, BeginScan, the drawing calls, EndScan, then IsScanBusy
 * until it reports idle, which also closes the scan. JumpTo leaves a flag that makes the next
 * mark, move or arc switch the laser on first. Lost frames and failed status reads are latched
 * until the next BeginScan.
 */
#include "flyscan/scansdg.h"

#include "flyscan/arcgeom.h"
#include "flyscan/vds2clock.h"
#include "flyscan/vds2log.h"
#include "flyscan/vds2math.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace NS_VEL_VDS2 {

namespace {

constexpr long long kMinCount = -32768;
constexpr long long kMaxCount = 32767;
constexpr int kReplySize = 50;
constexpr int kOtherResends = 3; // replies other than [CNC]/[FUL]/[ERR], failed exchanges
constexpr unsigned kOtherPauseMs = 50;
constexpr unsigned kFullPauseMs = 200; // the card's buffer is full
constexpr std::uint32_t kFullTimeoutMs = 30000;

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...)
{
    char buf[256];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    if (n < 0)
        return std::string();
    // vsnprintf returns the length the full text would have had, so a result of 300 is cut to the
    // 255 bytes that buf really holds.
    return std::string(buf, static_cast<std::size_t>(std::min<int>(n, sizeof buf - 1)));
}

// Sets clamped when it changes the value but never resets it, so one flag can serve both axes.
long long clampCount(long long c, bool& clamped)
{
    if (c < kMinCount) {
        clamped = true;
        return kMinCount;
    }
    if (c > kMaxCount) {
        clamped = true;
        return kMaxCount;
    }
    return c;
}

bool inRange(long long c) { return c >= kMinCount && c <= kMaxCount; }

} // namespace

TScannerPara::~TScannerPara() = default;

TVelScanPara::TVelScanPara() { nType = 2; }

MCC_VEL_SCANSDG::MCC_VEL_SCANSDG() { ClearFrame(); }

long long MCC_VEL_SCANSDG::ToCounts(double v) const
{
    // Half away from zero, with zero taken as negative.
    const double c = m_nCountsPerMM * v + (v > 0 ? 0.5 : -0.5);
    // Infinities and NaN become values far outside the count range, so the range checks catch
    // them; NaN takes the negative one.
    if (!std::isfinite(c))
        return c > 0 ? kMaxCount * 1000 : kMinCount * 1000;
    // The limit of 1e15 keeps the conversion to long long defined for huge inputs.
    return static_cast<long long>(std::trunc(std::max(-1e15, std::min(1e15, c))));
}

float MCC_VEL_SCANSDG::ToMM(long long counts) const
{
    if (m_nCountsPerMM == 0)
        return 0;
    return static_cast<float>(static_cast<double>(counts) / m_nCountsPerMM);
}

void MCC_VEL_SCANSDG::ClearFrame()
{
    // Six bytes without a terminator: m_nFrameLen alone says where the frame ends.
    std::memcpy(m_szFrame, "$0006|", 6);
    m_nFrameLen = 6;
}

void MCC_VEL_SCANSDG::StampFrameLength()
{
    char digits[16];
    // The stamped length is one more than the bytes held: "$0006|" followed by "RL|" is 9 bytes
    // and is stamped 0010. Only the four digits are copied, so the '$' and the '|' around them
    // survive.
    std::snprintf(digits, sizeof digits, "%04d", m_nFrameLen + 1);
    std::memcpy(m_szFrame + 1, digits, 4);
}

int MCC_VEL_SCANSDG::Send(const std::string& cmd) { return m_pMcc ? m_pMcc->SendCmd(cmd) : 0; }

int MCC_VEL_SCANSDG::Queue(const std::string& cmd)
{
    // An oversized command is refused before it is counted. A command whose sending fails later
    // still counts.
    if (m_nFrameMode && !FitsFrame(cmd))
        return 0;
    ++m_nCmdCount;
    return SendCmd(cmd);
}

bool MCC_VEL_SCANSDG::FitsFrame(const std::string& cmd)
{
    // Header, command and separator must stay below kFrameSize, so the longest command is 1452
    // bytes: 6 + 1452 + 1 = 1459.
    return 6 + cmd.size() + 1 < static_cast<std::size_t>(kFrameSize);
}

// Stamps the frame and repeats the exchange until the card answers [CNC]. [ERR] gives up at once,
// [FUL] waits and tries again within a time limit, and other replies or failed exchanges share a
// small number of resends. The caller clears the frame, whatever the result.
int MCC_VEL_SCANSDG::SendFrameForReply()
{
    StampFrameLength();
    const std::string frame = Frame();
    char reply[kReplySize];
    std::memset(reply, 0, sizeof reply);
    if (!m_pMcc) {
        m_bFrameLost = true;
        return 0;
    }
    int others = 0;
    // The time limit for [FUL] runs from here, before the first exchange. The unsigned difference
    // stays right when the tick count wraps.
    const std::uint32_t fullSince = TickCount();
    bool full = false;
    for (;;) {
        const int ok = m_pMcc->GetResponse(reply, kReplySize, frame);
        if (ok && std::strcmp(reply, "[CNC]") == 0)
            return 1;
        if (ok && std::strcmp(reply, "[ERR]") == 0)
            break;
        if (ok && std::strcmp(reply, "[FUL]") == 0) {
            full = true;
            if (TickCount() - fullSince >= kFullTimeoutMs)
                break;
            SleepMs(kFullPauseMs);
            continue;
        }
        // [FUL] replies do not use up resends. Three resends make four attempts in all, and the
        // fourth unexpected reply ends the loop.
        if (++others > kOtherResends)
            break;
        SleepMs(kOtherPauseMs);
    }
    m_bFrameLost = true;
    CTextLogger::instance().printLine(3, "[MCC_VEL_SCANSDG::SendCmd]Batch frame of %d bytes lost, reply: %s%s",
                                      m_nFrameLen, reply, full ? " (card buffer full)" : "");
    return 0;
}

int MCC_VEL_SCANSDG::SendCmd(const std::string& cmd)
{
    if (!m_nFrameMode) {
        const int ok = m_pMcc ? m_pMcc->SendLine(cmd) : 0;
        if (!ok)
            m_bFrameLost = true;
        return ok;
    }
    if (!FitsFrame(cmd))
        return 0; // would not fit even an empty frame
    const int n = static_cast<int>(cmd.size());
    int result = 1;
    // A frame that has no room goes out first, and the command then opens a new one. At 1450 bytes
    // a command of 8 characters still fits (1459), while one of 9 would reach 1460 and forces the
    // send.
    if (m_nFrameLen + n + 1 >= kFrameSize) {
        result = SendFrameForReply();
        // Cleared even if the send failed: a lost frame is dropped and not repeated. The result
        // returned below is that of the earlier frame, since the new command is only stored.
        ClearFrame();
    }
    std::memcpy(m_szFrame + m_nFrameLen, cmd.data(), static_cast<std::size_t>(n));
    m_szFrame[m_nFrameLen + n] = '|';
    m_nFrameLen += n + 1;
    return result;
}

int MCC_VEL_SCANSDG::Init()
{
    const int ok1 = m_pMcc ? m_pMcc->LoadCorFile(m_strCorFile1.c_str(), 1) : 0;
    const int ok2 = m_pMcc ? m_pMcc->LoadCorFile(m_strCorFile2.c_str(), 2) : 0;
    for (const char* c : {"&2", "i902=4", "i1002=5", "&3", "i1102=4", "i1202=5"})
        Send(c);
    char reply[255] = {};
    // Without a reply the laser level keeps its former value. The return value depends on the two
    // correction files alone.
    if (m_pMcc && m_pMcc->GetResponse(reply, sizeof reply, "i30"))
        m_nLaserLevel = std::atoi(reply);
    Send("SPWM MODE");
    return ok1 && ok2 ? 1 : 0;
}

int MCC_VEL_SCANSDG::SetPara(const TScannerPara& para)
{
    if (para.nType != 2)
        return 0;
    // nType alone does not prove the type, so the cast checks it too. Both checks come before the
    // first assignment, so a refused call changes nothing.
    const auto* p = dynamic_cast<const TVelScanPara*>(&para);
    if (!p)
        return 0;
    m_pMcc = p->pMcc;
    m_nFrameMode = p->bFrameMode;
    m_nLaserCtrl = p->nLaserCtrl;
    std::memcpy(m_nKept, p->nKept, sizeof m_nKept);
    m_nLaserOnValue = p->nLaserOnValue;
    m_nLaserOffValue = p->nLaserOffValue;
    // Delays are held at ten times the given value, here and in SetLayerPara: 12 is sent as
    // G04D120. The minimum jump delay is scaled alike, because JumpTo compares it with the jump
    // delay.
    m_nLaserOffDelay = p->nLaserOffDelay * 10;
    m_nJumpDelay = p->nJumpDelay * 10;
    m_nJumpDelayDist = p->nJumpDelayDist;
    m_nMinJumpDelay = p->nMinJumpDelay * 10;
    m_nMarkDelay = p->nMarkDelay * 10;
    std::memcpy(m_nKept2, p->nKept2, sizeof m_nKept2);
    m_fJumpSpeed = p->fJumpSpeed;
    std::memcpy(m_fTrans1, p->fTrans1, sizeof m_fTrans1);
    std::memcpy(m_fTrans2, p->fTrans2, sizeof m_fTrans2);
    m_nCountsPerMM = p->nCountsPerMM;
    m_strCorFile1 = p->szCorFile;
    m_strCorFile2 = p->szCorFile2;
    return 1;
}

int MCC_VEL_SCANSDG::SetLayerPara(const TScanLayerPara& para)
{
    m_fMarkSpeed = para.fMarkSpeed;
    m_fJumpSpeed = para.fJumpSpeed;
    m_nJumpDelay = para.nJumpDelay * 10;
    // Keeps the low 16 bits and reads them as signed, so 40000 becomes -25536.
    m_nLaserOnValue = static_cast<short>(para.nLaserOnValue & 0xFFFF);
    m_nLaserOffValue = static_cast<short>(para.nLaserOffValue & 0xFFFF);
    m_nLaserOffDelay = para.nLaserOffDelay * 10;
    m_nMarkDelay = para.nMarkDelay * 10;
    return 1;
}

int MCC_VEL_SCANSDG::SendTransform(int head)
{
    const double* t = head == 1 ? m_fTrans1 : m_fTrans2;
    // The first four values are the matrix, the last two the offset. They go out together, so
    // changing either part resends both.
    return Send(format("CSLT %d,%.16f,%.16f,%.16f,%.16f,%.4f,%.4f", head, t[0], t[1], t[2], t[3], t[4], t[5]));
}

int MCC_VEL_SCANSDG::BeginScan()
{
    // Close any buffer left open before the axes are assigned and a new one is opened.
    Send("close gmbuf");
    const int cpm = m_nCountsPerMM;
    const std::string axes[] = {"&2", "I902=4",  format("#9->%dX", cpm),  "I1002=5", format("#10->%dY", cpm),
                                "&3", "I1102=4", format("#11->%dX", cpm), "I1202=5", format("#12->%dY", cpm)};
    for (const std::string& a : axes)
        Send(a);
    // Counter, frame and latched flags are reset before the open, so even a failed start leaves no
    // state of the previous scan in them.
    m_nCmdCount = 0;
    ClearFrame();
    m_bFrameLost = false;
    m_bLinkFailed = false;
    char reply[255] = {};
    if (!m_pMcc || !m_pMcc->GetResponse(reply, sizeof reply, "open gmbuf") || reply[0] != 'G')
        return 0;
    SendTransform(1);
    SendTransform(2);
    const double freq = m_fPwmFreq > 0 ? m_fPwmFreq : 50000;
    // On-time and off-time in microseconds, adding up to one period. At 50000 Hz the period is 20,
    // so an on-time of 5 is sent as G12X5Y15.
    Send(format("G12X%gY%g", m_fPulseOnTime, 1e6 / freq - m_fPulseOnTime));
    Send("RL");
    Send("R");
    // The first command to use Queue, so it is counted and, in frame mode, waits in the frame.
    // EndScan queues the matching G82.
    if (m_nBracket)
        Queue("G81");
    m_nScanStartTick = TickCount();
    m_nFirstJump = 1;
    return 1;
}

void MCC_VEL_SCANSDG::EndScan()
{
    if (m_nBracket)
        Queue("G82");
    // Goes back to the origin with the laser off; this must be queued before the last frame is
    // sent below.
    JumpTo(0, 0);
    if (m_nFrameMode) {
        StampFrameLength();
        // The remainder goes out with SendLine, without the reply loop of SendFrameForReply.
        if (!m_pMcc || !m_pMcc->SendLine(Frame()))
            m_bFrameLost = true;
        ClearFrame();
    }
}

int MCC_VEL_SCANSDG::LaserOffCmd()
{
    Queue(format("M2D%d", m_nLaserOffValue));
    return Queue(format("G04D%d", m_nLaserOffDelay));
}

void MCC_VEL_SCANSDG::FlushFrame()
{
    if (!m_nFrameMode)
        return;
    StampFrameLength();
    if (!Send(Frame()))
        m_bFrameLost = true;
    ClearFrame();
}

// Queues laser off, its delay, the jump speed, the move, a settling delay and the mark speed, in
// that order, so later marks need not set their speed. Outside bracket mode a target out of range
// is moved to the edge: the jump still happens, but the result is 0.
int MCC_VEL_SCANSDG::JumpTo(double x, double y)
{
    bool clamped = false;
    long long cx = ToCounts(x);
    long long cy = ToCounts(y);
    if (!m_nBracket) {
        cx = clampCount(cx, clamped);
        cy = clampCount(cy, clamped);
    }
    int ok = 1;
    // In bracket mode the first jump after BeginScan leaves out the laser-off pair.
    if (!(m_nBracket && m_nFirstJump)) {
        ok &= Queue(format("M2D%d", m_nLaserOffValue));
        ok &= Queue(format("G04D%d", m_nLaserOffDelay));
    }
    if (m_nBracket)
        m_nFirstJump = 0;
    ok &= Queue(format("G06D%g", m_fJumpSpeed));
    ok &= Queue(format("G01X%.4fY%.4f", ToMM(cx), ToMM(cy)));
    int d = m_nJumpDelay;
    const double s = std::hypot(static_cast<double>(cx - m_nLastX), static_cast<double>(cy - m_nLastY));
    // Short jumps get a delay scaled between the minimum and the full value. With delay 1000,
    // minimum 200, distance limit 400 and a jump of 100 counts, it is 800 * 100 / 400 + 200 + 5 =
    // 405. A limit of 0 turns the scaling off.
    if (m_nJumpDelayDist != 0 && s < m_nJumpDelayDist && d >= m_nMinJumpDelay)
        d = static_cast<int>((d - m_nMinJumpDelay) * s / m_nJumpDelayDist + m_nMinJumpDelay + 5);
    ok &= Queue(format("G04D%d", d));
    ok &= Queue(format("G06D%g", m_fMarkSpeed));
    m_nLastX = static_cast<int>(cx);
    m_nLastY = static_cast<int>(cy);
    m_nJumped = 1;
    return clamped ? 0 : ok;
}

int MCC_VEL_SCANSDG::MarkTo(double x, double y)
{
    const long long cx = ToCounts(x);
    const long long cy = ToCounts(y);
    // An unreachable target is not marked: JumpTo switches the laser off and moves to the nearest
    // edge, and the 0 reports it.
    if (!m_nBracket && (!inRange(cx) || !inRange(cy))) {
        JumpTo(x, y);
        return 0;
    }
    int ok = 1;
    // The laser is switched on once after a jump; further marks in the same run find the flag
    // cleared and continue with it on.
    if (m_nJumped) {
        m_nJumped = 0;
        ok &= Queue(format("M1D%d", m_nLaserOnValue));
    }
    ok &= Queue(format("G01X%.4fY%.4f", ToMM(cx), ToMM(cy)));
    if (m_nMarkDelay)
        ok &= Queue(format("G04D%d", m_nMarkDelay));
    m_nLastX = static_cast<int>(cx);
    m_nLastY = static_cast<int>(cy);
    return ok;
}

// Like MarkTo but with G00 and no mark delay. It returns 1 in every case, even when the target was
// out of range and became a jump.
int MCC_VEL_SCANSDG::MoveTo(double x, double y)
{
    const long long cx = ToCounts(x);
    const long long cy = ToCounts(y);
    if (!m_nBracket && (!inRange(cx) || !inRange(cy))) {
        JumpTo(x, y);
        return 1;
    }
    if (m_nJumped) {
        m_nJumped = 0;
        Queue(format("M1D%d", m_nLaserOnValue));
    }
    Queue(format("G00X%.4fY%.4f", ToMM(cx), ToMM(cy)));
    m_nLastX = static_cast<int>(cx);
    m_nLastY = static_cast<int>(cy);
    return 1;
}

int MCC_VEL_SCANSDG::ArcTo(double cx, double cy, double sweepDeg)
{
    const long long ccx = ToCounts(cx);
    const long long ccy = ToCounts(cy);
    if (!m_nBracket && (!inRange(ccx) || !inRange(ccy)))
        return 0;
    // The arc starts at the last position sent, so the radius comes from there and not from an
    // argument.
    const double r = std::hypot(static_cast<double>(m_nLastX - ccx), static_cast<double>(m_nLastY - ccy));
    if (r + 1 > kMaxCount || r == 0)
        return 0; // no radius: the start is on the centre
    const double sweep = std::max(-360.0, std::min(360.0, sweepDeg)) * kPi / 180;
    const TPoint start{static_cast<double>(m_nLastX), static_cast<double>(m_nLastY)};
    const TPoint centre{static_cast<double>(ccx), static_cast<double>(ccy)};
    const TPoint end = ArcEndPoint(start, centre, sweep);
    bool clamped = false;
    long long ex = std::llround(end.x);
    long long ey = std::llround(end.y);
    if (!m_nBracket) {
        ex = clampCount(ex, clamped);
        ey = clampCount(ey, clamped);
    }
    const float i = ToMM(ccx - m_nLastX);
    const float j = ToMM(ccy - m_nLastY);
    int ok = 1;
    if (m_nJumped) {
        m_nJumped = 0;
        ok &= Queue(format("M1D%d", m_nLaserOnValue));
    }
    // A positive sweep is sent as G02 and a negative one as G03. A sweep within 1e-6 radians of
    // zero becomes a straight line to the end point.
    if (sweep > 1e-6)
        ok &= Queue(format("G02X%.4fY%.4fI%.4fJ%.4f", ToMM(ex), ToMM(ey), i, j));
    else if (sweep < -1e-6)
        ok &= Queue(format("G03X%.4fY%.4fI%.4fJ%.4f", ToMM(ex), ToMM(ey), i, j));
    else
        ok &= Queue(format("G01X%.4fY%.4f", ToMM(ex), ToMM(ey)));
    if (m_nMarkDelay)
        ok &= Queue(format("G04D%d", m_nMarkDelay));
    m_nLastX = static_cast<int>(ex);
    m_nLastY = static_cast<int>(ey);
    return ok;
}

// Marks an arc as chords that stay within tol of the circle. It does not jump to the start, so the
// scanner must already be at (sx, sy). The result is that of the last chord.
int MCC_VEL_SCANSDG::ArcByLines(double cx, double cy, double sx, double sy, double sweepRad, double tol)
{
    const double r = std::hypot(sx - cx, sy - cy);
    if (r <= 0 || tol <= 0)
        return 0;
    // The widest angle whose chord strays by tol. Radius 10 and tol 0.1 give 2 * acos(0.99), about
    // 0.283, so a quarter turn of 1.571 needs 5.55, rounded up to 6 chords.
    const double step = 2 * std::acos(std::max(-1.0, std::min(1.0, (r - tol) / r)));
    const double count = std::ceil(std::fabs(sweepRad / step));
    // Written as a negation so that NaN is refused too; a zero sweep gives a count of 0 and also
    // ends here.
    if (!(count >= 1) || count > 1e7)
        return 0;
    const int n = static_cast<int>(count);
    const double a0 = VectorAngle(TPoint{cx, cy}, TPoint{sx, sy});
    int ok = 0;
    for (int k = 1; k <= n; ++k) {
        // Each angle is taken from the start, so rounding does not add up and the last chord ends
        // at the full sweep.
        const double a = a0 + k * sweepRad / n;
        ok = MarkTo(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return ok;
}

int MCC_VEL_SCANSDG::SetAuxPara(int a, int b)
{
    m_nKept[1] = a;
    m_nKept[2] = b;
    return 1;
}

int MCC_VEL_SCANSDG::AddCmd(const char* cmd)
{
    // A separator or a line end would split the frame on the card.
    if (!cmd || std::strpbrk(cmd, "|\r\n"))
        return 0;
    return Queue(cmd);
}

// IsScanBusy runs this whenever it finds the card idle, which sets the end tick that GetScanTime
// uses.
void MCC_VEL_SCANSDG::CloseScan()
{
    m_nScanEndTick = TickCount();
    Send("close gmbuf");
    Send("&1");
}

// Splits the "PR" reply at its commas. "12,B,0,0,R" means 12 commands left, busy, a = 0, overflow
// = 0 and running = 1. The pointers may be null, and overflow and running stay untouched if their
// fields are absent.
int MCC_VEL_SCANSDG::IsScanBusy(int* a, int* overflow, int* running)
{
    char reply[49] = {};
    if (!m_pMcc || !m_pMcc->GetResponse(reply, sizeof reply, "PR")) {
        m_bLinkFailed = true;
        return 1; // a card that cannot be read is not idle
    }
    std::vector<std::string> fields;
    std::string field;
    for (const char* p = reply; *p; ++p) {
        if (*p == ',') {
            fields.push_back(field);
            field.clear();
        } else {
            field += *p;
        }
    }
    // The last field has no comma after it, so it is added here.
    fields.push_back(field);
    if (fields.size() < 3) {
        m_bLinkFailed = true;
        return 1;
    }
    m_nLastBufferCount = std::atoi(fields[0].c_str());
    // Commands still waiting in the frame count as busy, whatever the card reports, so the scan is
    // not closed before they are sent.
    int busy = (m_nFrameMode && m_nFrameLen > 6) ? 1 : (fields[1].rfind("B", 0) == 0 ? 1 : 0);
    if (a)
        *a = std::atoi(fields[2].c_str());
    if (overflow && fields.size() > 3)
        *overflow = std::atoi(fields[3].c_str());
    if (running && fields.size() > 4)
        *running = fields[4].rfind("R", 0) == 0 ? 1 : 0;
    if (!busy)
        CloseScan();
    return busy;
}

int MCC_VEL_SCANSDG::LaserPulse(unsigned dwell)
{
    Queue("M1");
    Queue(format("G04D%u", dwell));
    return Queue("M2");
}

int MCC_VEL_SCANSDG::LaserOn()
{
    const double freq = m_fPwmFreq > 0 ? m_fPwmFreq : 50000;
    // The share of the period in percent: an on-time of 5 at 50000 Hz is 5 * 100 / 20 = 25.
    const double duty = std::max(0.0, std::min(100.0, m_fPulseOnTime * 100 / (1e6 / freq)));
    int ok = Send(format("SPWM %d,%f", static_cast<int>(freq), duty));
    if (m_nLaserCtrl == 0)
        ok &= Send(format("M43=%d", m_nLaserLevel));
    else if (m_nLaserCtrl == 1)
        ok &= Send(format("M40=%d", m_nLaserLevel));
    else if (m_nLaserCtrl == 2)
        Send("FLC PA,1");
    ok &= Send("SPWM OPEN");
    return ok ? 1 : 0;
}

int MCC_VEL_SCANSDG::LaserOff()
{
    // Off is the opposite of the level LaserOn sends: level 0 gives 1, any other level gives 0.
    const int inverted = m_nLaserLevel == 0 ? 1 : 0;
    int ok = 1;
    if (m_nLaserCtrl == 0)
        ok &= Send(format("M43=%d", inverted));
    else if (m_nLaserCtrl == 1)
        ok &= Send(format("M40=%d", inverted));
    else if (m_nLaserCtrl == 2)
        Send("FLC PA,0");
    ok &= Send("SPWM CLOSE");
    return ok ? 1 : 0;
}

void MCC_VEL_SCANSDG::SetOutputWord(unsigned short value)
{
    Send(format("M48=%d", static_cast<int>(value)));
    m_nOutputWord = value;
}

int MCC_VEL_SCANSDG::ReadInputWord()
{
    char reply[255] = {};
    if (!m_pMcc || !m_pMcc->GetResponse(reply, sizeof reply, "M58"))
        return -1;
    return std::atoi(reply);
}

int MCC_VEL_SCANSDG::SetUserValue(int index, double value)
{
    if (index != 1 && index != 2)
        return 0;
    m_fUserValue[index - 1] = value;
    return 1;
}

double MCC_VEL_SCANSDG::GetUserValue(int index) { return index == 1 || index == 2 ? m_fUserValue[index - 1] : -1; }

int MCC_VEL_SCANSDG::SetPwm(double freq, double dutyPercent, int emit)
{
    // Also refuses NaN, and protects the divisions below from a zero frequency.
    if (!(freq > 0))
        return 0;
    m_fPwmFreq = freq;
    // 25 percent at 50000 Hz gives an on-time of 5 microseconds. Without emit the values are only
    // stored, and the next BeginScan or LaserOn uses them.
    m_fPulseOnTime = dutyPercent / 100 * 1e6 / freq;
    if (!emit)
        return 1;
    return Queue(format("G12X%gY%g", m_fPulseOnTime, 1e6 / freq - m_fPulseOnTime));
}

int MCC_VEL_SCANSDG::SetCoordTransMatrix1(double m11, double m12, double m21, double m22)
{
    m_fTrans1[0] = m11;
    m_fTrans1[1] = m12;
    m_fTrans1[2] = m21;
    m_fTrans1[3] = m22;
    return SendTransform(1);
}

int MCC_VEL_SCANSDG::SetCoordTransOffset1(double xo, double yo)
{
    m_fTrans1[4] = xo;
    m_fTrans1[5] = yo;
    return SendTransform(1);
}

int MCC_VEL_SCANSDG::SetCoordTransMatrix2(double m11, double m12, double m21, double m22)
{
    m_fTrans2[0] = m11;
    m_fTrans2[1] = m12;
    m_fTrans2[2] = m21;
    m_fTrans2[3] = m22;
    return SendTransform(2);
}

int MCC_VEL_SCANSDG::SetCoordTransOffset2(double xo, double yo)
{
    m_fTrans2[4] = xo;
    m_fTrans2[5] = yo;
    return SendTransform(2);
}

int MCC_VEL_SCANSDG::IsInRange(double v) { return inRange(ToCounts(v)) ? 1 : 0; }

} // namespace NS_VEL_VDS2
