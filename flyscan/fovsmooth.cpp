// Moving-average smoothers and the jerk-limiting pass of the stage path.
#include "flyscan/fovplanner.h"

#include <cmath>

namespace NS_VEL_VDS2 {

// Runs n passes of a three-point mean. The ends move too, by a fifth of the way to their
// neighbour: {0, 0, 3} becomes {0, 1, 2.4} after one pass.
void IFOVPlanner::SmoothSoftEnds(std::vector<double>& v, int n)
{
    const std::size_t m = v.size();
    if (m < 2)
        return;
    std::vector<double> c(m);
    for (int pass = 0; pass < n; ++pass) {
        // Averaging reads this copy, so values already written in the pass do not leak into the
        // next ones.
        c = v;
        v[0] = 0.8 * c[0] + 0.2 * c[1];
        for (std::size_t i = 1; i + 1 < m; ++i)
            v[i] = (c[i - 1] + c[i] + c[i + 1]) / 3;
        v[m - 1] = 0.2 * c[m - 2] + 0.8 * c[m - 1];
    }
}

// The first and last values are never written, so fewer than three values leave nothing to smooth.
void IFOVPlanner::SmoothFixedEnds(std::vector<double>& v, int n)
{
    const std::size_t m = v.size();
    if (m < 3)
        return;
    std::vector<double> c(m);
    for (int pass = 0; pass < n; ++pass) {
        c = v;
        for (std::size_t i = 1; i + 1 < m; ++i)
            v[i] = (c[i - 1] + c[i] + c[i + 1]) / 3;
    }
}

void IFOVPlanner::Smooth(std::vector<double>& v, int n, double k)
{
    const std::vector<double> o = v;
    SmoothSoftEnds(v, n);
    // Overshoots by k times what the first smoothing took away, so the second smoothing flattens
    // less. An original 3 smoothed to 1 becomes 4 with k = 0.5.
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = o[i] + k * (o[i] - v[i]);
    SmoothSoftEnds(v, n);
}

namespace {

constexpr int kDecelSamples = 10; // q1 at 1 ms
constexpr int kBalanceSamples = 35;

// s - l / 2 after q1 steps of -1 and q2 steps of +k on the third difference.
double balanceResidue(double k, int q1, int q2)
{
    // Running sums of the steps: e once, l twice, s three times.
    double e = 0, l = 0, s = 0;
    for (int i = 0; i < q1; ++i) {
        e -= 1;
        l += e;
        s += l;
    }
    for (int i = 0; i < q2; ++i) {
        e += k;
        l += e;
        s += l;
    }
    return s - l / 2;
}

// Bisection on [0, 2], relying on the residue rising with k. For 10 and 35 samples the residue is
// 7455 k - 8242.5: -787.5 at k = 1, so the search moves up and ends near 1.1056.
double computeBalance(int q1, int q2)
{
    double lo = 0, hi = 2, k = 1;
    for (int i = 0; i < 200; ++i) {
        const double s = balanceResidue(k, q1, q2);
        if (std::fabs(s) < 1e-8)
            break;
        if (s < 0)
            lo = k;
        else
            hi = k;
        k = (lo + hi) / 2;
    }
    return k;
}

} // namespace

double IFOVPlanner::ProfileBalance()
{
    // Initialised once, under the run-time's guard, and seen only when complete.
    static const double k = computeBalance(kDecelSamples, kBalanceSamples);
    return k;
}

void IFOVPlanner::ProfileVelocity(std::vector<TPoint>& p, double dt)
{
    const int q1 = static_cast<int>(std::floor(0.01 / dt));
    const int q2 = static_cast<int>(std::floor(3.5 * q1));
    const int n = static_cast<int>(p.size());
    // Short paths stay as they are. At 1 ms the windows are 10 and 35 samples, so at least 92
    // points are needed; this also keeps the index ranges in correct inside the arrays.
    if (q1 < 1 || n <= 2 * (q1 + q2) + 1)
        return;
    // The factor belongs to the window sizes; at 1 ms it is the one computed once.
    const double k = (q1 == kDecelSamples && q2 == kBalanceSamples) ? ProfileBalance() : computeBalance(q1, q2);
    // Turns a jerk limit per cubic second into a third difference per sample: 5e-5 at 1 ms.
    const double limit = 50000 * dt * dt * dt;
    const std::size_t m = p.size();
    std::vector<TPoint> v(m), a(m), j(m);
    for (std::size_t i = 1; i < m; ++i)
        v[i] = TPoint{p[i].x - p[i - 1].x, p[i].y - p[i - 1].y};
    // Copying the first difference makes the starting second and third differences zero, which the
    // summing below starts from.
    v[0] = v[1];
    for (std::size_t i = 1; i < m; ++i)
        a[i] = TPoint{v[i].x - v[i - 1].x, v[i].y - v[i - 1].y};
    a[0] = a[1];
    for (std::size_t i = 1; i < m; ++i)
        j[i] = TPoint{a[i].x - a[i - 1].x, a[i].y - a[i - 1].y};
    j[0] = j[1];

    const double denom = q2 * k - q1;
    auto correct = [&](int h, double TPoint::*axis) -> bool {
        double& jh = j[static_cast<std::size_t>(h)].*axis;
        if (!(std::fabs(jh) > limit))
            return false;
        const double P = jh > 0 ? 0.9 * limit : -0.9 * limit;
        // What is cut from the peak returns as k * E on the q2 samples at each side, less E on the
        // q1 samples beyond. The sum of j is unchanged, as 2 * E * denom equals the cut. At 1 ms a
        // peak of 2e-4 drops to 4.5e-5, with E about 2.7e-6.
        const double E = (jh - P) / 2 / denom;
        for (int i = h - q2 - q1; i <= h - q2 - 1; ++i)
            j[static_cast<std::size_t>(i)].*axis -= E;
        for (int i = h + q2 + 1; i <= h + q2 + q1; ++i)
            j[static_cast<std::size_t>(i)].*axis -= E;
        jh = P;
        for (int i = h - q2; i <= h - 1; ++i)
            j[static_cast<std::size_t>(i)].*axis += k * E;
        for (int i = h + 1; i <= h + q2; ++i)
            j[static_cast<std::size_t>(i)].*axis += k * E;
        return true;
    };
    for (int pass = 0; pass < 100; ++pass) {
        bool any = false;
        for (int h = q1 + q2 + 1; h <= n - q1 - q2 - 1; ++h) {
            // The call stands before a plain |, so both axes are corrected even when any is
            // already true.
            any = correct(h, &TPoint::x) | any;
            any = correct(h, &TPoint::y) | any;
        }
        if (!any)
            break;
        // Rebuilds the points from the corrected j. Index 0 is left alone and anchors the sums;
        // the next pass looks for peaks the corrections raised elsewhere.
        for (std::size_t i = 1; i < m; ++i) {
            a[i] = TPoint{a[i - 1].x + j[i].x, a[i - 1].y + j[i].y};
            v[i] = TPoint{v[i - 1].x + a[i].x, v[i - 1].y + a[i].y};
            p[i] = TPoint{p[i - 1].x + v[i].x, p[i - 1].y + v[i].y};
        }
    }
}

} // namespace NS_VEL_VDS2
