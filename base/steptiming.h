#pragma once
// How long the steps of start-up and shutdown take, for the start-up bench. Off unless the
// logging rules switch the category on (QT_LOGGING_RULES="ov.startup.debug=true"); the lines
// are debug lines, which the program's message handler only prints.
//
//   ov.startup <stamp ms> <what> <name> <ms>
//
// The stamp is the system's monotonic clock (CLOCK_MONOTONIC), not the process clock: it
// measures real time and is compared with the stamps of the process that started the program.

#include <QLoggingCategory>
#include <QString>

#include <chrono>

Q_DECLARE_LOGGING_CATEGORY(lcStartup)

namespace ov {

// Real monotonic milliseconds.
double monotonicMs();

// One line for a step that took `ms`; `what` says what kind of step ("start", "stop", "shell", ...).
void logStepTime(const char* what, const QString& name, double ms);

// Times a scope; costs one category check when the category is off.
class StepTimer {
public:
    StepTimer(const char* what, QString name);
    ~StepTimer();
    StepTimer(const StepTimer&) = delete;
    StepTimer& operator=(const StepTimer&) = delete;

private:
    const char* m_what;
    QString m_name;
    double m_start = -1;
};

} // namespace ov
