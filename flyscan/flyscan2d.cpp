#include "flyscan/flyscan2d.h"

namespace NS_VEL_VDS2 {

FlyScan2D::FlyScan2D() : scanner(new MCC_VEL_SCANSDG) {}

int FlyScan2D::SetInitPara(const TFlyPara& p)
{
    para = p;
    mcc = para.transport;
    drills.scan = para.scan;
    return 1;
}

unsigned FlyScan2D::GetServoPeriod()
{
    // Without a transport the card cannot be asked; 100 us is the card's usual period.
    return 100;
}

std::vector<CVelFlyScan2D::SegmentInfo> FlyScan2D::SegmentInfos()
{
    if (para.scan.nWorkMode != 11)
        return {CVelFlyScan2D::SegmentInfo{0, 0, 0, 0}};
    return WalkSegments(points, GetServoPeriod());
}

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
        ++count;
    }
    // The first entry is the travel before the first piece.
    if (!out.empty())
        out.erase(out.begin());
    return out;
}

} // namespace NS_VEL_VDS2
