#pragma once
// Calibration message list.

#include <QAbstractListModel>

class KGalvoCaliListDataModel : public QAbstractListModel {
    Q_OBJECT
public:
    static KGalvoCaliListDataModel* ins();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void connectAutoGalvoCali();

private:
    KGalvoCaliListDataModel();
};
