#pragma once
// One micro-joint placed on an entity; its position (fraction of the raw path length)
// is the key of the map that holds it.

#include <QMap>
#include <QMetaType>

struct ManualMicroJoint {
    ManualMicroJoint() : leadType(0), hasAvoid(false), leadInvalid(false) {}

    double mjLen = 0;   // uncut bridge length
    double leadLen = 0; // length (straight) or radius (arc) of the restart lead
    double leadAng = 0; // restart lead angle, radians
    unsigned leadType : 2;
    bool hasAvoid : 1;    // left out at sharp corners
    bool leadInvalid : 1; // set by lead repair; never stored in files
};

using ManualMicroJointMap = QMap<double, ManualMicroJoint>;

Q_DECLARE_METATYPE(ManualMicroJoint)
Q_DECLARE_METATYPE(ManualMicroJointMap)
