#pragma once
// Where the calibration grid's marking hands its theory points: the automatic calibration
// lives above this folder and installs itself. The marking of the grid clears the list,
// appends each marked point's text "(%.3f,%.3f)" and sets the list ready at its end.

#include <QString>

class CaliTheorySink {
public:
    virtual ~CaliTheorySink() = default;
    virtual void clearTheory() = 0;
    virtual void appendTheory(const QString& point) = 0;
    virtual void setTheoryReady() = 0;
};

namespace ov {
// nullptr when no calibration has installed itself.
CaliTheorySink* caliTheorySink();
void setCaliTheorySink(CaliTheorySink* sink);
} // namespace ov
