// The extended process parameters: defaults and shapes, the configuration section, slots.
#include "capturedmessages.h"
#include "objectproperties.h"
#include "perturbedfields.h"
#include "settings/extendedparameter.h"
#include "settings/kworkparamsettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QSignalSpy>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using L3 = QList<QList<QList<double>>>;

QJsonObject parse(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

// Gives the length at each nesting level by following the first element down: speed gives {64, 4,
// 5} and a scalar gives {}. Only the first branch is measured, so rows of uneven length would go
// unnoticed.
QVector<int> shapeOf(const QJsonValue& v)
{
    QVector<int> out;
    QJsonValue cur = v;
    while (cur.isArray()) {
        out << cur.toArray().size();
        // An empty array ends the walk with a null value after its length 0 has been recorded.
        cur = cur.toArray().isEmpty() ? QJsonValue() : cur.toArray().at(0);
    }
    return out;
}

} // namespace

TEST(ExtendedParameter, FreshObjectHasTheDefaultsAndShapes)
{
    ExtendedParameter p;
    // The highest index of each level is read, so this also shows that the list reaches 64 by 4 by
    // 5. pulseWidth has five entries on its middle level instead of four.
    EXPECT_EQ(p.speed()[63][3][4], 800.0);
    EXPECT_EQ(p.pulseWidth()[0][4][4], 20.0);
    // Unlike the evenly filled lists, each innermost row here counts from 1 to 5.
    EXPECT_EQ(p.testNum()[10][2], (QList<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(p.processIndex(), ov::filledList(64, 0));
    EXPECT_EQ(p.minLen(), ov::filledList(20, 2.0));
    EXPECT_EQ(p.maxLineSpacing(), ov::filledList(20, 20.0));
    // The platform number is 1 on a fresh object although currentPlatform is 0.
    EXPECT_EQ(p.getCurPlatNum(), 1);
    EXPECT_EQ(p.cameraStableTime(), 300.0);
    EXPECT_EQ(p.recogTime(), 500.0);
    EXPECT_EQ(p.cleanSpeed(), 1000.0);
    EXPECT_EQ(p.cleans(), 1);
    EXPECT_EQ(p.marks2(), 1);
    EXPECT_EQ(p.cncLaserOnNum(), 5000);
    EXPECT_EQ(p.outline()[5], ov::filledList(5, true));
    EXPECT_EQ(p.priorityfill()[5], ov::filledList(5, true));
    EXPECT_EQ(p.useZAxisMark()[5], ov::filledList(5, true));
    EXPECT_EQ(p.markTime()[7][4], 0.1);
    EXPECT_EQ(p.feedDistance()[7][4], 1.0);
    EXPECT_EQ(p.stratHeight()[1][2][3], 5.0);
    EXPECT_EQ(p.endHeight()[1][2][3], 7.0);
    EXPECT_EQ(p.zAxisSpeed()[1][2][3], 0.5);
    // The offset tables have nine columns, the deviation tables at the end eight, both with four
    // rows.
    EXPECT_EQ(p.fWork1_OffsetX_Eight(), ov::filledList(4, ov::filledList(9, 0.0)));
    EXPECT_EQ(p.fWork1_OffsetY_Throry(), ov::filledList(9, 0.0));
    EXPECT_EQ(p.markDeviationY2(), ov::filledList(4, ov::filledList(8, 0.0)));
    EXPECT_FALSE(p.usePLCSignal());
}

TEST(ExtendedParameter, WritingTheCurrentValueEmitsNothing)
{
    ExtendedParameter p;
    AllSpies spies(&p);
    const QMetaObject* mo = p.metaObject();
    // Starting at QObject's own property count skips objectName but covers everything declared in
    // classes below QObject.
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty prop = mo->property(i);
        ASSERT_TRUE(prop.write(&p, prop.read(&p))) << prop.name();
    }
    // Without this count, an empty set of spies would let the next check pass. It has to change
    // whenever a property is added or removed.
    EXPECT_EQ(spies.spies.size(), 145u);
    EXPECT_TRUE(spies.fired().isEmpty()) << spies.fired().join(',').toStdString();
}

TEST(ExtendedParameter, SectionHasTheStoredMembersInTheirShapes)
{
    ExtendedParameter p;
    const QJsonObject o = p.toJson();
    // The number of stored members; a member added to the section changes it. The names below
    // exist in the object but must stay out of the section.
    EXPECT_EQ(o.size(), 132);
    for (const char* excluded :
         {"fWork1_OffsetX_Eight", "fWork1_OffsetY_Eight", "fWork1_OffsetX_Throry", "fWork1_OffsetY_Throry",
          "fWork1_OffsetX_Cut", "fWork1_OffsetY_Cut", "fWork2_OffsetX_Eight", "fWork2_OffsetY_Eight", "currentPlatform",
          "curAxisY", "curAxisX", "minLen", "maxLineSpacing", "markDeviationX1"})
        EXPECT_FALSE(o.contains(QLatin1String(excluded))) << excluded;
    // An empty shape stands for a scalar. The list covers each kind of nesting in the section,
    // from none to three levels.
    const struct {
        const char* name;
        QVector<int> shape;
    } shapes[] = {
        {"processIndex", {64}},     {"outline", {64, 5}},  {"marks", {64, 5}},
        {"markTime", {64, 5}},      {"speed", {64, 4, 5}}, {"testNum", {64, 4, 5}},
        {"pulseWidth", {64, 5, 5}}, {"tolerance", {20}},   {"powerlight", {20}},
        {"platZeroY", {2}},         {"cleans", {}},        {"x1StartPoint", {}},
    };
    for (const auto& s : shapes)
        EXPECT_EQ(shapeOf(o.value(QLatin1String(s.name))), s.shape) << s.name;
    // Kinds are checked apart from shapes, because a bool written as 0 or 1 would have the right
    // shape and still read back as false.
    EXPECT_TRUE(o.value("cleans").isDouble());
    EXPECT_TRUE(o.value("zStepMode").isBool());
    EXPECT_TRUE(o.value("outline").toArray().at(0).toArray().at(0).isBool());
}

TEST(ExtendedParameter, RoundTripBetweenFreshObjectsChangesNothing)
{
    ExtendedParameter a;
    ExtendedParameter b;
    AllSpies spies(&b);
    const QJsonObject section = a.toJson();
    b.fromJson(QJsonDocument::fromJson(QJsonDocument(section).toJson()).object());
    EXPECT_EQ(b.toJson(), section);
    // Lists may signal here although nothing changed, because the reader notifies per element.
    // Scalars are compared first and must stay silent. A signal from a member that is not in the
    // section fails too, since its value is undefined and no array.
    for (const QString& name : spies.fired()) {
        const QJsonValue v = section.value(name);
        EXPECT_TRUE(v.isArray()) << "scalar signal " << name.toStdString();
    }
}

TEST(ExtendedParameter, ReadingFollowsTheMemberRules)
{
    // The processIndex text is built from 69 ones with commas plus a last one, 70 in all, of which
    // 64 are kept. A cleans of 2.5 is not whole and gives 0, and naming cleans alone leaves
    // cncLaserOnNum at its default 5000.
    const struct {
        QByteArray json;
        std::function<void(const ExtendedParameter&)> check;
    } cases[] = {
        {R"({"speed": [[[100, 200]]]})",
         [](const ExtendedParameter& p) {
             // Starting from a fresh object's list and changing two numbers makes the comparison
             // cover all other positions too.
             L3 expected = ExtendedParameter().speed();
             expected[0][0][0] = 100;
             expected[0][0][1] = 200;
             EXPECT_EQ(p.speed(), expected);
         }},
        {"{\"processIndex\": [" + QByteArray("1,").repeated(69) + "1]}",
         [](const ExtendedParameter& p) { EXPECT_EQ(p.processIndex(), ov::filledList(64, 1)); }},
        {R"({"cleans": 2.5})", [](const ExtendedParameter& p) { EXPECT_EQ(p.cleans(), 0); }},
        {R"({"cleans": 3})", [](const ExtendedParameter& p) { EXPECT_EQ(p.cleans(), 3); }},
        {R"({"zStepMode": 1})", [](const ExtendedParameter& p) { EXPECT_FALSE(p.zStepMode()); }},
        {R"({"platZeroX": "s"})",
         [](const ExtendedParameter& p) {
             // A string in place of the list leaves the values set before reading.
             EXPECT_EQ(p.platZeroX(), (QList<double>{0.5, 0}));
         }},
        {R"({"tolerance": [5, "x"]})",
         [](const ExtendedParameter& p) {
             // Position 0 is taken, the string at 1 reads as 0, and position 2, which the JSON
             // does not reach, keeps the 1.5 set in the loop below.
             EXPECT_EQ(p.tolerance()[0], 5.0);
             EXPECT_EQ(p.tolerance()[1], 0.0);
             EXPECT_EQ(p.tolerance()[2], 1.5);
             EXPECT_EQ(p.tolerance().size(), 20);
         }},
        {R"({"cleans": 2})", [](const ExtendedParameter& p) { EXPECT_EQ(p.cncLaserOnNum(), 5000); }},
        {R"({"outline": [[false], "x", [false, false, false, false, false, false]]})",
         [](const ExtendedParameter& p) {
             // Row 0 has one entry and keeps four, row 1 is no array and stays, and row 2 loses
             // its sixth entry.
             EXPECT_EQ(p.outline()[0], (QList<bool>{false, true, true, true, true}));
             EXPECT_EQ(p.outline()[1], ov::filledList(5, true));
             EXPECT_EQ(p.outline()[2], ov::filledList(5, false));
         }},
        {R"({"minLen": [9], "currentPlatform": 1})",
         [](const ExtendedParameter& p) {
             // Members that are not stored are not read either, even when the JSON names them.
             EXPECT_EQ(p.minLen()[0], 2.0);
             EXPECT_EQ(p.currentPlatform(), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.constData());
        ExtendedParameter p;
        // These values differ from the defaults, so a case can tell a kept entry from one reset to
        // its default.
        p.setPlatZeroX({0.5, 0});
        QList<double> tol = p.tolerance();
        tol[2] = 1.5;
        p.setTolerance(tol);
        p.fromJson(parse(c.json));
        c.check(p);
    }
}

TEST(ExtendedParameter, FlatAndTwoLevelListsNotifyPerElementThreeLevelNever)
{
    ExtendedParameter p;
    AllSpies spies(&p);
    p.fromJson(parse(R"({"processIndex": [0, 0, 0], "outline": [[true, true], [false]], "platZeroY": [1, 2, 3],
                         "speed": [[[1, 2, 3]]], "pulseWidth": [[[5]]], "testNum": [[[9]]]})"));
    // The three entries equal the current values and still count.
    EXPECT_EQ(spies.count("processIndex"), 3);
    // Two entries in the first row and one in the second.
    EXPECT_EQ(spies.count("outline"), 3);
    // Three numbers for two positions: the surplus one is neither stored nor signalled.
    EXPECT_EQ(spies.count("platZeroY"), 2);
    EXPECT_EQ(spies.count("speed"), 0);
    EXPECT_EQ(spies.count("pulseWidth"), 0);
    EXPECT_EQ(spies.count("testNum"), 0);
    // The numbers did arrive, so whoever shows these lists cannot rely on the signal after a
    // section is read.
    EXPECT_EQ(p.speed()[0][0][2], 3.0);
    EXPECT_EQ(p.pulseWidth()[0][0][0], 5.0);
}

TEST(ExtendedParameter, CopyingOneHeadToAllHeads)
{
    ExtendedParameter p;
    const int layer = 3, step = 1, head = 2;
    // Takes the list by value and returns the changed copy, because the setters accept whole lists
    // only.
    auto mark = [&](L3 v, double value) {
        v[layer][head][step] = value;
        return v;
    };
    p.setSpeed(mark(p.speed(), 111));
    // Each list gets its own number, so a value copied into the wrong list would show.
    p.setPower(mark(p.power(), 22));
    p.setFreq(mark(p.freq(), 33));
    p.setStratHeight(mark(p.stratHeight(), 4));
    p.setEndHeight(mark(p.endHeight(), 5));
    p.setZAxisSpeed(mark(p.zAxisSpeed(), 6));
    p.setPulseWidth(mark(p.pulseWidth(), 77));
    auto back = p.returnPointStrat();
    // This list has no step level; it is indexed by layer and head alone.
    back[layer][head] = true;
    p.setReturnPointStrat(back);
    const L3 speedBefore = p.speed();

    AllSpies spies(&p);
    CapturedMessages log;
    // The first argument is the layer, the third the step and the last the head to copy from. The
    // copy raises no signal, so listeners do not hear of it.
    p.appSetAllGalvoParamter(3, 2, 1, 2);
    EXPECT_TRUE(spies.fired().isEmpty());
    ASSERT_EQ(log.infos().size(), 1);
    // The line names six values; the pulse width 77 is copied but not logged.
    EXPECT_EQ(log.infos().at(0),
              QStringLiteral("当前页面参数信息 振镜速度，能量，频率，起始高度，结束高度，抬升速度： 111 22 33 4 5 6"));
    for (int h = 0; h < 4; ++h) {
        EXPECT_EQ(p.speed()[layer][h][step], 111.0);
        EXPECT_EQ(p.power()[layer][h][step], 22.0);
        EXPECT_EQ(p.freq()[layer][h][step], 33.0);
        EXPECT_EQ(p.stratHeight()[layer][h][step], 4.0);
        EXPECT_EQ(p.endHeight()[layer][h][step], 5.0);
        EXPECT_EQ(p.zAxisSpeed()[layer][h][step], 6.0);
        EXPECT_EQ(p.pulseWidth()[layer][h][step], 77.0);
        EXPECT_TRUE(p.returnPointStrat()[layer][h]);
    }
    // Each layer has a fifth entry here, but only the four heads receive the copy.
    EXPECT_FALSE(p.returnPointStrat()[layer][4]);
    // Other steps and layers are untouched.
    L3 expected = speedBefore;
    for (int h = 0; h < 4; ++h)
        expected[layer][h][step] = 111;
    EXPECT_EQ(p.speed(), expected);
    // The written section carries the copies.
    EXPECT_EQ(p.toJson().value("power").toArray().at(3).toArray().at(0).toArray().at(1).toDouble(), 22.0);

    const QJsonObject before = p.toJson();
    // Each call breaks one bound: layer 64 or -1, step 5 or -1, head 4 or -1. Such a call must
    // neither change anything nor log.
    for (auto args :
         {std::vector<int>{64, 0, 1, 2}, {-1, 0, 1, 2}, {3, 0, 5, 2}, {3, 0, -1, 2}, {3, 0, 1, 4}, {3, 0, 1, -1}})
        p.appSetAllGalvoParamter(args[0], args[1], args[2], args[3]);
    EXPECT_EQ(p.toJson(), before);
    EXPECT_EQ(log.infos().size(), 1);
}

TEST(ExtendedParameter, StationOffsets)
{
    ExtendedParameter p;
    for (int i = 1; i <= 8; ++i) {
        // Composing the names reaches all sixteen scalar offsets. The value carries the number and
        // the sign tells X from Y, so a mix-up would show.
        p.setProperty(QByteArray("fOffsetX") + QByteArray::number(i), 10.0 * i);
        p.setProperty(QByteArray("fOffsetY") + QByteArray::number(i), -10.0 * i);
    }
    for (int plat = 1; plat <= 2; ++plat) {
        for (int station = 1; station <= 4; ++station) {
            double x = 0, y = 0;
            p.getWorkNumfOffset(plat, station, x, y);
            // Stations are numbered through over both platforms, four each: platform 2, station 3
            // is number 7, which gives 70 and -70.
            const int n = (plat - 1) * 4 + station;
            EXPECT_EQ(x, 10.0 * n);
            EXPECT_EQ(y, -10.0 * n);
        }
    }
    CapturedMessages log;
    // Values no offset has, so the checks at the end show that a bad platform or station leaves
    // the caller's variables alone.
    double x = -1, y = -2;
    p.getWorkNumfOffset(2, 5, x, y);
    EXPECT_EQ(log.infos(), QStringList{"平台值:2,工位值:5"});
    // An unknown platform adds no message, unlike an unknown station on a valid platform.
    p.getWorkNumfOffset(3, 1, x, y);
    EXPECT_EQ(log.infos().size(), 1);
    EXPECT_EQ(x, -1.0);
    EXPECT_EQ(y, -2.0);
}

TEST(ExtendedParameter, PlatformZeroPoints)
{
    ExtendedParameter p;
    AllSpies spies(&p);
    // The index counts from 0, so 1 is the second of two entries; 2 and -1 are ignored. Even the
    // accepted write is silent.
    p.setZeroXY(1, 10.5, -3);
    p.setZeroXY(2, 99, 99);
    p.setZeroXY(-1, 99, 99);
    EXPECT_EQ(p.platZeroX(), (QList<double>{0, 10.5}));
    EXPECT_EQ(p.platZeroY(), (QList<double>{0, -3}));
    EXPECT_TRUE(spies.fired().isEmpty());

    KWorkParamSettings* work = KWorkParamSettings::ins();
    // The work settings are a shared instance, so both values are set first; a leftover from
    // elsewhere could otherwise satisfy the checks.
    work->setFRelZeroX(1);
    work->setFRelZeroY(1);
    // Returns nothing: the stored zero point is written into the shared work settings.
    p.getZeroXY(1);
    EXPECT_EQ(work->fRelZeroX(), 10.5);
    EXPECT_EQ(work->fRelZeroY(), -3.0);
    p.getZeroXY(2);
    // Index 2 is out of range, so the values from the call before must stand.
    EXPECT_EQ(work->fRelZeroX(), 10.5);
}

TEST(ExtendedParameter, InitRestoresDefaultsButKeepsTheLineSwitches)
{
    ExtendedParameter p;
    // The first three setters touch members that init() keeps; the ones after them touch members
    // it puts back.
    p.setUsePLCSignal(true);
    p.setCncLaserOnNum(10);
    p.setNGPointX(4);
    p.setCleanSpeed(5);
    p.setCurrentPlatform(1);
    L3 s = p.speed();
    s[1][1][1] = 1;
    p.setSpeed(s);
    p.setMarkDeviation(ExtendedParameter::DeviationX1, 0, 0, 3);
    // Attached after the changes, the spies see only what init() emits.
    QSignalSpy speed(&p, &ExtendedParameter::speedChanged);
    QSignalSpy clean(&p, &ExtendedParameter::cleanSpeedChanged);
    p.init();
    EXPECT_TRUE(p.usePLCSignal());
    EXPECT_EQ(p.cncLaserOnNum(), 10);
    EXPECT_EQ(p.NGPointX(), 4.0);
    EXPECT_EQ(p.cleanSpeed(), 1000.0);
    EXPECT_EQ(p.currentPlatform(), 0);
    EXPECT_EQ(p.speed(), ExtendedParameter().speed());
    EXPECT_EQ(p.markDeviation(ExtendedParameter::DeviationX1, 0, 0), 0.0);
    // The list came back to its defaults without a signal, while the scalar cleanSpeed notified
    // once.
    EXPECT_EQ(speed.count(), 0);
    EXPECT_EQ(clean.count(), 1);
}

TEST(ExtendedParameter, InitGivesEveryChangedFieldItsDeclaredValueButTheKeptOnes)
{
    const ExtendedParameter fresh;
    ExtendedParameter p;
    // An empty result is required before going on, since the comparison below relies on every
    // field having been altered.
    ASSERT_EQ(perturbEveryField(p), QStringList());
    AllSpies spies(&p);
    p.init();
    // Seven members survive init(). The names are compared in order, capitals before small
    // letters, so a newly kept member must be inserted at its sorted place.
    EXPECT_EQ(
        differingFields(fieldValues(fresh), fieldValues(p)),
        (QStringList{"NGPointX", "NGPointY", "bUseGass", "bUseSeek", "cncLaserOnNum", "usePLCSignal", "zStepMode"}));
    // The lists come back silently, every other restored member notifies once.
    EXPECT_EQ(spies.count("speed") + spies.count("processIndex") + spies.count("minLen"), 0);
    EXPECT_EQ(spies.count("x1StartPoint"), 1);
    // Notifying does not depend on being stored: curAxisX is absent from the section and still
    // signals when restored.
    EXPECT_EQ(spies.count("curAxisX"), 1);
    EXPECT_EQ(spies.count("zStepMode"), 0);
}

TEST(ExtendedParameter, InfoTemplatesAndDeviationTables)
{
    ExtendedParameter p;
    CapturedMessages log;
    // The argument comes back unchanged; the visible effect is the log line.
    EXPECT_EQ(p.getInfo(7), 7);
    EXPECT_EQ(log.infos(), QStringList{"styleData.row:7"});

    int copies = 0;
    // The counter shows how often the source is asked. The three lookups below bring it to 3, so
    // names are fetched anew each time and a changed template list takes effect at once.
    p.setTemplateNameSource([&] {
        ++copies;
        return QStringList{"mark", "Mark", "圆"};
    });
    bool found = false;
    // Case matters: mark is entry 0 and Mark entry 1.
    EXPECT_EQ(p.getVisionModelIndex(QStringLiteral("Mark"), &found), 1);
    EXPECT_TRUE(found);
    EXPECT_EQ(p.getVisionModelIndex(QStringLiteral("圆")), 2);
    log.clear();
    // A miss returns 0, which is also the index of the first template. Only the flag tells the two
    // apart, so a caller that leaves it out cannot notice a miss.
    EXPECT_EQ(p.getVisionModelIndex(QStringLiteral("MARK"), &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(log.infos(), QStringList{"未查到该模板名字:MARK"});
    EXPECT_EQ(copies, 3);

    // Row 3 and column 7 are the last valid ones. The next two calls go one past the rows and one
    // past the columns and must be ignored.
    p.setMarkDeviation(ExtendedParameter::DeviationY2, 3, 7, 0.25);
    p.setMarkDeviation(ExtendedParameter::DeviationY2, 4, 0, 1);
    p.setMarkDeviation(ExtendedParameter::DeviationY2, 0, 8, 1);
    EXPECT_EQ(p.markDeviation(ExtendedParameter::DeviationY2, 3, 7), 0.25);
    EXPECT_EQ(p.markDeviationY2()[3][7], 0.25);
    // The rejected writes must not have made the table grow.
    EXPECT_EQ(p.markDeviationY2().size(), 4);
    EXPECT_EQ(p.markDeviationY2()[0].size(), 8);
    // A write to one deviation table must not reach its neighbour.
    EXPECT_EQ(p.markDeviationX2(), ov::filledList(4, ov::filledList(8, 0.0)));
}
