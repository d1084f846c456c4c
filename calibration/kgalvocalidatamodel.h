#pragma once
// Calibration point table.

#include <QAbstractListModel>

class KGalvoCaliDataModel : public QAbstractListModel {
    Q_OBJECT
public:
    static KGalvoCaliDataModel* ins();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void connectAutoGalvoCali();

private:
    KGalvoCaliDataModel();
};
