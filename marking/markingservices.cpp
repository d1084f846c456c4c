#include "marking/markingservices.h"

#include "base/servicetable.h"
#include "marking/kcursedatamodel.h"
#include "marking/kcursemanager.h"
#include "marking/kcursethumview.h"
#include "marking/kcurseview.h"
#include "marking/kcutter.h"
#include "marking/kmarkaction.h"
#include "marking/kmarkscan.h"
#include "marking/kmarksplitblock.h"
#include "motion/kjogmotion.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kworkparamsettings.h"

namespace ov {

namespace {
// The card table's zero-point button docks the drawing through the marking controller.
class MarkDock final : public ZeroDockPort {
public:
    void setAbsoluteDocked(const QPointF& p) override { KMarkAction::ins()->setAbsoluteDocked(p); }
};
// Homing and the jog controller's drawing moves reach the interface through the controller.
class MarkJog final : public JogMarkPort {
public:
    void openQML() override { emit KMarkAction::ins()->openQML(); }
    void closeQML() override { emit KMarkAction::ins()->closeQML(); }
    void updateList() override { emit KMarkAction::ins()->updateList(); }
    void saveSetup() override { KMarkAction::ins()->saveSetup(); }
};
} // namespace

void registerMarkingServices(ServiceTable& table)
{
    table.add(Service::of<KCutter>("KCutter")
                  .context("cutter", 4)
                  .start(StartPhase::Services, 30, [] { KCutter::ins()->init(); })
                  // Running work stops before its motors are killed, so it sends nothing after the kill.
                  .stop(StopPhase::Halt, 10, "KCutter::requestStop", [] { KCutter::ins()->requestStop(); })
                  .stop(StopPhase::Save, 70, [] { KCutter::ins()->deInit(); })
                  .crashMember<KCutter, &KCutter::deInit>(CrashStep::CutterDeInit));
    table.add(Service::of<KMarkAction>("KMarkAction")
                  .context("markAction", 12)
                  .start(StartPhase::Services, 22,
                         [] {
                             static MarkDock dock;
                             UserCardControlManager::ins()->setDockPort(&dock);
                             static MarkJog jog;
                             KJOGMotion::setMarkPort(&jog);
                         })
                  .start(StartPhase::WindowLoaded, 20, [] { KMarkAction::ins()->CoorDefinition(); }));
    table.add(Service::of<KCurseManager>("KCurseManager")
                  .context("curseManager", 19)
                  .start(StartPhase::Services, 70, [] { KCurseManager::ins()->init(); })
                  .stop(StopPhase::Save, 150, [] { KCurseManager::ins()->deInit(); }));
    table.add(Service::of<KCurseDataModel>("KCurseDataModel")
                  .context("curseModel", 20)
                  .start(StartPhase::Services, 71, [] { KCurseDataModel::ins()->init(); })
                  .stop(StopPhase::Save, 151, [] { KCurseDataModel::ins()->deInit(); }));
    table.add(Service::of<KCurseView>("KCurseView").context("curseView", 21).start(StartPhase::Services, 72, [] {
        KCurseView::ins()->init();
    }));
    table.add(
        Service::of<KCurseThumView>("KCurseThumView").context("curseSmallView", 22).start(StartPhase::Services, 73, [] {
            KCurseThumView::ins()->init();
        }));
    table.add(Service::of<KMarkSplitBlock>("KMarkSplitBlock").context("splitBlock", 24));
    KMarkSplitBlock::registerSection();
    table.add(Service::of<KMarkScan>("KMarkScan").context("scan", 32));
}

} // namespace ov
