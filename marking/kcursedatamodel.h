#pragma once
// List model of the curve points.

#include <QAbstractListModel>

class KCurseDataModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(double maxXValue READ maxXValue WRITE setMaxXValue NOTIFY maxXValueChanged)
    Q_PROPERTY(double maxYValue READ maxYValue WRITE setMaxYValue NOTIFY maxYValueChanged)
public:
    static KCurseDataModel* ins();

    double maxXValue() const { return m_maxXValue; }
    void setMaxXValue(double value);
    double maxYValue() const { return m_maxYValue; }
    void setMaxYValue(double value);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void init();
    void deInit();

signals:
    void maxXValueChanged();
    void maxYValueChanged();

private:
    KCurseDataModel();
    double m_maxXValue = 0.0;
    double m_maxYValue = 0.0;
};
