#pragma once
// The keys of an entity's process map (stored as they are in the entity JSON): what the
// process setters write, the cutting path reads and the lead repair changes. Listed in the
// order the entity walks them.

#include <QString>

namespace ov::process {

inline const QString kLeadIn = QStringLiteral("li");
inline const QString kLeadOut = QStringLiteral("lo");
inline const QString kLp = QStringLiteral("lp"); // carried unchanged
inline const QString kRingCut = QStringLiteral("rc");
inline const QString kMicroJoint = QStringLiteral("mj"); // corner avoidance of the joints
inline const QString kCompensation = QStringLiteral("cs");
inline const QString kCo = QStringLiteral("co"); // carried unchanged
inline const QString kFi = QStringLiteral("fi"); // carried unchanged
inline const QString kMicroJointLeadIns = QStringLiteral("mjli");
inline const QString kStartPoint = QStringLiteral("sp");
inline const QString kInvalidLeads = QStringLiteral("invLead");
inline const QString kOverCut = QStringLiteral("oc"); // negative: an end gap
inline const QString kManualMicroJoints = QStringLiteral("mmj");
inline const QString kUserExtension = QStringLiteral("usrExt");

// Members of the map-valued keys.
inline const QString kType = QStringLiteral("t");         // lead, start point, compensation
inline const QString kAngle = QStringLiteral("a");        // lead (radians), ring cut (degrees)
inline const QString kLength = QStringLiteral("l");       // lead (or its radius), ring-cut loop
inline const QString kNoLaser = QStringLiteral("n");      // lead, ring cut
inline const QString kRingCutFlag = QStringLiteral("rc"); // lead-out of type 3
inline const QString kRatio = QStringLiteral("r");        // start point along the path, 0..1
inline const QString kOffset = QStringLiteral("v");       // compensation, signed
inline const QString kAvoidAngle = QStringLiteral("avoidAngle");
inline const QString kAvoidLength = QStringLiteral("avoidLen");

} // namespace ov::process
