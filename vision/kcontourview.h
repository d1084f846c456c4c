#pragma once
// List of saved locator models.

#include <QQuickPaintedItem>
#include <QStringList>

class KContourView : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QStringList contourNames READ contourNames WRITE setContourNames NOTIFY contourNamesChanged)
public:
    static KContourView* ins();

    QStringList contourNames() const { return m_contourNames; }
    void setContourNames(const QStringList& value);

    void paint(QPainter* painter) override;
    void initDatabase();

signals:
    void contourNamesChanged();

private:
    explicit KContourView(QQuickItem* parent = nullptr);
    QStringList m_contourNames{};
};
