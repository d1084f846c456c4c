#pragma once
// The locator engine of the recognition kinds: carries the vision view's locator settings into
// the locator. No locator exists yet: the settings are accepted as they are.

#include <atomic>

class KAdapterHS {
public:
    static KAdapterHS* ins();

    // Start-up: clears the match quality, applies the locator settings and logs the outcome.
    void applyVisionParameters();
    // True when every locator setting of the vision view was valid.
    bool setLocatorParameters();
    // Match quality of the last found instance, a fraction.
    float matchQuality() const { return m_matchQuality.load(); }

private:
    KAdapterHS() = default;
    std::atomic<float> m_matchQuality{0.0f};
};
