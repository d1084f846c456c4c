#pragma once
// This folder's entries in the service table.

namespace ov {
class ServiceTable;
void registerSettingsServices(ServiceTable& table);
} // namespace ov
