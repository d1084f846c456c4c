// Corrections, stops, lights and the direction test over the real card link to two card peers.
#include "base/ovclock.h"
#include "calibfixture.h"
#include "calibration/kgalvocali.h"
#include "marking/kcutter.h"
#include "marking/kmarkscan.h"
#include "motion/axiswait.h"
#include "motion/cardlinkbinding.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "tests/peers/cardpeer.h"
#include "tests/peers/cardstage.h"

#include <QFile>

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

using ov::peer::CardPeer;
using ov::peer::CardRequest;
using ov::peer::CardScript;
using ov::peer::CardStage;

// Stands in for the cutting code's port so a test picks the head itself: the direction tests set
// galvo to 0 or 1 and expect the matching head's commands.
class FixedGalvo final : public CuttingFlagsPort {
public:
    int galvo = 0;
    int currentGalvo() const override { return galvo; }
};

// The parameter part of an SGCP line with each key at its default. Tests swap one key by cutting
// out its exact text, so the lengths passed to replace (11 for "KNX1.000000", 12 for
// "LF100.000000") depend on the digits written here.
const char* const kResetSgcp = "SWT0 RVX0 RVY0 BSX100.000000 BSY100.000000 LF100.000000 KNX1.000000 KPX1.000000 "
                               "DNX0.000000 DPX0.000000 TNX0.000000 TPX0.000000 KNY1.000000 KPY1.000000 DNY0.000000 "
                               "DPY0.000000 TNY0.000000 TPY0.000000";

// Runs the singleton KGalvoCali against two card peers on local ports. Galvo indexes 0 to 3 map
// two to a card: 0 and 1 are heads 1 and 2 of peers[0], 2 and 3 are heads 1 and 2 of peers[1]. Log
// messages count galvos from 1.
class GalvoCards : public GalvoFixture {
protected:
    void SetUp() override
    {
        GalvoFixture::SetUp();
        unloadCardLinkLibrary();
        m_cardLink.emplace(m_app);
        ASSERT_TRUE(m_cardLink->ok());
        // Each peer has to be listening before its handle is created, because the handle is given
        // the port the peer reports.
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(peers[i].start());
            stages[i] = std::make_unique<CardStage>(peers[i], CardStage::Options{false, true});
            UserCardControlManager::ins()->setChannel(i, MccHandle::create(i + 1, 1, "127.0.0.1", peers[i].port()));
            ASSERT_TRUE(UserCardControlManager::ins()->channel(i)->isOpen());
        }
        UserCardControlManager::ins()->setCardConnect({true, true});
        // A fixed date for the length of the test; setReal in TearDown gives the clock back to the
        // tests that follow.
        ov::Clock::ins().setDriven(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
        g->setCuttingFlags(&flags);
    }
    // KGalvoCali, the card manager, KMarkScan and KMarkParameter are singletons that outlive the
    // fixture, so whatever a test changed in them is put back here.
    void TearDown() override
    {
        // The singleton holds a plain pointer to the fixture's flags member, which must be
        // withdrawn before that member is destroyed.
        g->setCuttingFlags(nullptr);
        // Empty handles replace the channels while the peers still run, so the manager is not left
        // holding a link to a stopped peer.
        for (int i = 0; i < 2; ++i)
            UserCardControlManager::ins()->setChannel(i, MccHandle());
        UserCardControlManager::ins()->setCardConnect({false, false});
        KMarkScan::ins()->setStopFlag(false);
        KMarkParameter::ins()->restoreDefaults();
        g->setBRedLight(false);
        // The stages were built on the peers, so they go before the peers are stopped.
        for (auto& s : stages)
            s.reset();
        for (CardPeer& p : peers)
            p.stop();
        unloadCardLinkLibrary();
        m_cardLink.reset();
        ov::Clock::ins().setReal();
        GalvoFixture::TearDown();
    }

    // The command and program lines a card received, link requests left out.
    std::vector<std::string> texts(int card) const
    {
        std::vector<std::string> out;
        // rfind with position 0 tests the prefix. Requests with a bulk size of 0 or more, or
        // starting with "%" or "!", are skipped, which is why a table download leaves no entry
        // between the mapping lines and "save" in the expected lists.
        for (const CardRequest& r : peers[card].requests())
            if (r.bulkSize < 0 && r.text.rfind("%", 0) != 0 && r.text.rfind("!", 0) != 0)
                out.push_back(r.text);
        return out;
    }
    // The ten lines that assign a head's two motors; Y takes the number after X. With x = 9 they
    // are the buffer and coordinate system lines, then "#9->500X", "i900=0", "i902=4",
    // "#10->500Y", "i1000=0", "i1002=5", "i905=0" and "i1005=0".
    static std::vector<std::string> mapping(int x, const char* buffer, const char* cs)
    {
        const std::string X = std::to_string(x), Y = std::to_string(x + 1);
        return {buffer,
                cs,
                "#" + X + "->500X",
                "i" + X + "00=0",
                "i" + X + "02=4",
                "#" + Y + "->500Y",
                "i" + Y + "00=0",
                "i" + Y + "02=5",
                "i" + X + "05=0",
                "i" + Y + "05=0"};
    }
    // A current 3 x 3 grid of the 100 mm field, saved where the table writer reloads it.
    void currentGrid()
    {
        // A failing ASSERT in this helper leaves the helper and not the test that called it. With
        // a field of 100 and 3 columns the nodes lie at -50, 0 and 50, at 500 counts per mm.
        g->setCurrentCaliFile(galvo(QStringLiteral("Z1.txt")));
        g->m_curData.initWithZ(100, 500, 3, 3, 2);
        ASSERT_TRUE(g->m_curData.save(g->currentCaliFile()));
    }
    // A file that cannot be opened reads as empty, so a missing table shows up as a failed
    // comparison.
    QByteArray dataFile(const QString& name) const
    {
        QFile f(m_app.dataDir() + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    KGalvoCali* g = KGalvoCali::ins();
    FixedGalvo flags;
    CardPeer peers[2];
    std::unique_ptr<CardStage> stages[2];
    std::optional<ov::test::CardLinkInApp> m_cardLink;
};

} // namespace

// init walks the four listed sets. For each it sends one SGCP line, ten mapping lines, the table
// and "save", so a card with two heads records 24 text lines and two tables.
TEST_F(GalvoCards, StartUpCreatesTheActiveSetsAndSendsEachToItsCard)
{
    LogCapture log;
    // Z2 and Z3 exist with one key each; galvo 2 is selected.
    ASSERT_TRUE(write(QStringLiteral("Z2.ovm"), "{\"galvoCaliKnx\": 2}"));
    ASSERT_TRUE(write(QStringLiteral("Z3.ovm"), "{\"galvoCaliLf\": 250}"));
    g->setGalvoCaliList({QStringLiteral("Z1"), QStringLiteral("Z2"), QStringLiteral("Z3"), QStringLiteral("Z4")});
    g->setSelectGalvoNumber(2);
    // Drops what the connection itself sent, so that the record starts with init's first line.
    peers[0].clearRecord();
    g->init();

    // The first head of card 1 has nothing between the two blanks after SGCP, while the other
    // three heads carry 2, 1 and 2 there.
    std::vector<std::string> card1{std::string("SGCP  ") + kResetSgcp};
    for (const std::string& l : mapping(9, "close buffer", "&2"))
        card1.push_back(l);
    card1.push_back("save");
    std::string knx2 = std::string("SGCP 2 ") + kResetSgcp;
    knx2.replace(knx2.find("KNX1.000000"), 11, "KNX2.000000");
    card1.push_back(knx2);
    for (const std::string& l : mapping(11, "close buffer2", "&3"))
        card1.push_back(l);
    card1.push_back("save");
    EXPECT_EQ(texts(0), card1);

    // Galvo 2 does not inherit galvo 1's KNX.
    std::string lf250 = std::string("SGCP 1 ") + kResetSgcp;
    lf250.replace(lf250.find("LF100.000000"), 12, "LF250.000000");
    const std::vector<std::string> card2 = texts(1);
    // Two heads at 12 lines each. Index 12 is therefore the second head's SGCP line and 13 the
    // first of its mapping lines; the ASSERT keeps those indexes in range.
    ASSERT_EQ(card2.size(), 24u);
    EXPECT_EQ(card2[0], lf250);
    EXPECT_EQ(card2[12], std::string("SGCP 2 ") + kResetSgcp);
    EXPECT_EQ(card2[13], "close buffer2");
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(stages[c]->saveCount(), 2);
        ASSERT_EQ(peers[c].blocks().size(), 2u);
    }
    // Galvo 3's table: head 2 of card 2, from "MarkGalvo4.txt".
    const auto t4 = CardPeer::parseTable(peers[1].blocks()[1]);
    ASSERT_TRUE(t4);
    EXPECT_EQ(t4->table, 2);
    EXPECT_TRUE(dataFile(QStringLiteral("MarkGalvo4.txt")).startsWith("T:D2,2,3,3,"));
    EXPECT_EQ(log.lines(QtInfoMsg).count(QStringLiteral("数据应用完成")), 4);

    // The missing sets were made; the existing ones kept as they were.
    for (const char* name : {"Z1", "Z4"})
        EXPECT_TRUE(QFile::exists(galvo(QString::fromLatin1(name) + ".txt"))) << name;
    EXPECT_EQ(read(QStringLiteral("Z3.ovm")), QByteArray("{\"galvoCaliLf\": 250}"));
    // The properties are the selected galvo's.
    EXPECT_EQ(KMarkSetting::ins()->galvoCaliName(), QStringLiteral("Z3"));
    EXPECT_EQ(g->galvoCaliLf(), 250);
    EXPECT_EQ(g->galvoCaliKnx(), 1);
    EXPECT_EQ(g->currentCaliFile(), galvo(QStringLiteral("Z3.txt")));
    EXPECT_EQ(g->currentZValueFile(), galvo(QStringLiteral("Z3.zvt")));
}

// A table cell is theory minus actual, times 500 counts per mm, and the row with the largest Y
// comes first. Node 6 is off by +0.1 mm in x and gives -50 in the first X row; node 1 is off by
// -0.2 mm in y and gives 100 in the last Y row.
TEST_F(GalvoCards, TheCorrectionTableFile)
{
    currentGrid();
    // Row 2 (largest Y), column 0 measured at x -49.9.
    g->m_curData.m_nodes[6].actualX = -49.9;
    g->m_curData.m_nodes[1].actualY = -50.2;
    // Saved a second time because the writer reads the grid from the file; the two changed nodes
    // would otherwise be missing from the table.
    ASSERT_TRUE(g->m_curData.save(g->currentCaliFile()));
    g->setFZCompensationMin(1.5);
    ASSERT_TRUE(g->writeMarkGalvoFile(0));
    const QByteArray zRow = "1.500,1.500,1.500\r\n";
    // The head line holds the origin and span in counts: -50 mm times 500 is -25000, and 100 mm
    // times 500 is 50000. The compensation of 1.5 fills each Z cell.
    EXPECT_EQ(dataFile(QStringLiteral("MarkGalvo1.txt")),
              "T:D2,1,3,3,-25000,-25000,50000,50000\r\n[X]\r\n-50,0,0\r\n0,0,0\r\n0,0,0\r\n[Y]\r\n0,0,0\r\n0,0,0\r\n"
              "0,100,0\r\n[Z]\r\n"
                  + zRow + zRow + zRow);
    const auto t = peers[0].table();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->x[0][0], -50);
    EXPECT_EQ(t->y[2][1], 100);
    EXPECT_EQ(t->z, std::vector<std::vector<double>>(3, std::vector<double>(3, 1.5)));
    EXPECT_EQ(texts(0).back(), "save");
    EXPECT_TRUE(texts(1).empty());
}

TEST_F(GalvoCards, ATableThatCannotBeMadeOrDeliveredIsAFailure)
{
    LogCapture log;
    currentGrid();
    // This counts all requests, link traffic and downloads included, so an equal count later
    // proves that the refused calls sent nothing at all.
    const size_t before = peers[0].requestCount();
    // No field, an empty grid file: nothing written, nothing sent.
    g->setGalvoCaliRange(0);
    EXPECT_FALSE(g->writeMarkGalvoFile(0));
    g->setGalvoCaliRange(100);
    ASSERT_TRUE(write(QStringLiteral("Z1.txt"), "\n"));
    EXPECT_FALSE(g->writeMarkGalvoFile(0));
    // Indexes 4 and 5 lie beyond the four galvos, 0 to 3, and are refused too.
    EXPECT_FALSE(g->writeMarkGalvoFile(4));
    EXPECT_FALSE(g->setGalvoCaliParameter(5));
    EXPECT_FALSE(QFile::exists(m_app.dataDir() + QStringLiteral("/MarkGalvo1.txt")));
    EXPECT_EQ(peers[0].requestCount(), before);

    // A refused "save": the table went down but the step failed, and no "done" is logged.
    currentGrid();
    // The script answers one "save" with an error and is then used up, which lets the last call of
    // this test, for the same galvo, succeed.
    peers[0].addScript({"save", false, 1, CardScript::Action::Reply, std::string("[ERR]")});
    EXPECT_FALSE(g->setGalvoCaliParameter(0));
    // A failed download on card 2.
    peers[1].addScript({"!D", true, 1, CardScript::Action::Reply, std::string("[ERR]")});
    EXPECT_FALSE(g->writeMarkGalvoFile(2));
    // A card that is not connected.
    UserCardControlManager::ins()->setChannel(1, MccHandle());
    EXPECT_FALSE(g->setGalvoCaliParameter(3));
    EXPECT_FALSE(g->onClickedSaveResult(3));

    const QStringList warnings = log.lines(QtWarningMsg);
    EXPECT_TRUE(warnings.contains(QStringLiteral("振镜1 校正表保存失败: save")));
    EXPECT_TRUE(warnings.contains(QStringLiteral("振镜3 校正表下载失败: MarkGalvo3.txt")));
    // Both calls for galvo index 3 fail, yet one warning names its SGCP line: the parameter step
    // reports it, the save step does not.
    EXPECT_TRUE(warnings.filter(QStringLiteral("振镜4 校正参数失败: SGCP 2")).size() == 1);
    EXPECT_FALSE(log.lines(QtInfoMsg).contains(QStringLiteral("数据应用完成")));
    EXPECT_TRUE(g->onClickedSaveResult(0));
}

// An import changes the grid and its file, but the cards keep their old table. The first x starts
// at its theory position -50, so adding 0.5 must give -49.500 in row 1 of the file.
TEST_F(GalvoCards, ImportedResultsAreSavedButNotSent)
{
    currentGrid();
    g->setGalvoCaliRange(100);
    g->onClickedGalvoCaliNew();
    QList<double> xs = g->realX();
    xs[0] += 0.5;
    g->setRealX(xs);
    peers[0].clearRecord();
    ASSERT_TRUE(g->onClickedImportTestResult());
    EXPECT_TRUE(read("Z1.txt").contains("1,-50.000,-50.000,-49.500,-50.000\r\n"));
    EXPECT_TRUE(texts(0).empty());
    EXPECT_TRUE(texts(1).empty());
}

// What a window hears of its card lines (queued to this thread, as they reach it).
class SentRecorder : public QObject {
public:
    explicit SentRecorder(KGalvoCali* g)
    {
        // Passing the recorder as context runs the lambda on the recorder's thread, so the vector
        // needs no lock, and ends the connection when the recorder goes, though g lives on.
        connect(g, &KGalvoCali::cardCommandsSent, this,
                [this](const QString& slot, bool ok) { sent.emplace_back(slot, ok); });
    }
    bool waitFor(size_t n) const
    {
        // Returns false after 30 seconds. More reports than asked for also satisfy it, so a test
        // that needs an exact number checks the vector itself.
        return ov::test::waitUntil([&] { return sent.size() >= n; }, 30000);
    }
    std::vector<std::pair<QString, bool>> sent;
};

// What a stop sends depends on whether a test runs. When idle each card gets "SPWM CLOSE" and "a";
// during a test mark it gets "close gmbuf" and "SPWM CLOSE".
TEST_F(GalvoCards, StopsReachBothCards)
{
    SentRecorder heard(g);
    const qint64 t0 = ov::steadyMs();
    g->onClickedCaliStop();
    ASSERT_TRUE(heard.waitFor(1));
    EXPECT_GE(ov::steadyMs() - t0, 500);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(texts(c), (std::vector<std::string>{"SPWM CLOSE", "a"})) << c;

    peers[0].clearRecord();
    peers[1].clearRecord();
    g->onClickedCali2Start();
    ASSERT_TRUE(g->testRunning());
    g->onClickedCaliStop();
    // The flags are set before the call returns.
    EXPECT_TRUE(KMarkScan::ins()->stopFlag());
    EXPECT_TRUE(g->m_markProcess.isStop());
    EXPECT_TRUE(g->testRunning()); // until the process reports its end
    ASSERT_TRUE(heard.waitFor(2));
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(texts(c), (std::vector<std::string>{"close gmbuf", "SPWM CLOSE"})) << c;
    EXPECT_EQ(heard.sent,
              (std::vector<std::pair<QString, bool>>{{QStringLiteral("onClickedCaliStop"), true},
                                                     {QStringLiteral("onClickedCaliStop"), true}}));
    // Ends the test state by hand, so that the singleton does not carry a running test into the
    // next case.
    g->onTestFinished();
}

TEST_F(GalvoCards, AWindowsStopAndLightReturnBeforeASilentCardAnswers)
{
    SentRecorder heard(g);
    // Card 1 keeps its lines unanswered until its link's repair asks again.
    for (const char* line : {"SPWM CLOSE", "FLC RL,1"}) {
        CardScript silent;
        silent.match = line;
        silent.action = CardScript::Action::Silence;
        peers[0].addScript(silent);
    }
    const auto has = [this](int card, const std::string& line) {
        const std::vector<std::string> t = texts(card);
        return std::find(t.begin(), t.end(), line) != t.end();
    };
    g->onClickedCaliStop();
    // Returned with card 1's first line unanswered: its second has not gone out.
    EXPECT_FALSE(has(0, "a"));
    g->onClickedRedLight();
    // The light's lines are still pending behind the unanswered one although the click has
    // returned, so the waiter must not be idle yet.
    EXPECT_FALSE(ov::AxisWaiter::ins()->idle());
    EXPECT_FALSE(has(0, "FLC2 RL,1"));
    ASSERT_TRUE(heard.waitFor(2));
    EXPECT_EQ(heard.sent.size(), 2u);
    EXPECT_TRUE(ov::test::waitUntil([] { return ov::AxisWaiter::ins()->idle(); }, 10000));
    // The stop's lines go out on a thread of each card's, the light's on the worker: each in its
    // own order, the two side by side.
    for (int c = 0; c < 2; ++c) {
        // Splitting comes before removing repeats because unique drops neighbours alone. "SPWM
        // CLOSE", "FLC RL,1", "SPWM CLOSE", "a" holds no equal neighbours until the light's line
        // is taken out.
        std::vector<std::string> stop, light;
        for (const std::string& line : texts(c))
            (line.rfind("FLC", 0) == 0 ? light : stop).push_back(line);
        for (std::vector<std::string>* lines : {&stop, &light}) // the repair sends a silent line again
            lines->erase(std::unique(lines->begin(), lines->end()), lines->end());
        EXPECT_EQ(stop, (std::vector<std::string>{"SPWM CLOSE", "a"})) << c;
        EXPECT_EQ(light, (std::vector<std::string>{"FLC RL,1", "FLC2 RL,1"})) << c;
    }
    g->setBRedLight(false);
}

TEST_F(GalvoCards, PointerLightsOfAllHeadsToggleAndTestSizeSetsOutputs)
{
    SentRecorder heard(g);
    g->onClickedRedLight();
    g->onClickedRedLight();
    // Two clicks, on and off, leave the flag false at once, before the reports of the sent lines
    // are awaited.
    EXPECT_FALSE(g->bRedLight());
    ASSERT_TRUE(heard.waitFor(2));
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(texts(c), (std::vector<std::string>{"FLC RL,1", "FLC2 RL,1", "FLC RL,0", "FLC2 RL,0"})) << c;

    peers[0].setIoWord("GPOUT", 1, 0x19); // outputs 0, 3 and 4 on
    g->onClickedTestSize();
    // From 0x19 to 0x65: outputs 3 and 4 go off, outputs 2, 5 and 6 come on, and output 0 stays
    // on.
    EXPECT_EQ(peers[0].ioWord("GPOUT", 1), 0x01 | 0x04 | 0x20 | 0x40);
    g->onTestFinished();
}

TEST_F(GalvoCards, DirectionTestOfTheFirstHead)
{
    LogCapture log;
    QList<double> widths = KMarkParameter::ins()->qPulseWidth();
    // The second pulse width is the one that appears in the expected "FLC QW,100".
    widths[1] = 100;
    KMarkParameter::ins()->setQPulseWidth(widths);
    flags.galvo = 0;
    // The buffer reports lines for three polls, then empties.
    peers[0].addScript({"@G1<PR", false, 3, CardScript::Action::Reply, std::string("7")});
    ASSERT_TRUE(g->onBnClickGalvanometerDirectionTest());

    std::vector<std::string> want{"FLC PW,0",   "FLC QW,100", "FLC MO,1", "FLC PA,1",
                                  "open gmbuf", "R",          "M6D76",    "G12X15.000000Y35.000000"};
    // M1D0 and M2D0 enclose each drawn stroke; moves outside them are travel. The strokes make an
    // arrow along X with its tip at (17, 5) and a letter X beside it, then an arrow along Y with
    // its tip at (5, 17) and a letter Y, before returning to the origin.
    const std::vector<std::string> pattern{
        "G01X-5Y5", "G04D10",   "M1D0",     "G01X15Y5", "G01X15Y6", "G01X17Y5", "G01X15Y4", "G01X15Y5",
        "M2D0",     "G04D10",   "G01X18Y6", "G04D10",   "M1D0",     "G01X20Y4", "M2D0",     "G04D10",
        "G01X20Y6", "G04D10",   "M1D0",     "G01X18Y4", "M2D0",     "G04D10",   "G01X5Y-5", "G04D10",
        "M1D0",     "G01X5Y15", "G01X4Y15", "G01X5Y17", "G01X6Y15", "G01X5Y15", "M2D0",     "G04D10",
        "G01X7Y16", "G04D10",   "M1D0",     "G01X8Y15", "G01X8Y13", "M2D0",     "G04D10",   "G01X9Y16",
        "G04D10",   "M1D0",     "G01X8Y15", "M2D0",     "G04D10",   "G01X0Y0"};
    want.insert(want.end(), pattern.begin(), pattern.end());
    // Three polls get the scripted 7 and the fourth finds the buffer empty, which ends the wait.
    for (int i = 0; i < 4; ++i)
        want.push_back("@G1<PR");
    for (const char* l : {"M2D0", "FLC MO,0", "FLC PA,0", "close gmbuf"})
        want.push_back(l);
    EXPECT_EQ(texts(0), want);
    EXPECT_TRUE(texts(1).empty());
    EXPECT_TRUE(log.lines(QtInfoMsg).contains(QStringLiteral("振镜方向测试结束")));
}

TEST_F(GalvoCards, DirectionTestGivesUpAfterFiveSecondsOfPolls)
{
    LogCapture log;
    flags.galvo = 1;
    // With a count of -1 the script keeps answering, so the buffer looks busy until the wait runs
    // out.
    peers[0].addScript({"@G2<PR", false, -1, CardScript::Action::Reply, std::string("7")});
    const qint64 t0 = ov::steadyMs();
    EXPECT_FALSE(g->onBnClickGalvanometerDirectionTest());
    EXPECT_GE(ov::steadyMs() - t0, KGalvoCali::kDirectionWaitMs);
    EXPECT_EQ(g->selectGalvoNumber(), 1);
    const std::vector<std::string> sent = texts(0);
    EXPECT_EQ(
        std::vector<std::string>(sent.begin(), sent.begin() + 6),
        (std::vector<std::string>{"FLC2 MO,1", "FLC2 PA,1", "open gmbuf2", "R", "M8D76", "G13X15.000000Y35.000000"}));
    // Giving up still switches the head off and closes its buffer; the last four lines match those
    // of a finished test, in the second head's codes.
    EXPECT_EQ(std::vector<std::string>(sent.end() - 4, sent.end()),
              (std::vector<std::string>{"M4D0", "FLC2 MO,0", "FLC2 PA,0", "close gmbuf2"}));
    // One poll per 20 ms, not a spin.
    const auto polls = std::count(sent.begin(), sent.end(), std::string("@G2<PR"));
    // 5000 ms at 20 ms a poll is 250; the two extra leave room for the polls at either end of the
    // wait.
    EXPECT_GE(polls, 250);
    EXPECT_LE(polls, 252);
    EXPECT_TRUE(log.lines(QtInfoMsg).contains(QStringLiteral("方向测试失败,退出等待。")));
}

// Index 3 is the second head of card 2, hence "gmbuf2" on peers[1]. The call itself blocks for at
// least a second, so the record can be read directly after it.
TEST_F(GalvoCards, BackToCenterUsesTheSelectedHeadsBuffer)
{
    g->setSelectGalvoNumber(3);
    const qint64 t0 = ov::steadyMs();
    g->backToCenter();
    EXPECT_GE(ov::steadyMs() - t0, 1000);
    EXPECT_EQ(texts(1), (std::vector<std::string>{"open gmbuf2", "G06D10000", "G01X0Y0", "R", "close gmbuf2"}));
    EXPECT_TRUE(texts(0).empty());
}
