#pragma once
// List of saved locator models.

#include <QMutex>
#include <QQuickPaintedItem>
#include <QStringList>

class KContourView : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QStringList contourNames READ contourNames WRITE setContourNames NOTIFY contourNamesChanged)
public:
    static KContourView* ins();

    // A copy taken under the list's lock: worker threads look names up during a job.
    QStringList contourNames() const;
    void setContourNames(const QStringList& value);

    void paint(QPainter* painter) override;
    void initDatabase();

signals:
    void contourNamesChanged();

private:
    explicit KContourView(QQuickItem* parent = nullptr);
    mutable QMutex m_namesLock;
    QStringList m_contourNames{};
};
