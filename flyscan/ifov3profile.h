#pragma once
// The three-axis profile: each drill cut into pieces the galvo reaches while the stage stands,
// with the stage position of every piece.

#include "flyscan/drill.h"
#include "flyscan/flypara.h"

#include <vector>

namespace NS_VEL_VDS2 {

struct TProfileRecord {
    bool bStageMove = false; // the stage moves to (fStageX, fStageY) before the point
    std::int32_t nZero = 0;
    double fStageX = 0;
    double fStageY = 0;
    bool bCrossing = false; // a window exit short of the vertex being approached
    double fX = 0;
    double fY = 0;
    TDrillSeg seg; // of the vertex being approached
};

class IFOV3Profiler {
public:
    static bool Profile(const std::vector<shared_ptr<CDrill>>& drills, const TFlyPara& para,
                        std::vector<std::vector<TProfileRecord>>& result, CErrInfoStack& err);
    // False when the drill cannot be covered window by window.
    static bool ProfilePath(CDrill& drill, double hx, double hy, std::vector<TProfileRecord>& out);
};

} // namespace NS_VEL_VDS2
