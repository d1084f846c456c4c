// The marking controller's live hatch settings and the work settings' saved copy of them.
#include "marking/kmarkaction.h"
#include "settings/kworkparamsettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(MarkActionHatch, ListsKeepEightEntriesAndNotifyOnChange)
{
    KMarkAction* a = KMarkAction::ins();
    EXPECT_EQ(a->hatchEnable(), (QList<bool>{false, false, false, false, false, false, false, false}));
    EXPECT_EQ(a->hatchPenNo(), (QList<int>{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(a->hatchLineDistance(), (QList<double>{1, 1, 1, 1, 1, 1, 1, 1}));

    QSignalSpy angle(a, &KMarkAction::hatchLineAngleChanged);
    a->setHatchLineAngle({10, 20, 30});
    EXPECT_EQ(a->hatchLineAngle(), (QList<double>{10, 20, 30, 0, 0, 0, 0, 0}));
    a->setHatchLineAngle({10, 20, 30, 0, 0, 0, 0, 0, 99, 99, 99, 99});
    EXPECT_EQ(a->hatchLineAngle().size(), 8);
    EXPECT_EQ(angle.count(), 1); // the same eight values the second time
    a->setHatchLineAngle({});
    EXPECT_EQ(angle.count(), 2);
}

TEST(MarkActionHatch, WorkSettingsHandTheirCopyOverAndTakeTheLiveValuesBack)
{
    KMarkAction* a = KMarkAction::ins();
    KWorkParamSettings w;
    w.setHatchController([a] { return a; });

    QSignalSpy each(a, &KMarkAction::hatchEachChanged);
    w.fromJson(QJsonDocument::fromJson(R"({"hatchPenNo": [4, 5], "hatchEach": false, "independentHatch": true})").object());
    EXPECT_EQ(a->hatchPenNo(), (QList<int>{4, 5, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(a->hatchEach());
    EXPECT_TRUE(a->independentHatch());
    EXPECT_EQ(each.count(), 1);

    a->setHatchType({2});
    a->setHatchAllow(true);
    const QJsonObject json = w.toJson();
    EXPECT_EQ(json.value("hatchType").toArray().at(0).toInt(), 2);
    EXPECT_TRUE(json.value("hatchAllow").toBool());

    a->setHatchPenNo({});
    a->setHatchType({});
    a->setHatchEach(true);
    a->setHatchAllow(false);
    a->setIndependentHatch(false);
}
