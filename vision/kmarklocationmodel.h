#pragma once
// The mark-point table.

#include <QAbstractListModel>

class KMarkLocationModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { Index = Qt::UserRole + 1, Theory, Actual, formwork };

    static KMarkLocationModel* ins();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Creates the mark locator.
    void init();
    // Refills the table from the mark points of the camera operations.
    Q_INVOKABLE void onInit();
    // How often the table was refilled (the mark table asks once it is built).
    int initCount() const { return m_initCount; }

private:
    KMarkLocationModel();
    int m_initCount = 0;
};
