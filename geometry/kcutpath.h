#pragma once
// The path the laser travels for one entity: segments plus three entity flags.

#include "geometry/kbulgepolyline.h"
#include "geometry/kcutsegment.h"
#include "geometry/manualmicrojoint.h"

#include <QList>
#include <QPointF>
#include <QVariantList>
#include <QVariantMap>

#include <list>
#include <vector>

struct KLeadSegment;

class KCutPath {
public:
    KCutPath() = default;
    KCutPath(bool clockwise, bool closed, bool negative)
        : m_clockwise(clockwise), m_closed(closed), m_negative(negative)
    {}

    std::list<KCutSegment> segments;

    bool clockwise() const { return m_clockwise; }
    bool closed() const { return m_closed; }
    bool negative() const { return m_negative; }

    bool isEmpty() const { return segments.empty(); }
    int count() const { return int(segments.size()); }
    double length() const;
    // An empty path with the same three flags.
    KCutPath emptyCopy() const { return KCutPath(m_clockwise, m_closed, m_negative); }

    // Arcs flattened, each line's start, then the path's end point.
    std::vector<QPointF> toPoints(double tolerance) const;

    KCutPath reversed() const;
    KCutPath flattened(double tolerance) const;
    // Segment index holding the distance and the distance left into it.
    bool locate(double distance, int& index, double& offset) const;
    bool pointAt(double distance, QPointF& point) const;
    // The stretch of |length| from (index, offset), backwards for length <= 0;
    // index and offset move to the stretch's end.
    KCutPath subPath(int& index, double& offset, double length) const;

    // The offset engine's form: one vertex per segment start (bulge tan(sweep/4)), an
    // open path's end once more; arcs over half a turn are cut into equal parts.
    KBulgePolyline toBulgePolyline() const;
    // Back from the engine: |bulge| < 1e-5 is a line; flags other than arc cleared.
    static KCutPath fromBulgePolyline(const KBulgePolyline& polyline, bool clockwise, bool closed, bool negative);

    // Decorations, in the order the process map applies them. The map is edited: a
    // failed compensation removes "cs", no "mmj" removes "mj", the merged joints are
    // written back under "mmj".
    void applyProcessMap(QVariantMap& map, double tolerance);
    // False (path unchanged, message logged) when the offset gives no single loop.
    bool compensate(double distance);
    // Rotates a closed path to start at the fraction; out of 0..1 is clamped.
    void setStartPoint(double fraction);
    void addRingCuts(bool noLaser, double size, double maxAngleDegrees);
    void overCut(double distance);
    void trimEnd(double distance);
    double firstLineStartRatio(bool& found) const;
    double longestSegmentMidRatio() const;

    // The lead-in that ends where `first` starts; false for no lead.
    static bool buildLead(const KCutSegment& first, bool clockwise, bool negative, int type, double angle,
                          double length, KCutSegment& lead);
    void addLeadIn(int type, double angle, double length, bool noLaser);
    void addLeadOut(int type, double angle, double length, bool noLaser);
    // Leads in path order: -1 the lead-in, 0, 1, ... the restarts, -2 the lead-out.
    QList<KLeadSegment> leadInSegments() const;
    void markInvalidLeads(const QList<int>& indexes);

    // Merged form: overlapping or touching joints become one (L the path length).
    static void mergeMicroJoints(ManualMicroJointMap& joints, double pathLength);
    // Merges, places and cuts the joints as laser-off runs tagged with their key.
    void cutMicroJoints(ManualMicroJointMap& joints, double avoidAngle, double avoidLen);
    // Cuts one joint starting at segment `index` of `list`; false when it was skipped.
    static bool cutMicroJoint(std::vector<KCutSegment>& list, int index, double key, const ManualMicroJoint& joint,
                              double avoidLen, double avoidAngle, bool negative, bool clockwise);
    // Degrees between A and B on the side away from the leads; 180 straight on.
    static double cornerAngle(bool negative, bool clockwise, const KCutSegment& a, const KCutSegment& b);
    // Every laser-off run becomes one jump; a run cut for a joint restarts with its lead.
    void addMicroJointLeads(const ManualMicroJointMap& joints);
    void writeMicroJointLeadIns(QVariantMap& map, int type, double angle, double length, bool noLaser) const;

private:
    bool m_clockwise = false;
    bool m_closed = false;
    bool m_negative = false;
};

struct KLeadSegment {
    KCutSegment segment;
    int index = 0;
    // The joint whose restart this lead is; NaN for the lead-in, lead-out and others.
    double jointKey = KCutSegment::kNoJoint;
};

// Appends {"pos": position, "len": length}.
void microJointEntry(QVariantList& list, double position, double length);
