#include "line/messystemmodel.h"

MESSystemModel* MESSystemModel::ins()
{
    static MESSystemModel instance;
    return &instance;
}

MESSystemModel::MESSystemModel() = default;

int MESSystemModel::rowCount(const QModelIndex&) const { return 0; }

QVariant MESSystemModel::data(const QModelIndex&, int) const { return QVariant(); }
