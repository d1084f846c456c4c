#pragma once
// This folder's entries in the service table.

namespace ov {
class ServiceTable;
void registerDrillingServices(ServiceTable& table);
// The marking runs' and the run control's way to the flights: stop, start, state, segments.
void installFlyRunHooks();
} // namespace ov
