#pragma once
// List model of the curve points.

#include "base/ovproperty.h"

#include <QAbstractListModel>

class KCurseDataModel : public QAbstractListModel {
    Q_OBJECT
    OV_PROPERTY(double, maxXValue, setMaxXValue, 0.0)
    OV_PROPERTY(double, maxYValue, setMaxYValue, 0.0)
public:
    static KCurseDataModel* ins();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void init();
    void deInit();

    void upload();
    void download();
    void upload(int layerIndex, bool freqOrPower);
    void download(int layerIndex, bool freqOrPower);

private:
    KCurseDataModel();
};
