/*
 * Guards one process-wide provider function with a mutex, so it can be registered and read from
 * different threads.
 */
#include "document/kcurvestore.h"

#include <QMutex>

namespace {
QMutex& mutex()
{
    static QMutex m;
    return m;
}
std::function<KCurveStore*()>& provider()
{
    static std::function<KCurveStore*()> p;
    return p;
}
} // namespace

KCurveStore* KCurveStore::current()
{
    std::function<KCurveStore*()> p;
    {
        QMutexLocker l(&mutex());
        // Copied out so that the call below runs unlocked: a provider may then use this class
        // without a deadlock.
        p = provider();
    }
    return p ? p() : nullptr;
}

void KCurveStore::setProvider(std::function<KCurveStore*()> provider_)
{
    QMutexLocker l(&mutex());
    provider() = std::move(provider_);
}

void KCurveStore::encodeOne(int, QJsonObject&) const {}

void KCurveStore::decodeOne(int, const QJsonObject&) {}
