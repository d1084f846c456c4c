// Marking settings: defaults, the section reader's conversions, the power list's fixed length
// and the run counters that never reach the file.
#include "common/testsupport.h"
#include "settings/kmarksetting.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QThread>
#include <QVector>

#include <gtest/gtest.h>

namespace {

// Builds an expected power list by replacing the first entries of the default one: {5, 15} gives
// 5, 15, 20, 30 and so on up to 100. At most 11 values may be passed, because they are written by
// index into a list of that length.
QList<double> powers(std::initializer_list<double> head)
{
    QList<double> l = KMarkSetting::defaultPowerList();
    int i = 0;
    for (double v : head)
        l[i++] = v;
    return l;
}

// Change signals of every property, by property name.
struct AllSignals {
    // Only properties declared by the class itself are watched, since propertyOffset() skips the
    // inherited ones. The spies must exist before the call under test, as they record nothing that
    // was emitted earlier.
    explicit AllSignals(KMarkSetting* s)
    {
        const QMetaObject* mo = s->metaObject();
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            spies.emplace_back(p.name(), std::make_unique<QSignalSpy>(s, p.notifySignal()));
        }
    }
    // Names come out in property order, not in the order of emission, and a name is repeated for
    // each emission. Two powerList signals give {"powerList", "powerList"}, so expected lists have
    // to be written the same way.
    QStringList fired() const
    {
        QStringList out;
        for (const auto& s : spies)
            for (int k = 0; k < s.second->count(); ++k)
                out << QString::fromLatin1(s.first);
        return out;
    }
    void clear()
    {
        for (auto& s : spies)
            s.second->clear();
    }
    // QSignalSpy can be neither copied nor moved, so the vector holds pointers to the spies. The
    // names point into the static meta-object data and need no copy.
    std::vector<std::pair<const char*, std::unique_ptr<QSignalSpy>>> spies;
};

} // namespace

TEST(MarkSetting, FreshSectionHoldsTheStoredMembersWithTheirDefaults)
{
    KMarkSetting s;
    EXPECT_EQ(s.metaObject()->propertyCount() - s.metaObject()->propertyOffset(), 56);
    const QJsonObject o = s.toJson();
    // Of the 56 properties, the three run counters are left out of the section, which leaves 53
    // members.
    EXPECT_EQ(o.size(), 53);
    for (const char* counter : {"completeCnt", "singleTime", "completeTime"})
        EXPECT_FALSE(o.contains(QLatin1String(counter))) << counter;
    EXPECT_EQ(o.value("powerList").toArray(), (QJsonArray{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    const QJsonObject expected{{"loopCnt", 1},
                               {"loopSpaceTime", 10},
                               {"infiniteLoop", false},
                               {"redLightSizeScaleX", 1},
                               {"redLightSizeScaleY", 1},
                               {"redLightSpeed", 3000},
                               {"isRatio", true},
                               {"datum", 4},
                               {"laserTestFreq", 5},
                               {"laserTestPowerRatio", 50},
                               {"laserTestPulseWidth", 200},
                               {"laserTestTime", 1000},
                               {"fiberMoDelay", 8},
                               {"bPwmControl", true},
                               {"fMaxFreq", 100},
                               {"fMinFreq", 10},
                               {"galvoCaliName", ""},
                               {"nCardNumber", 2},
                               {"trsfIndex", 0},
                               {"xOffset", 0},
                               {"rotateAngle2_4", 0},
                               {"xOffset1_1", 0},
                               {"fiberMOPA", false},
                               {"nLaserType", 0}};
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(o.value(it.key()), it.value()) << it.key().toStdString();
    // Every station and head has its three corrections.
    for (int st = 1; st <= 2; ++st)
        for (int h = 1; h <= 4; ++h)
            for (const char* f : {"xOffset", "yOffset", "rotateAngle"})
                EXPECT_TRUE(o.contains(QStringLiteral("%1%2_%3").arg(QLatin1String(f)).arg(st).arg(h)));
}

TEST(MarkSetting, ReaderConvertsByTypeAndNotifiesOnlyChanges)
{
    struct Case {
        const char* name;
        QJsonObject section;
        QStringList signalsExpected;
        std::function<void(const KMarkSetting&)> check;
    };
    const std::vector<Case> cases = {
        {"one member", {{"loopCnt", 3}}, {"loopCnt"}, [](const KMarkSetting& s) { EXPECT_EQ(s.loopCnt(), 3); }},
        {"non-whole int",
         {{"trsfIndex", 2.5}, {"datum", 2.5}},
         {"datum"},
         [](const KMarkSetting& s) {
             // Both members read as 0, but only datum is announced: it started at 4, while
             // trsfIndex was already 0.
             EXPECT_EQ(s.trsfIndex(), 0);
             EXPECT_EQ(s.datum(), 0);
         }},
        {"string for a double",
         {{"loopSpaceTime", "10"}},
         {"loopSpaceTime"},
         [](const KMarkSetting& s) { EXPECT_EQ(s.loopSpaceTime(), 0.0); }},
        {"number for a bool", {{"isRatio", 1}}, {"isRatio"}, [](const KMarkSetting& s) { EXPECT_FALSE(s.isRatio()); }},
        {"correction-set name",
         {{"galvoCaliName", "head2"}},
         {"galvoCaliName"},
         [](const KMarkSetting& s) { EXPECT_EQ(s.galvoCaliName(), "head2"); }},
        {"short power list",
         {{"powerList", QJsonArray{5, 15}}},
         {"powerList", "powerList"},
         [](const KMarkSetting& s) {
             // The section replaces entries from the front, and the rest keep their defaults. Two
             // entries are read and powerList is announced twice, unlike a single write of a whole
             // list.
             EXPECT_EQ(s.powerList(), powers({5, 15}));
         }},
        {"long power list",
         {{"powerList", QJsonArray{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}}},
         QVector<QString>(11, QStringLiteral("powerList")).toList(),
         [](const KMarkSetting& s) {
             // Fourteen values are given but only the first 11 have a place, so the last three are
             // dropped. All 11 differ from the defaults, which gives 11 signals.
             EXPECT_EQ(s.powerList(), powers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
         }},
        {"power list not an array",
         {{"powerList", 7}},
         {},
         [](const KMarkSetting& s) { EXPECT_EQ(s.powerList(), KMarkSetting::defaultPowerList()); }},
        {"run counters",
         {{"completeCnt", 9}, {"singleTime", 1.5}, {"completeTime", 3}},
         {},
         [](const KMarkSetting& s) {
             // The reader passes over the run counters even when a section contains them, so they
             // keep their starting values and stay silent.
             EXPECT_EQ(s.completeCnt(), 0);
             EXPECT_EQ(s.singleTime(), 0.0);
             EXPECT_EQ(s.completeTime(), 0.0);
         }},
        {"station correction",
         {{"rotateAngle2_3", 0.25}},
         {"rotateAngle2_3"},
         [](const KMarkSetting& s) { EXPECT_EQ(s.rotateAngle2_3(), 0.25); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KMarkSetting s;
        AllSignals spy(&s);
        s.fromJson(c.section);
        EXPECT_EQ(spy.fired(), c.signalsExpected);
        c.check(s);
    }

    // The same scalar section again changes nothing.
    KMarkSetting s;
    s.fromJson({{"loopCnt", 3}});
    AllSignals spy(&s);
    // loopCnt is already 3 from the first read, and 2 is the default of nCardNumber, so neither
    // write is a change.
    s.fromJson({{"loopCnt", 3}, {"nCardNumber", 2}});
    EXPECT_TRUE(spy.fired().isEmpty());

    // Counters set at run time survive a reload and stay out of the section.
    s.setCompleteCnt(4);
    s.fromJson({{"completeCnt", 0}});
    EXPECT_EQ(s.completeCnt(), 4);
    EXPECT_FALSE(s.toJson().contains("completeCnt"));
}

TEST(MarkSetting, SectionRoundTripsAndAssignedListsKeepElevenEntries)
{
    KMarkSetting a;
    a.setXOffset(1.25);
    a.setTrsfIndex(6);
    a.setGalvoCaliName(QStringLiteral("默认"));
    a.setYOffset2_4(-0.5);
    // The setter fills a short list from the default powers at the same positions, so the result
    // is 1, 2, 3, 30, 40 and so on up to 100.
    a.setPowerList({1, 2, 3}); // a short copy, as QML may assign
    EXPECT_EQ(a.powerList(), powers({1, 2, 3}));
    KMarkSetting b;
    b.fromJson(a.toJson());
    EXPECT_EQ(b.toJson(), a.toJson());
    EXPECT_EQ(b.yOffset2_4(), -0.5);
}

TEST(MarkSetting, OrientationOfTheTransformIndex)
{
    struct {
        int index;
        bool mirrored;
        double angle;
    } cases[] = {
        {0, false, 0},  {1, false, 90}, {2, false, 180}, {3, false, 270},
        {4, true, 270}, {5, true, 0},   {6, true, 90},   {7, true, 180},
    };
    // Indices 0 to 3 are plain quarter turns of index * 90 degrees. Indices 4 to 7 are mirrored
    // and start a quarter turn back, so the angle is ((index + 3) % 4) * 90: index 4 gives 270 and
    // index 5 gives 0.
    for (const auto& c : cases) {
        EXPECT_EQ(KMarkSetting::trsfMirrored(c.index), c.mirrored) << c.index;
        EXPECT_EQ(KMarkSetting::trsfQuarterAngle(c.index), c.angle) << c.index;
    }
}

TEST(MarkSetting, CounterWrittenByAWorkerNotifiesOnTheObjectThread)
{
    KMarkSetting s;
    QThread* signalledOn = nullptr;
    int notified = 0;
    // Passing &s as the context ties the handler to the thread that s lives in. The two captured
    // variables need no lock as long as the handler runs there, which the thread check at the end
    // confirms.
    QObject::connect(&s, &KMarkSetting::completeCntChanged, &s, [&] {
        signalledOn = QThread::currentThread();
        ++notified;
    });
    QThread* worker = QThread::create([&] {
        for (int pass = 1; pass <= 3; ++pass)
            s.setCompleteCnt(pass);
    });
    worker->start();
    // The worker must have finished before it is deleted, because destroying a running QThread
    // aborts the program. While wait() blocks, this thread handles no queued events, so the
    // notifications are awaited separately below.
    ASSERT_TRUE(worker->wait(5000));
    delete worker;
    // Each of the three writes must arrive as its own notification; merging them into one would
    // leave the count below 3.
    EXPECT_TRUE(ov::test::waitUntil([&] { return notified == 3; }));
    EXPECT_EQ(signalledOn, s.thread());
    // Unlike toJson(), the snapshot includes the run counters, and it holds the value of the last
    // pass.
    EXPECT_EQ(s.snapshot().value("completeCnt").toInt(), 3);
}
