#include "marking/kmarksplitblock.h"

KMarkSplitBlock* KMarkSplitBlock::ins()
{
    static KMarkSplitBlock instance;
    return &instance;
}

KMarkSplitBlock::KMarkSplitBlock() = default;
