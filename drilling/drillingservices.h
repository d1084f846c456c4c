#pragma once
// This folder's entries in the service table.

namespace ov {
class ServiceTable;
void registerDrillingServices(ServiceTable& table);
} // namespace ov
