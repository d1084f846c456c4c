/*
 * Enters the marking singletons in the service table and lists the connection points that other
 * code has to fill. Each service entry pairs a QML context name with start and stop steps, given
 * as a phase, a number and a lambda that fetches the singleton only when it runs. Two small
 * adapters pass docking and jog requests from the motion code to KMarkAction. The seam entries are
 * probes that tell whether a port, gate, sink or hook has been set.
 */
#include "marking/markingservices.h"

#include "base/servicetable.h"
#include "marking/kcalitheory.h"
#include "marking/kcursedatamodel.h"
#include "marking/kcursemanager.h"
#include "marking/kcursethumview.h"
#include "marking/kcurseview.h"
#include "marking/kcutter.h"
#include "marking/kmarkaction.h"
#include "marking/kmarkprocess.h"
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
    // The adapter holds no state; it looks the controller up on each call, so it can be built
    // before the controller is.
    void setAbsoluteDocked(const QPointF& p) override { KMarkAction::ins()->setAbsoluteDocked(p); }
};
// Homing and the jog controller's drawing moves reach the interface through the controller.
class MarkJog final : public JogMarkPort {
public:
    // These three raise the controller's own signals from outside it, so whatever is connected to
    // KMarkAction reacts as if the controller had asked. saveSetup below is a direct call instead.
    void openQML() override { emit KMarkAction::ins()->openQML(); }
    void closeQML() override { emit KMarkAction::ins()->closeQML(); }
    void updateList() override { emit KMarkAction::ins()->updateList(); }
    void saveSetup() override { KMarkAction::ins()->saveSetup(); }
};
} // namespace

void registerMarkingServices(ServiceTable& table)
{
    // deInit is bound twice, to the normal Save stop and to the crash step, so a change to it
    // affects both ways out. requestStop belongs to the earlier Halt step and only asks the work
    // to end.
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
                             // Both adapters are static because the receivers are given bare
                             // addresses, which must stay valid after this lambda returns.
                             static MarkDock dock;
                             UserCardControlManager::ins()->setDockPort(&dock);
                             static MarkJog jog;
                             KJOGMotion::setMarkPort(&jog);
                         })
                  .start(StartPhase::WindowLoaded, 20, [] { KMarkAction::ins()->CoorDefinition(); }));
    // The manager, the data model and the two views take start numbers 70 to 73, in the order they
    // are registered here. Only the manager and the model have a stop step, at 150 and 151.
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
    // Unlike the lambdas around it, this call runs at once, while the table is still being filled.
    KMarkSplitBlock::registerSection();
    table.add(Service::of<KMarkScan>("KMarkScan").context("scan", 32));

    // What the floors above plug into the marking controller and the runs.
    table.addSeam(QStringLiteral("KMarkAction::setLocatorPort"), [] { return KMarkAction::ins()->locatorPort(); });
    table.addSeam(QStringLiteral("KMarkAction::setDrillParamsPort"),
                  [] { return KMarkAction::ins()->drillParamsPort(); });
    table.addSeam(QStringLiteral("ov::setCaliTheorySink"), [] { return caliTheorySink() != nullptr; });
    table.addSeam(QStringLiteral("KCurseDataModel::setEditGate"), [] { return KCurseDataModel::ins()->hasEditGate(); });
    table.addSeam(QStringLiteral("KMarkSplitBlock::setEditGate"), [] { return KMarkSplitBlock::ins()->hasEditGate(); });
    table.addSeam(QStringLiteral("KMarkProcess::setSeekTarget"), [] { return KMarkProcess::hasSeekTarget(); });
    // The three sources count as one seam: with any of them unset, the whole seam reads as not
    // plugged in.
    table.addSeam(QStringLiteral("KMarkProcess::setCaliSources"), [] {
        const KMarkProcess::CaliSources s = KMarkProcess::caliSources();
        return s.galvoCali && s.autoCali && s.zTestEntities;
    });
    // Each entry of the run hooks is a seam of its own.
    const std::pair<const char*, std::function<bool(const KMarkRunHooks&)>> runHooks[] = {
        {"galvoField", [](const KMarkRunHooks& h) { return bool(h.galvoField); }},
        {"useZValue", [](const KMarkRunHooks& h) { return bool(h.useZValue); }},
        {"zValueDelay", [](const KMarkRunHooks& h) { return bool(h.zValueDelay); }},
        {"stopFlyScans", [](const KMarkRunHooks& h) { return bool(h.stopFlyScans); }},
        {"flyCut", [](const KMarkRunHooks& h) { return bool(h.flyCut); }},
        {"flyRunning", [](const KMarkRunHooks& h) { return bool(h.flyRunning); }},
        {"flySegments", [](const KMarkRunHooks& h) { return bool(h.flySegments); }},
        {"takeFlySegments", [](const KMarkRunHooks& h) { return bool(h.takeFlySegments); }},
        {"recognize", [](const KMarkRunHooks& h) { return bool(h.recognize); }},
        {"plcWords", [](const KMarkRunHooks& h) { return bool(h.plcWords); }},
        {"preparePlc", [](const KMarkRunHooks& h) { return bool(h.preparePlc); }},
    };
    // The name is joined to the prefix, giving for example KMarkRunHooks::flyCut. The probe takes
    // its own copy of held, since the array ends with this function, and it reads the run hooks
    // afresh at each call, so hooks set later are seen.
    for (const auto& [name, held] : runHooks)
        table.addSeam(QStringLiteral("KMarkRunHooks::") + QLatin1String(name),
                      [held = held] { return held(KMarkProcess::runHooks()); });
}

} // namespace ov
