#include "calibration/kgalvocalilistdatamodel.h"

#include "base/kcallrecorder.h"

KGalvoCaliListDataModel* KGalvoCaliListDataModel::ins()
{
    static KGalvoCaliListDataModel instance;
    return &instance;
}

KGalvoCaliListDataModel::KGalvoCaliListDataModel() = default;

int KGalvoCaliListDataModel::rowCount(const QModelIndex&) const { return 0; }

QVariant KGalvoCaliListDataModel::data(const QModelIndex&, int) const { return QVariant(); }

void KGalvoCaliListDataModel::connectAutoGalvoCali()
{
    KCallRecorder::ins()->record(QStringLiteral("KGalvoCaliListDataModel::connectAutoGalvoCali"));
}
