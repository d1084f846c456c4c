/*
 * Enters the settings singletons in the service table, each with a context name and, where needed,
 * steps to run at start-up or shutdown. It then adds one named check for each hook that higher
 * layers install, so the table can ask whether it is in place. The steps and checks are lambdas
 * that call ins() when they are run, not while the table is being filled.
 */
#include "settings/settingsservices.h"

#include "base/servicetable.h"
#include "settings/configsections.h"
#include "settings/extendedparameter.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarkdocument.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kprocessparameter.h"
#include "settings/kusersetting.h"
#include "settings/kworkparamsettings.h"
#include "settings/setupsections.h"
#include "settings/systemparameter.h"

namespace ov {

void registerSettingsServices(ServiceTable& table)
{
    table.add(
        Service::of<KUserSetting>("KUserSetting")
            .context("userSetting", 5)
            // Every run starts with the display switches off, whatever the setup file held.
            .start(StartPhase::Localised, 90, "displaySwitches", [] { KUserSetting::ins()->setSortByLayer(false); }));
    // This entry and the next three have no start or stop step here. The stored values of the
    // first two arrive through SetupSections::read() instead.
    table.add(Service::of<KDeviceConfig>("KDeviceConfig").context("deviceConfig", 6));
    table.add(Service::of<KProcessParameter>("KProcessParameter").context("processParameter", 7));
    table.add(Service::of<KMarkParameter>("KMarkParameter").context("markParameter", 11));
    table.add(Service::of<KMarkSetting>("KMarkSetting").context("markSetting", 14));
    // The main configuration: read behind the splash, saved at shutdown.
    table.add(Service::of<KMarkDocument>("KMarkDocument")
                  .context("markDocument", 15)
                  .start(StartPhase::Services, 60, "KMarkDocument::init", [] { KMarkDocument::ins()->init(); })
                  .stop(StopPhase::Save, 50, "KMarkDocument::deInit", [] { KMarkDocument::ins()->deInit(); }));
    // The start step replaces the declared "Default" font entry with the two real font kinds.
    table.add(Service::of<KWorkParamSettings>("KWorkParamSettings")
                  .context("workParamSettings", 17)
                  .start(StartPhase::Prepare, 10, "KWorkParamSettings::initFontTypeList",
                         [] { KWorkParamSettings::ins()->initFontTypeList(); })
                  // Its information box is a widget: gone before the application object.
                  .stop(StopPhase::Release, 30, [] { KWorkParamSettings::ins()->releaseInformation(); }));
    // The version query goes through the card command hook, so the hook has to be installed before
    // this step runs. Otherwise both version texts are a single space and the firmware date
    // becomes 0.
    table.add(Service::of<SystemParameter>("SystemParameter")
                  .context("systemParameter", 28)
                  .start(StartPhase::WindowLoaded, 80, "SystemParameter::getVersion2",
                         [] { SystemParameter::ins()->getVersion2(); }));
    table.add(Service::of<ExtendedParameter>("ExtendedParameter").context("extendedParameter", 42));

    // What the floors above plug into the settings.
    table.addSeam(QStringLiteral("ConfigSections::setInitHook"), [] { return ConfigSections::ins().hasInitHook(); });
    // The name passed to addSeam() is plain text that the compiler does not check, so renaming a
    // setter means changing its string too.
    table.addSeam(QStringLiteral("ExtendedParameter::setTemplateNameSource"),
                  [] { return ExtendedParameter::ins()->hasTemplateNameSource(); });
    // Counts as installed when both the read and the write function are set.
    table.addSeam(QStringLiteral("SetupSections::setLaserDevice"),
                  [] { return SetupSections::ins().hasLaserDevice(); });
    // Without this port the three platform moves return false and log a warning.
    table.addSeam(QStringLiteral("KWorkParamSettings::setMotionPort"),
                  [] { return KWorkParamSettings::ins()->hasMotionPort(); });
    table.addSeam(QStringLiteral("SystemParameter::setCardCommandHook"),
                  [] { return SystemParameter::ins()->hasCardCommandHook(); });
}

} // namespace ov
