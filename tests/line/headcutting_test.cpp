// One head's processing of one entity against two card peers: the galvo mode of all four
// heads, the Z lifts and head 1's motion-buffer mode.
#include "base/ovclock.h"
#include "calibration/kgalvocali.h"
#include "entity/kentityarc.h"
#include "entity/kentitygroup.h"
#include "entity/kentityhatch.h"
#include "geometry/geometryfunctions.h"
#include "headfixture.h"
#include "line/headcutting.h"
#include "line/machinethreads.h"
#include "motion/galvocommand.h"
#include "motion/programcommand.h"

#include <algorithm>
#include <map>

using linetest::HeadTest;
using linetest::Lines;
using linetest::Step;

namespace {

// Brings the QString commands built by ProgramCommand into the std::string form in which the card
// lines are compared.
std::string s(const QString& t) { return t.toStdString(); }

} // namespace

TEST_F(HeadTest, HeadOneMarksASquareOnItsStage)
{
    // Cut zero (100, 50) plus the square's centre (5, 5) gives the stage target 105 and 55, which
    // is sent in thousandths as 105000 and 55000. The Z base of 3 becomes 3000 in the same way.
    PlcCuttingThread::ins()->setCutZeroX(100);
    PlcCuttingThread::ins()->setCutZeroY(50);
    ExtendedParameter::ins()->setZ1OriginalPoint(3);
    setStep(1, 0, 0, {});
    const KEntityHandle sq = square(0, 0, 10);

    EXPECT_EQ(PlcCuttingThread1::cutEntityGalvo(PlcCuttingThread1::ins(), sq, 1), 0);

    // missing() tolerates other lines in between but keeps the order, so this list fixes the
    // sequence: stage and Z move, laser setup, buffer open, run, laser off, buffer close.
    const Lines card1 = sent(1);
    EXPECT_EQ(missing(card1,
                      {"#1j=105000A0.100", "#2j=55000A0.100", "i424=50.000000", "#4j=3000", "FLC PW,0", "FLC MO,1",
                       "FLC PA,1", "open gmbuf", "@G1<RG1", "FLC MO,0", "close gmbuf"}),
              "");
    EXPECT_TRUE(galvoLines(2, 1).empty());
    EXPECT_TRUE(PlcCuttingThread::ins()->startMoveXY()); // the token is back
    // missing() would also pass with a second run command, so the number of runs is checked apart.
    EXPECT_EQ(count(1, "@G1<RG1"), 1);

    // The packet: laser timing, the jump to the start, both delays, the pass, the end delays;
    // galvo coordinates are relative to the figure's centre.
    const Lines want{"G12X25.000000Y25.000000",
                     "G06D1000.000",
                     "G01X-5.000Y-5.000",
                     "G04D200.000",
                     "G06D100.000",
                     "M1D50",
                     "M1D50.500",
                     "G01X-5.000Y-5.000",
                     "G01X5.000Y-5.000",
                     "G01X5.000Y5.000",
                     "G01X-5.000Y5.000",
                     "G01X-5.000Y-5.000",
                     "M2D30.000",
                     "G04D30.000"};
    // The whole packet is compared, so an extra or misplaced line fails too. The jump speed 1000,
    // the jump delay 200, the laser-on delay 50.5 and the mark delay 30 are the layer 1 values set
    // by reset(). The corner (0, 0) minus the centre (5, 5) gives the start at (-5, -5).
    EXPECT_EQ(galvoLines(1, 1), want);
    // A packet line is recognised by its start alone, because the rest carries the queued galvo
    // lines.
    const auto flush =
        std::find_if(card1.begin(), card1.end(), [](const std::string& t) { return t.rfind("@G1<$", 0) == 0; });
    ASSERT_NE(flush, card1.end());
    // A figure that fits into the buffer is sent in full before the card is told to run. The test
    // with the full buffer further down expects the opposite order.
    EXPECT_LT(flush - card1.begin(), std::find(card1.begin(), card1.end(), "@G1<RG1") - card1.begin());

    for (const char* text : {"头1进入是否动轴判断 nPlatNo: 1", "头1允许发送CNC platNo: 1", "工位一的抓靶偏移数据:",
                             "########变换后的图形中心:", "开启缓冲区1-1", "G12X25.000000Y25.000000",
                             "开始启动，批量发送，开光,Z轴不抬升", "Z1 命令发送结束", "振镜1  执行stop_end"})
        EXPECT_TRUE(m_log->has(QtInfoMsg, QString::fromUtf8(text))) << text;
    EXPECT_FALSE(PlcCuttingThread1::ins()->isLaserOn());
    EXPECT_FALSE(PlcCuttingThread1::ins()->laserStarted());
}

// The stage still goes to the figure's centre, 5000, while both offsets land in the galvo
// coordinates: the corner (-5, -5) moves by 1 and 2 to (-4, -3). Platform 2 also changes the axes
// and the base: Y is sent to #3j instead of #2j, and head 1 takes its Z from point 5 instead of
// point 1, so 7 becomes 7000.
TEST_F(HeadTest, HeadOnePlacesTheFigureWithItsStationRecord)
{
    // Station 1 of platform 2 is stored 1 mm to the right; the record adds 2 mm up.
    KMarkSetting::ins()->setXOffset2_1(1);
    DstPolygonInfo d;
    d.offsetY = 2;
    KGalvoCali::ins()->setDstPolygonInfo(0, 2, d);
    ExtendedParameter::ins()->setZ5OriginalPoint(7);
    setStep(1, 0, 0, {});
    PlcCuttingThread1::cutEntityGalvo(PlcCuttingThread1::ins(), square(0, 0, 10), 2);
    // reset() does not touch the calibration records, so without this line the 2 mm offset would
    // carry over into later tests in the same process.
    KGalvoCali::ins()->clearDstPolyg();

    EXPECT_EQ(missing(sent(1), {"#1j=5000A0.100", "#3j=5000A0.100", "#4j=7000"}), "");
    const Lines lines = galvoLines(1, 1);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "G01X-4.000Y-3.000"), lines.end());
}

TEST_F(HeadTest, LaserTypeTwoQueuesThePulseWidthSequence)
{
    KMarkSetting::ins()->setNLaserType(2);
    setStep(1, 0, 0, {});
    PlcCuttingThread1::cutEntityGalvo(PlcCuttingThread1::ins(), square(0, 0, 10), 1);
    // Only the start of the buffer matters here: five lines go before the G12 line and one follows
    // it. With the default laser type the first test finds G12 as the very first line.
    const Lines lines = galvoLines(1, 1);
    const Lines head(lines.begin(), lines.begin() + 7);
    EXPECT_EQ(head, (Lines{"M6D0", "G04D3000", "M21D12", "G04D3000", "M2", "G12X25.000000Y25.000000", "M6D127"}));
}

// The pass count has two sources. Without the Z option it is marks2 itself. With it, the Z travel
// time is divided by the time of one pass: 0.92 mm at Z speed 1 takes 0.92 s, and 0.92 / 0.4 =
// 2.3. Heads 1 and 2 make 2 passes of that, heads 3 and 4 make 3.
TEST_F(HeadTest, PassCountsAndOrders)
{
    struct Case {
        const char* name;
        int head;
        bool fromTravel;
        int marks2;
        double travel; // end - start height, Z speed 1, speed 100
        int figure;    // 0 square polyline, 1 hatch, 2 rectangle (not reversed)
        int passes;    // how often the figure is queued
        bool reversedSecond;
    };
    // A 10 mm square is 40 mm long: at 100 mm/s one pass takes 0.4 s.
    const Case cases[] = {
        {"no pass", 1, false, 0, 0, 0, 0, false},
        {"three passes alternate", 1, false, 3, 0, 0, 3, true},
        {"hatch spirals every pass", 1, false, 2, 0, 1, 2, false},
        {"ratio 2.3 on head 1", 1, true, 0, 0.92, 0, 2, true},
        {"ratio 2.3 on head 2", 2, true, 0, 0.92, 0, 2, true},
        {"ratio 2.3 on head 3", 3, true, 0, 0.92, 0, 3, true},
        {"ratio 2.3 on head 4", 4, true, 0, 0.92, 0, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from defaults and empty records; otherwise galvoLines() would also
        // return the passes of the case before.
        reset();
        ExtendedParameter::ins()->setUseZAxisMark2(c.fromTravel);
        ExtendedParameter::ins()->setMarks2(c.marks2);
        Step st;
        st.end = c.travel;
        setStep(1, c.head - 1, 0, st);
        KEntityHandle e = square(0, 0, 10);
        if (c.figure == 1)
            e = hatch(e);
        cut(c.head, e, 1);

        // Heads 1 and 2 sit on card 1, heads 3 and 4 on card 2. On each card the odd head uses the
        // first galvo buffer and the even head the second.
        const Lines lines = galvoLines(c.head <= 2 ? 1 : 2, c.head % 2 == 1 ? 1 : 2);
        if (c.figure == 1) {
            // Every one-polyline group of the hatch queues the whole hatch's spiral (kind 2: two
            // lines) each pass.
            const auto spirals =
                std::count_if(lines.begin(), lines.end(), [](const std::string& t) { return t.rfind("G16", 0) == 0; });
            // The number of groups in the hatch is left open, so only the divisor is checked: two
            // lines per group and two passes make a multiple of 4. The check for more than zero is
            // needed because zero would pass the modulo test as well.
            EXPECT_GT(spirals, 0);
            EXPECT_EQ(spirals % (2 * c.passes), 0);
            continue;
        }
        // Each pass starts at a corner: forward at (-5,-5), reversed at its end, the same corner.
        const Lines pass = {"G01X-5.000Y-5.000", "G01X5.000Y-5.000"};
        const Lines back = {"G01X-5.000Y-5.000", "G01X-5.000Y5.000"};
        int forward = 0, reversed = 0;
        // A direction shows only in a pair of neighbouring lines. The corner (-5, -5) alone says
        // nothing, since it is also the target of the first jump and the end of a pass in either
        // direction.
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            forward += lines[i] == pass[0] && lines[i + 1] == pass[1];
            reversed += lines[i] == back[0] && lines[i + 1] == back[1];
        }
        EXPECT_EQ(forward + reversed, c.passes);
        // Every second pass runs backwards, starting with the second one. Three passes are
        // forward, reversed, forward, and 3 / 2 = 1 reversed; two passes also give one.
        EXPECT_EQ(reversed, c.reversedSecond ? c.passes / 2 : 0);
    }
}

TEST_F(HeadTest, AGroupOfThreePolylinesAlternatesAndWaitsForRoom)
{
    // Four passes are needed to see the alternation twice and to have drain tests left after the
    // one that reports a full buffer.
    ExtendedParameter::ins()->setMarks2(4);
    setStep(1, 0, 0, {});
    // Three short lines side by side, grouped.
    QList<KEntityHandle> parts;
    for (int k = 0; k < 3; ++k)
        parts << line(20 * k, 0, 20 * k + 5, 0);
    KEntityHandle group(new KEntityGroup(parts));
    group->setLayer(1);
    // The card's buffer is full at the first drain test: the buffer starts there.
    script(1, "@G1<PR", "60000,0", 1);

    PlcCuttingThread1::cutEntityGalvo(PlcCuttingThread1::ins(), group, 1);

    // Figure centre (22.5, 0): the lines start at -22.5, -2.5 and 17.5.
    const std::map<std::string, int> starts{{"G01X-22.500Y0.000", 0}, {"G01X-2.500Y0.000", 1}, {"G01X17.500Y0.000", 2}};
    std::vector<int> order;
    const Lines lines = galvoLines(1, 1);
    for (size_t i = 6; i < lines.size(); ++i) // past the laser timing, jump and delays
        if (starts.count(lines[i]))
            order.push_back(starts.at(lines[i]));
    // Read by passes this is 0 1 2 forward, 2 1 0 backward, then forward and backward again. It
    // has 11 entries and not 12, because the 0 that ends the second pass is also where the third
    // one begins.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 2, 1, 0, 1, 2, 2, 1, 0}));
    // The run command given inside the wait must not be repeated once all passes are queued.
    EXPECT_EQ(count(1, "@G1<RG1"), 1);
    EXPECT_TRUE(m_log->has(QtInfoMsg, QString::fromUtf8("Z1开始启动，开光,Z轴不抬升")));
    // Three drain tests: the full one, then one per later pass.
    EXPECT_EQ(count(1, "@G1<PR"), 4 + 1); // and the busy wait of the step
    const Lines card1 = sent(1);
    const auto run = std::find(card1.begin(), card1.end(), "@G1<RG1");
    const auto flush =
        std::find_if(card1.begin(), card1.end(), [](const std::string& t) { return t.rfind("@G1<$", 0) == 0; });
    EXPECT_LT(run - card1.begin(), flush - card1.begin()); // started inside the wait, before the flush
}

TEST_F(HeadTest, AStopDuringThePassesClosesWithoutFlushing)
{
    ExtendedParameter::ins()->setMarks2(3);
    setStep(1, 0, 0, {});
    // The flag goes up while the head is still at the opening of its buffer, so the stop is met
    // before anything has been flushed. The expected result is the normal closing sequence with
    // neither a packet nor a run command.
    stopWhenSeen(1, "open gmbuf", [] { PlcCuttingThread1::ins()->setPlcCutStop1(true); });
    PlcCuttingThread1::cutEntityGalvo(PlcCuttingThread1::ins(), square(0, 0, 10), 1);
    const Lines card1 = sent(1);
    EXPECT_EQ(missing(card1, {"open gmbuf", "FLC MO,0", "close gmbuf"}), "");
    EXPECT_EQ(std::count_if(card1.begin(), card1.end(), [](const std::string& t) { return t.rfind("@G1<$", 0) == 0; }),
              0);
    EXPECT_EQ(count(1, "@G1<RG1"), 0);
}

// Two ways out of the same wait are tested. With the stop set, the head leaves without its turn;
// without it, the head gives up after kHeadWaitMs and logs a warning. In both cases it closes its
// buffer but never opens it.
TEST_F(HeadTest, TheStageTurnEndsOnTheStopAndOnItsBound)
{
    setStep(1, 0, 0, {});
    // Another head holds the stage and never places it.
    ASSERT_TRUE(PlcCuttingThread::ins()->takeStage());
    PlcCuttingThread1::ins()->setPlcCutStop1(true);
    PlcCuttingThread1::cutEntityGalvo(PlcCuttingThread1::ins(), square(0, 0, 10), 1);
    EXPECT_EQ(missing(sent(1), {"FLC MO,0", "close gmbuf"}), "");
    EXPECT_EQ(count(1, "open gmbuf"), 0);

    // The first call has already sent a closing line, so the record is emptied before the second
    // call is counted.
    clearSent();
    PlcCuttingThread1::ins()->setPlcCutStop1(false);
    const qint64 start = ov::steadyMs();
    PlcCuttingThread1::cutEntityGalvo(PlcCuttingThread1::ins(), square(0, 0, 10), 1);
    // Only the lower bound is checked, since the time on top of the wait depends on the load of
    // the machine running the test.
    EXPECT_GE(ov::steadyMs() - start, ov::line::kHeadWaitMs);
    EXPECT_EQ(count(1, "open gmbuf"), 0);
    EXPECT_EQ(count(1, "close gmbuf"), 1);
    EXPECT_TRUE(m_log->has(QtWarningMsg, "stage turn"));
    // The head gave up without getting the stage, so the test is still its holder and has to hand
    // it back.
    PlcCuttingThread::ins()->giveStage();
}

// The two zeros act at different depths. Z speed 0 drops the group inside step 0, after the step's
// G12 line has been queued. Frequency 0 drops step 1 as a whole, including that line. Step 2 has
// normal values and proves that the loop goes on.
TEST_F(HeadTest, ZeroSpeedsOrFrequencySkipTheirGroupOrStep)
{
    ExtendedParameter::ins()->setUseZAxisMark2(true);
    Step zeroZ;
    zeroZ.zSpeed = 0;
    setStep(1, 0, 0, zeroZ);
    Step zeroF;
    zeroF.f = 0;
    setStep(1, 0, 1, zeroF);
    setStep(1, 0, 2, {});
    // The process index is the last step of the layer, so 2 runs the three steps 0, 1 and 2.
    ExtendedParameter::ins()->setProcessIndex(withValue(ExtendedParameter::ins()->processIndex(), 1, 2));
    PlcCuttingThread1::cutEntityGalvo(PlcCuttingThread1::ins(), square(0, 0, 10), 1);
    // A division by one of the zeros would not stop the program but would end up as text in a
    // command, so every line sent to card 1 is searched for it.
    for (const std::string& t : sent(1)) {
        EXPECT_EQ(t.find("inf"), std::string::npos) << t;
        EXPECT_EQ(t.find("nan"), std::string::npos) << t;
    }
    EXPECT_TRUE(m_log->has(QtWarningMsg, "group skipped"));
    EXPECT_TRUE(m_log->has(QtWarningMsg, "step skipped"));
    // Step 2 still marks: its lift runs and its gate is queued.
    const Lines lines = galvoLines(1, 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "G12X25.000000Y25.000000"), 2); // steps 0 and 2
}

TEST_F(HeadTest, TheHeadsDifferAsTheirTableSays)
{
    // One row holds what a head sends, in the order of the process. A change to a single head must
    // show up in its own row and leave the other three as they are.
    struct Row {
        int head;
        int card;
        Lines speeds;  // before the stage move
        Lines opening; // laser and buffer
        // These must be the first lines in the buffer, not just present. Heads 2 to 4 carry the
        // pulse-width sequence here, whatever the laser type is.
        Lines gateHead;
        std::string onDelay, offDelay;
        std::string run;
        Lines closing;
        Lines logs;
    };
    const Row rows[] = {
        {1,
         1,
         {},
         {"FLC PW,0", "FLC MO,1", "FLC PA,1", "open gmbuf"},
         {"G12X25.000000Y25.000000"},
         "M1D50.500",
         "M2D30.000",
         "@G1<RG1",
         {"FLC MO,0", "close gmbuf"},
         {"头1进入是否动轴判断 nPlatNo:", "工位一的抓靶偏移数据:", "开启缓冲区1-1", "Z1 命令发送结束",
          "振镜1  执行stop_end"}},
        {2,
         1,
         {"i224=50.000000", "i324=50.000000", "i424=20.000000"},
         {"FLC2 MO,1", "open gmbuf2"},
         {"M8D0", "G04D3000", "M22D12", "G04D3000", "M4", "G13X25.000000Y25.000000", "M8D127"},
         "M3D50.500",
         "M4D30.000",
         "@G2<RG2",
         {"FLC2 MO,0", "close gmbuf2"},
         {"头2进入是否动轴判断", "头2允许发送CNC nPlatNo: 1", "工位二的抓靶偏移数据:", "开启缓冲区1-2", "第1次发送CNC",
          "开始启动，批量发送，开光,Z轴不抬升", "Z2 命令发送结束", "振镜2  执行stop_end"}},
        {3,
         2,
         {"i224=50.000000", "i324=50.000000", "i424=20.000000"},
         {"FLC MO,1", "open gmbuf"},
         {"M6D0", "G04D3000", "M21D12", "G04D3000", "M2", "G12X25.000000Y25.000000", "M6D127"},
         "M1D50.500",
         "M2D30.000",
         "@G1<RG1",
         {"FLC MO,0", "close gmbuf"},
         {"头3进入是否动轴判断", "头3允许发送CNC nPlatNo: 1", "工位三的抓靶偏移数据:", "开启缓冲区2-1",
          "振镜3第1次发送CNC", "开始启动，批量发送，开光,Z3轴不抬升", "Z3 命令发送结束", "振镜3  执行stop_end"}},
        {4,
         2,
         {"i224=50.000000", "i324=50.000000", "i424=20.000000"},
         {"FLC2 MO,1", "open gmbuf2"},
         {"M8D0", "G04D3000", "M22D12", "G04D3000", "M4", "G13X25.000000Y25.000000", "M8D127"},
         "M3D50.500",
         "M4D30.000",
         "@G2<RG2",
         {"FLC2 MO,0", "close gmbuf2"},
         {"头4进入是否动轴判断", "头4允许发送CNC nPlatNo: 1", "工位四的抓靶偏移数据:", "开启缓冲区2-2", "设置脉宽",
          "开始启动，批量发送，开光,Z4轴不抬升", "振镜4  执行stop_end"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.head);
        // The rows share cards and settings, so every head needs a fresh start; head 2 would
        // otherwise be compared with lines from head 1.
        reset();
        KMarkSetting::ins()->setNLaserType(2); // heads 2-4 ignore it; head 1 is checked with type 0
        if (r.head == 1)
            KMarkSetting::ins()->setNLaserType(0);
        setStep(1, r.head - 1, 0, {});
        cut(r.head, square(0, 0, 10), 1);

        const Lines card = sent(r.card);
        // The cards are numbered 1 and 2, so 3 minus one of them is the other.
        const Lines other = sent(3 - r.card);
        // The stage hangs on card 1 for all four heads. The speeds and the X move are therefore
        // looked for there, even when the head itself works on card 2.
        Lines stage = r.speeds;
        stage.push_back("#1j=5000A0.100");
        EXPECT_EQ(missing(sent(1), stage), "");
        // Opening, run and closing are searched separately, each from the start of the record.
        // This proves that they are present and in order within each list, but not the order
        // between the lists.
        EXPECT_EQ(missing(card, r.opening), "");
        EXPECT_EQ(missing(card, {r.run}), "");
        EXPECT_EQ(missing(card, r.closing), "");
        if (r.card == 2) { // the galvo lines go to the head's own card only
            for (const std::string& t : other)
                EXPECT_NE(t.rfind("@G", 0), 0u) << t;
        }
        const Lines lines = galvoLines(r.card, r.head % 2 == 1 ? 1 : 2);
        // Has to be an assertion that ends the test, because the next line would read past the end
        // of a shorter list.
        ASSERT_GE(lines.size(), r.gateHead.size());
        EXPECT_EQ(Lines(lines.begin(), lines.begin() + r.gateHead.size()), r.gateHead);
        EXPECT_NE(std::find(lines.begin(), lines.end(), r.onDelay), lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), r.offDelay), lines.end());
        for (const std::string& text : r.logs)
            EXPECT_TRUE(m_log->has(QtInfoMsg, QString::fromStdString(text))) << text;
        if (r.head != 1) {
            EXPECT_FALSE(m_log->has(QtInfoMsg, QString::fromUtf8("########变换后的图形中心:")));
        }
    }
}

TEST_F(HeadTest, HeadTwoLogsPlatformTwoAndHeadsThreeAndFourWaitForTheOthersFigure)
{
    setStep(1, 1, 0, {});
    // The logged text ends in the platform and its X start point, so 11 is chosen to be
    // recognisable.
    ExtendedParameter::ins()->setX2StartPoint(11);
    cut(2, square(0, 0, 10), 2);
    EXPECT_TRUE(m_log->has(QtInfoMsg, QString::fromUtf8("设置平台2 2 11")));

    // Head 3 waits until the four heads are on one figure.
    reset();
    // The fourth head is put on figure 1 while the others are on 0, so the condition cannot come
    // true. reset() sets all four to 0, which is why other tests of head 3 pass this point.
    setStep(1, 2, 0, {});
    for (int i = 0; i < 4; ++i)
        CuttingThreadContorls::ins()->setCurCutEnt(i, i == 3 ? 1 : 0);
    // Set before the call, since nothing else in the test would end the wait early.
    PlcCuttingThread3::ins()->setPlcCutStop3(true);
    cut(3, square(0, 0, 10), 1);
    EXPECT_EQ(count(2, "open gmbuf"), 0);
    EXPECT_TRUE(m_log->has(QtInfoMsg, "QSet info:"));
}

// Heights are subtracted from the base. With base 10, step a approaches 10 - 1 = 9 and lifts to 10
// - 2 = 8, sent as 9000 and 8000; step b goes to 7000 and 6000. Each approach runs at speed 50 and
// each lift at the step's own Z speed, after which 50 is set again.
TEST_F(HeadTest, TheZLiftRunsTheLayersSteps)
{
    ExtendedParameter* ep = ExtendedParameter::ins();
    ep->setZ1OriginalPoint(10);
    Step a;
    a.strat = 1;
    a.end = 2;
    a.zSpeed = 5;
    Step b;
    b.strat = 3;
    b.end = 4;
    b.zSpeed = 6;
    setStep(1, 0, 0, a);
    setStep(1, 0, 1, b);
    ep->setProcessIndex(withValue(ep->processIndex(), 1, 1));
    // A line is left in the packet on purpose: the lift has to empty the packet while it runs, as
    // the check on packet(1) shows.
    PlcCuttingThread::ins()->queueGalvoLine(1, "G01X0Y0");
    ov::line::startZLift(1, 1);
    // The lift runs in its own thread, so its commands may be checked only after that thread has
    // ended.
    ASSERT_TRUE(axisZ1Thread::ins()->wait(10000));
    EXPECT_FALSE(axisZ1Thread::ins()->running());
    EXPECT_EQ(PlcCuttingThread::ins()->packet(1), "");
    EXPECT_EQ(missing(sent(1),
                      {"i424=50.000000", "#4j=9000", "i424=5.000000", "#4j=8000", "i424=50.000000", "i424=50.000000",
                       "#4j=7000", "i424=6.000000", "#4j=6000", "i424=50.000000", "@G1<PR"}),
              "");
    for (const char* text : {"Z1开始抬升", "Z轴开始等待缓冲区是否结束", "Z1抬升结束"})
        EXPECT_TRUE(m_log->has(QtInfoMsg, QString::fromUtf8(text))) << text;

    // Head 4 on platform 2: its base, its card and axis; the buffer wait polls every 50 ms.
    clearSent();
    m_log->clear();
    // Platform 2 has its own bases, and head 4 takes point 8 there. 20 - 1 = 19 and 20 - 2 = 18
    // give 19000 and 18000, sent to axis 3 of card 2.
    ep->setZ8OriginalPoint(20);
    setStep(1, 3, 0, a);
    ep->setProcessIndex(withValue(ep->processIndex(), 1, 0));
    PlcCuttingThread4::ins()->setPlat(2);
    m_stages[1]->setGalvoLevel(2, 5, true);
    // The buffer is reported busy until the card has been asked three times, and only then does
    // this thread empty it. That forces the lift to poll repeatedly instead of finding an empty
    // buffer at its first question.
    std::thread idle([this] {
        m_peers[1]->waitFor(
            [](const std::vector<ov::peer::CardRequest>& r) {
                return std::count_if(r.begin(), r.end(), [](const auto& q) { return q.text == "@G2<PR"; }) >= 3;
            },
            10000);
        m_stages[1]->setGalvoLevel(2, 0, false);
    });
    ov::line::startZLift(4, 1);
    idle.join();
    ASSERT_TRUE(axisZ4Thread::ins()->wait(10000));
    EXPECT_EQ(missing(sent(2), {"i324=50.000000", "#3j=19000", "i324=5.000000", "#3j=18000", "@G2<PR"}), "");
    EXPECT_GE(count(2, "@G2<PR"), 3);
    EXPECT_TRUE(m_log->has(QtInfoMsg, QString::fromUtf8("振镜4加工次数： 1")));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QString::fromUtf8("Z4抬升结束")));

    // A stopped head's lift leaves at once.
    clearSent();
    // This time nobody empties the buffer, so the stop flag alone can end the lift. One poll is
    // allowed, because the lift may ask before it looks at the flag.
    m_stages[0]->setGalvoLevel(1, 5, true);
    PlcCuttingThread1::ins()->setPlcCutStop1(true);
    ov::line::startZLift(1, 1);
    ASSERT_TRUE(axisZ1Thread::ins()->wait(10000));
    EXPECT_FALSE(axisZ1Thread::ins()->running());
    EXPECT_LE(count(1, "@G1<PR"), 1);
}

TEST_F(HeadTest, WithTheZLiftTheRunCommandStartsIt)
{
    ExtendedParameter::ins()->setUseZAxisMark2(true);
    Step st;
    st.end = 0.92;
    setStep(1, 0, 0, st);
    PlcCuttingThread1::cutEntityGalvo(PlcCuttingThread1::ins(), square(0, 0, 10), 1);
    // There is no wait() before this check: the cut itself must not return while its lift is still
    // running.
    EXPECT_FALSE(axisZ1Thread::ins()->running());
    EXPECT_TRUE(m_log->has(QtInfoMsg, QString::fromUtf8("Z1开始启动,批量发送,切换BSG1,开光")));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QString::fromUtf8("Z1抬升结束")));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QString::fromUtf8("1  非填充图形等待缓冲区执行结束")));
    EXPECT_EQ(count(1, "@G1<RG1"), 1);
}

// ---- motion-buffer mode of head 1 ----

TEST_F(HeadTest, MotionModeSetsUpLaserAndWobbleProgram)
{
    // Type 1 expects no laser setup at all. Types 0 and 2 differ in how the second SPWM value is
    // written, and type 2 adds two lines when the MOPA option is on.
    struct Case {
        int type;
        bool mopa;
        Lines laser;
    };
    const Case cases[] = {
        {1, false, {}},
        {0, false, {"SPWM 20000.000000,50.000000"}},
        {2, true, {"FLC PW,0", "FLC QW,12", "SPWM 20000.000000,50"}},
        {2, false, {"SPWM 20000.000000,50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        reset();
        KMarkSetting::ins()->setNLaserType(c.type);
        KMarkSetting::ins()->setFiberMOPA(c.mopa);
        KWorkParamSettings::ins()->setFRelZeroX(100);
        ExtendedParameter::ins()->setZ1OriginalPoint(2);
        // Speed 4 and a Z travel from 0 to 30. The reply scripted below feeds the run count; the
        // tests that follow use the same values and expect four runs.
        motionStep(1, 4, 0, 30);
        script(1, "@M1<PR", "P2.5");
        PlcCuttingThread1::cutEntityMotion(PlcCuttingThread1::ins(), square(0, 0, 10));

        const Lines card1 = sent(1);
        Lines want{"#1j=100000", "#2j=0", "#4j=2000"};
        want.insert(want.end(), c.laser.begin(), c.laser.end());
        want.insert(want.end(), {"PLB DEF 3,10000", "PLB LOAD 3,802", "PLB START 3,1,10", "open buffer", "@M1<RL"});
        EXPECT_EQ(missing(card1, want), "");
        // Counts both spellings together, because missing() would not notice a second SPWM line in
        // the other form.
        EXPECT_EQ(std::count(card1.begin(), card1.end(), "SPWM 20000.000000,50.000000")
                      + std::count(card1.begin(), card1.end(), "SPWM 20000.000000,50"),
                  c.type == 1 ? 0 : 1);
        ASSERT_FALSE(m_peers[0]->blocks().empty());
        // The program draws a circle of radius 0.4 about the origin: it starts at X0.400, and the
        // centre offset of -0.400 leads back to 0.
        EXPECT_EQ(m_peers[0]->blocks().back(), "open prog 802\nG06D4.000\nG01X0.400Y0\nG02N200000000I-0.400J0\nclose");
        for (const char* text : {"XYZ移动到起始点", "轴已全部到位退出", "处理图形...", "加工完成!"})
            EXPECT_TRUE(m_log->has(QtInfoMsg, QString::fromUtf8(text))) << text;
        const Lines m = motionLines(1);
        // I14 may be 0 or 3, depending on the laser type. For type 1 neither the M15 line nor
        // either of these values may appear.
        const bool laserLines = std::find(m.begin(), m.end(), "M15D1") != m.end()
            && (std::find(m.begin(), m.end(), "I14=0") != m.end() || std::find(m.begin(), m.end(), "I14=3") != m.end());
        EXPECT_EQ(laserLines, c.type != 1);
    }
}

// The Z travel of 30 is split evenly over four runs, 30000 / 4 = 7500, so the targets are 7500,
// 15000, 22500 and 30000. In each run the packet goes out first, then the Z speed and target, and
// the run command comes last.
TEST_F(HeadTest, MotionModeStepsZOverTheRunsAndWritesTheContourMarksPlusOneTimes)
{
    ExtendedParameter::ins()->setMarks(withNested(ExtendedParameter::ins()->marks(), 1, 0, 2));
    // The start point is added to the figure's X in every motion line: the corner at 10 becomes
    // 1010.
    ExtendedParameter::ins()->setX1StartPoint(1000);
    motionStep(1, 4, 0, 30);
    script(1, "@M1<PR", "P2.5");
    PlcCuttingThread1::cutEntityMotion(PlcCuttingThread1::ins(), square(0, 0, 10));

    const Lines card1 = sent(1);
    Lines want{"open buffer", "@M1<RL"};
    for (int j = 1; j <= 4; ++j)
        for (const std::string& t :
             {std::string("@M1<RE"), std::string("@M1<$"), std::string("@M1<RE "), std::string("i324=4.000000000"),
              "#4j=" + std::to_string(7500 * j), std::string("@M1<RM1")})
            want.push_back(t);
    // The packet line is matched by its start only.
    Lines plain;
    for (const std::string& t : card1)
        plain.push_back(t.rfind("@M1<$", 0) == 0 ? "@M1<$" : t);
    EXPECT_EQ(missing(plain, want), "");
    // The card is asked once and the result then serves for all runs.
    EXPECT_EQ(count(1, "@M1<PR"), 1);
    EXPECT_EQ(missing(card1, {"RE", "PLB STOP 3,1", "close buffer", "close gmbuf", "#3J/"}), "");
    EXPECT_EQ(count(1, "I121"), 0); // not stopped

    // One run's packet: accelerations, start, laser lines once, the contour three times.
    const auto packets = m_stages[0]->packets();
    ASSERT_FALSE(packets.empty());
    const Lines& p = packets.front().lines;
    EXPECT_EQ(Lines(p.begin(), p.begin() + 8),
              (Lines{"G07X1000.000Y2000.000", "G08X0.000Y0.000", "G06D300.000", "G01X1000.000Y0.000", "M15D1",
                     "G12X25.000Y25.000", "I14=0", "G01X1010.000Y0.000"}));
    EXPECT_EQ(std::count(p.begin(), p.end(), "M15D1"), 1);
    // This corner occurs once in each contour, so its count is the number of contours: marks 2
    // plus 1 gives 3.
    EXPECT_EQ(std::count(p.begin(), p.end(), "G01X1010.000Y10.000"), 3);
    EXPECT_EQ(p.back(), "M2D12.000");
}

TEST_F(HeadTest, MotionContoursOfCirclesAndBulges)
{
    // A bulge belongs to the segment that starts at its vertex. The -1 bends the way from (0, 0)
    // to (10, 0) into an arc, while the next segment up to (10, 5) stays straight.
    const QList<KPolylineVertex> v{{0, 0, -1}, {10, 0, 0}, {10, 5, 0}};
    KEntityHandle pl(new KEntityPolyline(v));
    pl->setLayer(1);
    KEntityHandle ccw(new KEntityCircle(5, 5, 2, 0, false));
    ccw->setLayer(1);
    KEntityHandle cw(new KEntityCircle(5, 5, 2, 0, true));
    cw->setLayer(1);
    struct Case {
        KEntityHandle e;
        std::string line;
    };
    const KArcParams a = bulgeToArc(0, 0, 10, 0, -1);
    const Case cases[] = {
        {pl, s(ProgramCommand::arc(true, 10, 0, a.cx, a.cy))},
        {pl, "G01X10.000Y5.000"},
        {ccw, ccw->params().value(4) < 0 ? "G02" : "G03"},
        {cw, cw->params().value(4) < 0 ? "G02" : "G03"},
    };
    // The expected direction is read from each circle's own parameters. Without this check the two
    // cases could expect the same command and would prove nothing about the direction.
    EXPECT_NE(cases[2].line, cases[3].line);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reset();
        motionStep(1, 4, 0, 30);
        script(1, "@M1<PR", "P2.5");
        PlcCuttingThread1::cutEntityMotion(PlcCuttingThread1::ins(), c.e);
        const Lines m = motionLines(1);
        // Compared by the start of the line, because the circle cases give only the command word.
        EXPECT_NE(std::find_if(m.begin(), m.end(), [&](const std::string& t) { return t.rfind(c.line, 0) == 0; }),
                  m.end());
    }
}

TEST_F(HeadTest, MotionModeEndsOnZeroRatesAndRestoresTheCardWhenStopped)
{
    // A reply without a number: no runs, straight to the end.
    motionStep(1, 4, 0, 30);
    script(1, "@M1<PR", "0,0");
    PlcCuttingThread1::cutEntityMotion(PlcCuttingThread1::ins(), square(0, 0, 10));
    // Even without a run the wobble and both buffers have to be shut down, so the closing sequence
    // is still expected.
    EXPECT_EQ(count(1, "@M1<RM1"), 0);
    EXPECT_EQ(missing(sent(1), {"RE", "PLB STOP 3,1", "close buffer", "close gmbuf", "#3J/"}), "");
    EXPECT_TRUE(m_log->has(QtWarningMsg, "no run count"));

    // Stopped while the first run drains: I121 and I221 go to 200 and back.
    reset();
    motionStep(1, 4, 0, 30);
    script(1, "@M1<PR", "P2.5");
    // Two different values, so that a mix-up of the two variables would be seen when they are
    // written back.
    script(1, "I121", "35");
    script(1, "I221", "40");
    // Triggered by the first run command, so the stop arrives while that run is still draining.
    // The other three runs must then not start.
    stopWhenSeen(1, "@M1<RM1", [] { PlcCuttingThread1::ins()->setPlcCutStop1(true); });
    PlcCuttingThread1::cutEntityMotion(PlcCuttingThread1::ins(), square(0, 0, 10));
    EXPECT_EQ(count(1, "@M1<RM1"), 1);
    // The old values are read before 200 is written, and they return only after the closing
    // sequence has been sent.
    EXPECT_EQ(missing(sent(1),
                      {"I121", "I221", "I121=200", "I221=200", "RE", "PLB STOP 3,1", "close buffer", "close gmbuf",
                       "#3J/", "I121=35", "I221=40"}),
              "");
}

TEST_F(HeadTest, MotionModeGoesOnWhenTheProgramIsNotTaken)
{
    motionStep(1, 4, 0, 30);
    script(1, "@M1<PR", "P2.5");
    failDownloads(1);
    PlcCuttingThread1::cutEntityMotion(PlcCuttingThread1::ins(), square(0, 0, 10));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QString::fromUtf8("运动程序下载失败!")));
    // The wobble cannot be defined without its program and is left out, but the contour still runs
    // four times.
    EXPECT_EQ(count(1, "PLB DEF 3,10000"), 0);
    EXPECT_EQ(count(1, "@M1<RM1"), 4);
}
