#pragma once
// The model-creation dialog: the operator frames a mark on the camera picture, the outline
// points inside come from blur, an automatic threshold and contour tracing; single points can be
// erased and restored with a square brush, the recognition point placed (by default the centre
// of an ellipse fitted to the points), and the list is saved as "custom<n>" into the contour
// model list. GUI thread only.

#include <QImage>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QWidget>

#include <opencv2/core.hpp>

class QTabBar;

class KCreateModel : public QWidget {
    Q_OBJECT
public:
    explicit KCreateModel(const QImage& picture, QWidget* parent = nullptr);
    ~KCreateModel() override;

    // What a test looks at.
    QRect selection() const { return m_selection; }
    QPolygon contourPoints() const { return m_contourPoints; }
    QPolygon erasedPoints() const { return m_erasedPoints; }
    QPoint recognitionPoint() const { return m_recognitionPoint; }
    int tool() const { return m_tool; }
    QPoint viewOffset() const { return m_viewOffset; }
    double viewScale() const { return m_viewScale; }
    QTabBar* tabs() const { return m_tabs; }
    QPoint toScreen(const QPoint& picture) const;
    QPoint toPicture(const QPoint& screen) const;
    // The next saved model's number (1 at each program start).
    static int modelCounter();

public slots:
    void save();
    void reset();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void extract();
    void fitRecognitionPoint();
    void moveWithin(QPolygon& from, QPolygon& to, const QPoint& p);

    QImage m_picture;
    QRect m_selection;
    QPolygon m_contourPoints;
    QPolygon m_erasedPoints;
    QPoint m_recognitionPoint{0, 0};
    int m_tool = 0;
    int m_crossHalfLength = 100;
    QPoint m_viewOffset{0, 35};
    double m_viewScale = 1;
    // The grey picture, the button state and the last mouse position belong to this window.
    cv::Mat m_grey;
    bool m_leftButtonHeld = false;
    QPoint m_mouse;
    QTabBar* m_tabs = nullptr;
};
