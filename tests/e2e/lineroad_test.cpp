// The line's teaching from the windows: the operator opens the camera window from the menu,
// types a station's camera offset and a point, and the platform and the camera move there on
// card 1.
#include "settings/extendedparameter.h"
#include "settings/kworkparamsettings.h"
#include "tests/e2e/roadfixture.h"
#include "tests/resource/qmltestsupport.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

using namespace e2e;

namespace {

class LineRoad : public RoadTest {
protected:
    void type(QObject* dialog, const char* name, const QString& text)
    {
        QQuickItem* f = qmltest::findNamed(dialog, QString::fromLatin1(name));
        ASSERT_TRUE(f) << name;
        f->setProperty("text", text);
        ASSERT_TRUE(QMetaObject::invokeMethod(f, "editingFinished"));
    }
    void press(QObject* dialog, const char* name)
    {
        QQuickItem* b = qmltest::findNamed(dialog, QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        ASSERT_TRUE(QMetaObject::invokeMethod(b, "clicked"));
        QCoreApplication::processEvents();
    }
    bool sent(const std::string& line)
    {
        return waitFor(
            [&] {
                const auto lines = linesTo(1);
                return std::find(lines.begin(), lines.end(), line) != lines.end();
            },
            5000);
    }
    // An absolute move of a card-1 axis to a position (mm), as the card takes it.
    static std::string moveLine(int axis, double mm, double subdivide, double aValue)
    {
        return QString::asprintf("#%dj=%dA%.3f", axis, int(std::trunc(mm * subdivide)), aValue).toStdString();
    }
};

} // namespace

TEST_F(LineRoad, TheCameraWindowMovesThePlatformAndTheCameraToATypedPoint)
{
    // The menu entry, not the right panel's button of the same name.
    QQuickItem* entry = qmltest::findNamed(named(QStringLiteral("mainTop")), QStringLiteral("camera"));
    QQuickItem* loader = named(QStringLiteral("id_cameraDialog"));
    ASSERT_TRUE(entry && loader);
    QObject* dialog = loader->property("item").value<QObject*>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QMetaObject::invokeMethod(entry, "triggered"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->property("visible").toBool());
    ASSERT_TRUE(dialog);

    KWorkParamSettings* w = KWorkParamSettings::ins();
    w->setFRelZeroX(20);
    w->setFRelZeroY(10);
    // Station 1 of platform 1 sees its glass 1.5 mm right and 0.25 mm below the camera zero.
    type(dialog, "station1X", QStringLiteral("1.5"));
    type(dialog, "station1Y", QStringLiteral("-0.25"));
    EXPECT_DOUBLE_EQ(ExtendedParameter::ins()->fOffsetX1(), 1.5);
    EXPECT_DOUBLE_EQ(ExtendedParameter::ins()->fOffsetY1(), -0.25);
    type(dialog, "moveToPointX", QStringLiteral("30"));
    type(dialog, "moveToPointY", QStringLiteral("-4"));

    // The platform: the point from the zero point, on X1 (axis 1) and Y1 (axis 3).
    press(dialog, "movePlatToPoint");
    EXPECT_TRUE(sent(moveLine(1, 50, w->fCoordinateSubdivideX(), w->fVaSpeefTimeX())));
    EXPECT_TRUE(sent(moveLine(3, 6, w->fCoordinateSubdivideZ(), w->fVaSpeefTimeZ())));
    // The camera: the same point plus the current station's offset.
    clearCardLines();
    press(dialog, "moveCameraToPoint");
    EXPECT_TRUE(sent(moveLine(1, 51.5, w->fCoordinateSubdivideX(), w->fVaSpeefTimeX())));
    EXPECT_TRUE(sent(moveLine(3, 5.75, w->fCoordinateSubdivideZ(), w->fVaSpeefTimeZ())));
}
