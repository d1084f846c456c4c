// The document's side file: its place beside the drawing, its keys and value texts, and the
// settings a read brings back.
#include "markfixture.h"
#include "marking/kmarkaction.h"
#include "settings/extendedparameter.h"
#include "settings/kmarkparameter.h"
#include "settings/kworkparamsettings.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QLocale>
#include <QSignalSpy>

using namespace marktest;

namespace {

KMarkAction* action() { return KMarkAction::ins(); }

// The INI text as section → key → raw value, enough to check the key layout.
QHash<QString, QHash<QString, QString>> sections(const QString& file)
{
    // A file that cannot be opened gives an empty result, and lookups in it then give empty
    // strings. Lines ahead of the first header would land under an empty section name.
    QFile f(file);
    QHash<QString, QHash<QString, QString>> out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QString section;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.startsWith('[')) {
            section = line.mid(1, line.size() - 2);
        } else if (line.contains('=')) {
            // Splitting at the first equals sign keeps any further ones in the value. Quotes stay
            // too, so tests compare the raw text.
            const int eq = line.indexOf('=');
            out[section][line.left(eq)] = line.mid(eq + 1);
        }
    }
    return out;
}

// Adds saving and opening by document name to the action fixture. The settings objects outlive a
// test, so TearDown has to undo what the tests change in them; the array count goes back to the
// value found at SetUp, not to a fixed one.
class SideFileTest : public MarkActionTest {
protected:
    void SetUp() override
    {
        MarkActionTest::SetUp();
        m_arrayX = KWorkParamSettings::ins()->arrayXNum();
    }
    void TearDown() override
    {
        KMarkParameter::ins()->restoreDefaults();
        ExtendedParameter::ins()->restoreDefaults();
        KWorkParamSettings::ins()->setArrayXNum(m_arrayX);
        KWorkParamSettings::ins()->setArrayOffsetX(0);
        // One test switches the default locale to German; left that way, it would affect number
        // texts in later tests.
        QLocale::setDefault(QLocale::c());
        MarkActionTest::TearDown();
    }
    // Only the name is set and the side file written; no drawing needs to exist at that path.
    void saveAs(const QString& document)
    {
        KWorkParamSettings::ins()->setStrCurrentFileName(document);
        action()->saveCurrentFileName_WriteContent();
    }
    void open(const QString& document)
    {
        KWorkParamSettings::ins()->setStrCurrentFileName(document);
        action()->loadCurrentFileName_ReadContent();
    }
    int m_arrayX = 1;
};

} // namespace

TEST_F(SideFileTest, ThePathReplacesOnlyTheFileNamesExtension)
{
    QDir().mkpath(path("v1.2"));
    saveAs(path("plate_7.ovc"));
    EXPECT_TRUE(QFile::exists(path("plate_7.ini")));
    // The only dot is in the folder's name. Cutting the whole path at its last dot would give
    // v1.ini beside the folder, which the last check rules out.
    saveAs(path("v1.2/panel"));
    EXPECT_TRUE(QFile::exists(path("v1.2/panel.ini")));
    EXPECT_FALSE(QFile::exists(path("v1.ini")));

    const QStringList before = QDir(path(QString())).entryList(QDir::Files);
    // Without a document name neither the save nor the read may create a file, so the folder
    // listing stays the same.
    saveAs(QString());
    open(QString());
    EXPECT_EQ(QDir(path(QString())).entryList(QDir::Files), before);
}

TEST_F(SideFileTest, CreateIniDataAppendsEveryKeyInOrder)
{
    m_locator.addMark(QPointF(1, 2), QStringLiteral("A"));
    QVector<QString> keys{QStringLiteral("kept")};
    QVector<QString> values{QStringLiteral("1")};
    motiontest::LogCapture log;
    action()->createIniData(keys, values);
    // One key was there before the call and must stay in front, 18693 are fixed, and the single
    // mark adds the last.
    ASSERT_EQ(keys.size(), 1 + 18693 + 1);
    ASSERT_EQ(values.size(), keys.size());
    EXPECT_EQ(keys[0], QStringLiteral("kept"));
    EXPECT_EQ(keys[1], QStringLiteral("/UseDefaultParameter/UseDefaultParameter1"));
    // Indexes start at 1 because of the kept key. A layer takes 39 plain keys, 1 to 39 for the
    // first, then four sets of 27, so the second set's penOn is at 40 + 27 = 67. With 64 layers
    // this block has 64 * 147 = 9408 keys, which puts /ArrayXOffset at 9409.
    EXPECT_EQ(keys[39], QStringLiteral("/flyRepeatCnt/flyRepeatCnt1"));
    EXPECT_EQ(keys[40], QStringLiteral("/penOn/penOn1_1"));
    EXPECT_EQ(keys[40 + 27], QStringLiteral("/penOn/penOn1_2"));
    EXPECT_EQ(keys[1 + 64 * (39 + 4 * 27)], QStringLiteral("/ArrayXOffset"));
    EXPECT_EQ(keys[1 + 64 * (39 + 4 * 27) + 4], QStringLiteral("/MoreWorkprocessIndex/MoreWorkprocessIndex1"));
    EXPECT_EQ(keys[1 + 64 * (39 + 4 * 27) + 5], QStringLiteral("/MoreWorkSpeed/MoreWorkSpeed1_1_1"));
    EXPECT_EQ(keys[1 + 64 * (39 + 4 * 27) + 5 + 35],
              QStringLiteral("/MoreReturnPointStratIndex/MoreReturnPointStratIndex1_1"));
    EXPECT_EQ(keys[keys.size() - 2], QStringLiteral("/useZAxisMark2/useZAxisMark2"));
    EXPECT_EQ(keys.last(), QStringLiteral("/MarkLocator/MarkLocato1"));
    EXPECT_TRUE(log.infos().contains(QStringLiteral("创建ini数据")));
    EXPECT_TRUE(log.infos().contains(QStringLiteral("保存的mark点模板信息:")));
}

TEST_F(SideFileTest, SavedFileHoldsTheKeyLayoutAndLocaleFreeNumbers)
{
    // German writes a decimal comma; the file must keep the point, or it could not be read back
    // under another locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    KMarkParameter* mp = KMarkParameter::ins();
    QList<bool> useDefault = mp->useDefaultParameter();
    useDefault[0] = true;
    mp->setUseDefaultParameter(useDefault);
    QList<double> speed = mp->markSpeed();
    speed[4] = 1234.5678;
    mp->setMarkSpeed(speed);
    QList<double> height = mp->fHeightList();
    height[0] = -12.25;
    mp->setFHeightList(height);
    m_drill.setField(2, 1, QStringLiteral("freq"), 20.0);
    m_drill.setField(0, 0, QStringLiteral("laserOnDelay"), 35);
    m_drill.setField(8, 0, QStringLiteral("penOn"), true);
    auto cube = ExtendedParameter::ins()->speed();
    cube[1][0][2] = 77.5;
    ExtendedParameter::ins()->setSpeed(cube);
    KWorkParamSettings::ins()->setArrayXNum(3);
    m_locator.addMark(QPointF(-7.25, 40), QStringLiteral("B2"));
    m_locator.addMark(QPointF(1, 1), QString());

    saveAs(path("job.ovc"));
    const auto ini = sections(path("job.ini"));
    EXPECT_EQ(ini["UseDefaultParameter"]["UseDefaultParameter1"], "1");
    // List index 4 becomes key number 5, and 1234.5678 is rounded to three decimals. Drilling keys
    // count both indexes from 1 as well, so field (2, 1) is written as freq3_2.
    EXPECT_EQ(ini["markSpeed"]["markSpeed5"], "1234.568");
    EXPECT_EQ(ini["fHeight"]["fHeight1"], "-12.250");
    EXPECT_EQ(ini["freq"]["freq3_2"], "20.000");
    EXPECT_EQ(ini["laserOnDelay"]["laserOnDelay1_1"], "35");
    // The flag was set in set 0 only, yet all four keys of layer 9 have to read 1.
    for (const char* k : {"penOn9_1", "penOn9_2", "penOn9_3", "penOn9_4"})
        EXPECT_EQ(ini["penOn"][k], "1") << k;
    EXPECT_EQ(ini["MoreWorkSpeed"]["MoreWorkSpeed2_1_3"], "77.500");
    // A key without a group of its own is found in the section General.
    EXPECT_EQ(ini["General"]["ArrayXNum"], "3");
    // The quotes hold the commas together as one value. A mark without a template ends in a bare
    // comma, so the number of fields stays the same.
    EXPECT_EQ(ini["MarkLocator"]["MarkLocato1"], "\"-7.250000,40.000000,0.000000,0.000000,B2\"");
    EXPECT_EQ(ini["MarkLocator"]["MarkLocato2"], "\"1.000000,1.000000,0.000000,0.000000,\"");
}

TEST_F(SideFileTest, SavingAgainKeepsOtherKeysAndDropsSurplusMarks)
{
    QFile f(path("job.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file starts with a foreign key and a ninth mark that the document does not have. Saving
    // must leave the first alone and remove the second, and after the list shrinks from two marks
    // to one, MarkLocato2 must go as well; a later read would otherwise bring back deleted marks.
    f.write("[Older]\nkey=7\n[MarkLocator]\nMarkLocato9=\"1,2,0,0,X\"\n");
    f.close();
    m_locator.addMark(QPointF(1, 2), QStringLiteral("A"));
    m_locator.addMark(QPointF(3, 4), QStringLiteral("B"));
    saveAs(path("job.ovc"));
    m_locator.m_coor.removeLast();
    saveAs(path("job.ovc"));
    const auto ini = sections(path("job.ini"));
    EXPECT_EQ(ini["Older"]["key"], "7");
    EXPECT_TRUE(ini["MarkLocator"].contains("MarkLocato1"));
    EXPECT_FALSE(ini["MarkLocator"].contains("MarkLocato2"));
    EXPECT_FALSE(ini["MarkLocator"].contains("MarkLocato9"));
}

TEST_F(SideFileTest, MoreThanNineMarksWriteNineWithAWarning)
{
    for (int i = 0; i < 9; ++i)
        m_locator.addMark(QPointF(i, i), QString());
    // The tenth position is put straight into the coordinate list. Writing has to stop at
    // MarkLocato9 and say so in the log.
    m_locator.m_coor.append(QPointF(10, 10));
    motiontest::LogCapture log;
    QVector<QString> keys, values;
    action()->createIniData(keys, values);
    EXPECT_EQ(keys.last(), QStringLiteral("/MarkLocator/MarkLocato9"));
    EXPECT_FALSE(log.warnings().isEmpty());
}

TEST_F(SideFileTest, AFailedWriteIsReported)
{
    QDir().mkpath(path("ro"));
    QFile::setPermissions(path("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Root can write despite the missing permission, so a probe file decides whether the failure
    // can be provoked at all.
    if (QFile f(path("ro/probe")); f.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "the folder is writable here (run as root)";
    motiontest::LogCapture log;
    saveAs(path("ro/job.ovc"));
    EXPECT_TRUE(log.infos().contains(QStringLiteral("保存失败!")));
    EXPECT_FALSE(log.warnings().isEmpty());
    // Write permission comes back so that the folder can be emptied and removed.
    QFile::setPermissions(path("ro"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(SideFileTest, AReadBringsBackWhatWasWritten)
{
    KMarkParameter* mp = KMarkParameter::ins();
    QStringList names = mp->name();
    // The comma and the Chinese characters check that a name survives both the separators and the
    // encoding of the file.
    names[3] = QStringLiteral("外框, 第二层");
    mp->setName(names);
    QList<double> speed = mp->markSpeed();
    // Three decimals are stored, so 0.12345 comes back as 0.123: a save and a read can lose
    // digits.
    speed[10] = 0.12345;
    mp->setMarkSpeed(speed);
    QList<int> repeat = mp->repeatCnt();
    repeat[63] = 9;
    mp->setRepeatCnt(repeat);
    QList<int> process = ExtendedParameter::ins()->processIndex();
    process[5] = 4;
    ExtendedParameter::ins()->setProcessIndex(process);
    auto rp = ExtendedParameter::ins()->returnPointStrat();
    rp[2][3] = true;
    ExtendedParameter::ins()->setReturnPointStrat(rp);
    KWorkParamSettings::ins()->setArrayOffsetX(2.5);
    m_drill.setField(1, 0, QStringLiteral("markSpeed"), 321.0);
    saveAs(path("job.ovc"));

    // Everything is cleared between save and read, so the values found afterwards can only come
    // from the file. The spy and the log are set up after that and see the read alone.
    KMarkParameter::ins()->restoreDefaults();
    ExtendedParameter::ins()->restoreDefaults();
    KWorkParamSettings::ins()->setArrayOffsetX(0);
    m_drill.m_values.clear();
    m_drill.m_sets = 0;
    QSignalSpy nameSpy(mp, &KMarkParameter::nameChanged);
    motiontest::LogCapture log;
    open(path("job.ovc"));
    EXPECT_EQ(mp->name().at(3), QStringLiteral("外框, 第二层"));
    EXPECT_DOUBLE_EQ(mp->markSpeed().at(10), 0.123);
    EXPECT_EQ(mp->repeatCnt().at(63), 9);
    EXPECT_EQ(ExtendedParameter::ins()->processIndex().at(5), 4);
    EXPECT_TRUE(ExtendedParameter::ins()->returnPointStrat().at(2).at(3));
    EXPECT_DOUBLE_EQ(KWorkParamSettings::ins()->arrayOffsetX(), 2.5);
    // The list is set once as a whole, not once per layer.
    EXPECT_EQ(nameSpy.count(), 1);
    EXPECT_DOUBLE_EQ(m_drill.field(1, 0, QStringLiteral("markSpeed")).toDouble(), 321.0);
    // Each drilling field is set once, 6912 calls in all, but the save and the change signal come
    // only once.
    EXPECT_EQ(m_drill.m_sets, 64 * 4 * 27);
    EXPECT_EQ(m_events.list(), (QStringList{"saveParam", "galvoDrillParamsChanged"}));
    EXPECT_TRUE(log.infos().contains(QStringLiteral("重新读取参数加工速度:321")));
    EXPECT_TRUE(log.infos().contains(QStringLiteral("得到的内容:2.500")));
    EXPECT_TRUE(log.warnings().isEmpty()) << log.warnings().join('\n').toStdString();
}

TEST_F(SideFileTest, KeysMatchWithoutRegardToCaseAndBadValuesKeepTheirProperty)
{
    saveAs(path("job.ovc"));
    QFile f(path("job.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole file turns to lower case, so any value that arrives proves that keys match in
    // either case.
    QByteArray text = f.readAll().toLower();
    f.close();
    // Layer 17's speed unreadable, layer 6's pass count "3.7", the freq key of layer 2 gone.
    text.replace("markspeed17=1000.000", "markspeed17=fast");
    text.replace("moreworkprocessindex6=0", "moreworkprocessindex6=3.7");
    text.replace("freq2=5.000\n", "");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();

    KMarkParameter* mp = KMarkParameter::ins();
    QList<double> speed = mp->markSpeed();
    // Values that differ from the file show what the read does: index 0 must turn from 1 to 1000,
    // while 555 and 66 must stay because their keys are unreadable or absent.
    speed[16] = 555;
    speed[0] = 1;
    mp->setMarkSpeed(speed);
    QList<double> freq = mp->freq();
    freq[1] = 66;
    mp->setFreq(freq);
    motiontest::LogCapture log;
    open(path("job.ovc"));
    EXPECT_DOUBLE_EQ(mp->markSpeed().at(0), 1000);
    EXPECT_DOUBLE_EQ(mp->markSpeed().at(16), 555);
    EXPECT_DOUBLE_EQ(mp->freq().at(1), 66);
    // A fraction is cut off, not rounded: "3.7" gives 3. It counts as read, so the single warning
    // reports two problems, the bad speed and the absent frequency.
    EXPECT_EQ(ExtendedParameter::ins()->processIndex().at(5), 3);
    ASSERT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(log.warnings().first().contains(QStringLiteral("2个")));
}

TEST_F(SideFileTest, WithoutProbeKeysOnlyMarksAreRead)
{
    QFile f(path("job.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Mark 1 has a comma in its template: everything after the fourth comma belongs to the text,
    // giving "B2,x". Mark 2 has too few fields and is skipped, so mark 3 moves up to index 1.
    // Number 4 is absent and ends the reading, so mark 5 is not taken.
    f.write("[fHeight]\nfHeight1=1.000\n[markSpeed]\nmarkSpeed1=5.000\n"
            "[MarkLocator]\nMarkLocato1=\"-7.25,40,0,0,B2,x\"\nMarkLocato2=\"1,2\"\nMarkLocato3=\"5,6,0,0,C\"\n"
            "MarkLocato5=\"9,9,0,0,E\"\n");
    f.close();
    m_locator.openFileReset();
    // Events from the reset are dropped so that the list below holds only those of the read.
    m_events.clear();
    open(path("job.ovc"));
    EXPECT_DOUBLE_EQ(KMarkParameter::ins()->markSpeed().at(0), 1000);
    EXPECT_EQ(m_locator.m_coor, (QList<QPointF>{QPointF(-7.25, 40), QPointF(5, 6)}));
    EXPECT_EQ(m_locator.m_templates.mid(0, 3), (QStringList{"B2,x", "C", ""}));
    // A table row holds the mark's number counted from 1, its position and second pair with three
    // decimals, and its template.
    EXPECT_EQ(m_locator.m_rows[0][257], "1");
    EXPECT_EQ(m_locator.m_rows[0][258], "(-7.250,40.000)");
    EXPECT_EQ(m_locator.m_rows[0][259], "(0.000,0.000)");
    EXPECT_EQ(m_locator.m_rows[0][260], "B2,x");
    EXPECT_EQ(m_locator.m_rows[1][260], "C");
    // Both signals come once after all the marks, not once per mark.
    EXPECT_EQ(m_events.list(), (QStringList{"CoorVecChanged", "templateListChanged"}));

    // Read again: nothing changed, nothing signalled.
    m_events.clear();
    open(path("job.ovc"));
    EXPECT_TRUE(m_events.list().isEmpty());
}

TEST_F(SideFileTest, NoFileChangesNothing)
{
    motiontest::LogCapture log;
    open(path("none.ovc"));
    // The message names the side file that was looked for, not the document; nothing is signalled.
    EXPECT_TRUE(log.infos().contains(QStringLiteral("文件\"%1\"不存在").arg(path("none.ini"))));
    EXPECT_TRUE(m_events.list().isEmpty());
}

TEST_F(SideFileTest, WithoutDrillingKeysTheDrillingFileIsNotRewritten)
{
    saveAs(path("job.ovc"));
    QFile f(path("job.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    // Renaming this one key makes the whole drilling block count as absent, although the other
    // drilling keys are still there. No field is set and saveParam does not occur, but the change
    // signal is still sent.
    text.replace("penOn1_1=", "penOff1_1=");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    open(path("job.ovc"));
    EXPECT_EQ(m_drill.m_sets, 0);
    EXPECT_EQ(m_events.list(), QStringList{"galvoDrillParamsChanged"});
}

TEST_F(SideFileTest, ACancelledSaveAsWritesNoSideFile)
{
    KWorkParamSettings::ins()->setStrCurrentFileName(path("kept.ovc"));
    // An empty answer stands for the cancelled dialog. The write that follows it is skipped and
    // uses up the cancellation, so only one write is held back.
    answerFile(QString());
    EXPECT_FALSE(action()->newSaveFile());
    action()->saveCurrentFileName_WriteContent();
    EXPECT_FALSE(QFile::exists(path("kept.ini")));
    // The next write is a write again.
    action()->saveCurrentFileName_WriteContent();
    EXPECT_TRUE(QFile::exists(path("kept.ini")));
}
