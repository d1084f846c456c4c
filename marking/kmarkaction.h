#pragma once
// Marking-side controller of the document.

#include "base/ovproperty.h"

#include <QList>
#include <QPointF>
#include <QUndoStack>

class KMarkAction : public QUndoStack {
    Q_OBJECT
    OV_PROPERTY(int, curLayerIndex, setCurLayerIndex, 0)
    // The hatch settings the hatch dialog edits. Their values live in the work settings
    // (same names); these forward to them and repeat their change signals.
    Q_PROPERTY(
        bool hatchEnableContour READ hatchEnableContour WRITE setHatchEnableContour NOTIFY hatchEnableContourChanged)
    Q_PROPERTY(bool hatchContourFirst READ hatchContourFirst WRITE setHatchContourFirst NOTIFY hatchContourFirstChanged)
    Q_PROPERTY(QList<bool> hatchEnable READ hatchEnable WRITE setHatchEnable NOTIFY hatchEnableChanged)
    Q_PROPERTY(QList<int> hatchPenNo READ hatchPenNo WRITE setHatchPenNo NOTIFY hatchPenNoChanged)
    Q_PROPERTY(QList<int> hatchType READ hatchType WRITE setHatchType NOTIFY hatchTypeChanged)
    Q_PROPERTY(QList<double> hatchLineDistance READ hatchLineDistance WRITE setHatchLineDistance NOTIFY
                   hatchLineDistanceChanged)
    Q_PROPERTY(QList<double> hatchLineAngle READ hatchLineAngle WRITE setHatchLineAngle NOTIFY hatchLineAngleChanged)
    Q_PROPERTY(bool hatchEach READ hatchEach WRITE setHatchEach NOTIFY hatchEachChanged)
    Q_PROPERTY(bool hatchAllow READ hatchAllow WRITE setHatchAllow NOTIFY hatchAllowChanged)
    Q_PROPERTY(bool independentHatch READ independentHatch WRITE setIndependentHatch NOTIFY independentHatchChanged)
    // ---- hatch dialog ----
    // Panel number of the single selected entity (10 text, 12 barcode, ...).
    OV_PROPERTY(int, selectModel, setSelectModel, 0)
public:
    static constexpr int HatchSets = 8;

    static KMarkAction* ins();

    bool hatchEnableContour() const;
    void setHatchEnableContour(bool value);
    bool hatchContourFirst() const;
    void setHatchContourFirst(bool value);
    // The lists keep eight entries: a shorter list is filled with the default, a longer cut.
    QList<bool> hatchEnable() const;
    void setHatchEnable(const QList<bool>& value);
    QList<int> hatchPenNo() const;
    void setHatchPenNo(const QList<int>& value);
    QList<int> hatchType() const;
    void setHatchType(const QList<int>& value);
    QList<double> hatchLineDistance() const;
    void setHatchLineDistance(const QList<double>& value);
    QList<double> hatchLineAngle() const;
    void setHatchLineAngle(const QList<double>& value);
    bool hatchEach() const;
    void setHatchEach(bool value);
    bool hatchAllow() const;
    void setHatchAllow(bool value);
    bool independentHatch() const;
    void setIndependentHatch(bool value);

    // Card 1 is never connected in this build, so nothing is sent.
    void CoorDefinition();

    // Moves the drawing by the difference between the stored zero point and p; no edit of
    // the drawing is made in this build.
    Q_INVOKABLE void setAbsoluteDocked(const QPointF& p);

public slots:
    void onNotifyMessage(const QString& text);
    void onNotifyWarning(const QString& text);
    void saveSetup();
    // Asks whether to home the axes; true when homing was started.
    bool jogGoHome();
    void loadSetup();

    // ---- hatch dialog: fill sets between the working copy above and the drawing, and the
    // ring and spiral line work of outlines and circles. Each change of the drawing is one
    // undoable edit of the edit hub; entities the history holds are never changed.
    void drawHatch();
    void settingHatch();
    void settingTextHatch();
    void settingCodeHatch();
    void loadHatch();
    void eraseHatch();
    void concentric_Circles_Hatch();
    void genSpiralHatchOfCircle();
    // ---- end of the hatch dialog ----

signals:
    void hatchEnableContourChanged();
    void hatchContourFirstChanged();
    void hatchEnableChanged();
    void hatchPenNoChanged();
    void hatchTypeChanged();
    void hatchLineDistanceChanged();
    void hatchLineAngleChanged();
    void hatchEachChanged();
    void hatchAllowChanged();
    void independentHatchChanged();
    void updateList();
    // The homing dialog shows itself on the first and closes on the second.
    void openQML();
    void closeQML();

    // ---- marking-job messages (raised on the marking thread, shown on the GUI thread) ----
    // closeQML (above) also closes the job's dialog.
    void showMessageSignal(const QString& text);

private:
    KMarkAction();
};
