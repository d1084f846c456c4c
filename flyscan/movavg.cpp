/*
 * Turns a list of drills into one record per servo tick, with a spot position, a stage position
 * and the laser events. The calls build on the shared samples vector and have to run in order:
 * SampleDrills lays the spots, SmoothStagePath derives the stage from them, AddRamps extends both
 * ends using the stage positions, and MakeTickRecords copies the result out. While sampling, carry
 * holds the path length walked since the last sample, which keeps the spacing even across vertices
 * and from one drill to the next.
 */
#include "flyscan/movavg.h"

#include "flyscan/arcgeom.h"
#include "flyscan/flyscan2d.h"

#include <cmath>

namespace NS_VEL_VDS2 {

// Microseconds times velocity over 1e6 gives the travel per tick: 100 us at 200 mm/s is 0.02 mm.
CMovingAveragePlanner::CMovingAveragePlanner(unsigned periodUs, const TFlyPara& para)
    : m_period(periodUs), m_step(periodUs * para.scan.fFlyProcDesVel / 1e6), m_scanner(para.scan.fScannerSizeX),
      m_acc(para.scan.fFlyMaxInterpAcc), m_onDelay(para.layers.layer[0].nLaserOnDelay),
      m_offDelay(para.layers.layer[0].nLaserOffDelay)
{}

int CMovingAveragePlanner::WindowSamples() const
{
    const double n = std::floor(m_scanner * 1.4 / m_step);
    // The bounds keep the cast to int defined. A zero step or an empty field gives 0, and the
    // stage then follows the spot exactly. A field of 50 with a step of 0.02 gives 70 / 0.02 =
    // 3500.
    return std::isfinite(n) && n > 0 && n < 1e8 ? static_cast<int>(n) : 0;
}

bool CMovingAveragePlanner::SampleDrills(const std::vector<shared_ptr<CDrill>>& drills)
{
    samples.clear();
    carry = 0;
    // Without a step there is nothing to cut the path into.
    if (!(m_step > 0) || !std::isfinite(m_step))
        return false;
    for (std::size_t i = 0; i < drills.size(); ++i) {
        const CDrill& d = *drills[i];
        SampleDrill(d, static_cast<int>(i));
        if (i + 1 < drills.size()) {
            const CDrill& next = *drills[i + 1];
            // The way to the next drill is sampled at the same step with no laser events, and
            // counts as vertex 0 of the drill it leads to.
            if (d.GetVertexCount() > 0 && next.GetVertexCount() > 0)
                SampleLine(d.GetPoint(d.GetVertexCount() - 1), next.GetPoint(0), false, false, static_cast<int>(i) + 1,
                           0);
        }
    }
    return true;
}

bool CMovingAveragePlanner::SampleDrill(const CDrill& drill, int index)
{
    const int n = drill.GetVertexCount();
    for (int k = 1; k < n; ++k) {
        const TDrillVertex& v = drill.GetVertex(k);
        const TPoint a = drill.GetPoint(k - 1), b{v.fX, v.fY};
        // The laser goes on in the drill's first segment and off in its last; with two vertices
        // both fall in the same one.
        const bool on = k == 1, off = k == n - 1;
        if (IsArcSeg(v.seg)) {
            if (!SampleArc(a, b, v.seg, on, off, index, k))
                return false;
        } else {
            SampleLine(a, b, on, off, index, k);
        }
    }
    return true;
}

void CMovingAveragePlanner::ShortSegment(const TPoint& a, const TPoint& b, bool on, bool off)
{
    if (on) {
        // With no sample yet, the start point itself becomes the first one and adds no travel time
        // to the delay.
        if (samples.empty()) {
            TSample s;
            s.fSpotX = a.x;
            s.fSpotY = a.y;
            samples.push_back(s);
        }
        TSample& last = samples.back();
        if (last.nEvent != 1) {
            last.nEvent = 1;
            // The last sample lies before a, so the time the spot needs to reach a is added to the
            // laser delay.
            last.nDelay = RoundHalfAway(Distance(a, {last.fSpotX, last.fSpotY}) / m_step * m_period) + m_onDelay;
        }
    }
    if (off && !samples.empty()) {
        TSample& last = samples.back();
        if (last.nEvent != 2) {
            last.nEvent = 2;
            last.nDelay = RoundHalfAway(Distance(b, {last.fSpotX, last.fSpotY}) / m_step * m_period) + m_offDelay;
        }
    }
}

void CMovingAveragePlanner::Place(const TPoint& p, int k, int n, bool on, bool off, const TPoint& a, const TPoint& b,
                                  int drill, int vertex)
{
    TSample s;
    s.fSpotX = p.x;
    s.fSpotY = p.y;
    s.nDrill = drill;
    s.nVertex = vertex;
    s.nCount = n;
    s.nIndex = k;
    if (on && k == 0) {
        s.nEvent = 1;
        // This sample is already past a, so the time since a is taken off the delay, which cannot
        // go below 0.
        s.nDelay = std::max(0, m_onDelay - RoundHalfAway(Distance(a, p) / m_step * m_period));
    } else if (off && k == n - 1) {
        s.nEvent = 2;
        // The last sample falls short of b, so the remaining travel is added: 0.005 mm at 0.02 mm
        // per 100 us tick is 25 us more.
        s.nDelay = m_offDelay + RoundHalfAway(Distance(b, p) / m_step * m_period);
    }
    samples.push_back(s);
}

// Places a sample at every whole step counted from the previous sample, not from a. With step 0.5,
// carry 0.2 and a length of 1.4, l is 1.6 and n is 3; the samples sit 0.3, 0.8 and 1.3 from a, and
// 0.1 is carried on.
void CMovingAveragePlanner::SampleLine(const TPoint& a, const TPoint& b, bool on, bool off, int drill, int vertex)
{
    const double g = Distance(a, b);
    const double l = carry + g;
    if (l < m_step) {
        carry = l;
        ShortSegment(a, b, on, off);
        return;
    }
    const int n = static_cast<int>(l / m_step);
    for (int k = 0; k < n; ++k) {
        const double d = (k + 1) * m_step - carry;
        // Guards the division for a segment of no length.
        const double t = g > 0 ? d / g : 0;
        Place(TPoint{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}, k, n, on, off, a, b, drill, vertex);
    }
    carry = (l / m_step - n) * m_step;
}

bool CMovingAveragePlanner::SampleArc(const TPoint& a, const TPoint& b, const TDrillSeg& seg, bool on, bool off,
                                      int drill, int vertex)
{
    const CArc arc(a, b, seg);
    if (!arc.valid)
        return false;
    const double R = arc.radius, w = arc.sweep;
    // Same carry scheme as SampleLine, measured along the arc: radius times sweep.
    const double l = carry + R * w;
    if (l < m_step) {
        carry = l;
        ShortSegment(a, b, on, off);
        return true;
    }
    const int n = static_cast<int>(l / m_step);
    const double a0 = VectorAngle(arc.center, a);
    // Type 2 runs counter-clockwise, so its angle grows; otherwise it falls.
    const double sign = seg.nType == 2 ? 1 : -1;
    for (int k = 0; k < n; ++k) {
        // One step turns the angle by step / R: 0.5 on a radius of 2 is 0.25 rad.
        const double angle = a0 + sign * (k + 1 - carry / m_step) * m_step / R;
        Place(TPoint{arc.center.x + R * std::cos(angle), arc.center.y + R * std::sin(angle)}, k, n, on, off, a, b,
              drill, vertex);
    }
    carry = (l / m_step - n) * m_step;
    return true;
}

// Centred moving average of the spots; returns the length of the stage path. It sets the stage
// position of every sample, so it has to run before AddRamps, whose points bring their own.
double CMovingAveragePlanner::SmoothStagePath()
{
    const std::size_t count = samples.size();
    if (count < 2) {
        // Nothing to average over: the stage stands under the spot.
        for (TSample& s : samples) {
            s.fStageX = s.fSpotX;
            s.fStageY = s.fSpotY;
        }
        return 0;
    }
    const long long h = WindowSamples() / 2;
    const TSample &first = samples[0], &second = samples[1];
    const TSample &last = samples[count - 1], &before = samples[count - 2];
    // Spot i of the path extended by h points at either end, in a straight line.
    auto spot = [&](long long i) -> TPoint {
        // Repeats the first tick's displacement backwards, so the window is full at the start too.
        // For spots 0, 1, 2 and h = 1 the first mean is over -1, 0, 1 and the stage starts at 0,
        // under the spot.
        if (i < 0) {
            const double j = static_cast<double>(-i);
            return TPoint{first.fSpotX + j * (first.fSpotX - second.fSpotX),
                          first.fSpotY + j * (first.fSpotY - second.fSpotY)};
        }
        if (i >= static_cast<long long>(count)) {
            const double j = static_cast<double>(i - static_cast<long long>(count) + 1);
            return TPoint{last.fSpotX + j * (last.fSpotX - before.fSpotX),
                          last.fSpotY + j * (last.fSpotY - before.fSpotY)};
        }
        const TSample& s = samples[static_cast<std::size_t>(i)];
        return TPoint{s.fSpotX, s.fSpotY};
    };
    const double width = static_cast<double>(2 * h + 1);
    double sx = 0, sy = 0;
    // The full sum is taken once, for sample 0; after that each sample adds the spot entering the
    // window and subtracts the one leaving it, so the cost does not grow with the window.
    for (long long i = -h; i <= h; ++i) {
        const TPoint p = spot(i);
        sx += p.x;
        sy += p.y;
    }
    std::vector<TPoint> stage(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            const long long ii = static_cast<long long>(i);
            const TPoint out = spot(ii - h - 1), in = spot(ii + h);
            sx += in.x - out.x;
            sy += in.y - out.y;
        }
        stage[i] = TPoint{sx / width, sy / width};
    }
    double length = 0;
    for (std::size_t i = 0; i < count; ++i) {
        samples[i].fStageX = stage[i].x;
        samples[i].fStageY = stage[i].y;
        if (i > 0)
            length += Distance(stage[i - 1], stage[i]);
    }
    return length;
}

// Continues the stage motion from p to q beyond q, slowing to nearly nothing. The points are
// ordered outwards from q.
std::vector<TSample> CMovingAveragePlanner::BuildRamp(const TSample& p, const TSample& q) const
{
    std::vector<TSample> out;
    const double T = m_period / 1e6, a = m_acc;
    const double dist = Distance({p.fStageX, p.fStageY}, {q.fStageX, q.fStageY});
    // Coincident ends give no direction to ramp in.
    if (!(dist > 1e-12) || !(a > 0) || !(T > 0))
        return out;
    const double ux = (q.fStageX - p.fStageX) / dist, uy = (q.fStageY - p.fStageY) / dist;
    const double v = dist / T;
    const double te = v / (2 * a);
    // Ticks in half a ramp. Under one there is nothing to add; the upper bound limits the size of
    // the result.
    const double rr = std::floor(te / T + 0.5);
    if (!(rr >= 1) || rr > 1e7)
        return out;
    const long long r = static_cast<long long>(rr);
    // K * 6r² equals v, so the ramp joins at the running speed. For T = 0.001 s, v = 200 and a =
    // 2000, te is 0.05 s, r is 50 and K about 0.01333; the speed goes from 199.99 to 0.09 in 100
    // ticks.
    const double K = a / (te / 2) * T * T / 6;
    double sx = q.fStageX, sy = q.fStageY, px = q.fSpotX, py = q.fSpotY;
    for (long long k = 0; k < 2 * r; ++k) {
        double speed;
        if (k < r) {
            speed = K * static_cast<double>(6 * r * r - 3 * k * k + 3 * k - 1);
        } else {
            const long long j = 2 * r - k;
            speed = K * static_cast<double>(3 * j * j + 3 * j + 1);
        }
        const double step = speed * T;
        sx += ux * step;
        sy += uy * step;
        // Spot and stage take the same step, so the galvo offset at q holds through the ramp.
        px += ux * step;
        py += uy * step;
        TSample s;
        s.fSpotX = px;
        s.fSpotY = py;
        s.fStageX = sx;
        s.fStageY = sy;
        s.nDrill = -1;
        out.push_back(s);
    }
    return out;
}

void CMovingAveragePlanner::AddRamps()
{
    if (samples.size() < 2)
        return;
    // Swapping the first two samples makes the ramp run backwards from the path's start. Stage
    // positions must be set by now: coincident ones give no ramp.
    std::vector<TSample> head = BuildRamp(samples[1], samples[0]);
    std::vector<TSample> tail = BuildRamp(samples[samples.size() - 2], samples.back());
    std::vector<TSample> all;
    all.reserve(head.size() + samples.size() + tail.size());
    // Reversed, the slowing ramp becomes an acceleration that ends at the first sample.
    all.insert(all.end(), head.rbegin(), head.rend());
    all.insert(all.end(), samples.begin(), samples.end());
    all.insert(all.end(), tail.begin(), tail.end());
    samples.swap(all);
}

void CMovingAveragePlanner::MakeTickRecords(std::vector<TFlyPoint>& out) const
{
    // Records are appended; what out already holds stays.
    out.reserve(out.size() + samples.size());
    for (const TSample& s : samples) {
        TFlyPoint p;
        p.fX = p.fRawX = s.fSpotX;
        p.fY = p.fRawY = s.fSpotY;
        p.fStageX = p.fRawStageX = s.fStageX;
        p.fStageY = p.fRawStageY = s.fStageY;
        p.nLaser = s.nEvent;
        p.nDelay = s.nDelay;
        out.push_back(p);
    }
}

} // namespace NS_VEL_VDS2
