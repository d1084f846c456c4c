#include "marking/kcursedatamodel.h"
#include "base/kcallrecorder.h"

KCurseDataModel* KCurseDataModel::ins()
{
    static KCurseDataModel instance;
    return &instance;
}

KCurseDataModel::KCurseDataModel() = default;

void KCurseDataModel::setMaxXValue(double value)
{
    if (m_maxXValue == value)
        return;
    m_maxXValue = value;
    emit maxXValueChanged();
}

void KCurseDataModel::setMaxYValue(double value)
{
    if (m_maxYValue == value)
        return;
    m_maxYValue = value;
    emit maxYValueChanged();
}

int KCurseDataModel::rowCount(const QModelIndex&) const { return 0; }

QVariant KCurseDataModel::data(const QModelIndex&, int) const { return QVariant(); }

void KCurseDataModel::init() { KCallRecorder::ins()->record(QStringLiteral("KCurseDataModel::init")); }

void KCurseDataModel::deInit() { KCallRecorder::ins()->record(QStringLiteral("KCurseDataModel::deInit")); }
