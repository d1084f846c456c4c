#pragma once
// The drawing canvas.

#include <QQuickPaintedItem>
#include <QColor>
#include <QPointF>

class KDrawingView : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(double factor READ factor WRITE setFactor NOTIFY factorChanged)
    Q_PROPERTY(QPointF offset READ offset WRITE setOffset NOTIFY offsetChanged)
    Q_PROPERTY(bool startPointVisible READ startPointVisible WRITE setStartPointVisible NOTIFY startPointVisibleChanged)
    Q_PROPERTY(bool arrowVisible READ arrowVisible WRITE setArrowVisible NOTIFY arrowVisibleChanged)
    Q_PROPERTY(QColor cutRangeColor READ cutRangeColor WRITE setCutRangeColor NOTIFY cutRangeColorChanged)
public:
    static KDrawingView* ins();

    double factor() const { return m_factor; }
    void setFactor(double value);
    QPointF offset() const { return m_offset; }
    void setOffset(const QPointF& value);
    bool startPointVisible() const { return m_startPointVisible; }
    void setStartPointVisible(bool value);
    bool arrowVisible() const { return m_arrowVisible; }
    void setArrowVisible(bool value);
    QColor cutRangeColor() const { return m_cutRangeColor; }
    void setCutRangeColor(const QColor& value);

    void paint(QPainter* painter) override;

public slots:
    void fitCutRange();

signals:
    void factorChanged();
    void offsetChanged();
    void startPointVisibleChanged();
    void arrowVisibleChanged();
    void cutRangeColorChanged();
    void notifyUpdate();  // repaint request
    void notifyMessage(const QString& text);
    void notifyWarning(const QString& text, int kind);

private:
    explicit KDrawingView(QQuickItem* parent = nullptr);
    double m_factor = 1.0;
    QPointF m_offset{};
    bool m_startPointVisible = false;
    bool m_arrowVisible = false;
    QColor m_cutRangeColor{};
};
