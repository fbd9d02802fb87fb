#pragma once

#include <juce_graphics/juce_graphics.h>

/** Blurs a single-channel image in place with a stack blur: each pass (rows, then columns)
    weights the pixels within the radius 1, 2 .. r + 1 .. 2, 1 and repeats the end pixels beyond
    the edges. The radius is taken within 2..254. Other image formats are left alone.
    Costs the same per pixel whatever the radius. Message thread (or any thread that owns the image). */
void stackBlurSingleChannel (juce::Image& image, unsigned int radius);

/** The blur's division by (r + 1)^2 as a multiplication and a shift: (sum * mul) >> shift. */
struct StackBlurDivisor
{
    juce::uint32 mul;
    juce::uint32 shift;
};

/** The divisor for a radius of 2..254. */
StackBlurDivisor getStackBlurDivisor (unsigned int radius);

/** The radii the blur works with. */
constexpr unsigned int stackBlurMinRadius = 2, stackBlurMaxRadius = 254;
