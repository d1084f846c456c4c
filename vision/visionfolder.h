#pragma once
// The folder "vision" beside the data directory, where model files live.

#include <QString>

namespace ov {

QString visionFolder();
// The model file of `name` inside the folder, or an empty string when the name is not a bare
// file name (a folder part, "..", characters a file name cannot hold): such a name reaches no file.
QString visionModelFile(const QString& name);

} // namespace ov
