#pragma once
// Cuts a drawing larger than one galvo field into a grid of field-sized cells. Entities that
// fit a cell (within the tolerance bands) go to it whole; the rest are flattened and clipped at
// the cell borders, each inside piece running `overlap` past the border so neighbouring cuts meet.
// In this file the top of a rectangle is its largest y.

#include "entity/kentity.h"
#include "geometry/kclippoint.h"

#include <QList>
#include <QRectF>
#include <QSharedPointer>

#include <vector>

struct KScanFieldCell {
    double width = 0;
    double height = 0;
    double centreX = 0;
    double centreY = 0;
    int row = 0; // 1-based from the smallest y
    int col = 0; // 1-based from the smallest x
    KEntityHandle frame;
    QList<KEntityHandle> entities;

    QRectF rect() const { return QRectF(centreX - width / 2, centreY - height / 2, width, height); }
};

struct KScanFieldGrid {
    double cellWidth = 0;
    double cellHeight = 0;
    int rows = 0;
    int cols = 0;
    QList<QSharedPointer<KScanFieldCell>> cells; // row by row, each row from column 1
};

// The point at distance d from a towards b, or b when b is no farther.
QPointF pointTowards(const QPointF& a, const QPointF& b, double d);

class KScanFieldSplitter {
public:
    // Grids above this many cells are refused.
    static constexpr double kMaxCells = 100000;

    double cellWidth = 0;
    double cellHeight = 0;
    double topMargin = 0;
    double bottomMargin = 0;
    double leftMargin = 0;
    double rightMargin = 0;
    bool centre = false;
    double overlap = 0;
    double verticalTolerance = 4.99;   // band along y
    double horizontalTolerance = 4.99; // band along x

    void setCellSize(double width, double height, double overlapLength);

    // False, with the result untouched, for a cell size that is not positive and finite or a
    // grid of too many cells.
    bool split(KScanFieldGrid& result, const QList<KEntityHandle>& entities, double tolerance,
               double leastExtent) const;
    // Explicit grid lines; false, with the result untouched, for fewer than two positions on an
    // axis or entities reaching outside them.
    bool splitAt(KScanFieldGrid& result, const QList<KEntityHandle>& entities, QList<double> xs, QList<double> ys,
                 double tolerance, double leastExtent) const;
    bool splitPerEntity(KScanFieldGrid& result, const QList<KEntityHandle>& entities) const;

    static KEntityHandle makeCellFrame(double cx, double cy, double width, double height);
    // Moves the entities that fit the cell out of `working`, as clones into the cell.
    void assignWholeEntities(KScanFieldCell& cell, QList<KEntityHandle>& working) const;
    // The marking pieces of `working` as point polylines; images and points are never
    // flattened and come back in `whole` instead.
    QList<KEntityHandle> flattenEntities(const QList<KEntityHandle>& working, double tolerance,
                                         QList<KEntityHandle>& whole) const;
    void clipIntoCells(QList<QSharedPointer<KScanFieldCell>>& cells, QList<KEntityHandle>& working,
                       double leastExtent) const;
    void clipIntoCell(const KEntityHandle& polyline, const QRectF& cell, double leastExtent,
                      QList<KEntityHandle>& inside, QList<KEntityHandle>& outside) const;
    void applyTolerance(std::vector<KClipPoint>& points, const QRectF& cell) const;
    static void emitPiece(std::vector<QPointF>& piece, int layer, QList<KEntityHandle>& to);

private:
    // Grid cells assigned, then what is left flattened, clipped and handed over.
    void fillCells(KScanFieldGrid& grid, const QList<KEntityHandle>& entities, double tolerance,
                   double leastExtent) const;
    QSharedPointer<KScanFieldCell> makeCell(double cx, double cy, int row, int col) const;
};
