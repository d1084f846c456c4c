#pragma once
// The engine's drills: kept in the caller's order, put into processing order block by block
// (a serpentine over the block grid, a short tour inside each block), and for the split-block
// mode grouped into galvo windows along a smooth stage path.

#include "flyscan/drill.h"
#include "flyscan/drilltour.h"
#include "flyscan/flypara.h"
#include "flyscan/stagecurve.h"

#include <memory>
#include <vector>

namespace NS_VEL_VDS2 {

struct TDrillItem {
    float fCx = 0; // centre of the drill's rectangle
    float fCy = 0;
    std::int32_t nIndex = 0; // position in the set's item list (of a window's point: in the path's list)
    shared_ptr<CDrill> drill;
};

struct TDrillBlock {
    std::vector<TDrillItem> items;
    std::vector<std::int32_t> order; // item indexes of the set, in processing order
    std::int32_t nStart = 0;         // positions in items of the path's first and last drill
    std::int32_t nEnd = 0;
    std::int32_t nEndRule = 0; // 0 farthest from the previous drill, 1 and 2 toward the next column
};

struct TDrillWindow {
    float fMinX = 0, fMinY = 0, fMaxX = 0, fMaxY = 0;
    TDrillItem entry;
    TDrillItem exit;
    std::int32_t nFirst = 0; // positions in the set's order
    std::int32_t nLast = 0;
};

struct TStagePoint {
    float x = 0;
    float y = 0;
};

class CDrillSet {
public:
    static constexpr double kMaxBlocks = 1e7;

    CDrillSet();

    void AddDrill(const shared_ptr<CDrill>& drill);
    void ClearDrills();
    // Drill files of G00/G01/G02/G03 lines: 1 when the file could be opened (written whole).
    int AddDrillsFromFile(const char* path);
    int SaveDrillsToFile(const char* path) const;

    // False, with nothing ordered, when the block sizes cannot make a grid.
    bool OrderDrills(double startX, double startY, float ratio);
    bool PlanSplitPath();

    // The steps, open for the tests.
    bool PartitionDrillsToBlocks();
    bool OrderBlock(TDrillBlock& block, const TDrillItem& current, float ratio);
    void AlignDrillStarts(const TPoint& start);
    void GroupIntoWindows();
    void BuildStagePath();
    void MapDrillsToPath();
    bool CheckWindows() const;
    static bool WindowCrossing(const TDrillWindow& w, const TPoint& p, const TPoint& q, TPoint& at, double& t);
    static long long TourDistance(const TDrillItem& a, const TDrillItem& b, float ratio);

    std::vector<TDrillItem> items;
    std::vector<std::int32_t> order;
    std::vector<float> times; // per item index: cumulative processing time along the order (s)
    std::vector<TDrillWindow> windows;
    std::vector<TStagePoint> stagePoints; // per position of the order, after MapDrillsToPath
    std::vector<TPoint> pathPoints;       // the points the stage curve runs through
    std::unique_ptr<CStageCurve> stageCurve;
    float fMinX, fMinY, fMaxX, fMaxY; // bounds of the item centres
    std::vector<TDrillBlock> blocks;
    TFlyScanPara scan; // the partition and the windows read their sizes here
    TTourOptions tourOptions;
};

} // namespace NS_VEL_VDS2
