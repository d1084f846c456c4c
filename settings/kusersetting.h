#pragma once
// The operator's working preferences and some run-time state of the cutting side
// ("userSetting" of the setup file). The recent drawings live beside it in "recentFiles.dat".

#include "settings/fixedlistsetting.h"
#include "settings/jsonpointcodec.h"
#include "settings/ksettingsobject.h"
#include "settings/layers.h"

#include <QPointF>
#include <QStringList>

#define K_USER_LIST(name, setter, n, v)                                                                                \
    K_SETTING_FIXED_LIST_EX(::ov::PerElement, QList<double>, name, setter, ::ov::filledList(n, v))

class KUserSetting : public KSettingsObject {
    Q_OBJECT
    // Coordinates, docking and markers
    K_SETTING(int, dockedType, setDockedType, 1)
    K_USER_LIST(relativeZerosX, setRelativeZerosX, 11, 0.0)
    K_USER_LIST(relativeZerosY, setRelativeZerosY, 11, 0.0)
    K_SETTING(int, csType, setCsType, 1)
    K_SETTING(QPointF, currentRelativeZero, setCurrentRelativeZero, 0, 0)
    K_USER_LIST(tagPointX, setTagPointX, 11, 0.0)
    K_USER_LIST(tagPointY, setTagPointY, 11, 0.0)
    K_SETTING(int, tagType, setTagType, 0)
    K_SETTING(int, retType, setRetType, 0)

    // Processing scope and motion values
    K_SETTING(bool, onlyCutSelected, setOnlyCutSelected, false)
    K_SETTING(double, jumpSpeed, setJumpSpeed, 500)
    K_SETTING(double, jumpAcc, setJumpAcc, 200)
    K_SETTING(double, checkEdgSpeed, setCheckEdgSpeed, 500)
    K_SETTING(double, checkEdgLineAccelerate, setCheckEdgLineAccelerate, 3000)
    K_SETTING(double, checkEdgArcAccelerate, setCheckEdgArcAccelerate, 3000)
    K_SETTING(double, jogSpeedX, setJogSpeedX, 200)
    K_SETTING(double, jogSpeedY, setJogSpeedY, 200)
    K_SETTING(double, jogSpeedZ, setJogSpeedZ, 20)
    K_SETTING(double, defaultAirPre, setDefaultAirPre, 3)
    K_SETTING_EX(ov::NotStored, double, stepValue, setStepValue, 5)
    K_SETTING(double, fastValue, setFastValue, 200)
    K_SETTING_EX(ov::NotStored, bool, isEnableFast, setIsEnableFast, false)
    K_SETTING(bool, useHeightController, setUseHeightController, false)
    K_SETTING(double, frogNoJumpLength, setFrogNoJumpLength, 10)
    K_SETTING(double, frontBackStepLength, setFrontBackStepLength, 100)
    K_SETTING(double, frontBackSpeed, setFrontBackSpeed, 100)
    K_SETTING(double, runBorderSpeed, setRunBorderSpeed, 150)
    K_SETTING(bool, cutAfterAutoReturned, setCutAfterAutoReturned, true)
    K_SETTING(bool, softwareLimitation, setSoftwareLimitation, true)

    // Sorting and manual order
    K_SETTING(bool, sortByLayer, setSortByLayer, true)
    K_SETTING(bool, sortNoReverse, setSortNoReverse, false)
    K_SETTING(bool, autoLocate, setAutoLocate, false)
    K_SETTING_EX(ov::NotStored, int, remainManualSortType, setRemainManualSortType, 0)
    K_SETTING_EX(ov::NotStored, int, manualOrderIndex, setManualOrderIndex, 0)

    // Leads and start point
    K_SETTING(int, leadInType, setLeadInType, 0)
    K_SETTING(double, leadInAngle, setLeadInAngle, 45)
    K_SETTING(double, leadInLength, setLeadInLength, 5)
    K_SETTING(double, leadInRadius, setLeadInRadius, 10)
    K_SETTING(bool, leadInNoLaser, setLeadInNoLaser, false)
    K_SETTING(int, leadOutType, setLeadOutType, 0)
    K_SETTING(double, leadOutAngle, setLeadOutAngle, 45)
    K_SETTING(double, leadOutLength, setLeadOutLength, 5)
    K_SETTING(double, leadOutRadius, setLeadOutRadius, 10)
    K_SETTING(bool, leadOutNoLaser, setLeadOutNoLaser, false)
    K_SETTING(int, startPointType, setStartPointType, 1)
    K_SETTING(double, startPointRatio, setStartPointRatio, 0.5)
    K_SETTING(bool, leadwireChangePos, setLeadwireChangePos, true)
    K_SETTING(bool, leadwireChangeSize, setLeadwireChangeSize, true)

    // Corners, ring cut, micro-joints, compensation and over-cut
    K_SETTING(double, releaseOrReverseAngle, setReleaseOrReverseAngle, 100)
    K_SETTING_EX(ov::NotStored, double, releaseOrReverseTol, setReleaseOrReverseTol, 0.05)
    K_SETTING(bool, ringCutNoLaser, setRingCutNoLaser, false)
    K_SETTING(double, ringCutLength, setRingCutLength, 10)
    K_SETTING(double, ringCutMaxAngle, setRingCutMaxAngle, 120)
    K_SETTING(bool, microJointByCountOrInterval, setMicroJointByCountOrInterval, true)
    K_SETTING(int, microJointCount, setMicroJointCount, 4)
    K_SETTING(double, microJointInterval, setMicroJointInterval, 50)
    K_SETTING(double, microJointLength, setMicroJointLength, 2)
    K_SETTING(double, manaulMicroJointLength, setManaulMicroJointLength, 0)
    K_SETTING(bool, isMicroJointAvoid, setIsMicroJointAvoid, false)
    K_SETTING(double, microJointAvoidAngle, setMicroJointAvoidAngle, 0)
    K_SETTING(double, microJointAvoidLength, setMicroJointAvoidLength, 0)
    K_SETTING(bool, autoChangeMicroJointStartPoint, setAutoChangeMicroJointStartPoint, false)
    K_SETTING_EX(ov::NotStored, bool, handMicroJoint, setHandMicroJoint, false)
    K_SETTING_EX(ov::NotStored, bool, automaticMicroJoint, setAutomaticMicroJoint, false)
    K_SETTING(bool, expandOrReduce, setExpandOrReduce, false)
    K_SETTING(int, compensateType, setCompensateType, 0)
    K_SETTING(double, compensateExpand, setCompensateExpand, 0.05)
    K_SETTING(double, compensateReduce, setCompensateReduce, 0.05)
    K_SETTING(double, overCutValue, setOverCutValue, 0)

    // Clean-up when a drawing is opened
    K_SETTING(bool, autoSplineToPolyline, setAutoSplineToPolyline, false)
    K_SETTING(double, splineToPolylineTol, setSplineToPolylineTol, 0.05)
    K_SETTING(bool, autoDropOverlap, setAutoDropOverlap, false)
    K_SETTING(double, overlapTol, setOverlapTol, 0.01)
    K_SETTING(bool, autoJoin, setAutoJoin, false)
    K_SETTING(double, joinTol, setJoinTol, 0.01)
    K_SETTING(bool, autoDropTiny, setAutoDropTiny, false)
    K_SETTING(double, tinyTol, setTinyTol, 0.1)
    K_SETTING(bool, usePolylineSmooth, setUsePolylineSmooth, false)

    // Edge finding and placement of the sheet
    K_SETTING_EX(ov::NotStored, QPointF, findEdgeAxisX_pt1, setFindEdgeAxisX_pt1, 400, 400)
    K_SETTING_EX(ov::NotStored, QPointF, findEdgeAxisX_pt2, setFindEdgeAxisX_pt2, 900, 300)
    K_SETTING_EX(ov::NotStored, QPointF, findEdgeAxisY_pt1, setFindEdgeAxisY_pt1, 400, 1300)
    K_SETTING_EX(ov::NotStored, QPointF, placeOrginPoint, setPlaceOrginPoint, 0, 0)
    K_SETTING_EX(ov::NotStored, double, placeAngle, setPlaceAngle, 0)
    K_SETTING(int, manualFindEdgeType, setManualFindEdgeType, 1)
    K_SETTING_EX(ov::NotStored, double, isPlaceInit, setIsPlaceInit, 0)
    K_SETTING(double, placeWidth, setPlaceWidth, 1000)
    K_SETTING(double, placeHeight, setPlaceHeight, 1000)
    K_SETTING(double, findEdgeMarginLeft, setFindEdgeMarginLeft, 0)
    K_SETTING(double, findEdgeMarginBottom, setFindEdgeMarginBottom, 0)
    K_SETTING(double, findEdgeSpeed, setFindEdgeSpeed, 300)
    K_SETTING(double, findEdgeLowSpeed, setFindEdgeLowSpeed, 50)
    K_SETTING(double, findEdgeFollowHeight, setFindEdgeFollowHeight, 1)
    K_SETTING(double, findEdgeMarginCorrectX, setFindEdgeMarginCorrectX, 10)
    K_SETTING(double, findEdgeMarginCorrectY, setFindEdgeMarginCorrectY, 10)
    K_SETTING(double, findEdgeLongsideRatio, setFindEdgeLongsideRatio, 0.5)
    K_SETTING(double, findEdgeShortsideRatio, setFindEdgeShortsideRatio, 0.5)

    // Per-layer lists, laser source and repeat cut
    K_USER_LIST(cutNumb, setCutNumb, ov::kLayerCount, 1.0)
    K_USER_LIST(laserOpenDelay, setLaserOpenDelay, ov::kLayerCount, 0.0)
    K_SETTING(int, laserDeviceType, setLaserDeviceType, 0)
    K_SETTING(int, connectType, setConnectType, 0)
    K_SETTING(QString, laserDeviceConnectInfo, setLaserDeviceConnectInfo, QStringLiteral("COM0"))
    K_SETTING(int, laserGateType, setLaserGateType, 0)
    K_SETTING_EX(ov::NotStored, bool, isRepeateCut, setIsRepeateCut, false)
    K_SETTING(int, repeateCutCount, setRepeateCutCount, 0)
    K_SETTING(double, repeateCutInterval, setRepeateCutInterval, 0)
    K_SETTING(int, repeateCutMode, setRepeateCutMode, 0)
    K_SETTING(bool, isClearRepeateCounter, setIsClearRepeateCounter, false)
    K_SETTING(bool, isPressOKToRepeatCut, setIsPressOKToRepeatCut, false)

    // Run-time state of cutting and break points
    K_SETTING_EX(ov::NotStored, bool, isAllowBreakPointCut, setIsAllowBreakPointCut, false)
    K_SETTING_EX(ov::NotStored, bool, isBreakPointLocating, setIsBreakPointLocating, false)
    K_SETTING_EX(ov::NotStored, int, currentCutEnitiyOrder, setCurrentCutEnitiyOrder, 0)
    K_SETTING_EX(ov::NotStored, double, currentEntityCutpathLength, setCurrentEntityCutpathLength, 0)
    K_SETTING_EX(ov::NotStored, double, currentEntityLength, setCurrentEntityLength, 0)
    K_SETTING_EX(ov::NotStored, double, alreadyCutLength, setAlreadyCutLength, 0)
    K_SETTING_EX(ov::NotStored, QPointF, currentCutPoint, setCurrentCutPoint, 0, 0)
    K_SETTING_EX(ov::NotStored, bool, isCuttingEntity, setIsCuttingEntity, false)
    K_SETTING_EX(ov::NotStored, bool, isBreakPointCutPunch, setIsBreakPointCutPunch, false)
    K_SETTING_EX(ov::NotStored, double, breakPointCutPathIndex, setBreakPointCutPathIndex, 0)
    K_SETTING_EX(ov::NotStored, double, breakPointCutPathRemainLength, setBreakPointCutPathRemainLength, 0)
    K_SETTING_EX(ov::NotStored, bool, isBreakPointGoJumpLine, setIsBreakPointGoJumpLine, false)

    // Drawing view interaction and recent files
    K_SETTING(bool, selectEntityDashShow, setSelectEntityDashShow, false)
    K_SETTING(bool, pressOutEntityUnChecked, setPressOutEntityUnChecked, false)
    // Newest first; kept in "recentFiles.dat", not in the section.
    K_SETTING_EX(ov::NotStored, QStringList, recentFile, setRecentFile)

public:
    // Most entries the recent-file upkeep keeps.
    static constexpr int kRecentFileLimit = 20;
    // Most bytes read from "recentFiles.dat": 20 full paths of 4096 bytes and their separators.
    static constexpr int kRecentFileBytes = kRecentFileLimit * (4096 + 1);

    explicit KUserSetting(QObject* parent = nullptr);
    static KUserSetting* ins();

    // Reads the section, then the recent-file list from its file.
    void fromJson(const QJsonObject& section) override;
    // The section; writes the recent-file list to its file as part of the call.
    QJsonObject toJson() const override;

    // "recentFiles.dat" in the data directory.
    static QString recentFilesPath();
    // Reads the recent-file list from its file; a missing file leaves the list as it is.
    // Also called before a first write of the setup file, so an existing list is kept.
    void readRecentFiles();

    // Keeps the recent-file list for a drawing about to be opened. Returns false when the
    // path names no existing file: its entries are dropped and the caller reports
    // missingFileText(). A path holding the separator "|" is not listed (the file could
    // not hold it) but still opens.
    bool noteOpenedFile(const QString& path);
    static QString missingFileText();
};

#undef K_USER_LIST
