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
