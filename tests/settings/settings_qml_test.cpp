// Settings objects seen from QML: nested lists read by index, copies assigned back keep the
// shape, and element writes on a flat list reach the stored list.
#include "settings/extendedparameter.h"
#include "settingsfixture.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

#include <climits>
#include <gtest/gtest.h>

// Exposes a settings object to a QML engine as a context property, calls small QML functions by
// name and compares the results through the C++ getters. Nested lists are changed by copying,
// editing and assigning back, while a flat list also takes a direct element write. Signal spies
// count the notifications, and bound properties show whether QML follows a change. The first test
// uses a small sample object for shape and signals; the second uses ExtendedParameter and adds the
// conversion of QML values to flags and integers.
TEST(SettingsBaseQml, ListsReadAndWriteFromQml)
{
    TSampleSettings s;
    s.setCube({{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}});
    // Declared after s, so the engine and its bindings are destroyed before the object they read.
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("s"), &s);
    QQmlComponent c(&engine);
    c.setData(R"(
import QtQuick 2.15
QtObject {
    property real cubeValue: s.cube[1][0][1]
    property real gridValue: s.grid[2][1]
    property int layerValue: s.perLayer[3]
    function editGrid() { var g = s.grid; g[0][1] = 42; s.grid = g; }
    function raggedGrid() { s.grid = [[8], [9, 9, 9, 9]]; }
    function editLayer() { s.perLayer[2] = 3; }
    function editFlags() { var f = s.flags; f[1] = true; s.flags = f; }
}
)",
              QUrl());
    std::unique_ptr<QObject> o(c.create());
    ASSERT_TRUE(o) << c.errorString().toStdString();
    EXPECT_EQ(o->property("cubeValue").toDouble(), 6.0);
    EXPECT_EQ(o->property("gridValue").toDouble(), 1.0);

    QSignalSpy grid(&s, &TSampleSettings::gridChanged);
    QMetaObject::invokeMethod(o.get(), "editGrid");
    EXPECT_EQ(grid.count(), 1);
    EXPECT_EQ(s.grid()[0][1], 42.0);
    // The grid already holds 42 at [0][1], so an equal list is assigned and the count stays at 1.
    QMetaObject::invokeMethod(o.get(), "editGrid"); // same copy again: no change
    EXPECT_EQ(grid.count(), 1);

    QMetaObject::invokeMethod(o.get(), "raggedGrid");
    // The 3 by 2 shape holds. Row 0 gets 8 and keeps its 42, row 1 is cut from four values to two,
    // and the absent row 2 keeps its ones.
    EXPECT_EQ(s.grid(), (QList<QList<double>>{{8, 42}, {9, 9}, {1, 1}}));

    // Writes one element without assigning the list back, and the stored list still has to change.
    QMetaObject::invokeMethod(o.get(), "editLayer");
    EXPECT_EQ(s.perLayer(), (QList<int>{0, 0, 3, 0}));
    QMetaObject::invokeMethod(o.get(), "editFlags");
    EXPECT_EQ(s.flags(), (QList<bool>{false, true, false}));

    s.setCube({{{0, 0}, {0, 0}}, {{0, 9.5}, {0, 0}}});
    EXPECT_EQ(o->property("cubeValue").toDouble(), 9.5); // the binding follows the signal
    s.setPerLayer({0, 0, 0, 4});
    EXPECT_EQ(o->property("layerValue").toInt(), 4);
}

TEST(ExtendedParameterQml, NestedListsFromQml)
{
    ExtendedParameter p;
    auto speed = p.speed();
    // Set before the component is created, so the first evaluation of the binding must already
    // find 432.
    speed[3][2][1] = 432;
    p.setSpeed(speed);
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("extendedParameter"), &p);
    QQmlComponent c(&engine);
    c.setData(R"(
import QtQuick 2.15
QtObject {
    property real shown: extendedParameter.speed[3][2][1]
    function setSpeed(v) { var s = extendedParameter.speed; s[3][2][1] = v; extendedParameter.speed = s; }
    function setStep(layer, v) { extendedParameter.processIndex[layer] = v; }
    function setOutline(v) { var s = extendedParameter.outline; s[2][1] = v; extendedParameter.outline = s; }
    function setMarks(v) { var s = extendedParameter.marks; s[2][1] = v; extendedParameter.marks = s; }
}
)",
              QUrl());
    std::unique_ptr<QObject> o(c.create());
    ASSERT_TRUE(o) << c.errorString().toStdString();
    EXPECT_EQ(o->property("shown").toDouble(), 432.0);

    QSignalSpy changed(&p, &ExtendedParameter::speedChanged);
    QMetaObject::invokeMethod(o.get(), "setSpeed", Q_ARG(QVariant, 900));
    // One assignment of the whole nested list gives one signal, however many elements it holds.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(p.speed()[3][2][1], 900.0);
    EXPECT_EQ(o->property("shown").toDouble(), 900.0);
    EXPECT_EQ(p.speed().size(), 64);

    QSignalSpy steps(&p, &ExtendedParameter::processIndexChanged);
    // Untyped parameters of a QML function are QVariant to the meta-object system, so the
    // arguments must be passed as that type.
    QMetaObject::invokeMethod(o.get(), "setStep", Q_ARG(QVariant, 5), Q_ARG(QVariant, 3));
    EXPECT_EQ(p.processIndex()[5], 3);
    EXPECT_EQ(steps.count(), 1);
    QMetaObject::invokeMethod(o.get(), "setStep", Q_ARG(QVariant, 70), Q_ARG(QVariant, 3)); // beyond the layers
    // A write at index 70 must not lengthen the 64-entry list.
    EXPECT_EQ(p.processIndex().size(), 64);

    // Values from QML follow the reader's rules: only a boolean is a flag, only a whole
    // number within the int range is an int. In order, each case starting from the last.
    const struct {
        const char* method;
        QVariant value;
        // A rejected value is stored as false or 0 instead of leaving the old one. That is why
        // true or 7 often goes in first: after 7, writing 2.5 must give 0, not 7 or 2.
        QVariant stored;
    } cases[] = {
        {"setOutline", false, false},
        {"setOutline", true, true},
        {"setOutline", 1, false},
        {"setOutline", true, true},
        {"setOutline", QStringLiteral("true"), false},
        {"setMarks", 2147483647.0, INT_MAX},
        {"setMarks", 2147483648.0, 0},
        {"setMarks", -2147483648.0, INT_MIN},
        {"setMarks", -2147483649.0, 0},
        {"setMarks", 7, 7},
        {"setMarks", 2.5, 0},
        {"setMarks", 7, 7},
        {"setMarks", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.value.toString().toStdString());
        ASSERT_TRUE(QMetaObject::invokeMethod(o.get(), c.method, Q_ARG(QVariant, c.value)));
        // The type of the expected value picks the list to check: a boolean means outline, an
        // integer means marks.
        if (c.stored.userType() == QMetaType::Bool)
            EXPECT_EQ(p.outline()[2][1], c.stored.toBool());
        else
            EXPECT_EQ(p.marks()[2][1], c.stored.toInt());
    }
    EXPECT_EQ(p.outline()[2][0], true); // its neighbours keep their values
    EXPECT_EQ(p.marks()[2][0], 1);
}
