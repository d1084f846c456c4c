#include "base/kmessagesink.h"

KMessageSink* KMessageSink::ins()
{
    static KMessageSink* sink = new KMessageSink; // lives to the end of the process
    return sink;
}
