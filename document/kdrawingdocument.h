#pragma once
// The entity store.

#include <QObject>

class KDrawingDocument : public QObject {
    Q_OBJECT
public:
    static KDrawingDocument* ins();

    void init();
    void deInit();

private:
    KDrawingDocument();
};
