#include "vision/kmarklocationmodel.h"

#include "base/kcallrecorder.h"
#include "vision/kmarklocatoraction.h"

KMarkLocationModel* KMarkLocationModel::ins()
{
    static KMarkLocationModel instance;
    return &instance;
}

KMarkLocationModel::KMarkLocationModel() = default;

int KMarkLocationModel::rowCount(const QModelIndex&) const { return 0; }

QVariant KMarkLocationModel::data(const QModelIndex&, int) const { return QVariant(); }

QHash<int, QByteArray> KMarkLocationModel::roleNames() const
{
    return {{Index, "Index"}, {Theory, "Theory"}, {Actual, "Actual"}, {formwork, "formwork"}};
}

void KMarkLocationModel::init()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocationModel::init"));
    KMarkLocatorAction::ins();
}

void KMarkLocationModel::onInit() { ++m_initCount; }
