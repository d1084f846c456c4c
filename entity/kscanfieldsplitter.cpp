/*
 * Divides a drawing into a grid of rectangular cells and shares its entities among them. split
 * lays the grid from the cell size, splitAt from given lines, and splitPerEntity gives every
 * entity a cell of its own. The first two end in fillCells, which works in stages on a shrinking
 * list: entities that fit a cell go in whole, the rest is exploded, flattened and clipped cell by
 * cell, and what is left goes to the nearest cell. Cells receive clones or newly built polylines,
 * so the caller's entities are not shared with the grid.
 */
#include "entity/kscanfieldsplitter.h"

#include "entity/entityexplosion.h"
#include "entity/kentitypolyline.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Rectangles by their edges, y up (top is the largest y), so that widened and grown edges
// compare exactly. Containment allows touching edges, intersection needs overlapping interiors,
// and a box of zero width or height is neither contained nor intersecting.
struct Box {
    double left, bottom, right, top;

    // QRectF calls the smallest y its top, so top() goes to bottom and bottom() to top.
    static Box of(const QRectF& r) { return {r.left(), r.top(), r.right(), r.bottom()}; }
    static Box ofCell(const KScanFieldCell& c) { return of(c.rect()); }
    // The negated comparisons make a box with a NaN edge count as flat as well.
    bool flat() const { return !(left < right) || !(bottom < top); }
    bool contains(const Box& o) const
    {
        return !flat() && !o.flat() && o.left >= left && o.right <= right && o.bottom >= bottom && o.top <= top;
    }
    bool intersects(const Box& o) const
    {
        return !flat() && !o.flat() && o.left < right && left < o.right && o.bottom < top && bottom < o.top;
    }
    Box grown(double dx, double dy) const { return {left - dx, bottom - dy, right + dx, top + dy}; }
    double width() const { return right - left; }
    double height() const { return top - bottom; }
    QRectF rect() const { return QRectF(left, bottom, right - left, top - bottom); }
};

bool finitePositive(double v) { return std::isfinite(v) && v > 0; }

// Whole count of cells over a length; a remainder of 1e-6 or less adds none. At least one.
double cellCount(double length, double cell)
{
    // With a cell of 100, length 250 gives 3, 300.00001 gives 3 because the remainder 1e-7 is
    // ignored, and 0 gives 1. The result stays a double so that split can check it before
    // converting to int.
    const double q = length / cell;
    const double whole = std::floor(q);
    return std::max(1.0, q - whole > 1e-6 ? whole + 1 : whole);
}

double distanceToBox(const QPointF& p, const Box& r)
{
    // Both parts are zero for a point in the box or on its edge. A box from 0 to 10 both ways and
    // the point (13,14) give 3 and 4, a distance of 5.
    const double dx = std::max({r.left - p.x(), 0.0, p.x() - r.right});
    const double dy = std::max({r.bottom - p.y(), 0.0, p.y() - r.top});
    return std::hypot(dx, dy);
}

// What no cell took: to the cell that holds the centre of its box, else the nearest cell.
void handOver(QList<QSharedPointer<KScanFieldCell>>& cells, const KEntityHandle& e)
{
    if (cells.isEmpty() || e->layer() == 0)
        return;
    const QPointF c = e->boundingRect().center();
    int best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < cells.size(); ++i) {
        const double d = distanceToBox(c, Box::ofCell(*cells[i]));
        // A centre on a shared border is at distance 0 from both cells, and the earlier one in the
        // list wins. The strict comparison below settles equal distances the same way.
        if (d == 0) {
            best = i;
            break;
        }
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    cells[best]->entities << e;
}

KEntityHandle polylineOn(const std::vector<QPointF>& points, int layer)
{
    KEntityHandle p = polylineFromPoints(points, true);
    p->setLayer(layer);
    return p;
}

} // namespace

QPointF pointTowards(const QPointF& a, const QPointF& b, double d)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double len = std::hypot(dx, dy);
    // Stops at b when the segment is no longer than d, so an overlap does not run past its end.
    // For d of 0 or more this also keeps the divisions below away from zero.
    if (!(len > d))
        return b;
    double x = a.x() + dx * d / len;
    double y = a.y() + dy * d / len;
    // A computed coordinate within 0.001 of zero becomes exactly 0; b returned above is not
    // touched.
    if (std::fabs(x) < 0.001)
        x = 0;
    if (std::fabs(y) < 0.001)
        y = 0;
    return QPointF(x, y);
}

void KScanFieldSplitter::setCellSize(double width, double height, double overlapLength)
{
    cellWidth = width;
    cellHeight = height;
    overlap = overlapLength;
}

KEntityHandle KScanFieldSplitter::makeCellFrame(double cx, double cy, double width, double height)
{
    // Counterclockwise from the lower left corner, which is repeated at the end to close the
    // frame.
    const double l = cx - width / 2, r = cx + width / 2, b = cy - height / 2, t = cy + height / 2;
    return polylineFromPoints({{l, b}, {r, b}, {r, t}, {l, t}, {l, b}}, true);
}

QSharedPointer<KScanFieldCell> KScanFieldSplitter::makeCell(double cx, double cy, int row, int col) const
{
    auto cell = QSharedPointer<KScanFieldCell>::create();
    cell->width = cellWidth;
    cell->height = cellHeight;
    cell->centreX = cx;
    cell->centreY = cy;
    cell->row = row;
    cell->col = col;
    cell->frame = makeCellFrame(cx, cy, cellWidth, cellHeight);
    return cell;
}

bool KScanFieldSplitter::split(KScanFieldGrid& result, const QList<KEntityHandle>& entities, double tolerance,
                               double leastExtent) const
{
    if (!finitePositive(cellWidth) || !finitePositive(cellHeight))
        return false;
    const QRectF drawing = entitiesBoundingRect(entities);
    // The margins count as part of the drawing, so they can add a column or a row.
    double left = drawing.left() - leftMargin;
    double right = drawing.right() + rightMargin;
    double bottom = drawing.top() - bottomMargin; // QRectF's top is the smallest y
    double top = drawing.bottom() + topMargin;
    // A drawing almost without height gets a quarter cell on both sides. A level line with cells
    // of 100 and no margins is treated as 50 high, so it lies inside a cell and not on its border.
    if (top - bottom < leastExtent) {
        top += cellHeight / 4;
        bottom -= cellHeight / 4;
    }
    if (right - left < leastExtent) {
        right += cellWidth / 4;
        left -= cellWidth / 4;
    }
    const double width = right - left;
    const double height = top - bottom;
    if (!std::isfinite(width) || !std::isfinite(height))
        return false;
    const double cols = cellCount(width, cellWidth);
    const double rows = cellCount(height, cellHeight);
    // Checked while still double, because a huge count would not fit an int. The negated form
    // refuses NaN as well.
    if (!(cols * rows <= kMaxCells))
        return false;
    // Shares the surplus between both ends: a width of 250 with cells of 100 needs 3 columns, 300
    // in all, so left moves by 25. Otherwise the surplus lies at the right and the top.
    if (centre) {
        left -= (cols * cellWidth - width) / 2;
        bottom -= (rows * cellHeight - height) / 2;
    }

    // Built apart from result, so a refused split leaves the caller's grid as it was.
    KScanFieldGrid grid;
    grid.cellWidth = cellWidth;
    grid.cellHeight = cellHeight;
    grid.rows = int(rows);
    grid.cols = int(cols);
    // Row by row from the lower left, counted from 1. The order matters: cells are served in this
    // order, and applyTolerance passes stretches to the right and upwards, to cells still to come.
    for (int r = 1; r <= grid.rows; ++r)
        for (int c = 1; c <= grid.cols; ++c)
            grid.cells << makeCell(left + (c - 1) * cellWidth + cellWidth / 2,
                                   bottom + (r - 1) * cellHeight + cellHeight / 2, r, c);
    fillCells(grid, entities, tolerance, leastExtent);
    result = grid;
    return true;
}

bool KScanFieldSplitter::splitAt(KScanFieldGrid& result, const QList<KEntityHandle>& entities, QList<double> xs,
                                 QList<double> ys, double tolerance, double leastExtent) const
{
    if (xs.size() < 2 || ys.size() < 2)
        return false;
    auto finite = [](double v) { return std::isfinite(v); };
    if (!std::all_of(xs.begin(), xs.end(), finite) || !std::all_of(ys.begin(), ys.end(), finite))
        return false;
    // Multiplied as doubles because the product of the two counts could overflow an int.
    if (double(xs.size() - 1) * double(ys.size() - 1) > kMaxCells)
        return false;
    // The lines may come in any order; xs and ys are the function's own copies.
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    const QRectF drawing = entitiesBoundingRect(entities);
    const Box box = Box::of(drawing);
    // The grid is not extended to fit: the drawing has to lie between the outermost lines,
    // touching allowed. A NaN edge is refused too.
    if (!(box.left >= xs.first() && box.right <= xs.last() && box.bottom >= ys.first() && box.top <= ys.last()))
        return false;

    KScanFieldGrid grid;
    grid.cellWidth = cellWidth;
    grid.cellHeight = cellHeight;
    grid.rows = ys.size() - 1;
    grid.cols = xs.size() - 1;
    // The lines set the centres, while the size stays cellWidth by cellHeight. Lines at 0 and 80
    // with a width of 100 give a cell centred at 40 that spans -10 to 90.
    for (int r = 1; r <= grid.rows; ++r)
        for (int c = 1; c <= grid.cols; ++c)
            grid.cells << makeCell((xs[c - 1] + xs[c]) / 2, (ys[r - 1] + ys[r]) / 2, r, c);
    fillCells(grid, entities, tolerance, leastExtent);
    result = grid;
    return true;
}

bool KScanFieldSplitter::splitPerEntity(KScanFieldGrid& result, const QList<KEntityHandle>& entities) const
{
    KScanFieldGrid grid;
    grid.cellWidth = cellWidth;
    grid.cellHeight = cellHeight;
    grid.rows = 1;
    for (const KEntityHandle& e : entities) {
        if (!e)
            continue;
        // The cell is centred on the entity and takes it uncut, even when it is larger than the
        // cell. Layer 0 is not left out here.
        const QPointF c = e->boundingRect().center();
        auto cell = makeCell(c.x(), c.y(), 1, grid.cells.size() + 1);
        cell->entities << e->clone();
        grid.cells << cell;
    }
    // Without entities the grid has one row, no columns and no cells, and the call still succeeds.
    grid.cols = grid.cells.size();
    result = grid;
    return true;
}

void KScanFieldSplitter::fillCells(KScanFieldGrid& grid, const QList<KEntityHandle>& entities, double tolerance,
                                   double leastExtent) const
{
    QList<KEntityHandle> working;
    for (const KEntityHandle& e : entities)
        if (e && e->layer() != 0)
            working << e;
    // Runs over all cells before any clipping, so an entity that fits a later cell is not cut up
    // by an earlier one.
    for (const auto& cell : grid.cells)
        assignWholeEntities(*cell, working);
    if (working.isEmpty())
        return;
    QList<KEntityHandle> whole;
    // Images and points end up in whole and skip the clipping. After clipIntoCells, pieces holds
    // only what no cell took.
    QList<KEntityHandle> pieces = flattenEntities(working, tolerance, whole);
    clipIntoCells(grid.cells, pieces, leastExtent);
    // Nothing is dropped: what no cell took goes to the cell under it.
    for (const KEntityHandle& e : whole)
        handOver(grid.cells, e);
    for (const KEntityHandle& e : pieces)
        handOver(grid.cells, e);
}

void KScanFieldSplitter::assignWholeEntities(KScanFieldCell& cell, QList<KEntityHandle>& working) const
{
    const Box r = Box::ofCell(cell);
    const Box wide = r.grown(horizontalTolerance, verticalTolerance);
    QList<KEntityHandle> rest;
    rest.reserve(working.size());
    for (const KEntityHandle& e : qAsConst(working)) {
        if (e->layer() == 0) {
            rest << e;
            continue;
        }
        Box b = Box::of(e->boundingRect());
        bool take = r.contains(b);
        if (!take) {
            // Flat boxes are widened so that a line on a cell border can still fit a cell.
            if (b.height() < 0.001)
                b = {b.left, b.bottom - 0.01, b.right, b.top + 0.01};
            if (b.width() < 0.001)
                b = {b.left - 0.01, b.bottom, b.right + 0.01, b.top};
            // The second chance is for entities that stick out by no more than the tolerances. For
            // a cell from 0 to 100 and a tolerance of 2, a box from 50 to 101.5 is taken whole,
            // one to 103 is left for clipping.
            take = r.contains(b) || (b.intersects(r) && wide.contains(b));
        }
        if (take)
            cell.entities << e->clone();
        else
            rest << e;
    }
    // Taken entities are missing from the list the next cell sees, so none is assigned twice.
    working.swap(rest);
}

QList<KEntityHandle> KScanFieldSplitter::flattenEntities(const QList<KEntityHandle>& working, double tolerance,
                                                         QList<KEntityHandle>& whole) const
{
    QList<KEntityHandle> out;
    for (const KEntityHandle& e : working) {
        for (const KEntityHandle& piece : explodeEntity(e)) {
            // A bitmap flattened would lose its pixels, a point would become a one-point line.
            if (piece->type() == KEntity::IMAGE || piece->type() == KEntity::POINT) {
                whole << piece->clone();
                continue;
            }
            // Curves become straight lines here, because the clipping works on points. The layer
            // of the exploded piece is carried over to the new polyline.
            const std::vector<QPointF> pts = piece->toPoints(tolerance);
            if (!pts.empty())
                out << polylineOn(pts, piece->layer());
        }
    }
    return out;
}

void KScanFieldSplitter::clipIntoCells(QList<QSharedPointer<KScanFieldCell>>& cells, QList<KEntityHandle>& working,
                                       double leastExtent) const
{
    for (const auto& cell : cells) {
        if (working.isEmpty())
            return;
        const QRectF r = cell->rect();
        QList<KEntityHandle> rest, setAside;
        rest.reserve(working.size());
        for (const KEntityHandle& e : qAsConst(working)) {
            if (e->layer() == 0) {
                rest << e;
                continue;
            }
            QList<KEntityHandle> inside, outside;
            clipIntoCell(e, r, leastExtent, inside, outside);
            // An entity this cell takes nothing from stays as it was, and any outside pieces are
            // discarded with it. Otherwise it would be cut at cells it has no part in.
            if (inside.isEmpty()) {
                rest << e;
                continue;
            }
            cell->entities << inside;
            // Kept apart until the loop is done and added to rest for the next cells, so this cell
            // does not look at its own leftovers again.
            setAside << outside;
        }
        rest << setAside;
        working.swap(rest);
    }
}

void KScanFieldSplitter::clipIntoCell(const KEntityHandle& e, const QRectF& cellRect, double t,
                                      QList<KEntityHandle>& inside, QList<KEntityHandle>& outside) const
{
    const Box r = Box::of(cellRect);
    Box b = Box::of(e->boundingRect());
    // Gives a flat entity some extent, since flat boxes fail both tests below. With an overlap of
    // 0.2 a level line at y = 5 is tested as 4.9 to 5.1.
    if (b.height() < t)
        b = {b.left, b.bottom - overlap / 2, b.right, b.top + overlap / 2};
    if (b.width() < t)
        b = {b.left - overlap / 2, b.bottom, b.right + overlap / 2, b.top};
    if (r.contains(b)) {
        inside << e->clone();
        return;
    }
    // Leaves both lists empty, which tells clipIntoCells to keep the entity for the other cells.
    if (!b.intersects(r))
        return;

    // The left and bottom edges always take the band; the right and top only a small excursion.
    const double a = horizontalTolerance;
    const double v = verticalTolerance;
    // With a right edge of 100 and a tolerance of 2, an entity reaching 101.5 is clipped at 102
    // and so not cut there; one reaching 130 is clipped at 100.
    const Box k{r.left - a, r.bottom - v, r.right + (b.right - r.right <= a ? a : 0),
                r.top + (b.top - r.top <= v ? v : 0)};

    const std::vector<QPointF> pts = e->toPoints(t);
    std::vector<KClipPoint> s;
    const int state = clipPolylineToRect(QPolygonF(QVector<QPointF>(pts.begin(), pts.end())), k.rect(), s);
    // State 2 is treated as wholly inside and state 1 as crossing, with the points in s; for
    // others nothing is taken.
    if (state == 2) {
        inside << e->clone();
        return;
    }
    if (state != 1)
        return;
    if (a > 0 || v > 0)
        applyTolerance(s, cellRect);

    const int layer = e->layer();
    const double d = overlap;
    const int n = int(s.size());
    // In a loop the last point repeats the first, so the neighbours across the seam are s[1] and
    // s[n - 2].
    const bool loop = n > 1 && s.front().point == s.back().point;
    std::vector<QPointF> piece;
    bool pieceInside = false;
    for (int i = 0; i < n; ++i) {
        // A side of 2 counts as inside, 1 as on the border and 0 as outside. Border points are
        // where the path is cut.
        const KClipPoint& cur = s[size_t(i)];
        if (i == 0) {
            // A loop that starts on the border going in starts with the overlap behind it.
            if (cur.side == 1 && loop && n > 2 && s[1].side == 2)
                piece.push_back(pointTowards(cur.point, s[size_t(n - 2)].point, d));
            piece.push_back(cur.point);
            pieceInside = cur.side == 2;
            continue;
        }
        if (cur.side != 1) {
            piece.push_back(cur.point);
            pieceInside = cur.side == 2;
            continue;
        }
        piece.push_back(cur.point);
        // A border point before this one also counts as inside, so a straight run from border to
        // border stays with the cell.
        const bool cameFromInside = s[size_t(i - 1)].side != 0;
        // Extends the inside piece past the border by the overlap. A line from (0,5) to (20,5),
        // cut at x = 10 with overlap 1, gives (0,5), (10,5), (11,5) inside and (10,5), (20,5)
        // outside.
        if (cameFromInside) {
            if (i + 1 < n)
                piece.push_back(pointTowards(cur.point, s[size_t(i + 1)].point, d));
            else if (loop)
                piece.push_back(pointTowards(cur.point, s[1].point, d));
        }
        emitPiece(piece, layer, cameFromInside ? inside : outside);
        // When the path goes in again or runs on along the border, the new piece starts with the
        // overlap on the near side. emitPiece has emptied piece, so this becomes its first point.
        if (i + 1 < n && s[size_t(i + 1)].side != 0)
            piece.push_back(pointTowards(cur.point, s[size_t(i - 1)].point, d));
        // The border point ends one piece and begins the next, so no gap opens between them.
        piece.push_back(cur.point);
        pieceInside = false;
    }
    // Emits the tail. If the path ended on the border, piece holds a single point and emitPiece
    // drops it.
    emitPiece(piece, layer, pieceInside ? inside : outside);
}

void KScanFieldSplitter::emitPiece(std::vector<QPointF>& piece, int layer, QList<KEntityHandle>& to)
{
    if (piece.size() >= 2)
        to << polylineOn(piece, layer);
    // Emptied even when nothing was emitted, because clipIntoCell goes on filling the same vector.
    piece.clear();
}

void KScanFieldSplitter::applyTolerance(std::vector<KClipPoint>& s, const QRectF& cellRect) const
{
    const int n = int(s.size());
    // Two points or fewer leave no run with a point between its ends to judge.
    if (n <= 2)
        return;
    const double a = horizontalTolerance;
    const double b = verticalTolerance;
    const Box r = Box::of(cellRect);
    const Box wide = r.grown(a, b);

    // A closed loop is turned to start on the border, so its runs do not wrap around.
    if (s.front().point == s.back().point && s.front().side == s.back().side
        && std::any_of(s.begin(), s.end(), [](const KClipPoint& p) { return p.side == 1; })) {
        // Drops the first point and repeats the new first one at the end: A B C A becomes B C A B.
        // The size stays n, and the loop ends because a border point is known to exist.
        while (s.front().side != 1) {
            s.erase(s.begin());
            s.push_back(s.front());
        }
    }

    // start is the border point that opened the current run, or the first point of the path, and
    // the four values are the box of the run so far.
    int start = 0;
    double bl = s[0].point.x(), br = bl, bb = s[0].point.y(), bt = bb;
    for (int i = 1; i < n; ++i) {
        const QPointF p = s[size_t(i)].point;
        bl = std::min(bl, p.x());
        br = std::max(br, p.x());
        bb = std::min(bb, p.y());
        bt = std::max(bt, p.y());
        if (s[size_t(i)].side != 1)
            continue;
        // Marks the whole run, its border points included, so that clipIntoCell no longer cuts
        // there. The first and last points of the list keep their marks.
        auto setRun = [&](int side) {
            for (int k = start + 1; k < i; ++k)
                s[size_t(k)].side = side;
            if (start != 0)
                s[size_t(start)].side = side;
            if (i != n - 1)
                s[size_t(i)].side = side;
        };
        // The point before the closing border point tells what kind of run this is: 0 for one
        // outside the cell, otherwise one inside or along the border.
        const int before = s[size_t(i - 1)].side;
        if (before == 0) {
            // A small excursion out of the cell, within the bands, stays with the cell.
            if (bl > wide.left + 0.001 && br < wide.right - 0.001 && bb > wide.bottom + 0.001 && bt < wide.top - 0.001)
                setRun(2);
        } else {
            // A small stretch along the top or right border goes to the next cell.
            const bool corner = br - bl < a && bt - bb < b && p.x() >= r.right - a && p.y() >= r.top - b;
            // With the top at 100 and a tolerance of 2, a run between 98.5 and 100 that ends on y
            // = 100 counts as outside. The cell above, whose clip box reaches down to 98, can then
            // take it in one piece.
            const bool alongTop = bb >= r.top - b && p.y() >= r.top && r.left - a < p.x() && p.x() < r.right + a;
            const bool alongRight = bl >= r.right - a && p.x() >= r.right && r.bottom - b < p.y() && p.y() < r.top + b;
            if (corner || alongTop || alongRight)
                setRun(0);
        }
        // The border point that ends this run also opens the next one, so the box restarts from it
        // alone.
        start = i;
        bl = br = p.x();
        bb = bt = p.y();
    }
}
