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

#include <QMouseEvent>

using mwtest::MainWindowTest;

namespace {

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
        MainWindowTest::TearDown();
    }
    static QQuickWindow* win()
    {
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
        emitSignal(b, "clicked");
    }
    static void showIt()
    {
        win()->setVisible(true);
        QCoreApplication::processEvents();
        ASSERT_TRUE(win()->isVisible());
    }
};

TEST_F(MarkingDialogQml, AFramelessWindowCentredOnTheMainWindow)
{
    QQuickWindow* w = win();
    EXPECT_TRUE(w->flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(w->flags().testFlag(Qt::Window));
    EXPECT_EQ(w->modality(), Qt::NonModal);
    EXPECT_EQ(w->width(), 400);
    EXPECT_EQ(w->height(), 150);
    EXPECT_EQ(w->x(), int((window()->width() - 400) * 0.5));
    EXPECT_EQ(w->y(), int((window()->height() - 150) * 0.5));
    QObject* bg = part("markingBackground");
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->property("color").value<QColor>(), QColor("#f0f0f0"));
    QObject* border = bg->property("border").value<QObject*>();
    ASSERT_TRUE(border);
    EXPECT_EQ(border->property("color").value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(border->property("width").toInt(), 1);
    EXPECT_EQ(text(), QString::fromUtf8("标刻中"));

    // Dragging the background moves the window by the mouse's way.
    showIt();
    const int x = w->x(), y = w->y();
    auto mouse = [w](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    mouse(QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(40, 30), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(40, 30), Qt::NoButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->x(), x + 30);
    EXPECT_EQ(w->y(), y + 20);
}

TEST_F(MarkingDialogQml, StopPauseAndGoOn)
{
    showIt();
    click("markingPause");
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
    EXPECT_EQ(text(), QString::fromUtf8("标刻中"));
}

TEST_F(MarkingDialogQml, ClosesWhenTheJobEnds)
{
    showIt();
    emit KMarkAction::ins()->closeQML();
    QCoreApplication::processEvents();
    EXPECT_FALSE(win()->isVisible());

    showIt();
    PlcCuttingThread::ins()->setPlcCutStop(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(win()->isVisible());
    PlcCuttingThread::ins()->setPlcCutStop(false);

    // Four heads at work: open until the last of them has stopped.
    setHeads(false, false, false, false);
    showIt();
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
