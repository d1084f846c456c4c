#pragma once
// The steps of hatch generation, shared by the hatch, text and barcode entities.

#include "entity/kentity.h"
#include "entity/khatchparam.h"
#include "geometry/kbulgepolyline.h"
#include "geometry/klinefiller.h"

#include <QHash>
#include <QList>
#include <QPointF>

#include <mutex>
#include <vector>

// The fills of one generation, in set order. Rings and spirals are entities from the start;
// line fills stay point lists until the entities are first asked for, as most of a hatch's
// lines are only ever marked, never drawn one by one.
class KHatchFills {
public:
    KHatchFills() = default;
    KHatchFills(const KHatchFills& other);
    KHatchFills& operator=(const KHatchFills& other);

    void clear();
    bool isEmpty() const { return m_count == 0; }
    // Entities there are, made or not yet.
    int count() const { return m_count; }
    void appendEntities(const QList<KEntityHandle>& entities);
    // Paths of fewer than two points make no entity and are left out here already.
    void appendLines(std::vector<KFillPolyline>&& paths, int layer);
    // Made on the first call (also from several threads at once), the same handles after.
    const QList<KEntityHandle>& entities() const;

private:
    struct Part {
        QList<KEntityHandle> entities;
        std::vector<KFillPolyline> lines;
        int layer = 0;
    };
    std::vector<Part> m_parts;
    int m_count = 0;
    mutable std::mutex m_mutex;
    mutable bool m_made = true;
    mutable QList<KEntityHandle> m_entities;
};

// Contours flattened at the hatch's tolerance, shared by the line fill and the nesting of one
// generation so that each is flattened once.
using KFlatContours = QHash<const KEntity*, std::vector<QPointF>>;

// Closed polylines, splines, circles, ellipses and rectangles flattened at 0.001; every other
// kind and every open or degenerate outline is left out.
void lineFillContours(const QList<KEntityHandle>& bounds, std::vector<KFillPolyline>& out,
                      KFlatContours* flat = nullptr);

// The ring contours of one island, in island order; kinds that cannot be offset are left out.
// Rings of a polyline start in the middle of its closing segment.
void offsetContours(const KIsland& island, std::vector<KBulgePolyline>& out);

void linePathsToEntities(const std::vector<KFillPolyline>& paths, QList<KEntityHandle>& out, int layer);
void offsetResultsToEntities(const std::vector<KBulgePolyline>& results, QList<KEntityHandle>& out, int layer);
void offsetPolylineToEntity(const KBulgePolyline& polyline, QList<KEntityHandle>& out, int layer);

// One spiral over a circle: inward from its radius when inside, else outward; nothing for
// other kinds. runOrder: 0 inward, 1 outward, 2 inward then outward, 3 outward then inward.
void circleSpiral(const KEntityHandle& contour, double distance, int loopCount, bool inside, int layer,
                  QList<KEntityHandle>& out, int runOrder);

// count + 1 points; angle and radius are left at their last values.
void spiralPoints(double cx, double cy, double& angle, double angleStep, double& radius, double radiusStep, int count,
                  std::vector<QPointF>& out);

// Whether a set can produce anything (distance, type and bow spacing checked).
bool hatchParamUsable(const KHatchParam& p);

// Generated fills of the enabled sets in index order. The boundaries are nested into islands
// only when a set needs them (rings, spirals); `nested` says whether that was done.
void generateHatchFills(const QList<KEntityHandle>& bounds, const QList<KHatchParam>& sets, KHatchFills& fills,
                        QList<KIsland>& islands, bool& nested);
// The islands of a hatch's boundaries, as generateHatchFills nests them.
void hatchIslands(const QList<KEntityHandle>& bounds, QList<KIsland>& islands);
