// The card command channel against the card peer over the real link library.
#include "base/ovclock.h"
#include "motion/cardlinkbinding.h"
#include "motionfixture.h"
#include "settings/kdeviceconfig.h"

#include <QVector>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using motiontest::ChannelTest;
using motiontest::LogCapture;
using ov::peer::CardScript;
using A = CardScript::Action;
using Strings = std::vector<std::string>;

namespace {
// With the default of -1 a script keeps answering, as "long512" needs, being asked for three times
// in one test. A count of 1 makes a one-shot that overrides the card for a single request and then
// gets out of the way.
CardScript reply(const std::string& match, const std::string& text, int times = -1)
{
    CardScript s;
    s.match = match;
    s.times = times;
    s.reply = text;
    return s;
}

// Fills the 13 slots with 1000 pulses per unit and overwrites those named in the entries. The
// first of each pair is an index into the vector and has to stay within 0 to 12.
void setFactors(std::initializer_list<std::pair<int, double>> entries)
{
    QVector<double> f(13, 1000.0);
    for (const auto& e : entries)
        f[e.first] = e.second;
    KDeviceConfig::ins()->setCountPerUnit(f.toList());
}
} // namespace

using ChannelPeer = ChannelTest;

TEST_F(ChannelPeer, ConstructionConnectsAndLogs)
{
    // The capture has to exist before connect(), since the expected line is logged while the
    // channel is being constructed.
    LogCapture log;
    MccHandle c = connect(1);
    EXPECT_TRUE(c->isOpen());
    EXPECT_TRUE(log.debugs().contains(
        QStringLiteral("UserAxisControlManager::UserAxisControlManager  m_nCardNo _nCardNo: 1 1")))
        << log.debugs().join('\n').toStdString();
    EXPECT_EQ(c->sendCardCommand(QStringLiteral("a")), QStringLiteral("[CNC]"));
    EXPECT_EQ(sent(), Strings{"a"});
}

TEST_F(ChannelPeer, ClosedPortGivesClosedResults)
{
    // A peer is started just to be given a port number and stopped again, so that the channel
    // below tries a port on which this peer no longer listens.
    ov::peer::CardPeer gone;
    ASSERT_TRUE(gone.start());
    const int port = gone.port();
    gone.stop();

    LogCapture log;
    UserAxisControlManager c(1, 1, "127.0.0.1", port);
    EXPECT_FALSE(c.isOpen());
    // A channel that did not open answers with a single blank. An open channel whose exchange
    // fails answers with an empty string, so callers can tell the two apart.
    EXPECT_EQ(c.sendCardCommand(QStringLiteral("a")), QStringLiteral(" "));
    EXPECT_EQ(c.getGalvoBufferCount1(), 0);
    EXPECT_FALSE(c.isGalvoBufferBusy(1));
    EXPECT_FALSE(c.isGalvoBufferFull());
    EXPECT_FALSE(c.isInPosition(1));
    EXPECT_FALSE(c.moveTo(1, 1.0));
    EXPECT_FALSE(c.jog(1, true));
    EXPECT_FALSE(c.setOutputPinState(1, true));
    // Starts as true, so the check below proves that the call cleared it rather than left it
    // alone.
    bool ok = true;
    EXPECT_EQ(c.getInputState(&ok), 0);
    EXPECT_FALSE(ok);
    // An arbitrary value that must survive: a failed position read leaves the caller's variable
    // untouched.
    double pos = 7;
    EXPECT_FALSE(c.getAxisPosition(1, &pos));
    EXPECT_EQ(pos, 7);

    // Both texts are preset because a closed channel writes neither the response nor the error.
    // The caller keeps its old contents and learns of the failure from the return value and the
    // log.
    QString r = QStringLiteral("keep"), e = QStringLiteral("keep");
    EXPECT_FALSE(c.GetResponse(QStringLiteral("a"), r, e));
    EXPECT_EQ(r, QStringLiteral("keep"));
    EXPECT_EQ(e, QStringLiteral("keep"));
    EXPECT_TRUE(log.debugs().contains(QStringLiteral("GetResponse err")));
}

TEST_F(ChannelPeer, ExchangeOutcomesAndErrorTexts)
{
    // The two lengths sit on either side of the reply limit: 511 characters fit, 512 are refused
    // with an error text instead of being cut short.
    const std::string r511(511, 'x');
    const std::string r512(512, 'y');
    m_peer->addScript(reply("long511", r511));
    m_peer->addScript(reply("long512", r512));
    MccHandle c = connect(1);

    QString r, e;
    EXPECT_TRUE(c->GetResponse(QStringLiteral("long511"), r, e));
    EXPECT_EQ(r.toStdString(), r511) << "a 511-byte reply arrives whole";
    EXPECT_TRUE(e.isEmpty());

    EXPECT_FALSE(c->GetResponse(QStringLiteral("long512"), r, e));
    EXPECT_EQ(e, QStringLiteral("输出缓冲区过小"));
    // sendCardCommand has no way to hand out the error text, so the same oversized reply comes
    // back here as an empty string.
    EXPECT_EQ(c->sendCardCommand(QStringLiteral("long512")), QString());

    // A command that is too long gets its own error text, different from that of a reply that is
    // too long.
    EXPECT_FALSE(c->GetResponse(QString(5000, QLatin1Char('z')), r, e));
    EXPECT_EQ(e, QStringLiteral("输入命令长度不正确"));

    clearSent();
    // Emptying the record first lets the next check show that the empty command was refused before
    // it reached the card.
    EXPECT_FALSE(c->GetResponse(QString(), r, e));
    EXPECT_TRUE(sent().empty()) << "an empty command is not sent";

    LogCapture log;
    // Unlike GetResponse, the logged variant returns the error text in place of the reply, so its
    // result alone does not tell success from failure.
    EXPECT_EQ(c->getResponseLogged(QStringLiteral("long512")), QStringLiteral("输出缓冲区过小"));
    EXPECT_TRUE(log.infos().contains(QStringLiteral("mcc错误输出 =>: 输出缓冲区过小")));
    EXPECT_EQ(c->getResponseLogged(QStringLiteral("save")), QStringLiteral("[CNC]"));
    EXPECT_TRUE(log.infos().contains(QStringLiteral("mcc命令 <=: save")));
    EXPECT_TRUE(log.infos().contains(QStringLiteral("mcc响应 =>: [CNC]")));

    // The slot closed under the channel's feet: a communication error, not a blank.
    CardLinkApi::ins().mcc_close(1);
    // Preset to the blank of a closed channel, to show that the error text really replaces it.
    e = QStringLiteral(" ");
    EXPECT_FALSE(c->GetResponse(QStringLiteral("a"), r, e));
    EXPECT_EQ(e, QStringLiteral("通讯错误"));
    EXPECT_EQ(c->sendCardCommand(QStringLiteral("a")), QString());
    EXPECT_TRUE(c->isOpen()) << "the open flag is the channel's, not the link's";
}

TEST_F(ChannelPeer, SilentCardGivesEmptyText)
{
    writeIni(150);
    CardScript s;
    s.match = "hush";
    // The peer takes the command but sends nothing back, so the exchange ends in a failed receive.
    s.action = A::Silence;
    s.times = -1;
    m_peer->addScript(s);
    MccHandle c = connect(1);
    EXPECT_EQ(c->sendCardCommand(QStringLiteral("hush")), QString());
    // Preset so that the check on e can tell "left as it was" from "set to an empty text".
    QString r = QStringLiteral("r"), e = QStringLiteral("e");
    EXPECT_FALSE(c->GetResponse(QStringLiteral("hush"), r, e));
    EXPECT_EQ(e, QStringLiteral("e")) << "a failed receive has no text of its own";
    LogCapture log;
    // With no error text to return the result is empty, yet the failure is still logged: the error
    // line appears with nothing after its arrow.
    EXPECT_EQ(c->getResponseLogged(QStringLiteral("hush")), QString());
    EXPECT_TRUE(log.infos().contains(QStringLiteral("mcc错误输出 =>: ")));
}

TEST_F(ChannelPeer, MotionInMachineUnits)
{
    MccHandle c = connect(1);
    // The target is multiplied by the factor and cut to whole pulses, not rounded: 12.3456 * 1000
    // = 12345.6 goes out as 12345.
    EXPECT_TRUE(c->moveTo(1, 12.3456));
    // A step uses the colon form, which is relative, and keeps its sign: -0.5 * 1000 = -500.
    EXPECT_TRUE(c->moveStep(3, -0.5));
    EXPECT_TRUE(c->jog(2, true));
    EXPECT_TRUE(c->jog(2, false));
    EXPECT_TRUE(c->killAxis(4));
    EXPECT_TRUE(c->stopAxis(5));
    // Goes out as two separate commands, axis 1 first and then axis 2, each scaled by its factor:
    // 1500 and -2250.
    EXPECT_TRUE(c->moveToXY(1.5, -2.25));
    EXPECT_EQ(sent(), (Strings{"#1j=12345", "#3j:-500", "#2j+", "#2j-", "#4K", "#5j/", "#1j=1500", "#2j=-2250"}));

    // Positions read back are rounded to two decimals: 12346 / 1000 = 12.346 is returned as 12.35.
    m_peer->addScript(reply("#1P", "12346"));
    m_peer->addScript(reply("#2P", "[ERR]"));
    double p = -1;
    EXPECT_TRUE(c->getAxisPosition(1, &p));
    EXPECT_DOUBLE_EQ(p, 12.35);
    p = -1;
    EXPECT_FALSE(c->getAxisPosition(2, &p)) << "a reply that is no number is a failed read";
    EXPECT_EQ(p, -1);

    // The script matches the whole command text, so the number must be the scaled one: 1.0 * 1000.
    m_peer->addScript(reply("#6j=1000", "[ERR]"));
    EXPECT_FALSE(c->moveTo(6, 1.0)) << "a refused move is no success";
}

TEST_F(ChannelPeer, PulseFactorPerCard)
{
    // Each card takes four slots, so axis a of card c reads slot (c - 1) * 4 + a. Slot 5 is
    // therefore axis 1 of card 2, while slots 2 and 3 give card 1 one axis with factor 0 and one
    // with no number at all.
    setFactors({{1, 100.0}, {5, 250.0}, {2, 0.0}, {3, std::nan("")}});
    MccHandle c1 = connect(1);
    MccHandle c2 = connect(2);
    EXPECT_EQ(c1->getAxisSubdivide(1), 100.0);
    EXPECT_EQ(c2->getAxisSubdivide(1), 250.0);
    EXPECT_TRUE(c1->moveTo(1, 1.0));
    EXPECT_TRUE(c2->moveTo(1, 1.0));
    EXPECT_EQ(sent(), (Strings{"#1j=100", "#1j=250"}));

    // Factor 0 or not a number: nothing moves, positions are not read.
    clearSent();
    double p = 9;
    EXPECT_FALSE(c1->moveTo(2, 1.0));
    EXPECT_FALSE(c1->moveStep(3, 1.0));
    // Axis 1 has a good factor of 100, but axis 2 has 0. The pair is refused as a whole, before
    // the first command goes out, so the machine does not travel along one axis alone.
    EXPECT_FALSE(c1->moveToXY(1.0, 1.0));
    EXPECT_FALSE(c1->getAxisPosition(2, &p));
    EXPECT_EQ(p, 9);
    EXPECT_TRUE(sent().empty());

    LogCapture log;
    // Slot 9, where the four-per-card rule would put axis 1 of card 3, does hold 1000 here. The
    // card number is turned down all the same and the factor comes back as 0, which blocks moves
    // and position reads.
    UserAxisControlManager c3(3, 1, "127.0.0.1", m_peer->port());
    ASSERT_TRUE(c3.isOpen());
    clearSent();
    EXPECT_EQ(c3.getAxisSubdivide(1), 0.0);
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("UserAxisControlManager::getAxisSubdivide 板卡错误!")));
    EXPECT_FALSE(c3.moveTo(1, 5.0));
    EXPECT_FALSE(c3.moveStep(1, 5.0));
    EXPECT_FALSE(c3.getAxisPosition(1, &p));
    EXPECT_TRUE(sent().empty());
}

TEST_F(ChannelPeer, BuffersFlagsAndPauses)
{
    // With a driven clock the channel's pauses advance the time themselves, so the elapsed times
    // below can be compared for equality: 100 ms after opening, 1500 ms after activating and 200
    // ms for saving and closing.
    ov::Clock::ins().setDriven(QDateTime::currentDateTime());
    MccHandle c = connect(1);

    qint64 t0 = ov::steadyMs();
    EXPECT_TRUE(c->openBuffer());
    EXPECT_EQ(ov::steadyMs() - t0, 100);
    // The buffer is already marked open, so the call reports false. The second buffer has a flag
    // of its own and still opens.
    EXPECT_FALSE(c->openBuffer());
    EXPECT_TRUE(c->openBuffer2());
    EXPECT_EQ(sent(), (Strings{"open buffer", "open buffer2"})) << "a second open sends nothing";
    t0 = ov::steadyMs();
    EXPECT_TRUE(c->activate());
    EXPECT_EQ(ov::steadyMs() - t0, 1500);

    struct Case {
        int level;
        bool busy;
        int count;
        bool full;
        bool empty;
    };
    // The levels 12 and 13 pin the threshold: the buffer counts as full from 13 on. Empty follows
    // from a count of 0, and busy is reported independently of the level.
    for (const Case& k : {Case{5, false, 5, false, false}, Case{12, false, 12, false, false},
                          Case{13, false, 13, true, false}, Case{0, true, 0, false, true}}) {
        m_stage->setGalvoLevel(1, k.level, k.busy);
        EXPECT_EQ(c->getGalvoBufferCount1(), k.count) << k.level;
        EXPECT_EQ(c->isGalvoBufferFull(), k.full) << k.level;
        EXPECT_EQ(c->isGalvoBufferEmpty(), k.empty) << k.level;
        EXPECT_EQ(c->isGalvoBufferBusy(1), k.busy) << k.level;
    }
    // The count is taken from the first comma-separated field. Here that field is "B", so the 3
    // behind it is not used.
    m_peer->addScript(reply("@G2<PR", "B,3", 1));
    EXPECT_EQ(c->getGalvoBufferCount2(), 0) << "a first field that is no number counts 0";
    // For the motion buffer the busy mark stands in the third field. The script serves one request
    // for buffer 1, and the query for buffer 2 finds no such mark.
    m_peer->addScript(reply("@M1<PR", "0,0,B", 1));
    EXPECT_TRUE(c->isMotionBufferBusy(1));
    EXPECT_FALSE(c->isMotionBufferBusy(2));

    // In position and move done follow the card's flags.
    m_stage->answer("I124=10"); // 10 units/s at 1000 pulses per unit
    // One unit at 10 units/s takes 100 ms. Both flags are therefore still down right after the
    // command and up once the stage has advanced by 200 ms.
    EXPECT_TRUE(c->moveTo(1, 1.0));
    EXPECT_FALSE(c->isMoveDone(1));
    EXPECT_FALSE(c->isInPosition(1));
    m_stage->advance(200);
    EXPECT_TRUE(c->isMoveDone(1));
    EXPECT_TRUE(c->isInPosition(1));

    clearSent();
    // Taken as a base because the counter belongs to the stage and need not be zero here.
    const int saves = m_stage->saveCount();
    t0 = ov::steadyMs();
    // Saving comes first, then both buffers are closed and their flags dropped, and last the slot
    // itself is closed, which is why a later command fails.
    EXPECT_TRUE(c->saveAndClose());
    EXPECT_EQ(ov::steadyMs() - t0, 200);
    EXPECT_EQ(sent(), (Strings{"save", "close buffer", "close buffer2"}));
    EXPECT_EQ(m_stage->saveCount(), saves + 1);
    EXPECT_FALSE(c->isBufferOpen());
    EXPECT_FALSE(c->isBuffer2Open());
    EXPECT_EQ(c->sendCardCommand(QStringLiteral("a")), QString()) << "the slot is closed";
}

TEST_F(ChannelPeer, OutputPinsReadModifyWrite)
{
    MccHandle c = connect(1);
    // The word 5 has bits 0 and 2 set. Setting pin 3 adds 8 and gives 13, and clearing pin 0 then
    // gives 12. Each change is a read followed by a write of the whole word, so the other pins
    // keep their state.
    m_peer->setIoWord("GPOUT", 1, 5);
    EXPECT_TRUE(c->setOutputPinState(3, true));
    EXPECT_EQ(m_peer->ioWord("GPOUT", 1), 13);
    EXPECT_TRUE(c->setOutputPinState(0, false));
    EXPECT_EQ(sent(), (Strings{"*GPOUT1", "*GPOUT1=13", "*GPOUT1", "*GPOUT1=12"}));

    // The extended outputs work the same way on their own word: 1 with bit 4 added is 1 + 16 = 17.
    m_peer->setIoWord("L32EXOUT", 1, 1);
    EXPECT_TRUE(c->setExOutputPinState(4, true));
    EXPECT_EQ(m_peer->ioWord("L32EXOUT", 1), 17);

    // A read that gives no number writes nothing.
    clearSent();
    // If the failed read were taken as 0, the write would switch off all the other outputs of the
    // word. So the change is given up, and the word still holds 12.
    m_peer->addScript(reply("*GPOUT1", "[ERR]", 1));
    EXPECT_FALSE(c->setOutputPinState(2, true));
    m_peer->addScript(reply("*L32EXOUT1", "", 1));
    EXPECT_FALSE(c->setExOutputPinState(2, true));
    EXPECT_EQ(sent(), (Strings{"*GPOUT1", "*L32EXOUT1"}));
    EXPECT_EQ(m_peer->ioWord("GPOUT", 1), 12);

    struct Case {
        std::string word;
        std::string reply;
        int value;
        bool ok;
    };
    m_peer->setIoWord("GPRIN", 1, 77);
    bool ok = false;
    EXPECT_EQ(c->getInputState(&ok), 77);
    EXPECT_TRUE(ok);
    // A failed read returns 0, which is also a valid input word. The ok flag is what tells them
    // apart.
    m_peer->addScript(reply("*L32EXRIN1", "[ERR]", 1));
    EXPECT_EQ(c->getExInputState(&ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(c->getOutputState(&ok), 12);
    EXPECT_TRUE(ok);
}

// A pin change is a read and a write, and both must happen under one lock. Otherwise the toggler
// could read the word, the setter could write pin 9, and the toggler's write would then put the
// old word back without it.
TEST_F(ChannelPeer, ConcurrentPinWritersKeepEachOthersBits)
{
    MccHandle a = connect(1);
    m_peer->setIoWord("GPOUT", 1, 0);
    // Even rounds set pin 2 and odd rounds clear it, so the thread keeps rewriting the shared
    // word.
    std::thread toggler([&] {
        for (int i = 0; i < 1000; ++i) {
            a->setOutputPinState(2, i % 2 == 0);
            // Like any real writer it pauses between words; the channel lock is not fair.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    // The setter waits for 400 requests, which is 200 pin changes, so that plenty of toggling is
    // left to follow its own write.
    std::thread setter([&] {
        // Well inside the toggling: 2000 exchanges in all.
        m_peer->waitForRequests(400, 10000);
        EXPECT_TRUE(a->setOutputPinState(9, true));
    });
    toggler.join();
    setter.join();

    bool seen = false;
    int after = 0;
    for (const std::string& t : sent()) {
        // Searching from position 0 only is a prefix test. It skips the reads, which carry no "=",
        // and substr(8) below then drops exactly this prefix.
        if (t.rfind("*GPOUT1=", 0) != 0)
            continue;
        const int v = std::stoi(t.substr(8));
        if (seen) {
            ++after;
            EXPECT_TRUE(v & (1 << 9)) << "pin 9 lost in " << t;
        }
        // Updated after the check, so the write that first sets pin 9 is not counted among those
        // that had to preserve it.
        seen = seen || (v & (1 << 9));
    }
    EXPECT_TRUE(seen);
    EXPECT_GT(after, 0) << "the toggling went on after pin 9 was set";
    EXPECT_TRUE(m_peer->ioWord("GPOUT", 1) & (1 << 9));
}

TEST_F(ChannelPeer, SavedXYAndData)
{
    MccHandle c = connect(1);
    // The reference goes out in machine units with four decimals, not in pulses. It is also kept
    // in the channel, where getSavedXY finds it without asking the card.
    EXPECT_TRUE(c->setSavedXY(1.5, -2.25));
    double x = 0, y = 0;
    EXPECT_TRUE(c->getSavedXY(&x, &y));
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, -2.25);
    EXPECT_EQ(m_stage->variable("P110"), "1.500000");
    EXPECT_EQ(sent(), (Strings{"P110=1.5000", "P210=-2.2500"}));
    // A first write that failed is no success, even when the second went through.
    CardScript lost = reply("P110=", std::string(60, 'x'), 1); // past the 50-byte reply area
    // Matching by prefix is needed because the command carries the value after "P110=".
    lost.prefix = true;
    m_peer->addScript(lost);
    EXPECT_FALSE(c->setSavedXY(3.0, 4.0));
    c->getSavedXY(&x, &y);
    EXPECT_EQ(x, 3.0) << "the reference is what was asked for";
    clearSent();

    // The stage holds pulses, so at 1000 per unit these are 12.345 and -0.5.
    m_stage->setPosition(1, 12345);
    m_stage->setPosition(2, -500);
    // Both axes are read before either value is written. The writes use three decimals, where
    // setSavedXY uses four.
    EXPECT_TRUE(c->saveCurrentXY(&x, &y));
    EXPECT_DOUBLE_EQ(x, 12.345) << "the reference is not rounded like the displayed position";
    EXPECT_DOUBLE_EQ(y, -0.5);
    EXPECT_EQ(sent(), (Strings{"#1P", "#2P", "p110=12.345", "p210=-0.500"}));

    // One failed read: nothing stored, nothing sent.
    clearSent();
    m_peer->addScript(reply("#2P", "[ERR]", 1));
    // Axis 1 would now read as 1.0, but the failed axis 2 voids the pair. The reference therefore
    // stays at 12.345 and does not become a mix of old and new.
    m_stage->setPosition(1, 1000);
    double ox = 42, oy = 43;
    EXPECT_FALSE(c->saveCurrentXY(&ox, &oy));
    EXPECT_EQ(ox, 42);
    EXPECT_EQ(oy, 43);
    c->getSavedXY(&x, &y);
    EXPECT_DOUBLE_EQ(x, 12.345);
    EXPECT_DOUBLE_EQ(y, -0.5);
    EXPECT_EQ(sent(), (Strings{"#1P", "#2P"}));

    // Card programs go without their NUL; uploaded blocks go back to the library.
    EXPECT_TRUE(c->dataDownload("OPEN PROG 1\nCLOSE\n"));
    // Asserted rather than expected, since back() on an empty container is undefined.
    ASSERT_FALSE(m_peer->blocks().empty());
    EXPECT_EQ(m_peer->blocks().back(), "OPEN PROG 1\nCLOSE\n");
    m_peer->setUploadBlock(1, "PROGRAM TEXT");
    void* block = nullptr;
    int size = 0;
    ASSERT_TRUE(c->dataUpload(&block, &size, 1));
    ASSERT_NE(block, nullptr);
    // The length comes from the size the call reports, not from a terminating NUL.
    EXPECT_EQ(std::string(static_cast<const char*>(block), size_t(size)), "PROGRAM TEXT");
    // The block was allocated by the library, so it is released through the library's own function
    // and not with free or delete.
    CardLinkApi::ins().mcc_data_free(block);
}

TEST_F(ChannelPeer, LinkLevelCallsAndReconnect)
{
    MccHandle c = connect(1);
    EXPECT_TRUE(c->sendLine(QStringLiteral("G90")));
    m_peer->addScript(reply("G91", "[FUL]", 1));
    EXPECT_FALSE(c->sendLine(QStringLiteral("G91"))) << "a full buffer did not take the line";

    m_peer->setIoWord("GPRIN", 1, 0x21);
    int16_t in = 0;
    EXPECT_TRUE(c->gpinRead(&in, 1));
    EXPECT_EQ(in, 0x21);
    EXPECT_TRUE(c->gpoutWrite(6, 1));
    EXPECT_EQ(m_peer->ioWord("GPOUT", 1), 6);
    // 0x10000 is the lowest value that does not fit into 16 bits. It would come back as 0 if the
    // word were narrowed on the way, so it proves the full width in both directions.
    EXPECT_TRUE(c->l32exoutWrite(0x10000, 1));
    int32_t ex = 0;
    EXPECT_TRUE(c->l32exoutRead(&ex, 1));
    EXPECT_EQ(ex, 0x10000);

    ASSERT_TRUE(m_app->writeFile(QStringLiteral("prog.txt"), "OPEN PROG 2\n"));
    // The bytes are kept in a named variable because constData() points into them; the pointer
    // would dangle if taken from a temporary.
    const QByteArray path = m_app->file(QStringLiteral("prog.txt")).toLocal8Bit();
    EXPECT_TRUE(c->fileDownload(path.constData()));
    EXPECT_FALSE(c->fileDownload(""));
    EXPECT_FALSE(c->loadCorrectionFile(path.constData(), 1)) << "the buffer is not open";

    c->saveAndClose();
    EXPECT_EQ(c->sendCardCommand(QStringLiteral("a")), QString());
    // The same channel object becomes usable again, so holders of the handle need no new one after
    // a save and close.
    EXPECT_TRUE(c->reconnect());
    EXPECT_EQ(c->sendCardCommand(QStringLiteral("a")), QStringLiteral("[CNC]"));
}

TEST_F(ChannelPeer, ReleaseWaitsForAnExchangeUnderWay)
{
    using Steady = std::chrono::steady_clock;
    MccHandle c = connect(1);
    CardScript slow = reply("?SLOW", "[CNC]", 1);
    slow.delayMs = 300;
    m_peer->addScript(slow);
    QString answer;
    // The worker writes answer, so the test reads it only after the join.
    std::thread worker([&] { answer = c->sendCardCommand(QStringLiteral("?SLOW")); });
    // Waiting until the peer has the request makes sure the worker is already inside the library
    // when the release begins.
    ASSERT_TRUE(m_peer->waitFor(
        [](const std::vector<ov::peer::CardRequest>& r) { return !r.empty() && r.back().text == "?SLOW"; }, 3000));
    const auto seen = Steady::now();
    // The worker is inside the library until the reply comes; the release waits for it.
    unloadCardLinkLibrary();
    const auto released = Steady::now();
    worker.join();
    EXPECT_EQ(answer, QStringLiteral("[CNC]"));
    // The reply is delayed by 300 ms, but seen is taken a little after that delay began. The bound
    // of 200 ms leaves room for this.
    EXPECT_GE(released - seen, std::chrono::milliseconds(200)) << "the library went while a call was inside it";
    EXPECT_FALSE(CardLinkApi::ins().bound());
}
