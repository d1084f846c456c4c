/*
 * Maps a parameter to a point on the stage path. The constructor builds the parameter table and
 * tries the smooth curve; At uses that curve if it exists and otherwise interpolates between the
 * two neighbouring points.
 */
#include "flyscan/stagecurve.h"

#include <algorithm>
#include <boost/math/interpolators/catmull_rom.hpp>
#include <stdexcept>

namespace NS_VEL_VDS2 {

struct CStageCurve::Curve {
    // The exponent 0.5 makes the curve's parameter match the table in m_s.
    explicit Curve(std::vector<std::array<double, 2>>&& p) : curve(std::move(p), false, 0.5) {}
    boost::math::catmull_rom<std::array<double, 2>> curve;
};

CStageCurve::CStageCurve(const std::vector<TPoint>& points) : m_points(points)
{
    m_s.reserve(points.size());
    double s = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Points (0,0), (4,0) and (4,9) get the parameters 0, 2 and 5.
        if (i > 0)
            s += std::sqrt(Distance(points[i - 1], points[i]));
        m_s.push_back(s);
    }
    if (points.size() < 4)
        return;
    std::vector<std::array<double, 2>> p;
    p.reserve(points.size());
    for (const TPoint& q : points)
        p.push_back({q.x, q.y});
    try {
        m_curve.reset(new Curve(std::move(p)));
    } catch (const std::domain_error&) {
        // Ends that coincide or points too close for the curve: the polyline.
        m_curve.reset();
    }
}

CStageCurve::~CStageCurve() = default;

TPoint CStageCurve::At(double s) const
{
    if (m_points.empty())
        return TPoint{};
    s = std::max(0.0, std::min(s, MaxParameter()));
    if (m_curve) {
        // Rounding can leave the two maxima slightly apart, so the curve's own limit applies as
        // well.
        const auto p = m_curve->curve(std::min(s, m_curve->curve.max_parameter()));
        return TPoint{p[0], p[1]};
    }
    if (m_points.size() == 1)
        return m_points[0];
    // Finds the first entry above s. In the example above, 3.5 falls between 2 and 5, so f is 0.5
    // and the point is (4, 4.5).
    const auto it = std::upper_bound(m_s.begin(), m_s.end(), s);
    const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(it - m_s.begin()), m_s.size() - 1);
    if (i == 0)
        return m_points[0];
    const double span = m_s[i] - m_s[i - 1];
    const double f = span > 0 ? (s - m_s[i - 1]) / span : 0;
    return TPoint{m_points[i - 1].x + f * (m_points[i].x - m_points[i - 1].x),
                  m_points[i - 1].y + f * (m_points[i].y - m_points[i - 1].y)};
}

} // namespace NS_VEL_VDS2
