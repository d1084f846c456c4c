#pragma once
// The 2-D flying cutter.

#include <QThread>

#include <array>
#include <atomic>

class KFly2DCutter : public QThread {
    Q_OBJECT
public:
    static constexpr int kFlyLayers = 16;
    static KFly2DCutter* ins();

    void initFlyScanMgrs();

    // The layers (0-15) a drilling job has flown; a job clears them when it ends.
    bool isFlown(int layer) const;
    void setFlown(int layer, bool flown);
    void clearFlownLayers();

private:
    KFly2DCutter();
    std::array<std::atomic<bool>, kFlyLayers> m_flown{};
};
