#pragma once
// The user's cutting settings that the process setters and the corner figures use, taken
// once by the caller of an edit and handed to every entity it touches, so the geometry never
// reads the live settings object halfway.

class KUserSetting;

struct KCuttingSettings {
    // The values of the user settings at this moment.
    explicit KCuttingSettings(const KUserSetting& user);

    // Leads and start point (angles in degrees).
    int leadInType;
    double leadInAngle;
    double leadInLength;
    double leadInRadius;
    bool leadInNoLaser;
    int leadOutType;
    double leadOutAngle;
    double leadOutLength;
    double leadOutRadius;
    bool leadOutNoLaser;
    int startPointType;
    double startPointRatio;
    // Ring cut.
    bool ringCutNoLaser;
    double ringCutLength;
    double ringCutMaxAngle;
    // Automatic and manual micro-joints.
    bool microJointByCountOrInterval;
    int microJointCount;
    double microJointInterval;
    double microJointLength;
    bool isMicroJointAvoid;
    double microJointAvoidAngle;
    double microJointAvoidLength;
    // Compensation and over-cut.
    bool expandOrReduce;
    int compensateType;
    double compensateExpand;
    double compensateReduce;
    double overCutValue;
    // Corner figures: loop or fillet radius and the flattening tolerance (mm).
    double releaseOrReverseAngle;
    double releaseOrReverseTol;
};
