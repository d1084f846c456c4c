/*
 * Holds the single batcher instance and counts the first galvo buffer as empty when channel 0 has
 * no card.
 */
#include "marking/kmarkscan.h"

#include "motion/usercardcontrolmanager.h"

KMarkScan* KMarkScan::ins()
{
    static KMarkScan instance;
    return &instance;
}

KMarkScan::KMarkScan() = default;

bool KMarkScan::isGalvoBufferEmpty()
{
    const MccHandle card = UserCardControlManager::ins()->channel(0);
    return !card || card->getGalvoBufferCount1() == 0;
}
