#pragma once
// MES trace records and upload.

#include <QAbstractListModel>

class MESSystemModel : public QAbstractListModel {
    Q_OBJECT
public:
    static MESSystemModel* ins();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    MESSystemModel();
};
