#include "document/kdxffile.h"

// Not supported yet: the store reports the failure to the operator.
bool readDxfFile(const QString&) { return false; }

bool writeDxfFile(const QString&) { return false; }
