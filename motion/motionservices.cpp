#include "motion/motionservices.h"

#include "base/servicetable.h"
#include "motion/axiswait.h"
#include "motion/cardfanout.h"
#include "motion/cardlinkbinding.h"
#include "motion/iolisten.h"
#include "motion/iosignal.h"
#include "motion/kjogmotion.h"
#include "motion/klaserdevice.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotionstate.h"
#include "motion/laserheadport.h"
#include "motion/machineport.h"
#include "motion/motorcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "motion/usermcccontrolmanager.h"
#include "motion/workmotionport.h"
#include "settings/configsections.h"

namespace ov {

void registerMotionServices(ServiceTable& table)
{
    table.add(
        Service::of<KJOGMotion>("KJOGMotion")
            .context("jogMotion", 16)
            // Its construction sends the dual-drive set-up to the first card: after the cards.
            .start(StartPhase::Services, 23, [] { KJOGMotion::ins(); })
            // A homing run ends within one poll.
            .stop(StopPhase::Halt, 20, [] { KJOGMotion::ins()->stopAllAxis(true); })
            // The work range and the machine set-up that needs the cards and the loaded settings.
            .start(StartPhase::WindowLoaded, 10, [] { KJOGMotion::ins()->setWorkRange(); })
            .start(StartPhase::WindowLoaded, 30, [] { KJOGMotion::ins()->applyCoordinateSubdivideParaToBoardCard(); })
            .start(StartPhase::WindowLoaded, 40, [] { KJOGMotion::ins()->applyOperaterSpeedToBoardCard(); })
            .stop(StopPhase::Save, 20, [] { KJOGMotion::ins()->applyLimitParaToBoardCard(); })
            .stop(StopPhase::Save, 21, [] { KJOGMotion::ins()->applyGoHomeParaToBoardCard(); })
            .joins(30));
    // The move waits asked for on the GUI thread end with the stop, before the cards close.
    table.add(Service::of<AxisWaiter>("AxisWaiter")
                  .stop(StopPhase::Halt, 21, [] { AxisWaiter::ins()->requestStop(); })
                  .joins(31));
    table.add(Service::of<IOListen>("IOListen")
                  .context("ioListen", 35)
                  .start(StartPhase::WindowLoaded, 60, "IOListen::start",
                         [] { IOListen::ins()->start(QThread::InheritPriority); })
                  .stop(StopPhase::Save, 10, "IOListen::stop",
                        [] {
                            IOListen::ins()->requestStop();
                            IOListen::ins()->quit();
                            IOListen::ins()->stopOutput(2000);
                        })
                  .joins(10));
    ConfigSections::ins().addObject(
        QStringLiteral("ioListen"), [](const QJsonObject& o) { IOListen::ins()->fromJson(o); },
        [] { return IOListen::ins()->toJson(); });
    table.add(Service::of<IOSignal>("IOSignal").context("ioSignal", 36));
    table.add(Service::of<UserMccControlManager>("UserMccControlManager")
                  .context("userMccManager", 40)
                  .start(StartPhase::Services, 10, [] { UserMccControlManager::ins()->init(); })
                  .crashMember<UserMccControlManager, &UserMccControlManager::deinit>(CrashStep::MccDeinit));
    table.add(Service::of<UserCardControlManager>("UserCardControlManager")
                  .context("userCardManager", 41)
                  .start(StartPhase::Services, 20, [] { UserCardControlManager::ins()->initCards(); })
                  .start(StartPhase::WindowLoaded, 15, [] { UserCardControlManager::ins()->reportUnconnectedCards(); })
                  // The cards bind before the language is loaded: a failure is told once it is.
                  .start(StartPhase::Prepare, 11, holdCardLinkNotice)
                  .start(StartPhase::Localised, 0, releaseCardLinkNotice)
                  // The work settings' platform moves go to the card table.
                  .start(StartPhase::Services, 21, [] { installWorkMotionPort(); })
                  // The edit hub docks the drawing under the laser head.
                  .start(StartPhase::Services, 22, [] { installLaserHeadPort(); })
                  // Motors 1 to 4 of cards 1 and 2 killed, each card on its own: a silent card
                  // does not hold the other's kills. Replies are not awaited. A card that has
                  // not taken its kills within one receive time-out is given up: the rest of
                  // the shutdown sends it nothing, instead of waiting out the link's repairs.
                  .stop(StopPhase::SafeState, 10, "killMotors",
                        [] {
                            const QList<MccHandle> channels = UserCardControlManager::ins()->channels();
                            QList<MccHandle> open;
                            for (int i = 0; i < channels.size() && i < 2; ++i)
                                if (channels.at(i) && channels.at(i)->isOpen())
                                    open << channels.at(i);
                            toEachCardOrGiveUp(open, [](const MccHandle& c) {
                                for (int motor = 1; motor <= 4 && c->isOpen(); ++motor)
                                    c->sendCardCommand(MotorCommand::kill(motor));
                            });
                        })
                  .stop(StopPhase::Save, 30, [] { UserCardControlManager::ins()->shutdown(); }));
    // The card table's axis-state poll: shutdown asks it to stop and waits at most 5000 ms, so
    // it is joined here before the table and its channels go. It touches only them: an exit
    // that keeps the object tree does not wait for it.
    table.add(Service::of<KMotionState>("KMotionState").joins(15, true));
    // The setup file's "laserDevice" section belongs to the laser source from the first load on.
    table.add(
        Service::of<KLaserDevice>("KLaserDevice").start(StartPhase::Prepare, 10, [] { installLaserDeviceSection(); }));
    // Used by the QML of the command line, the jog and range dialogs.
    table.add(Service::of<KMotionManager>("KMotionManager")
                  .context("motionManager", 59)
                  // The edit hub's soft limits go to card 1 through it.
                  .start(StartPhase::Services, 22, [] { installMachinePort(); })
                  .joins(40));

    // What the floors above plug into the card side.
    table.addSeam(QStringLiteral("IOListen::setDrillingProbe"), [] { return IOListen::hasDrillingProbe(); });
    table.addSeam(QStringLiteral("IOListen::setJobStop"), [] { return IOListen::hasJobStop(); });
    table.addSeam(QStringLiteral("UserCardControlManager::setDockPort"),
                  [] { return UserCardControlManager::ins()->hasDockPort(); });
    table.addSeam(QStringLiteral("KJOGMotion::setMarkPort"), [] { return KJOGMotion::markPort() != nullptr; });
}

} // namespace ov
