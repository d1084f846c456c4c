#pragma once
// This folder's entries in the service table.

namespace ov {
class ServiceTable;
void registerMarkingServices(ServiceTable& table);
} // namespace ov
