#pragma once
// Automatic micro-joints laid out along a path (the setters themselves are KEntity's).

#include "geometry/manualmicrojoint.h"

// More entries than this are refused: an interval far below the path length is a mistake.
constexpr int kMaxMicroJoints = 10000;

// Joints ending at every multiple of the interval (or of length / count); false, with
// `out` untouched, when the settings give none or the path has no length.
bool generateMicroJoints(ManualMicroJointMap& out, bool byCount, int count, double interval, double jointLength,
                         double pathLength, double leadLength, double leadAngle, int leadType, bool hasAvoid);
