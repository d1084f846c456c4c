#include "app/appservices.h"

#include "app/adminlogin.h"
#include "app/kfontoperation.h"
#include "app/klogrecord.h"
#include "app/kstylewindow.h"
#include "app/sqlitelist.h"
#include "base/baseservices.h"
#include "base/servicetable.h"
#include "calibration/calibrationservices.h"
#include "calibration/kgalvocali.h"
#include "document/documentservices.h"
#include "drilling/drillingservices.h"
#include "drilling/kfly2dcutter.h"
#include "line/lineservices.h"
#include "marking/kcursedatamodel.h"
#include "marking/kmarksplitblock.h"
#include "marking/markingservices.h"
#include "motion/motionservices.h"
#include "settings/settingsservices.h"
#include "vision/visionservices.h"

#include <mutex>

namespace ov {

void registerAppServices(ServiceTable& table)
{
    table.add(Service::of<KLogRecord>("KLogRecord")
                  .context("logRecord", 1)
                  .start(StartPhase::Localised, 30, "KLogRecord::open", [] { KLogRecord::ins()->open(); })
                  .stop(StopPhase::Save, 100, "defaultMessageHandler", [] { KLogRecord::restoreDefaultHandler(); })
                  .stop(StopPhase::Save, 120, "KLogRecord::close", [] { KLogRecord::ins()->close(); })
                  // Database connections go before the application object.
                  .stop(StopPhase::Release, 10, [] { KLogRecord::ins()->release(); })
                  // The log record keeps its own atomic pointer, so its close may be armed from
                  // the start, before the object exists.
                  .crashAnyTime(CrashStep::LogRecordClose, [](void*) {
                      if (KLogRecord* r = KLogRecord::existing())
                          r->close();
                  }));
    // The flying cut's records carry the galvo calibration's scale; calibration sits above drilling.
    KFly2DCutter::setCalibrationScaleSource([] { return KGalvoCali::ins()->cali2ScaleX(); });
    table.add(Service::of<KStyleWindow>("KStyleWindow").context("styleWindow", 18));
    // The program's own fonts are registered before the first text is built or listed; the
    // messages reach the log.
    table.add(
        Service::of<KFontOperation>("KFontOperation").context("fontOperation", 23).start(StartPhase::Localised, 45, [] {
            KFontOperation::ins()->getFontFileByFindExePath();
        }));
    table.add(Service::of<SQLiteList>("SQLiteList")
                  .context("sqliteList", 33)
                  .start(StartPhase::Localised, 20, "SQLiteList::open", [] { SQLiteList::ins()->open(); })
                  .stop(StopPhase::Release, 20, [] { SQLiteList::ins()->release(); }));
    // Emits the login, on which the main window's login window opens.
    table.add(Service::of<AdminLogin>("AdminLogin")
                  .context("adminLogin", 34)
                  .start(StartPhase::WindowLoaded, 70, "AdminLogin::loginInit", [] { AdminLogin::ins()->loginInit(); })
                  // The curve editor's operations are the administrator's, as its controls are.
                  .start(StartPhase::Prepare, 90, [] {
                      KCurseDataModel::ins()->setEditGate([] {
                          const QList<bool> users = AdminLogin::ins()->users();
                          return !users.isEmpty() && users.first();
                      });
                      // So are the cut into scan-field blocks and its take-back.
                      KMarkSplitBlock::ins()->setEditGate([] {
                          const QList<bool> users = AdminLogin::ins()->users();
                          return !users.isEmpty() && users.first();
                      });
                  }));
}

void registerServices()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ServiceTable& t = ServiceTable::ins();
        registerBaseServices(t);
        registerSettingsServices(t);
        registerDocumentServices(t);
        registerMotionServices(t);
        registerMarkingServices(t);
        registerDrillingServices(t);
        registerCalibrationServices(t);
        registerVisionServices(t);
        registerLineServices(t);
        registerAppServices(t);
    });
}

} // namespace ov
