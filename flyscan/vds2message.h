#pragma once
// The library's message boxes go through a hook that the host sets; without one they are
// written to the library log and the library goes on at once.

#include "flyscan/vds2api.h"

namespace NS_VEL_VDS2 {

enum EMsgIcon { eMsgInformation = 0, eMsgWarning = 1, eMsgError = 2 };

class IMessageHook {
public:
    virtual ~IMessageHook() = default;
    virtual void ShowMessage(const char* caption, const char* text, int icon) = 0;
};

// A null hook restores the default. The hook must outlive every call into the library.
VDS2_API void SetMessageHook(IMessageHook* hook);

void ShowMessage(const char* caption, const char* text, int icon = eMsgWarning);

} // namespace NS_VEL_VDS2
