#pragma once

#include <cmath>

// The normalised level scale of the transfer curve: n = 0 at -96 dBFS, n = 1 at 0 dBFS.
// The conversions live here alone, so that a faster approximation can replace them in one place.

/** The lowest level the transfer curve and the envelope follower work with: -96 dBFS, that is
    10 raised to -4.8 in single precision. An inline variable is initialised before every later
    definition in a translation unit that includes it, so other statics may use it. */
inline const float levelFloor = std::pow (10.0f, -4.8f);

/** 10 raised to x, in single precision. */
inline float powerOfTen (float x) noexcept
{
    return std::pow (10.0f, x);
}

/** The normalised level of a linear level: 0 below levelFloor, else (-96 - 20 log10 L) / -96.
    A NaN level stays NaN. */
inline float toNormalisedLevel (float level) noexcept
{
    return level < levelFloor ? 0.0f : (-96.0f - 20.0f * std::log10 (level)) / -96.0f;
}

/** The linear level of a normalised level y: 10^((1 - y) * -96 / 20). */
inline float fromNormalisedLevel (float y) noexcept
{
    return powerOfTen ((1.0f - y) * -96.0f / 20.0f);
}
