#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "engine/CurveSteps.h"

/** Equal, bit for bit, where NaN stands for any NaN (the plain steps and the wide ones may make
    NaNs of different signs). */
inline bool sameField (float a, float b)
{
    if (std::isnan (a) || std::isnan (b))
        return std::isnan (a) && std::isnan (b);

    return a == b && std::signbit (a) == std::signbit (b);
}

/** Expects step j of `actual` to hold the fields of step j of `expected`, every one of them. */
inline void expectSameStep (const routines::CurveSteps& actual, const routines::CurveSteps& expected, int j)
{
    using Steps = routines::CurveSteps;
    using Fields = float (Steps::*)[Steps::length];

    const struct
    {
        const char* name;
        Fields field;
    } fields[] = {
        { "kneeLow", &Steps::kneeLow },
        { "kneeHigh", &Steps::kneeHigh },
        { "slopeHi", &Steps::slopeHi },
        { "slopeLo", &Steps::slopeLo },
        { "offset", &Steps::offset },
        { "slope", &Steps::slope },
        { "kneeA", &Steps::kneeA },
        { "kneeB", &Steps::kneeB },
        { "kneeC", &Steps::kneeC },
        { "lineSlope", &Steps::lineSlope },
        { "intercept", &Steps::intercept },
    };

    for (const auto& f : fields)
        EXPECT_TRUE (sameField ((actual.*f.field)[j], (expected.*f.field)[j]))
            << f.name << " of step " << j << ": " << (actual.*f.field)[j] << " vs " << (expected.*f.field)[j];

    EXPECT_EQ (actual.folded[j], expected.folded[j]) << "folded of step " << j;
}
