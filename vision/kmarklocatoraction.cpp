#include "vision/kmarklocatoraction.h"

KMarkLocatorAction* KMarkLocatorAction::ins()
{
    static KMarkLocatorAction instance;
    return &instance;
}

KMarkLocatorAction::KMarkLocatorAction() = default;

void KMarkLocatorAction::setNCurrentRow(int value)
{
    if (m_nCurrentRow == value)
        return;
    m_nCurrentRow = value;
    emit nCurrentRowChanged();
}

void KMarkLocatorAction::setNSelectRow(int value)
{
    if (m_nSelectRow == value)
        return;
    m_nSelectRow = value;
    emit nSelectRowChanged();
}

void KMarkLocatorAction::setTestName(const QString& value)
{
    if (m_testName == value)
        return;
    m_testName = value;
    emit testNameChanged();
}
