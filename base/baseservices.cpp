/*
 * Enters the log thread and the prompt service in the service table, each with its stop step: the
 * thread gets its stop flag and then quit() in the Save phase, the prompts are blocked in the
 * Release phase.
 */
#include "base/baseservices.h"

#include "base/klogthread.h"
#include "base/kpromptservice.h"
#include "base/servicetable.h"

namespace ov {

void registerBaseServices(ServiceTable& table)
{
    table.add(Service::of<KLogThread>("KLogThread")
                  .stop(StopPhase::Save, 110, "KLogThread::stop",
                        [] {
                            KLogThread::ins()->setStopFlag(true);
                            KLogThread::ins()->quit();
                        })
                  .joins(20));
    // No more boxes once the interface is gone.
    table.add(Service::of<KPromptService>("KPromptService").stop(StopPhase::Release, 40, [] {
        KPromptService::ins()->setGuiEnded(true);
    }));
}

} // namespace ov
