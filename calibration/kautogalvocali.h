#pragma once
// Automatic galvo calibration: a grid of marks (marked by the test marking, or only computed
// with skip laser) is visited point by point with the platform, the camera measures each
// mark's deviation, and the measured grid becomes a new correction set. The run is this
// thread's body; every slot runs on the GUI thread. The run reaches the point table and the
// message list only through the queued signals below. Also drives the auto-focus test.

#include "base/ovproperty.h"
#include "marking/kcalitheory.h"
#include "marking/kmarkprocess.h"

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <array>
#include <atomic>

// The camera side of the calibration; the vision folder lives above this one and installs it.
class AutoCaliVisionPort {
public:
    virtual ~AutoCaliVisionPort() = default;
    // The stage position that brings the camera over machine point `machine`.
    virtual QPointF cameraStageFor(const QPointF& machine) const = 0;
    virtual QPointF cameraOffset() const = 0;
    // Z of a sharp camera image.
    virtual double cameraHeight() const = 0;
    virtual void resetActual() = 0;
    // The recognised mark's offset (mm) from the image centre; false when nothing was found.
    virtual bool getResult(double& x, double& y) = 0;
    // Reads and logs the current platform position.
    virtual void recordCurrentPos() = 0;
};

// A property the run thread writes while QML reads it.
#define AGC_ATOMIC_PROPERTY(Type, name, setter, init)                                                                  \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)                                                  \
    OV_PROPERTY_ACCESSORS(Type, name, setter, m_##name.load(), (m_##name.exchange(value) != value),                    \
                          emit name##Changed())                                                                        \
    std::atomic<Type> m_##name{init};

class KAutoGalvoCali : public QThread, public CaliTheorySink {
    Q_OBJECT
    OV_PROPERTY(int, nArrayX, setNArrayX, 3)
    OV_PROPERTY(int, nArrayY, setNArrayY, 3)
    OV_PROPERTY(int, nRangeSize, setNRangeSize, 50)
    OV_PROPERTY(double, fMarkSize, setFMarkSize, 2)
    OV_PROPERTY(double, fMaxOffset, setFMaxOffset, 0.01)
    OV_PROPERTY(QString, strArray, setStrArray)
    OV_PROPERTY(QString, strSaveFilePath, setStrSaveFilePath)
    AGC_ATOMIC_PROPERTY(int, nCurrentRow, setNCurrentRow, 0)
    OV_PROPERTY(int, nSelectRow, setNSelectRow, 0)
    AGC_ATOMIC_PROPERTY(bool, bHighLigth, setBHighLigth, false)
    AGC_ATOMIC_PROPERTY(bool, bPaused, setBPaused, false)
    AGC_ATOMIC_PROPERTY(bool, bPausedEnable, setBPausedEnable, false)
    // The zero-based galvo head the calibration works on.
    OV_PROPERTY(int, currentGalvo, setCurrentGalvo, 0)
    // Platform position (mm) where the calibration grid was marked.
    OV_PROPERTY(double, fMarkPosX, setFMarkPosX, 0)
    OV_PROPERTY(double, fMarkPosY, setFMarkPosY, 0)
    OV_PROPERTY(int, focusCount, setFocusCount, 10)
    OV_PROPERTY(double, startFocusZ, setStartFocusZ, 0)
    OV_PROPERTY(double, endFocusZ, setEndFocusZ, 0)
    OV_PROPERTY(double, stepFocusZ, setStepFocusZ, 0)
    OV_PROPERTY(double, stepFocusX, setStepFocusX, 1)
    OV_PROPERTY(bool, isNoLaser, setIsNoLaser, false)

public:
    static KAutoGalvoCali* ins();
    ~KAutoGalvoCali() override;

    static constexpr int kMaxPoints = 10000;
    // The point table's size; a theory list beyond it is refused.
    static constexpr int kTableSize = 12500;
    static constexpr int kPausePollMs = 200;
    static constexpr int kTheoryPollMs = 200;
    // The grid marking gets this long to hand over its points.
    static constexpr qint64 kTheoryWaitMs = 10 * 60 * 1000;
    // An axis that does not report in position within this ends the wait.
    static constexpr qint64 kInPositionMs = 60000;
    static constexpr int kInPositionPollMs = 10;
    static constexpr int kFocusStopSettleMs = 500;

    struct CaliPoint {
        double fTheoryX = 0, fTheoryY = 0, fActualX = 0, fActualY = 0;
    };

    static void setVisionPort(AutoCaliVisionPort* port);
    // False while the calibration sees through no camera.
    static bool hasVisionPort();

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& obj);

    // Theory points, from the grid marking (any thread) or the skip-laser computation.
    void clearTheory() override;
    void appendTheory(const QString& point) override;
    void setTheoryReady() override;
    QStringList theoryList() const;
    bool theoryReady() const { return m_bTheoryReady; }
    // The start is waiting for the grid marking to hand over its points.
    bool waitingForTheory() const { return m_theoryTimer.isActive(); }

    // Measured positions per point of the last run.
    QList<double> actualXList() const;
    QList<double> actualYList() const;
    CaliPoint caliPoint(int k) const;
    int pointCount() const;

    // Absolute move of the first X and Y axes; with waitInPos until both report in position,
    // *pStopFlag is set (false) or kInPositionMs passed (false, logged).
    bool moveSyncXY(double xpos, double ypos, bool relPos = false, bool waitInPos = false,
                    const std::atomic<bool>* pStopFlag = nullptr);
    void getReverseXY(bool& reverseX, bool& reverseY) const;
    // "(x,y)": x and y; other shapes are logged, and a part that does not convert gives 0.
    void splitString(QString src, double& x, double& y) const;
    bool execRecognition(double& fActualX, double& fActualY, bool bAutoRecognition);
    bool execRecognition(bool bAutoRecognition);
    // The texts execRecognition(bool) collected.
    QStringList recognitionTexts() const { return m_recogPosTexts; }

    KMarkProcess caliMarkProcess;

public slots:
    void startGalvoCali();
    void stopGalvoCali();
    bool moveCameraToPoint();
    void recongPoint();
    bool produceGalvoCaliFile();
    bool applyNewGalvoCaliFile();
    void getArrayNumber();
    void isNoLaserAutoGalvo();
    void selectSaveFilePath();
    void getStartZ();
    void getEndZ();
    // False (step unchanged) for fewer than two shapes.
    bool getStepZ();
    bool execAutoFocus();
    void onClickedCaliStop();
    void onFinished();
    void moveZAxisToCCDClearPos();

signals:
    void clearTableData();
    void initTableData();
    void setTableData(int index, QString str, int role);
    void showTableData(QString No, QString theory, QString actual, QString offset);
    void setListData(int index, QString str, int role);
    void removeStrInfo(int index);
    void showStrInfo(QString strInfo, QString color, QString start = QString());
    void clearStrInfo();

protected:
    void run() override;

private:
    KAutoGalvoCali();
    // The values a run works with, taken on the GUI thread when it starts.
    struct RunSettings {
        int galvo = 0;
        double markX = 0, markY = 0, maxOffset = 0;
        int stableMs = 0, recogMs = 0;
        QStringList theory;
    };
    void pollTheory();
    void endTheoryWait(const QString& why);
    void beginRun();
    // Sleeps in slices; false when a stop came.
    bool sleepUnlessStopped(qint64 ms) const;
    // The stage position for theory point (tx, ty) of the grid marked at `mark`.
    QPointF stageForPoint(double tx, double ty, const QPointF& mark) const;
    // Table row k's actual, offset and colour from the measured position; true when beyond
    // the limit.
    bool publishActual(int k, double tx, double ty, double ax, double ay, double maxOffset);
    static bool beyond(double d, double limit);
    static QString pointText(double x, double y) { return QString::asprintf("(%.3f,%.3f)", x, y); }
    double roundedStep() const;

    mutable QMutex m_dataLock;
    QStringList m_strTheoryList;
    std::atomic<bool> m_bTheoryReady{false};
    std::atomic<bool> m_bStopCali{false};
    std::array<CaliPoint, kTableSize> m_caliPoints{};
    int m_nPointCount = 0;
    QStringList m_strNoList, m_strTheoryShowList, m_strActualList, m_strOffsetList;
    QList<double> m_fActualXList, m_fActualYList;
    QStringList m_recogPosTexts, m_recogOffsetTexts;
    RunSettings m_run;
    // Set by the start once the run's values are taken; a thread started otherwise does nothing.
    std::atomic<bool> m_armed{false};
    QTimer m_theoryTimer;
    qint64 m_theoryDeadline = 0;
};
