// The edit hub: its shared state, the one undoable edit and its bounded history, erasing,
// the layer counters, and the hand-over of entities from other threads.
#include "base/kpromptservice.h"
#include "common/testsupport.h"
#include "document/kmodifyentitycommand.h"
#include "entity/entityjson.h"
#include "entity/kentitygroup.h"
#include "hubfixture.h"

#include <QDir>
#include <QJsonDocument>
#include <QMap>
#include <QSignalSpy>
#include <QThread>

#include <iterator>

using namespace doctest;

namespace {

// One value for each of the 64 layers, the size the layer lists of the hub have.
QList<bool> bools(bool v)
{
    QList<bool> l;
    for (int i = 0; i < 64; ++i)
        l << v;
    return l;
}

} // namespace

// The rows follow the order in which the hub declares its properties, because row i is compared
// with property i. A property that is added or moved needs its row at the same place.
TEST_F(HubTest, PropertiesStartAsDeclaredAndNotifyOnlyOnAChange)
{
    QList<QColor> colors = KDrawingDocument::layerColor();
    ASSERT_EQ(colors.size(), 64);
    QList<QColor> otherColors = colors;
    // One differing element out of 64 has to count as a change, for the colours as well as for the
    // frozen flags below.
    otherColors[5] = Qt::cyan;
    QList<bool> oneFrozen = bools(false);
    oneFrozen[7] = true;
    const struct {
        const char* name;
        const char* type;
        QVariant initial;
        QVariant other;
    } cases[] = {
        {"currentfileName", "QString", QString(), QStringLiteral("/d/a.ovc")},
        {"worldMousePosition", "QPointF", QPointF(0, 0), QPointF(1.5, -2)},
        {"currentOperation", "QString", QStringLiteral("select"), QStringLiteral("drawLine")},
        {"appVer", "QString", QString(), QStringLiteral("VTRMarking 1")},
        {"layerFrozen", "QList<bool>", QVariant::fromValue(bools(false)), QVariant::fromValue(oneFrozen)},
        {"layerVisible", "QList<bool>", QVariant::fromValue(bools(true)), QVariant::fromValue(bools(false))},
        {"layerColor", "QList<QColor>", QVariant::fromValue(colors), QVariant::fromValue(otherColors)},
        {"drawFindEdgeAxisX_pt1", "QPointF", QPointF(0, 0), QPointF(1, 2)},
        {"drawFindEdgeAxisX_pt2", "QPointF", QPointF(0, 0), QPointF(3, 4)},
        {"drawFindEdgeAxisY_pt1", "QPointF", QPointF(0, 0), QPointF(5, 6)},
        {"drawFindEdgeAxisY_pt2", "QPointF", QPointF(0, 0), QPointF(7, 8)},
        {"drawFindEdgeOrginPt", "QPointF", QPointF(0, 0), QPointF(9, 10)},
        {"drawFindEdgeSpaceAngle", "double", 0.0, 0.25},
        {"drawCurseXPoints", "QList<double>", QVariant::fromValue(QList<double>()),
         QVariant::fromValue(QList<double>{1, 2})},
        {"drawCurseYPoints", "QList<double>", QVariant::fromValue(QList<double>()),
         QVariant::fromValue(QList<double>{3})},
        {"drawPowerPoints", "QList<double>", QVariant::fromValue(QList<double>()),
         QVariant::fromValue(QList<double>{4})},
        {"drawPowerVelocityPoints", "QList<double>", QVariant::fromValue(QList<double>()),
         QVariant::fromValue(QList<double>{5})},
        {"isProcessDialogShow", "bool", false, true},
        {"progressDialogRatio", "double", 0.0, 0.5},
        {"progressDialogTitle", "QString", QString(), QStringLiteral("检查引线")},
    };
    // Lists compare by value inside QVariant too.
    QMetaType::registerEqualsComparator<QList<bool>>();
    // Has to happen before the first comparison: without a comparator Qt 5 compares such values by
    // address, and equal lists would come out as different.
    QMetaType::registerEqualsComparator<QList<QColor>>();
    QMetaType::registerEqualsComparator<QList<double>>();
    const QMetaObject* mo = hub()->metaObject();
    // The offset skips what QObject brings along, such as objectName. Equal counts keep the loop
    // from reading past either side.
    ASSERT_EQ(mo->propertyCount() - mo->propertyOffset(), int(std::size(cases)));
    QStringList signalOrder;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const QMetaProperty p = mo->property(mo->propertyOffset() + int(i));
        // Fatal, since after one misplaced name the remaining rows would be compared with the
        // wrong properties.
        ASSERT_STREQ(p.name(), c.name);
        EXPECT_STREQ(p.typeName(), c.type) << c.name;
        EXPECT_EQ(p.read(hub()), c.initial) << c.name;
        // Collected here to be held against the order of the signal declarations below.
        signalOrder << QString::fromLatin1(p.notifySignal().name());

        QSignalSpy changed(hub(), p.notifySignal());
        // A copy equal by value is no change.
        ASSERT_TRUE(p.write(hub(), QVariant(c.initial)));
        EXPECT_EQ(changed.count(), 0) << c.name;
        // The count goes 0, 1, 1: the initial value again is silent, the new value notifies once,
        // and the same new value is silent again.
        ASSERT_TRUE(p.write(hub(), c.other));
        EXPECT_EQ(changed.count(), 1) << c.name;
        EXPECT_EQ(p.read(hub()), c.other) << c.name;
        ASSERT_TRUE(p.write(hub(), c.other));
        EXPECT_EQ(changed.count(), 1) << c.name;
        // The hub is a shared object, so each property is put back for whoever uses it next.
        p.write(hub(), c.initial);
    }

    // The property signals in property order, then the hub's own two.
    QStringList declared;
    // Starts at the hub's own methods, so the signals inherited from its base classes stay out of
    // the list.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        if (mo->method(i).methodType() == QMetaMethod::Signal)
            declared << QString::fromLatin1(mo->method(i).name());
    }
    EXPECT_EQ(declared, signalOrder + QStringList({"notifyReset", "notifyAddEntity"}));
    EXPECT_EQ(hub()->undoLimit(), 10);
}

TEST_F(HubTest, EditsExchangeTheSameObjectsWithinATenStepHistory)
{
    // Erase, undo, redo: the same objects go and come back, each step repainted.
    const KEntityHandle a = added(point(1, 1)), b = added(point(2, 2));
    {
        Announcements seen;
        // Pushing already runs the erase, so push, undo and redo give the three updates expected
        // below.
        hub()->push(new KModifyEntityCommand({a}, {}, QStringLiteral("erase")));
        EXPECT_EQ(doc()->entities(), QList<KEntityHandle>{b});
        hub()->undo();
        EXPECT_EQ(doc()->count(), 2);
        // Only membership is checked: the undo has to bring back this same handle, wherever it
        // lands in the list.
        EXPECT_TRUE(doc()->entities().contains(a));
        hub()->redo();
        EXPECT_EQ(doc()->entities(), QList<KEntityHandle>{b});
        EXPECT_EQ(seen.seen(), QStringList({"update", "update", "update"}));
    }
    hub()->clear();
    doc()->clear();

    // Eleven edits: the first falls out of the history, its entity stays drawn.
    QList<KEntityHandle> drawn;
    // Steps 0 to 10 are pushed with a limit of ten, so step 0 drops out. Ten undos then remove
    // points 1 to 10 and point 0 can no longer be taken back.
    for (int i = 0; i < 11; ++i) {
        drawn << point(i, 0);
        hub()->push(new KModifyEntityCommand({}, {drawn.last()}, QString::number(i)));
    }
    int undone = 0;
    while (hub()->canUndo()) {
        hub()->undo();
        ++undone;
    }
    EXPECT_EQ(undone, 10);
    EXPECT_EQ(doc()->entities(), QList<KEntityHandle>{drawn.first()});

    // An edit after two undos drops them: redo has nothing left.
    hub()->clear();
    doc()->clear();
    for (int i = 0; i < 3; ++i)
        hub()->push(new KModifyEntityCommand({}, {point(i, 1)}, QString::number(i)));
    // Two undos leave only the point of step 0. Pushing the late one discards steps 1 and 2, which
    // gives the two entities counted at the end.
    hub()->undo();
    hub()->undo();
    const KEntityHandle late = point(9, 9);
    hub()->push(new KModifyEntityCommand({}, {late}, QStringLiteral("late")));
    EXPECT_FALSE(hub()->canRedo());
    const QList<KEntityHandle> before = doc()->entities();
    // With nothing left to redo, the call must leave the drawing as it is.
    hub()->redo();
    EXPECT_EQ(doc()->entities(), before);
    EXPECT_EQ(doc()->count(), 2);
}

TEST_F(HubTest, EraseTakesOnlyWhatCountsAsSelected)
{
    // The third argument is the layer, so freezing layer 4 below affects only the second point.
    const KEntityHandle a = added(point(1, 1, 1)), frozen = added(point(2, 2, 4));
    Announcements seen;
    // First nothing is selected, then only an entity on a frozen layer. Neither call may leave a
    // history step or an announcement.
    hub()->eraseSelected();
    doc()->setEntityFlag(frozen, KEntity::Selected, true);
    KDrawingDocument::setLayerFrozen(4, true);
    hub()->eraseSelected();
    EXPECT_EQ(hub()->count(), 0);
    EXPECT_TRUE(seen.seen().isEmpty()) << seen.seen().join(',').toStdString();

    // Both points now carry the flag, yet only the one on the unfrozen layer goes.
    doc()->setEntityFlag(a, KEntity::Selected, true);
    hub()->eraseSelected();
    EXPECT_EQ(seen.seen(), QStringList({"info:删除", "update"}));
    ASSERT_EQ(hub()->count(), 1);
    EXPECT_EQ(hub()->text(0), QStringLiteral("删除"));
    EXPECT_EQ(doc()->entities(), QList<KEntityHandle>{frozen});
    hub()->undo();
    EXPECT_TRUE(doc()->entities().contains(a));
}

TEST_F(HubTest, LayerCountersCountPartsAndAlwaysOfferLayerOne)
{
    // Three points on one layer inside a single entity: the counter has to report 3, not 1.
    const auto group = [](int layer) {
        return KEntityHandle(new KEntityGroup({point(0, 0, layer), point(1, 0, layer), point(2, 0, layer)}));
    };
    const struct {
        const char* what;
        QList<KEntityHandle> drawing;
        // Layers absent from the map are expected to be zero, as value() returns 0 for them. Layer
        // 1 reads one for an empty drawing and for parts on layer 0 alone, but stays at zero when
        // the only parts lie on layer 2.
        QMap<int, int> nonZero;
    } cases[] = {
        {"empty", {}, {{1, 1}}},
        {"two on layer 0", {point(0, 0, 0), point(1, 1, 0)}, {{0, 2}, {1, 1}}},
        {"group of three on layer 2", {group(2)}, {{2, 3}}},
        {"layers 0, 1 and 5",
         {point(0, 0, 0), point(0, 0, 1), point(0, 0, 5), point(1, 0, 5)},
         {{0, 1}, {1, 1}, {5, 2}}},
    };
    for (const auto& c : cases) {
        doc()->clear();
        for (const KEntityHandle& e : c.drawing)
            doc()->addEntity(e);
        const QList<int> counts = hub()->countByLayerIndex();
        ASSERT_EQ(counts.size(), 64) << c.what;
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(counts[i], c.nonZero.value(i)) << c.what << " layer " << i;
    }
}

TEST_F(HubTest, PrintDataLogsEachSelectedEntityAsJson)
{
    const KEntityHandle a = added(line(0, 0, 3, 4)), b = added(point(5, 5)), c = added(point(7, 7, 3));
    doc()->setEntityFlag(a, KEntity::Selected, true);
    doc()->setEntityFlag(c, KEntity::Selected, true);
    // Created only now, so it collects what printData logs and nothing from the set-up.
    Messages messages;
    hub()->printData();
    const QStringList lines = messages.infos();
    ASSERT_EQ(lines.size(), 2);
    QList<QJsonObject> logged;
    // Each log line has to be a complete JSON object by itself. The checks below do not depend on
    // the order of the lines.
    for (const QString& l : lines)
        logged << QJsonDocument::fromJson(l.toUtf8()).object();
    EXPECT_TRUE(logged.contains(entityToJson(a)));
    EXPECT_TRUE(logged.contains(entityToJson(c)));
    EXPECT_FALSE(logged.contains(entityToJson(b)));
}

TEST_F(HubTest, CloseIsConfirmedOnlyByYes)
{
    KPrompt asked;
    // NoButton stands for a question that ended without a choice, and it has to keep the program
    // open just like No.
    for (const auto& [answer, result] : {std::pair{int(QMessageBox::Yes), true}, std::pair{int(QMessageBox::No), false},
                                         std::pair{int(QMessageBox::NoButton), false}}) {
        // The init-capture is needed because C++17 does not let a lambda capture a structured
        // binding directly.
        KPromptService::ins()->setResponder([&asked, answer = answer](const KPrompt& p) {
            asked = p;
            KPromptAnswer a;
            a.button = answer;
            return a;
        });
        EXPECT_EQ(hub()->ensureToClose(), result) << answer;
    }
    // The responder writes to a local variable, so it must be gone before the test returns. That
    // variable still holds the last question, which is checked next.
    KPromptService::ins()->clearResponder();
    EXPECT_EQ(asked.kind, KPrompt::Question);
    EXPECT_TRUE(asked.title.isEmpty());
    EXPECT_EQ(asked.text, QStringLiteral("要关闭程序吗 "));
    EXPECT_EQ(asked.buttons, int(QMessageBox::Yes | QMessageBox::No));
    EXPECT_EQ(asked.defaultButton, int(QMessageBox::No));
}

TEST_F(HubTest, ExceptionTestAborts)
{
    // This style runs the test binary afresh for the child, which avoids forking a process that
    // already has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern matches any output, so only the death itself is checked; it happens in the
    // child and the test run goes on.
    EXPECT_DEATH(hub()->exceptionTest(), "");
}

TEST_F(HubTest, EntityHandedOverFromAWorkerIsAddedOnTheGuiThread)
{
    ov::test::TempAppDir dir;
    // The current directory belongs to the whole process, so it is kept here and set back once the
    // hand-over is done.
    const QString cwd = QDir::currentPath();
    QDir().mkpath(dir.dataDir());
    QDir::setCurrent(dir.dataDir());
    hub()->init();
    // A second connection would add the handed entity twice, which the count of one below would
    // reveal.
    hub()->init(); // connected once, however often start-up runs

    // The store's addition resets the break-point switch: it tells on which thread it ran.
    KUserSetting::ins()->setIsBreakPointLocating(true);
    QThread* addedOn = nullptr;
    // Connected without a receiver object, the lambda runs directly in the thread that emits the
    // signal, so it records the thread of the addition.
    const QMetaObject::Connection c = QObject::connect(KUserSetting::ins(), &KUserSetting::isBreakPointLocatingChanged,
                                                       [&addedOn] { addedOn = QThread::currentThread(); });
    Announcements seen;
    // A bare pointer crosses the threads. The drawing's handle must end up holding this very
    // object, not a copy.
    KEntity* handed = new KEntityPoint(3, 4);
    QThread* worker = QThread::create([handed] { emit KActionDispatch::ins()->notifyAddEntity(handed); });
    worker->start();
    // The GUI thread is blocked here and runs no events, so the addition can only come after the
    // worker has finished.
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    EXPECT_TRUE(ov::test::waitUntil([] { return KDrawingDocument::ins()->count() > 0; }));
    // One more round of events, so that a second delivery would have arrived before the entities
    // are counted.
    QCoreApplication::processEvents();
    // The lambda refers to a local variable and the settings object outlives this test.
    QObject::disconnect(c);
    QDir::setCurrent(cwd);

    ASSERT_EQ(doc()->count(), 1);
    EXPECT_EQ(doc()->entities().first().data(), handed);
    EXPECT_EQ(addedOn, QCoreApplication::instance()->thread());
    // An entity handed over this way goes straight into the drawing: it is no undoable step and
    // nothing is announced.
    EXPECT_EQ(hub()->count(), 0);
    EXPECT_TRUE(seen.seen().isEmpty());
}
