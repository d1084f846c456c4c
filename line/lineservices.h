#pragma once
// This folder's entries in the service table.

namespace ov {
class ServiceTable;
void registerLineServices(ServiceTable& table);
// The capture procedures and moves behind the drilling, marking, locator and mark-offset ports.
void installCapturePorts();
} // namespace ov
