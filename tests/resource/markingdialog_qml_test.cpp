// The marking window of a running job in the real main window: its look, its three buttons and
// the signals that close or show it.
#include "drilling/cuttingthreadcontorls.h"
#include "line/plccuttingthread.h"
#include "line/plccuttingthread1.h"
#include "line/plccuttingthread2.h"
#include "line/plccuttingthread3.h"
#include "line/plccuttingthread4.h"
#include "mainwindow_fixture.h"
#include "marking/kmarkaction.h"
#include "settings/kworkparamsettings.h"

#include <QRegularExpression>

#include <thread>

using mwtest::MainWindowTest;

namespace {

// Sets the stop flag of each of the four heads, true meaning stopped, then runs the event loop
// once so that whatever the change queued has been handled on return. The flags change one after
// another, so a listener can see mixed states in between.
void setHeads(bool stop1, bool stop2, bool stop3, bool stop4)
{
    PlcCuttingThread1::ins()->setPlcCutStop1(stop1);
    PlcCuttingThread2::ins()->setPlcCutStop2(stop2);
    PlcCuttingThread3::ins()->setPlcCutStop3(stop3);
    PlcCuttingThread4::ins()->setPlcCutStop4(stop4);
    QCoreApplication::processEvents();
}

} // namespace

class MarkingDialogQml : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The cutting threads are shared instances that outlive a test, so their flags are put
        // into a known state before the window is looked up and hidden.
        setHeads(true, true, true, true);
        PlcCuttingThread::ins()->setPlcCutStop(false);
        ASSERT_TRUE(win());
        win()->setVisible(false);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        win()->setVisible(false);
        KWorkParamSettings::ins()->setBPause(false);
        CuttingThreadContorls::ins()->setStopFlag(false);
        setHeads(true, true, true, true);
        // The base class tears down last, once the shared flags and settings are back at rest.
        MainWindowTest::TearDown();
    }
    static QQuickWindow* win()
    {
        // Gives null when the loader is not found, has no item yet or holds something that is not
        // a window. The other helpers use the result directly and rely on SetUp having asserted
        // it.
        QObject* loader = find(QStringLiteral("id_markingDialog"));
        return loader ? qobject_cast<QQuickWindow*>(loader->property("item").value<QObject*>()) : nullptr;
    }
    static QObject* part(const char* name)
    {
        return mwtest::findObject(win()->contentItem(), QString::fromLatin1(name));
    }
    static QString text() { return part("markingText")->property("text").toString(); }
    static void click(const char* button)
    {
        QObject* b = part(button);
        ASSERT_TRUE(b) << button;
        // Emitting the signal on the button itself keeps the test independent of mouse positions
        // and of the window being exposed.
        emitSignal(b, "clicked");
    }
    static void showIt()
    {
        win()->setVisible(true);
        QCoreApplication::processEvents();
        ASSERT_TRUE(win()->isVisible());
    }
};

// A dialog of the main window: kept above it, so a click on the main window does not bury it.
TEST_F(MarkingDialogQml, ADialogKeptAboveTheMainWindowAndCentredOnIt)
{
    QQuickWindow* w = win();
    EXPECT_FALSE(w->flags().testFlag(Qt::FramelessWindowHint));
    // The flags also carry hint bits. The mask leaves just the window type, which can then be
    // compared for equality.
    EXPECT_EQ(w->flags() & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_EQ(w->transientParent(), window());
    EXPECT_EQ(w->title(), QString::fromUtf8("标刻中"));
    EXPECT_EQ(w->modality(), Qt::NonModal);
    EXPECT_EQ(w->width(), 400);
    EXPECT_EQ(w->height(), 190);
    // Half of the space left over, cut to a whole pixel: a main window 1025 wide leaves 625, half
    // is 312.5, and x is 312.
    EXPECT_EQ(w->x(), int((window()->width() - 400) * 0.5));
    EXPECT_EQ(w->y(), int((window()->height() - 190) * 0.5));
    QObject* bg = part("markingBackground");
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->property("color").value<QColor>(), QColor("#f0f0f0"));
    QObject* border = bg->property("border").value<QObject*>();
    ASSERT_TRUE(border);
    EXPECT_EQ(border->property("color").value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(border->property("width").toInt(), 1);
    EXPECT_EQ(text(), QString::fromUtf8("标刻中"));
}

// The job's shapes done of its total and its time, refreshed while the window is up.
TEST_F(MarkingDialogQml, ShowsTheJobsProgress)
{
    showIt();
    const QString shown = part("markingProgress")->property("text").toString();
    const CuttingThreadContorls* c = CuttingThreadContorls::ins();
    // With a known total, 3 shapes of 10 read "已完成 3 / 10". A total of zero drops the slash and
    // leaves "已完成 3".
    const QString count = c->jobTotal() > 0 ? QStringLiteral("已完成 %1 / %2").arg(c->jobDone()).arg(c->jobTotal())
                                            : QStringLiteral("已完成 %1").arg(c->jobDone());
    EXPECT_TRUE(shown.startsWith(count)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QRegularExpression(QStringLiteral("用时 \\d\\d:\\d\\d:\\d\\d$"))))
        << shown.toStdString();
    QObject* timer = part("markingProgressTimer");
    ASSERT_TRUE(timer);
    // The refresh timer is tied to visibility: it runs while the window is up and has stopped once
    // the window is hidden.
    EXPECT_TRUE(timer->property("running").toBool());
    win()->setVisible(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(timer->property("running").toBool());
}

TEST_F(MarkingDialogQml, StopPauseAndGoOn)
{
    showIt();
    click("markingPause");
    // Pausing just raises a flag, and the text says that the shape in progress is finished first.
    // Resuming clears the flag and restores the text.
    EXPECT_TRUE(KWorkParamSettings::ins()->bPause());
    EXPECT_EQ(text(), QString::fromUtf8("当前图形加工完成将暂停"));
    click("markingResume");
    EXPECT_FALSE(KWorkParamSettings::ins()->bPause());
    EXPECT_EQ(text(), QString::fromUtf8("标刻中"));

    // Stop reaches the drilling controller and closes, also with nothing running.
    click("markingPause");
    ASSERT_FALSE(CuttingThreadContorls::ins()->isRunning());
    click("markingStop");
    EXPECT_TRUE(CuttingThreadContorls::ins()->stopFlag());
    EXPECT_FALSE(win()->isVisible());
    // Stop was clicked while paused, so the pause text has to be gone again before the window is
    // next shown.
    EXPECT_EQ(text(), QString::fromUtf8("标刻中"));
}

TEST_F(MarkingDialogQml, ClosesWhenTheJobEnds)
{
    // The drilling controller's end, also of a job it refused, from its own thread.
    CuttingThreadContorls::ins()->setRunning(true);
    showIt();
    // The join guarantees that the call has been made, but the window can react only when this
    // thread handles events, hence the polling below.
    std::thread([] { CuttingThreadContorls::ins()->setRunning(false); }).join();
    ASSERT_TRUE(ov::test::waitUntil([] {
        QCoreApplication::processEvents();
        return !win()->isVisible();
    }));

    showIt();
    emit KMarkAction::ins()->closeQML();
    QCoreApplication::processEvents();
    EXPECT_FALSE(win()->isVisible());

    showIt();
    PlcCuttingThread::ins()->setPlcCutStop(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(win()->isVisible());
    // Lowered again so that the part with four heads starts from a job that is not stopped as a
    // whole.
    PlcCuttingThread::ins()->setPlcCutStop(false);

    // Four heads at work: open until the last of them has stopped.
    setHeads(false, false, false, false);
    showIt();
    // Heads 2 and 4 are still working here, and after the next call just head 4 is. Neither state
    // may close the window.
    setHeads(true, false, true, false);
    EXPECT_TRUE(win()->isVisible());
    setHeads(true, true, true, false);
    EXPECT_TRUE(win()->isVisible());
    setHeads(true, true, true, true);
    EXPECT_FALSE(win()->isVisible());

    // Head 1's own show and hide.
    emit PlcCuttingThread1::ins()->showMarkingDialog();
    QCoreApplication::processEvents();
    EXPECT_TRUE(win()->isVisible());
    emit PlcCuttingThread1::ins()->colseMarkingDialog();
    QCoreApplication::processEvents();
    EXPECT_FALSE(win()->isVisible());
}
