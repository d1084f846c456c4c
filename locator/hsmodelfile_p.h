#pragma once
// The locator layer's model file (".hdb"): our own versioned format, read and written whole.
//   "OVHDB" 0, version (quint32), model count, then per model: name, area, origin, build settings,
//   edge points (x, y, direction), edge paths, reference points, picture offset and the picture (PNG).

#include "locator/hsedges_p.h"

#include <QString>

#include <vector>

struct HSModelRecord {
    QString name;
    HSModelData data;
};

namespace hsmodelfile {

constexpr quint32 kVersion = 1;

// False for a missing, foreign, damaged or newer file; `out` is then left empty.
bool read(const QString& path, std::vector<HSModelRecord>* out);
bool write(const QString& path, const std::vector<HSModelRecord>& models);

} // namespace hsmodelfile
