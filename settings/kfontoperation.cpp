/*
 * Creates the shared font settings object on first use.
 */
#include "settings/kfontoperation.h"

KFontOperation* KFontOperation::ins()
{
    static KFontOperation instance;
    return &instance;
}

KFontOperation::KFontOperation()
{
}
