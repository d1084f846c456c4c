// The process setters: the entity's process map filled from the user's cutting settings.

#include "entity/processsetters.h"

#include "entity/kcuttingsettings.h"
#include "entity/kentity.h"
#include "geometry/processkeys.h"

#include <cmath>

using namespace ov::process;

namespace {

// Lead angles are entered in degrees and stored in radians; microJointAvoidAngle and
// ringCutMaxAngle are stored as entered.
constexpr double kDegree = M_PI / 180.0;

ManualMicroJoint makeJoint(double len, double leadLen, double leadAng, int leadType, bool avoid)
{
    ManualMicroJoint j;
    j.mjLen = len;
    j.leadLen = leadLen;
    j.leadAng = leadAng;
    // The mask keeps the type within 0 to 3; a 5 would be stored as 1.
    j.leadType = unsigned(leadType) & 3u;
    j.hasAvoid = avoid;
    j.leadInvalid = false;
    return j;
}

// Joint leads take the straight length only for type 1, the radius otherwise.
double jointLeadLength(const KCuttingSettings& u) { return u.leadInType == 1 ? u.leadInLength : u.leadInRadius; }

QVariantMap avoidMap(const KCuttingSettings& u)
{
    return QVariantMap{{kAvoidAngle, u.microJointAvoidAngle}, {kAvoidLength, u.microJointAvoidLength}};
}

} // namespace

// Keys are where the joints begin, as shares of the path length. Path 100, interval 25 and joint 2
// give step 0.25 and offset 0.02, hence 0.23, 0.48, 0.73, 0.98 and, from the pass that takes s
// beyond 1, 1.23.
bool generateMicroJoints(ManualMicroJointMap& out, bool byCount, int count, double interval, double jointLength,
                         double pathLength, double leadLength, double leadAngle, int leadType, bool hasAvoid)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(pathLength > 0) || !std::isfinite(pathLength))
        return false;
    if (byCount) {
        if (count < 1)
            return false;
        interval = pathLength / count;
    } else if (!(interval > 0) || !std::isfinite(interval)) {
        return false;
    }
    // A joint no longer than the interval keeps the first key, (interval - jointLength) /
    // pathLength, from falling below zero.
    if (!(jointLength <= interval))
        return false;
    const double step = interval / pathLength;
    const double offset = jointLength / pathLength;
    // Bounded: the loop below makes about 1/step + 1 entries.
    if (!(1.0 / step < double(kMaxMicroJoints)))
        return false;
    ManualMicroJointMap made;
    const ManualMicroJoint j = makeJoint(jointLength, leadLength, leadAngle, leadType, hasAvoid);
    double s = 0;
    do {
        s += step;
        made.insert(s - offset, j);
    } while (s <= 1);
    for (auto it = made.cbegin(); it != made.cend(); ++it)
        out.insert(it.key(), it.value());
    return true;
}

// Lead-in and lead-out are handled apart: switching off, or type 0 on one side, removes that
// side's entry so that no stale values remain.
void KEntity::setLeads(bool on, const KCuttingSettings& u)
{
    if (type() == POINT)
        return;
    if (on && u.leadInType != 0) {
        m_process.insert(kLeadIn,
                         QVariantMap{{kType, u.leadInType},
                                     {kAngle, u.leadInAngle * kDegree},
                                     {kLength, u.leadInType == 2 ? u.leadInRadius : u.leadInLength},
                                     {kNoLaser, u.leadInNoLaser}});
    } else {
        m_process.remove(kLeadIn);
    }
    if (on && u.leadOutType != 0) {
        QVariantMap lo{{kType, u.leadOutType},
                       {kAngle, u.leadOutAngle * kDegree},
                       {kLength, u.leadOutType == 2 ? u.leadOutRadius : u.leadOutLength},
                       {kNoLaser, u.leadOutNoLaser}};
        // The map is built afresh, so a flag from an earlier type 3 does not survive a change of
        // type.
        if (u.leadOutType == 3)
            lo.insert(kRingCutFlag, true);
        m_process.insert(kLeadOut, lo);
    } else {
        m_process.remove(kLeadOut);
    }
    // Runs even when leads are switched off. Type 3 keeps the stored start point, such as one from
    // setStartPoint.
    if (u.startPointType != 3)
        m_process.insert(kStartPoint, QVariantMap{{kRatio, u.startPointRatio}, {kType, u.startPointType}});
    m_process.remove(kInvalidLeads);
    setFlag(PathDirty, true);
}

void KEntity::setRingCut(bool on, const KCuttingSettings& u)
{
    if (type() != POLYLINE)
        return;
    if (on)
        m_process.insert(
            kRingCut,
            QVariantMap{{kNoLaser, u.ringCutNoLaser}, {kLength, u.ringCutLength}, {kAngle, u.ringCutMaxAngle}});
    else
        m_process.remove(kRingCut);
}

void KEntity::setCompensation(bool on, const KCuttingSettings& u)
{
    if (type() == POINT)
        return;
    // The sign carries the direction: reducing by 0.2 gives -0.2. Amounts up to 0.001 count as
    // none and also remove an earlier entry.
    const double v = u.expandOrReduce ? u.compensateExpand : -u.compensateReduce;
    if (on && std::fabs(v) > 0.001)
        m_process.insert(kCompensation, QVariantMap{{kType, u.compensateType}, {kOffset, v}});
    else
        m_process.remove(kCompensation);
}

void KEntity::setOverCut(bool isGap, bool isAdd, const KCuttingSettings& u)
{
    if (type() == POINT)
        return;
    const double v = u.overCutValue;
    // A gap is stored as a negative over-cut: a value of 2 becomes -2.
    if (isAdd)
        m_process.insert(kOverCut, isGap ? -v : v);
    else
        m_process.remove(kOverCut);
}

void KEntity::setMicroJoints(bool on, const KCuttingSettings& u)
{
    if (type() == POINT)
        return;
    if (on) {
        // The layout starts from an empty map, so it replaces joints added by hand as well. When
        // generation fails, both stored entries stay as they were.
        ManualMicroJointMap joints;
        if (generateMicroJoints(joints, u.microJointByCountOrInterval, u.microJointCount, u.microJointInterval,
                                u.microJointLength, cutPath(kPathTolerance).length(), jointLeadLength(u),
                                u.leadInAngle * kDegree, u.leadInType, u.isMicroJointAvoid)) {
            m_process.insert(kManualMicroJoints, QVariant::fromValue(joints));
            m_process.insert(kMicroJoint, avoidMap(u));
        }
    } else {
        // Switching off also removes the joints added by hand, as they share the same entry.
        m_process.remove(kMicroJoint);
        m_process.remove(kManualMicroJoints);
    }
    m_process.remove(kInvalidLeads);
}

void KEntity::addManualMicroJoint(double position, double jointLength, const KCuttingSettings& u)
{
    if (type() == POINT)
        return;
    m_process.insert(kMicroJoint, avoidMap(u));
    // A missing entry reads as an empty map. The value is a copy, so it has to be put back after
    // the change.
    ManualMicroJointMap joints = m_process.value(kManualMicroJoints).value<ManualMicroJointMap>();
    // Positions are compared exactly. A joint already there keeps its own settings, though the
    // avoid values above are renewed in either case.
    if (!joints.contains(position))
        joints.insert(position,
                      makeJoint(jointLength, jointLeadLength(u), u.leadInAngle * kDegree, u.leadInType, false));
    m_process.insert(kManualMicroJoints, QVariant::fromValue(joints));
    setFlag(PathDirty, true);
}

void KEntity::setStartPoint(double position)
{
    // A later setLeads overwrites this entry unless its startPointType is 3.
    m_process.insert(kStartPoint, QVariantMap{{kRatio, position}, {kType, 2}});
    setFlag(PathDirty, true);
}
