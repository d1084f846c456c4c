/*
 * Checks, prepares and flies a two-dimensional laser job, choosing the planner and the flight by
 * the work mode. SetInitPara copies the parameters and sets up the scanner; Prepare then validates
 * them and builds the plan, and Fly sets the scanner up again and runs that plan. Planning and
 * flight share para, drills and points, and report failure by returning 0, in many cases with an
 * entry on the error stack. The wait and stop helpers at the end poll the card and the caller's
 * thread record, so a flight can be paused, stopped or given up when the buffers stall.
 */
#include "flyscan/flyscan2d.h"

#include "flyscan/vds2clock.h"
#include "flyscan/vds2file.h"
#include "flyscan/vds2message.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace NS_VEL_VDS2 {

namespace {

const char* const kInvalidPlan = "规划错误：无效的二维飞行加工模式";
const char* const kInvalidFly = "加工错误：无效的二维飞行加工模式！";

// Modes 0, 3 to 10 and 12 share one planner; 1, 2 and 11 each have their own.
bool isFieldOfViewMode(int mode) { return mode == 0 || (mode >= 3 && mode <= 10) || mode == 12; }

bool isKnownMode(int mode) { return mode >= 0 && mode <= 12; }

} // namespace

FlyScan2D::FlyScan2D() : scanner(new MCC_VEL_SCANSDG) {}

// Must run before Prepare and Fly, since InitScanner reads para. The transport pointer and the
// scan record are also kept in mcc and drills.scan, so changing para alone later leaves those two
// behind.
int FlyScan2D::SetInitPara(const TFlyPara& p)
{
    para = p;
    mcc = para.transport;
    drills.scan = para.scan;
    return InitScanner();
}

int FlyScan2D::InitScanner()
{
    TVelScanPara sp;
    const TDevicePara& d = para.device;
    sp.pMcc = para.transport;
    sp.bFrameMode = 1;
    sp.nLaserCtrl = 2;
    sp.nKept[0] = 0;
    // Both arrays follow the order M11, M12, M21, M22, XO, YO. They are copied as raw bytes, so
    // fTrans1 and fTrans2 must keep that order and hold six doubles.
    const double t1[6] = {d.fLinearTransM11, d.fLinearTransM12, d.fLinearTransM21,
                          d.fLinearTransM22, d.fLinearTransXO,  d.fLinearTransYO};
    const double t2[6] = {d.f2LinearTransM11, d.f2LinearTransM12, d.f2LinearTransM21,
                          d.f2LinearTransM22, d.f2LinearTransXO,  d.f2LinearTransYO};
    std::memcpy(sp.fTrans1, t1, sizeof t1);
    std::memcpy(sp.fTrans2, t2, sizeof t2);
    sp.nCountsPerMM = d.nCaliFactor;
    // The names end at their zero, or at the end of the field when the caller left none.
    sp.szCorFile.assign(d.szCorFile, strnlen(d.szCorFile, sizeof d.szCorFile));
    sp.szCorFile2.assign(d.szCorFile2, strnlen(d.szCorFile2, sizeof d.szCorFile2));
    return scanner->SetPara(sp);
}

// The tag is used only together with a dump directory: directory "d" and tag "7" turn stem
// "VDS2D_CUR" and ".ini" into "d/VDS2D_CUR_7.ini". Without a directory the name is the bare stem
// plus extension, put through ModulePath.
std::string FlyScan2D::DumpPath(const std::string& stem, const std::string& ext) const
{
    if (strDumpDir.empty())
        return ModulePath(stem + ext);
    return strDumpDir + "/" + stem + "_" + strDumpTag + ext;
}

// Called at the start of both Prepare and Fly under the same file names. In Prepare it comes ahead
// of the range checks, so parameters that are then refused are still on disk to look at.
void FlyScan2D::WriteDebugDumps()
{
    if (!para.scan.bWriteDebugData)
        return;
    // The run goes on either way.
    if (!para.SaveToIni(DumpPath("VDS2D_CUR", ".ini").c_str()))
        ShowMessage("2Dfly", "记录调试数据：保存二维飞行参数文件失败！");
    if (!drills.SaveDrillsToFile(DumpPath("VDS2D_CUR", ".stc").c_str()))
        ShowMessage("2Dfly", "记录调试数据：保存二维飞行数据文件失败！");
}

// Turns a std::exception from the dumps or the planner into an error entry and a 0 result.
int FlyScan2D::Prepare(CErrInfoStack& err)
{
    // Geometry and allocation failures end the preparation, not the caller's thread.
    try {
        WriteDebugDumps();
        return PrepareByMode(err);
    } catch (const std::exception& e) {
        err.PushErr("FlyScan2D::Prepare", e.what());
        return 0;
    }
}

namespace {

// Ranges of the values planning works with; wide enough for any machine of this kind.
constexpr double kMaxSize = 2000;      // mm, blocks and galvo fields
constexpr double kMaxVelocity = 20000; // mm/s
constexpr double kMaxAcc = 1e6;        // mm/s²
constexpr double kMinFillDist = 0.01;  // mm, the planner's own floor
constexpr double kMaxFillDist = 100;
constexpr double kMaxCoord = 1e5; // mm, drill coordinates and start positions
constexpr double kMaxCount = 1e5; // repeat and turn counts

// Collects range errors instead of stopping at the first: each failed check pushes its own entry
// and clears ok, and nothing sets ok back to true. One call of CheckRanges can so report several
// bad parameters.
struct RangeCheck {
    CErrInfoStack& err;
    bool ok = true;
    // NaN and infinities fail whatever the limits are. The upper limit is inclusive, the lower one
    // too unless aboveLo is set: with limits 0 and 2000, a value of 0 passes as [0, 2000] but
    // fails as (0, 2000].
    void operator()(const char* name, double value, double lo, double hi, bool aboveLo = false)
    {
        if (std::isfinite(value) && (aboveLo ? value > lo : value >= lo) && value <= hi)
            return;
        char text[256];
        std::snprintf(text, sizeof text, "规划错误：参数%s=%g超出范围%s%g, %g]！", name, value, aboveLo ? "(" : "[", lo,
                      hi);
        err.PushErr("FlyScan2D::Prepare", text);
        ok = false;
    }
    void positive(const char* name, double value, double hi) { (*this)(name, value, 0, hi, true); }
    // Looks for the terminating zero within the field's own size only, so a full field is reported
    // without reading past its end. A 261-byte name field can hold at most 260 characters.
    void text(const char* name, const char* field, std::size_t size)
    {
        if (std::memchr(field, 0, size))
            return;
        char t[128];
        std::snprintf(t, sizeof t, "规划错误：参数%s没有结束符！", name);
        err.PushErr("FlyScan2D::Prepare", t);
        ok = false;
    }
};

} // namespace

bool FlyScan2D::CheckRanges(CErrInfoStack& err) const
{
    RangeCheck c{err};
    const TFlyScanPara& s = para.scan;
    c.positive("fBlockSizeX", s.fBlockSizeX, kMaxSize);
    c.positive("fBlockSizeY", s.fBlockSizeY, kMaxSize);
    c.positive("fScannerSizeX", s.fScannerSizeX, kMaxSize);
    c.positive("fScannerSizeY", s.fScannerSizeY, kMaxSize);
    c.positive("fFlyJumpDesVel", s.fFlyJumpDesVel, kMaxVelocity);
    c.positive("fFlyProcDesVel", s.fFlyProcDesVel, kMaxVelocity);
    c.positive("fFlyMaxInterpAcc", s.fFlyMaxInterpAcc, kMaxAcc);
    // Written as a negation so that NaN lands here as well. Zero and negative distances get this
    // message alone; a positive one goes on to the range check, where 0.005 is refused as below
    // 0.01.
    if (!(s.fFillDist > 0)) {
        err.PushErr("FlyScan2D::Prepare", "填充间距不能小于或等于0！");
        c.ok = false;
    } else {
        c("fFillDist", s.fFillDist, kMinFillDist, kMaxFillDist);
    }
    c("fFillAngle", s.fFillAngle, -100, 100);
    c("fFillLength", s.fFillLength, 0, kMaxSize);
    c("fCompensate", s.fCompensate, -kMaxSize, kMaxSize);
    c("fFlyStartPosX", s.fFlyStartPosX, -kMaxCoord, kMaxCoord);
    c("fFlyStartPosY", s.fFlyStartPosY, -kMaxCoord, kMaxCoord);
    c("nGalvoFollowTimeUs", s.nGalvoFollowTimeUs, 0, 1e6);
    c("fXYRatio", s.fXYRatio, 0, 1000);
    c("fClusterDistance", s.fClusterDistance, 0, kMaxCoord);
    // All 13 layers are checked whether or not the job uses them. The message carries the field
    // name but not the layer's index.
    for (int i = 0; i < kLayerCount; ++i) {
        const TLayerPara& l = para.layers.layer[i];
        c("fPower", l.fPower, 0, 100);
        c("fPower2", l.fPower2, 0, 100);
        c("fMarkSpeed", l.fMarkSpeed, 0, kMaxVelocity);
        c("fJumpSpeed", l.fJumpSpeed, 0, kMaxVelocity);
        c("nRepeatCnt", l.nRepeatCnt, 0, kMaxCount);
        c("nTurnCnt", l.nTurnCnt, 0, kMaxCount);
    }
    const TDevicePara& d = para.device;
    for (double v : {d.fMaxBlockWidth, d.fMaxBlockHeight, d.fAxisScaleX, d.fAxisScaleY, d.fAxisScaleZ, d.fHeadHeight,
                     d.fLinearTransM11, d.fLinearTransM12, d.fLinearTransM21, d.fLinearTransM22, d.fLinearTransXO,
                     d.fLinearTransYO, d.f2LinearTransM11, d.f2LinearTransM12, d.f2LinearTransM21, d.f2LinearTransM22,
                     d.f2LinearTransXO, d.f2LinearTransYO, d.fInPosTol})
        c("TDevicePara", v, -1e9, 1e9);
    c.text("szCorFile", d.szCorFile, sizeof d.szCorFile);
    c.text("szCorFile2", d.szCorFile2, sizeof d.szCorFile2);
    // One entry for the drills, however many are out of range.
    for (const TDrillItem& it : drills.items) {
        const CDrill* drill = it.drill.get();
        if (!drill)
            continue;
        // Both the vertex position and the centre of its segment must be finite and within the
        // coordinate limit, as one bad value is enough to refuse the plan. Items without a drill
        // are skipped.
        bool inside = true;
        for (const auto& v : drill->vertices) {
            const double coords[] = {v->fX, v->fY, v->seg.fCx, v->seg.fCy};
            for (double x : coords)
                inside = inside && std::isfinite(x) && std::fabs(x) <= kMaxCoord;
        }
        if (!inside) {
            // HUGE_VAL is not finite, so this check fails for certain and serves only to push the
            // entry and clear ok.
            c("drill", HUGE_VAL, -kMaxCoord, kMaxCoord);
            break;
        }
    }
    return c.ok;
}

int FlyScan2D::PrepareByMode(CErrInfoStack& err)
{
    const TFlyScanPara& s = para.scan;
    const int mode = s.nWorkMode;
    // The sizes are tested ahead of CheckRanges, so a missing size gives this one message rather
    // than a list. Unknown modes skip both checks and end at the invalid-mode message below.
    if (isKnownMode(mode) && !(s.fBlockSizeX > 0 && s.fBlockSizeY > 0 && s.fScannerSizeX > 0 && s.fScannerSizeY > 0)) {
        err.PushErr("FlyScan2D::Prepare", "规划错误：平台块尺寸与振镜视场尺寸必须大于0！");
        return 0;
    }
    if (isKnownMode(mode) && !CheckRanges(err))
        return 0;
    // Modes 0, 1, 2 and 11 need the drills ordered before their planners run; modes 3 to 10 and 12
    // go straight to theirs. A failed ordering ends the preparation only for a known mode.
    if (mode <= 2 || mode == 11) {
        if (!drills.OrderDrills(s.fFlyStartPosX, s.fFlyStartPosY, static_cast<float>(s.fXYRatio))
            && isKnownMode(mode)) {
            err.PushErr("FlyScan2D::Prepare", "规划错误：平台块尺寸相对加工范围过小！");
            return 0;
        }
    }
    if (isFieldOfViewMode(mode))
        return PrepareIFOVFly(err);
    switch (mode) {
    case 1:
        if (!PrepareSplitFly(err))
            return 0;
        return drills.PlanSplitPath() ? 1 : 0;
    case 2: return PreparePathFillFly(err);
    case 11: return PrepareIFOV3Fly(err);
    default: ShowMessage("FlyScan2D", kInvalidPlan); return 0;
    }
}

// Returns nonzero only when the flight succeeded and the scanner reports neither a lost frame nor
// a failed link. If the scanner cannot be set up, it returns before the progress block is touched.
int FlyScan2D::Fly(CErrInfoStack& err)
{
    WriteDebugDumps();
    if (!InitScanner()) {
        err.PushErr("FlyScan2D::Fly", "初始化振镜对象失败！");
        return 0;
    }
    TFlyProgress* progress = para.progress;
    if (progress) {
        progress->nStartTick = TickCount();
        progress->nRunning.store(1);
        progress->nCount1 = progress->nCount2 = progress->nCount3 = 0;
        progress->nStarted = 1;
    }
    int result = 0;
    try {
        result = FlyByMode(err);
        // A frame the card did not take, or a card that could not be read, is no success.
        if (result && (scanner->FrameLost() || scanner->LinkFailed())) {
            err.PushErr("FlyScan2D::Fly", "振镜数据未被控制卡接收，加工未完成！");
            result = 0;
        }
    } catch (const std::exception& e) {
        err.PushErr("FlyScan2D::Fly", e.what());
        result = 0;
    }
    // Reached after a success, a failure or a caught exception alike, so a caller polling nRunning
    // sees it drop to 0 in each of these cases.
    if (progress) {
        progress->nPrev3 = progress->nCur3;
        progress->nPrev2 = progress->nCur2;
        progress->nPrev1 = progress->nCur1;
        progress->nRunning.store(0);
        progress->nEndTick = TickCount();
    }
    return result;
}

int FlyScan2D::FlyByMode(CErrInfoStack& err)
{
    const int mode = para.scan.nWorkMode;
    // The user transform must be applied to the points before they are flown. Mode 12 is kept out
    // of this branch, so it can be prepared but ends here at the default message with 0.
    if (isFieldOfViewMode(mode) && mode != 12) {
        ApplyUserCoordTrans();
        return FlyByIFOVSP(err);
    }
    switch (mode) {
    case 1: return FlyBySplit(err);
    case 2: return FlyByPathFill(err);
    case 11: return FlyByIFOV3(err);
    default: ShowMessage("2Dfly", kInvalidFly); return 0;
    }
}

// The result is in microseconds, as WalkSegments scales it by 1e-6. Without a transport or a reply
// it falls back to 100.
unsigned FlyScan2D::GetServoPeriod()
{
    if (!mcc) {
        ShowMessage("2Dfly", "MCC未初始化!");
        return 100;
    }
    char reply[50] = {};
    if (!mcc->GetResponse(reply, sizeof reply, "I10")) {
        ShowMessage("2Dfly", "GetResponse调用失败!");
        return 100;
    }
    // Reads the leading digits and stops at the first other character, so "250" followed by a line
    // end gives 250. A reply that does not begin with a digit gives 0.
    unsigned value = 0;
    for (const char* p = reply; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        value = value * 10 + static_cast<unsigned>(*p - '0');
    return value;
}

// Only mode 11 has its points split into pieces; the other modes get a single entry of zeros.
std::vector<CVelFlyScan2D::SegmentInfo> FlyScan2D::SegmentInfos()
{
    if (para.scan.nWorkMode != 11)
        return {CVelFlyScan2D::SegmentInfo{0, 0, 0, 0}};
    return WalkSegments(points, GetServoPeriod());
}

// Cuts the points at alternating marks: nLaser 1 opens a piece, nLaser 2 closes it. An entry is
// written when its stretch ends, with the position where the stretch began and its duration; the
// flag is 0 for a piece and 1 for the travel before the next. With marks 0,0,1,1,2,0,1 and a 100
// µs period, the result is a piece from the third point and a travel from the fifth, 0.0002 s
// each. A stretch still open at the last point is not reported.
std::vector<CVelFlyScan2D::SegmentInfo> FlyScan2D::WalkSegments(const std::vector<TFlyPoint>& points, unsigned periodUs)
{
    std::vector<CVelFlyScan2D::SegmentInfo> out;
    const double tick = periodUs * 1e-6;
    bool lookingForStart = true;
    long long count = 0;
    double x = 0, y = 0;
    for (const TFlyPoint& p : points) {
        if (lookingForStart ? p.nLaser == 1 : p.nLaser == 2) {
            out.push_back(CVelFlyScan2D::SegmentInfo{lookingForStart ? 1 : 0, x, y, static_cast<double>(count) * tick});
            count = 0;
            x = p.fStageX + p.fGalvoX;
            y = p.fStageY + p.fGalvoY;
            lookingForStart = !lookingForStart;
        }
        // The marked point itself counts towards the stretch it opens, because count was reset
        // just above.
        ++count;
    }
    // The first entry is the travel before the first piece.
    if (!out.empty())
        out.erase(out.begin());
    return out;
}

// Without bUserTrans the point passes unchanged. A transform object takes precedence over the six
// coefficients, which are used only when pUserTrans is null.
TPoint FlyScan2D::UserMap(const TPoint& p) const
{
    if (!bUserTrans)
        return p;
    if (pUserTrans) {
        TPoint out;
        pUserTrans->Transform(p.x, p.y, out.x, out.y);
        return out;
    }
    return TPoint{fUserA * p.x + fUserB * p.y + fUserE, fUserC * p.x + fUserD * p.y + fUserF};
}

void FlyScan2D::ApplyUserCoordTrans()
{
    if (!bUserTrans)
        return;
    // Always from the planned values, so a second application changes nothing.
    for (TFlyPoint& p : points) {
        const TPoint q = UserMap(TPoint{p.fRawX, p.fRawY});
        p.fX = q.x;
        p.fY = q.y;
        // The stage keeps its planned path and the galvo takes up the whole shift. With a raw x of
        // 10, a stage at 8 and a transform adding 1, fX becomes 11 and fGalvoX 3, so the two still
        // sum to the target.
        p.fGalvoX = p.fX - p.fStageX;
        p.fGalvoY = p.fY - p.fStageY;
    }
}

void FlyScan2D::DrawBlockGrid(ICadDraw* draw)
{
    const double w = para.scan.fBlockSizeX, h = para.scan.fBlockSizeY;
    if (!draw || drills.items.empty() || !(w > 0) || !(h > 0))
        return;
    const double x0 = drills.fMinX, y0 = drills.fMinY, x1 = drills.fMaxX, y1 = drills.fMaxY;
    // The division is cut to whole blocks and the loops add one more, so the grid covers the
    // drills: an extent of 25 with blocks of 10 gives nx = 2 and lines at 0, 10, 20 and 30. An
    // exact multiple gets one spare block.
    const int nx = static_cast<int>((x1 - x0) / w);
    const int ny = static_cast<int>((y1 - y0) / h);
    for (int k = 0; k <= nx + 1; ++k)
        draw->DrawLine(TPoint{x0 + k * w, y0}, TPoint{x0 + k * w, y0 + (ny + 1) * h}, 255);
    for (int k = 0; k <= ny + 1; ++k)
        draw->DrawLine(TPoint{x0, y0 + k * h}, TPoint{x0 + (nx + 1) * w, y0 + k * h}, 255);
}

void FlyScan2D::DrawPlan(ICadDraw* draw)
{
    if (!draw)
        return;
    for (const TDrillWindow& w : drills.windows) {
        draw->DrawPoint(TPoint{w.entry.fCx, w.entry.fCy});
        draw->DrawPoint(TPoint{w.exit.fCx, w.exit.fCy});
        draw->DrawPoint(
            TPoint{(static_cast<double>(w.fMinX) + w.fMaxX) / 2, (static_cast<double>(w.fMinY) + w.fMaxY) / 2});
        draw->DrawPolyline(
            {{w.fMinX, w.fMinY}, {w.fMaxX, w.fMinY}, {w.fMaxX, w.fMaxY}, {w.fMinX, w.fMaxY}, {w.fMinX, w.fMinY}},
            0xFF00FF);
    }
    std::vector<TPoint> stage;
    for (const TStagePoint& p : drills.stagePoints) {
        stage.push_back(TPoint{p.x, p.y});
        draw->DrawPoint(stage.back());
    }
    draw->DrawPolyline(stage, 0xFFFF);
    // Sums the straight distances between drill centres in flying order, without cutting paths.
    // Fewer than two ordered drills give 0.
    double drillLen = 0;
    for (std::size_t i = 1; i < drills.order.size(); ++i) {
        const TDrillItem& a = drills.items[static_cast<std::size_t>(drills.order[i - 1])];
        const TDrillItem& b = drills.items[static_cast<std::size_t>(drills.order[i])];
        drillLen += Distance(TPoint{a.fCx, a.fCy}, TPoint{b.fCx, b.fCy});
    }
    double platformLen = 0;
    if (const CStageCurve* c = drills.stageCurve.get()) {
        // The curve's length is approximated by 10000 chords between evenly spaced parameters, so
        // it can come out slightly short but not too long.
        const int samples = 10001;
        TPoint last = c->At(0);
        for (int i = 1; i < samples; ++i) {
            const TPoint p = c->At(c->MaxParameter() * i / (samples - 1));
            platformLen += Distance(last, p);
            last = p;
        }
    }
    if (drillLen > 1e-6 || platformLen > 1e-6) {
        char text[128];
        std::snprintf(text, sizeof text, "DrillPathLen:%.3f mm, PlatformPathLen:%.3f mm", drillLen, platformLen);
        draw->DrawText(text, TPoint{0, 0}, 0x5050C8);
    }
}

// True only when a stop is requested and it is to be immediate. A stop after the current item
// returns false here and is seen through StopRequested. The call can block for as long as the job
// is suspended; a stop request of either kind ends that wait.
bool FlyScan2D::StopNow() const
{
    const CThread* t = para.thread;
    if (!t)
        return false;
    // A pause holds the flight where it looks for a stop, until it is resumed or stopped.
    while (t->nSuspended.load() && !t->nStopRequest.load())
        SleepMs(kPollMs);
    return t->nStopRequest.load() && t->nStopNow.load();
}

// Answers for both ways of stopping and, unlike StopNow, does not wait out a pause.
bool FlyScan2D::StopRequested() const
{
    const CThread* t = para.thread;
    return t && t->nStopRequest.load();
}

// Polls until the motor buffer is empty. There is no limit on the total time: the timeout restarts
// whenever the count changes, so a long program may run on while a stalled one fails after
// kNoProgressMs. An immediate stop is looked for first and so wins over an empty buffer.
FlyScan2D::EWait FlyScan2D::WaitMotorBuffer(CErrInfoStack& err, const char* place)
{
    if (!mcc) {
        err.PushErr(place, "MCC对象为空！");
        return EWait::Failed;
    }
    // A negative count is a failed read, so -2 cannot match a valid one and the first count starts
    // the clock afresh.
    int last = -2;
    std::uint32_t since = TickCount();
    for (;;) {
        if (StopNow())
            return EWait::Stopped;
        if (mcc->IsBufferEmpty())
            return EWait::Done;
        const int count = mcc->GetBufferCount();
        if (count < 0) {
            err.PushErr(place, "读取电机缓冲区状态失败！");
            return EWait::Failed;
        }
        if (count != last) {
            last = count;
            since = TickCount();
        } else if (TickCount() - since >= kNoProgressMs) {
            err.PushErr(place, "等待电机缓冲区执行完成超时！");
            return EWait::Failed;
        }
        SleepMs(kPollMs);
    }
}

// Works like WaitMotorBuffer but on the scanner's buffer count, and a finished scan is reported as
// Done even if a stop has just been requested.
FlyScan2D::EWait FlyScan2D::WaitScanner(CErrInfoStack& err, const char* place, int* overflow)
{
    int last = -2;
    std::uint32_t since = TickCount();
    for (;;) {
        int a = 0, running = 0;
        const int busy = scanner->IsScanBusy(&a, overflow, &running);
        // Both failures are tested before busy, so that an idle answer after a failed read or a
        // lost frame is not taken for a completed scan.
        if (scanner->LinkFailed()) {
            err.PushErr(place, "读取振镜缓冲区状态失败！");
            return EWait::Failed;
        }
        if (scanner->FrameLost()) {
            err.PushErr(place, "振镜数据未被控制卡接收！");
            return EWait::Failed;
        }
        if (!busy)
            return EWait::Done;
        if (StopNow())
            return EWait::Stopped;
        if (scanner->LastBufferCount() != last) {
            last = scanner->LastBufferCount();
            since = TickCount();
        } else if (TickCount() - since >= kNoProgressMs) {
            err.PushErr(place, "等待振镜缓冲区执行完成超时！");
            return EWait::Failed;
        }
        SleepMs(kPollMs);
    }
}

} // namespace NS_VEL_VDS2
