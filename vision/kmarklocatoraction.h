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


signals:
    void nCurrentRowChanged();
    void nSelectRowChanged();
    void testNameChanged();

private:
    KMarkLocatorAction();
    int m_nCurrentRow = 0;
    int m_nSelectRow = 0;
    QString m_testName{};
};
