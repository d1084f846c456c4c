// The line's dialogs inside the real main window: the capture error choice, the taught
// platform points and the PLC settings group.
#include "calibration/kgalvocali.h"
#include "line/plcpollingthread.h"
#include "line/seektarget.h"
#include "mainwindow_fixture.h"
#include "motion/usermcccontrolmanager.h"
#include "settings/extendedparameter.h"

#include <QFile>
#include <QQuickItem>

using namespace mwtest;

namespace {

// Adds two helpers to the main window fixture: one shows a dialog directly, the other imitates a
// user finishing an edit. The tests work on the application's shared singletons, so each one ends
// by writing plain values back to them.
class LineDialogQml : public MainWindowTest {
protected:
    // Returns null when the loader yields no dialog, so callers assert on the result before using
    // it.
    QQuickItem* open(const char* loader)
    {
        QQuickItem* d = dialog(loader);
        if (d) {
            d->setVisible(true);
            QCoreApplication::processEvents();
        }
        return d;
    }
    // Setting text from code does not count as finishing an edit, so the signal the handlers wait
    // for is raised by name. The fatal assertions leave only this helper, not the calling test,
    // which is why callers still check the stored value.
    static void edit(QObject* field, const QString& text)
    {
        ASSERT_TRUE(field);
        field->setProperty("text", text);
        ASSERT_TRUE(QMetaObject::invokeMethod(field, "editingFinished"));
    }
};

} // namespace

TEST_F(LineDialogQml, EachCaptureErrorButtonSetsTheChoiceThenEndsTheWaitAndCloses)
{
    QQuickItem* d = dialog("id_seekErrorDialog");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->width(), 700);
    EXPECT_EQ(d->height(), 400);
    SeekTarget* s = SeekTarget::ins();
    // No button stands for -1, so a wait that never ends fails the first comparison. Later passes
    // need no reset, because the codes differ: a leftover 1 fails where seekSkip expects 2.
    int choiceWhenReleased = -1;
    // Samples the choice at the instant the wait flag drops. If a button ended the wait before
    // storing its choice, seekSkip would record the previous 1 instead of 2. The lambda refers to
    // local variables, hence the disconnect at the end.
    const auto conn = QObject::connect(s, &SeekTarget::isWaitErrProceChanged, [&] {
        if (!s->isWaitErrProce())
            choiceWhenReleased = s->seekErrProceType();
    });
    const std::pair<const char*, int> buttons[] = {
        {"seekContinue", 1}, {"seekSkip", 2}, {"seekReplace", 3}, {"seekTakeAway", 4}};
    for (const auto& b : buttons) {
        EXPECT_FALSE(d->isVisible());
        emit PlcPollingThread::ins()->openMesgForSeekErr();
        QCoreApplication::processEvents();
        EXPECT_TRUE(d->isVisible()) << b.first;
        // Gives the click a wait to end. The lambda ignores this rise, since it records only when
        // the flag is false.
        s->setIsWaitErrProce(true);
        clickIn(d, b.first);
        EXPECT_EQ(choiceWhenReleased, b.second) << b.first;
        EXPECT_FALSE(s->isWaitErrProce());
        // Closing may need several turns of the event loop, so it is polled for up to 2000 ms. The
        // next pass begins by expecting a hidden dialog.
        ASSERT_TRUE(ov::test::waitUntil(
            [&] {
                QCoreApplication::processEvents();
                return !d->isVisible();
            },
            2000));
    }
    QObject::disconnect(conn);
    s->setSeekErrProceType(0);
}

TEST_F(LineDialogQml, TaughtPointsAreTypedTakenFromTheAxesMovedAndSaved)
{
    QQuickItem* d = open("id_feedingDialog");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->property("title").toString(), QStringLiteral("平台参数"));
    ExtendedParameter* e = ExtendedParameter::ins();

    edit(findObject(d, QStringLiteral("y1FeedingPoint")), QStringLiteral("12.5"));
    EXPECT_EQ(e->y1FeedingPoint(), 12.5);
    // Text that is not wholly a number must leave the stored value alone. Reading just the leading
    // digits would give 12, which the next check tells apart from 12.5.
    edit(findObject(d, QStringLiteral("y1FeedingPoint")), QStringLiteral("12x"));
    EXPECT_EQ(e->y1FeedingPoint(), 12.5);
    edit(findObject(d, QStringLiteral("cleans")), QStringLiteral("3"));
    EXPECT_EQ(e->cleans(), 3);

    UserMccControlManager* m = UserMccControlManager::ins();
    const QList<double> pos = m->axisPos(), pos2 = m->axisPos2();
    // Every axis from index 1 up has its own value across both lists, so a button reading the
    // wrong axis or list shows up: 2.5 can only be index 2 of the first, 13 only index 3 of the
    // second.
    m->setAxisPos({0, 1.5, 2.5, 3.5, 4.5});
    m->setAxisPos2({0, 11, 12, 13, 14});
    // A button that fills two points has a row for each: x2StartPointGet must store 2.5 in
    // x2StartPoint and 4.5 in y2StartPoint. The prop string names both the stored property and the
    // dialog's field.
    const struct {
        const char* button;
        const char* prop;
        double want;
    } takes[] = {
        {"x1StartPointGet", "y1StartPoint", 3.5},      {"x2StartPointGet", "x2StartPoint", 2.5},
        {"x2StartPointGet", "y2StartPoint", 4.5},      {"z3OriginalPointGet", "z3OriginalPoint", 13},
        {"z5OriginalPointGet", "z5OriginalPoint", 11}, {"y2BlankingPointGet", "y2BlankingPoint", 4.5},
        {"x4WastePoint_2Get", "x4WastePoint_2", 1.5},  {"x4WastePoint_2Get", "y4WastePoint_2", 4.5},
        {"x2NGPoint_1Get", "y2NGPoint_1", 3.5},        {"NGPointXGet", "NGPointX", 1.5},
        {"endCleanY_2Get", "endCleanY_2", 4.5},        {"breakPoint1Get", "breakPoint1", 3.5},
    };
    for (const auto& t : takes) {
        clickIn(d, t.button);
        EXPECT_EQ(e->property(t.prop).toDouble(), t.want) << t.button << " " << t.prop;
        EXPECT_EQ(findObject(d, QString::fromLatin1(t.prop))->property("text").toString(), QString::number(t.want))
            << t.prop;
    }

    // No card here: the moves return at once (they never wait) and raise no QML error.
    clickIn(d, "y1FeedingPointMove");
    clickIn(d, "NGPointXMove");
    QCoreApplication::processEvents();

    clickIn(d, "feedingConfirm");
    QFile config(QStringLiteral("OVMarkConfig.json"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    // Compares raw text, so the key, the single space after the colon and the number must all
    // match. The number is the 12.5 typed at the start, which outlived the refused entry.
    EXPECT_TRUE(config.readAll().contains("\"y1FeedingPoint\": 12.5"));

    m->setAxisPos(pos);
    m->setAxisPos2(pos2);
    for (const char* p : {"y1StartPoint", "x2StartPoint", "y2StartPoint", "z3OriginalPoint", "z5OriginalPoint",
                          "y2BlankingPoint", "x4WastePoint_2", "y4WastePoint_2", "y2NGPoint_1", "NGPointX",
                          "endCleanY_2", "breakPoint1", "y1FeedingPoint"})
        e->setProperty(p, 0.0);
    e->setCleans(1);
    d->setVisible(false);
}

TEST_F(LineDialogQml, TheHiddenRotationTestGroupEditsThePlcRangeAndTheTestAngle)
{
    QQuickItem* d = open("id_PLCConnectDialog");
    ASSERT_TRUE(d);
    QObject* group = findObject(d, QStringLiteral("rotateTestGroup"));
    ASSERT_TRUE(group);
    // The group stays hidden, yet its fields can still be edited here because the helper raises
    // their signal directly and needs no keyboard focus.
    EXPECT_FALSE(group->property("visible").toBool());
    EXPECT_EQ(group->property("title").toString(), QStringLiteral("旋转图像测试"));
    PlcPollingThread* p = PlcPollingThread::ins();
    edit(findObject(d, QStringLiteral("endDT")), QStringLiteral("310"));
    EXPECT_EQ(p->endDT(), "310");
    edit(findObject(d, QStringLiteral("testAngle")), QStringLiteral("1.5"));
    EXPECT_EQ(KGalvoCali::ins()->testrotateAngle(), 1.5);
    edit(findObject(d, QStringLiteral("startDT")), QStringLiteral("305"));
    EXPECT_EQ(p->startDT(), "305");
    // Has to follow the startDT edit: the text "305" typed there is expected back as the number
    // 305.
    clickIn(d, "plcAddressRead");
    EXPECT_EQ(p->cardWarningValue(), 305);
    p->setStartDT(QStringLiteral("300"));
    p->setEndDT(QStringLiteral("303"));
    p->setCardWarningValue(0);
    KGalvoCali::ins()->setTestrotateAngle(0);
    d->setVisible(false);
}
