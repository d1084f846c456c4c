/*
 * Picks the vision backend anew on each call from the stored type, so a changed type applies from
 * the next request on; changing it neither connects nor disconnects anything here. In-process
 * requests read the view's latest offset and then set its refresh index to 1, while connecting and
 * calibrating simply succeed because no link is involved. External requests pass arguments and
 * answers through unchanged. The type itself is loaded from and saved to the configuration as one
 * number.
 */
#include "vision/kvisionproxy.h"

#include "base/kcallrecorder.h"
#include "settings/jsoncodec.h"
#include "vision/kpembavision.h"
#include "vision/kvisionview.h"

#include <QDebug>
#include <QPointF>

KVisionProxy* KVisionProxy::ins()
{
    static KVisionProxy instance;
    return &instance;
}

KVisionProxy::KVisionProxy() = default;

// An equal value emits nothing. The member is stored before the signal, so a listener that reads
// the type sees the new one.
void KVisionProxy::writeVisionType(int type)
{
    if (type == m_visionType)
        return;
    m_visionType = type;
    emit visionTypeChanged();
}

bool KVisionProxy::getResult(double& x, double& y, double& angle, const QString& command)
{
    switch (m_visionType) {
    case 0: {
        angle = 0;
        KVisionView* v = KVisionView::ins();
        QPointF offset;
        double ignored = 0;
        // The view's second value is dropped and the caller gets angle 0. The offset is copied out
        // even on failure, so callers must check the return value before using it.
        const bool ok = v->getResult(offset, ignored);
        v->setRefreshIndex(1);
        x = offset.x();
        y = offset.y();
        return ok;
    }
    case 1: return KPembaVision::ins()->parseResult(x, y, angle, command);
    default: qInfo().noquote() << QStringLiteral("KVisionProxy::getResult failed!"); return false;
    }
}

// For types other than 1 the reply is left untouched.
bool KVisionProxy::sendCommand(const QString& command, QString& reply)
{
    return m_visionType == 1 && KPembaVision::ins()->exchange(command, reply);
}

bool KVisionProxy::startExternalCalibration()
{
    switch (m_visionType) {
    case 0: return true;
    case 1: return KPembaVision::ins()->startExternalCalibration();
    default: return false;
    }
}

bool KVisionProxy::endExternalCalibration()
{
    switch (m_visionType) {
    case 0: return true;
    case 1: return KPembaVision::ins()->endExternalCalibration();
    default: return false;
    }
}

bool KVisionProxy::connectExternal()
{
    KCallRecorder::ins()->record(QStringLiteral("KVisionProxy::connectExternal"));
    switch (m_visionType) {
    case 0: return true;
    case 1: return KPembaVision::ins()->connectServer();
    default: return false;
    }
}

void KVisionProxy::disconnectExternal()
{
    KCallRecorder::ins()->record(QStringLiteral("KVisionProxy::disconnectExternal"));
    if (m_visionType == 1)
        KPembaVision::ins()->disconnectServer();
}

bool KVisionProxy::getLocatorRes(double& x, double& y, double& a)
{
    switch (m_visionType) {
    // Succeeds without writing x, y or a; they keep the caller's values.
    case 0: return true;
    case 1: return KPembaVision::ins()->getLocatorRes(x, y, a);
    default: return false;
    }
}

bool KVisionProxy::getResultList(QList<double>& x, QList<double>& y, QList<double>& a, const QString& command)
{
    switch (m_visionType) {
    case 0: {
        x.clear();
        y.clear();
        a.clear();
        KVisionView* v = KVisionView::ins();
        QPointF offset;
        double ignored = 0;
        const bool ok = v->getResult(offset, ignored);
        // The lists stay parallel with exactly one entry each, also when the view reports failure.
        x << offset.x();
        y << offset.y();
        a << 0.0;
        v->setRefreshIndex(1);
        return ok;
    }
    case 1: return KPembaVision::ins()->parseResultList(x, y, a, command);
    default: return false;
    }
}

void KVisionProxy::fromJson(const QJsonObject& o)
{
    // A missing key keeps the current type. A present one goes through the notifying setter.
    if (!o.contains(QLatin1String("visionType")))
        return;
    writeVisionType(ov::jsonInt(o.value(QLatin1String("visionType"))));
}

QJsonObject KVisionProxy::toJson() const { return QJsonObject{{QStringLiteral("visionType"), m_visionType}}; }
