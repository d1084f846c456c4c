// The scan-field split dialog inside the real main window.
#include "app/adminlogin.h"
#include "calibration/kgalvocali.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "entity/kentityrectangle.h"
#include "line/plctcpsocket.h"
#include "mainwindow_fixture.h"
#include "marking/kmarkprocess.h"
#include "marking/kmarksplitblock.h"
#include "settings/kworkparamsettings.h"
#include "vision/kautomarkpointrecong.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>

using namespace mwtest;

namespace {

// Drives the scan-field split dialog of the running main window and compares its controls with the
// shared split settings, the drawing and the notices shown to the user. A test looks up the
// dialog, finds its controls by name, types or clicks, and then reads the result from the
// singletons. These keep their state from one test to the next, so the fixture resets roles,
// document, actions and split settings on both sides of a test. The last test leaves the dialog
// alone and checks the hooks through which marking runs get the calibration range, the PLC words
// and mark recognition.
KMarkSplitBlock* sb() { return KMarkSplitBlock::ins(); }

class SplitBlockQml : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The first flag is the role that may split; the role test moves the flag to the second
        // place to see the controls disabled.
        AdminLogin::ins()->setUsers({true, false, false});
        KDrawingDocument::ins()->clear();
        KActionDispatch::ins()->clear();
        sb()->restoreDefaults();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // A split still in force is taken back while the document holds its pieces, before the
        // document is cleared, so the next test does not start with splitDone() true.
        if (sb()->splitDone())
            sb()->repealSplitBlock();
        sb()->restoreDefaults();
        KDrawingDocument::ins()->clear();
        KActionDispatch::ins()->clear();
        MainWindowTest::TearDown();
    }
    static QObject* in(QQuickItem* d, const char* name) { return findObject(d, QString::fromLatin1(name)); }
    // Hiding may take several event rounds, so events are pumped until the dialog is invisible;
    // after 2000 ms without that the result is false.
    static bool closes(QQuickItem* d)
    {
        return ov::test::waitUntil(
            [&] {
                QCoreApplication::processEvents();
                return !d->isVisible();
            },
            2000);
    }
};

TEST_F(SplitBlockQml, GroupsFieldsOrderListAndTheRole)
{
    QQuickItem* d = dialog("id_galvoSplitBlock");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->property("title").toString(), QStringLiteral("振镜分块"));
    // Each name serves twice, to find the control and to read the settings property, so the two
    // must stay spelled alike.
    for (const char* f : {"fWidth", "fHeight", "fOverLap", "fTopMargin", "fBottomMargin", "fLeftMargin", "fRightMargin",
                          "fLeftRightCapacity", "fTopBottonCapacity"}) {
        QObject* field = in(d, f);
        ASSERT_TRUE(field) << f;
        EXPECT_EQ(field->property("editText").toString(), QString::number(sb()->property(f).toDouble())) << f;
    }
    for (const char* c : {"bDataCenter", "bPathOptimize", "bSplitBlockAfterCheckError", "bSplitBlockBeforeHeavyLine",
                          "bIntelligenceSplitBlock", "bAvoidJoin"}) {
        QObject* box = in(d, c);
        ASSERT_TRUE(box) << c;
        EXPECT_EQ(box->property("checked").toBool(), sb()->property(c).toBool()) << c;
    }
    QObject* order = in(d, "nCutIndex");
    ASSERT_TRUE(order);
    QStringList entries;
    for (int i = 0; i < order->property("count").toInt(); ++i) {
        QString t;
        // textAt belongs to the QML control and has no C++ declaration here, so it is called
        // through the meta-object.
        QMetaObject::invokeMethod(order, "textAt", Q_RETURN_ARG(QString, t), Q_ARG(int, i));
        entries << t;
    }
    // The position is what nCutIndex stores, so reordering the entries would change the meaning of
    // saved values.
    EXPECT_EQ(entries, (QStringList{"默认", "左下到右", "左下到上", "左下到下", "右下到左", "右下到上", "右下到下"}));
    EXPECT_TRUE(in(d, "autoParameters"));

    // Typed lengths are written at once; text that is no number is not.
    QObject* width = in(d, "fWidth");
    typeInto(width, QStringLiteral("25"));
    EXPECT_DOUBLE_EQ(sb()->fWidth(), 25);
    // The 25 from the step before must survive; reading only the leading digit of "2x" would give
    // 2 and fail here.
    typeInto(width, QStringLiteral("2x"));
    EXPECT_DOUBLE_EQ(sb()->fWidth(), 25);

    // Other roles see the controls disabled, and the slots refuse them as well.
    AdminLogin::ins()->setUsers({false, true, false});
    QCoreApplication::processEvents();
    EXPECT_FALSE(in(d, "split")->property("enabled").toBool());
    EXPECT_FALSE(width->property("enabled").toBool());
    // With a rectangle in the drawing, the refusal below cannot be put down to an empty document.
    KDrawingDocument::ins()->addEntity(KEntityHandle(new KEntityRectangle(100, 100, 40, 20, 0, 0, false, 0)));
    EXPECT_FALSE(sb()->splitBlockByParam());
    AdminLogin::ins()->setUsers({true, false, false});
    QCoreApplication::processEvents();
    EXPECT_TRUE(in(d, "split")->property("enabled").toBool());
}

TEST_F(SplitBlockQml, SplitWritesEverythingBackCutsAndCloses)
{
    QQuickItem* d = dialog("id_galvoSplitBlock");
    ASSERT_TRUE(d);
    KDrawingDocument::ins()->addEntity(KEntityHandle(new KEntityRectangle(100, 100, 40, 20, 0, 0, false, 0)));
    d->setVisible(true);
    QCoreApplication::processEvents();
    // Check boxes and the order reach the settings only with the save step.
    in(d, "bPathOptimize")->setProperty("checked", true);
    in(d, "bAvoidJoin")->setProperty("checked", false);
    // Index 4 is the fifth entry, "右下到左".
    in(d, "nCutIndex")->setProperty("currentIndex", 4);
    EXPECT_FALSE(sb()->bPathOptimize());
    clickIn(d, "split");
    EXPECT_TRUE(sb()->bPathOptimize());
    EXPECT_FALSE(sb()->bAvoidJoin());
    EXPECT_EQ(sb()->nCutIndex(), 4);
    EXPECT_TRUE(sb()->splitDone());
    // The 12 rests on the default field sizes restored in SetUp and on this rectangle, so a change
    // to either can alter it.
    EXPECT_EQ(sb()->cells().size(), 12);
    EXPECT_TRUE(closes(d));

    d->setVisible(true);
    // Undoing leaves one entity, the same number as before the cut.
    clickIn(d, "repeal");
    EXPECT_FALSE(sb()->splitDone());
    EXPECT_EQ(KDrawingDocument::ins()->entities().size(), 1);
    d->setVisible(false);
}

TEST_F(SplitBlockQml, ExitReportsTheSaveOnlyWhenItCommitted)
{
    QQuickItem* d = dialog("id_galvoSplitBlock");
    ASSERT_TRUE(d);
    const QString path = s_dir->dataDir() + QStringLiteral("/SplitBlock.json");
    d->setVisible(true);
    typeInto(in(d, "fHeight"), QStringLiteral("30"));
    KWorkParamSettings* work = KWorkParamSettings::ins();
    // Drops any earlier notice, so the one found after the click comes from this save.
    work->releaseInformation();
    clickIn(d, "exit");
    QCoreApplication::processEvents();
    ASSERT_NE(KPromptService::ins()->notice(work), nullptr);
    EXPECT_EQ(KPromptService::ins()->notice(work)->text(), QStringLiteral("分块数据保存成功!"));
    // Released again, so that the null check in the failing case below cannot meet this success
    // notice.
    work->releaseInformation();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Reads the file itself, which shows that the typed 30 reached the disk and not just the
    // settings object.
    EXPECT_EQ(QJsonDocument::fromJson(f.readAll())
                  .object()
                  .value(QLatin1String("SplitBlockParamer"))
                  .toObject()
                  .value(QLatin1String("fHeight"))
                  .toDouble(),
              30.0);
    f.close();
    EXPECT_TRUE(closes(d));

    // A file that cannot be written: the failure is shown, not the success.
    ASSERT_TRUE(QFile::remove(path));
    // A directory under the file's name cannot be opened for writing as a file, which makes the
    // save fail.
    ASSERT_TRUE(QDir().mkdir(path));
    d->setVisible(true);
    infoMessages().clear();
    clickIn(d, "exit");
    QCoreApplication::processEvents();
    EXPECT_EQ(KPromptService::ins()->notice(work), nullptr);
    EXPECT_TRUE(infoMessages().contains(QStringLiteral("保存失败!")));
    EXPECT_TRUE(closes(d));
    // Removes the blocking directory so that later saves can create the file again.
    QDir().rmdir(path);
}

} // namespace

namespace {

TEST_F(SplitBlockQml, StartUpGivesTheRunsTheCalibrationFieldAndThePlcWords)
{
    KMarkRunHooks& hooks = KMarkProcess::runHooks();
    ASSERT_TRUE(hooks.galvoField && hooks.useZValue && hooks.zValueDelay && hooks.plcWords && hooks.preparePlc
                && hooks.stopFlyScans && hooks.flyCut && hooks.recognize && hooks.flyRunning && hooks.flySegments
                && hooks.takeFlySegments);
    // The mark-offset test moves through the line.
    EXPECT_NE(KAutoMarkPointRecong::movePort(), nullptr);
    // The range belongs to a singleton, so the old value is kept and put back. Reading 47.5
    // through the hook shows that it follows the current range and not one copied at start-up.
    const double kept = KGalvoCali::ins()->galvoCaliRange();
    KGalvoCali::ins()->setGalvoCaliRange(47.5);
    EXPECT_DOUBLE_EQ(hooks.galvoField(), 47.5);
    KGalvoCali::ins()->setGalvoCaliRange(kept);
    // Other threads read the words from a snapshot that follows the property.
    const QStringList words = PLCTcpSocket::ins()->DTValues();
    PLCTcpSocket::ins()->setDTValues({"1", "2", "3", "4", "5", "6", "7", "8"});
    EXPECT_EQ(hooks.plcWords(), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
    PLCTcpSocket::ins()->setDTValues(words);
    // Putting the old words back doubles as a second change that the snapshot has to follow.
    EXPECT_EQ(hooks.plcWords(), words);
    // With no mark in the drawing the locator's recognition fails.
    double x = 0, y = 0;
    EXPECT_FALSE(hooks.recognize(0, x, y, 0, 1));
}

} // namespace
