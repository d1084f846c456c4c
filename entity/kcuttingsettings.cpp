/*
 * Takes a snapshot of the live user settings, one getter call for each field, after which the
 * struct no longer depends on the settings object.
 */
#include "entity/kcuttingsettings.h"

#include "settings/kusersetting.h"

// The fields have no default values in the struct, so a new one must also be set in this list or
// it stays indeterminate. Values are stored as the getters give them, with no range check or unit
// conversion here.
KCuttingSettings::KCuttingSettings(const KUserSetting& user)
    : leadInType(user.leadInType()), leadInAngle(user.leadInAngle()), leadInLength(user.leadInLength()),
      leadInRadius(user.leadInRadius()), leadInNoLaser(user.leadInNoLaser()), leadOutType(user.leadOutType()),
      leadOutAngle(user.leadOutAngle()), leadOutLength(user.leadOutLength()), leadOutRadius(user.leadOutRadius()),
      leadOutNoLaser(user.leadOutNoLaser()), startPointType(user.startPointType()),
      startPointRatio(user.startPointRatio()), ringCutNoLaser(user.ringCutNoLaser()),
      ringCutLength(user.ringCutLength()), ringCutMaxAngle(user.ringCutMaxAngle()),
      microJointByCountOrInterval(user.microJointByCountOrInterval()), microJointCount(user.microJointCount()),
      microJointInterval(user.microJointInterval()), microJointLength(user.microJointLength()),
      isMicroJointAvoid(user.isMicroJointAvoid()), microJointAvoidAngle(user.microJointAvoidAngle()),
      microJointAvoidLength(user.microJointAvoidLength()), expandOrReduce(user.expandOrReduce()),
      compensateType(user.compensateType()), compensateExpand(user.compensateExpand()),
      compensateReduce(user.compensateReduce()), overCutValue(user.overCutValue()),
      releaseOrReverseAngle(user.releaseOrReverseAngle()), releaseOrReverseTol(user.releaseOrReverseTol())
{}
