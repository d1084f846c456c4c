#pragma once
// The moving-average planner of work mode 0: the drills walked as one spot path at the
// process velocity, one sample per servo tick; the stage follows the mean of the spot over
// about 1.4 scanner fields and the galvo covers the difference.

#include "flyscan/drill.h"
#include "flyscan/flypara.h"

#include <vector>

namespace NS_VEL_VDS2 {

struct TFlyPoint;

struct TSample {
    double fSpotX = 0;
    double fSpotY = 0;
    double fStageX = 0;
    double fStageY = 0;
    std::int32_t nEvent = 0; // 0 none, 1 laser on here, 2 laser off here
    std::int32_t nDelay = 0; // us
    std::int32_t nDrill = 0; // -1 for ramp points
    std::int32_t nVertex = 0;
    std::int32_t nCount = 0;
    std::int32_t nIndex = 0;
};

class CMovingAveragePlanner {
public:
    // T: servo period (us); the scan values and layer 1's laser delays come from para.
    CMovingAveragePlanner(unsigned periodUs, const TFlyPara& para);

    double Step() const { return m_step; }
    // Samples in the 1.4 scanner fields the stage is averaged over.
    int WindowSamples() const;

    bool SampleDrills(const std::vector<shared_ptr<CDrill>>& drills);
    double SmoothStagePath();
    void AddRamps();
    void MakeTickRecords(std::vector<TFlyPoint>& out) const;

    // The steps, open for the tests.
    void SampleLine(const TPoint& a, const TPoint& b, bool on, bool off, int drill, int vertex);
    bool SampleArc(const TPoint& a, const TPoint& b, const TDrillSeg& seg, bool on, bool off, int drill, int vertex);
    std::vector<TSample> BuildRamp(const TSample& p, const TSample& q) const;

    std::vector<TSample> samples;
    double carry = 0;

private:
    bool SampleDrill(const CDrill& drill, int index);
    // The too-short case: the events land on the last point.
    void ShortSegment(const TPoint& a, const TPoint& b, bool on, bool off);
    void Place(const TPoint& p, int k, int n, bool on, bool off, const TPoint& a, const TPoint& b, int drill,
               int vertex);

    double m_period; // us
    double m_step;   // mm per tick
    double m_scanner;
    double m_acc;
    int m_onDelay;
    int m_offDelay;
};

// Halves away from zero.
inline int RoundHalfAway(double v) { return static_cast<int>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

} // namespace NS_VEL_VDS2
