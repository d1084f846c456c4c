// Path preparation of the planner by work mode.
#include "flyscan/fovplanner.h"

#include <numeric>

namespace NS_VEL_VDS2 {

void IFOVPlanner::PreparePaths(TIFOVPlanPara& para, std::vector<FovPath>& paths, const TFlags& flags)
{
    (void)flags;
    para.vPathOrder.resize(paths.size());
    std::iota(para.vPathOrder.begin(), para.vPathOrder.end(), 0);
    if (!para.vDwellTimes.empty() && para.vDwellTimes.size() == paths.size()) {
        for (FovPath& p : paths) {
            const TPoint p0 = p.front();
            p.assign({p0, TPoint{p0.x + 0.1, p0.y}});
        }
    }
}

} // namespace NS_VEL_VDS2
