#pragma once
// Mark locator.

#include "base/ovproperty.h"

#include <QObject>
#include <QString>

class KMarkLocatorAction : public QObject {
    Q_OBJECT
    OV_PROPERTY(int, nCurrentRow, setNCurrentRow, 0)
    OV_PROPERTY(int, nSelectRow, setNSelectRow, 0)
    OV_PROPERTY(QString, testName, setTestName, QStringLiteral("自动定位"))
public:
    static KMarkLocatorAction* ins();

    // Mark-point operations; the least form only records them.
    Q_INVOKABLE void addMarkPoint();
    Q_INVOKABLE void moveToFirstPoint();
    Q_INVOKABLE void moveToPrevPoint();
    Q_INVOKABLE void moveToNextPoint();
    Q_INVOKABLE void moveToLastPoint();
    Q_INVOKABLE void showTemplate();
    Q_INVOKABLE void recongMark();
    Q_INVOKABLE void resetMarkPoint();
    Q_INVOKABLE void autoPosion();
    Q_INVOKABLE void stopAutoPosion();
    Q_INVOKABLE void applyResult(int plat, int galvoNum);
    Q_INVOKABLE bool haveMark() const { return false; }
    Q_INVOKABLE int getMarkCount() const { return 0; }
    Q_INVOKABLE void setFormwork(int index, const QString& str);
    Q_INVOKABLE void addTemplate(int index, const QString& name);

private:
    KMarkLocatorAction();
};
