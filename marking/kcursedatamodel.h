#pragma once
// The curve on show in the curve editor: its control points as a list model, the display
// settings that go with them and the conversions between the unit square and what the user
// reads and types. Every accepted edit goes back into the curve tables at once.

#include "base/ovproperty.h"
#include "entity/abstractcursefunc.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointF>
#include <QPolygonF>

#include <functional>

class KCurseDataModel : public QAbstractListModel {
    Q_OBJECT
    OV_PROPERTY(int, currentIndex, setCurrentIndex, 1)
    OV_PROPERTY(double, maxXValue, setMaxXValue, 20.0)
    OV_PROPERTY(double, maxYValue, setMaxYValue, 20.0)
    OV_PROPERTY(bool, isAbsShow, setIsAbsShow, true)
    OV_PROPERTY(int, showType, setShowType, 2)
    OV_PROPERTY(QString, xUnitString, setXUnitString, QStringLiteral("Speed(mm/s)"))
    OV_PROPERTY(QString, yUnitString, setYUnitString, QStringLiteral("Frequency(Hz)"))
    OV_PROPERTY(int, maxPointCount, setMaxPointCount, 256)
    OV_PROPERTY(int, curseType, setCurseType, 0)
    OV_PROPERTY(int, currentCount, setCurrentCount, 0)
public:
    enum Roles { XRole = Qt::UserRole + 1, YRole };

    static KCurseDataModel* ins();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Plain edits for program use: order and spacing are not checked.
    Q_INVOKABLE void append(double x, double y);
    Q_INVOKABLE void setAt(int index, double x, double y);
    Q_INVOKABLE void remove(int index);
    Q_INVOKABLE void insert(int index, double x, double y);
    Q_INVOKABLE void clear();
    // The curve as drawn at x; -1 outside the first and last point's x.
    Q_INVOKABLE double getCurseY(double x);
    // Into / from the curve tables: the layer and kind on show, or the given ones.
    Q_INVOKABLE void upload();
    Q_INVOKABLE void download();
    Q_INVOKABLE void upload(int layerIndex, bool freqOrPower);
    Q_INVOKABLE void download(int layerIndex, bool freqOrPower);
    // The editor's operations: the rules of the dialog, and only for the administrator.
    Q_INVOKABLE bool actSetAt(int index, double x, double y);
    Q_INVOKABLE void actBtnAdd();
    Q_INVOKABLE void actTouchAdd(double x);
    Q_INVOKABLE void actDelete();
    Q_INVOKABLE void actClear();
    Q_INVOKABLE QString getXValueString(double x, bool showUnit = true) const;
    Q_INVOKABLE QString getYValueString(double y, bool showUnit = true) const;
    Q_INVOKABLE double setXValueString(const QString& x) const;
    Q_INVOKABLE double setYValueString(const QString& y) const;
    Q_INVOKABLE void curseModel() {}
    Q_INVOKABLE bool isPtInControlPts(QPointF pt, double tol, int& index) const;

    bool init();
    void deInit();
    // The curve on show in the unit square, for the large curve view.
    QPolygonF curvePolygon() const;
    const QList<QPointF>& points() const { return m_points; }

    // Whether the editing operations are allowed now (the administrator's role); without a
    // gate nothing may be edited.
    void setEditGate(std::function<bool()> gate);
    bool hasEditGate() const { return bool(m_editGate); }

private:
    KCurseDataModel();
    void refit();
    void refreshAll();
    void refreshUnits();
    void refreshScale();
    void repaintView();
    void warn(const QString& text);
    bool editAllowed(const char* what) const;

    QList<QPointF> m_points;
    KCurveFuncPtr m_func;
    std::function<bool()> m_editGate;
    bool m_inited = false;
};
