/*
 * Turns control values into engine numbers with pure functions that clamp nothing, so an
 * out-of-range input gives an out-of-range result.
 */
#include "ListenerConversions.h"

#include <cmath>

namespace
{
    // The rounding steps: the integer parts of 10^2 and 10^3.
    const float hundredths = (float) (int) std::pow (10.0, 2.0);
    const float thousandths = (float) (int) std::pow (10.0, 3.0);
}

float dbToGain (float dB) noexcept
{
    // std::round rounds halves away from zero.
    const float rounded = std::round (hundredths * dB) / hundredths;
    return std::pow (10.0f, rounded / 20.0f);
}

WetDry dryWet (float percent) noexcept
{
    WetDry result;
    result.wet = std::round (percent / 100.0f * thousandths) / thousandths;
    // Taken from the rounded wet, so the two still add up to one; rounding again removes the
    // subtraction's float residue.
    result.dry = std::round ((1.0f - result.wet) * thousandths) / thousandths;
    return result;
}

float holdMs (float controlValue) noexcept
{
    // Keeps 0 at exactly 0, where the curve would give about 0.224 ms.
    if (controlValue < 0.11307f)
        return controlValue;

    return 200.0f * std::pow (10.0f, (controlValue / 200.0f - 1.0f) * 2.95f);
}

float normalisedThreshold (float dB) noexcept
{
    // -96 dB gives 0, -6 dB gives 0.9375 and 0 dB gives 1.
    return (-96.0f - dB) / -96.0f;
}

int filterTypeFor (int value, int current) noexcept
{
    return value >= 0 && value <= 2 ? value : current;
}
