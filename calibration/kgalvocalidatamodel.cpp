#include "calibration/kgalvocalidatamodel.h"

#include "base/kcallrecorder.h"

KGalvoCaliDataModel* KGalvoCaliDataModel::ins()
{
    static KGalvoCaliDataModel instance;
    return &instance;
}

KGalvoCaliDataModel::KGalvoCaliDataModel() = default;

int KGalvoCaliDataModel::rowCount(const QModelIndex&) const { return 0; }

QVariant KGalvoCaliDataModel::data(const QModelIndex&, int) const { return QVariant(); }

void KGalvoCaliDataModel::connectAutoGalvoCali()
{
    KCallRecorder::ins()->record(QStringLiteral("KGalvoCaliDataModel::connectAutoGalvoCali"));
}
