#pragma once
// What the camera operations and the mark locator ask of the galvo calibration: the placement
// arithmetic, the placement records per platform and head, and the circle test marking. The
// calibration floor installs its implementation; until then the default below serves, which
// keeps the records in KGalvoCali and derives a placement from the corners' centre and first
// edge.

#include "calibration/kgalvocali.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QTransform>

namespace ov {

class CalibrationCalls {
public:
    virtual ~CalibrationCalls() = default;
    // The affine map from src to dst; false unless both hold exactly four points.
    virtual bool calcTransform(const QList<QPointF>& src, const QList<QPointF>& dst, QTransform& transform);
    // Theory and measured edge lines from consecutive point pairs, four edges.
    virtual bool pntTransformToLine(const QList<QPointF>& src, const QList<QPointF>& dst, QList<QLineF>& srcLines,
                                    QList<QLineF>& dstLines);
    // The corners of the two quadrilaterals, from consecutive lines.
    virtual bool getFourVertexes(const QList<QLineF>& srcLines, const QList<QLineF>& dstLines, QList<QPointF>& src,
                                 QList<QPointF>& dst);
    // The placement from four theory corners to four measured ones.
    virtual DstPolygonInfo calcDstPolygon(const QList<QPointF>& src, const QList<QPointF>& dst);
    virtual void setDstPolygonInfo(int galvoNum, int plat, const DstPolygonInfo& info);
    virtual void clearDstPolyg();
    // Starts the test marking of a 3 mm circle; caliTestStop is set again when it has finished.
    virtual void startCircleTestMark();
};

// The implementation in use (the default one unless another was installed).
CalibrationCalls& calibrationCalls();
// nullptr puts the default back.
void setCalibrationCalls(CalibrationCalls* calls);

} // namespace ov
