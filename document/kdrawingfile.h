#pragma once
// The native drawing file ".ovc": one CBOR map {"cursePoints", "ents", "processParameter"}.
// Reading and writing only; the drawing document decides what to do with the content.

#include "entity/kentity.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

struct KDrawingFileContent {
    // Numbered 1..n in file order.
    QList<KEntityHandle> entities;
    bool hasProcessParameter = false;
    QJsonObject processParameter;
    bool hasCursePoints = false;
    QJsonArray cursePoints;
};

// The whole file is read before anything changes; false (and `content` untouched) when it
// cannot be read, is not CBOR or is not a map. A zero-length file is an empty drawing.
bool readDrawingFile(const QString& path, KDrawingFileContent& content);
// Hands a read file's process parameters and curve points to their owners.
void applyDrawingFileSettings(const KDrawingFileContent& content);
// Writes the entities in the order given (the drawing numbered 1..n); false when the file
// could not be written and committed (the old file then stays as it was).
bool writeDrawingFile(const QString& path, const QList<KEntityHandle>& ordered);
