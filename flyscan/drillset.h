#pragma once
// The engine's drills: kept in the caller's order, with the bounds of their centres.

#include "flyscan/drill.h"
#include "flyscan/flypara.h"

#include <vector>

namespace NS_VEL_VDS2 {

struct TDrillItem {
    float fCx = 0; // centre of the drill's rectangle
    float fCy = 0;
    std::int32_t nIndex = 0; // position in the set's item list
    shared_ptr<CDrill> drill;
};

class CDrillSet {
public:
    CDrillSet();

    void AddDrill(const shared_ptr<CDrill>& drill);
    void ClearDrills();

    std::vector<TDrillItem> items;
    float fMinX, fMinY, fMaxX, fMaxY; // bounds of the item centres
    TFlyScanPara scan;                // the partition and the windows read their sizes here
};

} // namespace NS_VEL_VDS2
