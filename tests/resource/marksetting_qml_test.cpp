// The datum, offset and power-mapping dialogs bound to a real marking-settings object.
#include "marksetting_fixture.h"
#include "settings/kmarksetting.h"

#include <QJsonObject>
#include <QSignalSpy>

namespace {

class MarkSettingQml : public MarkSysDialogQml {
protected:
    void SetUp() override
    {
        MarkSysDialogQml::SetUp();
        expose("markSetting", &setting);
    }
    KMarkSetting setting;
};

} // namespace

TEST_F(MarkSettingQml, DatumDialogShowsTheCurrentPointAndConfirmsTheChosenOne)
{
    setting.setDatum(7);
    QQuickItem* dialog = load("DatumSettingDialog");
    show(dialog);
    EXPECT_EQ(dialog->property("title").toString(), "位置坐标基准");
    EXPECT_EQ(dialog->width(), 250);
    EXPECT_EQ(dialog->height(), 150);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(named(QStringLiteral("datum%1").arg(i))->property("checked").toBool(), i == 7) << i;
    // Buttons sit like the points they stand for: 7 is bottom centre.
    const QPointF p0 = named("datum0")->mapToScene({0, 0}), p7 = named("datum7")->mapToScene({0, 0});
    EXPECT_GT(p7.y(), p0.y());
    EXPECT_EQ(p7.x(), named("datum1")->mapToScene({0, 0}).x());

    QSignalSpy updates(&markAction, &MsMarkAction::updateList);
    click("datum0");
    EXPECT_EQ(setting.datum(), 7); // nothing before confirming
    click("datumOk");
    EXPECT_EQ(setting.datum(), 0);
    EXPECT_EQ(updates.count(), 1);
    EXPECT_TRUE(closes(dialog));

    // Reopened after the value changed elsewhere: the new point is checked; cancel keeps it.
    setting.setDatum(5);
    show(dialog);
    EXPECT_TRUE(named("datum5")->property("checked").toBool());
    click("datum8");
    click("datumCancel");
    EXPECT_TRUE(closes(dialog));
    EXPECT_EQ(setting.datum(), 5);
    EXPECT_EQ(updates.count(), 1);
}

TEST_F(MarkSettingQml, OffsetDialogRowsWriteTheirStationAndHeadAndConfirmSaves)
{
    QQuickItem* dialog = load("DeviationSetting");
    show(dialog);
    EXPECT_EQ(dialog->property("title").toString(), "偏位设定");
    EXPECT_EQ(dialog->width(), 410);
    EXPECT_EQ(dialog->height(), 480);
    EXPECT_EQ(named("station1")->property("title").toString(), "Y1工位");
    EXPECT_EQ(named("station2")->property("title").toString(), "Y2工位");

    type("xOffset2_3", "1.5");
    type("yOffset2_3", "-0.25");
    type("rotateAngle2_3", "3");
    EXPECT_EQ(setting.xOffset2_3(), 1.5);
    EXPECT_EQ(setting.yOffset2_3(), -0.25);
    EXPECT_EQ(setting.rotateAngle2_3(), 3.0);
    // No other station or head moved.
    QJsonObject now = setting.toJson(), fresh = KMarkSetting().toJson();
    for (const char* k : {"xOffset2_3", "yOffset2_3", "rotateAngle2_3"}) {
        now.remove(QLatin1String(k));
        fresh.remove(QLatin1String(k));
    }
    EXPECT_EQ(now, fresh);

    // A field shows a value changed elsewhere; text that is no number writes nothing.
    setting.setXOffset1_1(0.5);
    EXPECT_EQ(named("xOffset1_1")->property("editText").toString(), "0.5");
    named("xOffset1_1")->setProperty("editText", "abc");
    EXPECT_EQ(setting.xOffset1_1(), 0.5);

    EXPECT_TRUE(log.calls.isEmpty());
    click("deviationOk");
    EXPECT_EQ(log.calls, QStringList{"saveSetup"});
    EXPECT_TRUE(closes(dialog));

    show(dialog);
    click("deviationCancel");
    EXPECT_TRUE(closes(dialog));
    EXPECT_EQ(log.calls, QStringList{"saveSetup"});
}

TEST_F(MarkSettingQml, PowerMappingRowsTakeWholeNumbers)
{
    QQuickItem* dialog = load("PowerMappingDialog");
    show(dialog);
    EXPECT_EQ(dialog->property("title").toString(), "功率映射");
    EXPECT_EQ(dialog->width(), 370);
    EXPECT_EQ(dialog->height(), 400);
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(named(QStringLiteral("power%1").arg(i))->property("editText").toString(), QString::number(10 * i));

    // 35 in row 3 is one change of the list; a fraction writes nothing.
    QSignalSpy changed(&setting, &KMarkSetting::powerListChanged);
    named("power3")->setProperty("editText", "35");
    EXPECT_EQ(changed.count(), 1);
    named("power5")->setProperty("editText", "3.5");
    EXPECT_EQ(changed.count(), 1);
    // Typed key by key, the entry follows the text.
    type("power4", "45");
    QList<double> expected = KMarkSetting::defaultPowerList();
    expected[3] = 35;
    expected[4] = 45;
    EXPECT_EQ(setting.powerList(), expected);
    // The field refuses what is no whole number.
    type("power6", "6.5");
    expected[6] = 65;
    EXPECT_EQ(setting.powerList(), expected);

    click("powerOk");
    EXPECT_TRUE(closes(dialog));
    show(dialog);
    click("powerCancel");
    EXPECT_TRUE(closes(dialog));
    EXPECT_EQ(setting.powerList(), expected);
}
