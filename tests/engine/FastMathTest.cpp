/*
 * Checks the fast float logarithms and powers, and the level scaling, against the standard
 * library. A table entry pairs each fast function with a float reference and a double one; the
 * sweep helper feeds it random arguments, keeps the worst error against both, and asserts once at
 * the end. Random sweeps cover the ordinary range, while separate tests pin special arguments,
 * exact results and the range edges one by one. Every generator has a fixed seed, so the tests
 * share no state and can run in any order.
 */
#include "engine/FastMath.h"
#include "engine/LevelScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace
{
    // Copying the bytes reinterprets the pattern without breaking the aliasing rules, as a pointer
    // cast would.
    float fromBits (std::uint32_t bits)
    {
        float x;
        std::memcpy (&x, &bits, sizeof x);
        return x;
    }

    // The spacing of floats at the float nearest to an exact value.
    double ulpAt (double exact)
    {
        // Spacing is measured away from zero, so a power of two gets the wider gap: 1.0 gives
        // 2^-23, not the 2^-24 below it. An exact value of 0 gives the smallest denormal.
        const float f = std::fabs ((float) exact);
        return (double) std::nextafter (f, std::numeric_limits<float>::infinity()) - (double) f;
    }

    double relativeDifference (float value, float reference)
    {
        return std::fabs ((double) value - (double) reference) / std::fabs ((double) reference);
    }

    // Every binade of the positive normal floats equally often.
    float randomPositiveNormal (std::mt19937& random)
    {
        // The bounds are the bit patterns of the smallest normal and the largest finite float.
        // Each exponent owns 2^23 consecutive patterns, so drawing patterns evenly draws exponents
        // evenly; drawing values evenly would almost never yield a small number.
        std::uniform_int_distribution<std::uint32_t> bits (0x00800000u, 0x7f7fffffu);
        return fromBits (bits (random));
    }

    // The double reference is used to count errors in ulps, limited by maxUlp; the float one gives
    // a relative error under a limit common to all sweeps.
    struct Sweep
    {
        const char* what;
        float (*fast) (float);
        float (*standard) (float);
        double (*exact) (double);
        double maxUlp;
    };

    template <typename Draw>
    void expectCloseOverSweep (const Sweep& s, Draw draw, int count)
    {
        SCOPED_TRACE (s.what);
        std::mt19937 random (20240611);
        double worstUlp = 0.0, worstRelative = 0.0;
        float worstAt = 0.0f;

        for (int i = 0; i < count; ++i)
        {
            const float x = draw (random);
            const float fast = s.fast (x);
            const double exact = s.exact ((double) x);
            // An exact zero has no useful ulp, so the fast result must be zero too; anything else
            // scores 1e9 and fails the limit.
            const double ulps = exact == 0.0 ? (fast == 0.0f ? 0.0 : 1.0e9) : std::fabs (fast - exact) / ulpAt (exact);
            const float standard = s.standard (x);
            // With a zero reference the absolute error stands in, avoiding a division by zero.
            const double relative = standard == 0.0f ? std::fabs (fast) : relativeDifference (fast, standard);

            if (ulps > worstUlp)
            {
                worstUlp = ulps;
                worstAt = x;
            }

            worstRelative = std::max (worstRelative, relative);
        }

        EXPECT_LE (worstUlp, s.maxUlp) << "at " << worstAt;
        EXPECT_LE (worstRelative, 1.0e-6);
    }

    // The standard functions are overloaded, so each lambda picks the float or the double version
    // by its parameter type. Capturing nothing, they convert to the plain function pointers the
    // struct holds.
    const Sweep log2Sweep { "log2", fastmath::log2, [] (float x)
                            { return std::log2 (x); },
                            [] (double x)
                            { return std::log2 (x); },
                            2.2 };
    const Sweep log10Sweep { "log10", fastmath::log10, [] (float x)
                             { return std::log10 (x); },
                             [] (double x)
                             { return std::log10 (x); },
                             2.2 };
    const Sweep exp2Sweep { "exp2", fastmath::exp2, [] (float x)
                            { return std::exp2 (x); },
                            [] (double x)
                            { return std::exp2 (x); },
                            1.6 };
    const Sweep pow10Sweep { "pow10", fastmath::pow10, [] (float x)
                             { return std::pow (10.0f, x); },
                             [] (double x)
                             { return std::pow (10.0, x); },
                             1.5 };

    //==============================================================================
    TEST (FastMath, LogarithmsMatchTheStdFunctionsForEveryPositiveNormalFloat)
    {
        for (const auto& s : { log2Sweep, log10Sweep })
        {
            expectCloseOverSweep (s, randomPositiveNormal, 2000000);

            // Around 1, where the logarithm vanishes and only a relative error keeps it usable.
            expectCloseOverSweep (
                s, [] (std::mt19937& r)
                { return std::uniform_real_distribution<float> (0.5f, 2.0f) (r); },
                1000000);
            // Floats near 1 are about 1.2e-7 apart above it and half that below, so this band
            // holds only some 2500 values and 200000 draws hit nearly all of them.
            expectCloseOverSweep (
                s, [] (std::mt19937& r)
                { return 1.0f + std::uniform_real_distribution<float> (-1.0e-4f, 1.0e-4f) (r); },
                200000);
        }
    }

    TEST (FastMath, PowersMatchTheStdFunctionsOverTheirWholeFastRange)
    {
        // The bounds are captured by value because the returned lambda outlives the call's
        // parameters.
        const auto uniform = [] (float low, float high)
        { return [=] (std::mt19937& r)
          { return std::uniform_real_distribution<float> (low, high) (r); }; };

        expectCloseOverSweep (exp2Sweep, uniform (-126.0f, 126.0f), 2000000);
        expectCloseOverSweep (exp2Sweep, uniform (-1.0f, 1.0f), 1000000);
        // Both ends stay normal: 10^-37.5 is about 3.2e-38, above the smallest normal 1.18e-38,
        // and 10^37.5 is well below the largest float.
        expectCloseOverSweep (pow10Sweep, uniform (-37.5f, 37.5f), 2000000);

        // Where the curve works: output levels from -160 dBFS up, knee levels, the follower's 10^(0.2 s).
        expectCloseOverSweep (pow10Sweep, uniform (-8.0f, 20.0f), 1000000);
    }

    TEST (FastMath, SpecialArgumentsGiveWhatTheStdFunctionsGive)
    {
        const float inf = std::numeric_limits<float>::infinity();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float denormal = std::numeric_limits<float>::denorm_min();
        const float smallest = std::numeric_limits<float>::min();
        const float largest = std::numeric_limits<float>::max();

        // NaN never equals itself, so it needs its own test. Infinities, zeros and denormals must
        // match exactly; a relative error would divide by zero or be meaningless for infinity.
        // Ordinary results may differ by 1e-6 relative.
        const auto expectSame = [] (float fast, float standard, const char* what, float x)
        {
            if (std::isnan (standard))
                EXPECT_TRUE (std::isnan (fast)) << what << " (" << x << ")";
            else if (std::isinf (standard) || standard == 0.0f || ! std::isnormal (standard))
                EXPECT_EQ (fast, standard) << what << " (" << x << ")";
            else
                EXPECT_LE (relativeDifference (fast, standard), 1.0e-6) << what << " (" << x << ")";
        };

        for (const float x : { 0.0f, -0.0f, -1.0f, -inf, inf, nan, denormal, 1.0e-40f, smallest, smallest * 1.5f, largest, 1.0f })
        {
            expectSame (fastmath::log2 (x), std::log2 (x), "log2", x);
            expectSame (fastmath::log10 (x), std::log10 (x), "log10", x);
        }

        // These straddle the limits: 127.9 is still finite and 128 overflows; -126.5 to -149 give
        // denormals, and -150 rounds to zero.
        for (const float x : { -inf, inf, nan, 126.0f, 126.5f, 127.9f, 128.0f, 200.0f, -126.0f, -126.5f, -140.0f, -149.0f, -150.0f, -200.0f, 0.0f, -0.0f })
            expectSame (fastmath::exp2 (x), std::exp2 (x), "exp2", x);

        // 10^38.5 is about 3.16e38 and still fits, 10^39 overflows; -40 and -44 give denormals,
        // -46 gives zero.
        for (const float x : { -inf, inf, nan, 37.5f, 37.6f, 38.5f, 39.0f, -37.5f, -37.6f, -40.0f, -44.0f, -46.0f, 0.0f })
            expectSame (fastmath::pow10 (x), std::pow (10.0f, x), "pow10", x);

        // Exact where exactness is cheap: powers of two, 10^0, logarithms of 1 and of powers of two.
        for (int k = -126; k <= 126; ++k)
        {
            EXPECT_EQ (fastmath::exp2 ((float) k), std::ldexp (1.0f, k)) << k;
            EXPECT_EQ (fastmath::log2 (std::ldexp (1.0f, k)), (float) k) << k;
        }

        EXPECT_EQ (fastmath::pow10 (0.0f), 1.0f);
        EXPECT_EQ (fastmath::log10 (1.0f), 0.0f);
    }

    TEST (FastMath, SplitLogGivesThePowerOfTwoAndTheLogarithmOfTheMantissa)
    {
        std::mt19937 random (77);

        for (int i = 0; i < 100000; ++i)
        {
            const float x = randomPositiveNormal (random);
            const auto s = fastmath::splitLog (x);
            // Dividing out the power of two in double is exact. For x = 3 the exponent must be 2,
            // giving m = 0.75, since exponent 1 would leave 1.5, above the square root of 2.
            const double m = std::ldexp ((double) x, -(int) s.exponent);

            ASSERT_EQ (s.exponent, std::round (s.exponent)) << x;
            ASSERT_TRUE (m >= std::sqrt (0.5) - 1.0e-7 && m < std::sqrt (2.0)) << x << " has mantissa " << m;
            // The small constant keeps the tolerance usable at m = 1, where the logarithm is 0 and
            // its ulp is practically nothing.
            ASSERT_NEAR (s.lnMantissa, std::log (m), 2.0 * ulpAt (std::log (m)) + 1.0e-12) << x;
        }
    }

    TEST (FastMath, Exp2OverAPositiveNumberNeedsNoDivision)
    {
        // Exponent and quotient both stay in the normal range here: the fast path throughout.
        std::mt19937 random (5);
        std::uniform_real_distribution<float> exponent (-40.0f, 40.0f), correction (-1.0e-6f, 1.0e-6f), level (-25.0f, 25.0f);
        double worstUlp = 0.0;

        for (int i = 0; i < 1000000; ++i)
        {
            const float hi = exponent (random), lo = correction (random);
            const float v = std::pow (10.0f, level (random));
            // The sum is taken in double because a float near 40 has a spacing of about 3.8e-6,
            // which would swallow a correction of 1e-6.
            const double exact = std::exp2 ((double) hi + (double) lo) / (double) v;
            const float fast = fastmath::exp2Over (hi, lo, v, fastmath::splitLog (v));
            worstUlp = std::max (worstUlp, std::fabs (fast - exact) / ulpAt (exact));
        }

        EXPECT_LE (worstUlp, 2.0);

        // Results outside the normal range are the plain quotient of std's power.
        for (const auto& [hi, v] : { std::pair { -120.0f, 1.0e20f }, std::pair { 120.0f, 1.0e-20f }, std::pair { -125.5f, 1.0f } })
        {
            // The first pair underflows to 0 and the second overflows to infinity; the third gives
            // about 1.66e-38, just above the smallest normal.
            const float expected = std::exp2 (hi) / v;
            EXPECT_EQ (fastmath::exp2Over (hi, 0.0f, v, fastmath::splitLog (v)), expected) << hi << ", " << v;
        }
    }

    //==============================================================================
    TEST (LevelScale, NormalisedLevelsMatchThePlainFormula)
    {
        std::mt19937 random (9);
        std::uniform_real_distribution<float> dB (-96.0f, 40.0f);

        for (int i = 0; i < 1000000; ++i)
        {
            const float level = std::pow (10.0f, dB (random) / 20.0f);
            // The scale maps -96 dB to 0 and 0 dB to 1, so -48 dB gives 0.5. It is not capped at
            // the top: +40 dB gives about 1.417.
            const double exact = (-96.0 - 20.0 * std::log10 ((double) level)) / -96.0;

            // The float form's own rounding is about an ulp of 1.
            ASSERT_NEAR (toNormalisedLevel (level), exact, 1.5e-7) << level;
        }

        const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
        EXPECT_EQ (toNormalisedLevel (1.0f), 1.0f);
        // Anything below the floor, zero and negatives included, must be exactly 0, while the
        // floor itself may carry a rounding error. NaN and infinity must pass through.
        EXPECT_EQ (toNormalisedLevel (levelFloor * 0.999f), 0.0f);
        EXPECT_EQ (toNormalisedLevel (0.0f), 0.0f);
        EXPECT_EQ (toNormalisedLevel (-1.0f), 0.0f);
        EXPECT_NEAR (toNormalisedLevel (levelFloor), 0.0f, 1.0e-7f);
        EXPECT_TRUE (std::isnan (toNormalisedLevel (nan)));
        EXPECT_EQ (toNormalisedLevel (inf), inf);

        EXPECT_EQ (fromNormalisedLevel (1.0f), 1.0f);
        // The error is relative because the floor is about 1.6e-5, where an absolute 2e-7 would
        // allow over one percent.
        EXPECT_LE (relativeDifference (fromNormalisedLevel (0.0f), levelFloor), 2.0e-7);
    }
} // namespace
