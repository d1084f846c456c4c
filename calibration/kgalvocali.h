#pragma once
// Galvo correction: the correction set of the selected galvo (parameters, grid and Z profiles),
// the set files in "galvo" of the data directory, the Z table, the Z tests, the placement
// records per platform and the red light.

#include "base/ovproperty.h"
#include "calibration/corgriddata.h"
#include "entity/kentity.h"
#include "marking/kmarkprocess.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QVector>

#include <array>
#include <atomic>

// The placement of one galvo or station on a platform.
struct DstPolygonInfo {
    double angle = 0; // degrees
    double offsetX = 0;
    double offsetY = 0;
    double sizeW = 0;
    double sizeH = 0;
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
    OV_PROPERTY(bool, caliTestStop, setCaliTestStop, false)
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
    OV_PROPERTY(double, galvoCaliRange, setGalvoCaliRange, 0)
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

    // Writes the correction table of a galvo and sends it to its card. Not built yet: the call
    // is recorded and reports failure.
    bool writeMarkGalvoFile(int galvoNo);

    // The set folder: the data directory's "galvo".
    static QString galvoFolder();

    CorGridData m_curData;
    CorGridData m_importData;
    KMarkProcess m_markProcess;
    QList<KEntityHandle> m_testEntities;
    std::array<QList<QTransform>, 2> m_qTransform;
    std::array<QList<DstPolygonInfo>, 2> m_dstPolygon;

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

    // The red light itself comes with the marking process; the call is recorded.
    void onClickedRedLight();

private:
    KGalvoCali();
    bool acceptGalvoNumber(int value);
    // folder + "/" + name + suffix for a name reduced to a bare file name; empty (logged) when
    // nothing usable remains.
    static QString setFile(const QString& name, const char* suffix);
    void startZTest(const QList<QList<QPointF>>& squares);

    std::atomic<bool> m_stop{false};
    // Damaged set files already kept as ".bad" and told, until the next good save.
    QSet<QString> m_keptBad;
};
