// QML reaches the drawing view through the context property "drawingView".
#include "docfixture.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <memory>

using namespace doctest;

namespace {
// Loads a small QML item that sets a view property, calls two view methods and binds to the
// factor, then reads the results back in C++. The context property lends the view to the engine
// without passing ownership.
class DrawingViewQml : public StoreTest {};
} // namespace

TEST_F(DrawingViewQml, PropertiesAndSlotsFromQml)
{
    view()->setWidth(500);
    view()->setHeight(500);
    KDeviceConfig* d = KDeviceConfig::ins();
    d->setCutRangeLeft(0);
    d->setCutRangeRight(1000);
    d->setCutRangeBottom(0);
    d->setCutRangeTop(1000);

    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("drawingView"), view());
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\n"
                      "Item {\n"
                      "  property point screen\n"
                      "  property real factor: drawingView.factor\n"
                      "  Component.onCompleted: {\n"
                      "    drawingView.orderVisible = true\n"
                      "    drawingView.fitCutRange()\n"
                      "    screen = drawingView.worldToScreen(Qt.point(500, 500))\n"
                      "  }\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/view_test.qml")));
    // Owned here and declared after the engine and the component, so it is destroyed before them.
    std::unique_ptr<QObject> item(component.create());
    ASSERT_TRUE(item) << qPrintable(component.errorString());
    EXPECT_TRUE(view()->orderVisible());
    // The binding has followed the fit made in onCompleted: 500 / (1000 * 1.1) = 1 / 2.2.
    EXPECT_DOUBLE_EQ(item->property("factor").toDouble(), 1 / 2.2);
    const QPointF s = item->property("screen").toPointF();
    // World (500, 500) is the middle of the 0..1000 cut range, so it lands in the middle of the
    // view.
    EXPECT_NEAR(s.x(), 250, 1e-9);
    EXPECT_NEAR(s.y(), 250, 1e-9);
}
