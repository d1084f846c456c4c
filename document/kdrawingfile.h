#pragma once
// The native drawing file ".ovc": one CBOR map {"cursePoints", "ents", "processParameter"}.

#include <QString>

// The whole file is read before anything changes; false (and nothing changed) when it
// cannot be read, is not CBOR or is not a map. A zero-length file is an empty drawing.
bool readDrawingFile(const QString& path);
// Renumbers the drawing 1..n; false when the file could not be written and committed
// (the old file then stays as it was).
bool writeDrawingFile(const QString& path);
