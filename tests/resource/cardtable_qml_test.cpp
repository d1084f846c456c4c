// The card-state watcher and the two card dialogs in the real main window.
#include "app/adminlogin.h"
#include "calibration/kautogalvocali.h"
#include "calibration/kgalvocali.h"
#include "drilling/cuttingthreadcontorls.h"
#include "line/plccuttingthread.h"
#include "mainwindow_fixture.h"
#include "marking/kcutter.h"
#include "motion/kjogmotion.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/extendedparameter.h"
#include "settings/kworkparamsettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTranslator>

using namespace mwtest;

namespace {

UserCardControlManager* cards() { return UserCardControlManager::ins(); }

// Sets the first card's input word, with the second card's at 0, and lets the watcher handle it
// before returning. The watcher acts on bits that were clear in the previous word, so each call is
// one step in a sequence, and a bit must go back to 0 before it can count again.
void input(int word)
{
    cards()->setCardInputState({word, 0});
    QCoreApplication::processEvents();
}

// A start runs the job on its own thread, which records its own steps; let it end and look at what the
// start itself did.
QStringList startsAfter(const CallMark& mark)
{
    CuttingThreadContorls::ins()->wait(5000);
    // Delivers what the finished job left queued for this thread, before the calls are read.
    QCoreApplication::processEvents();
    QStringList starts;
    for (const QString& call : mark.since())
        if (call.startsWith(QLatin1String("CuttingThreadContorls::start")))
            starts << call;
    return starts;
}

// The resting state of two cards with four axes each. The status test adds bits to a copy of it,
// so that only the added bits rise.
QList<QList<int>> enabled() { return {{0x20, 0x20, 0x20, 0x20}, {0x20, 0x20, 0x20, 0x20}}; }

} // namespace

// Checks how the watcher reacts to changes in the card state: the calls it makes are read through
// CallMark, its messages through `warnings`. Both depend on the previous state, so every test
// starts from and returns to the same resting words.
class CardWatcherQml : public MainWindowTest {
protected:
    void SetUp() override
    {
        input(0);
        cards()->setCardMotorState(enabled());
        QCoreApplication::processEvents();
        // Connected only after the resting state has been handled, so messages from the way there
        // are not collected.
        m_warnings = QObject::connect(KMessageSink::ins(), &KMessageSink::notifyWarning,
                                      [this](const QString& text, int) { warnings << text; });
    }
    void TearDown() override
    {
        // The lambda holds `this` and the sink outlives the test, so a connection left open would
        // write into a destroyed fixture.
        QObject::disconnect(m_warnings);
        input(0);
        cards()->setCardMotorState(enabled());
        // The stop inputs and limit bits raise these two flags, and a later test would find them
        // set.
        CuttingThreadContorls::ins()->setStopFlag(false);
        PlcCuttingThread::ins()->setPlcCutStop(false);
        if (QObject* m = markingDialog())
            m->setProperty("visible", false);
        MainWindowTest::TearDown();
    }
    // The marking dialog is a window of its own.
    static QObject* markingDialog()
    {
        // Null when there is no loader or it has loaded nothing; callers check for that.
        QObject* loader = find(QStringLiteral("id_markingDialog"));
        return loader ? loader->property("item").value<QObject*>() : nullptr;
    }
    QStringList warnings;
    QMetaObject::Connection m_warnings;
};

TEST_F(CardWatcherQml, RisingInputBitsStartStopAndKillOnce)
{
    cards()->setCardDoubleGalvo({true, false});
    // This flag and the dry-run flag below start as true, so that the start input can be seen to
    // clear them.
    PlcCuttingThread::ins()->setPlcCutStop(true);
    KCutter::ins()->setNullCut(true);
    ASSERT_TRUE(markingDialog());
    // The dialog opens and closes again before startsAfter returns, so its final state alone would
    // not show that it had opened. The string form of SIGNAL is needed because the window is known
    // only as a QObject.
    QSignalSpy shown(markingDialog(), SIGNAL(visibleChanged(bool)));
    CallMark start;
    input(0x2);
    EXPECT_EQ(startsAfter(start), QStringList{"CuttingThreadContorls::startFourLaserHeadDrill(1,1)"});
    EXPECT_FALSE(KCutter::ins()->bNullCut());
    EXPECT_FALSE(PlcCuttingThread::ins()->plcCutStop());
    // Shown for the job; the job (refused: nothing to drill) has ended and closed it again.
    ASSERT_GE(shown.count(), 1);
    EXPECT_TRUE(shown.first().first().toBool());
    EXPECT_FALSE(markingDialog()->property("visible").toBool());

    // The start input held while another one toggles: no second start.
    CallMark held;
    input(0x2 | 0x8);
    input(0x2);
    EXPECT_EQ(held.since(), QStringList{});

    CallMark stop;
    // The start bit is still held and only 0x4 is new, so the stop is recorded and no second
    // start.
    input(0x2 | 0x4);
    EXPECT_EQ(stop.since(),
              (QStringList{"CuttingThreadContorls::setStopFlag(1)", "UserCardControlManager::getResponseA"}));
    CallMark emergency;
    // 0x4 stays set and is not handled again; 0x80 alone raises the stop flag and then kills the
    // motors. The list comparison checks that order too.
    input(0x2 | 0x4 | 0x80);
    EXPECT_EQ(emergency.since(),
              (QStringList{"CuttingThreadContorls::setStopFlag(1)", "UserCardControlManager::killAllMotor"}));

    // The PLC's start input counts only with the PLC switch on, and is no dry-run choice.
    input(0);
    cards()->setCardDoubleGalvo({false, false});
    ExtendedParameter::ins()->setUsePLCSignal(false);
    CallMark plcOff;
    input(0x8000);
    EXPECT_EQ(plcOff.since(), QStringList{});
    // The bit has to fall before the switch is turned on, since a held 0x8000 would not count as
    // rising in the next step.
    input(0);
    ExtendedParameter::ins()->setUsePLCSignal(true);
    KCutter::ins()->setNullCut(true);
    PlcCuttingThread::ins()->setPlcCutStop(true);
    CallMark plcOn;
    input(0x8000);
    EXPECT_EQ(startsAfter(plcOn), QStringList{"CuttingThreadContorls::startFourLaserHeadDrill(1,0)"});
    EXPECT_FALSE(PlcCuttingThread::ins()->plcCutStop());
    // The start by 0x2 cleared this flag; the one by the PLC leaves it as it was.
    EXPECT_TRUE(KCutter::ins()->bNullCut());
    // TearDown restores neither the PLC switch nor the dry-run flag.
    ExtendedParameter::ins()->setUsePLCSignal(false);
    KCutter::ins()->setNullCut(false);
}

TEST_F(CardWatcherQml, RisingStatusBitsWarnAndStopUnlessHoming)
{
    // The names go into the messages. Axis 2 of the first card is left unnamed for the last step
    // of this test.
    cards()->setCardAxisName({{"X1", "Y1", "", ""}, {"", "", "Z2", ""}});
    QList<QList<int>> s = enabled();
    // The list is changed further from step to step and never reset, so bits from earlier steps
    // stay set and also show that they are not reported twice.
    s[0][0] |= 0x100;
    CallMark alarm;
    cards()->setCardMotorState(s);
    QCoreApplication::processEvents();
    EXPECT_EQ(warnings, QStringList{"X1驱动器报警"});
    // A driver alarm only warns; it raises no stop.
    EXPECT_EQ(alarm.since(), QStringList{});

    warnings.clear();
    s[0][1] |= 0x1;
    s[1][2] |= 0x2;
    CallMark limits;
    cards()->setCardMotorState(s);
    QCoreApplication::processEvents();
    EXPECT_EQ(warnings, (QStringList{"Y1到达正限位", "Z2到达负限位"}));
    // Each limit raises the stop flag on its own, so two axes reaching a limit in one update give
    // two calls.
    EXPECT_EQ(limits.since(),
              (QStringList{"CuttingThreadContorls::setStopFlag(1)", "CuttingThreadContorls::setStopFlag(1)"}));
    EXPECT_TRUE(PlcCuttingThread::ins()->plcCutStop());

    // Bits that stay set say nothing; during homing limits say nothing either.
    warnings.clear();
    // Lowered again, so that a stop raised during homing would show.
    PlcCuttingThread::ins()->setPlcCutStop(false);
    KJOGMotion::ins()->setIsGoHoming(true);
    s[0][1] |= 0x2;
    // Bit 0x1 is a limit and ignored while homing; 0x100 is an alarm and still reported. The axis
    // has no name, so the message is the bare text.
    s[0][2] |= 0x1 | 0x100;
    CallMark homing;
    cards()->setCardMotorState(s);
    QCoreApplication::processEvents();
    // Turned off only after the events have run, because the watcher has to see the new state
    // while homing is still on.
    KJOGMotion::ins()->setIsGoHoming(false);
    EXPECT_EQ(warnings, QStringList{"驱动器报警"});
    EXPECT_EQ(homing.since(), QStringList{});
    EXPECT_FALSE(PlcCuttingThread::ins()->plcCutStop());
    cards()->setCardAxisName({{"", "", "", ""}, {"", "", "", ""}});
}

// The card dialogs write straight into the shared card table. TearDown puts it back to one
// unconnected card without axis roles, logs the users out and hides the dialogs the tests may have
// opened.
class CardDialogsQml : public MainWindowTest {
protected:
    void TearDown() override
    {
        // The number counts from zero: 0 means one card, 1 means two.
        cards()->setCardNum(0);
        cards()->setCardConnect({false, false});
        cards()->setCardAxisConfig({{0, 0, 0, 0}, {0, 0, 0, 0}});
        cards()->setCardDoubleGalvo({false, false});
        cards()->setCardMotorState({{0, 0, 0, 0}, {0, 0, 0, 0}});
        cards()->updateAxisConfig();
        AdminLogin::ins()->setUsers({false, false, false});
        for (const char* d : {"id_cardConfig", "id_MotorParaSettings", "id_galvoCali2Dialog", "id_statusIODialog"})
            if (QQuickItem* item = dialog(d))
                item->setVisible(false);
        MainWindowTest::TearDown();
    }
    static void activate(QObject* combo, int index)
    {
        ASSERT_TRUE(combo);
        // Raises the signal of a user's choice, then runs the events so that the caller reads the
        // settled state. A failed assertion leaves only this helper, not the test.
        ASSERT_TRUE(QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, index)));
        QCoreApplication::processEvents();
    }
};

TEST_F(CardDialogsQml, CardConfigurationBindsTheCardTable)
{
    QQuickItem* d = dialog("id_cardConfig");
    ASSERT_TRUE(d);
    d->setVisible(true);
    EXPECT_EQ(d->property("title").toString(), QStringLiteral("多卡配置"));
    activate(findObject(d, "cuttingMode"), 2);
    EXPECT_EQ(cards()->cardCuttingMode(), 2);
    activate(findObject(d, "cuttingMode"), 0);
    activate(findObject(d, "role0"), 1);
    activate(findObject(d, "role2"), 3);
    // Each box writes its own axis: box 0 chose 1 and box 2 chose 3, which gives {1, 0, 3, 0}.
    // Untouched axes keep 0.
    EXPECT_EQ(cards()->cardAxisConfig()[0], (QList<int>{1, 0, 3, 0}));

    // Card 2's tab is disabled while one card is used.
    QObject* tabs = findObject(d, "cardTabs");
    QObject* page = findObject(d, "cardPage");
    tabs->setProperty("currentIndex", 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->property("enabled").toBool());
    activate(findObject(d, "cardNum"), 1);
    EXPECT_EQ(cards()->cardNum(), 1);
    EXPECT_TRUE(page->property("enabled").toBool());
    // The same boxes serve both cards; with the second tab open the choice lands in row 1 of the
    // table.
    activate(findObject(d, "role1"), 2);
    EXPECT_EQ(cards()->cardAxisConfig()[1], (QList<int>{0, 2, 0, 0}));

    // Lamps of the shown card: limit+, home, limit-, alarm.
    cards()->setCardMotorState({{0, 0, 0, 0}, {0, 0x1 | 0x400, 0, 0x1000}});
    QCoreApplication::processEvents();
    const auto red = [&](const char* lamp) {
        return findObject(d, lamp)->property("color").value<QColor>() == QColor("red");
    };
    EXPECT_TRUE(red("lamp1_0"));
    EXPECT_FALSE(red("lamp1_1"));
    EXPECT_FALSE(red("lamp1_2"));
    EXPECT_TRUE(red("lamp1_3"));
    EXPECT_TRUE(red("lamp3_1"));
    tabs->setProperty("currentIndex", 0);
    QCoreApplication::processEvents();
    // The first card's words are all 0, so the same lamp goes dark when the tab changes.
    EXPECT_FALSE(red("lamp1_0"));

    // Address and port are editable only while not connected.
    QObject* address = findObject(d, "address");
    EXPECT_TRUE(address->property("enabled").toBool());
    EXPECT_EQ(findObject(d, "connectButton")->property("text").toString(), QStringLiteral("连接"));
    // Only the state flag is set, with no connection made; the dialog has to follow the table
    // alone.
    cards()->setCardConnect({true, false});
    QCoreApplication::processEvents();
    EXPECT_FALSE(address->property("enabled").toBool());
    EXPECT_FALSE(findObject(d, "port")->property("enabled").toBool());
    EXPECT_EQ(findObject(d, "connectButton")->property("text").toString(), QStringLiteral("断开"));
    // A connected card reads "connected" (not the button's "connect") beside a green lamp.
    EXPECT_EQ(findObject(d, "connectText")->property("text").toString(), QStringLiteral("已连接"));
    EXPECT_EQ(findObject(d, "connectLamp")->property("color").value<QColor>(), QColor("limegreen"));
    // In English the lamp's text is the state, the button the action. (The program never
    // retranslates a loaded window; the size loops a retranslation stirs up elsewhere are not
    // this test's.)
    {
        // Marks the warnings already there, so that the clean-up below touches only those added by
        // the retranslation.
        const int warningsBefore = qmlWarnings().size();
        QTranslator english;
        ASSERT_TRUE(english.load(QStringLiteral(":/en_US.qm")));
        QCoreApplication::installTranslator(&english);
        // Refreshes the bindings that use translated strings in the window that is already loaded.
        s_shell->engine()->retranslate();
        QCoreApplication::processEvents();
        EXPECT_EQ(findObject(d, "connectText")->property("text").toString(), QStringLiteral("Connected"));
        EXPECT_EQ(findObject(d, "connectButton")->property("text").toString(), QStringLiteral("Disconnect"));
        QCoreApplication::removeTranslator(&english);
        // The second pass brings the Chinese texts back for the checks and tests that follow.
        s_shell->engine()->retranslate();
        QCoreApplication::processEvents();
        // Runs from the end, so that removing an entry does not shift those still to be visited.
        // Warnings other than binding loops are kept.
        for (int i = qmlWarnings().size() - 1; i >= warningsBefore; --i)
            if (qmlWarnings().at(i).contains(QLatin1String("Binding loop detected")))
                qmlWarnings().removeAt(i);
    }

    // The galvo buttons name the zero-based head and open the calibration window.
    tabs->setProperty("currentIndex", 1);
    cards()->setCardDoubleGalvo({false, true});
    QCoreApplication::processEvents();
    clickIn(d, "galvoCali1");
    // With two heads to a card, button 1 on the second card is head 1 * 2 + 1 = 3, counted from
    // zero.
    EXPECT_EQ(KGalvoCali::ins()->selectGalvoNumber(), 3);
    EXPECT_EQ(KAutoGalvoCali::ins()->currentGalvo(), 3);
    EXPECT_TRUE(dialog("id_galvoCali2Dialog")->isVisible());
    clickIn(d, "ioState");
    EXPECT_TRUE(dialog("id_statusIODialog")->isVisible());
    tabs->setProperty("currentIndex", 0);

    // "应用" stores the file and the names.
    QFile::remove(s_dir->dataDir() + QStringLiteral("/CardConfig.json"));
    clickIn(d, "apply");
    EXPECT_TRUE(QFile::exists(s_dir->dataDir() + QStringLiteral("/CardConfig.json")));
    // The roles chosen above become names: {1, 0, 3, 0} gives X1 and Z1 with the other two empty,
    // and role 2 on the second card gives Y1.
    EXPECT_EQ(cards()->cardAxisName()[0], (QStringList{"X1", "", "Z1", ""}));
    EXPECT_EQ(cards()->cardAxisName()[1][1], QStringLiteral("Y1"));
}

TEST_F(CardDialogsQml, TheConsoleSendsToTheShownCardAndKeepsItsTail)
{
    QQuickItem* d = dialog("id_cardConfig");
    ASSERT_TRUE(d);
    d->setVisible(true);
    QObject* console = findObject(d, "console");
    QObject* command = findObject(d, "command");
    console->setProperty("text", QString());
    // Card 1 is not connected: the exchange fails and says so.
    typeInto(command, QStringLiteral("ver"));
    clickIn(d, "send");
    EXPECT_TRUE(console->property("text").toString().contains(QStringLiteral(" >> card1 err =>: ")))
        << console->property("text").toString().toStdString();
    // The command box is emptied even though the exchange failed, which is why the second press
    // has nothing to send.
    EXPECT_EQ(command->property("editText").toString(), QString());
    const QString before = console->property("text").toString();
    clickIn(d, "send"); // nothing typed: nothing sent
    EXPECT_EQ(console->property("text").toString(), before);

    // Each line takes at least 201 characters with its line feed, so 60 of them make 12060, more
    // than the 10000 the console keeps. The lower bound checks that trimming drops only the oldest
    // part, not the whole text.
    const QString line(200, QLatin1Char('x'));
    for (int i = 0; i < 60; ++i)
        emit cards()->notifyCardInfo(line);
    QCoreApplication::processEvents();
    const QString text = console->property("text").toString();
    EXPECT_LE(text.size(), 10000);
    EXPECT_GT(text.size(), 8000);
    EXPECT_TRUE(text.endsWith(line + QLatin1Char('\n')));
}

TEST_F(CardDialogsQml, MotorParametersStoreNumbersAndSaveTheDirections)
{
    QQuickItem* d = dialog("id_MotorParaSettings");
    ASSERT_TRUE(d);
    d->setVisible(true);
    QObject* body = findObject(d, "motorBody");
    // With nobody logged in the parameters are shown but locked; the first user flag unlocks them
    // below.
    EXPECT_FALSE(body->property("enabled").toBool());
    AdminLogin::ins()->setUsers({true, false, false});
    QCoreApplication::processEvents();
    EXPECT_TRUE(body->property("enabled").toBool());

    // The field's name ends in card and axis, both from zero, so this one writes entry [0][1].
    QObject* speed = findObject(d, "cardAxisWorkSpeed0_1");
    typeInto(speed, QStringLiteral("12.5"));
    // Text that is not a number leaves the last good value, 12.5, in the table.
    typeInto(speed, QStringLiteral("12.5x"));
    EXPECT_EQ(cards()->cardAxisWorkSpeed()[0][1], 12.5);
    QObject* subdivide = findObject(d, "cardAxisCoordinateSubdivide1_3");
    typeInto(subdivide, QStringLiteral("2.5"));
    // The subdivision is a whole number: 2.5 is not taken and the 1000 from before stays, while
    // 800 goes through.
    EXPECT_EQ(cards()->cardAxisCoordinateSubdivide()[1][3], 1000);
    typeInto(subdivide, QStringLiteral("800"));
    EXPECT_EQ(cards()->cardAxisCoordinateSubdivide()[1][3], 800);
    typeInto(findObject(d, "cardAxisVaSpeefTime0_0"), QStringLiteral("1500"));
    EXPECT_EQ(cards()->cardAxisVaSpeefTime()[0][0], 1500);

    QObject* box = findObject(d, "opposition1_2");
    box->setProperty("checked", true);
    // Sent by hand, because setting `checked` from code does not raise toggled.
    emitSignal(box, "toggled");
    EXPECT_TRUE(cards()->cardAxisOpposition()[1][2]);

    CallMark apply;
    clickIn(d, "apply");
    EXPECT_EQ(apply.since(),
              (QStringList{"KJOGMotion::applyCoordinateSubdivideParaToBoardCard", "KJOGMotion::enableDoubleDriveY"}));

    QFile::remove(s_dir->dataDir() + QStringLiteral("/CardConfig.json"));
    CallMark save;
    clickIn(d, "save");
    // Saving makes different calls from applying: the double drive comes first, then the work
    // parameters, and the subdivision is not sent again.
    EXPECT_EQ(save.since(), (QStringList{"KJOGMotion::enableDoubleDriveY", "KJOGMotion::applyWorkParaToBoardCard"}));
    KWorkParamSettings* w = KWorkParamSettings::ins();
    // The eight work-parameter flags follow the table card by card: card 1, axis 2 is entry 1 * 4
    // + 2 = 6, which is Z3, and no other flag may change.
    EXPECT_EQ((QList<bool>{w->bOpposition_X(), w->bOpposition_Y(), w->bOpposition_Z(), w->bOpposition_W(),
                           w->bOpposition_Z1(), w->bOpposition_Z2(), w->bOpposition_Z3(), w->bOpposition_Z4()}),
              (QList<bool>{false, false, false, false, false, false, true, false}));
    EXPECT_TRUE(QFile::exists(s_dir->dataDir() + QStringLiteral("/CardConfig.json")));
    // The dialog may close a moment after the press, so the test waits for it, at most 2000 ms.
    EXPECT_TRUE(ov::test::waitUntil([&] { return !d->isVisible(); }, 2000));

    // Back to the defaults for the other tests.
    cards()->setCardAxisWorkSpeed({{50, 50, 50, 50}, {50, 50, 50, 50}});
    cards()->setCardAxisCoordinateSubdivide({{1000, 1000, 1000, 1000}, {1000, 1000, 1000, 1000}});
    cards()->setCardAxisVaSpeefTime({{2000, 2000, 2000, 2000}, {2000, 2000, 2000, 2000}});
    cards()->setCardAxisOpposition({{false, false, false, false}, {false, false, false, false}});
    // Saving wrote this flag into the work parameters, apart from the card table, so it is cleared
    // separately.
    w->setBOpposition_Z3(false);
}
