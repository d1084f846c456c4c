#pragma once
// DXF reading and writing for the store's open and save.

#include <QString>

bool readDxfFile(const QString& path);
bool writeDxfFile(const QString& path);
