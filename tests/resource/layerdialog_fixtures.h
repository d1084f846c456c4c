#pragma once
// Stand-ins for the neighbours the layer parameter dialogs call: the marking controller, the
// 2-D flying-cut parameters, the curve model and the motion manager. Calls go to one log.

#include <QObject>
#include <QStringList>
#include <QVariantList>

class TCallLog : public QObject {
    Q_OBJECT
public:
    QStringList calls;
};

class TMarkAction : public QObject {
    Q_OBJECT
    Q_PROPERTY(int curLayerIndex MEMBER curLayerIndex NOTIFY curLayerIndexChanged)
public:
    explicit TMarkAction(TCallLog* log) : m_log(log) {}
    Q_INVOKABLE void saveSetup() { m_log->calls << QStringLiteral("saveSetup"); }
    int curLayerIndex = 0;
signals:
    void curLayerIndexChanged();

private:
    TCallLog* m_log;
};

class TFly2DCutPara : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool readyDataBtnCtrl MEMBER readyDataBtnCtrl NOTIFY readyDataBtnCtrlChanged)
public:
    explicit TFly2DCutPara(TCallLog* log) : m_log(log) {}
    Q_INVOKABLE void getData() { m_log->calls << QStringLiteral("getData"); }
    Q_INVOKABLE void readyData() { m_log->calls << QStringLiteral("readyData"); }
    bool readyDataBtnCtrl = false;
signals:
    void readyDataBtnCtrlChanged();

private:
    TCallLog* m_log;
};

class TCurseModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double maxXValue MEMBER maxXValue NOTIFY maxXValueChanged)
public:
    double maxXValue = 0;
signals:
    void maxXValueChanged();
};

class TMotionManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList axisPos MEMBER axisPos NOTIFY axisPosChanged)
public:
    QVariantList axisPos{0.0, 0.0, 0.0, 0.0};
signals:
    void axisPosChanged();
};

// The motion manager as a call: axis 1-4.
class TMotionManagerCall : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE double axisPos(int axis) const { return axis == 4 ? 8.5 : -1.0; }
};
