#pragma once
// Mark locator.

#include <QObject>
#include <QString>

class KMarkLocatorAction : public QObject {
    Q_OBJECT
    Q_PROPERTY(int nCurrentRow READ nCurrentRow WRITE setNCurrentRow NOTIFY nCurrentRowChanged)
    Q_PROPERTY(int nSelectRow READ nSelectRow WRITE setNSelectRow NOTIFY nSelectRowChanged)
    Q_PROPERTY(QString testName READ testName WRITE setTestName NOTIFY testNameChanged)
public:
    static KMarkLocatorAction* ins();

    int nCurrentRow() const { return m_nCurrentRow; }
    void setNCurrentRow(int value);
    int nSelectRow() const { return m_nSelectRow; }
    void setNSelectRow(int value);
    QString testName() const { return m_testName; }
    void setTestName(const QString& value);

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


signals:
    void nCurrentRowChanged();
    void nSelectRowChanged();
    void testNameChanged();

private:
    KMarkLocatorAction();
    int m_nCurrentRow = 0;
    int m_nSelectRow = 0;
    QString m_testName = QStringLiteral("自动定位");
};
