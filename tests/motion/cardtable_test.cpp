// The card table against two card peers on 127.0.0.1: its file, the axis maps, the channels
// of start-up, reconnection and exit, the commands it forms, and the axis-state poll.
#include "base/kcallrecorder.h"
#include "base/ovclock.h"
#include "motion/kjogmotion.h"
#include "motion/kmotionstate.h"
#include "motion/usercardcontrolmanager.h"
#include "motionfixture.h"
#include "settings/kworkparamsettings.h"
#include "settings/systemparameter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTranslator>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using Strings = std::vector<std::string>;
using ov::peer::CardStage;

namespace {

// The table is one object for the whole process, so what a test writes there is still present in
// the next one unless it is put back.
UserCardControlManager* table() { return UserCardControlManager::ins(); }

// One row for each of the two cards, with one entry for each of its four axes.
QJsonArray rows(const QJsonValue& v) { return QJsonArray{QJsonArray{v, v, v, v}, QJsonArray{v, v, v, v}}; }

// The file of a table at its defaults.
QJsonObject defaultFile()
{
    // The save test compares the written file with this object as a whole, so a key added to the
    // table's file has to be added here too.
    return QJsonObject{
        {"cardNum", 0},
        {"cardCuttingMode", 0},
        {"cardOverMoveMode", 0},
        {"cardCommPara", "192.6.7.6|192.6.8.6"},
        {"cardCommPort", QJsonArray{5000, 5000}},
        {"cardDoubleGalvo", QJsonArray{false, false}},
        {"cardAxisConfig", rows(0)},
        {"cardAxisWorkSpeed", rows(50)},
        {"cardAxisGoLimitSpeed", rows(50)},
        {"cardAxisGoHomeSpeed", rows(50)},
        {"cardAxisOperatSpeed", rows(50)},
        {"cardAxisCoordinateSubdivide", rows(1000)},
        {"cardAxisVaSpeefTime", rows(2000)},
        {"cardAxisOpposition", rows(false)},
    };
}

QList<QList<int>> ints(int v) { return {{v, v, v, v}, {v, v, v, v}}; }
QList<QList<double>> reals(double v) { return {{v, v, v, v}, {v, v, v, v}}; }

// Takes the place of the drawing's zero dock and keeps the points in the order they came, so a
// test can check both their values and how often the table called.
class DockRecorder : public ZeroDockPort {
public:
    void setAbsoluteDocked(const QPointF& p) override { docked.append(p); }
    QList<QPointF> docked;
};

} // namespace

// Two peers with the card language, the table reading them from its file.
class CardTablePeers : public motiontest::LinkDirTest {
protected:
    // The peers start first because writeFile() puts their ports into the file that loadPara()
    // then reads. Values that are not part of the file keep what an earlier test left in the
    // table, so they are reset one by one after the load.
    void SetUp() override
    {
        LinkDirTest::SetUp();
        ASSERT_TRUE(installLibrary());
        for (int i = 0; i < 2; ++i) {
            m_peers[i] = std::make_unique<ov::peer::CardPeer>();
            ASSERT_TRUE(m_peers[i]->start());
            m_stages[i] = std::make_unique<CardStage>(*m_peers[i], CardStage::Options{false, true});
        }
        KCallRecorder::ins()->setEnabled(true);
        // Every test starts from the defaults, the polled values at 0.
        writeFile({});
        // loadPara() leaves a value alone when its key is absent, so the file must hold each
        // default for this load to undo an earlier test's settings.
        table()->loadPara();
        table()->setCardConnect({false, false});
        table()->setCardMotorState(ints(0));
        table()->setCardAxisPos(reals(0));
        table()->setCardAxisRealSpeed(reals(0));
        table()->setCardAxisThoerySpeed(reals(0));
        for (auto set : {&UserCardControlManager::setCardInputState, &UserCardControlManager::setCardOutputState,
                         &UserCardControlManager::setCardExInputState, &UserCardControlManager::setCardExOutputState})
            (table()->*set)({0, 0});
        const QList<double> zeros{0, 0, 0, 0, 0, 0, 0, 0};
        table()->setXPos(zeros);
        table()->setYPos(zeros);
        table()->setZPos(zeros);
        table()->setCardAxisName({{"", "", "", ""}, {"", "", "", ""}});
        // Has to follow the load and the cleared names, as it builds the axis maps from the roles.
        // With each role at 0 the maps come out empty.
        table()->updateAxisConfig();
        SystemParameter::ins()->setLanguageIndex(0);
        KMotionState::ins()->setHoming(false);
    }

    void TearDown() override
    {
        // The poll ends first because it uses the channels closed next. The channels close while
        // the peers can still answer, since closing sends commands, and the stages go before the
        // peers they were built on.
        stopPoll();
        for (int i = 0; i < 2; ++i) {
            if (MccHandle c = table()->channel(i); c && c->isOpen())
                c->close();
            table()->setChannel(i, MccHandle());
        }
        table()->setCardConnect({false, false});
        // The port may point to a recorder that was a local of the finished test, so the table
        // must not keep it.
        table()->setDockPort(nullptr);
        KCallRecorder::ins()->setEnabled(false);
        for (auto& s : m_stages)
            s.reset();
        for (auto& p : m_peers)
            if (p)
                p->stop();
        LinkDirTest::TearDown();
    }

    // "CardConfig.json" with both peers' addresses and the given keys over the defaults.
    void writeFile(const QJsonObject& over)
    {
        QJsonObject o = defaultFile();
        o.insert("cardCommPara", "127.0.0.1|127.0.0.1");
        o.insert("cardCommPort", QJsonArray{m_peers[0]->port(), m_peers[1]->port()});
        // The overrides come last, so a test can replace even the peers' addresses and ports, for
        // example with a closed port for card 2.
        for (auto it = over.begin(); it != over.end(); ++it)
            o.insert(it.key(), it.value());
        ASSERT_TRUE(m_app->writeFile("data/CardConfig.json", QJsonDocument(o).toJson()));
    }

    QJsonObject readFile() const { return QJsonDocument::fromJson(m_app->readFile("data/CardConfig.json")).object(); }

    static void stopPoll()
    {
        // requestStop() only asks. Waiting for the thread makes sure that nothing else sends to
        // the peers or writes to the table once this returns.
        KMotionState::ins()->requestStop();
        ASSERT_TRUE(KMotionState::ins()->wait(10000));
    }

    // Both cards open, the poll stopped again, the records empty.
    void connectBoth()
    {
        table()->initCards();
        // initCards() starts the poll, and its queries would mix with the commands that the tests
        // compare as exact lists.
        stopPoll();
        ASSERT_EQ(table()->cardConnect(), (QList<bool>{true, true}));
        clear();
    }

    void clear()
    {
        for (auto& p : m_peers)
            p->clearRecord();
    }

    // Drops "%GNPV" and "%GLCR", so the expected lists need not allow for them. A test that cares
    // about either has to read requests() itself.
    Strings sent(int card) const
    {
        Strings out;
        for (const auto& r : m_peers[card]->requests())
            if (r.text != "%GNPV" && r.text != "%GLCR")
                out.push_back(r.text);
        return out;
    }

    // Declared before the stages, so that without a TearDown() too the stages are destroyed first.
    std::unique_ptr<ov::peer::CardPeer> m_peers[2];
    std::unique_ptr<CardStage> m_stages[2];
};

// Runs on the shared table without the fixture, which is why the old values are read at the start
// and written back at the end.
TEST(CardTableBounds, CountsAndTheWarningFromTheInterfaceStayInTheirRange)
{
    UserCardControlManager* t = table();
    const int x = t->xAxisNum(), y = t->yAxisNum(), z = t->zAxisNum();
    const QString warning = t->deviceWarningString();
    // A kind has at most every axis of both cards.
    const struct {
        int written, kept;
    } counts[] = {{1000000, 8}, {-5, 0}, {3, 3}, {8, 8}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.written);
        // The three kinds share one range, 0 to 8: 1000000 is held at 8 and -5 at 0, while 3 and 8
        // pass unchanged.
        t->setXAxisNum(c.written);
        t->setYAxisNum(c.written);
        t->setZAxisNum(c.written);
        EXPECT_EQ(t->xAxisNum(), c.kept);
        EXPECT_EQ(t->yAxisNum(), c.kept);
        EXPECT_EQ(t->zAxisNum(), c.kept);
    }
    // The summary is cut as the poll cuts it: 20 characters and "...".
    const struct {
        QString written, kept;
    } texts[] = {
        {QString(70000, QLatin1Char('w')), QString(20, QLatin1Char('w')) + QStringLiteral("...")},
        {QStringLiteral("卡1轴1:正限位!"), QStringLiteral("卡1轴1:正限位!")},
        {QString(20, QLatin1Char('a')), QString(20, QLatin1Char('a'))},
        {QString(20, QLatin1Char('a')) + QStringLiteral("..."), QString(20, QLatin1Char('a')) + QStringLiteral("...")},
    };
    // The last text is 23 characters long because of its dots. Cutting it again takes the same 20
    // and adds the same dots, so a stored summary can be written back without a change.
    for (const auto& c : texts) {
        t->setDeviceWarningString(c.written);
        EXPECT_EQ(t->deviceWarningString(), c.kept);
    }
    t->setXAxisNum(x);
    t->setYAxisNum(y);
    t->setZAxisNum(z);
    t->setDeviceWarningString(warning);
}

// Covers which keys reach the file and at what moment success is announced. Polled values are set
// to something unusual first; if one were saved, the comparison with defaultFile() would find an
// extra key.
TEST_F(CardTablePeers, SaveWritesTheTableKeysOnlyAndLogsAfterTheCommit)
{
    writeFile(defaultFile()); // the defaults' own addresses and ports
    table()->loadPara();
    // Polled and derived values are no part of the file.
    table()->setCardMotorState(ints(33));
    table()->setDeviceWarningString("x");
    table()->setXPos({1, 2, 3, 4, 5, 6, 7, 8});
    // With the old file gone, a file that exists when the line is logged can only come from this
    // save.
    ASSERT_TRUE(QFile::remove(m_app->file("data/CardConfig.json")));

    // The line is issued once the file is in place.
    std::atomic<int> existedWhenLogged{-1};
    const QString path = m_app->file("data/CardConfig.json");
    // qInstallMessageHandler() takes a plain function pointer, which a lambda with captures cannot
    // become. The static object carries the captures, and the handler calls it.
    static std::function<void(const QString&)> onLine;
    onLine = [&](const QString& line) {
        if (line == QStringLiteral("参数保存成功"))
            existedWhenLogged = QFile::exists(path);
    };
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { onLine(m); });
    const bool saved = table()->savePara();
    // The former handler returns before onLine is emptied, because a message that arrived after
    // that would call an empty std::function, which throws.
    qInstallMessageHandler(previous);
    onLine = nullptr;
    ASSERT_TRUE(saved);
    // The value tells three outcomes apart: -1 if the line never came, 0 if it came before the
    // file was in place, and 1 as required.
    EXPECT_EQ(existedWhenLogged, 1);
    EXPECT_EQ(readFile(), defaultFile());
    // Written indented.
    EXPECT_TRUE(m_app->readFile("data/CardConfig.json").contains("\n    \"cardNum\": 0"));
}

TEST_F(CardTablePeers, SaveFailureIsLoggedAndNotReportedAsSaved)
{
    // A directory where the file would go.
    ASSERT_TRUE(QFile::remove(m_app->file("data/CardConfig.json")));
    // A directory of the same name makes the write fail for every user, whereas removed write
    // permission would not stop root.
    ASSERT_TRUE(QDir(m_app->dataDir()).mkdir("CardConfig.json"));
    motiontest::LogCapture log;
    EXPECT_FALSE(table()->savePara());
    EXPECT_FALSE(log.infos().contains(QStringLiteral("参数保存成功")));
    EXPECT_TRUE(log.has(QtWarningMsg, QStringLiteral("CardConfig.json")));
    // rmdir() works only on an empty directory, so this also shows that the failed save left
    // nothing inside.
    ASSERT_TRUE(QDir(m_app->dataDir()).rmdir("CardConfig.json"));
}

TEST_F(CardTablePeers, LoadOverwritesPresentKeysEntryByEntry)
{
    // These values differ from the defaults, so the checks can tell an entry that was kept from
    // one that was set back to its default.
    table()->setCardDoubleGalvo({true, true});
    table()->setCardAxisWorkSpeed(reals(7));
    QSignalSpy roles(table(), &UserCardControlManager::cardAxisConfigChanged);
    QSignalSpy ports(table(), &UserCardControlManager::cardCommPortChanged);
    QJsonObject o{
        {"cardNum", 1},
        {"cardCuttingMode", "two"},                     // not a number: 0
        {"cardOverMoveMode", 2.9},                      // cut toward zero
        {"cardCommPara", "10.0.0.5||"},                 // three entries, two empty
        {"cardCommPort", QJsonArray{6001, 6002, 6003}}, // the third card is never stored
        {"cardDoubleGalvo", QJsonArray{false}},         // card 2 keeps its value
        {"cardAxisConfig", QJsonArray{QJsonArray{1, "2", 3, 1, 2}, QJsonArray{3}, QJsonArray{1, 1, 1, 1}}},
        {"cardAxisOpposition", QJsonArray{QJsonArray{true, 1, false, true}}},
        {"cardAxisCoordinateSubdivide", QJsonArray{QJsonArray{100, 200.7}}},
    };
    ASSERT_TRUE(m_app->writeFile("data/CardConfig.json", QJsonDocument(o).toJson()));
    table()->loadPara();
    EXPECT_EQ(table()->cardNum(), 1);
    EXPECT_EQ(table()->cardCuttingMode(), 0);
    EXPECT_EQ(table()->cardOverMoveMode(), 2);
    EXPECT_EQ(table()->cardCommPara(), (QStringList{"10.0.0.5", "", ""}));
    EXPECT_EQ(table()->cardCommPort(), (QList<int>{6001, 6002}));
    EXPECT_EQ(table()->cardDoubleGalvo(), (QList<bool>{false, true}));
    // In the first row the text "2" counts as 0 and the fifth entry is dropped. The second row has
    // one entry, so 3 replaces the first role and the others stay 0. The third row belongs to no
    // card.
    EXPECT_EQ(table()->cardAxisConfig(), (QList<QList<int>>{{1, 0, 3, 1}, {3, 0, 0, 0}}));
    // The number 1 in the file is not a boolean and gives false, not true.
    EXPECT_EQ(table()->cardAxisOpposition(),
              (QList<QList<bool>>{{true, false, false, true}, {false, false, false, false}}));
    // 200.7 is cut to 200. The entries that the file leaves out, two for card 1 and the whole row
    // of card 2, keep their 1000.
    EXPECT_EQ(table()->cardAxisCoordinateSubdivide(),
              (QList<QList<int>>{{100, 200, 1000, 1000}, {1000, 1000, 1000, 1000}}));
    EXPECT_EQ(table()->cardAxisWorkSpeed(), reals(7)); // absent: kept
    // The list is published once for the load, not once for each entry that changed.
    EXPECT_EQ(roles.count(), 1);
    EXPECT_EQ(ports.count(), 1);

    // Fewer than two addresses: each card still has one.
    ASSERT_TRUE(m_app->writeFile("data/CardConfig.json", R"({"cardCommPara": "10.0.0.9"})"));
    table()->loadPara();
    // The second address is the default of card 2, not the empty text that the load before had put
    // there.
    EXPECT_EQ(table()->cardCommPara(), (QStringList{"10.0.0.9", "192.6.8.6"}));

    // A missing file changes nothing and says nothing.
    ASSERT_TRUE(QFile::remove(m_app->file("data/CardConfig.json")));
    motiontest::LogCapture log;
    table()->loadPara();
    EXPECT_EQ(table()->cardNum(), 1);
    EXPECT_TRUE(log.infos().isEmpty());
}

TEST_F(CardTablePeers, AnUnparsableFileIsKeptBeforeItIsOverwritten)
{
    table()->setCardNum(1);
    // The text breaks off inside the array, so it is not valid JSON as a whole. Even "cardNum",
    // which stands complete before the break, is not taken: the table keeps 1 instead of 0.
    const QByteArray damaged = "{\"cardNum\": 0, \"cardAxisConfig\": [[1, 2";
    ASSERT_TRUE(m_app->writeFile("data/CardConfig.json", damaged));
    motiontest::LogCapture log;
    table()->loadPara();
    EXPECT_EQ(table()->cardNum(), 1);
    EXPECT_EQ(m_app->readFile("data/CardConfig.json.bad"), damaged);
    EXPECT_TRUE(log.has(QtWarningMsg, QStringLiteral("CardConfig.json.bad")));
    // The save replaces the damaged file. From here on the ".bad" copy is the only one with the
    // old content, so it must come through unchanged.
    ASSERT_TRUE(table()->savePara());
    EXPECT_EQ(readFile().value("cardNum").toInt(), 1);
    EXPECT_EQ(m_app->readFile("data/CardConfig.json.bad"), damaged);
}

TEST_F(CardTablePeers, AxisMapsAndNamesFollowTheRolesOfTheCardsTakingPart)
{
    // Role 1 is X, 2 is Y, 3 is Z and 0 is none. A map entry holds the card counted from 0 and the
    // axis counted from 1, in order of card, then axis: {1, 4} is the last axis of the second
    // card, third in the Z map and therefore named "Z3".
    const QList<QList<int>> roles{{1, 2, 3, 0}, {1, 0, 3, 3}};
    using Map = UserCardControlManager::AxisMap;
    const struct {
        int cardNum;
        Map x, y, z;
        QList<QStringList> names;
    } cases[] = {
        {1, {{0, 1}, {1, 1}}, {{0, 2}}, {{0, 3}, {1, 3}, {1, 4}}, {{"X1", "Y1", "Z1", ""}, {"X2", "", "Z2", "Z3"}}},
        // Card 2 takes no part: its names keep their text.
        {0, {{0, 1}}, {{0, 2}}, {{0, 3}}, {{"X1", "Y1", "Z1", ""}, {"X2", "", "Z2", "Z3"}}},
    };
    // The order of the cases matters: the second one checks that card 2 still has the names that
    // the first one gave it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cardNum);
        table()->setCardNum(c.cardNum);
        table()->setCardAxisConfig(roles);
        table()->updateAxisConfig();
        EXPECT_EQ(table()->axisMap(AxisX), c.x);
        EXPECT_EQ(table()->axisMap(AxisY), c.y);
        EXPECT_EQ(table()->axisMap(AxisZ), c.z);
        EXPECT_EQ(table()->cardAxisName(), c.names);
        EXPECT_EQ(table()->xAxisNum(), c.x.size());
        EXPECT_EQ(table()->zAxisNum(), c.z.size());
    }
    // A role outside 0-3 maps nothing and keeps the name.
    table()->setCardNum(1);
    table()->setCardAxisConfig({{4, 2, 3, 0}, {1, 0, 3, 3}});
    table()->updateAxisConfig();
    EXPECT_EQ(table()->cardAxisName()[0][0], QStringLiteral("X1"));
    // The first axis of card 1 has lost its role, so the X axis of card 2 moves up to index 0 in
    // the map.
    EXPECT_EQ(table()->axisMap(AxisX), (Map{{1, 1}}));

    int card = -1, axis = -1;
    EXPECT_TRUE(table()->getCardAxis(card, axis, AxisZ, 2));
    EXPECT_EQ(std::make_pair(card, axis), std::make_pair(1, 4));
    EXPECT_FALSE(table()->getCardAxis(card, axis, AxisZ, 3));
    // A failed look-up still writes the outputs, and (0, 1) is the first axis of card 1. A caller
    // has to go by the return value, as the pair alone looks valid.
    EXPECT_EQ(std::make_pair(card, axis), std::make_pair(0, 1));
    EXPECT_FALSE(table()->getCardAxis(card, axis, AxisMotor(3), 0));
}

TEST_F(CardTablePeers, StartUpOpensBothCardsActivatesThemAndStartsThePoll)
{
    // cardNum is the index of the last card in use, so 0 means one card. Start-up still opens and
    // activates both; only the poll keeps to the count.
    writeFile({{"cardNum", 0}});
    motiontest::LogCapture log;
    QSignalSpy connected(table(), &UserCardControlManager::cardConnectChanged);
    table()->initCards();
    EXPECT_EQ(table()->cardConnect(), (QList<bool>{true, true}));
    EXPECT_EQ(connected.count(), 1);
    for (int i = 0; i < 2; ++i) {
        ASSERT_FALSE(sent(i).empty()) << i;
        EXPECT_EQ(sent(i).front(), "a") << i;
        EXPECT_TRUE(table()->channel(i)->isOpen());
        // The channel numbers its card from 1, the table from 0.
        EXPECT_EQ(table()->channel(i)->cardNo(), i + 1);
    }
    EXPECT_EQ(log.infos().count(QStringLiteral("成功")), 2);
    EXPECT_TRUE(log.debugs().filter(QStringLiteral("构造板卡类")).size() == 2);
    // The poll asks card 1; card 2 is above the card count.
    EXPECT_TRUE(m_peers[0]->waitFor(
        [](const std::vector<ov::peer::CardRequest>& r) {
            // This is the last of the eight queries that the poll sends to a card, so its arrival
            // means that a pass has got through card 1.
            return std::any_of(r.begin(), r.end(), [](const auto& q) { return q.text == "*L32EXOUT1"; });
        },
        5000));
    stopPoll();
    // The "a" from start-up is the only command that card 2 has seen, though the poll has been
    // running.
    EXPECT_EQ(sent(1), Strings{"a"});
}

TEST_F(CardTablePeers, CardsThatCannotBeReachedStayInTheListUnconnected)
{
    ov::peer::CardPeer gone;
    ASSERT_TRUE(gone.start());
    // The peer is started just to obtain a port number. Once it is stopped nothing listens there,
    // so the connection fails without a fixed port that some other program might use.
    const int closedPort = gone.port();
    gone.stop();
    const struct {
        const char* what;
        QJsonObject file;
        const char* warning;
    } cases[] = {
        {"closed port", {{"cardCommPort", QJsonArray{m_peers[0]->port(), closedPort}}}, nullptr},
        {"not an address", {{"cardCommPara", "127.0.0.1|card-two"}}, "card-two"},
        {"no port", {{"cardCommPort", QJsonArray{m_peers[0]->port(), 0}}}, "127.0.0.1:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.file);
        motiontest::LogCapture log;
        table()->initCards();
        stopPoll();
        EXPECT_EQ(table()->cardConnect(), (QList<bool>{true, false}));
        // A card that failed still has a channel object in the list, so isOpen() and not a null
        // handle tells whether it can be used.
        EXPECT_TRUE(table()->channel(1));
        EXPECT_FALSE(table()->channel(1)->isOpen());
        EXPECT_EQ(log.infos().count(QStringLiteral("失败")), 1);
        // A closed port is a valid setting, so no warning is looked for. The other two cases have
        // a wrong setting, and the log must quote it.
        if (c.warning) {
            EXPECT_TRUE(log.has(QtWarningMsg, QString::fromLatin1(c.warning)));
        }
        // The next round calls initCards() again with the same peer as card 1, so the channel is
        // closed by hand first.
        table()->channel(0)->close();
    }
}

// The operator hears of each card: a second card taking part that is not there at start, and a
// card connected later (whose connection the marking controller follows).
TEST_F(CardTablePeers, EachCardsConnectionIsTold)
{
    ov::peer::CardPeer gone;
    ASSERT_TRUE(gone.start());
    const int closedPort = gone.port();
    gone.stop();
    writeFile({{"cardNum", 1}, {"cardCommPort", QJsonArray{m_peers[0]->port(), closedPort}}});
    table()->initCards();
    stopPoll();
    ASSERT_EQ(table()->cardConnect(), (QList<bool>{true, false}));
    {
        motiontest::LogCapture log;
        table()->reportUnconnectedCards();
        EXPECT_EQ(log.warnings(), QStringList{QStringLiteral("板卡2未连接")});
    }
    {
        // One card in use: the second is nobody's concern.
        table()->setCardNum(0);
        motiontest::LogCapture log;
        table()->reportUnconnectedCards();
        EXPECT_TRUE(log.warnings().isEmpty()) << log.warnings().join('\n').toStdString();
        table()->setCardNum(1);
    }
    QSignalSpy connected(table(), &UserCardControlManager::cardConnected);
    motiontest::LogCapture log;
    // Only the table gets the right port; the file still names the closed one. The connection
    // succeeds because connectCard() goes by the table.
    table()->setCardCommPort({m_peers[0]->port(), m_peers[1]->port()});
    table()->connectCard(1);
    EXPECT_EQ(table()->cardConnect(), (QList<bool>{true, true}));
    ASSERT_EQ(connected.count(), 1);
    // The signal carries the index counted from 0, while the log line names the same card as
    // number 2.
    EXPECT_EQ(connected[0][0].toInt(), 1);
    EXPECT_TRUE(log.infos().contains(QStringLiteral("板卡2已连接"))) << log.infos().join('\n').toStdString();
    motiontest::LogCapture quiet;
    table()->reportUnconnectedCards();
    EXPECT_TRUE(quiet.warnings().isEmpty());
}

TEST_F(CardTablePeers, ReconnectReplacesTheChannelAndDisconnectClosesIt)
{
    connectBoth();
    // Holding the old handle keeps that channel alive, so the new one cannot happen to get the
    // same address, and the comparison below means something.
    const MccHandle old = table()->channel(0);
    QSignalSpy connected(table(), &UserCardControlManager::cardConnectChanged);
    table()->connectCard(0);
    // The closing channel sends "save" before the new one sends its "a". The two SPWM commands,
    // which disconnectCard() sends further down, are not part of a reconnection.
    EXPECT_EQ(sent(0), (Strings{"save", "a"}));
    EXPECT_NE(table()->channel(0), old);
    EXPECT_TRUE(table()->channel(0)->isOpen());
    EXPECT_EQ(connected.count(), 0); // still connected

    clear();
    table()->disconnectCard(1);
    EXPECT_EQ(sent(1), (Strings{"SPWM CLOSE", "SPWM2 CLOSE", "save"}));
    EXPECT_EQ(table()->cardConnect(), (QList<bool>{true, false}));
    EXPECT_EQ(connected.count(), 1);
    // The card left out of the table's own traffic.
    clear();
    // With both cards in use, only the missing connection can keep the "a" from card 2.
    table()->setCardNum(1);
    table()->getResponseA();
    EXPECT_EQ(sent(0), Strings{"a"});
    EXPECT_EQ(sent(1), Strings{});

    // A card that does not answer the connect: the operator is told.
    m_peers[1]->stop();
    table()->connectCard(1);
    EXPECT_EQ(table()->cardConnect(), (QList<bool>{true, false}));
    const auto p = prompts();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].text, QStringLiteral("connect failed!"));
    EXPECT_EQ(p[0].title, QString());
}

TEST_F(CardTablePeers, MovesGoToTheMappedAxisAndNothingMovesWithoutOne)
{
    // By these roles X is axis 1 of either card, Y is axis 2 of card 1 alone, and Z is axis 3 of
    // card 1 followed by axes 3 and 4 of card 2. The indexes in the calls below count along these
    // lists.
    writeFile({{"cardNum", 1}, {"cardAxisConfig", QJsonArray{QJsonArray{1, 2, 3, 0}, QJsonArray{1, 0, 3, 3}}}});
    connectBoth();
    UserCardControlManager* t = table();
    QList<QList<int>> s = ints(1000);
    // One axis gets its own subdivision, so the command for Z index 2 must show 250. A mix-up of
    // card or axis would show 1000.
    s[1][3] = 250;
    t->setCardAxisCoordinateSubdivide(s);
    KWorkParamSettings::ins()->setFRelZeroX(2.5);
    KWorkParamSettings::ins()->setFRelZeroY(-1);
    motiontest::LogCapture log;
    EXPECT_TRUE(t->moveTo(AxisX, 12.5));
    // -0.0005 times 1000 is half a pulse, and the command formed is "#1j=0", without a minus sign.
    EXPECT_TRUE(t->moveTo(AxisX, -0.0005));
    EXPECT_TRUE(t->moveTo(AxisX, 3, 1));
    EXPECT_FALSE(t->moveTo(AxisY, 1, 1)); // one Y axis only
    EXPECT_FALSE(t->moveTo(AxisMotor(4), 1));
    EXPECT_TRUE(t->moveXY(QPointF(1, 2)));
    // There is a second X axis but no second Y axis. The pair is refused as a whole: card 2 does
    // not get the X half either.
    EXPECT_FALSE(t->moveXY(QPointF(1, 2), 1));
    EXPECT_FALSE(t->moveXY(QPointF(1, 2), 2));
    EXPECT_TRUE(t->removeZ(true, 0));
    EXPECT_TRUE(t->removeZ(false, 2));
    EXPECT_FALSE(t->removeZ(false, 3));
    // The target is the zero point set above: 2.5 and -1 times 1000 give "#1j=2500" and
    // "#2j=-1000".
    t->moveToZero();
    // The kinds count X, Y, Z from 0, so 2 with index 1 is Z on axis 3 of card 2, and 0.5 becomes
    // 500 pulses. Kind 3 in the next call has no map and sends nothing.
    t->qmlMoveTo(2, 0.5, 1);
    t->qmlMoveTo(3, 0.5, 0);
    EXPECT_EQ(sent(0), (Strings{"#1j=12500", "#1j=0", "#1j=1000", "#2j=2000", "CSD1Z1000#0", "#1j=2500", "#2j=-1000"}));
    EXPECT_EQ(sent(1), (Strings{"#1j=3000", "CSD1Z250#4", "#3j=500"}));
    EXPECT_TRUE(log.has(QtWarningMsg, QStringLiteral("moveTo: 没有电机配置为Y2轴")));
    EXPECT_TRUE(log.infos().contains(QStringLiteral("#1j=12500 0")));
    // The work settings are shared by the whole process, so the zero point is put back for the
    // tests that follow.
    KWorkParamSettings::ins()->setFRelZeroX(0);
    KWorkParamSettings::ins()->setFRelZeroY(0);

    // A card that was disconnected is not moved.
    t->disconnectCard(1);
    // Cleared after the disconnection, whose closing commands would otherwise be in the record of
    // card 2.
    clear();
    EXPECT_FALSE(t->moveTo(AxisX, 3, 1));
    EXPECT_EQ(sent(1), Strings{});
}

TEST_F(CardTablePeers, JogSlotsApplyTheDirectionAndIgnoreAxesOutsideTheMap)
{
    writeFile({{"cardNum", 1},
               {"cardAxisConfig", QJsonArray{QJsonArray{1, 2, 3, 0}, QJsonArray{1, 0, 3, 3}}},
               {"cardAxisOpposition",
                QJsonArray{QJsonArray{true, false, false, false}, QJsonArray{false, false, true, false}}}});
    connectBoth();
    UserCardControlManager* t = table();
    t->moveStep(0, 0, 2);         // reversed
    t->moveToPositivelimit(0, 0); // reversed: towards -
    t->moveToNegativelimit(0, 0);
    t->moveToPositivelimit(1, 0);
    t->moveToNegativelimit(7, 1); // any other kind is Z; card 2 axis 3 reversed
    // A stop has no direction, so the reversal flags play no part. Z index 2 is axis 4 of card 2,
    // which gives "#4j/".
    t->stopCurSelAxis(2, 2);
    motiontest::LogCapture log;
    t->moveStep(0, 2, 1); // outside the X map
    t->moveStep(1, -1, 1);
    EXPECT_TRUE(log.has(QtWarningMsg, QStringLiteral("点动: 没有电机配置为X3轴")));
    EXPECT_TRUE(log.has(QtWarningMsg, QStringLiteral("点动: 没有电机配置为Y1轴")));
    QList<QList<int>> s = ints(1000);
    s[0][0] = -1000; // a negative subdivision turns the direction once more
    t->setCardAxisCoordinateSubdivide(s);
    // 2 times -1000 is -2000, and the reversal of this axis turns it into "#1j:2000".
    t->moveStep(0, 0, 2);
    EXPECT_EQ(sent(0), (Strings{"#1j:-2000", "#1j-", "#1j+", "#2j+", "#1j:2000"}));
    EXPECT_EQ(sent(1), (Strings{"#3j+", "#4j/"}));
}

TEST_F(CardTablePeers, HeadsOutputsKillsAndTheConsole)
{
    writeFile({{"cardNum", 1}});
    connectBoth();
    UserCardControlManager* t = table();
    motiontest::LogCapture log;
    // Two look-ups with different numbering: the first takes 1 and 2 for the two cards, while the
    // second finds card 2 under 3. Both fall back to card 1 for an unknown number, but only
    // getMccByGalvo() logs it.
    EXPECT_EQ(t->getMccFormGalvo(1), t->channel(0));
    EXPECT_EQ(t->getMccFormGalvo(2), t->channel(1));
    EXPECT_EQ(t->getMccFormGalvo(7), t->channel(0));
    EXPECT_FALSE(log.infos().contains(QStringLiteral("轴号选择错误!")));
    EXPECT_EQ(t->getMccByGalvo(3), t->channel(1));
    EXPECT_FALSE(log.infos().contains(QStringLiteral("轴号选择错误!")));
    EXPECT_EQ(t->getMccByGalvo(7), t->channel(0));
    EXPECT_EQ(log.infos().count(QStringLiteral("轴号选择错误!")), 1);

    t->setcardOutputState(0, 5);
    t->setcardOutputState(3, 6);
    // Number 4 is refused: the error is logged a second time and the 7 reaches neither card, so
    // card 1 still shows the 5 written before.
    t->setcardOutputState(4, 7);
    EXPECT_EQ(log.infos().count(QStringLiteral("轴号选择错误!")), 2);
    EXPECT_EQ(m_peers[0]->ioWord("GPOUT", 1), 5);
    EXPECT_EQ(m_peers[1]->ioWord("GPOUT", 1), 6);

    t->setCardOutputState({0x12, 0});
    clear();
    // The command carries the stored output word of card 1 with bit 15 set: 0x12 is 18, and 18 +
    // 32768 = 32786.
    t->test();
    EXPECT_EQ(sent(0), Strings{"*GPOUT1=32786"});

    clear();
    t->disconnectCard(1);
    clear();
    ov::Clock::ins().setScaled(100); // the pause after "a"
    // The kills for the four motors go out before the "a" that enables them again. Card 2 was
    // disconnected above and gets neither.
    t->killAllMotor();
    EXPECT_EQ(sent(0), (Strings{"#1K", "#2K", "#3K", "#4K", "a"}));
    EXPECT_EQ(sent(1), Strings{});

    QSignalSpy info(t, &UserCardControlManager::notifyCardInfo);
    t->getResponseCard("ver", 0);
    t->getResponseCard("ver", 1); // its link slot is closed
    // Two calls give three signals: for card 1 the command and then its reply, for the closed card
    // 2 the error alone.
    ASSERT_EQ(info.count(), 3);
    EXPECT_EQ(info[0][0].toString(), QStringLiteral("card 1 cmd <=: ver"));
    EXPECT_TRUE(info[1][0].toString().startsWith(QStringLiteral("card1 respond =>: OVSIM MCC:")));
    EXPECT_EQ(info[2][0].toString(), QStringLiteral("card2 err =>: 通讯错误"));
}

TEST_F(CardTablePeers, SettingTheZeroPointAsksDocksTheDrawingAndSetsTheRange)
{
    DockRecorder dock;
    table()->setDockPort(&dock);
    // The second entries are 9 so that a zero point taken from the wrong axis would show. The
    // first entries, 3.5 and -2, are the ones expected.
    table()->setXPos({3.5, 9, 0, 0, 0, 0, 0, 0});
    table()->setYPos({-2, 9, 0, 0, 0, 0, 0, 0});
    // The responder reads this variable by reference, so one responder answers No to the first
    // question and Yes to the second.
    int answer = QMessageBox::No;
    std::vector<KPrompt> asked;
    KPromptService::ins()->setResponder([&](const KPrompt& p) {
        asked.push_back(p);
        KPromptAnswer a;
        a.button = answer;
        return a;
    });
    motiontest::LogCapture log;
    EXPECT_FALSE(table()->onBtnSetZero());
    EXPECT_TRUE(dock.docked.isEmpty());
    answer = QMessageBox::Yes;
    // Cleared between the two calls, so that the recorded setWorkRange can only come from the one
    // answered with Yes.
    KCallRecorder::ins()->clear();
    EXPECT_TRUE(table()->onBtnSetZero());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, QStringLiteral("确定是否设置零点"));
    EXPECT_EQ(asked[0].buttons, int(QMessageBox::Yes | QMessageBox::No));
    EXPECT_EQ(dock.docked, (QList<QPointF>{QPointF(3.5, -2)}));
    EXPECT_EQ(KWorkParamSettings::ins()->fRelZeroX(), 3.5);
    EXPECT_EQ(KWorkParamSettings::ins()->fRelZeroY(), -2);
    EXPECT_TRUE(KCallRecorder::ins()->calls().contains(QStringLiteral("KJOGMotion::setWorkRange")));
    EXPECT_TRUE(log.infos().contains(QStringLiteral("设置零点")));
    KWorkParamSettings::ins()->setFRelZeroX(0);
    KWorkParamSettings::ins()->setFRelZeroY(0);
}

TEST_F(CardTablePeers, ShutdownSwitchesOutputsOffStopsThePollSavesThenCloses)
{
    writeFile({{"cardNum", 1}});
    table()->initCards();
    ASSERT_TRUE(KMotionState::ins()->isRunning());
    // Waits until the poll has exchanged a good number of requests with card 2, so the shutdown
    // meets a poll in full work and not one that is about to start.
    ASSERT_TRUE(m_peers[1]->waitFor([](const auto& r) { return r.size() > 12; }, 5000));
    // With the file removed, its presence at the moment of closing proves that the save came
    // first.
    ASSERT_TRUE(QFile::remove(m_app->file("data/CardConfig.json")));
    std::atomic<int> savedAtClose[2] = {{-1}, {-1}};
    for (int i = 0; i < 2; ++i) {
        // The handler notes at the first closing command whether the file is there, then passes
        // each text on to the stage so that the card goes on answering as before.
        m_peers[i]->setHandler([this, i, &savedAtClose](const ov::peer::CardRequest& r) {
            if (r.text == "SPWM CLOSE")
                savedAtClose[i] = QFile::exists(m_app->file("data/CardConfig.json"));
            return m_stages[i]->answer(r.text);
        });
    }
    clear();
    motiontest::LogCapture log;
    table()->shutdown();
    EXPECT_FALSE(KMotionState::ins()->isRunning());
    // The line stands for a poll that did not end in time, as in the next test. Its absence shows
    // that the thread ended by itself.
    EXPECT_FALSE(log.debugs().contains(QStringLiteral("状态查询线程强制退出")));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Strings s = sent(i);
        ASSERT_GE(s.size(), 4u);
        // Nothing of the poll after the output word; the close sequence last.
        const auto off = std::find(s.begin(), s.end(), "*GPOUT1=0");
        ASSERT_NE(off, s.end());
        EXPECT_EQ(Strings(s.end() - 3, s.end()), (Strings{"SPWM CLOSE", "SPWM2 CLOSE", "save"}));
        EXPECT_EQ(savedAtClose[i], 1);
    }
    EXPECT_TRUE(QFile::exists(m_app->file("data/CardConfig.json")));
}

TEST_F(CardTablePeers, APollThatDoesNotStopDoesNotHoldUpTheShutdown)
{
    writeFile({{"cardNum", 0}});
    table()->initCards();
    // The poll is held inside a pass (holding no channel) until the test lets it go, far
    // beyond the 5000 ms that the clock, 100 times faster, allows.
    std::mutex mx;
    std::condition_variable cv;
    bool hold = false, held = false, released = false;
    // A direct connection runs the lambda on the thread that emits the signal, here the poll's
    // own, and that is what holds the pass. Queued, it would run on another thread and hold
    // nothing up.
    QObject::connect(
        table(), &UserCardControlManager::cardAxisPosChanged, KMotionState::ins(),
        [&] {
            std::unique_lock<std::mutex> l(mx);
            // Until the test sets the flag, passes go through, so start-up is not blocked by the
            // first positions read.
            if (!hold)
                return;
            held = true;
            cv.notify_all();
            // The limit of 20 s lets the poll go on its own should the test end early without
            // releasing it.
            cv.wait_for(l, std::chrono::seconds(20), [&] { return released; });
        },
        Qt::DirectConnection);
    {
        std::unique_lock<std::mutex> l(mx);
        hold = true;
    }
    // Positions are published only when they change, so a new one is needed for the next pass to
    // emit the signal and run into the hold.
    m_stages[0]->setMotorInfo(1, {33, 0, 12345, 0, 0});
    {
        std::unique_lock<std::mutex> l(mx);
        ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(10), [&] { return held; }));
    }
    // Scaled only now: the 5000 ms allowed to the poll pass in 50 ms, while the waits on the
    // condition variable use std::chrono and keep their real length.
    ov::Clock::ins().setScaled(100);
    clear();
    motiontest::LogCapture log;
    table()->shutdown();
    EXPECT_TRUE(KMotionState::ins()->isRunning());
    EXPECT_TRUE(log.debugs().contains(QStringLiteral("状态查询线程强制退出")));
    EXPECT_TRUE(QFile::exists(m_app->file("data/CardConfig.json")));
    // The list is exact because the held poll sends nothing. The outputs go off and the channel
    // closes although the thread is still alive.
    EXPECT_EQ(sent(0), (Strings{"*GPOUT1=0", "SPWM CLOSE", "SPWM2 CLOSE", "save"}));
    {
        std::unique_lock<std::mutex> l(mx);
        released = true;
        cv.notify_all();
    }
    // Let go, it ends at the end of its pass.
    EXPECT_TRUE(KMotionState::ins()->wait(10000));
    // The lambda refers to locals of this test, so it has to be disconnected before they go out of
    // scope. The thread has ended by then and cannot be inside it.
    QObject::disconnect(table(), &UserCardControlManager::cardAxisPosChanged, KMotionState::ins(), nullptr);
}

// One pass of the poll, driven by the test with the thread stopped.
class PollPass : public CardTablePeers {
protected:
    void SetUp() override
    {
        CardTablePeers::SetUp();
        // A failed ASSERT in the base SetUp() returns from that function only. Without this check
        // the code below would go on with peers that may not exist.
        if (HasFatalFailure())
            return;
        writeFile({{"cardNum", 1},
                   {"cardAxisConfig", QJsonArray{QJsonArray{1, 2, 3, 0}, QJsonArray{0, 1, 0, 0}}},
                   {"cardAxisCoordinateSubdivide",
                    QJsonArray{QJsonArray{100, 100, 1000, 1000}, QJsonArray{1000, 1000, 1000, 1000}}}});
        connectBoth();
        // Gives each motor its own position: with the subdivisions above, card 1 stands at 10, 20,
        // 3 and 4 and card 2 at 2, 4, 6 and 8. The tests below count on these numbers. Status 33
        // is enabled (32) plus positive limit (1).
        for (int m = 1; m <= 4; ++m) {
            m_stages[0]->setMotorInfo(m, {33, 0, 1000.0 * m, 0, 0});
            m_stages[1]->setMotorInfo(m, {32, 0, 2000.0 * m, 0, 0});
        }
    }
    // Runs the pass on the test's own thread, so its results are in the table when the call
    // returns.
    static void pass() { KMotionState::ins()->pass(); }
};

TEST_F(PollPass, RepliesBecomeStatusPositionAndVelocities)
{
    UserCardControlManager* t = table();
    m_stages[0]->setMotorInfo(1, {33, 0, 250, 0.0, 1.5});
    // 99.9 pulses at 100 per unit are 0.999, but the position expected is 0.99: it is cut, not
    // rounded up to 1.
    m_stages[0]->setMotorInfo(2, {35, 7, 99.9, 2.25, -3});
    pass();
    EXPECT_EQ(t->cardMotorState(), (QList<QList<int>>{{33, 35, 33, 33}, {32, 32, 32, 32}}));
    EXPECT_EQ(t->cardAxisPos(), (QList<QList<double>>{{2.5, 0.99, 3, 4}, {2, 4, 6, 8}}));
    EXPECT_EQ(t->cardAxisThoerySpeed()[0], (QList<double>{0, 2.25, 0, 0}));
    // VCMD and VACT go into the theoretical and the real speed as they are, without the
    // subdivision, so 1.5 and -3 stay unchanged.
    EXPECT_EQ(t->cardAxisRealSpeed()[0], (QList<double>{1.5, -3, 0, 0}));
    // X map (0,1), (1,2); Y (0,2); Z (0,3); the other entries keep their values.
    EXPECT_EQ(t->xPos(), (QList<double>{2.5, 4, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(t->yPos(), (QList<double>{0.99, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(t->zPos(), (QList<double>{3, 0, 0, 0, 0, 0, 0, 0}));
    // Eight queries per card: four axes, four words.
    EXPECT_EQ(sent(0), (Strings{"#1MI", "#2MI", "#3MI", "#4MI", "*GPRIN1", "*GPOUT1", "*L32EXRIN1", "*L32EXOUT1"}));
}

// A word set while the pass talks to card 1 is not overwritten by the pass's copy of it.
// The stage's switches reach the status words the Cards dialog's lamps show: home while the
// motor stands on its home switch, a limit once it reached it.
TEST_F(PollPass, TheStagesHomeAndLimitSwitchesReachTheStatusWords)
{
    CardStage& stage = *m_stages[0];
    // SetUp() gave this motor a fixed reply. Once that is cleared, the stage works the status out
    // from the position and the switches set below.
    stage.clearMotorInfo(1);
    stage.setTravel(1, -100, 200);
    stage.setHome(1, 0);
    stage.setPosition(1, 0);
    pass();
    const auto status = [this] { return table()->cardMotorState()[0][0]; };
    // The mask takes the home bit (12) and the two limit bits (1 and 0), so each check also proves
    // that the other two are clear. The enabled bit is left out because no "a" matters here.
    EXPECT_EQ(status() & 0x1003, 0x1000) << "on the home switch";
    stage.setPosition(1, -100);
    pass();
    EXPECT_EQ(status() & 0x1003, 0x2) << "at the negative limit";
    stage.setPosition(1, 200);
    pass();
    EXPECT_EQ(status() & 0x1003, 0x1) << "at the positive limit";
}

TEST_F(PollPass, AWordSetDuringThePassForACardItDoesNotReadStays)
{
    UserCardControlManager* t = table();
    // Card 2 is not read in this pass, yet its words are set in the middle of the queries to card
    // 1. Had the pass stored a list that it copied at the start, 0x81 and 0x8 would be lost.
    t->setCardConnect({true, false});
    m_peers[0]->setHandler([t](const ov::peer::CardRequest& r) -> std::optional<std::string> {
        if (r.text == "#1MI") {
            // The setter takes the whole list, so the entry of card 1 is read and passed along,
            // and only that of card 2 changes.
            t->setCardInputState({t->cardInputState().value(0), 0x81});
            t->setCardOutputState({t->cardOutputState().value(0), 0x8});
        }
        return std::nullopt;
    });
    pass();
    m_peers[0]->setHandler({});
    EXPECT_EQ(t->cardInputState().value(1), 0x81);
    EXPECT_EQ(t->cardOutputState().value(1), 0x8);
}

TEST_F(PollPass, FailedAndShortRepliesAndCardsLeftOut)
{
    UserCardControlManager* t = table();
    // A good pass comes first, so that the failed reads have a last position to keep: 10, 20 and 3
    // on card 1 and 4 on card 2.
    pass();
    motiontest::LogCapture log;
    m_stages[0]->failOnce("#1MI", CardStage::Fault::EmptyReply);
    m_stages[0]->failOnce("#2MI", CardStage::Fault::ShortInfo);
    // This reply has all five fields, but the first lacks its colon. The reply is refused as a
    // whole: PACT would read as 5 pulses, yet the position stays 3.
    m_peers[0]->addScript(
        {"#3MI", false, 1, ov::peer::CardScript::Action::Reply, std::string("MSTS33 PCMD:0 PACT:5 VCMD:0 VACT:0")});
    m_stages[1]->failOnce("#2MI", CardStage::Fault::ShortInfo);
    m_stages[0]->setMotorInfo(4, {33, 0, 4000, 1, 1});
    pass();
    // The failed exchange reads as not enabled; every failed read keeps its last position,
    // marked stale, until a read succeeds again.
    EXPECT_EQ(t->cardMotorState()[0], (QList<int>{0, 33, 33, 33}));
    EXPECT_EQ(t->cardAxisPos()[0], (QList<double>{10, 20, 3, 4}));
    // Three reads of card 1 fail but two lines are expected, so the number of lines is not the
    // number of stale axes.
    EXPECT_EQ(log.infos().count(QStringLiteral("卡一 轴数据读取异常!")), 2);
    EXPECT_EQ(log.infos().count(QStringLiteral("卡二 轴数据读取异常!")), 1);
    const auto staleOf = [t](int card) {
        QList<bool> s;
        // Axes count from 1 here while the card counts from 0, as in the axis maps.
        for (int a = 1; a <= 4; ++a)
            s << t->axisPosStale(card, a);
        return s;
    };
    EXPECT_EQ(staleOf(0), (QList<bool>{true, true, true, false}));
    EXPECT_EQ(staleOf(1), (QList<bool>{false, true, false, false}));
    pass();
    EXPECT_EQ(staleOf(0), (QList<bool>{false, false, false, false}));
    EXPECT_EQ(staleOf(1), (QList<bool>{false, false, false, false}));

    // Card 2 above the card count, then not connected: not asked.
    for (int cardNum : {0, 1}) {
        t->setCardNum(cardNum);
        // In the first round card 2 is connected but above the card count; in the second it is
        // within the count but not connected. Either condition alone must keep it out of the pass.
        t->setCardConnect({true, cardNum == 0});
        clear();
        pass();
        EXPECT_FALSE(sent(0).empty());
        EXPECT_EQ(sent(1), Strings{});
    }
}

// A zero point is never set from a position whose read failed: both "设置零点" refuse.
TEST_F(PollPass, AZeroPointFromAStalePositionIsRefused)
{
    KWorkParamSettings* w = KWorkParamSettings::ins();
    KPromptService::ins()->setResponder([](const KPrompt&) {
        KPromptAnswer a;
        a.button = QMessageBox::Yes;
        return a;
    });
    const struct {
        const char* what;
        std::function<void()> setZero;
        const char* stale; // the motor whose read fails: the X or Y that setter reads
    } cases[] = {
        {"jog controller, X", [] { KJOGMotion::ins()->onBtnSetZero(); }, "#2MI"},
        {"jog controller, Y", [] { KJOGMotion::ins()->onBtnSetZero(); }, "#3MI"},
        {"card table, X", [] { UserCardControlManager::ins()->onBtnSetZero(); }, "#1MI"},
    };
    // The motor that fails differs by setter: the jog controller depends on motors 2 and 3 of card
    // 1 for X and Y, the card table on motor 1, which has the X role here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pass();
        // -7 and -8 are no positions of this set-up, so finding them unchanged proves that no zero
        // point was written.
        w->setFRelZeroX(-7);
        w->setFRelZeroY(-8);
        m_stages[0]->failOnce(c.stale, CardStage::Fault::EmptyReply);
        // The fault applies to one reply only, so this pass makes the position stale and the next
        // one below clears it again.
        pass();
        motiontest::LogCapture log;
        c.setZero();
        EXPECT_EQ(w->fRelZeroX(), -7);
        EXPECT_EQ(w->fRelZeroY(), -8);
        EXPECT_TRUE(log.has(QtWarningMsg, QStringLiteral("轴位置读取失败, 不设置零点")));
        // Once read again, the zero point is set.
        pass();
        c.setZero();
        EXPECT_NE(w->fRelZeroX(), -7);
    }
    KPromptService::ins()->clearResponder();
    w->setFRelZeroX(0);
    w->setFRelZeroY(0);
}

// A connected card that no longer answers reads as lost, the other card not; connected anew it
// is not lost any more.
TEST_F(PollPass, ACardThatIsGoneReadsAsLostUntilItIsBack)
{
    UserCardControlManager* t = table();
    pass();
    EXPECT_EQ(t->cardLinkLost(), (QList<bool>{false, false}));
    // The port is kept because the table still points to it; the new peer has to listen in the
    // same place for connectCard() to find it.
    const int port = m_peers[1]->port();
    m_stages[1].reset();
    m_peers[1]->stop();
    pass();
    EXPECT_EQ(t->cardLinkLost(), (QList<bool>{false, true}));
    // The loss shows in cardLinkLost() alone. cardConnect() stays true, so code that must know
    // whether a card still answers has to ask both.
    EXPECT_EQ(t->cardConnect(), (QList<bool>{true, true}));
    ov::peer::CardPeer::Options back;
    back.port = port;
    m_peers[1] = std::make_unique<ov::peer::CardPeer>(back);
    ASSERT_TRUE(m_peers[1]->start());
    m_stages[1] = std::make_unique<CardStage>(*m_peers[1], CardStage::Options{false, true});
    // The card is back on its old port, and the connection is made anew before the next pass is
    // expected to find it present.
    t->connectCard(1);
    ASSERT_EQ(t->cardConnect(), (QList<bool>{true, true}));
    pass();
    EXPECT_EQ(t->cardLinkLost(), (QList<bool>{false, false}));
}

TEST_F(PollPass, OnlyChangesArePublished)
{
    UserCardControlManager* t = table();
    // The first pass publishes the values of the set-up. The spies are created after it, so the
    // second pass, with the same replies, has to leave each of them at 0.
    pass();
    const char* const signalNames[] = {"cardMotorStateChanged()",
                                       "cardAxisPosChanged()",
                                       "cardAxisRealSpeedChanged()",
                                       "cardAxisThoerySpeedChanged()",
                                       "cardInputStateChanged()",
                                       "cardOutputStateChanged()",
                                       "cardExInputStateChanged()",
                                       "cardExOutputStateChanged()",
                                       "xPosChanged()",
                                       "yPosChanged()",
                                       "zPosChanged()",
                                       "notifyXY()",
                                       "deviceWarningStringChanged()"};
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // The "2" is what the SIGNAL() macro puts in front of a signature; with names from a table it
    // has to be added by hand. The counts keep the order of this table, which the index numbers
    // below rely on.
    for (const char* s : signalNames)
        spies.push_back(std::make_unique<QSignalSpy>(t, QByteArray("2") + s));
    const auto counts = [&] {
        std::vector<int> out;
        for (auto& s : spies)
            out.push_back(s->count());
        return out;
    };
    pass();
    EXPECT_EQ(counts(), std::vector<int>(spies.size(), 0));

    // A Z move alone: positions and zPos, no notifyXY.
    m_stages[0]->setMotorInfo(3, {33, 0, 3500, 0, 0});
    pass();
    EXPECT_EQ(counts(), (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}));
    // The second X axis: xPos, still no notifyXY; then the first.
    m_stages[1]->setMotorInfo(2, {32, 0, 100, 0, 0});
    pass();
    EXPECT_EQ(spies[8]->count(), 1);
    EXPECT_EQ(spies[11]->count(), 0);
    m_stages[0]->setMotorInfo(1, {33, 0, 1, 0, 0});
    pass();
    EXPECT_EQ(spies[11]->count(), 1);
    EXPECT_EQ(t->xPos().mid(0, 2), (QList<double>{0.01, 0.1}));

    // A word that cannot be read keeps its value: a held input does not rise again.
    m_peers[0]->setIoWord("GPRIN", 1, 6);
    pass();
    EXPECT_EQ(spies[4]->count(), 1);
    // If the failed read were stored as 0, the list would change from 6 to 0 and back to 6 in the
    // two passes, and the count would rise to 3.
    m_stages[0]->failOnce("*GPRIN1", CardStage::Fault::EmptyReply);
    pass();
    pass();
    EXPECT_EQ(spies[4]->count(), 1);
    EXPECT_EQ(t->cardInputState()[0], 6);
}

TEST_F(PollPass, AZeroSubdivisionKeepsThePositionAndIsToldOnce)
{
    UserCardControlManager* t = table();
    pass();
    QList<QList<int>> s = t->cardAxisCoordinateSubdivide();
    // A position is pulses divided by this number, so 0 allows no result. The position stays at
    // the 1000 / 100 = 10 of the pass before.
    s[0][0] = 0;
    t->setCardAxisCoordinateSubdivide(s);
    // The reply changes as well, so that an unchanged position shows the value was kept and not
    // merely read again.
    m_stages[0]->setMotorInfo(1, {33, 0, 777, 0, 0});
    motiontest::LogCapture log;
    pass();
    pass();
    EXPECT_EQ(t->cardAxisPos()[0][0], 10);
    EXPECT_EQ(t->xPos()[0], 10);
    EXPECT_EQ(log.warnings().filter(QStringLiteral("坐标系细分为0")).size(), 1);
}

TEST(CardTableAlarm, SummaryLinesByLanguageAndHomingFlag)
{
    UserCardControlManager* t = table();
    KMotionState* poll = KMotionState::ins();
    // Only the first axis of card 1 gets the given status. The other seven are enabled (0x20)
    // without a fault, so a summary can name one axis at most.
    const auto enabled = [](int first) {
        return QList<QList<int>>{{first, 0x20, 0x20, 0x20}, {0x20, 0x20, 0x20, 0x20}};
    };
    QTranslator english, traditional;
    // The translation files are found relative to the folder of the test binary, so both must
    // exist before this test can run.
    const QString i18n = ov::test::binDir() + QStringLiteral("/../src/resource/i18n/");
    ASSERT_TRUE(english.load(i18n + QStringLiteral("en_US.qm")));
    ASSERT_TRUE(traditional.load(i18n + QStringLiteral("zh_TW.qm")));
    // 0x21 is enabled with the positive limit, 0x22 with the negative one, and 0x420 with the
    // drive alarm. A line is "卡", card, "轴", axis, a colon, the text and one more "!". With no
    // axis enabled the first two lines of 10 characters fill the 20 that are kept, and "..."
    // stands for the rest. While homing, a limit gives no text.
    const struct {
        int language;
        QTranslator* translator;
        QList<QList<int>> status;
        int cardNum;
        bool homing;
        QString summary;
    } cases[] = {
        {0, nullptr, enabled(0x21), 0, false, QStringLiteral("卡1轴1:到达正限位!!")},
        {0, nullptr, enabled(0x21), 0, true, QString()},
        {0, nullptr, enabled(0x420), 0, false, QStringLiteral("卡1轴1:驱动器报警!!")},
        // Nothing connected: every axis not enabled, both cards counted.
        {0, nullptr, ints(0), 1, false, QStringLiteral("卡1轴1:未使能!!卡1轴2:未使能!!...")},
        {0, nullptr, ints(0x20), 1, false, QString()},
        {1, &english, enabled(0x22), 0, false, QStringLiteral("Card1Axis1:Limit-!!")},
        {1, &english, enabled(0x21), 1, false, QStringLiteral("Card1Axis1:Limit+!!")},
        {2, &traditional, enabled(0x21), 0, false, QStringLiteral("卡1軸1:到達正限位！!")},
        {2, &traditional, enabled(0x22), 0, false, QStringLiteral("卡1軸1:到達負限位!!")},
        {3, nullptr, ints(0), 1, false, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary.toStdString());
        if (c.translator)
            QCoreApplication::installTranslator(c.translator);
        SystemParameter::ins()->setLanguageIndex(c.language);
        t->setCardNum(c.cardNum);
        t->setCardMotorState(c.status);
        poll->setHoming(c.homing);
        // The summary is worked out at the call from the table's status, the card count, the
        // language index and the homing flag, so these have to be set before it.
        EXPECT_EQ(poll->alarmText(), c.summary);
        if (c.translator)
            QCoreApplication::removeTranslator(c.translator);
    }
    // The texts of each language.
    const struct {
        const char* source;
        const char* english;
        const char* traditional;
    } texts[] = {
        {"到达正限位!", "Limit+!", "到達正限位！"},      {"到达负限位!", "Limit-!", "到達負限位!"},
        {"未使能!", "NotEnabled!", "未使能!"},           {"致命跟随误差!", "FollowError!", "致命跟隨誤差！"},
        {"驱动器报警!", "DriverAlarm!", "驅動器報警！"},
    };
    for (const auto& x : texts) {
        // The translators are asked directly, without being installed, so the texts are checked
        // apart from the language index and the building of a summary.
        EXPECT_EQ(english.translate("KMotionState", x.source), QString::fromUtf8(x.english)) << x.source;
        EXPECT_EQ(traditional.translate("KMotionState", x.source), QString::fromUtf8(x.traditional)) << x.source;
    }
    // These objects are shared by the process and this test has no fixture, so it puts the
    // defaults back itself.
    SystemParameter::ins()->setLanguageIndex(0);
    poll->setHoming(false);
    t->setCardNum(0);
    t->setCardMotorState(ints(0));
}

TEST_F(CardTablePeers, ReadersOnOtherThreadsSeeWholeListsWhileEntriesAreReplaced)
{
    writeFile({{"cardNum", 1}});
    connectBoth();
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0}, sends{0};
    std::thread reader([&] {
        while (!stop) {
            // The list is a copy, so its size and entries stay the same for this round of the loop
            // even when the table puts a new channel in place meanwhile.
            const QList<MccHandle> list = table()->channels();
            const QList<QList<double>> pos = table()->cardAxisPos();
            // Two cards, four axes and eight X entries are the full sizes. A list seen while it
            // was being rebuilt would show up here as a wrong size or an empty handle.
            if (list.size() != 2 || !list[0] || pos.size() != 2 || pos[0].size() != 4 || table()->xPos().size() != 8)
                ++bad;
            // A holder keeps its channel alive while the table replaces it.
            list[0]->sendCardCommand("ver");
            ++sends;
        }
    });
    for (int i = 0; i < 5; ++i) {
        // Replaces the channel and then rewrites the polled lists, both on the test's thread,
        // while the reader keeps copying them.
        table()->connectCard(0);
        KMotionState::ins()->pass();
    }
    // Must be set before the join, as the reader loops until it sees the flag.
    stop = true;
    reader.join();
    EXPECT_EQ(bad, 0);
    // Shows that the reader really got to work; without it, a thread that did nothing would also
    // leave bad at 0.
    EXPECT_GT(sends, 0);
    EXPECT_EQ(table()->cardConnect(), (QList<bool>{true, true}));
}
