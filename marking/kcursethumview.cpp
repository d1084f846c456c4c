/*
 * Paints a small percent chart of the current layer's stored power and frequency curves. The init
 * method wires repaints to a change of layer, to the two enable settings and to the end of the
 * large view's painting. Each paint reads the layer and the enable flags afresh, draws axes and
 * grid with the base class helpers, writes its own labels and lays the curves on top.
 */
#include "marking/kcursethumview.h"

#include "base/kcallrecorder.h"
#include "marking/kcursemanager.h"
#include "settings/kprocessparameter.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>

KCurseThumView* KCurseThumView::ins()
{
    static KCurseThumView instance;
    return &instance;
}

KCurseThumView::KCurseThumView(QQuickItem* parent) : KCurseView(parent) {}

bool KCurseThumView::init()
{
    KCallRecorder::ins()->record(QStringLiteral("KCurseThumView::init"));
    followSize();
    // followSize tests the same flag before making its own connections, so it has to run before
    // the flag is raised here. Qt cannot detect duplicate connections to lambdas, hence the flag.
    if (!m_connected) {
        auto repaint = [this] { update(); };
        connect(KCurseManager::ins(), &KCurseManager::layerIndexChanged, this, repaint);
        connect(KCurseView::ins(), &KCurseView::notifyUpdate, this, repaint);
        KProcessParameter* pp = KProcessParameter::ins();
        connect(pp, &KProcessParameter::isEnableFreqCurseChanged, this, repaint);
        connect(pp, &KProcessParameter::isEnablePowerCurseChanged, this, repaint);
        m_connected = true;
    }
    setOrginBorder(35);
    return true;
}

void KCurseThumView::paint(QPainter* painter)
{
    const int layer = KCurseManager::ins()->layerIndex();
    const KProcessParameter* pp = KProcessParameter::ins();
    const bool power = pp->isEnablePowerCurse().value(layer);
    // The frequency curve shows only while the power curve is enabled too; a layer beyond a list's
    // end counts as not enabled.
    const bool freq = power && pp->isEnableFreqCurse().value(layer);

    painter->fillRect(boundingRect(), Qt::white);
    QPointF o, x, y;
    axisPoints(o, x, y);
    drawAxes(painter, o, x, y);
    // drawGrid scales its labels by the editor's absolute or percent setting, so they are switched
    // off here and percent labels follow below.
    Labels none;
    none.zero = none.xValues = none.xCaption = none.yValues = none.yCaption = false;
    drawGrid(painter, 10, 5, o, x, y, 5, none);

    // Percent labels in a font of their own.
    QFont font = painter->font();
    font.setBold(true);
    font.setPixelSize(3);
    painter->setFont(font);
    const QFontMetrics fm(font);
    const int fh = fm.height();
    const int cw = fm.averageCharWidth();
    painter->setPen(QPen(QColor(51, 51, 51), 2));
    painter->drawText(QPoint(int(o.x() - cw / 2), int(o.y() + 15)), QStringLiteral("0"));
    const double yStep = (o.y() - y.y()) / 5;
    double r = o.y();
    for (int i = 1; i <= 5; ++i) {
        r -= yStep;
        // The text hangs from the box's bottom right corner: with the origin at x 35 the box spans
        // -475 to 25, so numbers of any length end 10 pixels left of the axis.
        const QRect box(int(o.x() - 10) - 500, int(r + fh / 2) - 500, 500, 500);
        painter->drawText(box, Qt::AlignRight | Qt::AlignBottom, QString::asprintf("%.0lf", (double(i) / 5) * 100));
    }
    const double xStep = (x.x() - o.x()) / 10;
    double v = o.x();
    for (int j = 1; j <= 10; ++j) {
        v += xStep;
        const QString text = QString::asprintf("%.0lf", (double(j) / 10) * 100);
        painter->drawText(QPoint(int(v - (text.size() * cw) / 2), int(o.y() + 15)), text);
    }
    const QString speed = QCoreApplication::translate("KCurseThumView", "Speed(%)");
    painter->drawText(QPoint(int(x.x() - (speed.size() * cw) / 3), int(x.y() - 10)), speed);
    if (power)
        painter->drawText(QPoint(int(y.x() + 5), int(y.y() - 5)),
                          QCoreApplication::translate("KCurseThumView", "Freqency(%)"));
    if (freq)
        painter->drawText(QPoint(int(y.x() + 5), int(y.y() - 2 + fh)),
                          QCoreApplication::translate("KCurseThumView", "Power(%)"));

    const KCurseManager* m = KCurseManager::ins();
    if (power)
        drawCurve(painter, m->curvePolygon(100, layer, false), Qt::green);
    if (freq)
        drawCurve(painter, m->curvePolygon(100, layer, true), Qt::red);
}
