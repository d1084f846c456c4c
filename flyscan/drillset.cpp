/*
 * Turns a list of drills into a processing order and, for the split mode, into one stage position
 * per drill. OrderDrills spreads the items over a grid of blocks, orders one block after another,
 * starting from the drill where the last one ended, and finally lets the drills choose their own
 * start. PlanSplitPath then cuts that order into windows, lays a curve through them and places the
 * drills on it by time. OrderDrills empties times, so they have to be filled between the two
 * calls. Three kinds of index meet here: positions in items, in order and inside a block.
 */
#include "flyscan/drillset.h"

#include <cmath>
#include <limits>

namespace NS_VEL_VDS2 {

namespace {

TPoint centreOf(const TDrillItem& item)
{
    const TDrillRect r = item.drill->GetBoundingBox();
    return TPoint{(r.fMinX + r.fMaxX) / 2, (r.fMinY + r.fMaxY) / 2};
}

TPoint windowCentre(const TDrillWindow& w)
{
    return TPoint{(static_cast<double>(w.fMinX) + w.fMaxX) / 2, (static_cast<double>(w.fMinY) + w.fMaxY) / 2};
}

// Rates an item as the block's end; OrderBlock takes the largest key. Rules 1 and 2 weigh x nine
// times as much as y, rule 1 leaning to large y and rule 2 to small: under rule 1 a centre at (10,
// 0) gives 9000 and beats (9, 8) with 8900. Otherwise the distance counts, capped to fit an int.
int endKey(const TDrillItem& item, int rule, long long toCurrent)
{
    if (rule == 1)
        return static_cast<int>(item.fCy * 100.0f + item.fCx * 900.0f);
    if (rule == 2)
        return static_cast<int>(item.fCx * 900.0f - item.fCy * 100.0f);
    return static_cast<int>(std::min<long long>(toCurrent, std::numeric_limits<int>::max()));
}

} // namespace

CDrillSet::CDrillSet() { ClearDrills(); }

// The drill is dereferenced at once and so must not be null. The centre is stored here once, while
// centreOf asks the drill's box again later, so a later change of geometry reaches the tour
// weights but not the grid, the windows or the bounds.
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
    // Inverted bounds, so that the first drill's centre becomes both minimum and maximum.
    fMinX = fMinY = std::numeric_limits<float>::infinity();
    fMaxX = fMaxY = -std::numeric_limits<float>::infinity();
}

long long CDrillSet::TourDistance(const TDrillItem& a, const TDrillItem& b, float ratio)
{
    const TPoint pa = centreOf(a);
    const TPoint pb = centreOf(b);
    return TourWeight(pa.x, pa.y, pb.x, pb.y, ratio);
}

bool CDrillSet::OrderDrills(double startX, double startY, float ratio)
{
    order.clear();
    blocks.clear();
    windows.clear();
    // Cumulative times belong to the old order; without them PlanSplitPath refuses to run.
    times.clear();
    if (items.empty())
        return true;
    order.reserve(items.size());
    if (!PartitionDrillsToBlocks())
        return false;
    // The start position poses as a drill of one vertex, because OrderBlock measures from the box
    // of the current item's drill. Its nIndex never reaches order.
    TDrillItem current;
    current.drill = shared_ptr<CDrill>(new CDrill);
    current.drill->AddVertex(TPoint{startX, startY}, TDrillSeg{});
    current.fCx = static_cast<float>(startX);
    current.fCy = static_cast<float>(startY);
    for (TDrillBlock& block : blocks) {
        if (block.items.empty())
            continue;
        OrderBlock(block, current, ratio);
        order.insert(order.end(), block.order.begin(), block.order.end());
        // nEnd is a position in block.items, not in order. The next block that holds drills is
        // entered from here.
        current = block.items[static_cast<std::size_t>(block.nEnd)];
    }
    AlignDrillStarts(TPoint{startX, startY});
    return true;
}

bool CDrillSet::PartitionDrillsToBlocks()
{
    const double w = scan.fBlockSizeX;
    const double h = scan.fBlockSizeY;
    // The negated comparison also turns away NaN. The same form guards the block limit below,
    // which is tested in double before the casts to int.
    if (!(w > 0) || !(h > 0))
        return false;
    // One more than the quotient, so a centre on the far edge still has a column: a span of 10
    // with blocks of 5 gives 3 columns, and offset 10 falls in column 2.
    const double cols = static_cast<double>(static_cast<float>(fMaxX - fMinX)) / w + 1;
    const double rows = static_cast<double>(static_cast<float>(fMaxY - fMinY)) / h + 1;
    if (!(cols * rows <= kMaxBlocks))
        return false; // a grid this fine holds no useful blocks
    const int c = static_cast<int>(cols);
    const int r = static_cast<int>(rows);
    blocks.assign(static_cast<std::size_t>(c) * static_cast<std::size_t>(r), TDrillBlock{});
    for (const TDrillItem& item : items) {
        const int col = std::min(c - 1, static_cast<int>(static_cast<float>(item.fCx - fMinX) / w));
        const int row = std::min(r - 1, static_cast<int>(static_cast<float>(item.fCy - fMinY) / h));
        // Columns follow one another and odd ones run backwards, which keeps consecutive blocks
        // adjacent. With 3 rows, row 2 of column 0 is block 2 and row 2 of column 1 is block 3.
        const int index = col * r + (col % 2 == 0 ? row : r - 1 - row);
        blocks[static_cast<std::size_t>(index)].items.push_back(item);
    }
    // Runs of the column count, although a column holds the row count of blocks.
    for (int j = 1; j <= r; ++j) {
        const int s = (j - 1) * c;
        if (j % 2 == 1) {
            for (int b = s + c - 1; b >= s + 1; --b)
                if (!blocks[static_cast<std::size_t>(b)].items.empty()) {
                    blocks[static_cast<std::size_t>(b)].nEndRule = 1;
                    break;
                }
        } else {
            for (int b = s; b <= s + c - 1; ++b)
                if (!blocks[static_cast<std::size_t>(b)].items.empty()) {
                    blocks[static_cast<std::size_t>(b)].nEndRule = 2;
                    break;
                }
        }
    }
    return true;
}

// Fills block.order with item indexes of the set, but nStart and nEnd with positions in
// block.items; only an empty block gives false. From three items on, the item nearest to current
// starts, the one with the largest key ends, and the others form a path between them.
bool CDrillSet::OrderBlock(TDrillBlock& block, const TDrillItem& current, float ratio)
{
    const int n = static_cast<int>(block.items.size());
    block.order.clear();
    if (n == 0)
        return false;
    auto item = [&](int i) -> const TDrillItem& { return block.items[static_cast<std::size_t>(i)]; };
    if (n == 1) {
        block.order.push_back(item(0).nIndex);
        block.nStart = block.nEnd = 0;
        return true;
    }
    if (n == 2) {
        // The nearer drill goes first; on a tie the two keep their order.
        const bool keep = TourDistance(current, item(1), ratio) >= TourDistance(current, item(0), ratio);
        block.order.push_back(item(keep ? 0 : 1).nIndex);
        block.order.push_back(item(keep ? 1 : 0).nIndex);
        block.nStart = keep ? 0 : 1;
        block.nEnd = keep ? 1 : 0;
        return true;
    }
    std::vector<double> xs(static_cast<std::size_t>(n)), ys(static_cast<std::size_t>(n));
    std::vector<long long> toCurrent(static_cast<std::size_t>(n));
    const TPoint p = centreOf(current);
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const TPoint c = centreOf(item(i));
        xs[static_cast<std::size_t>(i)] = c.x;
        ys[static_cast<std::size_t>(i)] = c.y;
        toCurrent[static_cast<std::size_t>(i)] = TourWeight(p.x, p.y, c.x, c.y, ratio);
        // Strictly less, so the lowest position wins a tie, while >= lets the highest win for the
        // end below. Distances of 5, 2 and 9 under rule 0 give start 1 and end 2.
        if (toCurrent[static_cast<std::size_t>(i)] < toCurrent[static_cast<std::size_t>(start)])
            start = i;
    }
    // The end by the block's rule; the start itself is never the end, the next key is.
    int end = -1;
    int bestKey = -2147483647;
    for (int i = 0; i < n; ++i) {
        if (i == start)
            continue;
        const int key = endKey(item(i), block.nEndRule, toCurrent[static_cast<std::size_t>(i)]);
        if (end < 0 || key >= bestKey) {
            bestKey = key;
            end = i;
        }
    }
    block.nStart = start;
    block.nEnd = end;
    const CTourProblem problem(std::move(xs), std::move(ys), ratio, start, end);
    std::vector<int> path = problem.NearestPath();
    if (n > 5) {
        // Solve improves a closed tour without cutting the edge between end and start, so walking
        // away from that edge gives a path that finishes at the end. Up to five items keep the
        // nearest-first path.
        path = CTourProblem::WalkFromStart(problem.Solve(path, tourOptions), start, end);
    }
    for (int i : path)
        block.order.push_back(item(i).nIndex);
    return true;
}

void CDrillSet::AlignDrillStarts(const TPoint& start)
{
    TPoint cur = start;
    for (std::int32_t index : order) {
        CDrill& d = *items[static_cast<std::size_t>(index)].drill;
        // The last vertex is read only after this call, since the chosen start may decide which
        // one comes last.
        d.StartNear(cur);
        cur = d.GetVertexCount() ? d.GetPoint(d.GetVertexCount() - 1) : TPoint{};
    }
}

// The steps build on one another: the windows give the path, the path gives the curve and the
// entry and exit indexes, and these place the drills. False can mean missing input or a drill out
// of reach; in the second case the windows, curve and stage points stay filled.
bool CDrillSet::PlanSplitPath()
{
    if (order.empty() || times.size() < items.size())
        return false;
    GroupIntoWindows();
    BuildStagePath();
    MapDrillsToPath();
    return CheckWindows();
}

// Greedy: a drill joins the newest window or opens another, so a window is an unbroken run of the
// order. With a width of 10 and centres at x 0, 6, 12 and 8, the first window takes 0 and 6, the
// second 12 and 8.
void CDrillSet::GroupIntoWindows()
{
    windows.clear();
    if (order.empty())
        return;
    const float ww = static_cast<float>(scan.fScannerSizeX);
    const float wh = static_cast<float>(scan.fScannerSizeY);
    auto centre = [&](std::size_t position) -> const TDrillItem& {
        return items[static_cast<std::size_t>(order[position])];
    };
    auto open = [&](std::size_t position) {
        TDrillWindow w;
        w.fMinX = w.fMaxX = centre(position).fCx;
        w.fMinY = w.fMaxY = centre(position).fCy;
        w.nFirst = static_cast<std::int32_t>(position);
        windows.push_back(w);
    };
    open(0);
    for (std::size_t i = 1; i < order.size(); ++i) {
        TDrillWindow& w = windows.back();
        const TDrillItem& c = centre(i);
        const float minX = std::min(w.fMinX, c.fCx), maxX = std::max(w.fMaxX, c.fCx);
        const float minY = std::min(w.fMinY, c.fCy), maxY = std::max(w.fMaxY, c.fCy);
        if (maxX - minX <= ww && maxY - minY <= wh) {
            w.fMinX = minX;
            w.fMaxX = maxX;
            w.fMinY = minY;
            w.fMaxY = maxY;
            continue;
        }
        // A closed window without extent on an axis grows to 2 there; its centre stays the same.
        if (w.fMaxX - w.fMinX == 0) {
            w.fMinX -= 1;
            w.fMaxX += 1;
        }
        if (w.fMaxY - w.fMinY == 0) {
            w.fMinY -= 1;
            w.fMaxY += 1;
        }
        // Written before open, whose push_back may move the windows and leave w dangling.
        w.nLast = static_cast<std::int32_t>(i - 1);
        open(i);
    }
    windows.back().nLast = static_cast<std::int32_t>(order.size() - 1);
}

// Reports the first edge hit in the order of the list, not the smallest t; at and t stay untouched
// when nothing is hit. For a window from 0 to 10 on both axes, the line from (5, 5) to (15, 5)
// gives t = 0.5 at (10, 5).
bool CDrillSet::WindowCrossing(const TDrillWindow& w, const TPoint& p, const TPoint& q, TPoint& at, double& t)
{
    struct Edge {
        bool horizontal;
        double e, lo, hi;
    };
    const Edge edges[] = {{true, w.fMinY, w.fMinX, w.fMaxX},
                          {true, w.fMaxY, w.fMinX, w.fMaxX},
                          {false, w.fMinX, w.fMinY, w.fMaxY},
                          {false, w.fMaxX, w.fMinY, w.fMaxY}};
    for (const Edge& edge : edges) {
        // Across the edge: u runs across it, v along it.
        const double pu = edge.horizontal ? p.y : p.x, qu = edge.horizontal ? q.y : q.x;
        const double pv = edge.horizontal ? p.x : p.y, qv = edge.horizontal ? q.x : q.y;
        auto within = [&](double v) { return v >= edge.lo && v <= edge.hi; };
        if (std::fabs(qu - pu) >= 0.001) {
            const double tt = (edge.e - pu) / (qu - pu);
            const double v = pv + tt * (qv - pv);
            if (tt >= 0 && tt <= 1 && within(v)) {
                t = tt;
                at = edge.horizontal ? TPoint{v, edge.e} : TPoint{edge.e, v};
                return true;
            }
        } else if (std::fabs(qu - edge.e) <= 1e-6) {
            // The line runs almost parallel to the edge and lies on it, so an end point is taken
            // instead of dividing by a tiny difference.
            if (within(pv)) {
                t = 0;
                at = p;
                return true;
            }
            if (within(qv)) {
                t = 1;
                at = q;
                return true;
            }
        }
    }
    return false;
}

void CDrillSet::BuildStagePath()
{
    pathPoints.clear();
    stageCurve.reset();
    if (windows.empty())
        return;
    // A point closer than 0.01 to the last one is not added; the index is then the last one's.
    auto add = [&](const TPoint& p) -> std::int32_t {
        if (pathPoints.empty() || Distance(pathPoints.back(), p) > 0.01)
            pathPoints.push_back(p);
        return static_cast<std::int32_t>(pathPoints.size() - 1);
    };
    auto setPoint = [](TDrillItem& item, const TPoint& p) {
        item.fCx = static_cast<float>(p.x);
        item.fCy = static_cast<float>(p.y);
    };
    const TPoint first = windowCentre(windows[0]);
    setPoint(windows[0].entry, first);
    windows[0].entry.nIndex = add(first);
    for (std::size_t k = 1; k < windows.size(); ++k) {
        TDrillWindow& prev = windows[k - 1];
        TDrillWindow& cur = windows[k];
        const TPoint a = windowCentre(prev);
        const TPoint b = windowCentre(cur);
        TPoint exitAt, entryAt;
        double exitT = 0, entryT = 0;
        if (!WindowCrossing(prev, a, b, exitAt, exitT)) {
            exitAt = b;
            // Lies past any real crossing, as -0.1 below lies before any, so a missing crossing
            // leads to the shared midpoint further down.
            exitT = 1.1;
        }
        if (!WindowCrossing(cur, a, b, entryAt, entryT)) {
            entryAt = a;
            entryT = -0.1;
        }
        // Added after the window's entry and before its exit, so the path passes through the
        // centre between them.
        add(a);
        if (exitT < entryT) {
            setPoint(prev.exit, exitAt);
            prev.exit.nIndex = add(exitAt);
            setPoint(cur.entry, entryAt);
            cur.entry.nIndex = add(entryAt);
        } else {
            if (exitT > entryT) {
                // The windows overlap along the line and share one point. With x ranges 0 to 10
                // and 6 to 16 at equal height, the exit at 10 and the entry at 6 meet at 8.
                const TPoint mid{(exitAt.x + entryAt.x) / 2, (exitAt.y + entryAt.y) / 2};
                exitAt = entryAt = mid;
            }
            setPoint(prev.exit, exitAt);
            setPoint(cur.entry, entryAt);
            prev.exit.nIndex = cur.entry.nIndex = add(exitAt);
        }
    }
    TDrillWindow& last = windows.back();
    const TPoint end = windowCentre(last);
    setPoint(last.exit, end);
    last.exit.nIndex = add(end);
    stageCurve.reset(new CStageCurve(pathPoints));
}

// Within a window the curve parameter grows in proportion to time. With times 2, 3 and 6 and
// parameters from 10 to 20, the drills stand at 10, 12.5 and 20.
void CDrillSet::MapDrillsToPath()
{
    stagePoints.assign(order.size(), TStagePoint{});
    if (!stageCurve)
        return;
    auto timeAt = [&](std::int32_t position) {
        return times[static_cast<std::size_t>(order[static_cast<std::size_t>(position)])];
    };
    auto put = [&](std::int32_t position, double s) {
        const TPoint p = stageCurve->At(s);
        stagePoints[static_cast<std::size_t>(position)] = TStagePoint{static_cast<float>(p.x), static_cast<float>(p.y)};
    };
    for (const TDrillWindow& w : windows) {
        const double sIn = stageCurve->ParameterOf(static_cast<std::size_t>(w.entry.nIndex));
        const double sOut = stageCurve->ParameterOf(static_cast<std::size_t>(w.exit.nIndex));
        const double tFirst = timeAt(w.nFirst), tLast = timeAt(w.nLast);
        for (std::int32_t i = w.nFirst; i < w.nLast; ++i) {
            // A window without time spread stands at its entry until its last drill.
            const double f = tLast != tFirst ? (timeAt(i) - tFirst) / (tLast - tFirst) : 0;
            put(i, sIn + f * (sOut - sIn));
        }
        // The last drill takes the exit directly, and so does the only drill of a window.
        put(w.nLast, sOut);
    }
}

bool CDrillSet::CheckWindows() const
{
    // The galvo reaches half its field either way from the stage position.
    const double hx = scan.fScannerSizeX / 2;
    const double hy = scan.fScannerSizeY / 2;
    for (std::size_t i = 0; i < order.size() && i < stagePoints.size(); ++i) {
        const TDrillItem& item = items[static_cast<std::size_t>(order[i])];
        // Both axes are tested separately: with a field of 10, a centre at 7 and the stage at 1
        // are 6 apart and fail against 5.
        if (std::fabs(item.fCx - stagePoints[i].x) > hx || std::fabs(item.fCy - stagePoints[i].y) > hy)
            return false;
    }
    return true;
}

} // namespace NS_VEL_VDS2
