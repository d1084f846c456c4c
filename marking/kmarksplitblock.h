#pragma once
// Splitting of the drawing into scan-field blocks.

#include <QObject>

class KMarkSplitBlock : public QObject {
    Q_OBJECT
public:
    static KMarkSplitBlock* ins();

private:
    KMarkSplitBlock();
};
