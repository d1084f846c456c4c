// The field-of-view work modes: planned points per servo tick (moving average for mode 0,
// the field-of-view planner otherwise), card program 3721 for modes 9 and 10, and the flight
// that streams the points or runs the program.
#include "cardlink/cardlink.h"
#include "flyscan/arcgeom.h"
#include "flyscan/flyscan2d.h"
#include "flyscan/movavg.h"
#include "flyscan/vds2clock.h"
#include "flyscan/vds2file.h"
#include "flyscan/vds2message.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>

namespace NS_VEL_VDS2 {

namespace {

const char* const kPrepPlace = "FlyScan2D::PrepareIFOVFly";
const char* const kFlyPlace = "FlyScan2D::FlyByIFOVSP";
constexpr std::size_t kMaxProgramPoints = 480000;
constexpr unsigned kMaxServoPeriodUs = 100000;

std::string format(std::size_t cap, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
std::string format(std::size_t cap, const char* fmt, ...)
{
    // Output longer than cap - 1 characters is cut rather than rejected, so cap must cover the
    // longest text a caller expects, and it must be at least 1 to hold the terminator.
    std::vector<char> buf(cap);
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf.data(), cap, fmt, args);
    va_end(args);
    return std::string(buf.data());
}

bool isProgramMode(int mode) { return mode == 9 || mode == 10; }

// On and off time (us) of one pulse period.
void pulseTimes(double power, int freq, double& on, double& off)
{
    // At 50000 Hz and 30 percent power the period is 20 us, split into 6 us on and 14 us off. freq
    // is a divisor, so callers check that it is positive first.
    const double period = 1000000.0 / freq;
    on = power / 100 * period;
    off = period - on;
}

float f(double v) { return static_cast<float>(v); }

// The card link library the program has loaded (it loads it by file name), else the one on the
// library path: the download must go over the link the program opened.
using DownloadEntry = decltype(&mcc_data_download);
// Returns null when the library or the symbol is not found, so the caller must test it. The handle
// is not closed, which keeps the returned address valid.
DownloadEntry downloadEntry()
{
    // RTLD_NOLOAD gives a handle only when the library is already in the process; it does not load
    // a second copy.
    void* lib = dlopen("libcardlink.so", RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
        lib = dlopen("libcardlink.so", RTLD_NOW);
    return lib ? reinterpret_cast<DownloadEntry>(dlsym(lib, "mcc_data_download")) : nullptr;
}

} // namespace

// Derives each galvo offset anew as target minus stage, overwriting what the points held, then
// compares the largest offset per axis with the half size plus 1 mm. With fScannerSizeX 50 an
// offset of 25.9 passes and 26.1 fails. The diagonal dMax is only reported, not tested. An empty
// list passes.
bool FlyScan2D::CheckGalvoRange(double* limit)
{
    overflowText.clear();
    double gxMax = 0, gyMax = 0, dMax = 0;
    for (TFlyPoint& p : points) {
        p.fGalvoX = p.fX - p.fStageX;
        p.fGalvoY = p.fY - p.fStageY;
        gxMax = std::max(gxMax, std::fabs(p.fGalvoX));
        gyMax = std::max(gyMax, std::fabs(p.fGalvoY));
        dMax = std::max(dMax, std::hypot(p.fGalvoX, p.fGalvoY));
    }
    const double H = para.scan.fScannerSizeX / 2;
    if (limit)
        *limit = H + 1;
    if (gxMax > H + 1 || gyMax > H + 1) {
        overflowText =
            format(512, "[WARNING]Galvo Overflow:ScannerHalfSize=%g\nd_max=%g(gx_abs_max=%g,gy_abs_max=%g)\n", H, dMax,
                   gxMax, gyMax);
        ShowMessage("2Dfly", overflowText.c_str());
        return false;
    }
    return true;
}

// Returns 1 with points and the stage preview filled, or 0 with a message in err. The planner
// works in stages on its own state: the drills are sampled, the stage path is smoothed from those
// samples, ramps are added, and only then are the records written to points.
int FlyScan2D::PrepareMovingAverage(CErrInfoStack& err)
{
    // drills.order holds indices into drills.items, so the drills are sampled in machining order
    // rather than storage order.
    std::vector<shared_ptr<CDrill>> ordered;
    for (const std::int32_t i : drills.order)
        ordered.push_back(drills.items[static_cast<std::size_t>(i)].drill);
    const unsigned period = GetServoPeriod();
    points.clear();
    CMovingAveragePlanner planner(period, para);
    if (!planner.SampleDrills(ordered)) {
        err.PushErr(kPrepPlace, "二维飞行数据规划错误！");
        return 0;
    }
    planner.SmoothStagePath();
    planner.AddRamps();
    planner.MakeTickRecords(points);
    // This also fills the galvo offsets of the new points. On overflow the points are dropped, so
    // the flight finds an empty list and refuses to run a plan that leaves the scanner field.
    if (!CheckGalvoRange()) {
        err.PushErr(kPrepPlace, overflowText.c_str());
        points.clear();
        return 0;
    }
    MakeStagePreview();
    return 1;
}

// Gives one polyline per drill, at the same index as in list; a drill without vertices still gets
// an empty path. PrepareIFOVFly builds the dwell times in the same order, and PlanToPoints looks
// drills up by index, so skipping an entry here would shift them.
std::vector<FovPath> FlyScan2D::DrillPolylines(const std::vector<shared_ptr<CDrill>>& list)
{
    std::vector<FovPath> out;
    for (const shared_ptr<CDrill>& dp : list) {
        const CDrill& d = *dp;
        FovPath path;
        if (d.GetVertexCount() > 0)
            path.push_back(d.GetPoint(0));
        for (int i = 1; i < d.GetVertexCount(); ++i) {
            const TDrillVertex& v = d.GetVertex(i);
            const TPoint prev = d.GetPoint(i - 1), end{v.fX, v.fY};
            // The segment data stored with vertex i describes the edge that arrives there from
            // vertex i - 1.
            TGeoSegment g = IsArcSeg(v.seg) ? MakeSegment(prev, end, v.seg) : TGeoSegment{};
            double r = 0, sweep = 0;
            if (g.pArc && g.pArc->valid) {
                r = g.pArc->radius;
                sweep = g.pArc->sweep;
            } else if (g.pCircle && g.pCircle->valid) {
                r = g.pCircle->radius;
                sweep = k2Pi;
            }
            // Radius and sweep are copied out before this, because the segment's arc and circle
            // must not be read once it is freed.
            FreeSegment(g);
            // Covers straight edges and arcs without valid geometry, which become a straight line
            // to the vertex. Written as a negation so that a NaN radius lands here too.
            if (!(r > 0)) {
                path.push_back(end);
                continue;
            }
            const TPoint c{v.seg.fCx, v.seg.fCy};
            const double a0 = VectorAngle(c, prev);
            // Type 2 runs towards increasing angle, the other types towards decreasing angle.
            const double a1 = v.seg.nType == 2 ? a0 + sweep : a0 - sweep;
            // Four times the chords a sagitta of 0.001 mm needs; a tiny radius gets the minimum.
            const double cosArg = 1 - 0.001 / r;
            int n = 3;
            // For a radius of 0.0005 mm or less the argument reaches -1 or falls below it, outside
            // what acos is useful for, and n stays 3.
            if (cosArg > -1) {
                // A full circle of radius 1 mm has cosArg 0.999, whose acos is about 0.0447, so 4
                // pi / 0.0447 gives 280 chords where about 70 would meet the sagitta.
                const double steps = std::floor(std::fabs(a1 - a0) * 2 / std::acos(cosArg));
                // A huge radius can round cosArg to 1 and make steps infinite; the cap keeps the
                // cast to int in range. A NaN fails the comparison and leaves the minimum.
                if (steps > 3)
                    n = steps < 1e7 ? static_cast<int>(steps) : 10000000;
            }
            // Adds the n - 1 inner points only: the start is already in the path from the previous
            // vertex, and the end follows after the loop.
            for (int k = 1; k < n; ++k) {
                const double a = a0 + k * (a1 - a0) / n;
                path.push_back(TPoint{c.x + r * std::cos(a), c.y + r * std::sin(a)});
            }
            path.push_back(TPoint{c.x + r * std::cos(a1), c.y + r * std::sin(a1)});
        }
        out.push_back(std::move(path));
    }
    return out;
}

// Relies on the plan's alternation: even segments are moves and odd ones are marking. In the
// points nLaser 1 switches on, 2 switches off, and nDelay belongs to that switch. Where the switch
// is placed depends on the mode. It appends to points and marks, so the caller clears both
// beforehand and again after a false result.
bool FlyScan2D::PlanToPoints(const FovPlan& plan, const std::vector<int>& pathOrder,
                             const std::vector<shared_ptr<CDrill>>& list)
{
    const int mode = para.scan.nWorkMode;
    const TLayerPara& l1 = para.layers.layer[0];
    // The target is the sum of galvo and stage. vArc gets its four values only for arc ticks, and
    // its size is what later selects the arc form of the streamed command.
    auto point = [](const TIFOVPoint& t) {
        TFlyPoint p;
        p.fX = p.fRawX = t.gx + t.sx;
        p.fY = p.fRawY = t.gy + t.sy;
        p.fStageX = p.fRawStageX = t.sx;
        p.fStageY = p.fRawStageY = t.sy;
        p.fGalvoX = t.gx;
        p.fGalvoY = t.gy;
        if (t.bArc)
            p.vArc = {t.arc.fCx, t.arc.fCy, t.arc.fRadius, t.arc.fCross};
        return p;
    };
    if (mode == 9) {
        // Mode 9 keeps every tenth tick, and k is the index in the current segment of the first
        // tick to keep, so the spacing of ten carries across segment borders. A segment of 25
        // ticks with k = 0 keeps 0, 10 and 20; four ticks follow, so the next segment starts at k
        // = 5.
        int k = 0;
        for (std::size_t s = 0; s < plan.size(); ++s) {
            const bool marking = s % 2 == 1;
            if (!points.empty()) {
                TFlyPoint& last = points.back();
                last.nLaser = marking ? 1 : 2;
                // The switch sits on the last kept point, which lies 10 - k ticks before the new
                // segment, so the delay grows by that distance. With k = 5 an on delay of 100
                // becomes 105; the off delay grows by one less, to 104.
                last.nDelay = marking ? l1.nLaserOnDelay - k + 10 : l1.nLaserOffDelay - k + 9;
            }
            const int n = static_cast<int>(plan[s].size());
            for (int i = k; i < n; i += 10)
                points.push_back(point(plan[s][static_cast<std::size_t>(i)]));
            // A segment shorter than k keeps no tick and makes n - 1 - k negative; the second
            // modulo brings the remainder back to 0..9. With n = 3 and k = 5 it is 7, so k becomes
            // 2, the ticks still to skip.
            const int rem = ((n - 1 - k) % 10 + 10) % 10;
            k = 9 - rem;
        }
        return true;
    }
    std::size_t marked = 0;
    for (std::size_t s = 0; s < plan.size(); ++s) {
        const bool marking = s % 2 == 1;
        // Mode 10 keeps every tick but, like mode 9, attaches the switch to the last point before
        // the segment border.
        if (mode == 10 && s >= 1 && !points.empty()) {
            TFlyPoint& last = points.back();
            last.nLaser = marking ? 1 : 2;
            last.nDelay = marking ? l1.nLaserOnDelay + 10 : l1.nLaserOffDelay;
        }
        for (std::size_t i = 0; i < plan[s].size(); ++i) {
            TFlyPoint p = point(plan[s][i]);
            if (mode != 10) {
                // In the other modes the off switch goes on the first point of a move and the on
                // switch on the second point of a marking segment.
                if (!marking && i == 0) {
                    p.nLaser = 2;
                    p.nDelay = l1.nLaserOffDelay;
                } else if (marking && i == 1) {
                    p.nLaser = 1;
                    p.nDelay = l1.nLaserOnDelay;
                    if (mode == 8) {
                        // The planner names the drill of every marking segment; a plan that does
                        // not is refused rather than indexed past its lists.
                        if (marked >= pathOrder.size() || pathOrder[marked] < 0
                            || static_cast<std::size_t>(pathOrder[marked]) >= list.size())
                            return false;
                        // The mark takes the stage position at the point where the laser switches
                        // on, and the code of the drill the planner put at this place in its
                        // order.
                        marks.push_back(TDrillMark{p.fStageX, p.fStageY,
                                                   list[static_cast<std::size_t>(pathOrder[marked])]->nMarkCode});
                        ++marked;
                    }
                }
            }
            points.push_back(std::move(p));
        }
    }
    return true;
}

// Writes the first n points as program text; n must not exceed points.size(), and the first
// layer's nFreq must be positive. lines receives the number of commands between the open and close
// lines: two points without a switch give 7, and each laser switch adds one.
std::string FlyScan2D::BuildCardProgram(std::size_t n, int* lines) const
{
    std::string text;
    text.reserve(64 + n * 28);
    char line[1024];
    int count = 0;
    auto add = [&](const char* fmt, auto... args) {
        std::snprintf(line, sizeof line, fmt, args...);
        text += line;
        ++count;
    };
    const TLayerPara& l1 = para.layers.layer[0];
    double on = 0, off = 0;
    pulseTimes(l1.fPower, l1.nFreq, on, off);
    text += "open prog 3721\r\n";
    add("G06D%.3f\r\n", para.scan.fFlyProcDesVel);
    add("M16D1\r\n");
    // Moves to the first point before the numbered run of points begins; the first point is then
    // written again as a G00.
    add("G01X%.3fY%.3f\r\n", n ? points[0].fGalvoX : 0.0, n ? points[0].fGalvoY : 0.0);
    add("G12X%.3fY%.3f\r\n", on, off);
    for (std::size_t i = 0; i < n; ++i) {
        const TFlyPoint& p = points[i];
        add("G00X%.3fY%.3f\r\n", p.fGalvoX, p.fGalvoY);
        if (p.nLaser == 1)
            add("M1D%d\r\n", p.nDelay);
        else if (p.nLaser == 2)
            add("M2D%d\r\n", p.nDelay);
    }
    add("M16D0\r\n");
    // Appended directly, like the open line, because neither belongs in the count that goes into
    // the plb def command.
    text += "close";
    if (lines)
        *lines = count;
    return text;
}

// Both checks come before the text is built: the point limit bounds its size, and the frequency is
// a divisor in the pulse times. Then the program is downloaded, defined and loaded, and the first
// failure ends the sequence with 0 and a message.
int FlyScan2D::DownloadCardProgram(CErrInfoStack& err)
{
    const std::size_t before = points.size();
    if (before > kMaxProgramPoints) {
        err.PushErr(
            kPrepPlace,
            format(256, "规划数据点数%zu超过卡程序上限%zu，请减小加工范围或降低加工精度！", before, kMaxProgramPoints)
                .c_str());
        return 0;
    }
    if (para.layers.layer[0].nFreq <= 0) {
        err.PushErr(kPrepPlace, "激光频率必须大于0！");
        return 0;
    }
    int lines = 0;
    const std::string program = BuildCardProgram(before, &lines);
    const DownloadEntry download = downloadEntry();
    if (!download || download(1, program.data(), static_cast<int>(program.size()), nullptr, nullptr) != 0) {
        err.PushErr(kPrepPlace, "卡程序下载失败：请检查板卡连接！");
        return 0;
    }
    if (para.scan.bWriteDebugData) {
        ShowMessage("提示",
                    format(256, "开始写调试数据！规划数据点数：%d，实际CNC条数：%d", static_cast<int>(before),
                           static_cast<int>(before))
                        .c_str(),
                    eMsgInformation);
        // A failed dump is only logged; the program is already on the card and the job goes on.
        CStdFile file(DumpPath("prog 3721", ".cfg"), 1);
        if (!file.Open() || !file.Write(program.data(), program.size()) || !file.Close())
            CTextLogger::instance().printLine(2, "prog 3721.cfg could not be written");
    }
    // The program on the card now carries the path, and the program branch of the flight does not
    // read points. A stage preview built after this is therefore empty.
    points.clear();
    char reply[256];
    struct Step {
        std::string cmd;
        const char* lost;
        const char* refused;
    };
    // The order matters: the definition with its line count goes first, and the load of program
    // 3721 is not sent if that fails. Each refused text must hold exactly one %s, for the card's
    // reply.
    const Step steps[2] = {{format(64, "plb def 3,%d", lines), "PLB定义失败：请检查板卡连接！", "PLB定义失败：%s"},
                           {"plb load 3,3721", "PLB LOAD失败：请检查板卡连接！", "PLB LOAD失败：%s"}};
    for (const Step& s : steps) {
        // No reply at all is reported as a lost connection; a reply containing [ERR] is a refusal
        // and is quoted to the user.
        if (!mcc || !mcc->GetResponse(reply, sizeof reply, s.cmd)) {
            err.PushErr(kPrepPlace, s.lost);
            return 0;
        }
        if (std::strstr(reply, "[ERR]")) {
            err.PushErr(kPrepPlace, format(256, s.refused, reply).c_str());
            return 0;
        }
    }
    return 1;
}

void FlyScan2D::MakeStagePreview()
{
    drills.stagePoints.clear();
    const std::size_t c = points.size();
    // Thins the preview: 25000 points give a step of 2 and 12500 preview points, and the result
    // stays below 20000. The minimum of 1 keeps the loop advancing for short lists.
    const std::size_t step = std::max<std::size_t>(1, c / 10000);
    for (std::size_t i = 0; i < c; i += step)
        drills.stagePoints.push_back(TStagePoint{f(points[i].fStageX), f(points[i].fStageY)});
}

// Builds everything the flight needs and must succeed before FlyByIFOVSP runs. Mode 0 goes its own
// way; the other modes translate the parameters for the planner, turn the plan into points, and in
// modes 9 and 10 hand those to the card. Returns 1, or 0 with the reason in err.
int FlyScan2D::PrepareIFOVFly(CErrInfoStack& err)
{
    const TFlyScanPara& s = para.scan;
    const int mode = s.nWorkMode;
    fProgramSeconds = 0;
    if (mode == 0)
        return PrepareMovingAverage(err);
    const unsigned period = GetServoPeriod();
    // The card's answer sets the tick (0 takes the planner's floor); one longer than any
    // servo period would size the plan.
    if (period > kMaxServoPeriodUs) {
        err.PushErr(kPrepPlace, "二维飞行数据规划错误：控制卡伺服周期超出范围！");
        return 0;
    }
    TIFOVPlanPara pp;
    // Microseconds to seconds: a period of 125 becomes 0.000125.
    pp.fServoPeriod = period * 1e-6;
    // The shorter side counts, so that the reach derived from it fits both axes.
    pp.fHalfScanner = std::min(s.fScannerSizeX, s.fScannerSizeY) * 0.5;
    pp.fHalfBlock = std::min(s.fBlockSizeX, s.fBlockSizeY) * 0.5;
    pp.fProcVel = s.fFlyProcDesVel;
    pp.fFillDist = s.fFillDist;
    pp.fCompensate = s.fCompensate;
    pp.bFillMode = mode >= 4 && mode <= 6;
    pp.bRingFill = mode == 5;
    pp.bCrossFill = mode == 6;
    pp.fCircleRadius = mode == 7 ? std::max(s.fFillLength, 0.1) : 0;
    pp.fJumpVel = s.fFlyJumpDesVel;
    pp.bKeepPathOrder = s.bKeepPathOrder != 0;
    pp.bSpiralFill = s.bSpiralFill != 0;
    pp.bOutlineFill = s.bOutlineFill != 0;
    // Modes 9, 10 and 12 impose their own code here; the user's path order type applies in the
    // remaining modes.
    pp.nPathOrderType = mode == 9 ? IFOVPlanner::kLineCode
        : mode == 10              ? IFOVPlanner::kCornerCode
        : mode == 12              ? IFOVPlanner::kNoPlanCode
                                  : s.nPathOrderType;
    std::vector<shared_ptr<CDrill>> list;
    for (const TDrillItem& it : drills.items)
        list.push_back(it.drill);
    const std::vector<FovPath> contours = DrillPolylines(list);
    // Mode 8 lets the planner choose the path order and gives it one dwell time per drill, in the
    // same order as the contours.
    if (mode == 8) {
        pp.bFillMode = false;
        pp.bKeepPathOrder = false;
        for (const shared_ptr<CDrill>& d : list)
            pp.vDwellTimes.push_back(d->fDwellTime);
    }
    points.clear();
    marks.clear();
    // The planner also answers through pp: vPathOrder names the drills in planned order, and
    // bTooLarge with sTooLarge explains an empty plan.
    const FovPlan plan = IFOVPlanner::Plan(pp, contours);
    if (plan.empty()) {
        // A size bound says which it was and what the job would have needed.
        const std::string why = pp.bTooLarge
            ? "二维飞行数据规划错误：规划点数超出上限,请增大填充间距或减小加工范围！" + pp.sTooLarge
            : std::string("二维飞行数据规划错误,您可以尝试,改小加工速度,或者改大振镜范围.");
        err.PushErr(kPrepPlace, why.c_str());
        return 0;
    }
    if (!PlanToPoints(plan, pp.vPathOrder, list)) {
        err.PushErr(kPrepPlace, "二维飞行数据规划错误：规划路径顺序无效！");
        points.clear();
        marks.clear();
        return 0;
    }
    // In the fill modes only the first switch-on comes 50 earlier, hence the break: with an on
    // delay of 120 the first is 70 and later ones stay 120.
    if (mode >= 4 && mode <= 6) {
        for (TFlyPoint& p : points)
            if (p.nLaser == 1) {
                p.nDelay -= 50;
                break;
            }
    }
    if (isProgramMode(mode)) {
        // Counted from the plan and not from points, since mode 9 keeps only every tenth tick.
        // 80000 ticks of 125 us make 10 seconds, which later sets the time limit of the program
        // run.
        std::size_t ticks = 0;
        for (const FovSegment& seg : plan)
            ticks += seg.size();
        fProgramSeconds = static_cast<double>(ticks) * period * 1e-6;
        if (!DownloadCardProgram(err))
            return 0;
    }
    MakeStagePreview();
    return 1;
}

// Starts the program that DownloadCardProgram loaded and polls until the card reports it finished.
// Returns 1 only for that; a stop request, an unusable reply or a timeout gives 0 with a message.
int FlyScan2D::RunCardProgram(CErrInfoStack& err)
{
    char reply[256];
    auto stopProgram = [&] {
        mcc->SendCmd("PLB STOP 3,1");
        SleepMs(kPollMs);
    };
    mcc->SendCmd("close gmbuf");
    SleepMs(20);
    if (!mcc->GetResponse(reply, sizeof reply, format(64, "plb start 3,%d,10", para.layers.layer[0].nRepeatCnt))) {
        err.PushErr(kFlyPlace, "PLB START失败：请检查板卡连接！");
        return 0;
    }
    if (std::strstr(reply, "[ERR]")) {
        err.PushErr(kFlyPlace, format(256, "PLB START失败：%s", reply).c_str());
        return 0;
    }
    const int repeats = std::max(1, para.layers.layer[0].nRepeatCnt);
    // Twice the planned time for all repeats plus 10 seconds: a 10 second program with 3 repeats
    // may take 70000 ms. A repeat count below 1 is taken as one here, so the limit does not shrink
    // to the margin alone.
    const double limitMs = 2 * fProgramSeconds * 1000 * repeats + 10000;
    const std::uint32_t start = TickCount();
    for (;;) {
        if (StopNow()) {
            err.PushErr(kFlyPlace, "等待PLB执行过程中用户强制退出！");
            stopProgram();
            return 0;
        }
        if (!mcc->GetResponse(reply, sizeof reply, "PLB INFO 3")) {
            err.PushErr(kFlyPlace, "PLB INFO查询失败：请检查板卡连接！");
            return 0;
        }
        // The number after the bracket is the state: 0 means finished, anything else means poll
        // again.
        const char* at = std::strstr(reply, "IsRunning:[");
        if (!at) {
            err.PushErr(kFlyPlace, format(256, "PLB INFO查询失败：错误的返回值-[%s]", reply).c_str());
            stopProgram();
            return 0;
        }
        if (std::atoi(at + std::strlen("IsRunning:[")) == 0)
            return 1;
        if (TickCount() - start > limitMs) {
            err.PushErr(kFlyPlace, "等待PLB执行超时！");
            stopProgram();
            return 0;
        }
        SleepMs(kPollMs);
    }
}

// Checks what must hold before any buffer is opened, then leaves the flight to FlyIFOVBody and
// cleans up after it. Without a card or scanner object it returns 0 and pushes no message.
int FlyScan2D::FlyByIFOVSP(CErrInfoStack& err)
{
    const TFlyScanPara& s = para.scan;
    const TLayerPara& l1 = para.layers.layer[0];
    const int mode = s.nWorkMode;
    const bool program = isProgramMode(mode);
    if (!mcc || !scanner)
        return 0;
    // A pulse period of a zero frequency has no length.
    if (l1.nFreq <= 0) {
        err.PushErr(kFlyPlace, "激光频率必须大于0！");
        return 0;
    }
    char ver[1024];
    unsigned bits = 0;
    if (mcc->GetResponse(ver, sizeof ver, "ver")) {
        if (const char* at = std::strstr(ver, "FPGA:")) {
            float version = 0;
            // A reply containing FPGA:2.5[60 yields bits 0x60, which allows both program modes. If
            // the bracketed part is missing, or the card does not answer, bits is 0 and modes 9
            // and 10 are refused while the others still run.
            if (std::sscanf(at, "FPGA:%f[%x", &version, &bits) < 2)
                bits = 0;
        }
    }
    if ((mode == 9 && !(bits & 0x20)) || (mode == 10 && !(bits & 0x40))) {
        err.PushErr(kFlyPlace, "检验功能标志失败！");
        return 0;
    }
    // The program modes stream no stage points, so they do not need the motor buffer.
    if (!program && !mcc->OpenMotorBuffer()) {
        err.PushErr(kFlyPlace, "打开电机缓冲区失败！");
        return 0;
    }
    // The body can return at many points and leaves the closing to this function, so a new early
    // return there needs no cleanup of its own. Clearing bTrans makes the transform commands apply
    // to this flight only.
    const int result = FlyIFOVBody(err, program);
    // Every exit after the buffers opened ends here.
    bTrans = false;
    mcc->SendCmd("endgat");
    mcc->CloseMotorBuffer();
    scanner->CloseScan();
    return result;
}

// Order of the flight: open the scanner, send the zero offset, move to the start, set laser pulses
// and power, send the path or run the card program, return the galvo to the origin, and wait for
// the buffers to empty. Returns 1 only when all of it succeeded without an overflow flag.
int FlyScan2D::FlyIFOVBody(CErrInfoStack& err, bool program)
{
    const TFlyScanPara& s = para.scan;
    const TLayerPara& l1 = para.layers.layer[0];
    const int mode = s.nWorkMode;
    if (!scanner->BeginScan()) {
        err.PushErr(kFlyPlace, "打开振镜缓冲区失败！");
        return 0;
    }
    mcc->SendCmd("RE");
    // The zero offset is added to stage coordinates below, but not to galvo offsets.
    double zx = 0, zy = 0;
    mcc->GetZeroPos(&zx, &zy);
    mcc->SendCmd(format(64, "FG Z%.4f,%.4f", zx, zy));
    mcc->SendCmd(format(64, "FG T%d", s.nGalvoFollowTimeUs));
    // Stage and galvo are both brought to the first point before streaming starts. The empty check
    // belongs inside this branch, because the download has already emptied points in the program
    // modes.
    if (!program) {
        if (points.empty())
            return 0;
        const TFlyPoint& p = points.front();
        mcc->SendCmd("BSM");
        mcc->SendLine(format(64, "G07X%.3f", s.fFlyMaxInterpAcc));
        mcc->SendLine(format(64, "G06D%.3f", s.fFlyJumpDesVel));
        mcc->SendLine(format(96, "G00X%.4fY%.4f", p.fStageX + zx, p.fStageY + zy));
        mcc->SendLine("G85D2");
        mcc->SendLine("G86");
        mcc->SendCmd("BSG");
        Cmd("G06D%.3f", s.fFlyProcDesVel);
        Cmd("G01X%.4fY%.4f", p.fGalvoX, p.fGalvoY);
        Cmd("G04D%d", l1.nJumpDelay);
        Cmd("G86");
        Cmd("G85D2");
    }
    mcc->SendCmd("gatgat");
    mcc->SendCmd("R");
    double on = 0, off = 0;
    pulseTimes(l1.fPower, l1.nFreq, on, off);
    Cmd("G12X%.3fY%.3f", on, off);
    // The second laser only when it has a frequency; its pulse times are otherwise undefined.
    if (l1.nFreq2 > 0) {
        pulseTimes(l1.fPower2, l1.nFreq2, on, off);
        Cmd("G13X%.3fY%.3f", on, off);
    }
    // Scales percent to 0..255, rounding up: 50 percent gives 128 and 100 percent gives 255.
    if (s.nLaserType == 1)
        Cmd("M6D%d", static_cast<int>(std::ceil(l1.fPower * 2.55)));
    // Percent becomes a tenth of itself, so 50 percent is sent as 5.00.
    Cmd("M13D%.2f", l1.fPower * 10 / 100);
    Cmd("M14%.2f", l1.fPower2 * 10 / 100);
    if (!program)
        Cmd("G81");
    if (bTrans) {
        mcc->SendCmd(strTrans[0]);
        mcc->SendCmd(strTrans[1]);
    }
    if (program) {
        if (!RunCardProgram(err))
            return 0;
    } else if (mode == 8) {
        // Mode 8 sends all marks first and the whole stage path after them. The galvo offsets of
        // the points are not sent; the marks carry position and code instead.
        mcc->SendCmd("BSG");
        for (const TDrillMark& m : marks) {
            if (StopNow())
                return StreamStopped(err);
            Cmd("G89X%fY%fD%dR0.1", m.fX + zx, m.fY + zy, m.nValue);
        }
        scanner->FlushFrame();
        mcc->SendCmd("BSM");
        for (const TFlyPoint& p : points) {
            if (StopNow())
                return StreamStopped(err);
            Cmd("G30X%.3fY%.3f", p.fStageX + zx, p.fStageY + zy);
        }
        scanner->FlushFrame();
        mcc->SendCmd("BSG");
    } else {
        for (const TFlyPoint& p : points) {
            if (StopNow())
                return StreamStopped(err);
            // X and Y are the target without the zero offset, U and V the stage position with it:
            // stage 10, galvo 2 and zero 100 give X12 and U110.
            const float x = f(p.fStageX + p.fGalvoX), y = f(p.fStageY + p.fGalvoY);
            const float u = f(p.fStageX + zx), v = f(p.fStageY + zy);
            if (p.vArc.size() < 4) {
                Cmd("G88X%.3fY%.3fU%.4fV%.4fM%dD%d", x, y, u, v, p.nLaser, p.nDelay);
            } else {
                // Arc points also carry the centre, mapped by UserMap, and the radius; F is 1 when
                // the stored fCross is zero or negative.
                const TPoint c = UserMap(TPoint{p.vArc[0], p.vArc[1]});
                Cmd("G88X%.3fY%.3fU%.4fV%.4fI%.3fJ%.3fR%.3fF%dM%dD%d", x, y, u, v, f(c.x), f(c.y), f(p.vArc[2]),
                    p.vArc[3] <= 0 ? 1 : 0, p.nLaser, p.nDelay);
            }
            // Tested after each point, so a lost frame ends the job at once instead of after the
            // whole path has been sent.
            if (scanner->FrameLost() || scanner->LinkFailed()) {
                err.PushErr(kFlyPlace, "振镜数据未被控制卡接收，加工未完成！");
                return 0;
            }
        }
    }
    Cmd("G04D%d", l1.nMarkDelay);
    if (!program)
        Cmd("G82");
    Cmd("G01X0Y0");
    Cmd("G04D%d", l1.nJumpDelay);
    // Flushed before the switch to BSM, as in the mode 8 branch, so the closing galvo commands are
    // not left waiting in a partly filled frame.
    scanner->FlushFrame();
    mcc->SendCmd("BSM");
    // The motor buffer is waited for under BSM and the scanner under BSG, in that order. The
    // program modes opened no motor buffer, and their run has already been waited for.
    if (!program) {
        const EWait w = WaitMotorBuffer(err, kFlyPlace);
        if (w == EWait::Stopped) {
            mcc->SendCmd("RE");
            err.PushErr(kFlyPlace, "等待电机缓冲区执行完成过程中用户强制退出！");
            return 0;
        }
        if (w == EWait::Failed)
            return 0;
    }
    mcc->SendCmd("BSG");
    int overflow = 0;
    const EWait w = WaitScanner(err, kFlyPlace, &overflow);
    if (w == EWait::Stopped) {
        err.PushErr(kFlyPlace, "等待振镜缓冲区执行完成过程中用户强制退出！");
        return 0;
    }
    if (w == EWait::Failed)
        return 0;
    // An overflow reported by the scanner fails the job even though the whole path was sent.
    if (overflow) {
        err.PushErr(kFlyPlace, format(128, "振镜飞行溢出！溢出标志：[%d]", overflow).c_str());
        return 0;
    }
    return 1;
}

// Returns 0 in every case, so a streaming loop can report the stop, send RE and leave in one
// statement.
int FlyScan2D::StreamStopped(CErrInfoStack& err)
{
    err.PushErr(kFlyPlace, "循环发送数据过程中用户强制退出！");
    mcc->SendCmd("RE");
    return 0;
}

} // namespace NS_VEL_VDS2
