#include "marking/kcursemanager.h"
#include "base/kcallrecorder.h"

#include <QJsonArray>

namespace {

const QString kFreq = QStringLiteral("freqVelocity");
const QString kPower = QStringLiteral("powerVelocity");

QJsonObject emptyCurve(const QString& valuesKey)
{
    return QJsonObject{ { QStringLiteral("currentIndex"), 0 },
                        { QStringLiteral("isAbsShow"), false },
                        { QStringLiteral("showType"), 0 },
                        { QStringLiteral("vs"), QJsonArray() },
                        { valuesKey, QJsonArray() } };
}

// The document file reaches the curves through the store interface.
const bool g_registered = (KCurveStore::setProvider([]() -> KCurveStore* { return KCurseManager::ins(); }), true);

} // namespace

KCurseManager* KCurseManager::ins()
{
    static KCurseManager instance;
    return &instance;
}

KCurseManager::KCurseManager()
    : m_freq(LayerCount, emptyCurve(QStringLiteral("fs"))), m_power(LayerCount, emptyCurve(QStringLiteral("ps")))
{
    (void)g_registered;
}

void KCurseManager::init() { KCallRecorder::ins()->record(QStringLiteral("KCurseManager::init")); }

void KCurseManager::deInit() { KCallRecorder::ins()->record(QStringLiteral("KCurseManager::deInit")); }

void KCurseManager::encode(QJsonArray& root) const
{
    for (int i = 0; i < LayerCount; ++i) {
        QJsonObject o;
        encodeOne(i, o);
        root.append(o);
    }
}

void KCurseManager::decode(const QJsonArray& root)
{
    for (int i = 0; i < root.size(); ++i)
        decodeOne(i, root.at(i).toObject());
}

void KCurseManager::encodeOne(int layer, QJsonObject& root) const
{
    if (layer < 0 || layer >= LayerCount)
        return;
    QMutexLocker l(&m_mutex);
    root.insert(kFreq, m_freq[layer]);
    root.insert(kPower, m_power[layer]);
}

void KCurseManager::decodeOne(int layer, const QJsonObject& root)
{
    if (layer < 0 || layer >= LayerCount)
        return;
    QMutexLocker l(&m_mutex);
    m_freq[layer] = root.value(kFreq).toObject();
    m_power[layer] = root.value(kPower).toObject();
}
