#pragma once
// FlyScan2D: the planning-and-flying engine behind the facade.

#include "flyscan/drillset.h"
#include "flyscan/fovplanner.h"
#include "flyscan/ifov3profile.h"
#include "flyscan/pathwalker.h"
#include "flyscan/scansdg.h"
#include "flyscan/velflyscan2d.h"

#include <memory>
#include <string>
#include <vector>

namespace NS_VEL_VDS2 {

// One planned servo tick of the field-of-view modes.
struct TFlyPoint {
    double fX = 0; // absolute spot position (stage + galvo), user-transformed when flying
    double fY = 0;
    double fStageX = 0;
    double fStageY = 0;
    std::int32_t nLaser = 0; // 0 none, 1 laser on, 2 laser off
    std::int32_t nDelay = 0;
    double fRawX = 0; // as planned, never transformed
    double fRawY = 0;
    double fRawStageX = 0;
    double fRawStageY = 0;
    double fGalvoX = 0; // absolute position minus stage position
    double fGalvoY = 0;
    double fReserved = 0;
    std::vector<double> vArc; // empty, or centre x, centre y, radius, orientation
};

// A fill point of the path-fill mode: position and the path's direction there (radians).
struct TFillPoint {
    float x = 0;
    float y = 0;
    float angle = 0;
};

// Work mode 8: where the laser goes on at a drill, with the drill's mark code.
struct TDrillMark {
    double fX = 0;
    double fY = 0;
    std::int32_t nValue = 0;
};

class FlyScan2D {
public:
    static constexpr unsigned kPollMs = 50;
    // A wait gives up when the card's queue has not moved for this long.
    static constexpr std::uint32_t kNoProgressMs = 60000;

    enum class EWait { Done, Stopped, Failed };

    FlyScan2D();

    int SetInitPara(const TFlyPara& p);
    int InitScanner();
    int Prepare(CErrInfoStack& err);
    // Every value the planning sizes its work by, against its range: records (they may come
    // from a parameter file) and drill coordinates (they may come from a drill file). Pushes
    // one entry per value out of range.
    bool CheckRanges(CErrInfoStack& err) const;
    int Fly(CErrInfoStack& err);
    unsigned GetServoPeriod();
    void ApplyUserCoordTrans();
    void DrawBlockGrid(ICadDraw* draw);
    void DrawPlan(ICadDraw* draw);
    std::vector<CVelFlyScan2D::SegmentInfo> SegmentInfos();

    // Segments of the three-axis path from a point list: laser mark 1 starts a piece, 2 ends it.
    static std::vector<CVelFlyScan2D::SegmentInfo> WalkSegments(const std::vector<TFlyPoint>& points,
                                                                unsigned periodUs);

    // The caller's stop requests: at once, and after the current item.
    bool StopNow() const;
    bool StopRequested() const;
    // Bounded waits for the motion buffer and the galvo program; a failure is pushed with the place.
    EWait WaitMotorBuffer(CErrInfoStack& err, const char* place);
    EWait WaitScanner(CErrInfoStack& err, const char* place, int* overflow);

    // Drill execution. A null time selects the sending form; otherwise the estimated
    // duration (s) is added to *t and nothing is sent.
    TPoint UserMap(const TPoint& p) const;
    // Galvo offsets of the planned points (spot minus stage); false when one leaves the
    // scanner's half field by more than 1 mm, after showing the warning.
    bool CheckGalvoRange(double* limit = nullptr);
    // The drills as polylines for the field-of-view planner, arcs sampled.
    static std::vector<FovPath> DrillPolylines(const std::vector<shared_ptr<CDrill>>& drills);
    // Ticks of one plan turned into points by work mode; false when mode 8's path order does
    // not name a drill for every marking segment.
    bool PlanToPoints(const FovPlan& plan, const std::vector<int>& pathOrder,
                      const std::vector<shared_ptr<CDrill>>& drills);
    // Card program 3721 of the first n points; lines counts the lines between open and close.
    std::string BuildCardProgram(std::size_t n, int* lines) const;
    // The galvo-only modes: split blocks, path fill, three-axis field of view.
    int PrepareSplitFly(CErrInfoStack& err);
    int FlyBySplit(CErrInfoStack& err);
    int PreparePathFillFly(CErrInfoStack& err);
    int PreparePathFillFlyForOnePath(const shared_ptr<CDrill>& path, std::vector<TFillPoint>& points,
                                     CErrInfoStack& err);
    int FlyByPathFill(CErrInfoStack& err);
    int FlyByPathFillForOnePath(const shared_ptr<CDrill>& path, const std::vector<TFillPoint>& points,
                                CErrInfoStack& err);
    // Seconds one figure takes, its jump to the next fill point included; negative when the
    // program cannot be timed.
    double FillFigureTime(const CDrillCmdList& program, const TLayerPara& layer, const TFlyScanPara& scan);
    int PrepareIFOV3Fly(CErrInfoStack& err);
    int FlyByIFOV3(CErrInfoStack& err);
    int FlyByIFOV3ForOnePath(const shared_ptr<CDrill>& path, const std::vector<TProfileRecord>& records,
                             CErrInfoStack& err);
    double QuerySCPL(double k5190);
    double QuerySCPT(double distance, double k5190);
    double ReadVarI5190();
    double ReadVarI5291();
    // The pause before a stage hop (ms) so that the stage leaves no window before the galvo.
    static double HopDwell(double galvoMs, double sinceHopMs, double lastHopMs, double lagMs, double k5291);
    const TLayerPara& LayerOf(const CDrill& drill) const;
    // The drills' layers must have speeds, or no time can be estimated.
    bool CheckLayerSpeeds(const std::vector<shared_ptr<CDrill>>& list, CErrInfoStack& err, const char* place);

    // Builds, downloads and registers the program of all points.
    int DownloadCardProgram(CErrInfoStack& err);
    int JumpTo(const TPoint& p, const TLayerPara& layer, double* t, bool moveTarget = true);
    int MarkToVertex(const TPoint& p, const TDrillSeg& seg, const TLayerPara& layer, double* t, bool moveTarget = true);
    int LaserOnCmds(const TLayerPara& layer, double* t);
    int LaserOffCmds(const TLayerPara& layer, double* t);
    int MarkContour(CDrill& drill, const TLayerPara& layer, double* t);
    int RunDrillProgram(CDrill& drill, const TLayerPara& layer, double* t);
    int ExecDrillCmds(const CDrillCmdList& program, const TPoint& place, const TLayerPara& layer,
                      const double* rotation, double* t);

    std::string strTrans[2];
    // Where the debug dumps go: beside the executable under their own names, or, when a
    // directory is set, into it with the tag behind each name ("VDS2D_CUR_3.ini").
    std::string strDumpDir;
    std::string strDumpTag;
    std::string DumpPath(const std::string& stem, const std::string& ext) const;
    bool bTrans = false;
    TFlyPara para;
    CDrillSet drills;
    std::vector<TFlyPoint> points;
    std::vector<TDrillMark> marks;
    // Path fill and three-axis: the drills in processing order, with their fill points or records.
    std::vector<shared_ptr<CDrill>> paths;
    std::vector<std::vector<TFillPoint>> fillPoints;
    std::int32_t nCurPath = 0;
    std::vector<std::vector<TProfileRecord>> profiles;
    double fProgramSeconds = 0; // planned running time of the card program
    std::string overflowText;   // the last galvo range warning
    std::unique_ptr<MCC_VEL_SCANSDG> scanner;
    HIMCC* mcc = nullptr; // the caller's transport, not owned
    double fGalvoX = 0;   // the last galvo target sent (absolute mm)
    double fGalvoY = 0;
    double fUserA = 1, fUserB = 0, fUserC = 0, fUserD = 1, fUserE = 0, fUserF = 0;
    ICoordTrans* pUserTrans = nullptr;
    bool bUserTrans = false;

private:
    int PrepareByMode(CErrInfoStack& err);
    int FlyByMode(CErrInfoStack& err);
    void WriteDebugDumps();
    int PrepareIFOVFly(CErrInfoStack& err);
    int PrepareMovingAverage(CErrInfoStack& err);
    void MakeStagePreview();
    int RunCardProgram(CErrInfoStack& err);
    int FlyIFOVBody(CErrInfoStack& err, bool program);
    int StreamStopped(CErrInfoStack& err);
    int FlyByIFOVSP(CErrInfoStack& err);
    int SplitBody(CErrInfoStack& err);
    int PathFillBody(CErrInfoStack& err);
    int IFOV3Body(CErrInfoStack& err);
    int Cmd(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

} // namespace NS_VEL_VDS2
