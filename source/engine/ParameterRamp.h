#pragma once

#include <atomic>

/** value >= target; false when either side is NaN. */
inline bool isAtOrAbove (const float& value, const float& target) noexcept { return value >= target; }

/** value <= target; false when either side is NaN. */
inline bool isAtOrBelow (const float& value, const float& target) noexcept { return value <= target; }

using RampEndTest = bool (*) (const float&, const float&);

/** One smoothed engine value. `target` and `restartRequested` are written by setting threads;
    everything else belongs to the audio thread. */
struct ParameterRamp
{
    std::atomic<float> target { 0.0f };
    float current = 0.0f;
    float step = 0.0f;
    bool active = false;
    /** Samples left until the ramp lands on its target; guards against steps below an ulp. */
    int remainingSteps = 0;
    std::atomic<bool> restartRequested { false };
    RampEndTest endTest = isAtOrAbove;
};

/** The wet and dry fractions, ramped together: while it steps, dry follows as 1 - wet. */
struct WetDryRamp
{
    std::atomic<float> wetTarget { 0.0f };
    std::atomic<float> dryTarget { 0.0f };
    float wet = 0.0f;
    float dry = 1.0f;
    float step = 0.0f;
    bool active = false;
    int remainingSteps = 0;
    std::atomic<bool> restartRequested { false };
    RampEndTest endTest = isAtOrAbove;
};
