/*
 * Connects the drilling singletons to the rest of the program by handing out callbacks instead of
 * letting other folders call in directly. The registration fills the service table with start,
 * stop and crash steps, and sets the drilling bodies, the configuration sections and the input
 * probes. The hooks that give marking runs access to the flights are filled by a separate
 * function, which one of those start steps calls. Parameter access by field name goes through a
 * small port object that forwards to the parameter exchange and holds no data itself.
 */
#include "drilling/drillingservices.h"

#include "base/ovclock.h"
#include "base/servicetable.h"
#include "drilling/cflyscan2dmgr.h"
#include "drilling/cuttingthreadcontorls.h"
#include "drilling/drillmachine.h"
#include "drilling/drilloneentthread.h"
#include "drilling/fly2dcutpara.h"
#include "drilling/fly2dpreview.h"
#include "drilling/kfly2dcutter.h"
#include "drilling/kgalvodrillmode.h"
#include "drilling/kgalvodrillparameterexchange.h"
#include "marking/kcutter.h"
#include "marking/kmarkaction.h"
#include "marking/kmarkprocess.h"
#include "motion/iolisten.h"
#include "settings/configsections.h"

namespace {

// The document's side file keeps the drilling table's working copy: the fields by the names of
// their getters, "penOn" the layer's flag.
class DrillParams final : public DrillParamsPort {
public:
    void loadParams() override { KGalvoDrillParameterExchange::ins()->loadParams(); }
    // The accessor list expands into one name comparison per field, tried in turn until one
    // matches. A name that matches none gives an invalid QVariant, so a caller can tell an unknown
    // field from a stored zero.
    QVariant field(int layer, int head, const QString& name) const override
    {
        const KGalvoDrillParameterExchange* x = KGalvoDrillParameterExchange::ins();
        if (name == QLatin1String("penOn"))
            return x->penOn(layer, head);
// The key is the getter's own name turned into a string, so renaming a getter in the accessor list
// also changes the name under which that field is looked up.
#define OV_DRILL_FIELD_GET(T, get, set, member)                                                                        \
    if (name == QLatin1String(#get))                                                                                   \
        return QVariant::fromValue<T>(x->get(layer, head));
        OV_GALVO_DRILL_ACCESSORS(OV_DRILL_FIELD_GET)
#undef OV_DRILL_FIELD_GET
        return QVariant();
    }
    // Mirrors field(): the same list drives both directions, so an accessor added there becomes
    // readable and writable together. An unknown name is ignored without a message.
    void setField(int layer, int head, const QString& name, const QVariant& value) override
    {
        KGalvoDrillParameterExchange* x = KGalvoDrillParameterExchange::ins();
        if (name == QLatin1String("penOn")) {
            x->setPenOn(layer, head, value.toBool());
            return;
        }
// The comparison uses the getter's name here too, not the setter's, so that what field() reads can
// be written back under the same key. A value that cannot be converted to T arrives as a default
// T.
#define OV_DRILL_FIELD_SET(T, get, set, member)                                                                        \
    if (name == QLatin1String(#get)) {                                                                                 \
        x->set(layer, head, value.value<T>());                                                                         \
        return;                                                                                                        \
    }
        OV_GALVO_DRILL_ACCESSORS(OV_DRILL_FIELD_SET)
#undef OV_DRILL_FIELD_SET
    }
    void saveParam() override { KGalvoDrillParameterExchange::ins()->saveParam(); }
    void notifyChanged() override { emit KGalvoDrillParameterExchange::ins()->galvoDrillParamsChanged(); }
};

} // namespace

namespace ov {

void installFlyRunHooks()
{
    // The hooks object is held by reference, so these assignments change the one the marking
    // process uses.
    KMarkRunHooks& hooks = KMarkProcess::runHooks();
    hooks.stopFlyScans = [] {
        for (int i = 0; i < KFly2DCutter::kFlyLayers; ++i) {
            CFlyScan2DMgr* d = KFly2DCutter::ins()->manager(i);
            // Idle or absent managers are passed over, so the 100 ms pause is spent just on those
            // that were flying: two running flights cost about 200 ms.
            if (d && d->isRunning()) {
                d->Stop(NS_VEL_VDS2::eStopNow);
                ov::sleepMs(100);
            }
        }
    };
    hooks.flyCut = [](int index) { KFly2DCutter::ins()->fly2dCut(index); };
    hooks.flyRunning = [](int index) {
        const CFlyScan2DMgr* d = KFly2DCutter::ins()->manager(index);
        // A missing manager counts as not running.
        return d && d->isRunning();
    };
    hooks.flySegments = [] {
        // The segments are copied into the marking side's own type, so the caller keeps a list
        // that later changes to the cutter's list do not touch.
        QList<KFlySegment> out;
        for (const auto& s : KFly2DCutter::ins()->segmentList())
            out << KFlySegment{int(s.nKind), s.fX, s.fY, s.fTime};
        return out;
    };
    // Layer L flies on driver L - 1, as the flying drilling does.
    hooks.takeFlySegments = [](int layer) {
        KFly2DCutter* f = KFly2DCutter::ins();
        // A refused claim returns before anything is changed, leaving the segment list and the
        // current manager as they were. Layer 3, for example, claims index 2 and then works with
        // manager 2.
        if (!f->claimLayer(layer - 1))
            return false;
        CFlyScan2DMgr* d = f->manager(layer - 1);
        // Without a manager the list is replaced by an empty one, so no segments of an earlier
        // flight remain.
        f->setSegmentList(d ? d->getAllSegmentInfo() : std::vector<NS_VEL_VDS2::CVelFlyScan2D::SegmentInfo>());
        f->setNCurManager(layer - 1);
        return true;
    };
}

// The start, stop and crash lambdas are handed to the table, while the drilling bodies,
// configuration sections and input callbacks below are set during this call itself.
void registerDrillingServices(ServiceTable& table)
{
    table.add(Service::of<Fly2DCutPara>("Fly2DCutPara")
                  .context("fly2DCutPara", 37)
                  // The library's boxes and waits go through the program's prompts and clock.
                  .start(StartPhase::Services, 57, [] { installFlyScanHooks(); })
                  .joins(60));
    table.add(Service::of<KFly2DCutter>("KFly2DCutter")
                  .context("fly2DCutter", 38)
                  .start(StartPhase::Localised, 80, [] { KFly2DCutter::ins()->initFlyScanMgrs(); })
                  // The marking runs and the run control stop and start flights through it.
                  .start(StartPhase::Prepare, 94, [] { installFlyRunHooks(); })
                  .joins(70));
    // An orderly halt and a crash take different ways out: stopForShutdown() for the first,
    // stopNow() for the second. The crash step receives a bare pointer, so its cast must name the
    // same class as the entry.
    table.add(Service::of<CuttingThreadContorls>("CuttingThreadContorls")
                  .context("cutThreadCtrl", 54)
                  .stop(StopPhase::Halt, 20, [] { CuttingThreadContorls::ins()->stopForShutdown(); })
                  .joins(80)
                  .crash(CrashStep::DrillStop, [](void* o) { static_cast<CuttingThreadContorls*>(o)->stopNow(); }));
    table.add(Service::of<KGalvoDrillParameterExchange>("KGalvoDrillParameterExchange")
                  .context("galvoDrillParams", 56)
                  // The document's side file and the file menu's open reach the drilling table.
                  .start(StartPhase::Services, 23, [] {
                      // The port is static because its address is handed on and has to stay valid
                      // after this lambda returns.
                      static DrillParams params;
                      KMarkAction::ins()->setDrillParamsPort(&params);
                  }));
    table.add(Service::of<KGalvoDrillMode>("KGalvoDrillMode").context("galvoDrillMode", 57));
    DrillBodies::installGalvoBodies();
    table.add(Service::of<Fly2DPreview>("Fly2DPreview").context("fly2DPreview", 58));
    // Drilling kind 2 flies the layers the flying-cut planning prepared.
    DrillBodies::update([](DrillBodies& b) {
        // Just the flying entry is assigned here. Platform, head and stop flag come from the
        // worker, so the body needs nothing but the entity from its caller.
        b.flying = [](DrillOneEntThread& worker, const KEntityHandle& entity) {
            worker.drillOneEntFly(entity, worker.platform(), worker.head(), worker.stopFlag());
        };
    });

    ConfigSections::ins().addObject(
        QStringLiteral("fly2DCutPara"), [](const QJsonObject& o) { Fly2DCutPara::ins()->fromJson(o); },
        [] { return Fly2DCutPara::ins()->toJson(); });
    // The signal tower lights green while a drilling job runs.
    IOListen::setDrillingProbe([] { return CuttingThreadContorls::ins()->isRunning(); });
    // A stop-processing input does what the Stop button does.
    IOListen::setJobStop([] { return CuttingThreadContorls::ins()->isRunning() || KCutter::ins()->isRunning(); },
                         [] {
                             // The flag is raised whether or not a drilling job runs, while the
                             // cutter is stopped just when it is running. One input can therefore
                             // end both kinds of job.
                             CuttingThreadContorls::ins()->setStopFlag(true);
                             if (KCutter::ins()->isRunning())
                                 KCutter::ins()->stop();
                         });
    // The mode is stored as a plain integer, and both lambdas ask the singleton when called, so
    // the value written is the current one.
    ConfigSections::ins().addInt(
        QStringLiteral("galvoDrillMode"), [](int m) { KGalvoDrillMode::ins()->setMode(m); },
        [] { return KGalvoDrillMode::ins()->mode(); });

    // What the floors above plug into the drilling.
    table.addSeam(QStringLiteral("KFly2DCutter::setCalibrationScaleSource"),
                  [] { return KFly2DCutter::hasCalibrationScaleSource(); });
    // The seam reports whether a machine was installed; until then DrillMachine::ins() answers
    // with its built-in instance.
    table.addSeam(QStringLiteral("DrillMachine::install"), [] { return DrillMachine::installed(); });
}

} // namespace ov
