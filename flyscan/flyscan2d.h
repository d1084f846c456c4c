#pragma once
// FlyScan2D: the planning-and-flying engine behind the facade.

#include "flyscan/drillset.h"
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

class FlyScan2D {
public:
    FlyScan2D();

    int SetInitPara(const TFlyPara& p);
    unsigned GetServoPeriod();
    std::vector<CVelFlyScan2D::SegmentInfo> SegmentInfos();

    // Segments of the three-axis path from a point list: laser mark 1 starts a piece, 2 ends it.
    static std::vector<CVelFlyScan2D::SegmentInfo> WalkSegments(const std::vector<TFlyPoint>& points,
                                                                unsigned periodUs);

    std::string strTrans[2];
    bool bTrans = false;
    TFlyPara para;
    CDrillSet drills;
    std::vector<TFlyPoint> points;
    std::unique_ptr<MCC_VEL_SCANSDG> scanner;
    HIMCC* mcc = nullptr; // the caller's transport, not owned
    double fGalvoX = 0;
    double fGalvoY = 0;
    double fUserA = 1, fUserB = 0, fUserC = 0, fUserD = 1, fUserE = 0, fUserF = 0;
    ICoordTrans* pUserTrans = nullptr;
    bool bUserTrans = false;
};

} // namespace NS_VEL_VDS2
