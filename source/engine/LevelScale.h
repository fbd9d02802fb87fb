#pragma once

#include "engine/FastMath.h"

#include <cmath>

// The normalised level scale of the transfer curve: n = 0 at -96 dBFS, n = 1 at 0 dBFS.
// The conversions live here alone; they run per sample, so they use the float approximations of
// FastMath.h (within 1e-6 relative of the std:: functions; special values exactly std::'s).

/** The lowest level the transfer curve and the envelope follower work with: -96 dBFS, that is
    10 raised to -4.8 in single precision. An inline variable is initialised before every later
    definition in a translation unit that includes it, so other statics may use it. */
inline const float levelFloor = std::pow (10.0f, -4.8f);

/** 10 raised to x, in single precision. */
inline float powerOfTen (float x) noexcept
{
    return fastmath::pow10 (x);
}

/** The normalised level (-96 - 20 log10 L) / -96 = 1 + (20 / 96) log10 L of a positive normal
    level L given as fastmath::splitLog (L). The exponent's share is split so that its larger part
    and the 1 add exactly; the result is rounded once more at the end. */
inline float normalisedLevelOf (const fastmath::SplitLog& log) noexcept
{
    // (20 / 96) log10 (2) in two parts (the first has 12 significant bits), and (20 / 96) log10 (e).
    constexpr float perOctaveHi = 0x1.00ep-4f;
    constexpr float perOctaveLo = 0x1.01884ep-20f;
    constexpr float perNeper = 0x1.729914p-4f;

    return (1.0f + log.exponent * perOctaveHi) + (log.exponent * perOctaveLo + log.lnMantissa * perNeper);
}

/** The normalised level of a linear level: 0 below levelFloor, else (-96 - 20 log10 L) / -96.
    A NaN level stays NaN. */
inline float toNormalisedLevel (float level) noexcept
{
    if (level < levelFloor)
        return 0.0f;

    // Infinity and NaN.
    if (! fastmath::isPositiveNormal (level))
        return (-96.0f - 20.0f * std::log10 (level)) / -96.0f;

    return normalisedLevelOf (fastmath::splitLog (level));
}

/** The linear level of a normalised level y: 10^((1 - y) * -96 / 20). */
inline float fromNormalisedLevel (float y) noexcept
{
    return powerOfTen ((1.0f - y) * -96.0f / 20.0f);
}

/** fromNormalisedLevel (y) / L for a positive normal level L given as fastmath::splitLog (L): the
    gain that takes L onto the level of y, computed as 2^((1 - y) * -96 / 20 * log2 10 - log2 L)
    without a division. Where that leaves the normal range of float, it is the plain quotient. */
inline float fromNormalisedLevelOver (float y, float level, const fastmath::SplitLog& log) noexcept
{
    // -96 / 20 x log2 10 in two parts: the float nearest to it and the remainder.
    constexpr float octavesPerUnitHi = -0x1.fe3f88p+3f;
    constexpr float octavesPerUnitLo = 0x1.c75aaep-22f;

    const float a = 1.0f - y;
    const float hi = a * octavesPerUnitHi;

    if (std::fabs (hi) <= 126.0f)
        return fastmath::exp2Over (hi, a * octavesPerUnitLo, level, log);

    return fromNormalisedLevel (y) / level;
}
