#pragma once
// The one switch between the in-process vision (0, the vision view) and the external vision
// program (1, KPembaVision) for every caller that needs a mark position; any other type
// answers with failure.

#include <QJsonObject>
#include <QList>
#include <QObject>

class KVisionProxy : public QObject {
    Q_OBJECT
    Q_PROPERTY(int visionType READ getVisionType WRITE writeVisionType NOTIFY visionTypeChanged)
public:
    static KVisionProxy* ins();

    Q_INVOKABLE int getVisionType() const { return m_visionType; }
    // Stored without a change notification (the interface's choice).
    Q_INVOKABLE void setVisionType(int type) { m_visionType = type; }
    // The property write: compares and notifies.
    void writeVisionType(int type);

    // Offset (mm) and angle of the mark in view; the command names the external request ("GR").
    bool getResult(double& x, double& y, double& angle, const QString& command = QString());
    bool sendCommand(const QString& command, QString& reply);
    Q_INVOKABLE bool startExternalCalibration();
    Q_INVOKABLE bool endExternalCalibration();
    Q_INVOKABLE bool connectExternal();
    Q_INVOKABLE void disconnectExternal();
    bool getLocatorRes(double& x, double& y, double& a);
    bool getResultList(QList<double>& x, QList<double>& y, QList<double>& a, const QString& command = QString());

    // The "visionProxy" section of the main configuration.
    void fromJson(const QJsonObject& o);
    QJsonObject toJson() const;

signals:
    void visionTypeChanged();

private:
    KVisionProxy();
    int m_visionType = 0;
};
