#pragma once
// The port table: COM port n of the settings is a device path, "/dev/ttyS{n-1}" unless the
// table names another one for it.

#include <QString>

namespace ov {

// The device of a port text "COM<n>"; empty for any other text.
QString comPortDevice(const QString& portText);
// Names the device of COM port n; an empty path restores the default.
void setComPortDevice(int n, const QString& path);

} // namespace ov
