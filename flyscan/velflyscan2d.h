#pragma once
// CVelFlyScan2D: the library's facade. It owns one planning-and-flying engine and forwards to it.

#include "flyscan/drill.h"
#include "flyscan/flypara.h"
#include "flyscan/hiscanner.h"
#include "flyscan/vds2api.h"

#include <memory>
#include <string>
#include <vector>

namespace NS_VEL_VDS2 {

class FlyScan2D;

// Drawing callback of the caller (drills and the planned path).
class ICadDraw {
public:
    virtual ~ICadDraw() = default;
    virtual void DrawPoint(const TPoint& p) = 0;
    virtual void DrawLine(const TPoint& a, const TPoint& b, unsigned colour) = 0;
    virtual void Reserved() {} // holds its place; the library does not call it
    virtual void DrawPolyline(const std::vector<TPoint>& points, unsigned colour) = 0;
    virtual void DrawDrill(const shared_ptr<CDrill>& drill) = 0;
    virtual void DrawText(const char* text, const TPoint& at, unsigned colour) = 0;
};

// Coordinate callback that replaces the affine user transform when set.
class ICoordTrans {
public:
    virtual ~ICoordTrans() = default;
    virtual void Transform(double x, double y, double& xOut, double& yOut) = 0;
};

class VDS2_API CVelFlyScan2D {
public:
    // One piece of the planned path of the three-axis mode.
    struct SegmentInfo {
        std::int32_t nKind; // 0 processing, 1 travel
        double fX;          // where it starts: stage plus galvo offset
        double fY;
        double fTime; // s
    };

    CVelFlyScan2D();
    ~CVelFlyScan2D();
    CVelFlyScan2D(const CVelFlyScan2D&) = delete;
    CVelFlyScan2D& operator=(const CVelFlyScan2D&) = delete;

    void SetInitPara(const TFlyPara& para);
    // The record's INI form; 1 when all three record kinds were read or written.
    int LoadParasFromFile(const char* path);
    int SaveParasToFile(const char* path);
    int AddDrillsFromFile(const char* path);
    int SaveDrillsToFile(const char* path);
    void AddDrill(const shared_ptr<CDrill>& drill);
    void ClearDrills();
    void ShowDrills(ICadDraw* draw);
    int Prepare(CErrInfoStack& err);
    int Fly(CErrInfoStack& err);
    void Stop(EStopWay way);
    // The flight holds where it looks for a stop while paused; a stop ends the hold.
    void Pause();
    void Resume();
    void SetCsltPara(double a, double b, double c, double d, double e, double f);
    int SetCsltCallback(ICoordTrans* trans);
    void EnableUserCoordTrans(bool on);
    // The debug dumps into `directory`, each name followed by "_" and `tag`; an empty
    // directory puts them beside the executable under their own names.
    void SetDebugDumpPlace(const char* directory, const char* tag);
    // Stores transfer text 1 or 2; texts that would split a card frame are refused.
    void TransCsol(const std::string& text, int index, bool send);
    void ShowPathPlanResult(ICadDraw* draw);
    HIScanner* GetScanner();
    std::vector<SegmentInfo> getAllSegmentInfo();

    VDS2_LOCAL FlyScan2D& engine() { return *m_pEngine; }

private:
    std::unique_ptr<FlyScan2D> m_pEngine;
};

} // namespace NS_VEL_VDS2
