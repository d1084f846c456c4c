#pragma once
// Switch between the in-process vision (0) and the external vision program (1).

#include <QJsonObject>
#include <QObject>

class KVisionProxy : public QObject {
    Q_OBJECT
    Q_PROPERTY(int visionType READ getVisionType NOTIFY visionTypeChanged)
public:
    static KVisionProxy* ins();

    Q_INVOKABLE int getVisionType() const { return m_visionType; }
    // Stored without a change notification.
    Q_INVOKABLE void setVisionType(int type) { m_visionType = type; }

    // Type 0 needs no connection; the external client does not exist in this build, so
    // type 1 reports not connected; any other type is refused.
    Q_INVOKABLE bool connectExternal();
    Q_INVOKABLE void disconnectExternal();

    // The "visionProxy" section of the main configuration.
    void fromJson(const QJsonObject& o);
    QJsonObject toJson() const;

signals:
    void visionTypeChanged();

private:
    KVisionProxy();
    int m_visionType = 0;
};
