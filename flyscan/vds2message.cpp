/*
 * Hands a message to the hook in one atomic slot or, while that slot is null, to the text logger,
 * where eMsgError becomes level 3 and other icons level 2.
 */
#include "flyscan/vds2message.h"

#include "flyscan/vds2log.h"

#include <atomic>

namespace NS_VEL_VDS2 {

namespace {

std::atomic<IMessageHook*>& hookSlot()
{
    static std::atomic<IMessageHook*> slot{nullptr};
    return slot;
}

} // namespace

void SetMessageHook(IMessageHook* hook) { hookSlot().store(hook); }

void ShowMessage(const char* caption, const char* text, int icon)
{
    if (IMessageHook* h = hookSlot().load()) {
        h->ShowMessage(caption, text, icon);
        return;
    }
    CTextLogger::instance().printLine(icon == eMsgError ? 3 : 2, "[%s]%s", caption, text);
}

} // namespace NS_VEL_VDS2
