#pragma once
// A drilling job on the road: the sheet's DXF with its marks, holes and contours, what the
// operator sets before a job, the sheets the camera shows, and where the heads drilled.

#include "tests/e2e/roadfixture.h"
#include "tests/e2e/roadtraffic.h"

#include <QList>
#include <QPointF>

#include <vector>

struct DstPolygonInfo;

namespace e2e {

// The platform's base point, where the drawing's origin lies on the machine.
extern const QPointF kBase;
// The camera looks at the stage plus this (the vision view's camera offset).
extern const QPointF kCameraOffset;
// Station 3's sheet (under head 3) lies this far from station 1's (under head 1).
extern const QPointF kStation3;
// The sheet: corner marks, holes of two sizes on layer "1", contours on layer "2".
extern const QList<QPointF> kMarks;
extern const std::vector<Hole> kHoles;

QByteArray sheetDxf();

class DrillJobTest : public RoadTest {
protected:
    void beforeStartUp() override;
    // What the operator sets before the job: the drawing, its marks, the drilling parameters
    // of both layers for heads 1 and 3, the camera, and the line's signals.
    void prepareJob();
    // A sheet at a station (its place on the platform) lies turned by `angle` about the
    // station's base point and shifted: the camera shows its marks as crosses there.
    void placeSheet(const QPointF& station, double angle, const QPointF& shift);
    // Head `head` on card `card` (galvo buffer 1) drilled every hole of the drawing where the
    // placement and the head's station correction put it, with the laser on only on the
    // holes' outlines, in packets its card took.
    void expectDrilled(const std::vector<CardLine>& lines, int head, int card, const DstPolygonInfo& placement,
                       double stationAngle, const QPointF& station);

    std::vector<Hole> m_drawing;
};

} // namespace e2e
