#include <gtest/gtest.h>

#include "engine/RoutineSupport.h"

#include <cmath>
#include <limits>
#include <random>

// The block routines' own forms of the per-sample steps, against the straightforward forms they
// stand in for.

TEST (RoutineKernels, LinkedGainsRaisedToTheBalanceExponentsStayWithinAMillionthOfThePower)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<float> logGains (-4.8f, 0.0f);
    std::uniform_real_distribution<float> exponents (0.0f, 1.0f);

    for (int i = 0; i < 20000; ++i)
    {
        const float g = std::pow (10.0f, logGains (random));
        const float e = exponents (random);
        const double exact = std::pow ((double) g, (double) e);

        routines::BalancedGains balanced (g);
        ASSERT_NEAR (balanced.raisedTo (e), exact, 1.0e-6 * exact) << g << " ^ " << e;
        ASSERT_NEAR (CompressorEngine::balancedGain (g, std::log10 (g), e), exact, 1.0e-6 * exact) << g << " ^ " << e;
    }
}

TEST (RoutineKernels, LinkedGainsKeepTheSpecialExponentsAndGains)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();

    for (float g : { 0.25f, 1.0f, 1.0e-5f, 0.0f, -0.5f, nan })
    {
        SCOPED_TRACE (g);
        routines::BalancedGains balanced (g);

        // g to the power 0 is no compression, even for a gain of 0.
        EXPECT_EQ (balanced.raisedTo (0.0f), 1.0f);
        EXPECT_EQ (CompressorEngine::balancedGain (g, std::log10 (g), 0.0f), 1.0f);

        if (g > 0.0f)
        {
            // g to the power 1 is g itself, bit for bit.
            EXPECT_EQ (balanced.raisedTo (1.0f), g);
            EXPECT_EQ (CompressorEngine::balancedGain (g, std::log10 (g), 1.0f), g);
        }
        else
        {
            EXPECT_EQ (balanced.raisedTo (0.5f), 0.0f);
            EXPECT_EQ (balanced.raisedTo (1.0f), 0.0f);
            EXPECT_EQ (CompressorEngine::balancedGain (g, std::log10 (g), 0.5f), 0.0f);
        }
    }
}
