// The hatch settings the marking controller shows: their values live in the work settings.
#include "marking/kmarkaction.h"
#include "settings/kworkparamsettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Checks that the ten hatch values are one state behind two singletons, KMarkAction and
// KWorkParamSettings: what is written through one is read back through the other, and each object
// emits its own change signal. Saved sections enter through parse() and the settings' fromJson(),
// and toJson() must give back what was set through the controller. Both singletons outlive a test,
// so the fixture writes the defaults back after each one, and the tests count on starting from
// them.
QJsonObject parse(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

// Puts the ten hatch values back to their declared defaults after each test.
class MarkActionHatch : public ::testing::Test {
protected:
    void TearDown() override
    {
        // TearDown also runs after a failed assertion, so a test that breaks off does not pass its
        // values on to the next.
        KWorkParamSettings* w = KWorkParamSettings::ins();
        w->setHatchEnableContour(false);
        w->setHatchContourFirst(false);
        w->setHatchEnable(ov::filledList(8, false));
        w->setHatchPenNo(ov::filledList(8, 0));
        w->setHatchType(ov::filledList(8, 0));
        w->setHatchLineDistance(ov::filledList(8, 1.0));
        w->setHatchLineAngle(ov::filledList(8, 0.0));
        // The one flag among the ten that goes back to true.
        w->setHatchEach(true);
        w->setHatchAllow(false);
        w->setIndependentHatch(false);
    }
};

} // namespace

TEST_F(MarkActionHatch, ListsKeepEightEntriesAndNotifyOnChange)
{
    KMarkAction* a = KMarkAction::ins();
    EXPECT_EQ(a->hatchEnable(), (QList<bool>{false, false, false, false, false, false, false, false}));
    EXPECT_EQ(a->hatchPenNo(), (QList<int>{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(a->hatchLineDistance(), (QList<double>{1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_TRUE(a->hatchEach()); // the work settings' default

    QSignalSpy angle(a, &KMarkAction::hatchLineAngleChanged);
    // A short list is filled up to eight entries, here with five zeros.
    a->setHatchLineAngle({10, 20, 30});
    EXPECT_EQ(a->hatchLineAngle(), (QList<double>{10, 20, 30, 0, 0, 0, 0, 0}));
    // The four 99s past the eighth entry are dropped before the comparison with the stored list,
    // so this call counts as no change.
    a->setHatchLineAngle({10, 20, 30, 0, 0, 0, 0, 0, 99, 99, 99, 99});
    EXPECT_EQ(a->hatchLineAngle().size(), 8);
    EXPECT_EQ(angle.count(), 1); // the same eight values the second time
    // An empty list is not ignored: it differs from the stored 10, 20, 30 and gives the second
    // signal.
    a->setHatchLineAngle({});
    EXPECT_EQ(angle.count(), 2);
}

TEST_F(MarkActionHatch, EitherObjectSetsTheOneValueAndBothNotifyOnce)
{
    KMarkAction* a = KMarkAction::ins();
    KWorkParamSettings* w = KWorkParamSettings::ins();
    // Both objects are watched, because a write that bounced between them would be counted twice
    // on one side.
    QSignalSpy actionAllow(a, &KMarkAction::hatchAllowChanged), workAllow(w, &KWorkParamSettings::hatchAllowChanged);
    QSignalSpy actionPens(a, &KMarkAction::hatchPenNoChanged), workPens(w, &KWorkParamSettings::hatchPenNoChanged);

    a->setHatchAllow(true);
    EXPECT_TRUE(w->hatchAllow());
    a->setHatchAllow(true); // unchanged: no signal
    EXPECT_EQ(actionAllow.count(), 1);
    EXPECT_EQ(workAllow.count(), 1);

    w->setHatchAllow(false);
    EXPECT_FALSE(a->hatchAllow());
    EXPECT_EQ(actionAllow.count(), 2);
    EXPECT_EQ(workAllow.count(), 2);

    w->setHatchPenNo({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(a->hatchPenNo(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // One value replaces the whole list: the pens 2 to 8 set before do not survive behind the 9.
    a->setHatchPenNo({9});
    EXPECT_EQ(w->hatchPenNo(), (QList<int>{9, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(actionPens.count(), 2);
    EXPECT_EQ(workPens.count(), 2);
    // QML writes reach the same value.
    EXPECT_TRUE(a->setProperty("independentHatch", true));
    EXPECT_TRUE(w->independentHatch());
    EXPECT_TRUE(w->property("independentHatch").toBool());
}

TEST_F(MarkActionHatch, TheSectionReadsAndWritesWhatTheControllerShows)
{
    KMarkAction* a = KMarkAction::ins();
    KWorkParamSettings* w = KWorkParamSettings::ins();

    QSignalSpy each(a, &KMarkAction::hatchEachChanged);
    // Short lists in a section are filled up just as in the setters. hatchEach starts at true, so
    // false is one real change.
    w->fromJson(parse(R"({"hatchPenNo": [4, 5], "hatchEach": false, "independentHatch": true,
                          "hatchEnableContour": true})"));
    EXPECT_EQ(a->hatchPenNo(), (QList<int>{4, 5, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(a->hatchEach());
    EXPECT_TRUE(a->independentHatch());
    EXPECT_TRUE(a->hatchEnableContour());
    EXPECT_EQ(each.count(), 1);

    // A section without hatch keys leaves what the controller shows as it was.
    w->fromJson(parse(R"({"fWorkSpeedX": 10})"));
    EXPECT_EQ(a->hatchPenNo(), (QList<int>{4, 5, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(a->hatchLineDistance(), ov::filledList(8, 1.0));

    // What the hatch dialog sets through the controller is what the section holds.
    QSignalSpy allow(w, &KWorkParamSettings::hatchAllowChanged);
    a->setHatchType({2});
    a->setHatchAllow(true);
    // The list is read, changed in one place and set back whole, so the other seven angles stay as
    // they were.
    QList<double> angles = a->hatchLineAngle();
    angles[7] = 30;
    a->setHatchLineAngle(angles);
    QList<bool> enable = a->hatchEnable();
    enable[1] = true;
    a->setHatchEnable(enable);
    // The first section turned this on, so the false read from the JSON below comes from this call
    // and not from the default.
    a->setIndependentHatch(false);
    const QJsonObject json = w->toJson();
    EXPECT_EQ(json.value("hatchType").toArray().at(0).toInt(), 2);
    EXPECT_TRUE(json.value("hatchAllow").toBool());
    EXPECT_EQ(json.value("hatchLineAngle").toArray().at(7).toDouble(), 30.0);
    EXPECT_TRUE(json.value("hatchEnable").toArray().at(1).toBool());
    EXPECT_FALSE(json.value("independentHatch").toBool());
    EXPECT_TRUE(w->hatchAllow());
    EXPECT_EQ(allow.count(), 1);
    // Writing the section changes nothing and notifies nobody.
    QSignalSpy type(a, &KMarkAction::hatchTypeChanged);
    EXPECT_EQ(w->toJson(), json);
    EXPECT_EQ(type.count(), 0);
}
