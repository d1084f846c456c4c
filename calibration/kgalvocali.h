#pragma once
// Galvo correction: the correction set of the selected galvo (parameters, grid and Z profiles),
// the set files in "galvo" of the data directory, the Z table, the Z tests, the corrections
// sent to the cards, the test marking and measured-result import, the placement records per
// platform and the red light.

#include "base/ovproperty.h"
#include "calibration/corgriddata.h"
#include "calibration/placement.h"
#include "entity/kentity.h"
#include "marking/kmarkprocess.h"
#include "motion/useraxiscontrolmanager.h"

#include <QJsonObject>
#include <QLineF>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QVector>

#include <array>
#include <atomic>
#include <functional>

// The shared cutting flags live above this folder and install themselves.
class CuttingFlagsPort {
public:
    virtual ~CuttingFlagsPort() = default;
    // The galvo head (0-3) chosen for the line's work.
    virtual int currentGalvo() const = 0;
};

// Square Z table, rows from the +Y edge down, columns toward +X.
using ArrayFloat = QVector<QVector<double>>;

class KGalvoCali : public QObject {
    Q_OBJECT
    OV_PROPERTY(QString, currentCaliFile, setCurrentCaliFile)
    OV_PROPERTY(QString, importTestResultFile, setImportTestResultFile)
    OV_PROPERTY(double, caliTestShapeSize, setCaliTestShapeSize, 2)
    OV_PROPERTY(double, caliTestSpeed, setCaliTestSpeed, 1000)
    OV_PROPERTY(double, caliTestFreq, setCaliTestFreq, 20)
    OV_PROPERTY(double, caliTestPower, setCaliTestPower, 30)
    OV_PROPERTY(double, caliTestJumpDelay, setCaliTestJumpDelay, 10)
    OV_PROPERTY(double, caliTestDiameter, setCaliTestDiameter, 20)
    OV_PROPERTY(double, caliTestTimes, setCaliTestTimes, 10)
    // Written by the marking thread and QML, polled by the vision threads: an atomic, so that
    // every poll reads it afresh.
    Q_PROPERTY(bool caliTestStop READ caliTestStop WRITE setCaliTestStop NOTIFY caliTestStopChanged)
    OV_PROPERTY_ACCESSORS(bool, caliTestStop, setCaliTestStop, m_caliTestStop.load(),
                          m_caliTestStop.exchange(value) != value, emit caliTestStopChanged())
    std::atomic<bool> m_caliTestStop{false};
    OV_PROPERTY(double, caliTestlaserOnDelay, setCaliTestlaserOnDelay, 10)
    OV_PROPERTY(double, caliTestlaserOffDelay, setCaliTestlaserOffDelay, 10)
    OV_PROPERTY(QString, testName, setTestName)
    OV_PROPERTY(bool, caliTestChange, setCaliTestChange, false)
    OV_PROPERTY(int, visionAlgType, setVisionAlgType, 3)
    OV_PROPERTY(double, caliSize, setCaliSize, 0)
    OV_PROPERTY(double, caliSizeResult, setCaliSizeResult, 0)
    OV_PROPERTY(int, caliScale, setCaliScale, 0)
    OV_PROPERTY(int, caliPointIndex, setCaliPointIndex, 0)
    OV_PROPERTY(int, caliTestShapeType, setCaliTestShapeType, 1)
    OV_PROPERTY(bool, testRunning, setTestRunning, false)
    OV_PROPERTY(QList<double>, realX, setRealX)
    OV_PROPERTY(QList<double>, realY, setRealY)
    OV_PROPERTY(QStringList, galvoCaliList, setGalvoCaliList)
    OV_PROPERTY(QVector<int>, z1ValueList, setZ1ValueList)
    OV_PROPERTY(QVector<int>, z2ValueList, setZ2ValueList)
    OV_PROPERTY(QVector<int>, z3ValueList, setZ3ValueList)
    OV_PROPERTY(QVector<int>, z4ValueList, setZ4ValueList)
    OV_PROPERTY(QString, currentZValueFile, setCurrentZValueFile)
    OV_PROPERTY(bool, bUseZValue, setBUseZValue, false)
    OV_PROPERTY(int, gridCount, setGridCount, 0)
    OV_PROPERTY(double, curZMaxComp, setCurZMaxComp, 10)
    OV_PROPERTY(double, zTestSpeed, setZTestSpeed, 1000)
    OV_PROPERTY(double, zTestFreq, setZTestFreq, 10)
    OV_PROPERTY(double, zTestPower, setZTestPower, 20)
    OV_PROPERTY(double, zTestRectWidth, setZTestRectWidth, 10)
    OV_PROPERTY(double, zTestFillDistance, setZTestFillDistance, 0)
    OV_PROPERTY(double, fZCompensationMin, setFZCompensationMin, 10)
    OV_PROPERTY(double, fZCompensationMax, setFZCompensationMax, -10)
    OV_PROPERTY(double, fZValueDelay, setFZValueDelay, 1)
    OV_PROPERTY(QString, galvoCaliFile, setGalvoCaliFile)
    // The side of the galvo field (mm); a value that is not finite or beyond any lens is refused.
    Q_PROPERTY(double galvoCaliRange READ galvoCaliRange WRITE setGalvoCaliRange NOTIFY galvoCaliRangeChanged)
    OV_PROPERTY_ACCESSORS(double, galvoCaliRange, setGalvoCaliRange, m_galvoCaliRange, acceptGalvoRange(value),
                          emit galvoCaliRangeChanged())
    double m_galvoCaliRange = 0;
    OV_PROPERTY(double, galvoCaliLf, setGalvoCaliLf, 0)
    OV_PROPERTY(double, galvoCaliKnx, setGalvoCaliKnx, 0)
    OV_PROPERTY(double, galvoCaliKny, setGalvoCaliKny, 0)
    OV_PROPERTY(double, galvoCaliKpx, setGalvoCaliKpx, 0)
    OV_PROPERTY(double, galvoCaliKpy, setGalvoCaliKpy, 0)
    OV_PROPERTY(double, galvoCaliDnx, setGalvoCaliDnx, 0)
    OV_PROPERTY(double, galvoCaliDny, setGalvoCaliDny, 0)
    OV_PROPERTY(double, galvoCaliDpx, setGalvoCaliDpx, 0)
    OV_PROPERTY(double, galvoCaliDpy, setGalvoCaliDpy, 0)
    OV_PROPERTY(double, galvoCaliTnx, setGalvoCaliTnx, 0)
    OV_PROPERTY(double, galvoCaliTny, setGalvoCaliTny, 0)
    OV_PROPERTY(double, galvoCaliTpx, setGalvoCaliTpx, 0)
    OV_PROPERTY(double, galvoCaliTpy, setGalvoCaliTpy, 0)
    OV_PROPERTY(int, cali2ScaleX, setCali2ScaleX, 0)
    OV_PROPERTY(int, cali2ScaleY, setCali2ScaleY, 0)
    OV_PROPERTY(bool, galvoCaliSwt, setGalvoCaliSwt, false)
    OV_PROPERTY(bool, galvoCaliRvy, setGalvoCaliRvy, false)
    OV_PROPERTY(bool, galvoCaliRvx, setGalvoCaliRvx, false)
    OV_PROPERTY(double, xOffset, setXOffset, 0)
    OV_PROPERTY(double, yOffset, setYOffset, 0)
    OV_PROPERTY(double, rotateAngle, setRotateAngle, 0)
    // Selecting a galvo loads its set, so the properties always belong to the selected galvo.
    Q_PROPERTY(int selectGalvoNumber READ selectGalvoNumber WRITE setSelectGalvoNumber NOTIFY selectGalvoNumberChanged)
    OV_PROPERTY_ACCESSORS(int, selectGalvoNumber, setSelectGalvoNumber, m_selectGalvoNumber, acceptGalvoNumber(value),
                          (loadGalvoCali(), emit selectGalvoNumberChanged()))
    int m_selectGalvoNumber = 0;
    OV_PROPERTY(bool, bRedLight, setBRedLight, false)
    OV_PROPERTY(double, testxOffset, setTestxOffset, 0)
    OV_PROPERTY(double, testyOffset, setTestyOffset, 0)
    OV_PROPERTY(double, testrotateAngle, setTestrotateAngle, 0)

public:
    static KGalvoCali* ins();
    static constexpr int kGalvoCount = 4;
    // The largest galvo field taken (mm): far beyond any lens, and its products with the
    // card's scales stay within an int.
    static constexpr double kMaxGalvoRange = 10000;

    void init();
    // Sets the stop flag that the test and calibration loops read.
    void requestStop();
    bool stopRequested() const { return m_stop; }

    // The 34 keys of a set file.
    void readParaJson(const QJsonObject& obj);
    QJsonObject writeParaJson() const;
    void resetParameters();

    // Fills the Z table of the current grid, (count + 1) squared cells. False (every cell at
    // fZCompensationMin) for a field <= 0.
    bool getZTable(ArrayFloat& fZTable) const;
    // value of a raw Z entry
    double zValue(int raw) const;

    // ---- corrections into the cards ----
    // Galvos 0 and 1 are heads 1 and 2 of card 1, galvos 2 and 3 those of card 2.
    static int cardIndexOf(int galvo) { return galvo == 2 || galvo == 3 ? 1 : 0; }
    static int headOf(int galvo) { return galvo == 1 || galvo == 3 ? 2 : 1; }
    // The correction table "MarkGalvo<n + 1>.txt" of the current grid and Z table, written
    // whole, downloaded to the galvo's card and made permanent there. False (logged with the
    // galvo and the step) for a field of 0, an empty or inconsistent grid, a galvo outside
    // 0-3, a file not written, a closed channel, a failed download or a refused "save".
    bool writeMarkGalvoFile(int galvoNo);
    bool writeMarkGalvoFile() { return writeMarkGalvoFile(m_selectGalvoNumber); }
    // Motors and coordinate system of the galvo's head; false (nothing sent) outside 0-3 and
    // when the card did not take a line.
    bool setAxisMapping(int galvo);
    // Creates missing active sets Z1-Z4, sends each to its galvo, then loads the selected
    // galvo's set.
    void loadActiveSets();
    // The channel of the galvo's card; card 1 (logged) outside 0-3.
    MccHandle currentGalvo(int selectGalvoNumber) const;
    void setCuttingFlags(CuttingFlagsPort* port) { m_cuttingFlags = port; }
    bool hasCuttingFlags() const { return m_cuttingFlags != nullptr; }

    // ---- placement records, one per galvo (0-3) and platform (1 or 2); any thread ----
    // Readers get copies; an invalid platform or galvo gives a zero record or an identity.
    void setDstPolygonInfo(int galvoNum, int plat, DstPolygonInfo polyggon);
    DstPolygonInfo getDstPolygonInfo(int galvoNum, int plat) const;
    QList<DstPolygonInfo> getDstPolyg(int plat) const;
    void setQTransform(int galvoNum, int plat, QTransform trans);
    QTransform getQTransform(int galvoNum, int plat) const;
    QList<QTransform> getQTrans(int plat) const;
    void clearDstPolyg();
    // The placement arithmetic (calibration/placement.h) with this object's algorithm.
    DstPolygonInfo calcDstPolygon(QList<QPointF> srcPnts, QList<QPointF> dstPnts) const;
    bool calcTransform(QList<QPointF> srcPnts, QList<QPointF> dstPnts, QTransform& transform) const;
    bool pntTransformToLine(QList<QPointF> srcPnts, QList<QPointF> dstPnts, QList<QLineF>& interPnts,
                            QList<QLineF>& interPnts2) const;
    bool getFourVertexes(QList<QLineF> srcLines, QList<QLineF> dstLines, QList<QPointF>& srcLines2,
                         QList<QPointF>& dstLines2) const;
    bool getInterPntsOfFourLine(QList<QPointF> srcPnts, QList<QPointF>& interPnts) const;
    bool getTransParamsOfFourLine(QList<QPointF> srcPnts, QList<QPointF> dstPnts, QTransform& transform) const;

    // Time allowed for the galvo buffer to empty in the direction test, and its poll.
    static constexpr int kDirectionWaitMs = 5000;
    static constexpr int kDirectionPollMs = 20;

    // The set folder: the data directory's "galvo".
    static QString galvoFolder();

    CorGridData m_curData;
    CorGridData m_importData;
    KMarkProcess m_markProcess;
    QList<KEntityHandle> m_testEntities;

    // The squares of the last Z test, as the marking thread marks them (set before it starts).
    QList<KEntityHandle> testEntities() const { return m_testEntities; }

public slots:
    void loadGalvoCali(int nGalvoNo);
    void loadGalvoCali() { loadGalvoCali(m_selectGalvoNumber); }
    bool saveGalvoCali();
    void addGalvoCali(QString name);
    void removeGalvoCali(QString name);
    int getCurGalvoNum() const { return m_selectGalvoNumber; }
    void loadDate();
    void openCheckFile();
    void cutRangeSetting();

    void loadZValue();
    bool onClickSaveZValue();
    void onBnClickedInitZValue();
    void modifyZCompensation();
    void testCenter();
    void testSelect(int row, int col);
    void testAll();

    // SGCP line, axis mapping and correction table of the galvo; "数据应用完成" once all went
    // through. False (logged with the galvo and the step) at the first step that failed.
    bool setGalvoCaliParameter(int nGalvoNo);
    bool setGalvoCaliParameter() { return setGalvoCaliParameter(m_selectGalvoNumber); }
    // Moves the selected head to the field centre.
    void backToCenter();

    // ---- test marking and measured results ----
    void onClickedCaliStart();
    // False, with a notice, when the head's card is not connected: nothing is started.
    bool onClickedCali2Start();
    void onClickedTestSize();
    // From a window (the GUI thread) the card lines of these two go out off it: the call
    // returns at once and cardCommandsSent tells when they are out.
    void onClickedCaliStop();
    // The calibration windows' stop lines to every card, each card on its own (a card that
    // does not answer holds only its own lines), then settleMs. From the GUI thread it returns
    // at once and sent(ok) runs once they are out; from another it returns with them out.
    static void sendStopLines(const QStringList& lines, int settleMs, const std::function<void(bool ok)>& sent);
    void onTestFinished();
    void onClickedGalvoCaliNew();
    // False (warned, nothing changed) when the measured lists do not match the import grid or
    // a grid cannot interpolate.
    bool onClickedImportTestResult();
    bool modifyZValueCorGridCount();
    void onClickedCaliReset();
    bool onClickedSaveResult(int nGalvoNo);
    void onClickedSaveResultAs();
    void onClickedModScale();
    void onClickedRedLight();
    // True when the pattern ran out of the galvo buffer in time.
    bool onBnClickGalvanometerDirectionTest();
    void testcalc();

signals:
    // The slot's name and whether every card took its lines.
    void cardCommandsSent(const QString& slot, bool ok);

private:
    KGalvoCali();
    bool acceptGalvoNumber(int value);
    bool acceptGalvoRange(double value);
    // folder + "/" + name + suffix for a name reduced to a bare file name; empty (logged) when
    // nothing usable remains.
    static QString setFile(const QString& name, const char* suffix);
    void startZTest(const QList<QList<QPointF>>& squares);

    // Starts m_markProcess on the run mode unless a test runs; true when it started.
    bool startTest(const QString& mode);
    // Loads a set's three files into the properties and the grid (the set name is bare).
    void loadSetFiles(const QString& name);
    // Writes a new set's files with the properties as they are and a 3 x 3 grid.
    void createSetFiles(const QString& bare);
    // Warned and logged refusal of an import.
    void refuseImport(const QString& text, const QString& detail);

    std::atomic<bool> m_stop{false};
    CuttingFlagsPort* m_cuttingFlags = nullptr;
    mutable QMutex m_placementLock;
    std::array<QList<QTransform>, 2> m_qTransform;
    std::array<QList<DstPolygonInfo>, 2> m_dstPolygon;
    // Damaged set files already kept as ".bad" and told, until the next good save.
    QSet<QString> m_keptBad;
};
