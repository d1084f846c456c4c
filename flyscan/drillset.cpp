#include "flyscan/drillset.h"

#include <limits>

namespace NS_VEL_VDS2 {

CDrillSet::CDrillSet() { ClearDrills(); }

void CDrillSet::AddDrill(const shared_ptr<CDrill>& drill)
{
    const TDrillRect r = drill->GetBoundingBox();
    TDrillItem item;
    item.fCx = static_cast<float>((r.fMinX + r.fMaxX) / 2);
    item.fCy = static_cast<float>((r.fMinY + r.fMaxY) / 2);
    item.nIndex = static_cast<std::int32_t>(items.size());
    item.drill = drill;
    items.push_back(item);
    fMinX = std::min(fMinX, item.fCx);
    fMinY = std::min(fMinY, item.fCy);
    fMaxX = std::max(fMaxX, item.fCx);
    fMaxY = std::max(fMaxY, item.fCy);
}

void CDrillSet::ClearDrills()
{
    items.clear();
    fMinX = fMinY = std::numeric_limits<float>::infinity();
    fMaxX = fMaxY = -std::numeric_limits<float>::infinity();
}

} // namespace NS_VEL_VDS2
