#include "line/codereader.h"

codeReader* codeReader::ins()
{
    static codeReader instance;
    return &instance;
}

codeReader::codeReader() = default;
