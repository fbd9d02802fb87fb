#pragma once

#include <atomic>
#include <cmath>

/*  The dB scale every graph component and the meters share. The zoom floor z (dB, negative) is
    the lowest level shown; a level dB lies at the fraction (z - dB) / z of the graph's box, 0 at
    the floor and 1 at 0 dB. Message thread.
*/
namespace GraphScale
{
    /** The zoom floor's range and the value that stands in for a NaN. */
    constexpr float lowestZoomFloor = -90.0f;
    constexpr float highestZoomFloor = -6.0f;
    constexpr float defaultZoomFloor = -24.0f;

    /** A zoom floor clamped to [-90, -6] dB; NaN gives -24. A restored state or a preset can carry
        any number, and the drawing divides by the floor and loops over its range. */
    float clampZoomFloor (float dB) noexcept;

    /** Stores dB, clamped as clampZoomFloor does, as the zoom floor the graph and meters read. */
    void storeZoomFloor (std::atomic<float>& zoomFloor, float dB) noexcept;

    /** True when z can be divided by and swept: finite and below 0. Drawing code that meets any
        other floor draws nothing of the range. */
    inline bool isUsableZoomFloor (float z) noexcept { return std::isfinite (z) && z < 0.0f; }

    /** The fraction of the box at which dB lies: 0 at the floor z, 1 at 0 dB. */
    inline float boxFraction (float dB, float z) noexcept { return (z - dB) / z; }

    /** The most grid levels a grid, ruler or number loop visits. A floor of -90 with a step of 1
        visits 91; the bound only keeps a floor that was never clamped from stalling the loop. */
    constexpr int maxGridLevels = 1024;

    /** Calls visit (dB) for dB = 0, -step, -2 step, ... while dB >= z, at most maxGridLevels
        times; nothing when the step is not finite and positive or z is not usable. */
    template <typename Visit>
    void forEachGridLevel (float z, float step, Visit&& visit)
    {
        if (! isUsableZoomFloor (z) || ! std::isfinite (step) || ! (step > 0.0f))
            return;

        for (int i = 0; i < maxGridLevels; ++i)
        {
            const float dB = -(float) i * step;

            if (! (dB >= z))
                return;

            visit (dB);
        }
    }

    /** 255 a rounded to the nearest integer, 0 for a <= 0 (and NaN), 255 for a >= 1: the alpha
        juce::Colour::withAlpha gives, without its assertion on values out of range. */
    inline unsigned char alphaByte (float a) noexcept
    {
        if (! (a > 0.0f))
            return 0;

        // Ties to even, as juce::roundToInt rounds.
        return a >= 1.0f ? (unsigned char) 255 : (unsigned char) std::nearbyint (a * 255.0f);
    }
}
