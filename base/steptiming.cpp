/*
 * Measures and prints step durations: StepTimer stamps a scope's beginning, and its destructor
 * passes the elapsed time to logStepTime.
 */
#include "base/steptiming.h"

#include <utility>

Q_LOGGING_CATEGORY(lcStartup, "ov.startup", QtWarningMsg)

namespace ov {

double monotonicMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void logStepTime(const char* what, const QString& name, double ms)
{
    if (!lcStartup().isDebugEnabled())
        return;
    QString n = name;
    // Blanks separate the fields of the line, so "main window" is printed as "main_window".
    n.replace(QLatin1Char(' '), QLatin1Char('_'));
    qCDebug(lcStartup).noquote() << QStringLiteral("ov.startup %1 %2 %3 %4")
                                        .arg(monotonicMs(), 0, 'f', 3)
                                        .arg(QString::fromLatin1(what), n)
                                        .arg(ms, 0, 'f', 3);
}

StepTimer::StepTimer(const char* what, QString name) : m_what(what), m_name(std::move(name))
{
    if (lcStartup().isDebugEnabled())
        m_start = monotonicMs();
}

StepTimer::~StepTimer()
{
    // m_start is still -1 if the category was off at construction; such a scope logs nothing, even
    // if it is on by now.
    if (m_start >= 0)
        logStepTime(m_what, m_name, monotonicMs() - m_start);
}

} // namespace ov
