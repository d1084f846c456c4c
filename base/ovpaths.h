#pragma once
// Where the program's files live. OVMARK_APP_DIR replaces the application directory
// (tests only); otherwise it is the directory of the running executable.

#include <QString>

namespace ov {

QString appDir();                      // no trailing slash
bool appDirMoved();                    // true while OVMARK_APP_DIR replaces it
QString dataDir();                     // appDir() + "/data"
QString appFile(const QString& name);  // appDir() + "/" + name
QString dataFile(const QString& name); // dataDir() + "/" + name

// Reduces a name from outside input to a bare file name (no folders, no "..",
// no control characters). Returns an empty string when nothing usable remains.
QString safeFileName(const QString& name);

} // namespace ov
