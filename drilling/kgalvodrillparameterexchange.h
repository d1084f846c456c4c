#pragma once
// Drilling parameters per layer and head.

#include <QObject>

class KGalvoDrillParameterExchange : public QObject {
    Q_OBJECT
public:
    static KGalvoDrillParameterExchange* ins();

private:
    KGalvoDrillParameterExchange();
};
