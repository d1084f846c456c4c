#include "drilling/kgalvodrillparameterexchange.h"

KGalvoDrillParameterExchange* KGalvoDrillParameterExchange::ins()
{
    static KGalvoDrillParameterExchange instance;
    return &instance;
}

KGalvoDrillParameterExchange::KGalvoDrillParameterExchange() = default;
