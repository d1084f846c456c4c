// The laser and IO configuration dialog and the IO windows in the real main window.
#include "app/adminlogin.h"
#include "calibration/kgalvocali.h"
#include "mainwindow_fixture.h"
#include "marking/kcutter.h"
#include "motion/iolisten.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/extendedparameter.h"
#include "settings/kmarksetting.h"

#include <QFile>

using namespace mwtest;

namespace {

// Controls are reached by object name and driven through properties, so renaming an object in the
// QML breaks the lookups here even when the dialog still works.
QObject* in(QQuickItem* d, const char* name) { return findObject(d, QString::fromLatin1(name)); }

// Writing checked from code does not emit clicked, so the signal is invoked by hand afterwards and
// its handler sees the new state. A failed ASSERT leaves only this helper; the calling test
// carries on.
void setChecked(QObject* box, bool on)
{
    ASSERT_TRUE(box);
    box->setProperty("checked", on);
    ASSERT_TRUE(QMetaObject::invokeMethod(box, "clicked"));
    QCoreApplication::processEvents();
}

// Setting text from code is not an edit by the user, so editingFinished has to be raised
// explicitly for the handler to parse the text and store it.
void typeField(QObject* field, const QString& text)
{
    ASSERT_TRUE(field);
    field->setProperty("text", text);
    ASSERT_TRUE(QMetaObject::invokeMethod(field, "editingFinished"));
    QCoreApplication::processEvents();
}

} // namespace

// The tests work on process-wide singletons, so what one changes outlives it. TearDown stops the
// IO threads and the running state; other settings are put back at the end of the test that
// changed them.
class MarkConfigQml : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The first role flag alone is enough to enable the tabs, so tests start with the controls
        // usable.
        AdminLogin::ins()->setUsers({true, false, false});
        QCoreApplication::processEvents();
        m_d = dialog("id_markConfigDialog");
        ASSERT_TRUE(m_d);
    }
    void TearDown() override
    {
        IOListen* io = IOListen::ins();
        // The switch goes off before the quit request, and the wait is bounded so that a stuck
        // output thread cannot hang the whole run.
        io->setUseOutPort(false);
        io->handleQuitOutPut();
        io->outPutIOThread()->wait(2000);
        io->setUseIOListen(false);
        // Hiding a visible dialog triggers its stop call, so the running flag is cleared only
        // after that.
        m_d->setVisible(false);
        KCutter::ins()->setRunning(false);
        MainWindowTest::TearDown();
    }
    QQuickItem* m_d = nullptr;
};

TEST_F(MarkConfigQml, TabsFollowTheRoleAndLaserFieldsWriteNumbersOnly)
{
    EXPECT_EQ(m_d->property("title").toString(), QStringLiteral("配置参数"));
    QObject* tabs = in(m_d, "markConfigTabs");
    ASSERT_TRUE(tabs);
    EXPECT_TRUE(tabs->property("enabled").toBool());
    // The second flag decides both passes: {false, false, true} must disable the tabs and {false,
    // true, false} must enable them. Ending on the enabled case leaves the laser controls below
    // usable.
    for (const QList<bool>& users : {QList<bool>{false, false, true}, QList<bool>{false, true, false}}) {
        AdminLogin::ins()->setUsers(users);
        QCoreApplication::processEvents();
        EXPECT_EQ(tabs->property("enabled").toBool(), users[1]);
    }

    KMarkSetting* m = KMarkSetting::ins();
    // Fiber stores 2 and CO2 stores 0. Clicking Fiber first means the later 0 has to come from a
    // write, not from a starting value.
    emitSignal(in(m_d, "laserTypeFiber"), "clicked");
    EXPECT_EQ(m->nLaserType(), 2);
    emitSignal(in(m_d, "laserTypeCO2"), "clicked");
    EXPECT_EQ(m->nLaserType(), 0);
    EXPECT_FALSE(in(m_d, "laserTypeYAG")->property("enabled").toBool());
    EXPECT_FALSE(in(m_d, "laserTypeSPI")->property("enabled").toBool());

    // Pairs a text field's object name with the getter of the setting it must write, so one loop
    // covers them; a new entry needs a const getter returning double.
    const struct {
        const char* field;
        double (KMarkSetting::*read)() const;
    } fields[] = {
        {"fiberMoDelay", &KMarkSetting::fiberMoDelay},   {"fMaxFreq", &KMarkSetting::fMaxFreq},
        {"fMinFreq", &KMarkSetting::fMinFreq},           {"laserTestPowerRatio", &KMarkSetting::laserTestPowerRatio},
        {"laserTestFreq", &KMarkSetting::laserTestFreq}, {"laserTestPulseWidth", &KMarkSetting::laserTestPulseWidth},
        {"laserTestTime", &KMarkSetting::laserTestTime},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        typeField(in(m_d, f.field), QStringLiteral("12.5"));
        EXPECT_DOUBLE_EQ((m->*f.read)(), 12.5);
        // Text that is not wholly a number must be rejected. Parsing just the leading digit would
        // store 1, so finding 12.5 again shows nothing was written.
        typeField(in(m_d, f.field), QStringLiteral("1x"));
        EXPECT_DOUBLE_EQ((m->*f.read)(), 12.5);
    }
    setChecked(in(m_d, "fiberMOPA"), true);
    EXPECT_TRUE(m->fiberMOPA());
    // Switching PWM control off must also lock the maximum frequency field. Both switches are set
    // back below because the settings object outlives the test.
    setChecked(in(m_d, "bPwmControl"), false);
    EXPECT_FALSE(m->bPwmControl());
    EXPECT_FALSE(in(m_d, "fMaxFreq")->property("enabled").toBool());
    setChecked(in(m_d, "bPwmControl"), true);
    setChecked(in(m_d, "fiberMOPA"), false);
}

TEST_F(MarkConfigQml, LaserTestRedLightAndHidingStopsTheTest)
{
    // The mark is taken before the clicks, so since() returns only what they caused.
    CallMark calls;
    clickIn(m_d, "laserOn");
    clickIn(m_d, "laserHold");
    clickIn(m_d, "redLight");
    // The buttons' own calls; the test runs they start record their steps too.
    const auto own = [](const QStringList& all) {
        QStringList out;
        for (const QString& c : all)
            if (c.startsWith(QLatin1String("KCutter::")) || c.startsWith(QLatin1String("KGalvoCali::")))
                out << c;
        return out;
    };
    // laserOn passes 0 and laserHold passes 1. The whole list is compared, so a missing, repeated
    // or reordered call fails.
    EXPECT_EQ(own(calls.since()),
              (QStringList{"KCutter::laserTest(0)", "KCutter::laserTest(1)", "KGalvoCali::onClickedRedLight"}));
    // The held test runs until stopped.
    KCutter::ins()->stop();
    // The real run must have ended before the flag is set by hand below, or its own finish could
    // change the button states being checked.
    ASSERT_TRUE(ov::test::waitUntil([] { return !KCutter::ins()->isRunning(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(in(m_d, "laserOff")->property("enabled").toBool());

    // Sets the running flag without starting a test, which is enough to swap the buttons: the
    // start and red light buttons lock and laserOff becomes clickable.
    KCutter::ins()->setRunning(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(in(m_d, "laserOn")->property("enabled").toBool());
    EXPECT_FALSE(in(m_d, "redLight")->property("enabled").toBool());
    CallMark off;
    clickIn(m_d, "laserOff");
    EXPECT_EQ(own(off.since()), QStringList{"KCutter::stopLaserTest"});

    QObject* red = in(m_d, "redLight");
    // The label names the action a click would take, not the current state: with the light on it
    // offers to turn it off.
    KGalvoCali::ins()->setBRedLight(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(red->property("text").toString(), QStringLiteral("关闭红光"));
    KGalvoCali::ins()->setBRedLight(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(red->property("text").toString(), QStringLiteral("开启红光"));

    // The dialog must be visible first, since hiding a hidden item changes nothing and would
    // trigger no stop. The mark comes after showing, so only calls made by hiding count.
    m_d->setVisible(true);
    QCoreApplication::processEvents();
    CallMark hidden;
    m_d->setVisible(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(own(hidden.since()), QStringList{"KCutter::stopLaserTest"});
    KCutter::ins()->setRunning(false);
}

TEST_F(MarkConfigQml, InputAndOutputPortsDriveTheIoThreads)
{
    IOListen* io = IOListen::ins();
    QObject* port12 = in(m_d, "inputPort12");
    ASSERT_TRUE(port12);
    EXPECT_FALSE(port12->property("enabled").toBool());

    setChecked(in(m_d, "useIOListen"), true);
    EXPECT_TRUE(io->useIOListen());
    EXPECT_TRUE(ov::test::waitUntil([io] { return io->isRunning(); }, 2000));
    EXPECT_TRUE(port12->property("enabled").toBool());
    // The description field has its own lock: listening alone does not open it, its port must be
    // ticked too.
    EXPECT_FALSE(in(m_d, "portInfo12")->property("enabled").toBool());
    setChecked(port12, true);
    // Port 12 is stored at index 4 of the eight flags, and its description uses the same index.
    EXPECT_EQ(io->IOPort(), (QList<bool>{false, false, false, false, true, false, false, false}));
    typeField(in(m_d, "portInfo12"), QStringLiteral("door"));
    EXPECT_EQ(io->portInfo().at(4), QStringLiteral("door"));
    setChecked(in(m_d, "useIOListen"), false);
    EXPECT_FALSE(io->useIOListen());
    // wait() returns true only once the thread has finished, so this proves that unticking the box
    // ends the listener within a second.
    EXPECT_TRUE(io->wait(1000));
    setChecked(port12, false);

    // A row writes its switch and its output number; the rows lock while the outputs run.
    io->setOutPort2({0, 0, 0, 0, 0});
    setChecked(in(m_d, "outPort13"), true);
    EXPECT_EQ(io->outPort(), (QList<bool>{false, false, true, false, false}));
    // The rows are 10, 11, 13, 14 and 15, so port 13 sits at index 2 and not 3. The numbers were
    // zeroed beforehand so that the 13 can only come from this click.
    EXPECT_EQ(io->outPort2(), (QList<int>{0, 0, 13, 0, 0}));
    typeField(in(m_d, "outCycleTime13"), QStringLiteral("2"));
    typeField(in(m_d, "outSustainTime13"), QStringLiteral("0.5"));
    // A lone minus sign is not a number, so row 14, at index 3, must keep its 0.
    typeField(in(m_d, "outSustainTime14"), QStringLiteral("-"));
    EXPECT_EQ(io->outCycleTime(), (QList<double>{0, 0, 2, 0, 0}));
    EXPECT_EQ(io->outSustainTime(), (QList<double>{0, 0, 0.5, 0, 0}));
    QObject* group = in(m_d, "outputGroup");
    EXPECT_TRUE(group->property("enabled").toBool());
    setChecked(in(m_d, "useOutPort"), true);
    EXPECT_TRUE(io->useOutPort());
    EXPECT_TRUE(ov::test::waitUntil([io] { return io->outPutIOThread()->isRunning(); }, 2000));
    EXPECT_FALSE(group->property("enabled").toBool());
    setChecked(in(m_d, "useOutPort"), false);
    EXPECT_TRUE(io->outPutIOThread()->wait(2000));
    EXPECT_TRUE(group->property("enabled").toBool());
    setChecked(in(m_d, "outPort13"), false);
    // Puts the five output numbers back and clears the times, as later tests share this object.
    io->setOutPort2({10, 11, 13, 14, 15});
    io->setOutCycleTime({0, 0, 0, 0, 0});
    io->setOutSustainTime({0, 0, 0, 0, 0});
}

TEST_F(MarkConfigQml, ButtonsSaveAndClose)
{
    QObject* tabs = in(m_d, "markConfigTabs");
    const QString mainFile = s_dir->dataDir() + QStringLiteral("/OVMarkConfig.json");
    // The flag says whether the button must write the settings file: ok and apply do, cancel does
    // not. Apply also closes the dialog, so each pass shows it again.
    for (const auto& b : {std::pair<const char*, bool>{"ok", true}, {"cancel", false}, {"apply", true}}) {
        SCOPED_TRACE(b.first);
        m_d->setVisible(true);
        tabs->setProperty("currentIndex", 0);
        QCoreApplication::processEvents();
        // Removing the file first makes its existence proof of a write by this click.
        QFile::remove(mainFile);
        clickIn(m_d, b.first);
        EXPECT_EQ(QFile::exists(mainFile), b.second);
        ASSERT_TRUE(ov::test::waitUntil(
            [&] {
                // Events are processed inside the poll because the dialog may close only after the
                // click has returned.
                QCoreApplication::processEvents();
                return !m_d->isVisible();
            },
            2000));
    }
    // Apply is locked on the second tab, which is why the loop above selects the first one before
    // clicking.
    tabs->setProperty("currentIndex", 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(in(m_d, "apply")->property("enabled").toBool());
    tabs->setProperty("currentIndex", 0);
}

TEST_F(MarkConfigQml, IoWindowsShowAndToggleCardOnesWords)
{
    QQuickItem* status = dialog("id_statusIODialog");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->property("title").toString(), QStringLiteral("IO状态"));
    UserCardControlManager* t = UserCardControlManager::ins();
    // Bits 7 and 1 give 130 for card 0, and card 1 stays at 0. Numbering starts at 0: input7
    // lights, while input2 must stay dark although bit 1 is set; counting from 1 would light it.
    t->setCardInputState({(1 << 7) | (1 << 1), 0});
    t->setCardOutputState({1 << 3, 0});
    QCoreApplication::processEvents();
    EXPECT_TRUE(in(status, "input7")->property("on").toBool());
    EXPECT_FALSE(in(status, "input2")->property("on").toBool());
    EXPECT_TRUE(in(status, "output3")->property("on").toBool());
    // A click asks the card table for the word with that bit switched (card 1 is closed here).
    CallMark calls;
    emitSignal(in(status, "output4"), "clicked");
    // The output word was 8 (bit 3). Switching bit 4 adds 16, giving 24, so the bit already set is
    // kept. The leading 0 is the card index.
    EXPECT_EQ(calls.since(), QStringList{"UserCardControlManager::setcardOutputState(0,24)"});
    t->setCardInputState({0, 0});
    t->setCardOutputState({0, 0});

    QQuickItem* set = dialog("id_statusIOCardSet");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->property("title").toString(), QStringLiteral("输出IO设置"));
    // This box writes straight to the settings object, with no confirming button, and is left off
    // afterwards.
    setChecked(in(set, "bUseGass"), true);
    EXPECT_TRUE(ExtendedParameter::ins()->bUseGass());
    setChecked(in(set, "bUseGass"), false);
    EXPECT_FALSE(ExtendedParameter::ins()->bUseGass());

    // Only checks that this window can be found; its contents are not exercised here.
    ASSERT_TRUE(dialog("id_statusIOCard1Dialog"));
}
