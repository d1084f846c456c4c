#pragma once
// The stage path of the split-block mode: a centripetal Catmull-Rom curve through the path
// points (parameter: the sum of the square roots of the chord lengths), or the straight
// polyline through them, with the same parameter, where the curve cannot be built.

#include "flyscan/vds2math.h"

#include <array>
#include <memory>
#include <vector>

namespace NS_VEL_VDS2 {

class CStageCurve {
public:
    explicit CStageCurve(const std::vector<TPoint>& points);
    ~CStageCurve();

    double MaxParameter() const { return m_s.empty() ? 0 : m_s.back(); }
    double ParameterOf(std::size_t index) const { return m_s[index]; }
    TPoint At(double s) const;
    bool IsSmooth() const { return m_curve != nullptr; }

private:
    struct Curve;
    std::vector<TPoint> m_points;
    std::vector<double> m_s;
    std::unique_ptr<Curve> m_curve;
};

} // namespace NS_VEL_VDS2
