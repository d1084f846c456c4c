#pragma once
// This folder's entries in the service table.

namespace ov {
class ServiceTable;
void registerDocumentServices(ServiceTable& table);
} // namespace ov
