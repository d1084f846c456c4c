#pragma once
// One of the eight fill settings of a hatch, a text or a barcode. The field names are also
// the JSON keys.

#include "entity/kentity.h"
#include "geometry/kbulgepolyline.h"

#include <QList>

#include <vector>

using KIsland = QList<KEntityHandle>;

struct KHatchParam {
    enum Type { OneWay = 0, TwoWay = 1, Bow = 2, Rings = 3, Spiral = 4 };

    // Counts come from files; more rings or turns than this are not a drawing.
    static constexpr int kMaxCount = 10000;

    bool enable = false;
    int penNo = 0;
    int type = 0;
    double distance = 0.1;
    double angle = 0;
    int insetCount = 0;
    int spiralLoopCount = 0;
    int hatchDir = 0;

    // Type 3 over the ring contours of every island (index 0 the outer, then the holes).
    void concentricFill(const QList<std::vector<KBulgePolyline>>& ringContours, QList<KEntityHandle>& out) const;
    // Type 4 over the islands: circles only.
    void spiralFill(const QList<KIsland>& islands, QList<KEntityHandle>& out) const;
};

bool operator==(const KHatchParam& a, const KHatchParam& b);
inline bool operator!=(const KHatchParam& a, const KHatchParam& b) { return !(a == b); }
