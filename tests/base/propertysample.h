#pragma once
// A plain object declared with the notifying-property macros only.

#include "base/ovproperty.h"

#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>

class TPropertySample : public QObject {
    Q_OBJECT
    OV_PROPERTY(double, speed, setSpeed, 800)
    OV_PROPERTY(QString, label, setLabel)
    OV_PROPERTY(QList<int>, counts, setCounts, QList<int>{1, 2, 3})
    OV_PROPERTY_THEN(touched, QPointF, origin, setOrigin, 1.5, -2)
public:
    // What touched() saw of the property and of the signal, in order.
    QStringList trace;

private:
    void touched() { trace << QStringLiteral("touched %1").arg(m_origin.x()); }
};
