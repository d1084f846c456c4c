#pragma once
// This folder's entries in the service table.

namespace ov {
class ServiceTable;
void registerLineServices(ServiceTable& table);
// The capture procedures behind the drilling, marking and locator ports.
void installCapturePorts();
} // namespace ov
