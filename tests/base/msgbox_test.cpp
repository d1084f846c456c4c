/*
 * Shows notices through a holder that keeps one box at a time, and checks when a box is hidden and
 * when it is deleted. A timer only hides its box; a newer notice or release() deletes it. The last
 * test checks which message texts the filter matches.
 */
#include "base/kmessagebox.h"
#include "common/testsupport.h"

#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

TEST(MsgBox, NewerNoticeReplacesTheOlderAndHidesOnItsOwnTime)
{
    KMessageBox holder;
    holder.showInformation(QStringLiteral("保存成功"), 5000);
    // A QPointer turns null when its box is deleted, so the deletion can be seen without touching
    // a dead object.
    QPointer<QMessageBox> first = holder.current();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("OVMark"));
    EXPECT_EQ(first->icon(), QMessageBox::Information);

    QThread::msleep(300);
    holder.showInformation(QStringLiteral("second"), 200);
    QPointer<QMessageBox> second = holder.current();
    EXPECT_TRUE(first.isNull());
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isVisible());
    // The first notice had about 4700 ms left; hiding within 2000 shows that the second runs on
    // its own 200.
    EXPECT_TRUE(ov::test::waitUntil([&] { return !second->isVisible(); }, 2000));
    EXPECT_TRUE(second); // hidden, kept until replaced
}

TEST(MsgBox, ReplacedNoticeNeverFiresItsTimer)
{
    KMessageBox holder;
    holder.showWarning(QStringLiteral("timed"), 50);
    QPointer<QMessageBox> timed = holder.current();
    holder.showWarningWithTitle(QStringLiteral("标题"), QStringLiteral("stays"));
    QPointer<QMessageBox> stays = holder.current();
    EXPECT_TRUE(timed.isNull());
    ov::test::waitUntil([] { return false; }, 250); // let the old timer's time pass
    ASSERT_TRUE(stays);
    EXPECT_TRUE(stays->isVisible());
    EXPECT_EQ(stays->windowTitle(), QStringLiteral("标题"));
    holder.release();
    EXPECT_TRUE(stays.isNull());
}

TEST(MsgBox, MessageFilter)
{
    KMessageBox holder;
    const struct {
        const char* text;
        bool match;
    } cases[] = {
        {"qrc:/main.qml:12: TypeError: Cannot read property 'strColor' of null", true},
        {"TYPEERROR: CANNOT READ PROPERTY 'STRCOLOR' OF NULL", true},
        {"'strColor' of undefined", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(holder.messageFilter(QString::fromUtf8(c.text)), c.match) << c.text;
}
