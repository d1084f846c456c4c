// The galvo-only work modes: split into blocks (mode 1), path fill (mode 2) and the three-axis
// field of view (mode 11). Each flight opens the motion buffer once; every exit after that
// closes the galvo program and the motion buffer.
#include "flyscan/flyscan2d.h"
#include "flyscan/vds2clock.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

namespace NS_VEL_VDS2 {

namespace {

const char* const kSplit = "FlyScan2D::FlyBySplit";
const char* const kFill = "FlyScan2D::FlyByPathFill";
const char* const kFillOne = "FlyScan2D::FlyByPathFillForOnePath";
const char* const kFillPrep = "FlyScan2D::PreparePathFillFlyForOnePath";
const char* const kIfov3 = "FlyScan2D::FlyByIFOV3";
const char* const kIfov3One = "FlyScan2D::FlyByIFOV3ForOnePath";

// Fill points of one path at most; a fine spacing on a long path otherwise fills the memory.
constexpr std::size_t kMaxFillPoints = 10000000;

// Formats into a buffer of cap bytes. Longer output is cut to cap - 1 characters, so cap must
// leave room for the whole command; the attribute lets the compiler check the arguments against
// the format.
std::string text(std::size_t cap, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
std::string text(std::size_t cap, const char* fmt, ...)
{
    std::vector<char> buf(cap);
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf.data(), cap, fmt, args);
    va_end(args);
    return std::string(buf.data());
}

// Reads the number at the start of a controller reply and ignores what follows it. A reply that
// starts with no number gives 0.
double leadingNumber(const char* s) { return std::atof(s); }

} // namespace

// Layer numbers count from 0 here, while messages to the user show them from 1. A number outside
// the table throws instead of returning an error code.
const TLayerPara& FlyScan2D::LayerOf(const CDrill& drill) const
{
    if (drill.nLayer < 0 || drill.nLayer >= kLayerCount)
        throw std::runtime_error("图层编号超出范围！");
    return para.layers.layer[drill.nLayer];
}

// Speeds are divided by later, so a zero must be stopped here. The pointers are dereferenced
// unchecked, so callers deal with empty ones first.
bool FlyScan2D::CheckLayerSpeeds(const std::vector<shared_ptr<CDrill>>& list, CErrInfoStack& err, const char* place)
{
    for (const shared_ptr<CDrill>& d : list) {
        const TLayerPara& l = LayerOf(*d);
        // The negated comparison also rejects NaN, which a test for <= 0 would let through.
        if (!(l.fMarkSpeed > 0) || !(l.fJumpSpeed > 0)) {
            err.PushErr(place, text(128, "图层%d的加工速度和跳转速度必须大于0！", d->nLayer + 1).c_str());
            return false;
        }
    }
    return true;
}

// ---- Split into blocks ----

int FlyScan2D::PrepareSplitFly(CErrInfoStack& err)
{
    // The time estimate starts with the galvo at the centre.
    fGalvoX = fGalvoY = 0;
    drills.times.assign(drills.items.size(), 0.f);
    if (drills.order.empty())
        return 1;
    std::vector<shared_ptr<CDrill>> used;
    for (const std::int32_t i : drills.order)
        used.push_back(drills.items[static_cast<std::size_t>(i)].drill);
    for (const shared_ptr<CDrill>& d : used)
        (void)*d; // an empty drill pointer raises the library's null error
    if (!CheckLayerSpeeds(used, err, "FlyScan2D::PrepareSplitFly"))
        return 0;
    double sum = 0;
    // Times are running sums along the order, stored under each drill's own index. The first drill
    // keeps 0, so durations of 2, 3 and 4 s give 0, 3 and 7.
    for (std::size_t i = 1; i < drills.order.size(); ++i) {
        CDrill& d = *used[i];
        double t = 0;
        if (d.GetVertexCount() > 0) {
            const TLayerPara& l = LayerOf(d);
            // The time pointer asks for an estimate; SplitBody makes the same calls with nullptr
            // when it sends the job. A drill without vertices is skipped here and adds no time.
            const int ok = d.bUseCmdList ? RunDrillProgram(d, l, &t) : MarkContour(d, l, &t);
            if (!ok) {
                err.PushErr("FlyScan2D::PrepareSplitFly", "单个孔加工时间估算失败！");
                return 0;
            }
        }
        sum += t;
        drills.times[static_cast<std::size_t>(drills.order[i])] = static_cast<float>(sum);
    }
    return 1;
}

// Owns the motion buffer around SplitBody, so that each return in the body leads to the same
// closing steps here. Nothing has been opened when the two early returns are taken.
int FlyScan2D::FlyBySplit(CErrInfoStack& err)
{
    if (!scanner || !mcc)
        return 0;
    if (!mcc->OpenMotorBuffer()) {
        err.PushErr(kSplit, "打开电机缓冲区失败！");
        return 0;
    }
    const int result = SplitBody(err);
    mcc->SendCmd("endgat");
    scanner->CloseScan();
    mcc->CloseMotorBuffer();
    return result;
}

int FlyScan2D::SplitBody(CErrInfoStack& err)
{
    const TFlyScanPara& s = para.scan;
    mcc->SendCmd("RE");
    double zx = 0, zy = 0;
    mcc->GetZeroPos(&zx, &zy);
    mcc->SendCmd(text(64, "FG Z%.4f,%.4f", zx, zy));
    mcc->SendCmd(text(64, "FG T%d", s.nGalvoFollowTimeUs));
    mcc->SendLine(text(64, "G07X%.3f", s.fFlyMaxInterpAcc));
    mcc->SendLine("G08X5.0Y0.3");
    // The stage program is written in full first, window by window; the galvo program follows in a
    // second loop over the same windows.
    for (const TDrillWindow& w : drills.windows) {
        // Window ends are inclusive, so nLast itself must be a valid stage point.
        if (w.nFirst < 0 || w.nLast < w.nFirst || static_cast<std::size_t>(w.nLast) >= drills.stagePoints.size())
            throw std::runtime_error("窗口范围无效！");
        for (std::int32_t j = w.nFirst; j <= w.nLast; ++j) {
            const TStagePoint& p = drills.stagePoints[static_cast<std::size_t>(j)];
            // Only the move to a window's first point runs at jump speed; the points after it use
            // the process speed.
            mcc->SendLine(text(64, "G06D%.3f", j == w.nFirst ? s.fFlyJumpDesVel : s.fFlyProcDesVel));
            mcc->SendLine(text(96, "G01X%.3fY%.3f", mcc->ToMachineX(p.x), mcc->ToMachineY(p.y)));
            if (j == w.nFirst) {
                mcc->SendLine("G04D20");
                mcc->SendLine("G85D1");
                mcc->SendLine("G85D2");
            }
            if (StopNow())
                return 0;
        }
        mcc->SendLine("G04D50");
        mcc->SendLine(text(64, "G86N%d", w.nLast));
    }
    if (!scanner->BeginScan()) {
        err.PushErr(kSplit, "打开振镜缓冲区失败！");
        return 0;
    }
    mcc->SendCmd("RE");
    const TLayerPara& l1 = para.layers.layer[0];
    if (s.nLaserType == 1)
        Cmd("M6D%d", static_cast<int>(std::ceil(l1.fPower * 2.55)));
    // Scales power from 0..100 to 0..10, so 50 is sent as 5.00.
    Cmd("M13D%.2f", l1.fPower * 10 / 100);
    Cmd("G81");
    // Speed of the final return to the centre. It takes the jump speed of the last drill's layer;
    // 3000 remains only when there are no drills to mark.
    double jump = 3000;
    for (const TDrillWindow& w : drills.windows) {
        Cmd("G86N%d", w.nFirst);
        Cmd("G87");
        for (std::int32_t j = w.nFirst; j <= w.nLast; ++j) {
            // The same index selects a stage point above and an entry of the order here, so the
            // order needs its own range check.
            if (static_cast<std::size_t>(j) >= drills.order.size())
                throw std::runtime_error("窗口范围无效！");
            CDrill& d = *drills.items[static_cast<std::size_t>(drills.order[static_cast<std::size_t>(j)])].drill;
            const TLayerPara& l = LayerOf(d);
            jump = l.fJumpSpeed;
            // Unlike in the time estimate, a drill without vertices fails the job here.
            const int ok =
                d.GetVertexCount() > 0 && (d.bUseCmdList ? RunDrillProgram(d, l, nullptr) : MarkContour(d, l, nullptr));
            if (!ok) {
                err.PushErr(kSplit, "单个孔加工失败！");
                return 0;
            }
            if (StopNow()) {
                err.PushErr(kSplit, "循环发送数据过程中用户强制退出！");
                return 0;
            }
        }
        Cmd("G85D1");
        Cmd("G85D2");
    }
    Cmd("G82");
    Cmd("G06D%.3f", jump);
    Cmd("G01X0Y0");
    scanner->EndScan();
    // Sent only after both programs are written and the galvo program has been ended.
    for (const char* c : {"gatgat", "BSM", "R", "BSG", "R"})
        mcc->SendCmd(c);
    int overflow = 0;
    const EWait g = WaitScanner(err, kSplit, &overflow);
    // A user stop gets its own message. For other unfinished results this function only returns 0.
    if (g == EWait::Stopped)
        err.PushErr(kSplit, "等待振镜缓冲区执行完成过程中用户强制退出！");
    if (g != EWait::Done)
        return 0;
    const EWait m = WaitMotorBuffer(err, kSplit);
    if (m == EWait::Stopped)
        err.PushErr(kSplit, "等待电机缓冲区执行完成过程中用户强制退出！");
    if (m != EWait::Done)
        return 0;
    // Closed before the overflow check; FlyBySplit closes it once more on the way out.
    mcc->CloseMotorBuffer();
    // An overflow fails the job even though both buffers have run to their end.
    if (overflow) {
        err.PushErr(kSplit, text(128, "振镜飞行溢出！溢出标志：[%d]", overflow).c_str());
        return 0;
    }
    return 1;
}

// ---- Path fill ----

double FlyScan2D::FillFigureTime(const CDrillCmdList& program, const TLayerPara& layer, const TFlyScanPara& scan)
{
    // F is the target of the program's first command of type 1, and stays at the origin when there
    // is none. Together with the program's end point it gives the jump from one figure to the
    // next.
    TPoint F{0, 0};
    for (const TDrillCmd& c : program.cmds)
        if (c.nType == 1) {
            F = TPoint{c.fP1, c.fP2};
            break;
        }
    const TPoint E{program.fCurX, program.fCurY};
    double d;
    // With type 1 the end point is turned by the fill angle, in radians, and shifted back by one
    // spacing along x. Otherwise the spacing is simply added to the distance: F (0, 0), E (3, 4)
    // and spacing 1 give 5 + 1 = 6.
    if (scan.nFillAngleType == 1) {
        const double c = std::cos(scan.fFillAngle), s = std::sin(scan.fFillAngle);
        const TPoint r{E.x * c - E.y * s, E.x * s + E.y * c};
        d = Distance(F, TPoint{r.x - scan.fFillDist, r.y});
    } else {
        d = Distance(F, E) + scan.fFillDist;
    }
    // The estimate needs the galvo at the figure's start, so the real position is set aside and
    // put back below, before the result is checked. Without that, a failed estimate would leave a
    // false position behind.
    const double keepX = fGalvoX, keepY = fGalvoY;
    fGalvoX = F.x;
    fGalvoY = F.y;
    double t = 0;
    const double rotation = scan.fFillAngle;
    const int ok = ExecDrillCmds(program, TPoint{0, 0}, layer, &rotation, &t);
    fGalvoX = keepX;
    fGalvoY = keepY;
    // A negative result means no estimate. PreparePathFillFly treats it as an error, while the
    // flight itself then leaves the speed uncapped.
    if (!ok || !(layer.fJumpSpeed > 0))
        return -1;
    // Figure time plus the jump to the next one plus 0.5 ms of reserve. A distance of 6 at 3000
    // per second adds 2 ms, so 2.5 ms come on top of t.
    return t + d / layer.fJumpSpeed + 0.0005;
}

// Appends the fill points of one path to out, each with the heading there. An empty pointer is
// reported here, which lets the caller pass its list on unfiltered. On failure the points found so
// far stay in out.
int FlyScan2D::PreparePathFillFlyForOnePath(const shared_ptr<CDrill>& path, std::vector<TFillPoint>& out,
                                            CErrInfoStack& err)
{
    if (!path.get()) {
        err.PushErr(kFillPrep, "当前路径孔为空！");
        return 0;
    }
    if (path->GetVertexCount() < 2) {
        err.PushErr(kFillPrep, "当前路径孔顶点数不足2个！");
        return 0;
    }
    TPathWalker w;
    w.path = path;
    w.length = PathLength(*path);
    TPathPoint p;
    // The first step has length 0 and yields the start of the path; later steps advance by the
    // spacing until the walker reports the end.
    for (bool more = Advance(w, 0, p); more; more = Advance(w, para.scan.fFillDist, p)) {
        // Tested before adding, so the list never passes the limit.
        if (out.size() >= kMaxFillPoints) {
            err.PushErr(kFillPrep, "填充点数超过上限，请增大填充间距！");
            return 0;
        }
        out.push_back(TFillPoint{p.x, p.y, p.heading});
    }
    return 1;
}

// Builds paths and fillPoints as parallel lists, one entry per drill in the order. Validation of
// the spacing and the speeds comes before the walking, which depends on the first, and the figure
// estimate, which divides by the second.
int FlyScan2D::PreparePathFillFly(CErrInfoStack& err)
{
    paths.clear();
    fillPoints.clear();
    nCurPath = 0;
    // A walker that never moves never ends.
    if (!(para.scan.fFillDist > 0)) {
        err.PushErr(kFillPrep, "填充间距不能小于或等于0！");
        return 0;
    }
    for (const std::int32_t i : drills.order) {
        paths.push_back(drills.items[static_cast<std::size_t>(i)].drill);
        fillPoints.emplace_back();
    }
    // CheckLayerSpeeds dereferences its entries, so empty pointers are left out of its list. They
    // remain in paths and are reported when their turn comes in the loop below.
    std::vector<shared_ptr<CDrill>> present;
    for (const shared_ptr<CDrill>& p : paths)
        if (p.get())
            present.push_back(p);
    if (!CheckLayerSpeeds(present, err, "FlyScan2D::PreparePathFillFly"))
        return 0;
    for (std::size_t k = 0; k < paths.size(); ++k) {
        if (!PreparePathFillFlyForOnePath(paths[k], fillPoints[k], err))
            return 0;
        const shared_ptr<CDrillCmdList> program = paths[k]->GetCmdList();
        // The path may be dereferenced here because the call above has already refused empty
        // pointers. A drill without a program passes with no estimate.
        if (program.get() && FillFigureTime(*program, LayerOf(*paths[k]), para.scan) < 0) {
            err.PushErr("FlyScan2D::PreparePathFillFly", "填充图形时间估算失败！");
            return 0;
        }
    }
    // The stage points are the fill points of the paths, one path after another in a flat list.
    drills.stagePoints.clear();
    for (const std::vector<TFillPoint>& list : fillPoints)
        for (const TFillPoint& p : list)
            drills.stagePoints.push_back(TStagePoint{p.x, p.y});
    return 1;
}

int FlyScan2D::FlyByPathFill(CErrInfoStack& err)
{
    if (!mcc) {
        err.PushErr(kFill, "MCC对象为空！");
        return 0;
    }
    if (!mcc->OpenMotorBuffer()) {
        err.PushErr(kFill, "打开电机缓冲区失败！");
        return 0;
    }
    // The scanner may be missing up to this point; FlyByPathFillForOnePath refuses to run without
    // one, and the closing steps test for it.
    const int result = PathFillBody(err);
    mcc->SendCmd("endgat");
    if (scanner)
        scanner->CloseScan();
    mcc->CloseMotorBuffer();
    return result;
}

int FlyScan2D::PathFillBody(CErrInfoStack& err)
{
    const TFlyScanPara& s = para.scan;
    mcc->SendLine("G08X0Y0Z0.001");
    mcc->SendLine(text(96, "G07X%.3fY%.3f", s.fFlyMaxInterpAcc, s.fFlyMaxInterpAcc));
    double zx = 0, zy = 0;
    mcc->GetZeroPos(&zx, &zy);
    mcc->SendCmd(text(64, "FG Z%.4f,%.4f", zx, zy));
    mcc->SendCmd(text(64, "FG T%d", s.nGalvoFollowTimeUs));
    // The loop counter is a member, so it holds the index of the running path. After a complete
    // run it equals the number of paths.
    for (nCurPath = 0; static_cast<std::size_t>(nCurPath) < paths.size(); ++nCurPath) {
        const std::size_t k = static_cast<std::size_t>(nCurPath);
        // A path without a list of points gets an empty one, which FlyByPathFillForOnePath reports
        // as an error.
        if (!FlyByPathFillForOnePath(paths[k], k < fillPoints.size() ? fillPoints[k] : std::vector<TFillPoint>{},
                                     err)) {
            mcc->SendCmd("RE");
            return 0;
        }
        // Looked at only between paths, so the current path is finished first. The flight still
        // returns 0, since the job is not complete.
        if (StopRequested()) {
            err.PushErr(kFill, "正常停止填充飞行加工过程！");
            return 0;
        }
    }
    return 1;
}

// The stage follows the path without stopping while the galvo marks one figure per fill point.
// Stage lines go out first, in full; the figures follow and may already run while later ones are
// being sent. BeginScan comes after the input checks, so failures beyond it must close the
// scanner.
int FlyScan2D::FlyByPathFillForOnePath(const shared_ptr<CDrill>& pathPtr, const std::vector<TFillPoint>& points,
                                       CErrInfoStack& err)
{
    if (!mcc || !scanner)
        return 0;
    const TFlyScanPara& s = para.scan;
    double zx = 0, zy = 0;
    mcc->GetZeroPos(&zx, &zy);
    const CDrill& path = *pathPtr;
    if (path.GetVertexCount() < 2) {
        err.PushErr(kFillOne, "当前路径孔顶点数小于2个！");
        return 0;
    }
    if (points.empty()) {
        err.PushErr(kFillOne, "当前路径加工点集合为空！");
        return 0;
    }
    if (!scanner->BeginScan()) {
        err.PushErr(kFillOne, "打开振镜缓冲区失败！");
        return 0;
    }
    const TLayerPara& layer = LayerOf(path);
    if (s.nLaserType == 1)
        Cmd("M6D%d", static_cast<int>(std::ceil(layer.fPower * 2.55)));
    Cmd("M13D%.2f", layer.fPower * 10 / 100);
    for (const char* c : {"BSG", "R", "BSM", "RE"})
        mcc->SendCmd(c);
    const shared_ptr<CDrillCmdList> programPtr = path.GetCmdList();
    const CDrillCmdList empty;
    // A drill without a program runs with an empty command list instead of a special case.
    const CDrillCmdList& program = programPtr.get() ? *programPtr : empty;
    const double h = FillFigureTime(program, layer, s);
    double speed = s.fFlyProcDesVel;
    // The stage must not cover one spacing faster than a figure can be marked. Spacing 1 and 0.01
    // s per figure allow 100, so a process speed of 150 is lowered to 100.
    if (h > 0)
        speed = std::min(speed, s.fFillDist / h);
    const TFillPoint& first = points.front();
    mcc->SendLine(text(64, "G06D%.3f", s.fFlyJumpDesVel));
    mcc->SendLine(text(96, "G01X%.3fY%.3f", first.x + zx, first.y + zy));
    mcc->SendLine(text(64, "G06D%.3f", speed));
    mcc->SendLine("G85D2");
    // The spacing is set once the stage is at the first point and goes back to 0 after the path's
    // last move.
    mcc->SendLine(text(64, "M21D%.3f", s.fFillDist));
    mcc->SendLine("gatgat");
    // Common exit once the scanner is open. A null message adds no error of its own.
    auto fail = [&](const char* message) {
        if (message)
            err.PushErr(kFillOne, message);
        scanner->CloseScan();
        return 0;
    };
    TPoint prev{first.x + zx, first.y + zy};
    for (int i = 1; i < path.GetVertexCount(); ++i) {
        const TDrillVertex& v = path.GetVertex(i);
        const TPoint e{v.fX + zx, v.fY + zy};
        if (IsArcSeg(v.seg))
            mcc->SendLine(text(160, v.seg.nType == 1 ? "G02X%.3fY%.3fI%.3fJ%.3f" : "G03X%.3fY%.3fI%.3fJ%.3f", e.x, e.y,
                               v.seg.fCx + zx - prev.x, v.seg.fCy + zy - prev.y));
        else
            mcc->SendLine(text(96, "G01X%.3fY%.3f", e.x, e.y));
        prev = e;
        if (StopNow())
            return fail("循环发送电机CNC数据过程中用户强制退出！");
    }
    mcc->SendLine("G04D20");
    mcc->SendLine("endgat");
    mcc->SendLine("M21D0");
    mcc->SendCmd("BSG");
    Cmd("G81");
    bool started = false;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const TFillPoint& p = points[k];
        Cmd("G85D1");
        Cmd("G86N%d", static_cast<int>(k));
        Cmd("G87");
        // With type 1 the figure turns with the path's heading on top of the fixed angle;
        // otherwise all figures keep the same one.
        const double rotation = s.fFillAngle + (s.nFillAngleType == 1 ? p.angle : 0);
        if (!ExecDrillCmds(program, TPoint{p.x, p.y}, layer, &rotation, nullptr))
            return fail("单个填充图形加工失败！");
        if (StopNow())
            return fail("循环发送单个填充图形振镜CNC数据过程中用户强制退出！");
        if (scanner->FrameLost() || scanner->LinkFailed())
            return fail("振镜数据未被控制卡接收，加工未完成！");
        // Long jobs hold more commands than the limit, so the run starts while sending goes on.
        // The flag keeps this to a single start; a job that stays below the limit is started after
        // EndScan.
        if (!started && scanner->GetCmdCount() > scanner->GetMaxCmdCount()) {
            for (const char* c : {"BSM", "R", "BSG"})
                mcc->SendCmd(c);
            started = true;
        }
    }
    Cmd("G82");
    Cmd("G06D%.3f", layer.fJumpSpeed);
    Cmd("G01X0Y0");
    scanner->EndScan();
    mcc->SendCmd("BSM");
    if (!started)
        mcc->SendCmd("R");
    // The stage is waited for first here, then the galvo, the reverse of the split mode.
    const EWait m = WaitMotorBuffer(err, kFillOne);
    if (m == EWait::Stopped)
        return fail("等待电机缓冲区执行完成过程中用户强制退出！");
    if (m != EWait::Done)
        return fail(nullptr);
    mcc->SendCmd("BSG");
    int overflow = 0;
    const EWait g = WaitScanner(err, kFillOne, &overflow);
    if (g == EWait::Stopped)
        return fail("等待振镜缓冲区执行完成过程中用户强制退出！");
    if (g != EWait::Done)
        return fail(nullptr);
    // Checked after both waits, so the overflow is reported once the motion has ended.
    if (overflow)
        return fail(text(128, "振镜飞行溢出！溢出标志：[%d]", overflow).c_str());
    return 1;
}

// ---- Three-axis field of view ----

double FlyScan2D::ReadVarI5190()
{
    // Without a controller or an answer the value is 0, which the caller cannot tell from a real
    // 0. The same holds for the three queries below.
    char r[256];
    return mcc && mcc->GetResponse(r, sizeof r, "I5190") ? leadingNumber(r) : 0;
}

double FlyScan2D::ReadVarI5291()
{
    char r[256];
    return mcc && mcc->GetResponse(r, sizeof r, "I5291") ? leadingNumber(r) : 0;
}

// The reply is used as a distance: the caller passes it straight on to QuerySCPT.
double FlyScan2D::QuerySCPL(double k5190)
{
    char r[256];
    const std::string cmd =
        text(160, "SCPL %.3f,%.3fFF%.3f", para.scan.fFlyMaxInterpAcc, para.scan.fFlyProcDesVel, k5190);
    return mcc && mcc->GetResponse(r, sizeof r, cmd) ? leadingNumber(r) : 0;
}

// The reply is used as a time in milliseconds for covering the given distance.
double FlyScan2D::QuerySCPT(double distance, double k5190)
{
    char r[256];
    const std::string cmd =
        text(160, "SCPT %.3f,%.3f,%.3fFF%.3f", distance, para.scan.fFlyProcDesVel, para.scan.fFlyMaxInterpAcc, k5190);
    return mcc && mcc->GetResponse(r, sizeof r, cmd) ? leadingNumber(r) : 0;
}

// How long the stage must wait before its next hop so that the galvo can catch up, in
// milliseconds. Galvo 8, since the hop 5, last hop 6, lag 1 and k5291 0.5 give 8 + 5 - 6 - 1.5 =
// 5.5. When the stage is the slower one the sum turns negative and the wait is 0.
double FlyScan2D::HopDwell(double galvoMs, double sinceHopMs, double lastHopMs, double lagMs, double k5291)
{
    return std::max(0.0, galvoMs + sinceHopMs - lastHopMs - (lagMs + k5291));
}

// Collects the drills in job order, then has the profiler fill profiles, which the flight reads
// with the same index as paths. Speeds are checked before that, as the flight divides by the mark
// speed.
int FlyScan2D::PrepareIFOV3Fly(CErrInfoStack& err)
{
    paths.clear();
    for (const std::int32_t i : drills.order)
        paths.push_back(drills.items[static_cast<std::size_t>(i)].drill);
    for (const shared_ptr<CDrill>& d : paths)
        (void)*d; // an empty drill pointer raises the library's null error
    if (!CheckLayerSpeeds(paths, err, "FlyScan2D::PrepareIFOV3Fly"))
        return 0;
    if (!IFOV3Profiler::Profile(paths, para, profiles, err)) {
        err.PushErr("FlyScan2D::PrepareIFOV3Fly", "二维飞行IFOV3模式规划失败！");
        return 0;
    }
    return 1;
}

int FlyScan2D::FlyByIFOV3(CErrInfoStack& err)
{
    if (!mcc) {
        err.PushErr(kIfov3, "MCC对象为空！");
        return 0;
    }
    if (!mcc->OpenMotorBuffer()) {
        err.PushErr(kIfov3, "打开电机缓冲区失败！");
        return 0;
    }
    const int result = IFOV3Body(err);
    mcc->SendCmd("endgat");
    if (scanner)
        scanner->CloseScan();
    mcc->CloseMotorBuffer();
    return result;
}

// Flies each path as often as its layer asks for, sending the whole path again on each repeat; a
// count of 0 skips the path. The first failure ends the job.
int FlyScan2D::IFOV3Body(CErrInfoStack& err)
{
    double zx = 0, zy = 0;
    mcc->GetZeroPos(&zx, &zy);
    mcc->SendCmd(text(64, "FG Z%.4f,%.4f", zx, zy));
    mcc->SendCmd(text(64, "FG T%d", para.scan.nGalvoFollowTimeUs));
    for (std::size_t k = 0; k < paths.size(); ++k) {
        const std::vector<TProfileRecord> none;
        const std::vector<TProfileRecord>& records = k < profiles.size() ? profiles[k] : none;
        const int repeats = LayerOf(*paths[k]).nRepeatCnt;
        for (int r = 0; r < repeats; ++r)
            if (!FlyByIFOV3ForOnePath(paths[k], records, err)) {
                mcc->SendCmd("RE");
                return 0;
            }
        // Looked at after the last repeat of a path, not between repeats.
        if (StopRequested()) {
            err.PushErr(kIfov3, "正常停止IFOV3飞行加工过程！");
            return 0;
        }
    }
    return 1;
}

// Turns the profile records into two interleaved programs: hops for the stage and marks for the
// galvo. The galvo's time is added up along the way, so that the stage waits where marking takes
// longer than the hop. BSM is sent ahead of the stage lines and BSG ahead of the galvo commands,
// so that pairing must survive changes.
int FlyScan2D::FlyByIFOV3ForOnePath(const shared_ptr<CDrill>& pathPtr, const std::vector<TProfileRecord>& records,
                                    CErrInfoStack& err)
{
    if (!mcc || !scanner)
        return 0;
    const TFlyScanPara& s = para.scan;
    double zx = 0, zy = 0;
    mcc->GetZeroPos(&zx, &zy);
    const CDrill& path = *pathPtr;
    if (path.GetVertexCount() < 2) {
        err.PushErr(kIfov3One, "当前路径孔顶点数小于2个！");
        return 0;
    }
    if (!scanner->BeginScan()) {
        err.PushErr(kIfov3One, "打开振镜缓冲区失败！");
        return 0;
    }
    auto fail = [&](const char* place, const char* message) {
        if (message)
            err.PushErr(place, message);
        scanner->CloseScan();
        return 0;
    };
    const TLayerPara& L = LayerOf(path);
    if (s.nLaserType == 1)
        Cmd("M6D%d", static_cast<int>(std::ceil(L.fPower * 2.55)));
    Cmd("M13D%.2f", L.fPower * 10 / 100);
    if (bTrans) {
        mcc->SendCmd(strTrans[0]);
        mcc->SendCmd(strTrans[1]);
    }
    for (const char* c : {"BSG", "RE", "BSM", "RE"})
        mcc->SendCmd(c);
    const double k5190 = ReadVarI5190();
    mcc->SendLine(text(96, "G08X0Y0Z0.005I%g", k5190));
    mcc->SendLine(text(96, "G07X%.3fY%.3f", s.fFlyMaxInterpAcc, s.fFlyMaxInterpAcc));
    const double sl = QuerySCPL(k5190);
    const double g = QuerySCPT(sl, k5190);
    // How much farther a mark at full speed gets than the stage while the stage covers sl. With sl
    // = 2, g = 30 ms and a mark speed of 100 this is 3 - 2 = 1, so dl is 1 mm and tl is 10 ms. A
    // negative lead counts as 0 in both.
    const double lag = g * L.fMarkSpeed / 1000 - sl;
    const double dl = std::max(0.0, lag);
    const double tl = std::max(0.0, lag / L.fMarkSpeed * 1000);
    const double k5291 = ReadVarI5291();
    // A sums the galvo time since the last hop and T is the duration of that hop, both in
    // milliseconds. Q is the stage position the hop ended at.
    double A = 0, T = 0;
    TPoint Q{0, 0};
    bool started = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TProfileRecord& r = records[i];
        const bool last = i + 1 == records.size();
        const TPoint point{r.fX, r.fY};
        // Asks only for the time of the mark; markSend issues the mark itself. Both add the
        // laser-off step on the last record, so the estimate matches what is sent.
        auto galvoTime = [&] {
            double t = 0;
            MarkToVertex(point, r.seg, L, &t, false);
            if (last)
                LaserOffCmds(L, &t);
            return t;
        };
        auto markSend = [&] {
            MarkToVertex(point, r.seg, L, nullptr);
            if (last)
                LaserOffCmds(L, nullptr);
        };
        // The stage stays on its current move, so the mark only adds to the time the next hop has
        // to account for.
        if (!r.bStageMove) {
            const double t = galvoTime();
            markSend();
            A += t * 1000;
        } else {
            mcc->SendCmd("BSM");
            double speed = s.fFlyJumpDesVel;
            const TPoint stage{r.fStageX, r.fStageY};
            if (i > 0) {
                // Uses A and T of the previous hop, so it must come before both are replaced
                // below. The crossing mark's own time is included, which is why A then restarts
                // from 0 and not from that time.
                const double dwell = HopDwell(galvoTime() * 1000, A, T, tl, k5291);
                if (dwell > 0)
                    mcc->SendLine(text(64, "G04D%.3f", dwell));
                A = 0;
                T = QuerySCPT(Distance(Q, stage), k5190);
                speed = s.fFlyProcDesVel;
            }
            mcc->SendLine(text(64, "G06D%.3f", speed));
            mcc->SendLine(text(96, "G01X%.3fY%.3f", stage.x + zx, stage.y + zy));
            if (i == 0)
                mcc->SendLine("G85D2");
            mcc->SendCmd("BSG");
            if (i == 0) {
                Cmd("G86");
                Cmd("G81");
                // The stage has reached its first position, so the galvo's position is set to the
                // mapped stage point, and the first jump is reckoned from there.
                const TPoint target = UserMap(stage);
                fGalvoX = target.x;
                fGalvoY = target.y;
                double t = 0;
                // The approach jump is timed before it is sent, and its time opens the sum for the
                // first dwell. The first record only brings the spot to the start and switches the
                // laser on.
                JumpTo(point, L, &t, false);
                A = t * 1000;
                JumpTo(point, L, nullptr);
                LaserOnCmds(L, nullptr);
            } else {
                // A crossing is marked up to the window's edge too: its time is counted above, and
                // the next piece starts there.
                markSend();
            }
            // Updated after the hop is written, because T above is measured from the old position.
            Q = stage;
        }
        if (StopNow())
            return fail(kIfov3One, "循环发送振镜CNC数据过程中用户强制退出！");
        if (scanner->FrameLost() || scanner->LinkFailed())
            return fail(kIfov3One, "振镜数据未被控制卡接收，加工未完成！");
        // Starts the run early for long paths, as in the path fill. The started flag keeps the
        // start sequence after EndScan from being sent a second time.
        if (!started && scanner->GetCmdCount() > scanner->GetMaxCmdCount()) {
            for (const char* c : {"R", "BSM", "R", "BSG"})
                mcc->SendCmd(c);
            started = true;
        }
    }
    Cmd("G82");
    Cmd("G06D%.3f", L.fJumpSpeed);
    Cmd("G01X0Y0");
    scanner->EndScan();
    mcc->SendCmd("BSM");
    mcc->SendLine("G04D1");
    if (!started)
        for (const char* c : {"BSG", "R", "BSM", "R"})
            mcc->SendCmd(c);
    const EWait m = WaitMotorBuffer(err, kIfov3One);
    if (m == EWait::Stopped)
        return fail(kIfov3One, "等待电机缓冲区执行完成过程中用户强制退出！");
    if (m != EWait::Done)
        return fail(kIfov3One, nullptr);
    mcc->SendCmd("BSG");
    int overflow = 0;
    const EWait w = WaitScanner(err, kIfov3One, &overflow);
    if (w == EWait::Stopped)
        return fail(kIfov3One, "等待振镜缓冲区执行完成过程中用户强制退出！");
    if (w != EWait::Done)
        return fail(kIfov3One, nullptr);
    // The message tells the user how large the galvo field should at least be, using dl from the
    // lead worked out above.
    if (overflow)
        return fail(
            "[FlyByIFOV3]",
            text(1024,
                 "振镜飞行溢出！溢出标志：[% d]\n你可以按如下方式进行参数调节：\n1、尝试增大振镜视场（GFOV）到 %g "
                 "mm 以上；\n2、尝试调整平台最大加速度参数（激光点快于平台时加大，慢于平台时减小）；\n3、"
                 "尝试适当减小振镜与平台运动速度；\n4、尝试保持振镜与平台速度相近。",
                 overflow, dl)
                .c_str());
    return 1;
}

} // namespace NS_VEL_VDS2
