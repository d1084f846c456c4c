#pragma once
// The galvo command batcher.

#include <QObject>

class KMarkScan : public QObject {
    Q_OBJECT
public:
    static KMarkScan* ins();

private:
    KMarkScan();
};
