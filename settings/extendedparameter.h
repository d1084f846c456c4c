/*
 * Declares one settings object: a long row of K_SETTING values and a few methods that combine
 * them. Outside code uses the reader and setter of a value, while the methods work on the m_ field
 * behind it with with() and edit(). Two locks divide the work: settingsLock() covers groups of
 * settings, and m_sourceMutex covers the template name function alone. That function has to be
 * installed before a template name can be found. Platform and station numbers count from 1 in some
 * calls and from 0 in others, so check each method before passing an index on.
 */
#pragma once
// Machine and station points of the two platforms, the multi-step drilling process of every
// layer, head and step, and the camera and station offsets. Drilling, marking and vision
// read it during a job: take snapshot() at job start or read through the accessors, which
// hold the object's lock.
//
// Shapes: [64] per layer, [64][5] per layer and step (or head), [64][4][5] layer, head,
// step ([64][5][5] for pulseWidth), [20] per vision template, [2] per platform.

#include "settings/ksettingsobject.h"
#include "settings/layers.h"

#include <functional>

// Each K_SETTING line gives the type, the reader, the setter and the default; the _EX forms put a
// trait such as ov::Silent in front. The methods reach the value called speed as m_speed. A list
// default also sets the shape: for speed it is one entry per layer, each with 4 lists of 5 values
// of 800. appSetAllGalvoParamter() relies on these sizes with fixed limits, so a change of shape
// here needs a change there.
class ExtendedParameter : public KSettingsObject {
    Q_OBJECT
    K_SETTING(double, x1StartPoint, setX1StartPoint, 0)
    K_SETTING(double, x2StartPoint, setX2StartPoint, 0)
    K_SETTING(double, y1StartPoint, setY1StartPoint, 0)
    K_SETTING(double, x3StartPoint, setX3StartPoint, 0)
    K_SETTING(double, x4StartPoint, setX4StartPoint, 0)
    K_SETTING(double, y2StartPoint, setY2StartPoint, 0)
    K_SETTING(double, z1OriginalPoint, setZ1OriginalPoint, 0)
    K_SETTING(double, z2OriginalPoint, setZ2OriginalPoint, 0)
    K_SETTING(double, z3OriginalPoint, setZ3OriginalPoint, 0)
    K_SETTING(double, z4OriginalPoint, setZ4OriginalPoint, 0)
    K_SETTING(double, z5OriginalPoint, setZ5OriginalPoint, 0)
    K_SETTING(double, z6OriginalPoint, setZ6OriginalPoint, 0)
    K_SETTING(double, z7OriginalPoint, setZ7OriginalPoint, 0)
    K_SETTING(double, z8OriginalPoint, setZ8OriginalPoint, 0)
    K_SETTING(double, x1FeedingPoint, setX1FeedingPoint, 0)
    K_SETTING(double, x2FeedingPoint, setX2FeedingPoint, 0)
    K_SETTING(double, y1FeedingPoint, setY1FeedingPoint, 0)
    K_SETTING(double, y2FeedingPoint, setY2FeedingPoint, 0)
    K_SETTING(double, x1BlankingPoint, setX1BlankingPoint, 0)
    K_SETTING(double, x2BlankingPoint, setX2BlankingPoint, 0)
    K_SETTING(double, y1BlankingPoint, setY1BlankingPoint, 0)
    K_SETTING(double, y2BlankingPoint, setY2BlankingPoint, 0)
    K_SETTING(double, x1WastePoint, setX1WastePoint, 0)
    K_SETTING(double, x2WastePoint, setX2WastePoint, 0)
    K_SETTING(double, y1WastePoint, setY1WastePoint, 0)
    K_SETTING(double, y2WastePoint, setY2WastePoint, 0)
    K_SETTING(double, x3WastePoint, setX3WastePoint, 0)
    K_SETTING(double, x4WastePoint, setX4WastePoint, 0)
    K_SETTING(double, y3WastePoint, setY3WastePoint, 0)
    K_SETTING(double, y4WastePoint, setY4WastePoint, 0)
    K_SETTING(double, x1WastePoint_2, setX1WastePoint_2, 0)
    K_SETTING(double, x2WastePoint_2, setX2WastePoint_2, 0)
    K_SETTING(double, y1WastePoint_2, setY1WastePoint_2, 0)
    K_SETTING(double, y2WastePoint_2, setY2WastePoint_2, 0)
    K_SETTING(double, x3WastePoint_2, setX3WastePoint_2, 0)
    K_SETTING(double, x4WastePoint_2, setX4WastePoint_2, 0)
    K_SETTING(double, y3WastePoint_2, setY3WastePoint_2, 0)
    K_SETTING(double, y4WastePoint_2, setY4WastePoint_2, 0)
    K_SETTING(double, x1NGPoint_1, setX1NGPoint_1, 0)
    K_SETTING(double, y1NGPoint_1, setY1NGPoint_1, 0)
    K_SETTING(double, x2NGPoint_1, setX2NGPoint_1, 0)
    K_SETTING(double, y2NGPoint_1, setY2NGPoint_1, 0)
    K_SETTING(double, x3NGPoint_1, setX3NGPoint_1, 0)
    K_SETTING(double, y3NGPoint_1, setY3NGPoint_1, 0)
    K_SETTING(double, x4NGPoint_1, setX4NGPoint_1, 0)
    K_SETTING(double, y4NGPoint_1, setY4NGPoint_1, 0)
    K_SETTING(double, x1NGPoint_2, setX1NGPoint_2, 0)
    K_SETTING(double, y1NGPoint_2, setY1NGPoint_2, 0)
    K_SETTING(double, x2NGPoint_2, setX2NGPoint_2, 0)
    K_SETTING(double, y2NGPoint_2, setY2NGPoint_2, 0)
    K_SETTING(double, x3NGPoint_2, setX3NGPoint_2, 0)
    K_SETTING(double, y3NGPoint_2, setY3NGPoint_2, 0)
    K_SETTING(double, x4NGPoint_2, setX4NGPoint_2, 0)
    K_SETTING(double, y4NGPoint_2, setY4NGPoint_2, 0)
    K_SETTING(double, NGPointX, setNGPointX, 0)
    K_SETTING(double, NGPointY, setNGPointY, 0)
    K_SETTING(double, cleanSpeed, setCleanSpeed, 1000)
    K_SETTING(int, cleans, setCleans, 1)
    K_SETTING(double, startCleanY, setStartCleanY, 0)
    K_SETTING(double, endCleanY, setEndCleanY, 0)
    K_SETTING(double, startCleanY_2, setStartCleanY_2, 0)
    K_SETTING(double, endCleanY_2, setEndCleanY_2, 0)
    K_SETTING(double, breakPoint1, setBreakPoint1, 0)
    K_SETTING(double, breakPoint2, setBreakPoint2, 0)
    K_SETTING(double, breakPoint1_2, setBreakPoint1_2, 0)
    K_SETTING(double, breakPoint2_2, setBreakPoint2_2, 0)
    K_SETTING(double, seekErrPlaceY1, setSeekErrPlaceY1, 0)
    K_SETTING(double, seekErrPlaceY2, setSeekErrPlaceY2, 0)
    K_SETTING_EX(ov::PerElement, QList<int>, processIndex, setProcessIndex, ov::filledList(ov::kLayerCount, 0))
    K_SETTING_NESTED_EX(ov::Silent, QList<QList<QList<double>>>, speed, setSpeed,
                        ov::filledList(ov::kLayerCount, ov::filledList(4, ov::filledList(5, 800.0))))
    K_SETTING_NESTED_EX(ov::Silent, QList<QList<QList<double>>>, freq, setFreq,
                        ov::filledList(ov::kLayerCount, ov::filledList(4, ov::filledList(5, 20.0))))
    K_SETTING_NESTED_EX(ov::Silent, QList<QList<QList<double>>>, power, setPower,
                        ov::filledList(ov::kLayerCount, ov::filledList(4, ov::filledList(5, 20.0))))
    K_SETTING_NESTED_EX(ov::PerElement, QList<QList<bool>>, outline, setOutline,
                        ov::filledList(ov::kLayerCount, ov::filledList(5, true)))
    K_SETTING_NESTED_EX(ov::PerElement, QList<QList<bool>>, fill, setFill,
                        ov::filledList(ov::kLayerCount, ov::filledList(5, false)))
    K_SETTING_NESTED_EX(ov::PerElement, QList<QList<bool>>, priorityfill, setPriorityfill,
                        ov::filledList(ov::kLayerCount, ov::filledList(5, true)))
    K_SETTING_NESTED_EX(ov::PerElement, QList<QList<int>>, marks, setMarks,
                        ov::filledList(ov::kLayerCount, ov::filledList(5, 1)))
    K_SETTING_NESTED_EX(ov::PerElement, QList<QList<double>>, markTime, setMarkTime,
                        ov::filledList(ov::kLayerCount, ov::filledList(5, 0.1)))
    K_SETTING_NESTED_EX(ov::Silent, QList<QList<QList<double>>>, pulseWidth, setPulseWidth,
                        ov::filledList(ov::kLayerCount, ov::filledList(5, ov::filledList(5, 20.0))))
    K_SETTING_NESTED_EX(ov::PerElement, QList<QList<bool>>, useZAxisMark, setUseZAxisMark,
                        ov::filledList(ov::kLayerCount, ov::filledList(5, true)))
    K_SETTING(bool, useZAxisMark2, setUseZAxisMark2, false)
    K_SETTING(int, marks2, setMarks2, 1)
    K_SETTING_NESTED_EX(ov::PerElement, QList<QList<bool>>, returnPointStrat, setReturnPointStrat,
                        ov::filledList(ov::kLayerCount, ov::filledList(5, false)))
    K_SETTING_NESTED_EX(ov::Silent, QList<QList<QList<double>>>, stratHeight, setStratHeight,
                        ov::filledList(ov::kLayerCount, ov::filledList(4, ov::filledList(5, 5.0))))
    K_SETTING_NESTED_EX(ov::Silent, QList<QList<QList<double>>>, endHeight, setEndHeight,
                        ov::filledList(ov::kLayerCount, ov::filledList(4, ov::filledList(5, 7.0))))
    K_SETTING_NESTED_EX(ov::Silent, QList<QList<QList<double>>>, zAxisSpeed, setZAxisSpeed,
                        ov::filledList(ov::kLayerCount, ov::filledList(4, ov::filledList(5, 0.5))))
    K_SETTING_NESTED_EX(ov::PerElement, QList<QList<int>>, stratCircles, setStratCircles,
                        ov::filledList(ov::kLayerCount, ov::filledList(5, 0)))
    K_SETTING_NESTED_EX(ov::PerElement, QList<QList<int>>, endCircles, setEndCircles,
                        ov::filledList(ov::kLayerCount, ov::filledList(5, 0)))
    K_SETTING_NESTED_EX(ov::PerElement, QList<QList<bool>>, feed, setFeed,
                        ov::filledList(ov::kLayerCount, ov::filledList(5, false)))
    K_SETTING_NESTED_EX(ov::PerElement, QList<QList<double>>, feedDistance, setFeedDistance,
                        ov::filledList(ov::kLayerCount, ov::filledList(5, 1.0)))
    K_SETTING_NESTED_EX(ov::Silent, QList<QList<QList<double>>>, testNum, setTestNum,
                        ov::filledList(ov::kLayerCount, ov::filledList(4, QList<double>({1.0, 2.0, 3.0, 4.0, 5.0}))))
    K_SETTING(int, cncLaserOnNum, setCncLaserOnNum, 5000)
    K_SETTING(bool, zStepMode, setZStepMode, false)
    K_SETTING(double, cameraStableTime, setCameraStableTime, 300)
    K_SETTING(double, powerLight, setPowerLight, 0)
    K_SETTING(double, recogTime, setRecogTime, 500)
    K_SETTING(double, fOffsetX, setFOffsetX, 0)
    K_SETTING(double, fOffsetY, setFOffsetY, 0)
    K_SETTING(double, fOffsetX1, setFOffsetX1, 0)
    K_SETTING(double, fOffsetY1, setFOffsetY1, 0)
    K_SETTING(double, fOffsetX2, setFOffsetX2, 0)
    K_SETTING(double, fOffsetY2, setFOffsetY2, 0)
    K_SETTING(double, fOffsetX3, setFOffsetX3, 0)
    K_SETTING(double, fOffsetY3, setFOffsetY3, 0)
    K_SETTING(double, fOffsetX4, setFOffsetX4, 0)
    K_SETTING(double, fOffsetY4, setFOffsetY4, 0)
    K_SETTING_NESTED_EX(ov::NotStored, QList<QList<double>>, fWork1_OffsetX_Eight, setFWork1_OffsetX_Eight,
                        ov::filledList(4, ov::filledList(9, 0.0)))
    K_SETTING_NESTED_EX(ov::NotStored, QList<QList<double>>, fWork1_OffsetY_Eight, setFWork1_OffsetY_Eight,
                        ov::filledList(4, ov::filledList(9, 0.0)))
    K_SETTING_EX(ov::NotStored, QList<double>, fWork1_OffsetX_Throry, setFWork1_OffsetX_Throry, ov::filledList(9, 0.0))
    K_SETTING_EX(ov::NotStored, QList<double>, fWork1_OffsetY_Throry, setFWork1_OffsetY_Throry, ov::filledList(9, 0.0))
    K_SETTING_NESTED_EX(ov::NotStored, QList<QList<double>>, fWork1_OffsetX_Cut, setFWork1_OffsetX_Cut,
                        ov::filledList(4, ov::filledList(9, 0.0)))
    K_SETTING_NESTED_EX(ov::NotStored, QList<QList<double>>, fWork1_OffsetY_Cut, setFWork1_OffsetY_Cut,
                        ov::filledList(4, ov::filledList(9, 0.0)))
    K_SETTING_NESTED_EX(ov::NotStored, QList<QList<double>>, fWork2_OffsetX_Eight, setFWork2_OffsetX_Eight,
                        ov::filledList(4, ov::filledList(9, 0.0)))
    K_SETTING_NESTED_EX(ov::NotStored, QList<QList<double>>, fWork2_OffsetY_Eight, setFWork2_OffsetY_Eight,
                        ov::filledList(4, ov::filledList(9, 0.0)))
    K_SETTING(double, fOffsetX5, setFOffsetX5, 0)
    K_SETTING(double, fOffsetY5, setFOffsetY5, 0)
    K_SETTING(double, fOffsetX6, setFOffsetX6, 0)
    K_SETTING(double, fOffsetY6, setFOffsetY6, 0)
    K_SETTING(double, fOffsetX7, setFOffsetX7, 0)
    K_SETTING(double, fOffsetY7, setFOffsetY7, 0)
    K_SETTING(double, fOffsetX8, setFOffsetX8, 0)
    K_SETTING(double, fOffsetY8, setFOffsetY8, 0)
    K_SETTING_EX(ov::NotStored, int, currentPlatform, setCurrentPlatform, 0)
    K_SETTING_EX(ov::NotStored, int, curAxisY, setCurAxisY, 0)
    K_SETTING_EX(ov::NotStored, int, curAxisX, setCurAxisX, 0)
    K_SETTING(double, fGalvoOffsetX1, setFGalvoOffsetX1, 0)
    K_SETTING(double, fGalvoOffsetY1, setFGalvoOffsetY1, 0)
    K_SETTING(double, fGalvoOffsetX2, setFGalvoOffsetX2, 0)
    K_SETTING(double, fGalvoOffsetY2, setFGalvoOffsetY2, 0)
    K_SETTING(double, fGalvoOffsetX3, setFGalvoOffsetX3, 0)
    K_SETTING(double, fGalvoOffsetY3, setFGalvoOffsetY3, 0)
    K_SETTING(double, fGalvoOffsetX4, setFGalvoOffsetX4, 0)
    K_SETTING(double, fGalvoOffsetY4, setFGalvoOffsetY4, 0)
    K_SETTING_EX(ov::PerElement, QList<double>, tolerance, setTolerance, ov::filledList(20, 0.0))
    K_SETTING_EX(ov::PerElement, QList<double>, exposure, setExposure, ov::filledList(20, 0.0))
    K_SETTING_EX(ov::PerElement, QList<double>, gamma, setGamma, ov::filledList(20, 0.0))
    K_SETTING_EX(ov::PerElement, QList<double>, rangW, setRangW, ov::filledList(20, 0.0))
    K_SETTING_EX(ov::PerElement, QList<double>, rangH, setRangH, ov::filledList(20, 0.0))
    K_SETTING_EX(ov::PerElement, QList<double>, powerlight, setPowerlight, ov::filledList(20, 0.0))
    K_SETTING_EX(ov::NotStored, QList<double>, minLen, setMinLen, ov::filledList(20, 2.0))
    K_SETTING_EX(ov::NotStored, QList<double>, maxLineSpacing, setMaxLineSpacing, ov::filledList(20, 20.0))
    K_SETTING_EX(ov::PerElement, QList<double>, platZeroX, setPlatZeroX, ov::filledList(2, 0.0))
    K_SETTING_EX(ov::PerElement, QList<double>, platZeroY, setPlatZeroY, ov::filledList(2, 0.0))
    K_SETTING(bool, usePLCSignal, setUsePLCSignal, false)
    K_SETTING(bool, bUseGass, setBUseGass, false)
    K_SETTING(bool, bUseSeek, setBUseSeek, false)
public:
    // Built on the first call and destroyed at program exit, so callers must not delete it. An
    // instance made directly has its own values and its own template name source, and changes to
    // it do not show up here.
    static ExtendedParameter* ins();
    // The program uses ins(); tests build fresh instances.
    ExtendedParameter();

    // The mark-point deviation tables [head 0-3][point 0-7], filled by the marking process.
    enum DeviationTable { DeviationX1, DeviationY1, DeviationX2, DeviationY2 };
    // Returned by value, so changing the result leaves the field as it was; setMarkDeviation() is
    // the way to write a cell. The outer index is the head and the inner one the point:
    // at(2).at(5) is point 5 of head 2. Keep one returned copy when several cells must belong
    // together, since a second call may see newer values.
    QList<QList<double>> markDeviationX1() const { return m_markDeviationX1.get(); }
    // Fetched separately from the X1 table, so the two copies may come from different moments if
    // another thread writes in between.
    QList<QList<double>> markDeviationY1() const { return m_markDeviationY1.get(); }
    // Same 4 by 8 shape as the X1 table but a field of its own: a write with DeviationX1 does not
    // change it.
    QList<QList<double>> markDeviationX2() const { return m_markDeviationX2.get(); }
    // A further table would need an enum value, a case in deviationField(), a field and a reader
    // like this one.
    QList<QList<double>> markDeviationY2() const { return m_markDeviationY2.get(); }
    // Gives 0.0 for an index outside the table, which looks the same as a cell that still holds
    // its default. With 4 heads, markDeviation(DeviationX1, 4, 0) is such a case, as the last head
    // is 3.
    double markDeviation(DeviationTable t, int head, int point) const;
    // Out-of-range indexes change nothing.
    void setMarkDeviation(DeviationTable t, int head, int point, double value);

    // Where getVisionModelIndex finds the template names: the vision side installs a
    // function that copies them under its own lock.
    void setTemplateNameSource(std::function<QStringList()> source);
    // True while a callable function is installed, even if that function would return no names.
    // Installing an empty function makes it false again.
    bool hasTemplateNameSource() const;

    // The index of template `name`; 0 and *found = false when it is not listed.
    int getVisionModelIndex(const QString& name, bool* found);

public slots:
    // Hands restoreDefaults() a choice for each field: keep it, reset it quietly or reset it with
    // a notification. Code that shows a list cannot count on being notified after this call.
    void init();
    // Copies the process values of head galvoNum to heads 0 to 3 of the same layer. count is a
    // step index from 0 to 4, not a quantity, and processIndex is ignored. With layer 2, step 1
    // and head 3, speed[2][3][1] is written to speed[2][0][1] up to speed[2][3][1].
    // returnPointStrat has no step index, so its flag is copied whichever step is given. An index
    // out of range changes nothing.
    void appSetAllGalvoParamter(int layerIndex, int processIndex, int count, int galvoNum);
    // Returns 0 both for the first template and for a name that is not listed; use the overload
    // with found where the two must be told apart.
    int getVisionModelIndex(const QString& name);
    // Logs num and returns it unchanged; no setting is involved.
    int getInfo(int num);
    // Writes the offset of station workNum, 1 to 4, on platform plat, 1 or 2. If either number is
    // out of range the two references keep what the caller put in them, so give them a value
    // first. Platform 1 reads fOffsetX1 to fOffsetX4 and platform 2 reads fOffsetX5 to fOffsetX8,
    // with the Y values alike; fOffsetX and fOffsetY without a number take no part.
    void getWorkNumfOffset(int plat, int workNum, double& offsetX, double& offsetY);
    // Counts from 1, as getWorkNumfOffset() expects, while currentPlatform, getZeroXY() and
    // setZeroXY() count from 0. The default of 0 therefore gives 1. There is no range check: a
    // currentPlatform of 2 gives 3, which getWorkNumfOffset() ignores.
    int getCurPlatNum();
    // Returns nothing: the stored zero of platform 0 or 1 is passed to setFRelZeroX() and
    // setFRelZeroY() of KWorkParamSettings. Another index leaves that object alone.
    void getZeroXY(int curPlatIndex);
    // Stores the zero of platform 0 or 1 in platZeroX and platZeroY only. To make it the zero held
    // by KWorkParamSettings, call getZeroXY() with the same index afterwards.
    void setZeroXY(int curPlatIndex, double curX, double curY);

private:
    // Both markDeviation() and setMarkDeviation() choose their table here, so they agree on which
    // field a DeviationTable value means. The pointer is to a member: it is never null and is
    // valid as long as the object.
    ov::Field<QList<QList<double>>>* deviationField(DeviationTable t);
    // For markDeviation(), which is const; the caller gets a field it can read but not edit.
    const ov::Field<QList<QList<double>>>* deviationField(DeviationTable t) const;

    // Starts as 4 lists of 8 zeros. The field takes this, which works in a member initialiser
    // because the KSettingsObject base is already built by then. Its name is not among those
    // init() keeps, so init() sets the table back to zeros.
    ov::Field<QList<QList<double>>> m_markDeviationX1{this, "markDeviationX1", ov::NotStored,
                                                      ov::filledList(4, ov::filledList(8, 0.0))};
    // The inner size of 8 matches the X1 table, so one head and point pair is valid in both.
    ov::Field<QList<QList<double>>> m_markDeviationY1{this, "markDeviationY1", ov::NotStored,
                                                      ov::filledList(4, ov::filledList(8, 0.0))};
    // The string is the field's own name and must differ from that of the other tables, as name()
    // is how init() tells fields apart.
    ov::Field<QList<QList<double>>> m_markDeviationX2{this, "markDeviationX2", ov::NotStored,
                                                      ov::filledList(4, ov::filledList(8, 0.0))};
    // Like the other three tables it is marked ov::NotStored, so keep the trait the same if one of
    // them changes.
    ov::Field<QList<QList<double>>> m_markDeviationY2{this, "markDeviationY2", ov::NotStored,
                                                      ov::filledList(4, ov::filledList(8, 0.0))};

    // Guards m_templateNames and no setting. It is mutable so that the const
    // hasTemplateNameSource() can lock it, and it is held while the function is copied, replaced
    // or tested, not while it runs.
    mutable std::mutex m_sourceMutex;
    // Empty until a source is installed, and every name then counts as not found. It is called
    // anew for each lookup, on the thread that asks, so a changed list of templates is seen
    // without installing it again.
    std::function<QStringList()> m_templateNames;
};
