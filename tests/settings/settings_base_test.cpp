// The settings base: declared properties, compare-and-notify, fixed-shape lists, the section
// reader and writer with their exceptions, and the thread rules.
#include "common/testsupport.h"
#include "objectproperties.h"
#include "perturbedfields.h"
#include "settings/jsonsection.h"
#include "settingsfixture.h"

#include <QJsonDocument>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Malformed text becomes an empty object, which the reader treats as having nothing to apply.
QJsonObject parse(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

} // namespace

TEST(SettingsBase, MacroDeclaresNotifyingPropertiesThroughMoc)
{
    TSampleSettings s;
    const QMetaObject* mo = s.metaObject();
    for (const char* name : {"count", "speed", "enabled", "label", "names", "perLayer", "grid", "cube"}) {
        const int i = mo->indexOfProperty(name);
        // The index must be valid before the property is fetched, so a missing name ends the test
        // here.
        ASSERT_GE(i, 0) << name;
        const QMetaProperty p = mo->property(i);
        EXPECT_TRUE(p.isWritable()) << name;
        ASSERT_TRUE(p.hasNotifySignal()) << name;
        EXPECT_EQ(QByteArray(p.notifySignal().name()), QByteArray(name) + "Changed");
    }
    // Written by name (as QML does) it goes through the same setter.
    QSignalSpy spy(&s, &TSampleSettings::speedChanged);
    // setProperty() returns true only for a declared property; an undeclared name would become a
    // dynamic one and return false.
    EXPECT_TRUE(s.setProperty("speed", 12.5));
    EXPECT_EQ(s.speed(), 12.5);
    EXPECT_EQ(spy.count(), 1);
}

TEST(SettingsBase, SetterNotifiesOnlyOnChange)
{
    TSampleSettings s;
    QSignalSpy count(&s, &TSampleSettings::countChanged);
    QSignalSpy grid(&s, &TSampleSettings::gridChanged);
    QSignalSpy names(&s, &TSampleSettings::namesChanged);

    // 5 is the default, so nothing changes. Of the two calls with 6 that follow, only the first
    // notifies.
    s.setCount(5);
    EXPECT_EQ(count.count(), 0);
    s.setCount(6);
    s.setCount(6);
    EXPECT_EQ(count.count(), 1);

    auto g = s.grid();
    s.setGrid(g); // equal element by element
    EXPECT_EQ(grid.count(), 0);
    // A change two levels deep must still be seen by the comparison.
    g[2][1] = 4.0;
    s.setGrid(g);
    EXPECT_EQ(grid.count(), 1);
    EXPECT_EQ(s.grid()[2][1], 4.0);

    // The list starts with the single entry Default, so this equals the current value.
    s.setNames({QStringLiteral("Default")});
    EXPECT_EQ(names.count(), 0);
    s.setNames({QStringLiteral("Default"), QStringLiteral("A")});
    EXPECT_EQ(names.count(), 1);
}

TEST(SettingsBase, FixedListsKeepTheirShapeWhenAssigned)
{
    TSampleSettings s;
    // Too long, ragged and too short copies: the shape stays, positions present are taken.
    s.setPerLayer({1, 2, 3, 4, 5, 6});
    // Four positions exist, so 5 and 6 are dropped. The next call gives one value and replaces
    // position 0 alone.
    EXPECT_EQ(s.perLayer(), (QList<int>{1, 2, 3, 4}));
    s.setPerLayer({9});
    EXPECT_EQ(s.perLayer(), (QList<int>{9, 2, 3, 4}));

    s.setGrid({{5.0}, {6.0, 7.0, 8.0}});
    // The grid is three rows of two, filled with 1.0. Row 0 takes 5.0 and keeps its second value,
    // row 1 loses the surplus 8.0, and the missing row 2 stays as it was.
    EXPECT_EQ(s.grid(), (QList<QList<double>>{{5.0, 1.0}, {6.0, 7.0}, {1.0, 1.0}}));

    s.setCube({{{0.5}}, {}, {{1.0}}});
    const auto c = s.cube();
    // The third outer block is surplus and is dropped, the empty second one changes nothing, and
    // 0.5 replaces just the first number of the first block.
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[0][0], (QList<double>{0.5, 7.0}));
    EXPECT_EQ(c[1][1], (QList<double>{7.0, 7.0}));

    // A free list takes what it is given.
    s.setPoints({1.0, 2.0, 3.0});
    EXPECT_EQ(s.points().size(), 3);
    s.setNames({});
    EXPECT_TRUE(s.names().isEmpty());
}

TEST(SettingsBase, ReaderAppliesOnlyPresentMembersByTheRules)
{
    struct Case {
        const char* json;
        std::function<void(const TSampleSettings&)> check;
    };
    // An absent member keeps its value; a present scalar of the wrong type reads as its type's
    // zero, without conversion from text or between bool and number. An int must also be whole, so
    // 2.5 gives 0 and not 2. transient is not read at all and stays at 9.
    const std::vector<Case> cases = {
        {"{}",
         [](const TSampleSettings& s) {
             EXPECT_EQ(s.count(), 5);
             EXPECT_EQ(s.label(), "abc");
         }},
        {R"({"count": 2.5})", [](const TSampleSettings& s) { EXPECT_EQ(s.count(), 0); }},
        {R"({"count": 3})", [](const TSampleSettings& s) { EXPECT_EQ(s.count(), 3); }},
        // The int range on both sides: its ends are taken, one past them reads as 0.
        {R"({"count": 2147483647})", [](const TSampleSettings& s) { EXPECT_EQ(s.count(), INT_MAX); }},
        {R"({"count": 2147483648})", [](const TSampleSettings& s) { EXPECT_EQ(s.count(), 0); }},
        {R"({"count": -2147483648})", [](const TSampleSettings& s) { EXPECT_EQ(s.count(), INT_MIN); }},
        {R"({"count": -2147483649})", [](const TSampleSettings& s) { EXPECT_EQ(s.count(), 0); }},
        {R"({"count": 3000000000})", [](const TSampleSettings& s) { EXPECT_EQ(s.count(), 0); }},
        {R"({"count": "3"})", [](const TSampleSettings& s) { EXPECT_EQ(s.count(), 0); }},
        {R"({"count": true})", [](const TSampleSettings& s) { EXPECT_EQ(s.count(), 0); }},
        {R"({"speed": null})", [](const TSampleSettings& s) { EXPECT_EQ(s.speed(), 0.0); }},
        {R"({"speed": 2.25})", [](const TSampleSettings& s) { EXPECT_EQ(s.speed(), 2.25); }},
        {R"({"enabled": 1})", [](const TSampleSettings& s) { EXPECT_FALSE(s.enabled()); }},
        {R"({"label": 4})", [](const TSampleSettings& s) { EXPECT_EQ(s.label(), QString()); }},
        {R"({"names": ["x", 1]})",
         [](const TSampleSettings& s) {
             // A free list takes its length from the JSON; the number in it reads as an empty
             // string and keeps its place.
             EXPECT_EQ(s.names(), (QStringList{"x", ""}));
         }},
        {R"({"names": "x"})", [](const TSampleSettings& s) { EXPECT_TRUE(s.names().isEmpty()); }},
        {R"({"perLayer": [1, 2.5, "x", 4, 5, 6]})",
         [](const TSampleSettings& s) {
             // 2.5 and the string read as 0 at their own positions, so 4 still lands in the
             // fourth; 5 and 6 fall off the end.
             EXPECT_EQ(s.perLayer(), (QList<int>{1, 0, 0, 4}));
         }},
        {R"({"perLayer": "x"})",
         [](const TSampleSettings& s) {
             // A string in place of the flat list gives zeros at the declared length, not an empty
             // list.
             EXPECT_EQ(s.perLayer(), (QList<int>{0, 0, 0, 0}));
         }},
        {R"({"grid": [[9], 3, [1, 2, 3]]})",
         [](const TSampleSettings& s) {
             // In a nested list, a row that is no array is passed over: the 3 leaves row 1 at its
             // ones. Row 0 keeps its second value, and row 2 drops the surplus 3.
             EXPECT_EQ(s.grid(), (QList<QList<double>>{{9, 1}, {1, 1}, {1, 2}}));
         }},
        {R"({"cube": [[[100, 200]]]})",
         [](const TSampleSettings& s) {
             EXPECT_EQ(s.cube()[0][0], (QList<double>{100, 200}));
             EXPECT_EQ(s.cube()[0][1], (QList<double>{7, 7}));
             EXPECT_EQ(s.cube()[1][0], (QList<double>{7, 7}));
         }},
        {R"({"flags": [true, 1, "t", true]})",
         [](const TSampleSettings& s) {
             // Three positions exist: 1 and the string read as false, and the fourth entry is
             // dropped.
             EXPECT_EQ(s.flags(), (QList<bool>{true, false, false}));
         }},
        {R"({"points": [1, "a", 3]})",
         [](const TSampleSettings& s) {
             EXPECT_EQ(s.points(), (QList<double>{1, 0, 3}));
         }},
        {R"({"transient": 1})", [](const TSampleSettings& s) { EXPECT_EQ(s.transient(), 9); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A new object for each case, so a member the JSON omits is compared with its default and
        // not with an earlier case's value.
        TSampleSettings s;
        s.fromJson(parse(c.json));
        c.check(s);
    }
}

TEST(SettingsBase, ReaderNotifiesByTheMemberExceptions)
{
    TSampleSettings s;
    QSignalSpy count(&s, &TSampleSettings::countChanged);
    QSignalSpy grid(&s, &TSampleSettings::gridChanged);
    QSignalSpy tol(&s, &TSampleSettings::tolChanged);
    QSignalSpy quiet(&s, &TSampleSettings::quietChanged);

    // count and grid repeat their current values. tol gets six numbers for its four positions, and
    // the second row of quiet is one number short.
    s.fromJson(parse(R"({"count": 5, "grid": [[1, 1]], "tol": [0, 0, 0, 0, 0, 0], "quiet": [[1, 2], [3]]})"));
    EXPECT_EQ(count.count(), 0); // unchanged scalar
    EXPECT_EQ(grid.count(), 0);  // unchanged list
    EXPECT_EQ(tol.count(), 4);   // once per element written, even unchanged
    EXPECT_EQ(quiet.count(), 0); // stored silently
    // Silent does not mean skipped: the values are stored, and the short row keeps 0 in its second
    // position.
    EXPECT_EQ(s.quiet(), (QList<QList<int>>{{1, 2}, {3, 0}}));

    s.fromJson(parse(R"({"grid": [[2]], "tol": [1]})"));
    // A changed nested list signals once as a whole, while the single tol element adds one to the
    // four counted before.
    EXPECT_EQ(grid.count(), 1);
    EXPECT_EQ(tol.count(), 5);
}

TEST(SettingsBase, WriterGivesTheCompleteObjectAndRoundTrips)
{
    TSampleSettings a;
    a.setCount(-3);
    a.setLabel(QStringLiteral("名字"));
    a.setGrid({{0.5, 1.5}, {2.5, 3.5}, {4.5, 5.5}});
    a.setPoints({1, 2});
    const QJsonObject o = a.toJson();
    EXPECT_EQ(o.size(), 12); // every member but the one not stored
    EXPECT_FALSE(o.contains("transient"));
    // Properties inherited from QObject must not leak into the section.
    EXPECT_FALSE(o.contains("objectName"));
    EXPECT_EQ(o.value("grid").toArray().at(2).toArray().at(1).toDouble(), 5.5);
    EXPECT_TRUE(o.value("enabled").isBool());

    TSampleSettings b;
    QSignalSpy speed(&b, &TSampleSettings::speedChanged);
    // The detour through text shows that the values survive real JSON, including the non-ASCII
    // label.
    b.fromJson(QJsonDocument::fromJson(QJsonDocument(o).toJson()).object());
    EXPECT_EQ(b.toJson(), o);
    // speed was in the section with the value it already had, so reading it stayed silent.
    EXPECT_EQ(speed.count(), 0);
    EXPECT_EQ(b.label(), QStringLiteral("名字"));
}

TEST(SettingsBase, SnapshotCopiesEveryValue)
{
    TSampleSettings s;
    s.setCount(11);
    const QVariantMap m = s.snapshot();
    // One more than the section's 12 members: the snapshot also carries transient.
    EXPECT_EQ(m.size(), 13);
    EXPECT_EQ(m.value("count").toInt(), 11);
    // The nested list keeps its C++ type inside the variant, so it can be taken out without
    // conversion code.
    EXPECT_EQ(m.value("cube").value<QList<QList<QList<double>>>>()[1][1][1], 7.0);
    s.setCount(12);
    EXPECT_EQ(m.value("count").toInt(), 11); // a copy
}

TEST(SettingsBase, RestoreDefaultsPutsBackEveryDeclaredValueByTheRule)
{
    const TSampleSettings fresh;
    TSampleSettings s;
    ASSERT_EQ(perturbEveryField(s), QStringList());
    // A precondition of the test: a field that still had its default would pass the checks below
    // whether or not it was restored.
    ASSERT_EQ(differingFields(fieldValues(fresh), fieldValues(s)).size(), int(s.fields().size()));

    // The spies are attached after the fields were altered, so those changes are not counted.
    AllSpies spies(&s);
    // Keep leaves the value alone, Quiet restores it without a signal and Notify restores it with
    // one.
    s.restoreDefaults([](const ov::FieldBase& f) {
        const QByteArray name(f.name());
        return name == "count" ? ov::SettingsHost::Restore::Keep
            : name == "grid"   ? ov::SettingsHost::Restore::Quiet
                               : ov::SettingsHost::Restore::Notify;
    });
    EXPECT_EQ(differingFields(fieldValues(fresh), fieldValues(s)), QStringList{"count"});
    EXPECT_EQ(s.grid(), fresh.grid());
    QStringList notified = propertyNames(s);
    notified.removeAll("count");
    notified.removeAll("grid");
    notified.sort();
    // Sorted names are compared, so the order in which the signals come is not fixed by this test.
    EXPECT_EQ(spies.fired(), notified);
    for (const QString& name : notified)
        EXPECT_EQ(spies.count(name.toLatin1().constData()), 1) << name.toStdString();

    // Without a rule every field is restored; what already has its value stays silent.
    s.restoreDefaults();
    // Only count still differed after the first pass, so it gains its first signal here and speed
    // stays at the one it had.
    EXPECT_EQ(fieldValues(s), fieldValues(fresh));
    EXPECT_EQ(spies.count("count"), 1);
    EXPECT_EQ(spies.count("speed"), 1);
}

TEST(SettingsBase, WritesFromAnotherThreadNotifyOnTheObjectsThreadAfterTheLock)
{
    TSampleSettings s;
    std::atomic<int> emitted{0};
    std::atomic<bool> onOwnThread{true};
    std::atomic<bool> lockFree{true};
    // A direct connection runs the lambda on whichever thread emits, so the thread check tells
    // where the signal was raised. A queued one would move the call to the owner and hide a wrong
    // emission.
    QObject::connect(
        &s, &TSampleSettings::speedChanged, &s,
        [&] {
            if (QThread::currentThread() != s.thread())
                onOwnThread = false;
            // Another thread can take the lock while the signal runs.
            std::thread probe([&] {
                // The lock is recursive: tried from the emitting thread, it would succeed even if
                // that thread still held it. A second thread gets it only when it is free.
                if (s.settingsLock().try_lock())
                    s.settingsLock().unlock();
                else
                    lockFree = false;
            });
            // Joining first means the probe's result is settled before the count tells the test
            // that this signal is done.
            probe.join();
            ++emitted;
        },
        Qt::DirectConnection);

    // Three writes but two changes, 1.0 and then 2.0, which is why two signals are awaited below.
    std::thread writer([&] {
        s.setSpeed(1.0);
        s.setSpeed(1.0); // no change, no signal
        s.fromJson(QJsonObject{{"speed", 2.0}});
    });
    // After the join the stored value can be checked while the main thread has not yet run its
    // event loop.
    writer.join();
    EXPECT_EQ(s.speed(), 2.0);    // stored at once
    EXPECT_EQ(emitted.load(), 0); // nothing delivered until the owner's loop runs
    EXPECT_TRUE(ov::test::waitUntil([&] { return emitted.load() == 2; }));
    EXPECT_TRUE(onOwnThread.load());
    EXPECT_TRUE(lockFree.load());

    s.setSpeed(3.0); // own thread: at once
    EXPECT_EQ(emitted.load(), 3);
}

TEST(SettingsBase, SnapshotIsTakenUnderOneLock)
{
    TSampleSettings s;
    std::atomic<bool> done{false};
    // The writer changes two values together under the object's lock.
    std::thread writer([&] {
        for (int i = 1; i <= 3000; ++i) {
            // Held across both setters, the lock makes the pair one step for any reader that takes
            // it too.
            std::lock_guard<std::recursive_mutex> l(s.settingsLock());
            s.setCount(i);
            s.setSpeed(i);
        }
        done = true;
    });
    int torn = 0;
    while (!done) {
        const QVariantMap m = s.snapshot();
        // Both values are set to the same i, so a mismatch means the snapshot fell between the two
        // writes. A count of 5 is exempt because it is the default, which stands beside speed's
        // own default until the first write.
        if (m.value("count").toInt() != int(m.value("speed").toDouble()) && m.value("count").toInt() != 5)
            ++torn;
    }
    writer.join();
    EXPECT_EQ(torn, 0);
    QCoreApplication::processEvents(); // deliver the queued signals before the object goes
}
