#pragma once
// This folder's entries in the service table, and the filling of the whole table.

namespace ov {
class ServiceTable;
void registerAppServices(ServiceTable& table);

// Enters every folder's services, once per process; later calls do nothing. A new folder
// with services adds its registration here.
void registerServices();
} // namespace ov
