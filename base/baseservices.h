#pragma once
// This folder's entries in the service table.

namespace ov {
class ServiceTable;
void registerBaseServices(ServiceTable& table);
} // namespace ov
