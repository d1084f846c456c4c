/*
 * Keeps one replaceable function that answers where the laser head is.
 */
#include "document/klaserhead.h"

namespace ov {

namespace {

LaserHeadProvider& provider()
{
    static LaserHeadProvider p;
    return p;
}

} // namespace

void setLaserHeadProvider(LaserHeadProvider p) { provider() = std::move(p); }
bool hasLaserHeadProvider() { return bool(provider()); }

bool laserHeadPosition(QPointF* position)
{
    const LaserHeadProvider& p = provider();
    // Calling an empty std::function throws, so p is tested first.
    return p && p(position);
}

} // namespace ov
