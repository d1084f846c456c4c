/*
 * Holds the one instance, built at the first ins() call.
 */
#include "drilling/kgalvodrillmode.h"

KGalvoDrillMode* KGalvoDrillMode::ins()
{
    static KGalvoDrillMode instance;
    return &instance;
}

KGalvoDrillMode::KGalvoDrillMode() = default;
