// The ports the line installs below it, as the program installs them.
#include "base/ovclock.h"
#include "drilling/cuttingthreadcontorls.h"
#include "drilling/drillmachine.h"
#include "line/lineservices.h"
#include "line/plccuttingthread.h"
#include "line/plcpollingthread.h"
#include "marking/kmarkaction.h"
#include "marking/kmarkprocess.h"
#include "plcfixture.h"
#include "vision/kmarklocatoraction.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(CapturePorts, TheEndOfADrillingJobClosesItsWindow)
{
    QSignalSpy closed(KMarkAction::ins(), &KMarkAction::closeQML);
    DrillMachine::ins()->closeQML();
    EXPECT_EQ(closed.count(), 0); // the least form knows no window

    ov::installCapturePorts();
    DrillMachine::ins()->closeQML();
    EXPECT_EQ(closed.count(), 1);

    DrillMachine::install(nullptr);
    KMarkLocatorAction::setRecognitionStopPort(nullptr);
    KMarkProcess::setSeekTarget({});
}

namespace {

class CapturePortsPlc : public linetest::PlcTest {
protected:
    void SetUp() override
    {
        linetest::PlcTest::SetUp();
        ov::Clock::ins().setScaled(100);
        ov::installCapturePorts();
    }
    void TearDown() override
    {
        DrillMachine::install(nullptr);
        KMarkLocatorAction::setRecognitionStopPort(nullptr);
        KMarkProcess::setSeekTarget({});
        PlcPollingThread::ins()->setIsNoWork1({false, false, false, false});
        PlcPollingThread::ins()->setIsNoWork2({false, false, false, false});
        PlcCuttingThread::ins()->setCutZeroX(0);
        PlcCuttingThread::ins()->setCutZeroY(0);
        linetest::PlcTest::TearDown();
    }
};

} // namespace

TEST_F(CapturePortsPlc, TheHeadsCountTheStationsThePlcGivesWork)
{
    // A set bit is a station without work.
    m_peer->setWord(303, 0x0005);
    m_peer->setWord(323, 0x000E);
    EXPECT_EQ(CuttingThreadContorls::ins()->countWorkList(1), 2);
    EXPECT_EQ(CuttingThreadContorls::ins()->countWorkList(2), 1);
    EXPECT_EQ(DrillMachine::ins()->noWorkFlags(1), (QList<bool>{true, false, true, false}));
    // The flags follow the PLC at each count.
    m_peer->setWord(323, 0x0000);
    EXPECT_EQ(CuttingThreadContorls::ins()->countWorkList(2), 4);
    EXPECT_EQ(CuttingThreadContorls::ins()->countWorkList(3), 0);
}

TEST_F(CapturePortsPlc, TheJobsZeroReachesTheHeadsRuns)
{
    PlcCuttingThread* t = PlcCuttingThread::ins();
    QSignalSpy x(t, &PlcCuttingThread::cutZeroXChanged);
    DrillMachine::ins()->setCutZero(12.5, -3);
    EXPECT_EQ(t->cutZeroX(), 12.5);
    EXPECT_EQ(t->cutZeroY(), -3);
    EXPECT_EQ(DrillMachine::ins()->cutZero(), QPointF(12.5, -3));
    DrillMachine::ins()->setCutZero(12.5, 4);
    EXPECT_EQ(x.count(), 1);
}
