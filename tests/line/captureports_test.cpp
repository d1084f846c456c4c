// The ports the line installs below it, as the program installs them.
#include "drilling/drillmachine.h"
#include "line/lineservices.h"
#include "marking/kmarkaction.h"
#include "marking/kmarkprocess.h"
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
