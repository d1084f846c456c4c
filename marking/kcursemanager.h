#pragma once
// Speed-dependent power and frequency curves, one set per layer 0..16.

#include "base/ovproperty.h"

#include "document/kcurvestore.h"

#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QVector>

class KCurseManager : public QObject, public KCurveStore {
    Q_OBJECT
    OV_PROPERTY(int, layerIndex, setLayerIndex, 0)
public:
    static constexpr int LayerCount = 17;

    static KCurseManager* ins();

    void init();
    void deInit();

    // Appends the 17 layer objects, layers 0..16; the array is not cleared first.
    void encode(QJsonArray& root) const override;
    // Element i (as an object) goes to layer i.
    void decode(const QJsonArray& root) override;
    // Sets root["freqVelocity"] and root["powerVelocity"]; other keys stay.
    void encodeOne(int layer, QJsonObject& root) const;
    // Layers outside 0..16 are ignored.
    void decodeOne(int layer, const QJsonObject& root);

private:
    KCurseManager();
    mutable QMutex m_mutex;
    QVector<QJsonObject> m_freq;
    QVector<QJsonObject> m_power;
};
