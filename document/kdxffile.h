#pragma once
// DXF reading and writing for the store's open and save, through dxflib.

#include "document/kentityindex.h"

#include <QList>
#include <QString>

#include <vector>

// One import makes at most this many entities (block arrays included); past it the import
// stops and fails.
constexpr qint64 kDxfMaxEntities = 5000000;
// Test seam: the cap of the imports that follow (kDxfMaxEntities until set), so that a test
// reaches it without millions of entities.
void setDxfEntityCap(qint64 cap);

// Reads a DXF file into *entries, the store's index entries of the entities: layer by layer in
// byte order of the DXF layer names (the store's layer-name map gives the indexes), file order
// within a layer, order indexes 1..n. False, with *entries empty, when dxflib cannot read the
// file or the import was refused.
bool readDxfFile(const QString& path, std::vector<KIndexEntry>* entries);
// Writes the drawing's outlines in cutting order; false (and nothing replaced) when the file
// cannot be written whole.
bool writeDxfFile(const QString& path);
