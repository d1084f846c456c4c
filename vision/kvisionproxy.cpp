#include "vision/kvisionproxy.h"
#include "document/kcallrecorder.h"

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

void KVisionProxy::disconnectExternal() { KCallRecorder::ins()->record(QStringLiteral("KVisionProxy::disconnectExternal")); }
