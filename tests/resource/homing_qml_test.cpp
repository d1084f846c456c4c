// The homing dialog and the jog windows in the real main window.
#include "mainwindow_fixture.h"
#include "marking/kmarkaction.h"
#include "motion/kjogmotion.h"
#include "motion/usermcccontrolmanager.h"

using namespace mwtest;

// Opens the homing dialog and the jog windows through signals of the controller singletons,
// presses their buttons, and reads the outcome from item properties, a static stop flag and
// recorded calls. The singletons outlive a single test, so state set in one test can reach the
// next. That is why the stop flag is cleared before it is checked, and why motor states and the
// prompt responder are put back after use.
class HomingQml : public MainWindowTest {};

TEST_F(HomingQml, ZeroingDialogFollowsTheControllerAndStopsHoming)
{
    QQuickItem* d = dialog("id_ZeroingDialog");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->width(), 400);
    EXPECT_EQ(d->height(), 300);
    EXPECT_FALSE(d->isVisible());
    emitSignal(KMarkAction::ins(), "openQML");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(findObject(d, QStringLiteral("zeroingText"))->property("text").toString(), QStringLiteral("回零中..."));
    emitSignal(KMarkAction::ins(), "closeQML");
    EXPECT_FALSE(d->isVisible());

    emitSignal(KMarkAction::ins(), "openQML");
    // an earlier test's stop-all-axes leaves the flag set until a run starts
    CReturnHomeThread::clearStopRequest();
    // Pressing stop must do two things: raise the stop request and hide the dialog without a
    // closeQML signal.
    QObject* stop = findObject(d, QStringLiteral("stopHoming"));
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->property("text").toString(), QStringLiteral("停止回零"));
    emitSignal(stop, "clicked");
    EXPECT_TRUE(CReturnHomeThread::stopRequested());
    EXPECT_FALSE(d->isVisible());
}

TEST_F(HomingQml, JogWindowsShowLampsAndCallTheController)
{
    QQuickItem* single = dialog("id_JOGMotion");
    ASSERT_TRUE(single);
    EXPECT_EQ(single->property("title").toString(), QStringLiteral("JOG运动控制"));
    ASSERT_TRUE(dialog("id_moreCardWindow"));

    QQuickItem* d = dialog("id_jOGMotionMultiDialog");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->property("title").toString(), QStringLiteral("JOG运动控制"));
    // Motor 1 at its positive limit, motor 3 home and in alarm.
    UserMccControlManager::ins()->setMotorState({0, 1 << 0, 0, (1 << 12) | (1 << 8), 0});
    QCoreApplication::processEvents();
    // A lamp that is not found counts as not red, so the EXPECT_TRUE checks also prove that the
    // lamp exists.
    const auto red = [d](const char* name) {
        QObject* lamp = findObject(d, QString::fromLatin1(name));
        return lamp && lamp->property("color").value<QColor>() == QColor("red");
    };
    // Lamp names are motor index, then bit: entry 1 holds 1 << 0 and lights lamp1_0, entry 3 holds
    // bits 12 and 8.
    EXPECT_TRUE(red("lamp1_0"));
    EXPECT_FALSE(red("lamp1_1"));
    EXPECT_TRUE(red("lamp3_12"));
    EXPECT_TRUE(red("lamp3_8"));
    EXPECT_FALSE(red("lamp2_0"));
    UserMccControlManager::ins()->setMotorState({0, 0, 0, 0, 0});

    CallMark jog;
    QObject* plus = findObject(d, QStringLiteral("jogPlus"));
    ASSERT_TRUE(plus);
    emitSignal(plus, "pressed");
    EXPECT_EQ(jog.since(), QStringList{"KJOGMotion::applyOperaterSpeedToBoardCard"});

    // The controller asks before it homes; "No" leaves the machine as it is.
    QStringList asked;
    KPromptService::ins()->setResponder([&](const KPrompt& p) {
        asked << p.text;
        KPromptAnswer a;
        a.button = QMessageBox::No;
        return a;
    });
    CallMark home;
    clickIn(d, "goHome");
    EXPECT_EQ(home.since().value(0), QStringLiteral("KJOGMotion::applyGoHomeParaToBoardCard"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("是否执行回零")});
    // The responder captures the local list by reference, so it must be removed before the test
    // returns.
    KPromptService::ins()->clearResponder();

    infoMessages().clear();
    clickIn(d, "setZero");
    EXPECT_TRUE(infoMessages().contains(QStringLiteral("设置零点")));
}
