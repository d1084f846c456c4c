/*
 * Exercises the galvo calibration singleton through its properties, its signals and the files of
 * its sets. A set is three files with one base name: .ovm holds the parameters as JSON, .txt the
 * correction grid and .zvt the Z profiles. The set tests write such files into the fixture's
 * folder, call the object and compare its state, the files and the logged warnings with what is
 * expected. All tests share one object, so its first values are copied before the first test runs,
 * and the tests put marker values into properties to tell a reload from a value left over.
 */
#include "base/kcallrecorder.h"
#include "calibfixture.h"
#include "calibration/kgalvocali.h"
#include "document/kdrawingview.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarksetting.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMap>
#include <QMetaProperty>
#include <QSignalSpy>

#include <atomic>
#include <iterator>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The values the object holds when it is first made, read before any test touches it.
QMap<QString, QVariant>& freshValues()
{
    // A function-local static is built on first use, so the environment that fills the map and the
    // test that reads it share one map without depending on the order in which globals are
    // initialised.
    static QMap<QString, QVariant> values;
    return values;
}

// Copies the properties that the class itself declares. The loop starts at propertyOffset(), which
// leaves out inherited ones such as objectName. Googletest runs SetUp() of a global environment
// ahead of the first test, so no test can have changed a value yet.
class FreshValues : public ::testing::Environment {
public:
    void SetUp() override
    {
        const QMetaObject* mo = KGalvoCali::ins()->metaObject();
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
            freshValues().insert(QString::fromLatin1(mo->property(i).name()), mo->property(i).read(KGalvoCali::ins()));
    }
};
// Registration happens while globals are initialised, before the tests are run. Googletest takes
// ownership of the environment and deletes it, so nothing here may do so; the pointer exists only
// to make the call happen.
[[maybe_unused]] auto* const g_fresh = ::testing::AddGlobalTestEnvironment(new FreshValues);

// Expected property names in declaration order. Entry i is compared with the property at
// propertyOffset() + i, so adding, removing or moving a property needs the same change here and in
// the count of 68 below.
const char* const kTable[] = {
    "currentCaliFile",
    "importTestResultFile",
    "caliTestShapeSize",
    "caliTestSpeed",
    "caliTestFreq",
    "caliTestPower",
    "caliTestJumpDelay",
    "caliTestDiameter",
    "caliTestTimes",
    "caliTestStop",
    "caliTestlaserOnDelay",
    "caliTestlaserOffDelay",
    "testName",
    "caliTestChange",
    "visionAlgType",
    "caliSize",
    "caliSizeResult",
    "caliScale",
    "caliPointIndex",
    "caliTestShapeType",
    "testRunning",
    "realX",
    "realY",
    "galvoCaliList",
    "z1ValueList",
    "z2ValueList",
    "z3ValueList",
    "z4ValueList",
    "currentZValueFile",
    "bUseZValue",
    "gridCount",
    "curZMaxComp",
    "zTestSpeed",
    "zTestFreq",
    "zTestPower",
    "zTestRectWidth",
    "zTestFillDistance",
    "fZCompensationMin",
    "fZCompensationMax",
    "fZValueDelay",
    "galvoCaliFile",
    "galvoCaliRange",
    "galvoCaliLf",
    "galvoCaliKnx",
    "galvoCaliKny",
    "galvoCaliKpx",
    "galvoCaliKpy",
    "galvoCaliDnx",
    "galvoCaliDny",
    "galvoCaliDpx",
    "galvoCaliDpy",
    "galvoCaliTnx",
    "galvoCaliTny",
    "galvoCaliTpx",
    "galvoCaliTpy",
    "cali2ScaleX",
    "cali2ScaleY",
    "galvoCaliSwt",
    "galvoCaliRvy",
    "galvoCaliRvx",
    "xOffset",
    "yOffset",
    "rotateAngle",
    "selectGalvoNumber",
    "bRedLight",
    "testxOffset",
    "testyOffset",
    "testrotateAngle",
};

// Spies on every change signal of the object.
class AllSignals {
public:
    // Names and spies are appended in step, so index i means the same property in both lists;
    // fired() relies on that. Signals that belong to no property are not watched.
    AllSignals()
    {
        const QMetaObject* mo = KGalvoCali::ins()->metaObject();
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            m_names << QString::fromLatin1(p.name());
            // A QSignalSpy is a QObject and can be neither copied nor moved, so the growing vector
            // holds pointers to the spies.
            m_spies.push_back(std::make_unique<QSignalSpy>(KGalvoCali::ins(), p.notifySignal()));
        }
    }
    // name -> emissions, only for signals that fired
    QMap<QString, int> fired() const
    {
        // Counts run from the construction of this object and are not reset by reading them. An
        // empty map means that no property announced a change.
        QMap<QString, int> out;
        for (size_t i = 0; i < m_spies.size(); ++i)
            if (m_spies[i]->count())
                out.insert(m_names[int(i)], m_spies[i]->count());
        return out;
    }

private:
    QStringList m_names;
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

using GalvoSets = GalvoFixture;

// Fixes the order, names, writability and signals of the properties first, and then compares the
// copied first values with the expected defaults.
TEST(GalvoCali, PropertiesStandInTableOrderWithTheirSignalsAndDefaults)
{
    const QMetaObject* mo = KGalvoCali::ins()->metaObject();
    // propertyCount() includes inherited properties, so the offset is subtracted. This is an
    // ASSERT because the loop below indexes kTable up to 67.
    ASSERT_EQ(mo->propertyCount() - mo->propertyOffset(), 68);
    int lastSignal = -1;
    for (int i = 0; i < 68; ++i) {
        const QMetaProperty p = mo->property(mo->propertyOffset() + i);
        EXPECT_STREQ(p.name(), kTable[i]);
        EXPECT_TRUE(p.isWritable()) << p.name();
        ASSERT_TRUE(p.hasNotifySignal()) << p.name();
        EXPECT_EQ(p.notifySignal().name(), QByteArray(p.name()) + "Changed");
        // Rising signal indexes mean that the signals are declared in the same order as their
        // properties. The start value -1 lies below any valid index, so the first property passes.
        EXPECT_GT(p.notifySignalIndex(), lastSignal) << p.name();
        lastSignal = p.notifySignalIndex();
    }

    // These 20 properties start with a value other than zero; the remaining 48 go to the zero
    // check. Note that the compensation minimum is 10 and the maximum -10: the limits may run
    // downwards.
    const QMap<QString, QVariant> nonZero = {
        {"caliTestShapeSize", 2.0},
        {"caliTestSpeed", 1000.0},
        {"caliTestFreq", 20.0},
        {"caliTestPower", 30.0},
        {"caliTestJumpDelay", 10.0},
        {"caliTestDiameter", 20.0},
        {"caliTestTimes", 10.0},
        {"caliTestlaserOnDelay", 10.0},
        {"caliTestlaserOffDelay", 10.0},
        {"testName", QStringLiteral("试刻")},
        {"visionAlgType", 3},
        {"caliTestShapeType", 1},
        {"curZMaxComp", 10.0},
        {"zTestSpeed", 1000.0},
        {"zTestFreq", 10.0},
        {"zTestPower", 20.0},
        {"zTestRectWidth", 10.0},
        {"fZCompensationMin", 10.0},
        {"fZCompensationMax", -10.0},
        {"fZValueDelay", 1.0},
    };
    // Without this check an empty map would let the loop pass without comparing anything.
    ASSERT_EQ(freshValues().size(), 68);
    for (auto it = freshValues().cbegin(); it != freshValues().cend(); ++it) {
        const QVariant& v = it.value();
        if (nonZero.contains(it.key())) {
            EXPECT_EQ(v, nonZero[it.key()]) << qPrintable(it.key());
            continue;
        }
        // Everything else starts at zero, false or empty; before a set is loaded the field,
        // focal length, K coefficients and scales are 0 too.
        QVariant zero(v.userType(), nullptr);
        // The value compared with is default-constructed in the property's own type, so a number
        // is compared with 0, a flag with false and a list with an empty list.
        EXPECT_EQ(v, zero) << qPrintable(it.key());
    }

    KGalvoCali* g = KGalvoCali::ins();
    // The second argument counts from 1 while the index inside it counts from 0 to 3.
    for (int p = 1; p <= 2; ++p) {
        ASSERT_EQ(g->getQTrans(p).size(), 4);
        ASSERT_EQ(g->getDstPolyg(p).size(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(g->getQTransform(i, p).isIdentity());
            EXPECT_EQ(g->getDstPolygonInfo(i, p).angle, 0);
            EXPECT_EQ(g->getDstPolygonInfo(i, p).sizeH, 0);
        }
    }
}

// Reading touches only the keys that are present and belong to a set. testxOffset is a property
// but is not stored in a set, and "unknown" names no property, so neither causes a signal or an
// error.
TEST_F(GalvoSets, ReadParaJsonSetsOnlyWhatTheObjectHolds)
{
    KGalvoCali* g = KGalvoCali::ins();
    AllSignals spies;
    g->readParaJson(QJsonObject{{"galvoCaliLf", 50}, {"testxOffset", 3}, {"unknown", 1}});
    EXPECT_EQ(spies.fired(), (QMap<QString, int>{{"galvoCaliLf", 1}}));
    EXPECT_EQ(g->galvoCaliLf(), 50);

    // This object has no galvoCaliLf, and the value 50 from the first read must survive it, as the
    // written JSON shows below. Falling back to reset values is the work of loadGalvoCali(), not
    // of this method.
    g->readParaJson(QJsonObject{{"cali2ScaleX", 640}, {"galvoCaliSwt", true}, {"rotateAngle", 1.5}});
    EXPECT_EQ(g->cali2ScaleX(), 640);
    EXPECT_TRUE(g->galvoCaliSwt());
    EXPECT_EQ(g->rotateAngle(), 1.5);

    const QJsonObject out = g->writeParaJson();
    // A set stores 34 of the 68 properties. The exact size catches a field that is added or
    // dropped by accident, and the type checks keep flags as JSON booleans instead of numbers.
    EXPECT_EQ(out.size(), 34);
    EXPECT_TRUE(out["galvoCaliSwt"].isBool());
    EXPECT_TRUE(out["galvoCaliRvx"].isBool());
    EXPECT_EQ(out["cali2ScaleX"].toInt(), 640);
    EXPECT_EQ(out["galvoCaliLf"].toDouble(), 50);
    EXPECT_FALSE(out.contains("testxOffset"));
    EXPECT_FALSE(out.contains("selectGalvoNumber"));
}

TEST_F(GalvoSets, AddWritesANewTrioAndSelectsItsName)
{
    KGalvoCali* g = KGalvoCali::ins();
    // A marker value: a new set must start from the reset values, so 42 has to give way to 100 and
    // must not reach the new file.
    g->setGalvoCaliLf(42);
    g->addGalvoCali(QStringLiteral("#23"));
    EXPECT_EQ(read("#23.ovm"), golden("new.ovm"));
    EXPECT_EQ(read("#23.txt"), golden("new.txt"));
    EXPECT_EQ(read("#23.zvt"), golden("new.zvt"));
    EXPECT_EQ(g->galvoCaliList(), QStringList{"#23"});
    EXPECT_EQ(KMarkSetting::ins()->galvoCaliName(), "#23");
    EXPECT_EQ(g->galvoCaliLf(), 100);
    EXPECT_EQ(g->currentCaliFile(), galvo("#23.txt"));
    EXPECT_EQ(g->currentZValueFile(), galvo("#23.zvt"));
    // gridCount is half of the Z count, the number of entries in one profile. A new set has Z
    // count 2 and therefore one entry.
    EXPECT_EQ(g->gridCount(), 1);
    EXPECT_TRUE(g->bUseZValue());

    // A listed name writes nothing and reloads the selected set.
    ASSERT_TRUE(write("#23.ovm", R"({"galvoCaliLf": 77})"));
    // The third number is the row count; 5 rows stand for caliPointIndex 1, which is expected
    // after the reload.
    ASSERT_TRUE(write("#23.txt", "100,500,5,5\r\n"));
    g->addGalvoCali(QStringLiteral("other"));
    // The stored name is moved away and galvoCaliLf is set to a value found in no file, so the
    // checks below pass only if the second add selects the name again and reloads the set.
    KMarkSetting::ins()->setGalvoCaliName(QStringLiteral("x"));
    const QByteArray otherOvm = read("other.ovm");
    g->setGalvoCaliLf(1);
    g->addGalvoCali(QStringLiteral("other"));
    EXPECT_EQ(KMarkSetting::ins()->galvoCaliName(), "other");
    EXPECT_EQ(g->galvoCaliLf(), 77); // "#23" is the set of galvo 0
    EXPECT_EQ(g->caliPointIndex(), 1);
    EXPECT_EQ(read("other.ovm"), otherOvm);
    EXPECT_EQ(g->galvoCaliList(), (QStringList{"#23", "other"}));

    const QStringList before = g->galvoCaliList();
    g->addGalvoCali(QString());
    EXPECT_EQ(g->galvoCaliList(), before);
}

// Directory parts and control characters are taken out of a name before it reaches the list or the
// disk: "../../escape" becomes "escape", and the \x01 between the two characters disappears.
TEST_F(GalvoSets, NamesBecomeBareFileNamesInTheFolder)
{
    KGalvoCali* g = KGalvoCali::ins();
    LogCapture log;
    g->addGalvoCali(QStringLiteral("../../escape"));
    EXPECT_TRUE(QFile::exists(galvo("escape.ovm")));
    EXPECT_FALSE(QFile::exists(m_app.path() + "/escape.ovm"));
    EXPECT_EQ(g->galvoCaliList(), QStringList{"escape"});
    g->addGalvoCali(QStringLiteral("振镜\x01甲"));
    EXPECT_TRUE(QFile::exists(galvo("振镜甲.txt")));

    // Nothing usable is left of this name, so it is refused with one warning and the list stays as
    // it was.
    g->addGalvoCali(QStringLiteral(".."));
    EXPECT_EQ(g->galvoCaliList(), (QStringList{"escape", "振镜甲"}));
    EXPECT_EQ(log.lines(QtWarningMsg).size(), 1);

    // A name whose files cannot have it (a folder entry holds 255 bytes, and the writer's
    // temporary file adds 7) is refused whole, and the warning shows only its start.
    g->addGalvoCali(QString(70000, QLatin1Char('n')));
    // 245 letters, 4 for the extension and 7 for the temporary file make 256 bytes, one too many.
    // The 244 letters used further down make exactly 255 and are accepted.
    g->addGalvoCali(QString(245, QLatin1Char('m')));
    EXPECT_EQ(g->galvoCaliList(), (QStringList{"escape", "振镜甲"}));
    const QStringList warned = log.lines(QtWarningMsg);
    ASSERT_EQ(warned.size(), 3);
    // The refused name had 70000 characters, so a short message shows that it was cut before
    // logging.
    EXPECT_LT(warned.at(1).size(), 100);
    g->addGalvoCali(QString(244, QLatin1Char('k')));
    EXPECT_TRUE(QFile::exists(galvo(QString(244, QLatin1Char('k')) + ".ovm")));
    EXPECT_EQ(g->galvoCaliList().size(), 3);

    // A listed name from elsewhere is reduced the same way when it is loaded.
    g->setGalvoCaliList({QStringLiteral("../escape")});
    // Another marker: 100 can come back only from loading the "escape" set, which was saved with
    // the reset values.
    g->setGalvoCaliLf(3);
    g->loadGalvoCali(0);
    EXPECT_EQ(g->galvoCaliLf(), 100);
    EXPECT_EQ(g->currentCaliFile(), galvo("escape.txt"));
}

// Loading puts the fields of a set back to their reset values before it applies the file, so
// nothing of the previous set remains when keys are missing. Test settings such as caliTestSpeed
// and zTestPower are left alone.
TEST_F(GalvoSets, EmptyOrDamagedSetFilesLoadTheResetValues)
{
    KGalvoCali* g = KGalvoCali::ins();
    g->setGalvoCaliList({"Z1"});
    ASSERT_TRUE(write("Z1.ovm", "{}"));
    g->setGalvoCaliRange(7);
    g->setCaliTestSpeed(5);
    g->setZTestPower(9);
    g->setCurZMaxComp(3);
    g->loadGalvoCali(0);
    EXPECT_EQ(g->galvoCaliRange(), 100);
    EXPECT_EQ(g->galvoCaliLf(), 100);
    EXPECT_EQ(g->galvoCaliKny(), 1);
    EXPECT_EQ(g->galvoCaliDpx(), 0);
    EXPECT_EQ(g->cali2ScaleY(), 500);
    EXPECT_EQ(g->fZCompensationMax(), -10);
    EXPECT_EQ(g->curZMaxComp(), 10);
    EXPECT_EQ(g->caliTestSpeed(), 5);
    EXPECT_EQ(g->zTestPower(), 9);
    // An empty JSON object is valid, so it is not treated as damage and no .bad copy is made.
    EXPECT_FALSE(QFile::exists(galvo("Z1.ovm.bad")));

    // The text stops after a comma with no closing brace, so it cannot be parsed.
    ASSERT_TRUE(write("Z1.ovm", "{\"galvoCaliLf\": 5,"));
    g->setGalvoCaliLf(8);
    LogCapture log;
    g->loadGalvoCali(0);
    // The second load meets the same damaged file again, yet the copy may be reported only once.
    g->loadGalvoCali(0);
    EXPECT_EQ(g->galvoCaliLf(), 100);
    // 18 bytes is the full length of the damaged text, so the copy keeps all of it.
    EXPECT_EQ(QFile(galvo("Z1.ovm.bad")).size(), 18);
    const QStringList told = log.lines(QtWarningMsg).filter(QStringLiteral("Z1.ovm.bad"));
    EXPECT_EQ(told.size(), 1);
    // Saving replaces the damaged file with a readable object.
    ASSERT_TRUE(g->saveGalvoCali());
    EXPECT_TRUE(QJsonDocument::fromJson(read("Z1.ovm")).isObject());
}

TEST_F(GalvoSets, LoadSetsThePathsMirrorsTheProfilesAndSendsNothing)
{
    KGalvoCali* g = KGalvoCali::ins();
    ASSERT_TRUE(write("Z1.ovm", R"({"galvoCaliRange": 60, "cali2ScaleX": 600})"));
    ASSERT_TRUE(write("Z1.txt", "60,600,7,7\r\n"));
    // The header holds the Z count 6 and the use flag 1. A row is its number followed by one entry
    // for each of the four profiles, so profile 3 is the fourth column: 3, 7, 11.
    ASSERT_TRUE(write("Z1.zvt", "6,1\r\n1,1,2,3,4\r\n2,5,6,7,8\r\n3,9,10,11,12\r\n"));
    g->setGalvoCaliList({"Z1", "Z2"});
    QList<int> counts;
    // The connection ends when this context object is destroyed. It is declared after the list, so
    // it goes first and the lambda cannot write to a dead list, although the singleton outlives
    // the test.
    QObject scope;
    QObject::connect(g, &KGalvoCali::gridCountChanged, &scope, [&] { counts << g->gridCount(); });
    // The count starts at 2 so that the load has something to change. It then drops to 0 before it
    // becomes 3, half of the Z count 6, and both steps are signalled.
    g->setGridCount(2);
    counts.clear();
    g->loadGalvoCali(0);
    EXPECT_EQ(g->galvoCaliRange(), 60);
    EXPECT_EQ(g->currentCaliFile(), galvo("Z1.txt"));
    EXPECT_EQ(g->currentZValueFile(), galvo("Z1.zvt"));
    EXPECT_EQ(g->m_curData.m_nRows, 7);
    EXPECT_EQ(g->caliPointIndex(), 2);
    EXPECT_EQ(counts, (QList<int>{0, 3}));
    EXPECT_EQ(g->z3ValueList(), (QVector<int>{3, 7, 11}));
    EXPECT_TRUE(g->bUseZValue());
    // Loading only updates the object and its properties; no recorded call may result from it.
    EXPECT_TRUE(KCallRecorder::ins()->calls().isEmpty());

    LogCapture log;
    AllSignals spies;
    // Two names allow the indexes 0 and 1. 2 is the first one past the end and -1 lies before the
    // start; each is refused with a warning and without a signal.
    g->loadGalvoCali(2);
    g->loadGalvoCali(-1);
    EXPECT_TRUE(spies.fired().isEmpty());
    EXPECT_EQ(log.lines(QtWarningMsg).size(), 2);
}

TEST_F(GalvoSets, SelectingAGalvoLoadsItsSet)
{
    KGalvoCali* g = KGalvoCali::ins();
    ASSERT_TRUE(write("Z1.ovm", R"({"xOffset": 1})"));
    ASSERT_TRUE(write("Z2.ovm", R"({"xOffset": 2})"));
    g->setGalvoCaliList({"Z1", "Z2", "Z3", "Z4"});
    QList<double> seen;
    QObject scope;
    // Reads xOffset at the moment of the signal, so the list shows which set was already loaded
    // when listeners were told.
    QObject::connect(g, &KGalvoCali::selectGalvoNumberChanged, &scope, [&] { seen << g->xOffset(); });
    g->setSelectGalvoNumber(1);
    EXPECT_EQ(g->xOffset(), 2);
    g->setSelectGalvoNumber(0);
    EXPECT_EQ(seen, (QList<double>{2, 1})); // loaded before the change is told
    EXPECT_EQ(g->getCurGalvoNum(), 0);

    LogCapture log;
    // With four names the valid numbers are 0 to 3. Both calls leave the selection alone, send no
    // signal and log one warning each.
    g->setSelectGalvoNumber(4);
    g->setSelectGalvoNumber(-1);
    EXPECT_EQ(g->selectGalvoNumber(), 0);
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(log.lines(QtWarningMsg).size(), 2);
}

TEST_F(GalvoSets, RemoveDeletesTheTrioOfAnUnprotectedListedName)
{
    KGalvoCali* g = KGalvoCali::ins();
    g->setGalvoCaliList({"Z1", "Z2", "Z3", "Z4", "default"});
    ASSERT_TRUE(write("Z1.ovm", R"({"yOffset": 4})"));
    for (const char* name : {"Z2", "default", "spare"}) {
        for (const char* ext : {".ovm", ".txt", ".zvt"})
            ASSERT_TRUE(write(QString::fromUtf8(name) + ext, "{}"));
    }
    KMarkSetting::ins()->setGalvoCaliName(QStringLiteral("Z2"));
    // "Z2" and "default" are listed but must stay, while "spare" and "Z9" are not in the list. In
    // all four cases the list, the checked files and the stored name are unchanged, even for
    // "spare", whose files exist.
    for (const char* name : {"Z2", "default", "spare", "Z9"}) {
        g->removeGalvoCali(QString::fromUtf8(name));
        EXPECT_EQ(g->galvoCaliList().size(), 5) << name;
    }
    EXPECT_TRUE(QFile::exists(galvo("Z2.ovm")));
    EXPECT_TRUE(QFile::exists(galvo("spare.zvt")));
    EXPECT_EQ(KMarkSetting::ins()->galvoCaliName(), "Z2");

    // The name is listed twice on purpose: one removal takes out one entry but deletes the files,
    // so the second removal finds none and must still shorten the list.
    g->setGalvoCaliList(g->galvoCaliList() + QStringList{"spare", "spare"});
    // Clears the value so that the 4 expected below can come only from reading Z1.ovm again.
    g->setYOffset(0);
    g->removeGalvoCali(QStringLiteral("spare"));
    EXPECT_EQ(g->galvoCaliList(), (QStringList{"Z1", "Z2", "Z3", "Z4", "default", "spare"}));
    EXPECT_FALSE(QFile::exists(galvo("spare.ovm")));
    EXPECT_FALSE(QFile::exists(galvo("spare.txt")));
    EXPECT_FALSE(QFile::exists(galvo("spare.zvt")));
    // A successful removal moves the stored name to "default", although it was "Z2" and not the
    // removed one.
    EXPECT_EQ(KMarkSetting::ins()->galvoCaliName(), "default");
    EXPECT_EQ(g->yOffset(), 4);                  // the selected set was reloaded
    g->removeGalvoCali(QStringLiteral("spare")); // files already gone
    EXPECT_EQ(g->galvoCaliList().size(), 5);
}

TEST_F(GalvoSets, SaveReportsAFolderThatCannotBeWritten)
{
    KGalvoCali* g = KGalvoCali::ins();
    LogCapture log;
    EXPECT_FALSE(g->saveGalvoCali()); // no set for galvo 0
    g->setGalvoCaliList({"Z1"});
    // The whole folder of sets is removed, so the second save has a valid name but nowhere to
    // write. Both saves return false and log one warning each.
    ASSERT_TRUE(QDir(galvo(QString())).removeRecursively());
    EXPECT_FALSE(g->saveGalvoCali());
    EXPECT_EQ(log.lines(QtWarningMsg).size(), 2);
}

TEST_F(GalvoSets, LoadDateMapsTheRowCount)
{
    KGalvoCali* g = KGalvoCali::ins();
    // The index is (rows - 3) / 2, so 3 rows give 0 and 11 rows give 4.
    const int rows[] = {3, 5, 7, 9, 11};
    for (int i = 0; i < 5; ++i) {
        g->m_curData.init(100, 500, rows[i], rows[i]);
        g->loadDate();
        EXPECT_EQ(g->caliPointIndex(), i) << rows[i];
    }
    // 4 rows have no place in that series. The index is 4 afterwards, as the loop left it.
    g->m_curData.init(100, 500, 4, 4);
    g->loadDate();
    EXPECT_EQ(g->caliPointIndex(), 4);
}

TEST_F(GalvoSets, OpenCheckFileAsksAndTakesThePathWithoutReloading)
{
    KGalvoCali* g = KGalvoCali::ins();
    g->m_curData.init(100, 500, 5, 5);
    // 3 is the index that the 9 rows of the file chosen later would give, while the grid in memory
    // has 5 rows and stands for 1. That makes it visible which of the two is used.
    g->setCaliPointIndex(3);
    g->setCurrentCaliFile(QStringLiteral("kept"));
    // No answer is queued, so the prompt counts as cancelled, and neither the path nor the index
    // may change.
    g->openCheckFile(); // cancelled
    ASSERT_EQ(m_prompts.size(), 1);
    EXPECT_EQ(m_prompts[0].kind, KPrompt::OpenFile);
    EXPECT_EQ(m_prompts[0].title, QStringLiteral("打开文件"));
    EXPECT_EQ(m_prompts[0].directory, QString());
    EXPECT_EQ(m_prompts[0].filter, QStringLiteral("All files (*.txt)"));
    EXPECT_EQ(g->currentCaliFile(), "kept");
    EXPECT_EQ(g->caliPointIndex(), 3);

    ASSERT_TRUE(write("chosen.txt", "100,500,9,9\r\n"));
    KPromptAnswer a;
    a.accepted = true;
    a.text = galvo("chosen.txt");
    m_answers << a;
    g->openCheckFile();
    EXPECT_EQ(g->currentCaliFile(), galvo("chosen.txt"));
    // The index is worked out again from the 5 rows still in memory, not from the 9 in the chosen
    // file; only the path is taken over.
    EXPECT_EQ(g->caliPointIndex(), 1);
    EXPECT_EQ(g->m_curData.m_nRows, 5);
}

TEST_F(GalvoSets, CutRangeIsTheFieldSquare)
{
    KGalvoCali* g = KGalvoCali::ins();
    KDeviceConfig* c = KDeviceConfig::ins();
    // A field of 60 is centred on the origin, so the sides lie at -30 and 30, with the top on the
    // positive side.
    g->setGalvoCaliRange(60);
    QSignalSpy repaint(KDrawingView::ins(), &KDrawingView::notifyUpdate);
    QSignalSpy left(c, &KDeviceConfig::cutRangeLeftChanged);
    g->cutRangeSetting();
    EXPECT_EQ(c->cutRangeLeft(), -30);
    EXPECT_EQ(c->cutRangeTop(), 30);
    EXPECT_EQ(c->cutRangeRight(), 30);
    EXPECT_EQ(c->cutRangeBottom(), -30);
    EXPECT_EQ(repaint.count(), 1);
    // The same field again changes no side, so cutRangeLeft is not signalled a second time.
    g->cutRangeSetting();
    EXPECT_EQ(left.count(), 1);
}

TEST(GalvoCali, TheTestStopFlagIsSharedBetweenItsWriterAndItsPollers)
{
    // The marking thread ends a test mark by setting the flag through the property, as QML
    // clears it; the vision threads poll it until then.
    KGalvoCali* g = KGalvoCali::ins();
    // The flag must be down before the pollers start, or they would leave at once and prove
    // nothing.
    g->setCaliTestStop(false);
    std::atomic<int> seen{0};
    std::vector<std::thread> pollers;
    for (int i = 0; i < 2; ++i)
        pollers.emplace_back([g, &seen] {
            while (!g->caliTestStop())
                std::this_thread::yield();
            ++seen;
        });
    // Writes by property name, the path that goes through the meta-object instead of calling the
    // setter directly.
    std::thread marking([g] { g->setProperty("caliTestStop", true); });
    marking.join();
    // If a poller did not see the flag, this join would hang instead of failing an expectation.
    // Joining also makes sure that both increments are done before seen is read.
    for (std::thread& t : pollers)
        t.join();
    EXPECT_EQ(seen, 2);
    QSignalSpy changed(g, &KGalvoCali::caliTestStopChanged);
    // The flag is already up, so setting it again is no change and sends no signal.
    g->setCaliTestStop(true);
    EXPECT_EQ(changed.count(), 0);
    g->setCaliTestStop(false);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(GalvoSets, AFieldThatIsNotFiniteOrBeyondAnyLensIsRefused)
{
    // As QML sets it; an infinite field made the Z table and the cut range unusable.
    KGalvoCali* g = KGalvoCali::ins();
    g->setGalvoCaliRange(60);
    QSignalSpy changed(g, &KGalvoCali::galvoCaliRangeChanged);
    LogCapture log;
    // Covers both infinities, NaN, a negative field and two finite values above the limit. NaN
    // needs its own case because every ordered comparison with it is false, so a plain range test
    // can let it through.
    const double refused[] = {std::numeric_limits<double>::infinity(),  -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(), -1,
                              KGalvoCali::kMaxGalvoRange * 2,           1e300};
    for (const double v : refused) {
        // setProperty() returns true even here: it reports that the property exists and took a
        // value of this type, not that the setter kept the value.
        EXPECT_TRUE(g->setProperty("galvoCaliRange", v)) << v;
        EXPECT_EQ(g->galvoCaliRange(), 60) << v;
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("振镜范围无效:")), int(std::size(refused)));
    // A set file that holds one keeps the field it had.
    g->readParaJson(QJsonObject{{"galvoCaliRange", 1e300}, {"galvoCaliLf", 120}});
    EXPECT_EQ(g->galvoCaliRange(), 60);
    // Both ends of the range are allowed. A field of 0 is therefore a legal value, and code that
    // divides by the field or builds a grid from it has to handle that.
    for (const double v : {0.0, 300.0, KGalvoCali::kMaxGalvoRange}) {
        g->setGalvoCaliRange(v);
        EXPECT_EQ(g->galvoCaliRange(), v);
    }
    g->setGalvoCaliRange(60);
    g->cutRangeSetting();
    EXPECT_EQ(KDeviceConfig::ins()->cutRangeRight(), 30);
}

} // namespace
