#include "vision/kvisionproxy.h"

#include "base/kcallrecorder.h"
#include "settings/jsoncodec.h"

KVisionProxy* KVisionProxy::ins()
{
    static KVisionProxy instance;
    return &instance;
}

KVisionProxy::KVisionProxy() = default;

bool KVisionProxy::connectExternal()
{
    KCallRecorder::ins()->record(QStringLiteral("KVisionProxy::connectExternal"));
    return m_visionType == 0;
}

void KVisionProxy::disconnectExternal()
{
    KCallRecorder::ins()->record(QStringLiteral("KVisionProxy::disconnectExternal"));
}

void KVisionProxy::fromJson(const QJsonObject& o)
{
    if (!o.contains(QLatin1String("visionType")))
        return;
    const int type = ov::jsonInt(o.value(QLatin1String("visionType")));
    if (type == m_visionType)
        return;
    m_visionType = type;
    emit visionTypeChanged();
}

QJsonObject KVisionProxy::toJson() const { return QJsonObject{{QStringLiteral("visionType"), m_visionType}}; }
