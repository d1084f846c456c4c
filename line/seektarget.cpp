#include "line/seektarget.h"

SeekTarget* SeekTarget::ins()
{
    static SeekTarget instance;
    return &instance;
}

SeekTarget::SeekTarget() = default;
