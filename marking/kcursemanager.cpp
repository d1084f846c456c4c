#include "marking/kcursemanager.h"
#include "document/kcallrecorder.h"

KCurseManager* KCurseManager::ins()
{
    static KCurseManager instance;
    return &instance;
}

KCurseManager::KCurseManager() = default;

void KCurseManager::setLayerIndex(int value)
{
    if (m_layerIndex == value)
        return;
    m_layerIndex = value;
    emit layerIndexChanged();
}

void KCurseManager::init() { KCallRecorder::ins()->record(QStringLiteral("KCurseManager::init")); }

void KCurseManager::deInit() { KCallRecorder::ins()->record(QStringLiteral("KCurseManager::deInit")); }
