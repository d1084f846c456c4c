// Work settings: defaults and section, reader rules, slots, moves, pause flag.
#include "base/kpromptservice.h"
#include "capturedmessages.h"
#include "common/testsupport.h"
#include "objectproperties.h"
#include "perturbedfields.h"
#include "settings/extendedparameter.h"
#include "workparam_fixtures.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QMetaProperty>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <thread>

namespace {

// Invalid text gives an empty object instead of an error. A slip in the long literal below would
// therefore leave the expected section empty, which the first test notices when it compares it
// with toJson.
QJsonObject parse(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

// The section of a fresh object: the 110 saved members with their defaults and JSON types.
const QJsonObject kFreshSection = parse(R"({
    "fVaSpeefTimeX": 2000,
    "fVaSpeefTimeY": 2000,
    "fVaSpeefTimeZ": 2000,
    "fVaSpeefTimeW": 2000,
    "fGoHomeSpeedX": 50,
    "fGoHomeSpeedY": 50,
    "fGoHomeSpeedZ": 20,
    "fGoHomeSpeedW": 50,
    "fGoHomeSpeedZ1": 50,
    "fGoHomeSpeedZ2": 50,
    "fGoHomeSpeedZ3": 20,
    "fGoHomeSpeedZ4": 50,
    "fGoLimitSpeedX": 50,
    "fGoLimitSpeedY": 50,
    "fGoLimitSpeedZ": 50,
    "fGoLimitSpeedW": 50,
    "fGoLimitSpeedZ1": 50,
    "fGoLimitSpeedZ2": 50,
    "fGoLimitSpeedZ3": 50,
    "fGoLimitSpeedZ4": 50,
    "fWorkSpeedX": 50,
    "fWorkSpeedY": 50,
    "fWorkSpeedZ": 20,
    "fWorkSpeedW": 50,
    "fWorkSpeedZ1": 50,
    "fWorkSpeedZ2": 50,
    "fWorkSpeedZ3": 20,
    "fWorkSpeedZ4": 50,
    "fOperatSpeedX": 50,
    "fOperatSpeedY": 50,
    "fOperatSpeedZ": 50,
    "fOperatSpeedW": 50,
    "fOperatSpeedZ1": 50,
    "fOperatSpeedZ2": 50,
    "fOperatSpeedZ3": 50,
    "fOperatSpeedZ4": 50,
    "fCoordinateSubdivideX": 1000,
    "fCoordinateSubdivideY": 1000,
    "fCoordinateSubdivideZ": 1000,
    "fCoordinateSubdivideW": 1000,
    "fCoordinateSubdivideZ1": 1000,
    "fCoordinateSubdivideZ2": 1000,
    "fCoordinateSubdivideZ3": 1000,
    "fCoordinateSubdivideZ4": 1000,
    "fRadiusRectangleX": 0,
    "fRadiusRectangleY": 0,
    "fRadiusRectangleWidth": 10,
    "fRadiusRectangleHeight": 10,
    "fRadius": 5,
    "fMainAxisLength": 20,
    "fDeputyAxisLength": 10,
    "nCyLineCount": 5,
    "bEnableCy": false,
    "bspiralline": false,
    "hatchDir": 0,
    "hatchEnableContour": false,
    "hatchContourFirst": false,
    "hatchEnable": [false,false,false,false,false,false,false,false],
    "hatchPenNo": [0,0,0,0,0,0,0,0],
    "hatchType": [0,0,0,0,0,0,0,0],
    "hatchLineDistance": [1,1,1,1,1,1,1,1],
    "hatchLineAngle": [0,0,0,0,0,0,0,0],
    "hatchEach": true,
    "hatchAllow": false,
    "independentHatch": false,
    "fPlatTopRange": 3000,
    "fPlatBottomRange": 0,
    "fPlatLeftRange": 0,
    "fPlatRightRange": 1500,
    "fRelZeroX": 0,
    "fRelZeroY": 0,
    "fUpMaterialPosX": 0,
    "fUpMaterialPosY": 0,
    "fDownMaterialPosX": 0,
    "fDownMaterialPosY": 0,
    "fmarkPosX": 0,
    "fmarkPosY": 0,
    "arrayOffsetX": 0,
    "arrayOffsetY": 0,
    "arrayXNum": 1,
    "arrayYNum": 1,
    "bOpposition_X": false,
    "bOpposition_Y": false,
    "bOpposition_Z": false,
    "bOpposition_W": false,
    "bOpposition_Z1": false,
    "bOpposition_Z2": false,
    "bOpposition_Z3": false,
    "bOpposition_Z4": false,
    "fLineWidth": 0.2,
    "nWorkModel": 1,
    "strTimeSpace": "00:00:00",
    "fH_A": 0,
    "fL_A": 0,
    "fDelay_A": 0,
    "fH_B": 0,
    "fL_B": 0,
    "fAB_NUM": 60,
    "strCurrentFileName": "",
    "bUsePso": false,
    "bPause": false,
    "bJumpPower": false,
    "fJumpPowerRatio": 0.01,
    "bEnablePower": false,
    "bEnableFreq": false,
    "bUseSplitBlockWorking": false,
    "bUseGas": true,
    "isDoubleDrive": false,
    "bPLC": false,
    "backDownMaterialPos": false
})");

// JSON does not tell an int from a double, so the int members are named here. They need whole
// numbers in changedSection: fractions are not kept, as hatchDir 2.5 read as 0 shows.
const QStringList kIntKeys = {"nCyLineCount", "hatchDir", "arrayXNum", "arrayYNum", "nWorkModel"};

// Every member changed from its default, each to a value of its own.
QJsonObject changedSection()
{
    QJsonObject out;
    int n = 0;
    // QJsonObject runs through its keys in sorted order, so n is the place in that order, not in
    // the literal. arrayOffsetX comes first and becomes 0.25; arrayXNum is third and becomes 4.
    for (auto it = kFreshSection.begin(); it != kFreshSection.end(); ++it, ++n) {
        const QJsonValue v = it.value();
        if (v.isBool()) {
            out.insert(it.key(), !v.toBool());
        } else if (v.isString()) {
            out.insert(it.key(), QStringLiteral("text %1").arg(n));
        } else if (v.isArray()) {
            QJsonArray a = v.toArray();
            // Flags alternate from true, hatchPenNo and hatchType take whole numbers, and the two
            // double lists rise by halves from n, so an entry that lands in the wrong place shows.
            for (int i = 0; i < a.size(); ++i) {
                if (a[i].isBool())
                    a[i] = i % 2 == 0;
                else if (it.key() == "hatchPenNo" || it.key() == "hatchType")
                    a[i] = i + n;
                else
                    a[i] = i * 0.5 + n;
            }
            out.insert(it.key(), a);
        } else if (kIntKeys.contains(it.key())) {
            // Adding 2 keeps arrayXNum and arrayYNum at 2 or more. A count below one would make
            // the reader set both to 1 and break the round trip.
            out.insert(it.key(), n + 2);
        } else {
            out.insert(it.key(), n + 0.25);
        }
    }
    return out;
}

} // namespace

TEST(WorkParamSettings, FreshObjectHasTheDefaultsAndWritesTheSavedMembers)
{
    KWorkParamSettings w;
    const QStringList names = propertyNames(w);
    // These are the 110 saved members plus fontTypeList and curPlatIndex, which the section does
    // not carry.
    EXPECT_EQ(names.size(), 112);
    EXPECT_EQ(names.first(), "fVaSpeefTimeX");
    EXPECT_EQ(names.last(), "backDownMaterialPos");
    const QMetaObject* mo = w.metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        EXPECT_EQ(p.notifySignal().name(), QByteArray(p.name()) + "Changed");
        EXPECT_TRUE(p.isWritable()) << p.name();
    }
    EXPECT_EQ(w.toJson(), kFreshSection);
    EXPECT_EQ(w.fontTypeList(), QStringList{"Default"});
    EXPECT_EQ(w.curPlatIndex(), 0);
    // Integral members are written as whole numbers, doubles as numbers.
    EXPECT_EQ(QJsonDocument(w.toJson()).toJson().count("\"arrayXNum\": 1,"), 1);
}

TEST(WorkParamSettings, RoundTripReproducesEverySavedMember)
{
    const QJsonObject changed = changedSection();
    KWorkParamSettings a;
    a.fromJson(changed);
    // If the first read already lost something, the second object could not show it, so the test
    // stops here.
    ASSERT_EQ(a.toJson(), changed);
    EXPECT_TRUE(a.independentHatch());
    EXPECT_TRUE(a.bPause());

    KWorkParamSettings b;
    // Going through text and back also covers how numbers are written and parsed, which passing
    // the object straight on would not.
    b.fromJson(QJsonDocument::fromJson(QJsonDocument(a.toJson()).toJson()).object());
    EXPECT_EQ(b.toJson(), changed);
    EXPECT_TRUE(b.independentHatch());
    EXPECT_EQ(b.fontTypeList(), QStringList{"Default"}); // not stored
}

TEST(WorkParamSettings, ArrayCountsBelowOneBecomeOne)
{
    struct Case {
        const char* section;
        int x, y;
    };
    // One bad count resets both: 3 with 0 gives 1 and 1, and -3 with 2 loses the valid 2 as well.
    // 2.5 is no whole number, is read as 0 and so ends as 1.
    for (const Case& c : std::vector<Case>{{R"({"arrayXNum": 0})", 1, 1},
                                           {R"({"arrayXNum": 3, "arrayYNum": 0})", 1, 1},
                                           {R"({"arrayXNum": -3, "arrayYNum": 2})", 1, 1},
                                           {R"({"arrayXNum": 4, "arrayYNum": 2})", 4, 2},
                                           {R"({"arrayXNum": 2.5})", 1, 1}}) {
        SCOPED_TRACE(c.section);
        KWorkParamSettings w;
        AllSpies spies(&w);
        w.fromJson(parse(c.section));
        EXPECT_EQ(w.arrayXNum(), c.x);
        EXPECT_EQ(w.arrayYNum(), c.y);
        QJsonObject rest = w.toJson();
        rest.remove("arrayXNum");
        rest.remove("arrayYNum");
        QJsonObject freshRest = kFreshSection;
        freshRest.remove("arrayXNum");
        freshRest.remove("arrayYNum");
        EXPECT_EQ(rest, freshRest);
        for (const QString& f : spies.fired())
            EXPECT_TRUE(f == "arrayXNum" || f == "arrayYNum") << f.toStdString();
    }
}

TEST(WorkParamSettings, HatchListsTakeWhatTheArrayHolds)
{
    const QList<double> fresh = ov::filledList(8, 0.0);
    struct Case {
        const char* section;
        QList<double> angles;
        // The underscore is needed because signals is a macro in Qt headers.
        int signals_;
    };
    // The list keeps its eight entries. Three numbers replace the first three, of twelve the last
    // four are dropped, and a bare 45 is ignored rather than spread over the list.
    for (const Case& c : std::vector<Case>{
             {R"({"hatchLineAngle": [1, 2, 3]})", {1, 2, 3, 0, 0, 0, 0, 0}, 3},
             {R"({"hatchLineAngle": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]})", {1, 2, 3, 4, 5, 6, 7, 8}, 8},
             {R"({"hatchLineAngle": 45})", fresh, 0},
             {R"({"hatchLineAngle": [0, 0]})", fresh, 2}, // once per entry written, changed or not
         }) {
        SCOPED_TRACE(c.section);
        KWorkParamSettings w;
        QSignalSpy spy(&w, &KWorkParamSettings::hatchLineAngleChanged);
        w.fromJson(parse(c.section));
        EXPECT_EQ(w.hatchLineAngle(), c.angles);
        EXPECT_EQ(spy.count(), c.signals_);
    }
}

TEST(WorkParamSettings, ReaderConversionsAndQuietMembers)
{
    KWorkParamSettings w;
    // hatchDir starts at 2 because its default is 0: 2.5 is read as 0, and without a different
    // start there would be no change to notify.
    w.setHatchDir(2);
    w.setFWorkSpeedX(70);
    AllSpies spies(&w);
    w.fromJson(parse(R"({"hatchDir": 2.5, "fWorkSpeedX": "50", "bUseGas": 1, "strTimeSpace": "01:02:03",
                         "strCurrentFileName": "/work/a.ovm", "laserPower": [1], "curPlatIndex": 1,
                         "fontTypeList": ["x"], "fRelZeroX": 4.5})"));
    // Unfit values become 0 or false instead of keeping the old value or the default: the text
    // "50" turns the speed 70 into 0, and 1 turns bUseGas from true to false.
    EXPECT_EQ(w.hatchDir(), 0);
    EXPECT_EQ(w.fWorkSpeedX(), 0.0);
    EXPECT_FALSE(w.bUseGas());
    EXPECT_EQ(w.strTimeSpace(), "01:02:03");
    EXPECT_EQ(w.strCurrentFileName(), "/work/a.ovm");
    // curPlatIndex and fontTypeList are properties, yet the reader passes over their keys, just as
    // toJson does not write them.
    EXPECT_EQ(w.curPlatIndex(), 0);
    EXPECT_EQ(w.fontTypeList(), QStringList{"Default"});
    EXPECT_EQ(w.fRelZeroX(), 4.5);
    // The reader changes these two texts without a notice, so whoever shows them has to read them
    // after loading. init does notify strTimeSpace.
    EXPECT_EQ(spies.count("strTimeSpace"), 0);
    EXPECT_EQ(spies.count("strCurrentFileName"), 0);
    EXPECT_EQ(spies.count("hatchDir"), 1);
    EXPECT_EQ(spies.count("fWorkSpeedX"), 1);
    // Members that are not properties are neither kept nor written back.
    EXPECT_FALSE(w.toJson().contains("laserPower"));
    EXPECT_EQ(w.toJson().size(), 110);
}

TEST(WorkParamSettings, LibraryEntryLeavesDocumentRunAndSheetState)
{
    KWorkParamSettings w;
    w.setStrCurrentFileName("/doc.ovm");
    w.setFRelZeroX(1);
    w.setFRelZeroY(2);
    // The entry carries other values for the file name, the pause flag and both zeros, and all
    // four are left out. The remaining keys go by the usual rules: fWorkSpeedY is taken, the
    // unknown markSpeed is ignored and arrayYNum 0 becomes 1.
    w.fromLibraryEntry(parse(R"({"strCurrentFileName": "/other.ovm", "bPause": true, "fRelZeroX": 9,
                                 "fRelZeroY": 9, "fWorkSpeedY": 33, "markSpeed": 5, "arrayYNum": 0})"));
    EXPECT_EQ(w.strCurrentFileName(), "/doc.ovm");
    EXPECT_FALSE(w.bPause());
    EXPECT_EQ(w.fRelZeroX(), 1.0);
    EXPECT_EQ(w.fRelZeroY(), 2.0);
    EXPECT_EQ(w.fWorkSpeedY(), 33.0);
    EXPECT_EQ(w.arrayYNum(), 1);
}

TEST(WorkParamSettings, InitRestoresDefaultsAndLeavesContourAndPlatform)
{
    KWorkParamSettings w;
    w.fromJson(changedSection());
    // The section cannot set the platform index or the font list, so they are changed by their own
    // calls; otherwise the checks after init would just see the initial values.
    w.setCurPlatIndex(1);
    w.initFontTypeList();
    AllSpies spies(&w);
    w.init();

    QJsonObject expected = kFreshSection;
    expected["hatchEnableContour"] = true; // from changedSection, left alone
    expected["hatchContourFirst"] = true;
    EXPECT_EQ(w.toJson(), expected);
    EXPECT_EQ(w.curPlatIndex(), 1);
    EXPECT_EQ(w.fontTypeList(), QStringList{"Default"});
    EXPECT_EQ(w.hatchEnable().size(), 8);
    // Scalars notify; the hatch lists, independentHatch and the font list do not.
    EXPECT_EQ(spies.count("fWorkSpeedX"), 1);
    EXPECT_EQ(spies.count("bPause"), 1);
    EXPECT_EQ(spies.count("strTimeSpace"), 1);
    // The hatch lists, independentHatch and the font list change silently, so a view must read
    // them again after init. hatchEnableContour and curPlatIndex are quiet for another reason:
    // init does not touch them.
    for (const char* quiet : {"hatchEnable", "hatchPenNo", "hatchType", "hatchLineDistance", "hatchLineAngle",
                              "independentHatch", "fontTypeList", "hatchEnableContour", "curPlatIndex"})
        EXPECT_EQ(spies.count(quiet), 0) << quiet;
}

TEST(WorkParamSettings, InitGivesEveryChangedFieldItsDeclaredValueButTheKeptOnes)
{
    const KWorkParamSettings fresh;
    KWorkParamSettings w;
    ASSERT_EQ(perturbEveryField(w), QStringList());
    w.setBPause(true);
    w.init();
    // This looks at more than the section does: curPlatIndex is missing from toJson but appears
    // here. A member that init leaves alone has to be named in this list.
    EXPECT_EQ(differingFields(fieldValues(fresh), fieldValues(w)),
              (QStringList{"curPlatIndex", "hatchContourFirst", "hatchEnableContour"}));
    EXPECT_FALSE(w.bPause());
}

TEST(WorkParamSettings, LoggingSlotsAndFontKinds)
{
    KWorkParamSettings w;
    CapturedMessages log;
    // Mode 1 logs the first text; 0 and 2 both log the other, so 2 has no text of its own.
    for (int mode : {1, 0, 2}) {
        w.setNWorkModel(mode);
        w.test();
    }
    w.saveSuccessed();
    w.saveFailed();
    EXPECT_EQ(
        log.infos(),
        (QStringList{"当前模式: 大圆模式", "当前模式: 小圆模式", "当前模式: 小圆模式", "保存成功!", "保存失败!"}));

    QSignalSpy fonts(&w, &KWorkParamSettings::fontTypeListChanged);
    w.initFontTypeList();
    EXPECT_EQ(w.fontTypeList(), (QStringList{"点阵字体", "矢量字体"}));
    // The two kinds replace the single Default entry without a notice.
    EXPECT_EQ(fonts.count(), 0);
}

TEST(WorkParamSettings, InitZeroTakesTheFirstPlatformsZero)
{
    ExtendedParameter* e = ExtendedParameter::ins();
    // ExtendedParameter is shared by the whole process, so its lists are saved here and put back
    // at the end; the checks between use EXPECT, which does not leave the test early.
    const QList<double> oldX = e->platZeroX(), oldY = e->platZeroY();
    e->setPlatZeroX({3.5, 8});
    e->setPlatZeroY({-1.25, 9});
    KWorkParamSettings w;
    QSignalSpy x(&w, &KWorkParamSettings::fRelZeroXChanged);
    w.initZero();
    // Each list holds one value per platform, and index 0 is taken: 3.5 and not 8.
    EXPECT_EQ(w.fRelZeroX(), 3.5);
    EXPECT_EQ(w.fRelZeroY(), -1.25);
    w.initZero();
    EXPECT_EQ(x.count(), 1);
    e->setPlatZeroX(oldX);
    e->setPlatZeroY(oldY);
}

TEST(WorkParamSettings, LoadParaAppliesTheLibrarySection)
{
    ov::test::TempAppDir app;
    KWorkParamSettings w;
    w.setStrCurrentFileName("/doc.ovm");
    w.loadPara(); // no file
    EXPECT_EQ(w.toJson().value("fWorkSpeedX"), kFreshSection.value("fWorkSpeedX"));

    ASSERT_TRUE(QDir().mkpath(app.dataDir()));
    ASSERT_TRUE(app.writeFile("data/VTRMarkingConfig.json", "not json"));
    w.loadPara();
    // Valid JSON, but without the markWorkParamSettings key that loadPara reads, so nothing is
    // applied, just as with the broken text above.
    ASSERT_TRUE(app.writeFile("data/VTRMarkingConfig.json", R"({"markParameterLibrary": {}})"));
    w.loadPara();
    QJsonObject after = w.toJson();
    after.remove("strCurrentFileName");
    QJsonObject fresh = kFreshSection;
    fresh.remove("strCurrentFileName");
    EXPECT_EQ(after, fresh);

    ASSERT_TRUE(app.writeFile("data/VTRMarkingConfig.json",
                              R"({"markWorkParamSettings": {"fWorkSpeedX": 77, "strCurrentFileName": "/lib.ovm",
                                  "fRelZeroX": 5, "arrayXNum": 0}})"));
    // The section is applied by the library rules: the speed is taken, the file name and the zero
    // stay, and the count 0 becomes 1.
    w.loadPara();
    EXPECT_EQ(w.fWorkSpeedX(), 77.0);
    EXPECT_EQ(w.strCurrentFileName(), "/doc.ovm");
    EXPECT_EQ(w.fRelZeroX(), 0.0);
    EXPECT_EQ(w.arrayXNum(), 1);
}

TEST(WorkParamSettings, InformationBoxReplacesThePreviousOne)
{
    KWorkParamSettings w;
    KPromptService* prompts = KPromptService::ins();
    w.myInformation("线宽值不能小于0.05");
    // QPointer becomes null when the box is deleted, which is how the test sees that the old one
    // is gone. notice finds the box by the object it belongs to.
    QPointer<QMessageBox> first = prompts->notice(&w);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    // Not modal, so myInformation returns at once and the caller goes on while the box is open.
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(first->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(first->windowTitle(), "");
    EXPECT_EQ(first->text(), "线宽值不能小于0.05");
    // Plain text makes Qt show markup literally, as with the second message.
    EXPECT_EQ(first->textFormat(), Qt::PlainText);
    // Without a parent the box is not deleted along with a widget; a new message or
    // releaseInformation removes it.
    EXPECT_EQ(first->parent(), nullptr);

    w.myInformation("<b>second</b>");
    // The old box is gone when the call returns; the test processes no events in between.
    EXPECT_TRUE(first.isNull());
    QPointer<QMessageBox> second = prompts->notice(&w);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->text(), "<b>second</b>");

    w.releaseInformation();
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(prompts->notice(&w), nullptr);
}

class WorkMoves : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.setFUpMaterialPosX(12.5);
        w.setFUpMaterialPosY(7);
        w.setFDownMaterialPosX(-3);
        w.setFDownMaterialPosY(4.25);
        w.setFmarkPosX(100);
        w.setFmarkPosY(200);
        w.setMotionPort(&motion);
    }
    KWorkParamSettings w;
    TMotionRecorder motion;
    CapturedMessages log;
};

TEST_F(WorkMoves, EachMoveSetsSpeedsMovesThenLogs)
{
    struct Case {
        bool (KWorkParamSettings::*slot)();
        const char* move;
        const char* message;
    };
    for (const Case& c :
         std::vector<Case>{{&KWorkParamSettings::moveToUpMaterialPos, "move 12.5 7 0", "正在移动到上料位..."},
                           {&KWorkParamSettings::moveToDownMaterialPos, "move -3 4.25 0", "正在移动到下料位..."},
                           {&KWorkParamSettings::moveToMarkPos, "move 100 200 0", "正在移动定位点..."}}) {
        SCOPED_TRACE(c.message);
        motion.calls.clear();
        log.clear();
        // Starts as true so that the check fails if the move never happens and the hook is not
        // run.
        bool loggedBeforeMove = true;
        // Runs inside moveXY, before it returns, and looks whether the message is out yet. It
        // refers to a local of this round and is replaced before the next move.
        motion.onMove = [&] { loggedBeforeMove = !log.infos().isEmpty(); };
        EXPECT_TRUE((w.*c.slot)());
        // The order matters: the channel check comes first, then the speeds, and the move last so
        // that it runs at them. The final 0 is the platform.
        EXPECT_EQ(motion.recorded(), (QStringList{"open 0", "speed", c.move}));
        EXPECT_FALSE(loggedBeforeMove);
        EXPECT_EQ(log.infos(), QStringList{c.message});
    }
}

TEST_F(WorkMoves, ClosedChannelsSendNothingAndWarn)
{
    motion.open = false;
    EXPECT_FALSE(w.moveToUpMaterialPos());
    EXPECT_FALSE(w.moveToMarkPos());
    EXPECT_EQ(motion.recorded(), (QStringList{"open 0", "open 0"}));
    EXPECT_TRUE(log.infos().isEmpty());
    ASSERT_EQ(log.warnings().size(), 2);
    EXPECT_TRUE(log.warnings()[0].contains("上料位"));
    EXPECT_TRUE(log.warnings()[1].contains("定位点"));

    // Without a port the move fails like one with closed channels: false and a warning.
    KWorkParamSettings unwired; // no motion layer installed
    EXPECT_FALSE(unwired.moveToDownMaterialPos());
    EXPECT_TRUE(log.warnings().last().contains("下料位"));
}

TEST_F(WorkMoves, MovesWorkFromAWorkerThread)
{
    bool up = false, down = false;
    std::thread t([&] {
        up = w.moveToUpMaterialPos();
        down = w.moveToDownMaterialPos();
    });
    t.join();
    EXPECT_TRUE(up);
    EXPECT_TRUE(down);
    EXPECT_EQ(motion.recorded(),
              (QStringList{"open 0", "speed", "move 12.5 7 0", "open 0", "speed", "move -3 4.25 0"}));
    EXPECT_EQ(log.infos(), (QStringList{"正在移动到上料位...", "正在移动到下料位..."}));
}

TEST(WorkParamSettings, PauseWrittenByAWorkerNotifiesOnTheGuiThread)
{
    KWorkParamSettings w;
    QThread* notifiedOn = nullptr;
    int notified = 0;
    // A direct connection runs the lambda on the thread that emits. The automatic kind would queue
    // it to w's own thread and so hide an emission on the worker.
    QObject::connect(
        &w, &KWorkParamSettings::bPauseChanged, &w,
        [&] {
            notifiedOn = QThread::currentThread();
            ++notified;
        },
        Qt::DirectConnection);
    std::thread t([&] {
        w.setBPause(true);
        w.setBPause(true); // unchanged: no second signal
    });
    t.join();
    EXPECT_TRUE(w.bPause()); // visible at once to every reader
    // The notice is handed over to this thread, so it may still be outstanding after join.
    ASSERT_TRUE(ov::test::waitUntil([&] { return notified > 0; }, 2000));
    // Gives a second, unwanted notice the chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(notifiedOn, QThread::currentThread());
    EXPECT_TRUE(w.setProperty("bPause", false));
    EXPECT_FALSE(w.bPause());
    // From the GUI thread the notice comes at once, with no event processing needed.
    EXPECT_EQ(notified, 2);
}
