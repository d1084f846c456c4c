/*
 * Describes the drilling values as plain value types: a parameter set per head, four heads per
 * layer, 64 layers per table. The parameter set is generated from a field table, a macro that
 * passes each row's type, member, key and default to the macro it is given. Expanding the same
 * rows with another macro produces code for the same fields in the same order, so a stored field
 * is added or changed in one place. Table positions are zero-based and have to pass
 * validDrillIndex before they are used on the arrays.
 */
#pragma once
// The drilling values of one galvo head on one layer, and the table of 64 layers by 4 heads.

#include <QString>

#include <array>

// One row per stored field: type, member, JSON key, default. The order is the declaration
// order, and every key is written to the file.
#define OV_GALVO_DRILL_FIELDS(X)                                                                                       \
    X(QString, name, "name", QString())                                                                                \
    X(int, workMode, "workMode", 0)                                                                                    \
    X(int, repeatCnt, "repeatCnt", 1)                                                                                  \
    X(double, markSpeed, "markSpeed", 1000.0)                                                                          \
    X(double, powerRatio, "powerRatio", 10.0)                                                                          \
    X(double, freq, "freq", 20.0)                                                                                      \
    X(int, qPulseWidth, "qPulseWidth", 20)                                                                             \
    X(int, laserOnDelay, "laserOnDelay", 0)                                                                            \
    X(int, laserOffDelay, "laserOffDelay", 0)                                                                          \
    X(int, polyDelay, "polyDelay", 0)                                                                                  \
    X(bool, useVarPolyDelay, "useVarPolyDelay", false)                                                                 \
    X(int, markDelay, "markDelay", 10)                                                                                 \
    X(double, jumpSpeed, "jumpSpeed", 2000.0)                                                                          \
    X(int, minJumpDelay, "minJumpDelay", 50)                                                                           \
    X(int, maxJumpDelay, "maxJumpDelay", 500)                                                                          \
    X(double, jumpLengthLimit, "jumpLengthLimit", 50.0)                                                                \
    X(double, ZStartPos, "ZStartPos", 0.0)                                                                             \
    X(int, ZFeedCount, "ZFeedCount", 1)                                                                                \
    X(double, ZFeedStep, "ZFeedStep", 0.0)                                                                             \
    X(double, LargeFaceSpeed, "LargeFaceSpeed", 50.0)                                                                  \
    X(double, LargeFaceAcceleration, "LargeFaceAcceleration", 3000.0)                                                  \
    X(double, LargeFaceLineWidth, "LargeFaceLineWidth", 1.2)                                                           \
    X(bool, UseChamfer, "UseChamfer", false)                                                                           \
    X(double, ChamferDiameter, "ChamferDiameter", 4.0)                                                                 \
    X(double, ChamferHeight, "ChamferHeight", 1.5)                                                                     \
    X(double, HoleHeight, "HoleHeight", 1.5)                                                                           \
    X(double, HoleDiameter, "HoleDiameter", 4.0)

// A default-constructed set is complete, with each stored field at the default of its row. A
// stored field belongs in the field table; a member declared by hand is passed over by code
// generated from the rows.
struct GalvoDrillParam {
// The row for repeatCnt becomes "int repeatCnt = 1;". The key is not needed here and is dropped.
// The helper is undefined right after use so that it does not reach the including files.
#define OV_GALVO_DRILL_MEMBER(T, member, key, def) T member = def;
    OV_GALVO_DRILL_FIELDS(OV_GALVO_DRILL_MEMBER)
#undef OV_GALVO_DRILL_MEMBER
    // Held in memory only, never written to the file.
    double chamferDiameterTop = 6.0;
    double chamferHeightTop = 0.0;

    // Comparing layers and whole tables ends here, since std::array compares its elements with
    // their own operator.
    bool operator==(const GalvoDrillParam& o) const;
    bool operator!=(const GalvoDrillParam& o) const { return !(*this == o); }
};

// Groups the four heads of a layer under one switch: penOn applies to the layer as a whole, not to
// a single head.
struct GalvoDrillLayer {
    // Sets both the size of the array and the upper limit in validDrillIndex, so the two change
    // together.
    static constexpr int kHeads = 4;
    bool penOn = true; // the layer takes part in drilling mode two
    std::array<GalvoDrillParam, kHeads> heads;

    // Two layers with equal heads but a different penOn are unequal.
    bool operator==(const GalvoDrillLayer& o) const { return penOn == o.penOn && heads == o.heads; }
    bool operator!=(const GalvoDrillLayer& o) const { return !(*this == o); }
};

// With four heads per layer a table holds 64 x 4 = 256 parameter sets. It is a std::array, so
// assigning a table copies all of them and later edits to one copy do not show in the other.
constexpr int kGalvoDrillLayers = 64;
using GalvoDrillTable = std::array<GalvoDrillLayer, kGalvoDrillLayers>;

// Both copies, taken together under the table lock: what a drilling job works on.
struct GalvoDrillTables {
    // Held by value: whoever holds the pair sees no later change to the tables it was taken from.
    GalvoDrillTable stored;
    GalvoDrillTable editing;
};

namespace ov {
// Layer 0-63 and head index 0-3.
inline bool validDrillIndex(int layer, int head)
{
    // (63, 3) is the last valid pair; (64, 0), (0, 4) and (-1, 0) are refused. The array's
    // operator[] does not check its index, so this test has to come first.
    return layer >= 0 && layer < kGalvoDrillLayers && head >= 0 && head < GalvoDrillLayer::kHeads;
}
} // namespace ov
