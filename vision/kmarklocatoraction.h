#pragma once
// Mark locator: the marks picked in the drawing, the camera moves between them, their
// recognition and the placement of the work for a platform and head.
//
// The mark table, the deviation and the point lists are written from the GUI thread and from
// capture threads; one lock guards them and readers get copies.

#include "base/ovproperty.h"
#include "marking/kmarkprocess.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <mutex>
#include <vector>

class QSettings;

// A mark's theory position in drawing millimetres.
struct MarkPoint {
    double x = 0;
    double y = 0;
    bool operator==(const MarkPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const MarkPoint& o) const { return !(*this == o); }
};
Q_DECLARE_METATYPE(MarkPoint)

// The PLC request handler's recognition stop; the handler lives above this floor and installs
// itself.
class RecognitionStopPort {
public:
    virtual ~RecognitionStopPort() = default;
    // Sets the stop the capture procedures read, under the handler's lock.
    virtual void setRecogStop(bool stop) = 0;
};

class KMarkLocatorAction : public QObject {
    Q_OBJECT
    OV_PROPERTY(int, nCurrentRow, setNCurrentRow, 0)
    OV_PROPERTY(int, nSelectRow, setNSelectRow, 0)
    Q_PROPERTY(QList<MarkPoint> CoorVec READ CoorVec NOTIFY CoorVecChanged)
    OV_PROPERTY(bool, isAdd, setIsAdd, false)
    Q_PROPERTY(QStringList templateList READ templateList WRITE setTemplateList NOTIFY templateListChanged)
    OV_PROPERTY(bool, fourPoint, setFourPoint, false)
    OV_PROPERTY(bool, visionRunning, setVisionRunning, false)
    OV_PROPERTY(bool, visionStop, setVisionStop, false)
    OV_PROPERTY(QString, testName, setTestName, QStringLiteral("自动定位"))
    Q_PROPERTY(QPointF optOffset READ optOffset WRITE setOptOffset NOTIFY optOffsetChanged)
public:
    static KMarkLocatorAction* ins();
    static constexpr int kMaxMarks = 10000;
    static constexpr int kListMarks = 9;
    // theory x, y and measured x, y
    using MatrixRow = std::array<double, 4>;

    QList<MarkPoint> CoorVec() const;
    QStringList templateList() const;
    void setTemplateList(const QStringList& list);
    QPointF optOffset() const;
    void setOptOffset(const QPointF& p);
    QPointF holeDeviation() const;
    MatrixRow matrixRow(int index) const;
    // theoryPnts, srcPnts, fourTheoryPnts, fourActualPnts
    std::array<QList<QPointF>, 4> pointLists() const;

    // The marks read from a document's side file: they replace the list (with its change
    // signal when it differs) and are not measured yet.
    void setCoorVec(const QList<MarkPoint>& marks);
    // Mark record i (0 to kMaxMarks - 1): theory and measured position.
    void setMarkRecord(int i, const QPointF& theory, const QPointF& measured);

    // The document's side file: marks from "/MarkLocator/MarkLocato%d", and back.
    void readSideFile(const QSettings& file);
    void writeSideFile(QSettings& file) const;

    // Installed by the PLC request handler; nullptr removes it.
    static void setRecognitionStopPort(RecognitionStopPort* port);
    // The editing view's repaint, installed by the view.
    static void setRepaintHook(std::function<void()> hook);
    static bool hasRecognitionStopPort();
    static bool hasRepaintHook();

    KMarkProcess& markProcess() { return m_markProcess; }

public slots:
    void addMarkPoint();
    void moveToFirstPoint();
    void moveToLastPoint();
    void moveToNextPoint();
    void moveToPrevPoint();
    void recongMark();
    void resetMarkPoint();
    void autoPosion();
    void stopAutoPosion();
    void applyResult(int plat, int galvoNum);
    void openFileReset();
    bool execRecognition(bool bAutoRecognition);
    bool execRecognition2(int select, double& x, double& y, int num, int plat);
    // Any thread: the preview's repaint is posted to the GUI thread.
    void setCamerParm(int index);
    void setFormwork(int index, const QString& str);
    void addTemplate(int index, const QString& name);
    void showTemplate();
    bool getVisionType_Line();
    void getCCDOffset(double& offsetX, double& offsetY);
    int getMarkCount() const;
    bool haveMark() const;
    bool CheckDataList();

signals:
    void CoorVecChanged();
    void templateListChanged();
    void optOffsetChanged();
    void setTableData(int index, const QString& str, int nRole);

private:
    KMarkLocatorAction();
    void repaint();
    void moveCameraTo(int index);
    bool marksMeasured(int count) const;

    mutable std::recursive_mutex m_lock;
    QList<MarkPoint> m_coorVec;
    QStringList m_templateList;
    QPointF m_optOffset;
    QPointF m_holeDeviation;
    std::vector<MatrixRow> m_matrix;
    QList<QPointF> m_theoryPnts, m_srcPnts, m_fourTheoryPnts, m_fourActualPnts;
    // Which of the point lists' marks were measured since the marks were last set.
    std::array<bool, kListMarks> m_measured{};
    KMarkProcess m_markProcess;
};
