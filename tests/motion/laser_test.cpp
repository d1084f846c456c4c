// The laser source: its frames (checked against the laser peer's reading of the protocol),
// the QCW150 over a pty, the device's settings, tasks and the laser switched through card 1.
#include "motion/comport.h"
#include "motion/klaserdevice.h"
#include "motion/kmotionstate.h"
#include "motion/laserqcw150.h"
#include "motion/usercardcontrolmanager.h"
#include "motionfixture.h"
#include "settings/kusersetting.h"
#include "settings/setupsections.h"
#include "tests/peers/laserpeer.h"

#include <QSignalSpy>
#include <QThreadPool>

#include <chrono>

using ov::peer::LaserPeer;

namespace {

std::vector<std::uint8_t> bytes(const QByteArray& a) { return std::vector<std::uint8_t>(a.begin(), a.end()); }

// The ASCII digits 1 to 9 with no closing NUL, so sizeof is nine: the usual input for comparing
// CRC implementations.
const std::uint8_t kCheck[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

} // namespace

// The peer and the device code each have a CRC of their own. Checking both against the known value
// 0x4B37 keeps a shared mistake from passing in the tests below, where one side only confirms the
// other.
TEST(LaserFrames, CrcCheckValueOfTheAlgorithmOnBothSides)
{
    EXPECT_EQ(LaserPeer::crc16(kCheck, sizeof kCheck), 0x4B37);
    EXPECT_EQ(qcw150::crc16(QByteArray(reinterpret_cast<const char*>(kCheck), sizeof kCheck)), 0x4B37);
}

TEST(LaserFrames, GateAndSetFramesAsTheProtocolDescribesThem)
{
    const QByteArray open = qcw150::gateFrame(true);
    // The CRC starts at the two FF bytes: the three FE bytes and the 68 before them are not
    // covered, nor is the closing 55. The body here is the argument 0x61 and a data length of
    // zero.
    const std::uint8_t body[] = {0xFF, 0xFF, 0x61, 0x00, 0x00, 0x00};
    const std::uint16_t crc = LaserPeer::crc16(body, sizeof body);
    EXPECT_EQ(bytes(open),
              (std::vector<std::uint8_t>{0xFE, 0xFE, 0xFE, 0x68, 0xFF, 0xFF, 0x61, 0x00, 0x00, 0x00,
                                         std::uint8_t(crc >> 8), std::uint8_t(crc & 0xFF), 0x55}));
    const QByteArray text = qcw150::toText(open);
    // Thirteen bytes as two hex digits each make 26 characters, and the carriage return is the
    // 27th.
    EXPECT_EQ(text.size(), 27);
    EXPECT_TRUE(text.endsWith('\r'));
    EXPECT_EQ(text, QByteArray(LaserPeer::frameText(0x61, {}).c_str()));
    // Byte 6 is the argument, after FE FE FE 68 FF FF: 0x61 opens the gate and 0x62 closes it.
    EXPECT_EQ(qcw150::gateFrame(false)[6], char(0x62));

    const QByteArray set = qcw150::setFrame(1.0, 0.5, -2);
    ASSERT_EQ(set.size(), 25);
    // The argument 0x60 is followed by the data length, high byte first: 0x0C is 12, three floats
    // of four bytes. The whole frame is 10 + 12 + 2 CRC bytes + 1 trailer = 25.
    EXPECT_EQ(bytes(set.mid(6, 4)), (std::vector<std::uint8_t>{0x60, 0x00, 0x00, 0x0C}));
    // The floats go out with the high byte first: 1.0 is 3F800000, 0.5 is 3F000000 and -2 is
    // C0000000.
    EXPECT_EQ(bytes(set.mid(10, 12)), (std::vector<std::uint8_t>{0x3F, 0x80, 0, 0, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0}));
    EXPECT_EQ(qcw150::toText(set), QByteArray(LaserPeer::frameText(0x60, bytes(set.mid(10, 12))).c_str()));
}

TEST(LaserFrames, AnAnswerCountsOnlyWhenWholeAndSound)
{
    const QByteArray accepted = QByteArray(LaserPeer::frameText(0xE1, {}).c_str());
    EXPECT_EQ(qcw150::answerArgument(accepted), 0xE1);
    EXPECT_EQ(qcw150::answerArgument(QByteArray(LaserPeer::frameText(0xE2, {}).c_str())), 0xE2);
    QByteArray badCrc = accepted;
    // Byte n of the frame sits at characters 2n and 2n+1, so 21 is the second digit of CRC byte
    // 10. The choice between '0' and '1' makes sure that the digit really changes.
    badCrc[21] = badCrc[21] == '0' ? '1' : '0';
    QByteArray badTrailer = accepted;
    // Characters 24 and 25 hold the trailer, which turns from 55 into 54.
    badTrailer[25] = '4';
    QByteArray badHeader = accepted;
    badHeader[1] = 'D';
    // Besides the three damaged copies: an answer cut after nine bytes, an empty line, a trailer
    // that is not hex, and a frame with one data byte whose length digit at character 19 is set to
    // 0.
    for (const QByteArray& bad :
         {badCrc, badTrailer, badHeader, accepted.left(18) + '\r', QByteArray("\r"), accepted.left(24) + "ZZ\r",
          QByteArray(LaserPeer::frameText(0xE1, {1}).c_str()).replace(19, 1, "0")}) {
        EXPECT_EQ(qcw150::answerArgument(bad), -1) << bad.toStdString();
    }
}

// Runs the laser peer behind COM5 and gives COM6 a path that cannot be opened, so tests can name a
// working and a failing port.
class LaserPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_peer.start());
        ov::setComPortDevice(5, QString::fromStdString(m_peer.devicePath()));
        ov::setComPortDevice(6, QStringLiteral("/nonexistent/ttyOV"));
    }
    void TearDown() override
    {
        // Device tasks run on the global thread pool. They must end before the port entries are
        // reset and the peer stops, or a task would still be talking to a port that is going away.
        QThreadPool::globalInstance()->waitForDone();
        ov::setComPortDevice(5, QString());
        ov::setComPortDevice(6, QString());
        m_peer.stop();
    }
    LaserPeer m_peer;
};

TEST_F(LaserPeerTest, ConnectOpensThePortOfTheTable)
{
    // COM numbers count from 1 and ttyS numbers from 0, so COM3 is ttyS2. COM0 would fall below
    // zero and gives an empty path, as does a name without a COM number.
    EXPECT_EQ(ov::comPortDevice(QStringLiteral("COM3")), QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(ov::comPortDevice(QStringLiteral("COM0")), QString());
    EXPECT_EQ(ov::comPortDevice(QStringLiteral("tty")), QString());
    Laser_QCW150 laser;
    motiontest::LogCapture log;
    EXPECT_FALSE(laser.connect(QStringLiteral("COM6")));
    EXPECT_FALSE(laser.isConnected());
    EXPECT_TRUE(laser.connect(QStringLiteral("COM5")));
    EXPECT_TRUE(laser.isConnected());
    // Once more: the port it holds is let go and taken again.
    EXPECT_TRUE(laser.connect(QStringLiteral("COM5")));
    EXPECT_EQ(log.infos(), (QStringList{"QCW150 连接失败 ", "QCW150 连接成功 ", "QCW150 连接成功 "}));
}

// Every row sends one request and expects true only when the peer accepts it. The last row repeats
// an accepted open after the four bad answers, so leftovers of a failed exchange must not spoil
// the next one.
TEST_F(LaserPeerTest, TheGateOpensOnlyOnAnAcceptingAnswer)
{
    Laser_QCW150 laser;
    EXPECT_FALSE(laser.setGate(true)); // not connected
    ASSERT_TRUE(laser.connect(QStringLiteral("COM5")));
    const struct {
        LaserPeer::GateAnswer answer;
        bool open;
        bool result;
    } cases[] = {
        {LaserPeer::GateAnswer::Accept, true, true},  {LaserPeer::GateAnswer::Accept, false, true},
        {LaserPeer::GateAnswer::Refuse, true, false}, {LaserPeer::GateAnswer::Corrupt, true, false},
        {LaserPeer::GateAnswer::Short, true, false},  {LaserPeer::GateAnswer::Silence, true, false},
        {LaserPeer::GateAnswer::Accept, true, true},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        m_peer.setGateAnswer(c.answer);
        EXPECT_EQ(laser.setGate(c.open), c.result);
        ASSERT_FALSE(m_peer.frames().empty());
        // The request reaches the peer whatever the result is, so false here means a bad or absent
        // answer and not an unsent frame.
        EXPECT_EQ(m_peer.frames().back().argument, c.open ? 0x61 : 0x62);
    }
    EXPECT_EQ(m_peer.badFrames(), 0);
}

TEST_F(LaserPeerTest, SetFramesCarryTheStoredValuesAndAFailedWriteIsNoSuccess)
{
    Laser_QCW150 laser;
    EXPECT_FALSE(laser.setFreq(20));
    ASSERT_TRUE(laser.connect(QStringLiteral("COM5")));
    // The arguments are frequency, power, duty, while the frame carries frequency, duty, power. A
    // -1 keeps the stored value, so setFpd(-1, 50, -1) after (20, 10, 30) sends 20, 30, 50.
    EXPECT_TRUE(laser.setFpd(20, 10, 30));
    EXPECT_TRUE(laser.setFpd(-1, 50, -1));
    EXPECT_TRUE(laser.setDuty(40));
    // Set frames get no answer, so the calls can return before the peer has read them.
    ASSERT_TRUE(m_peer.waitForLines(3, 2000));
    EXPECT_EQ(m_peer.settings(),
              (std::vector<std::array<float, 3>>{{20, 30, 10}, {20, 30, 50}, {20, 40, 50}})); // frequency, duty, power
    EXPECT_EQ(laser.freq(), 20);
    EXPECT_EQ(laser.power(), 50);
    EXPECT_EQ(laser.duty(), 40);

    // The other end gone: the write fails and says so.
    m_peer.stop();
    motiontest::LogCapture log;
    EXPECT_FALSE(laser.setPower(60));
    EXPECT_TRUE(log.infos().contains(QStringLiteral("设置功率或频率失败 ")));
}

// KLaserDevice is one object for the whole process, and this test needs it without a laser. It
// therefore has to run before any test that creates one there.
TEST_F(LaserPeerTest, DeviceTasksRunOneAtATimeAndNeedALaser)
{
    KLaserDevice* d = KLaserDevice::ins();
    // No laser object yet: a gate task changes nothing but the processing flag.
    ASSERT_EQ(d->laser(), nullptr);
    d->setLaserGate(true);
    QSignalSpy processing(d, &KLaserDevice::isProcessingChanged);
    d->setGate();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(d->laserGate());
    // The flag goes on and off again, one signal each, even though there was no laser to talk to.
    EXPECT_EQ(processing.count(), 2);
    EXPECT_FALSE(d->isProcessing());
    EXPECT_EQ(d->createLaser(QStringLiteral("QCW200")), nullptr);
    EXPECT_EQ(d->laser(), nullptr);

    ASSERT_TRUE(d->createLaser(QStringLiteral("QCW150")));
    d->connect(QStringLiteral("COM5"));
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(d->isConnect());

    // Three silent gate requests, 300 ms each, one after the other.
    m_peer.setGateAnswer(LaserPeer::GateAnswer::Silence);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i)
        d->setGate();
    EXPECT_TRUE(ov::test::waitUntil([&] { return d->isProcessing(); }, 2000));
    QThreadPool::globalInstance()->waitForDone();
    // One after the other the three waits take about 900 ms, side by side only about 300. The
    // limit of 850 leaves some room for timer inaccuracy.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(850));
    EXPECT_FALSE(d->laserGate());
    EXPECT_FALSE(d->isProcessing());

    m_peer.setGateAnswer(LaserPeer::GateAnswer::Accept);
    d->setLaserGate(true);
    d->setGate();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(d->laserGate());
    d->closeGate();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(d->laserGate());
    EXPECT_EQ(m_peer.frames().back().argument, 0x62);
    // A close the laser does not take leaves the gate open.
    m_peer.setGateAnswer(LaserPeer::GateAnswer::Refuse);
    d->closeGate();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(d->laserGate());

    d->setFreq(25.5);
    d->setDuty(40);
    d->setPower(60);
    // Without arguments setFpd() sends the values stored by the three setters in one frame.
    d->setFpd();
    QThreadPool::globalInstance()->waitForDone();
    // A set frame takes no answer: the peer may read it only after the task has ended.
    ASSERT_TRUE(ov::test::waitUntil([&] { return !m_peer.settings().empty(); }, 2000));
    EXPECT_EQ(m_peer.settings().back(), (std::array<float, 3>{25.5f, 40, 60}));
}

TEST_F(LaserPeerTest, InitLaserTakesTheModelAndPortOfTheUserSettings)
{
    KLaserDevice* d = KLaserDevice::ins();
    KUserSetting* u = KUserSetting::ins();
    u->setLaserDeviceType(1); // no such model
    // Kept to show two things: an invalid model leaves the present laser in place, and a valid one
    // replaces it.
    const auto before = d->laser();
    motiontest::LogCapture log;
    d->initLaser();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(d->laser(), before);
    EXPECT_TRUE(log.has(QtWarningMsg, QStringLiteral("激光器型号无效")));

    u->setLaserDeviceType(0);
    u->setConnectType(5);
    u->setLaserDeviceConnectInfo(QStringLiteral("COM0"));
    QSignalSpy info(u, &KUserSetting::laserDeviceConnectInfoChanged);
    // The device may still count as connected from an earlier test. Clearing the flag makes the
    // later check speak for this initLaser() alone.
    d->setIsConnect(false);
    d->initLaser();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_NE(d->laser(), nullptr);
    EXPECT_NE(d->laser(), before);
    // Connect type 5 leads to COM5, which replaces the stored COM0 and signals once. The second
    // initLaser() finds the same text and does not signal again.
    EXPECT_EQ(u->laserDeviceConnectInfo(), QStringLiteral("COM5"));
    EXPECT_EQ(info.count(), 1);
    EXPECT_TRUE(d->isConnect());
    d->initLaser();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(info.count(), 1);
    u->setConnectType(0);
    u->setLaserDeviceConnectInfo(QStringLiteral("COM0"));
}

TEST(LaserDeviceSettings, ReadsPresentKeysAndWritesAllThree)
{
    const ov::test::TempAppDir dir; // the user settings' section rewrites "recentFiles.dat"
    KLaserDevice* d = KLaserDevice::ins();
    // Zeros first, so that the spies created next count only the changes made by the test.
    d->fromJson(QJsonObject{{"freq", 0}, {"duty", 0}, {"power", 0}});
    QSignalSpy freq(d, &KLaserDevice::freqChanged), duty(d, &KLaserDevice::dutyChanged),
        power(d, &KLaserDevice::powerChanged);
    d->fromJson(QJsonObject{{"freq", 30}, {"power", 35}});
    EXPECT_EQ(d->freq(), 30);
    EXPECT_EQ(d->power(), 35);
    EXPECT_EQ(d->duty(), 0);
    EXPECT_EQ((std::vector<int>{freq.count(), duty.count(), power.count()}), (std::vector<int>{1, 0, 1}));
    d->fromJson(QJsonObject{{"freq", 30}, {"power", 35}});
    EXPECT_EQ(freq.count() + power.count(), 2);
    // Text in place of a number reads as 0, which duty already is, so no signal comes. The unknown
    // key "port" is ignored.
    d->fromJson(QJsonObject{{"duty", "half"}, {"port", 3}});
    EXPECT_EQ(d->duty(), 0);
    EXPECT_EQ(duty.count(), 0);

    // The setup file carries it under "laserDevice", zeros included.
    installLaserDeviceSection();
    d->setFreq(0.0);
    EXPECT_EQ(ov::SetupSections::ins().write().value("laserDevice").toObject(),
              (QJsonObject{{"freq", 0}, {"duty", 0}, {"power", 35}}));
    ov::SetupSections::ins().read(QJsonObject{{"laserDevice", QJsonObject{{"duty", 12.5}}}});
    EXPECT_EQ(d->duty(), 12.5);
    ov::SetupSections::ins().clearLaserDevice();
    // The device outlives the test, so its values go back to zero for the tests that follow.
    d->fromJson(QJsonObject{{"freq", 0}, {"duty", 0}, {"power", 0}});
}

// The laser switched through card 1's PWM, over the card table's card-1 channel.
class LaserOnCardOne : public motiontest::ChannelTest {};

// Power 35 goes out in the "#3d" line, frequency 20 and duty 50 with two decimals in the SPWM
// line. Switching on sets the values before SPWM OPEN; switching off sends "#3d0" before SPWM
// CLOSE.
TEST_F(LaserOnCardOne, OnAndOffSendThePwmLines)
{
    UserCardControlManager* cards = UserCardControlManager::ins();
    // Index 0 of the table is card 1. The table keeps this handle beyond the test, hence the
    // closing and emptying at the end, while the peer still runs.
    cards->setChannel(0, connect(1));
    cards->setCardConnect({true, false});
    KLaserDevice* d = KLaserDevice::ins();
    d->fromJson(QJsonObject{{"freq", 20}, {"duty", 50}, {"power", 35}});
    clearSent();
    d->laserOn();
    EXPECT_TRUE(d->isLaserOn());
    d->laserOff();
    EXPECT_FALSE(d->isLaserOn());
    EXPECT_EQ(
        sent(),
        (std::vector<std::string>{"#3d35.000000", "SPWM MODE", "SPWM20.00,50.00", "SPWM OPEN", "#3d0", "SPWM CLOSE"}));
    cards->channel(0)->close();
    cards->setChannel(0, MccHandle());
    cards->setCardConnect({false, false});
    d->fromJson(QJsonObject{{"freq", 0}, {"duty", 0}, {"power", 0}});
}
