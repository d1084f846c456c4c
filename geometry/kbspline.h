#pragma once

// B-splines given by degree, control points and knots, and their conversion into Bezier
// segments (for curves read from DXF files). Plain C-style code: arrays of doubles, error codes
// and a status record, no Qt.

#include <cstddef>
#include <cstdint>

enum KBSplineType : int32_t {
    KBSplineOpened = 0,
    KBSplineClamped = 1,
    KBSplineBeziers = 2,
};

enum KBSplineError : int32_t {
    KBSplineOk = 0,
    KBSplineNoMemory = -1,
    KBSplineBadDimension = -2,
    KBSplineDegreeTooHigh = -3,
    KBSplineOutsideDomain = -4,
    KBSplineMultiplicity = -5,
    KBSplineDecreasingKnots = -6,
    KBSplineKnotCount = -7,
};

constexpr uint64_t kBSplineMaxKnots = 10000;

// One allocation: this header, then the control points, then the knots.
struct KBSplineRecord {
    uint64_t degree;
    uint64_t dimension;
    uint64_t numControlPoints;
    uint64_t numKnots;
    double* controlPoints; // numControlPoints x dimension, point after point
    double* knots;         // numKnots, non-decreasing
};

struct KBSpline {
    KBSplineRecord* rec;
};

struct KBSplineStatus {
    int32_t code;
    char message[100];
};

// Knots closer than 1e-4 (held in single precision) are equal.
bool bsplineKnotsEqual(double a, double b);

KBSpline bsplineInit();
int bsplineNew(uint64_t numControlPoints, uint64_t dimension, uint64_t degree, int32_t type, KBSpline* spline,
               KBSplineStatus* status);
void bsplineFree(KBSpline* spline);
uint64_t bsplineNumControlPoints(const KBSpline* spline);
// *out is allocated with malloc and owned by the caller (free()).
int bsplineControlPoints(const KBSpline* spline, double** out, KBSplineStatus* status);
int bsplineSetControlPoints(KBSpline* spline, const double* points, KBSplineStatus* status);
int bsplineSetKnots(KBSpline* spline, const double* knots, KBSplineStatus* status);
// out may be in; on failure in is unchanged and a distinct out is empty.
int bsplineToBeziers(const KBSpline* in, KBSpline* out, KBSplineStatus* status);
