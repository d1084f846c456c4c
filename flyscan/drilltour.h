#pragma once
// Drill tours inside one block. Weights are the integer tour distances of the drill centres
// (X weighted by the ratio, in 1e-5 mm), computed when asked; the pair {start, end} weighs 1
// and always stays adjacent, so the closed tour walks from the start to the end.

#include <cmath>
#include <cstdint>
#include <vector>

namespace NS_VEL_VDS2 {

inline long long TourWeight(double ax, double ay, double bx, double by, double ratio)
{
    const double dx = (bx - ax) * ratio;
    const double dy = by - ay;
    return static_cast<long long>(std::sqrt(dy * dy + dx * dx) * 100000 + 0.5);
}

struct TTourOptions {
    long nKicks = -1;         // perturbations after the first local optimum; -1: by the block's size,
    long nKicksPerItem = 4;   // this many per drill,
    long nMinKicks = 200;     // and at least these,
    long nMaxKicks = 20000;   // at most these: a huge block stays bounded
    bool bLocalSearch = true; // false: the nearest-neighbour path as it is
};

class CTourProblem {
public:
    CTourProblem(std::vector<double> cx, std::vector<double> cy, double ratio, int start, int end);

    int Size() const { return static_cast<int>(m_cx.size()); }
    long long Weight(int a, int b) const
    {
        if ((a == m_nStart && b == m_nEnd) || (a == m_nEnd && b == m_nStart))
            return 1;
        return TourWeight(m_cx[static_cast<std::size_t>(a)], m_cy[static_cast<std::size_t>(a)],
                          m_cx[static_cast<std::size_t>(b)], m_cy[static_cast<std::size_t>(b)], m_fRatio);
    }
    int Start() const { return m_nStart; }
    int End() const { return m_nEnd; }

    // From the start, always to the unvisited item (the end kept for last) of the smallest
    // weight, ties to the lowest index; the end closes the path.
    std::vector<int> NearestPath() const;
    // A closed tour through all items from the initial one, {start, end} adjacent. Deterministic.
    std::vector<int> Solve(const std::vector<int>& initial, const TTourOptions& options) const;
    long long TourLength(const std::vector<int>& tour) const;
    // The closed tour as a path from the start to the end, which is the start's neighbour.
    static std::vector<int> WalkFromStart(const std::vector<int>& tour, int start, int end);

    const std::vector<double>& Xs() const { return m_cx; }
    const std::vector<double>& Ys() const { return m_cy; }
    double Ratio() const { return m_fRatio; }
    // The tour Solve starts from for items in groups: the groups toured, each walked nearest
    // first; empty under three groups.
    std::vector<int> GroupedStart(const TTourOptions& options) const;

private:

    std::vector<double> m_cx;
    std::vector<double> m_cy;
    double m_fRatio;
    int m_nStart;
    int m_nEnd;
};

} // namespace NS_VEL_VDS2
