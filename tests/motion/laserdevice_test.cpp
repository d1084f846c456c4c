// The laser source's settings in the setup file.
#include "common/testsupport.h"
#include "document/kactiondispatch.h"
#include "motion/klaserdevice.h"
#include "settings/setupsections.h"

#include <QDir>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(LaserDevice, SetupObjectSetsOnlyTheKeysItHolds)
{
    KLaserDevice* l = KLaserDevice::ins();
    l->setFreq(0);
    // A duty other than zero shows that a missing key leaves the value alone and does not reset
    // it.
    l->setDuty(12);
    l->setPower(0);
    QSignalSpy freq(l, &KLaserDevice::freqChanged), duty(l, &KLaserDevice::dutyChanged),
        power(l, &KLaserDevice::powerChanged);
    l->fromJson(QJsonObject{{"freq", 30}, {"power", 35}});
    EXPECT_EQ(l->freq(), 30.0);
    EXPECT_EQ(l->power(), 35.0);
    EXPECT_EQ(l->duty(), 12.0);
    EXPECT_EQ(freq.count(), 1);
    EXPECT_EQ(power.count(), 1);
    EXPECT_EQ(duty.count(), 0);
    l->fromJson(QJsonObject{{"freq", 30}, {"power", 35}});
    EXPECT_EQ(freq.count() + power.count(), 2);
    // Not a number: 0.
    l->fromJson(QJsonObject{{"duty", "high"}});
    EXPECT_EQ(l->duty(), 0.0);
    l->setFreq(0);
    l->setPower(0);
}

TEST(LaserDevice, SetupFileWritesAllThreeKeys)
{
    ov::test::TempAppDir dir;
    // The current directory belongs to the whole process, so it is kept here and set back at the
    // end. The target directory has to exist before setCurrent() can enter it.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir().mkpath(dir.dataDir()));
    ASSERT_TRUE(QDir::setCurrent(dir.dataDir()));
    installLaserDeviceSection();
    // Only duty is set here; frequency and power are expected to be zero already, so tests that
    // change them must put them back.
    KLaserDevice::ins()->setDuty(0);
    ASSERT_TRUE(KActionDispatch::ins()->saveSetup());
    const QJsonObject root = QJsonDocument::fromJson(dir.readFile("data/" + KActionDispatch::setupFileName())).object();
    EXPECT_EQ(root.value("laserDevice").toObject(), (QJsonObject{{"freq", 0.0}, {"duty", 0.0}, {"power", 0.0}}));

    // The 7 exists only in memory. Reading 0 afterwards proves that loadSetup() applied the zero
    // stored in the file and did not skip it.
    KLaserDevice::ins()->setPower(7);
    ASSERT_TRUE(KActionDispatch::ins()->loadSetup());
    EXPECT_EQ(KLaserDevice::ins()->power(), 0.0);
    ov::SetupSections::ins().clearLaserDevice();
    QDir::setCurrent(cwd);
}
