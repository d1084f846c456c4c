#include "marking/kcursedatamodel.h"
#include "base/kcallrecorder.h"

KCurseDataModel* KCurseDataModel::ins()
{
    static KCurseDataModel instance;
    return &instance;
}

KCurseDataModel::KCurseDataModel() = default;

int KCurseDataModel::rowCount(const QModelIndex&) const { return 0; }

QVariant KCurseDataModel::data(const QModelIndex&, int) const { return QVariant(); }

void KCurseDataModel::init() { KCallRecorder::ins()->record(QStringLiteral("KCurseDataModel::init")); }

void KCurseDataModel::deInit() { KCallRecorder::ins()->record(QStringLiteral("KCurseDataModel::deInit")); }

void KCurseDataModel::upload() { KCallRecorder::ins()->record(QStringLiteral("KCurseDataModel::upload()")); }

void KCurseDataModel::download() { KCallRecorder::ins()->record(QStringLiteral("KCurseDataModel::download()")); }

void KCurseDataModel::upload(int layerIndex, bool freqOrPower)
{
    KCallRecorder::ins()->record(QStringLiteral("KCurseDataModel::upload(%1,%2)").arg(layerIndex).arg(freqOrPower ? "true" : "false"));
}

void KCurseDataModel::download(int layerIndex, bool freqOrPower)
{
    KCallRecorder::ins()->record(QStringLiteral("KCurseDataModel::download(%1,%2)").arg(layerIndex).arg(freqOrPower ? "true" : "false"));
}
