#pragma once
// Machine-side work values that are not kept per layer ("markWorkParamSettings" of the main
// configuration, also the base of every parameter library entry): axis speeds and pulse
// scales, cutting range and drawing zero, loading/unloading/locating positions, hatch
// defaults, PSO, array processing and process switches; and the slots that move the first
// platform to those positions.

#include "settings/ksettingsobject.h"

#include <QPointF>
#include <QStringList>

#include <atomic>

// What the platform moves need of the card table and the jog controller. settings/ lies below
// the motion layer, which implements this and installs it at start-up. Every member may be
// called from any thread (the drilling controller moves from its own).
class WorkMotionPort {
public:
    virtual ~WorkMotionPort() = default;
    // The channels of the platform's X and Y axes are open.
    virtual bool platformOpen(int plat) = 0;
    // Every connected card's axes get their manual speed from the card table.
    virtual void applyOperaterSpeed() = 0;
    // Absolute moves of the platform's X and Y axes to the point (mm); returns at once, false
    // when a line was not sent or the card did not take it.
    virtual bool moveXY(const QPointF& mm, int plat) = 0;
};

class KWorkParamSettings : public KSettingsObject {
    Q_OBJECT
    // Axes: X, Y, Z, W are axes 1-4 of card 1; Z1-Z4 axes 1-4 of card 2.
    K_SETTING(double, fVaSpeefTimeX, setFVaSpeefTimeX, 2000)
    K_SETTING(double, fVaSpeefTimeY, setFVaSpeefTimeY, 2000)
    K_SETTING(double, fVaSpeefTimeZ, setFVaSpeefTimeZ, 2000)
    K_SETTING(double, fVaSpeefTimeW, setFVaSpeefTimeW, 2000)
    K_SETTING(double, fGoHomeSpeedX, setFGoHomeSpeedX, 50)
    K_SETTING(double, fGoHomeSpeedY, setFGoHomeSpeedY, 50)
    K_SETTING(double, fGoHomeSpeedZ, setFGoHomeSpeedZ, 20)
    K_SETTING(double, fGoHomeSpeedW, setFGoHomeSpeedW, 50)
    K_SETTING(double, fGoHomeSpeedZ1, setFGoHomeSpeedZ1, 50)
    K_SETTING(double, fGoHomeSpeedZ2, setFGoHomeSpeedZ2, 50)
    K_SETTING(double, fGoHomeSpeedZ3, setFGoHomeSpeedZ3, 20)
    K_SETTING(double, fGoHomeSpeedZ4, setFGoHomeSpeedZ4, 50)
    K_SETTING(double, fGoLimitSpeedX, setFGoLimitSpeedX, 50)
    K_SETTING(double, fGoLimitSpeedY, setFGoLimitSpeedY, 50)
    K_SETTING(double, fGoLimitSpeedZ, setFGoLimitSpeedZ, 50)
    K_SETTING(double, fGoLimitSpeedW, setFGoLimitSpeedW, 50)
    K_SETTING(double, fGoLimitSpeedZ1, setFGoLimitSpeedZ1, 50)
    K_SETTING(double, fGoLimitSpeedZ2, setFGoLimitSpeedZ2, 50)
    K_SETTING(double, fGoLimitSpeedZ3, setFGoLimitSpeedZ3, 50)
    K_SETTING(double, fGoLimitSpeedZ4, setFGoLimitSpeedZ4, 50)
    K_SETTING(double, fWorkSpeedX, setFWorkSpeedX, 50)
    K_SETTING(double, fWorkSpeedY, setFWorkSpeedY, 50)
    K_SETTING(double, fWorkSpeedZ, setFWorkSpeedZ, 20)
    K_SETTING(double, fWorkSpeedW, setFWorkSpeedW, 50)
    K_SETTING(double, fWorkSpeedZ1, setFWorkSpeedZ1, 50)
    K_SETTING(double, fWorkSpeedZ2, setFWorkSpeedZ2, 50)
    K_SETTING(double, fWorkSpeedZ3, setFWorkSpeedZ3, 20)
    K_SETTING(double, fWorkSpeedZ4, setFWorkSpeedZ4, 50)
    K_SETTING(double, fOperatSpeedX, setFOperatSpeedX, 50)
    K_SETTING(double, fOperatSpeedY, setFOperatSpeedY, 50)
    K_SETTING(double, fOperatSpeedZ, setFOperatSpeedZ, 50)
    K_SETTING(double, fOperatSpeedW, setFOperatSpeedW, 50)
    K_SETTING(double, fOperatSpeedZ1, setFOperatSpeedZ1, 50)
    K_SETTING(double, fOperatSpeedZ2, setFOperatSpeedZ2, 50)
    K_SETTING(double, fOperatSpeedZ3, setFOperatSpeedZ3, 50)
    K_SETTING(double, fOperatSpeedZ4, setFOperatSpeedZ4, 50)
    K_SETTING(double, fCoordinateSubdivideX, setFCoordinateSubdivideX, 1000)
    K_SETTING(double, fCoordinateSubdivideY, setFCoordinateSubdivideY, 1000)
    K_SETTING(double, fCoordinateSubdivideZ, setFCoordinateSubdivideZ, 1000)
    K_SETTING(double, fCoordinateSubdivideW, setFCoordinateSubdivideW, 1000)
    K_SETTING(double, fCoordinateSubdivideZ1, setFCoordinateSubdivideZ1, 1000)
    K_SETTING(double, fCoordinateSubdivideZ2, setFCoordinateSubdivideZ2, 1000)
    K_SETTING(double, fCoordinateSubdivideZ3, setFCoordinateSubdivideZ3, 1000)
    K_SETTING(double, fCoordinateSubdivideZ4, setFCoordinateSubdivideZ4, 1000)
    // Drawing aids of the marking controller (rounded rectangle, selected ellipse).
    K_SETTING(double, fRadiusRectangleX, setFRadiusRectangleX, 0)
    K_SETTING(double, fRadiusRectangleY, setFRadiusRectangleY, 0)
    K_SETTING(double, fRadiusRectangleWidth, setFRadiusRectangleWidth, 10)
    K_SETTING(double, fRadiusRectangleHeight, setFRadiusRectangleHeight, 10)
    K_SETTING(double, fRadius, setFRadius, 5)
    K_SETTING(double, fMainAxisLength, setFMainAxisLength, 20)
    K_SETTING(double, fDeputyAxisLength, setFDeputyAxisLength, 10)
    // Hatch defaults. The ten from hatchEnableContour on are the values the hatch dialog edits
    // through the marking controller, which shows them under the same names.
    K_SETTING(int, nCyLineCount, setNCyLineCount, 5)
    K_SETTING(bool, bEnableCy, setBEnableCy, false)
    K_SETTING(bool, bspiralline, setBspiralline, false)
    K_SETTING(int, hatchDir, setHatchDir, 0)
    K_SETTING(bool, hatchEnableContour, setHatchEnableContour, false)
    K_SETTING(bool, hatchContourFirst, setHatchContourFirst, false)
    K_SETTING_EX(ov::PerElement, QList<bool>, hatchEnable, setHatchEnable, ov::filledList(kHatchSets, false))
    K_SETTING_EX(ov::PerElement, QList<int>, hatchPenNo, setHatchPenNo, ov::filledList(kHatchSets, 0))
    K_SETTING_EX(ov::PerElement, QList<int>, hatchType, setHatchType, ov::filledList(kHatchSets, 0))
    K_SETTING_EX(ov::PerElement, QList<double>, hatchLineDistance, setHatchLineDistance,
                 ov::filledList(kHatchSets, 1.0))
    K_SETTING_EX(ov::PerElement, QList<double>, hatchLineAngle, setHatchLineAngle, ov::filledList(kHatchSets, 0.0))
    K_SETTING(bool, hatchEach, setHatchEach, true)
    K_SETTING(bool, hatchAllow, setHatchAllow, false)
    K_SETTING(bool, independentHatch, setIndependentHatch, false)
    // Cutting range, drawing zero, positions of the first platform, array processing.
    // The cutting range starts as the device configuration's own (0-1500 x 0-3000): start-up
    // derives that one from this, and four equal edges would leave no room to work in.
    K_SETTING(double, fPlatTopRange, setFPlatTopRange, 3000)
    K_SETTING(double, fPlatBottomRange, setFPlatBottomRange, 0)
    K_SETTING(double, fPlatLeftRange, setFPlatLeftRange, 0)
    K_SETTING(double, fPlatRightRange, setFPlatRightRange, 1500)
    K_SETTING(double, fRelZeroX, setFRelZeroX, 0)
    K_SETTING(double, fRelZeroY, setFRelZeroY, 0)
    K_SETTING(double, fUpMaterialPosX, setFUpMaterialPosX, 0)
    K_SETTING(double, fUpMaterialPosY, setFUpMaterialPosY, 0)
    K_SETTING(double, fDownMaterialPosX, setFDownMaterialPosX, 0)
    K_SETTING(double, fDownMaterialPosY, setFDownMaterialPosY, 0)
    K_SETTING(double, fmarkPosX, setFmarkPosX, 0)
    K_SETTING(double, fmarkPosY, setFmarkPosY, 0)
    K_SETTING_EX(ov::NotStored, int, curPlatIndex, setCurPlatIndex, 0)
    K_SETTING(double, arrayOffsetX, setArrayOffsetX, 0)
    K_SETTING(double, arrayOffsetY, setArrayOffsetY, 0)
    K_SETTING(int, arrayXNum, setArrayXNum, 1)
    K_SETTING(int, arrayYNum, setArrayYNum, 1)
    // Process values and switches.
    K_SETTING(bool, bOpposition_X, setBOpposition_X, false)
    K_SETTING(bool, bOpposition_Y, setBOpposition_Y, false)
    K_SETTING(bool, bOpposition_Z, setBOpposition_Z, false)
    K_SETTING(bool, bOpposition_W, setBOpposition_W, false)
    K_SETTING(bool, bOpposition_Z1, setBOpposition_Z1, false)
    K_SETTING(bool, bOpposition_Z2, setBOpposition_Z2, false)
    K_SETTING(bool, bOpposition_Z3, setBOpposition_Z3, false)
    K_SETTING(bool, bOpposition_Z4, setBOpposition_Z4, false)
    K_SETTING(double, fLineWidth, setFLineWidth, 0.2)
    K_SETTING(int, nWorkModel, setNWorkModel, 1)
    K_SETTING_EX(ov::Silent, QString, strTimeSpace, setStrTimeSpace, QStringLiteral("00:00:00"))
    K_SETTING(double, fH_A, setFH_A, 0)
    K_SETTING(double, fL_A, setFL_A, 0)
    K_SETTING(double, fDelay_A, setFDelay_A, 0)
    K_SETTING(double, fH_B, setFH_B, 0)
    K_SETTING(double, fL_B, setFL_B, 0)
    K_SETTING(double, fAB_NUM, setFAB_NUM, 60)
    K_SETTING_EX(ov::Silent, QString, strCurrentFileName, setStrCurrentFileName)
    K_SETTING(bool, bUsePso, setBUsePso, false)
    // Read by the marking thread while the GUI sets it: an atomic, not a locked field.
    Q_PROPERTY(bool bPause READ bPause WRITE setBPause NOTIFY bPauseChanged)
    K_SETTING(bool, bJumpPower, setBJumpPower, false)
    K_SETTING(double, fJumpPowerRatio, setFJumpPowerRatio, 0.01)
    K_SETTING(bool, bEnablePower, setBEnablePower, false)
    K_SETTING(bool, bEnableFreq, setBEnableFreq, false)
    K_SETTING_EX(ov::NotStored, QStringList, fontTypeList, setFontTypeList, QStringList{QStringLiteral("Default")})
    K_SETTING(bool, bUseSplitBlockWorking, setBUseSplitBlockWorking, false)
    K_SETTING(bool, bUseGas, setBUseGas, true)
    K_SETTING(bool, isDoubleDrive, setIsDoubleDrive, false)
    K_SETTING(bool, bPLC, setBPLC, false)
    K_SETTING(bool, backDownMaterialPos, setBackDownMaterialPos, false)
public:
    static constexpr int kHatchSets = 8;

    static KWorkParamSettings* ins();
    KWorkParamSettings();
    ~KWorkParamSettings() override;

    bool bPause() const { return m_bPause.load(); }
    void setBPause(const bool& value);
    Q_SIGNAL void bPauseChanged();

    void fromJson(const QJsonObject& section) override;
    // A parameter library entry: the section without the document, run and sheet state
    // (strCurrentFileName, bPause, fRelZeroX, fRelZeroY).
    void fromLibraryEntry(const QJsonObject& entry);

    // The motion layer's side of the moves, not owned; it outlives every move. nullptr (the
    // start) refuses the moves.
    void setMotionPort(WorkMotionPort* port);
    bool hasMotionPort() const { return m_motion.load() != nullptr; }

    // Closes the information box myInformation showed last (the prompt service keeps it).
    void releaseInformation();

public slots:
    void init();
    void loadPara();
    void saveSuccessed();
    void saveFailed();
    void test();
    void myInformation(QString str);
    // Move the first platform; false (and a warning, nothing sent) while its X and Y
    // channels are not open.
    bool moveToUpMaterialPos();
    bool moveToDownMaterialPos();
    bool moveToMarkPos();
    void initFontTypeList();
    void initZero();

private:
    bool moveFirstPlatform(const QPointF& target, const QString& place, const QString& moving);

    std::atomic<bool> m_bPause{false};
    std::atomic<WorkMotionPort*> m_motion{nullptr};
};
