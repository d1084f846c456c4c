/*
 * Enters the four calibration singletons in the program's service table with their QML-style
 * context names, start steps, stop step and crash step. All access to the singletons sits in
 * lambdas or member pointers handed on, so this function itself touches none of them. The start
 * steps also feed the marking side, which reads the calibration through hooks and sources set
 * here, and the settings of KAutoGalvoCali are tied to a configuration section.
 */
#include "calibration/calibrationservices.h"

#include "base/servicetable.h"
#include "calibration/kautogalvocali.h"
#include "calibration/kgalvocali.h"
#include "calibration/kgalvocalidatamodel.h"
#include "calibration/kgalvocalilistdatamodel.h"
#include "marking/kmarkprocess.h"
#include "settings/configsections.h"

namespace ov {

void registerCalibrationServices(ServiceTable& table)
{
    table.add(Service::of<KGalvoCali>("KGalvoCali")
                  .context("galvoCali", 13)
                  .start(StartPhase::Services, 40, [] { KGalvoCali::ins()->init(); })
                  // What the marking runs read of the calibration.
                  .start(StartPhase::Prepare, 91,
                         [] {
                             // Each hook calls ins() when it is used, so a marking run sees the
                             // current range and Z settings, not those of the moment of
                             // registration.
                             KMarkRunHooks& hooks = KMarkProcess::runHooks();
                             hooks.galvoField = [] { return KGalvoCali::ins()->galvoCaliRange(); };
                             hooks.useZValue = [] { return KGalvoCali::ins()->bUseZValue(); };
                             hooks.zValueDelay = [] { return KGalvoCali::ins()->fZValueDelay(); };
                             // The calibration kinds read the two controllers' test values.
                             KMarkProcess::CaliSources sources;
                             // The controllers go in as plain pointers, which the marking side can
                             // keep because ins() returns long-lived singletons.
                             sources.galvoCali = KGalvoCali::ins();
                             sources.autoCali = KAutoGalvoCali::ins();
                             sources.zTestEntities = [] { return KGalvoCali::ins()->testEntities(); };
                             KMarkProcess::setCaliSources(sources);
                         })
                  .stop(StopPhase::Save, 60, [] { KGalvoCali::ins()->requestStop(); })
                  .crashMember<KGalvoCali, &KGalvoCali::requestStop>(CrashStep::GalvoCaliRequestStop));
    table.add(Service::of<KAutoGalvoCali>("KAutoGalvoCali").context("autoGalvoCali", 29).joins(50));
    table.add(Service::of<KGalvoCaliDataModel>("KGalvoCaliDataModel")
                  .context("galvoCaliModel", 30)
                  .start(StartPhase::Localised, 70, [] { KGalvoCaliDataModel::ins()->connectAutoGalvoCali(); }));
    table.add(Service::of<KGalvoCaliListDataModel>("KGalvoCaliListDataModel")
                  .context("listViewModel", 31)
                  .start(StartPhase::Localised, 71, [] { KGalvoCaliListDataModel::ins()->connectAutoGalvoCali(); }));
    // The section name is the key under which the settings are stored, so changing it would cut
    // existing files off from fromJson.
    ConfigSections::ins().addObject(
        QStringLiteral("AutoGalvoCaliParamer"), [](const QJsonObject& o) { KAutoGalvoCali::ins()->fromJson(o); },
        [] { return KAutoGalvoCali::ins()->toJson(); });

    // What the floors above plug into the calibration.
    table.addSeam(QStringLiteral("KGalvoCali::setCuttingFlags"), [] { return KGalvoCali::ins()->hasCuttingFlags(); });
    // The seam's predicate is false while the built-in no-vision port is in place.
    table.addSeam(QStringLiteral("KAutoGalvoCali::setVisionPort"), [] { return KAutoGalvoCali::hasVisionPort(); });
}

} // namespace ov
