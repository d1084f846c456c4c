// The program's own service table, as the folders fill it.
#include "app/appservices.h"
#include "base/servicetable.h"

#include <QThread>

#include <gtest/gtest.h>

TEST(Services, ContextPropertiesComeInTheirFixedOrder)
{
    // Both tests call this themselves, so neither depends on the other having run first in the
    // same process.
    ov::registerServices();
    // The order is part of the check: the lists are compared element by element, so a swapped,
    // added or missing name fails. The spellings are the very ones QML looks up, "autoRecongMakr"
    // included.
    const QStringList expected = {
        "logRecord",         "drawingView",       "actionDispatch",   "cutter",
        "userSetting",       "deviceConfig",      "processParameter", "visionView",
        "contourView",       "editingView",       "markParameter",    "markAction",
        "galvoCali",         "markSetting",       "markDocument",     "jogMotion",
        "workParamSettings", "styleWindow",       "curseManager",     "curseModel",
        "curseView",         "curseSmallView",    "fontOperation",    "splitBlock",
        "cameraOperat",      "markLocatorModel",  "markLocator",      "systemParameter",
        "autoGalvoCali",     "galvoCaliModel",    "listViewModel",    "scan",
        "sqliteList",        "adminLogin",        "ioListen",         "ioSignal",
        "fly2DCutPara",      "fly2DCutter",       "plcTcpSocket",     "userMccManager",
        "userCardManager",   "extendedParameter", "PLCSocket",        "PlcThread",
        "PlcThread1",        "PlcThread2",        "PlcThread3",       "PlcThread4",
        "PlcPoll",           "codeRead",          "autoRecongMakr",   "seekTarget",
        "visionProxy",       "cutThreadCtrl",     "MESSystem",        "galvoDrillParams",
        "galvoDrillMode",    "fly2DPreview",      "motionManager",
    };
    QStringList names;
    QStringList threads;
    // One pass gathers the names and the thread classes. An object that is a QThread is noted by
    // its class name, because joinOrder() lists class names and not property names.
    for (const auto& [name, object] : ov::ServiceTable::ins().contextProperties()) {
        names << name;
        if (qobject_cast<QThread*>(object))
            threads << QString::fromLatin1(object->metaObject()->className());
    }
    EXPECT_EQ(names, expected);

    // No worker thread is forgotten at shutdown.
    const QStringList joined = ov::ServiceTable::ins().joinOrder();
    for (const QString& t : threads)
        EXPECT_TRUE(joined.contains(t)) << t.toStdString();
    // KLogThread has no context property, so the loop above cannot meet it and it is looked for by
    // name.
    EXPECT_TRUE(joined.contains(QStringLiteral("KLogThread")));
}

TEST(Services, EachCrashSlotIsFilledByItsService)
{
    ov::registerServices();
    // Slots are compared in order too, so this list has to change whenever a slot moves or another
    // service fills it.
    EXPECT_EQ(ov::ServiceTable::ins().crashSlots(),
              (QStringList{"KCutter", "KGalvoCali", "CuttingThreadContorls", "UserMccControlManager", "KActionDispatch",
                           "KDrawingDocument", "KLogRecord"}));
}
