/*
 * Checks a curve that turns a linear input level into a linear gain, with levels and gains quoted
 * in dB. Settings pass through the setters, take effect in applyPendingSettings and are then read
 * back as gains from getGain, or from computeGain where a follower adds memory from sample to
 * sample. Results are held to closed-form dB values, to a second curve with equal settings, or to
 * the same coefficients evaluated in double precision. One test stores settings from a second
 * thread while the owner thread keeps applying them and reading gains.
 */
#include "engine/TransferCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <limits>
#include <ostream>
#include <random>
#include <thread>
#include <vector>

namespace
{
    // Maps dB to the scale the curve's threshold uses, 1 + dB / 96: -96 dB gives 0, -60 dB gives
    // 0.375, -20 dB about 0.792 and 0 dB gives 1.
    float normalisedThreshold (float dB)
    {
        return (-96.0f - dB) / -96.0f;
    }

    float dBToLevel (float dB)
    {
        return std::pow (10.0f, dB / 20.0f);
    }

    // Inverse of dBToLevel for positive values. A gain that has underflowed to 0 comes out as
    // minus infinity.
    float levelToDb (float level)
    {
        return 20.0f * std::log10 (level);
    }

    // Takes the threshold in dB and converts it; ratio and knee go in as they are. The final apply
    // belongs here because the setters alone leave the gains as they were.
    void configure (TransferCurve& curve, float thresholdDb, float ratio, float knee)
    {
        curve.setThreshold (normalisedThreshold (thresholdDb));
        curve.setRatio (ratio);
        curve.setKnee (knee);
        curve.applyPendingSettings();
    }

    // Levels from -140 dBFS to +20 dBFS in 0.5 dB steps.
    std::vector<float> levelSweep()
    {
        std::vector<float> levels;

        // A step of 0.5 is exact in binary, so the loop variable does not drift and the sweep has
        // exactly 321 levels, both ends included.
        for (float dB = -140.0f; dB <= 20.0f; dB += 0.5f)
            levels.push_back (dBToLevel (dB));

        return levels;
    }

    // Legal ratios: the ratio control gives 1 to 99.99, 10000 for its infinite setting, and -99.99 to -0.1.
    const float legalRatios[] { 1.0f, 1.5f, 4.0f, 10.0f, 99.99f, 10000.0f, -99.99f, -10.0f, -1.0f, -0.5f, -0.1f };

    //==============================================================================
    struct StaticGainCase
    {
        const char* what;
        // Above a hard knee the expected gain is (threshold - input) x (1 - 1 / ratio). For
        // threshold -20, ratio 4 and input -10 this is -10 x 0.75 = -7.5 dB.
        float thresholdDb, ratio, knee, inputDb, expectedGainDb, toleranceDb;
    };

    // GoogleTest prints the parameter of a failing case through this operator. It finds it by
    // argument-dependent lookup, so the operator has to stay in the namespace of StaticGainCase.
    std::ostream& operator<< (std::ostream& os, const StaticGainCase& c)
    {
        return os << c.what << " (threshold " << c.thresholdDb << " dB, ratio " << c.ratio << ", knee " << c.knee
                  << ", input " << c.inputDb << " dBFS)";
    }

    class StaticGain : public ::testing::TestWithParam<StaticGainCase>
    {
    };

    TEST_P (StaticGain, MatchesTheCurveAtTheInputLevel)
    {
        const auto& c = GetParam();
        TransferCurve curve;
        configure (curve, c.thresholdDb, c.ratio, c.knee);

        EXPECT_NEAR (levelToDb (curve.getGain (dBToLevel (c.inputDb))), c.expectedGainDb, c.toleranceDb);
    }

    // Ratio 10000 has to act as a true limiter: a slope of 1 / 10000 would let the output rise
    // 0.006 dB over the 60 dB up to 0 dBFS, six times the tolerance. At ratio -0.1 the output is
    // -60 - 60 / 0.1 = -660 dB; that gain, 1e-33, is still a normal float, but the rounding of so
    // large an exponent needs the wider tolerance.
    INSTANTIATE_TEST_SUITE_P (
        TransferCurve,
        StaticGain,
        ::testing::Values (
            StaticGainCase { "4:1 above a hard knee", -20.0f, 4.0f, 0.0f, -10.0f, -7.5f, 1.0e-3f },
            StaticGainCase { "below a hard knee", -20.0f, 4.0f, 0.0f, -30.0f, 0.0f, 1.0e-4f },
            StaticGainCase { "limiter at its threshold", -60.0f, 10000.0f, 0.0f, -60.0f, 0.0f, 1.0e-3f },
            StaticGainCase { "limiter at -20 dBFS", -60.0f, 10000.0f, 0.0f, -20.0f, -40.0f, 1.0e-3f },
            StaticGainCase { "limiter at -6 dBFS", -60.0f, 10000.0f, 0.0f, -6.0206f, -53.9794f, 1.0e-3f },
            StaticGainCase { "limiter at 0 dBFS", -60.0f, 10000.0f, 0.0f, 0.0f, -60.0f, 1.0e-3f },
            StaticGainCase { "ratio 1 with a wide knee, at -120 dBFS", -6.0f, 1.0f, 1.92f, -120.0f, 0.0f, 1.0e-4f },
            StaticGainCase { "ratio 1 with a wide knee, at -40 dBFS", -6.0f, 1.0f, 1.92f, -40.0f, 0.0f, 1.0e-4f },
            StaticGainCase { "ratio 1 with a wide knee, at -6 dBFS", -6.0f, 1.0f, 1.92f, -6.0f, 0.0f, 1.0e-4f },
            StaticGainCase { "ratio 1 with a wide knee, at +6 dBFS", -6.0f, 1.0f, 1.92f, 6.0f, 0.0f, 1.0e-4f },
            StaticGainCase { "ratio -1 mirrors the input about the threshold", -20.0f, -1.0f, 0.0f, -10.0f, -20.0f, 1.0e-3f },
            StaticGainCase { "ratio -1 at 0 dBFS", -20.0f, -1.0f, 0.0f, 0.0f, -40.0f, 1.0e-3f },
            StaticGainCase { "ratio -0.1 at 0 dBFS", -60.0f, -0.1f, 0.0f, 0.0f, -660.0f, 0.05f }));

    //==============================================================================
    TEST (TransferCurve, RatioMinusOneMakesTheOutputFallAsTheInputRises)
    {
        for (const float knee : { 0.0f, 1.92f })
        {
            SCOPED_TRACE (knee);
            TransferCurve curve;
            configure (curve, -40.0f, -1.0f, knee);

            // Infinity lets the first comparison pass, as there is no earlier output yet.
            float previousOutputDb = std::numeric_limits<float>::infinity();

            // From above the end of the widest knee (13.6 dB above the threshold at ratio -1) to +12 dBFS.
            for (float inputDb = -25.0f; inputDb <= 12.0f; inputDb += 1.0f)
            {
                const float outputDb = inputDb + levelToDb (curve.getGain (dBToLevel (inputDb)));
                EXPECT_LT (outputDb, previousOutputDb) << "at " << inputDb << " dBFS";
                // Ratio -1 mirrors the input about the threshold, so input and output add up to
                // twice the threshold: -25 dBFS in gives -55 dBFS out, and 0 dBFS gives -80 dBFS.
                // The knee setting must make no difference here, because the sweep starts beyond
                // the knee's end.
                EXPECT_NEAR (outputDb, 2.0f * -40.0f - inputDb, 1.0e-3f) << "at " << inputDb << " dBFS";
                previousOutputDb = outputDb;
            }
        }
    }

    // Reads the curve's scale factor directly. A positive ratio keeps the full knee, while for
    // negative ratios the factor falls from 1 at -100 to 0.01 at -0.1.
    TEST (TransferCurve, KneeScaleShrinksTheKneeForNegativeRatios)
    {
        const struct
        {
            float ratio, expectedScale;
        } cases[] { { -100.0f, 1.0f }, { -10.0f, 0.5225f }, { -1.0f, 0.1477f }, { -0.1f, 0.01f }, { 4.0f, 1.0f } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.ratio);
            TransferCurve curve;
            configure (curve, -20.0f, c.ratio, 1.0f);
            // The tolerance is half a unit in the fourth decimal, the precision to which the
            // expected values are written.
            EXPECT_NEAR (curve.kneeScale, c.expectedScale, 5.0e-5f);
        }
    }

    TEST (TransferCurve, KneeJoinsBothStraightPartsWithoutAStepInLevelOrSlope)
    {
        const struct
        {
            float thresholdDb, ratio, knee;
        } cases[] { { -20.0f, 4.0f, 1.0f },
                    { -40.0f, 10000.0f, 1.92f },
                    { -10.0f, -10.0f, 1.92f },
                    { -30.0f, 2.0f, 0.5f },
                    { -50.0f, 1.5f, 1.92f },
                    { -20.0f, 4.0f, 0.0f } };

        // Output level in dB for an input level in dB.
        const auto outputDb = [] (const TransferCurve& curve, float inputDb)
        { return inputDb + levelToDb (curve.getGain (dBToLevel (inputDb))); };

        for (const auto& c : cases)
        {
            TransferCurve curve;
            configure (curve, c.thresholdDb, c.ratio, c.knee);
            // A hard knee bends at the threshold, for ratio 4 from slope 1 to slope 0.25, so only
            // its level can be continuous and the slope check has to be left out.
            const bool softKnee = c.knee > 0.0f;

            for (const float end : { curve.kneeLowLevel, curve.kneeHighLevel })
            {
                SCOPED_TRACE (::testing::Message() << "threshold " << c.thresholdDb << " dB, ratio " << c.ratio
                                                   << ", knee " << c.knee << ", knee end at " << levelToDb (end) << " dBFS");
                // Under the floor the position on the curve is held at 0, so a knee end down there
                // would not show how the parts join. The cases must therefore keep both ends above
                // it.
                ASSERT_GT (end, levelFloor);

                // 2e-5 dB apart, where the slope of the gain (at most 1.1 dB per dB here) moves it by 2e-5 dB.
                const float endDb = levelToDb (end);
                // The offsets are relative because the ends are linear levels. The steepest gain
                // comes from ratio -10, where it changes by 1 / -10 - 1 = -1.1 dB per dB of input.
                const float below = levelToDb (curve.getGain (end * 0.999999f));
                const float above = levelToDb (curve.getGain (end * 1.000001f));
                EXPECT_NEAR (below, above, 1.0e-4f);

                if (softKnee)
                {
                    // The step is a compromise. It has to be short against the knee, so that the
                    // parabola's bend within it hardly counts, yet long against rounding: floats
                    // near -40 are about 4e-6 apart, which divided by 0.05 adds only about 1e-4 to
                    // a slope.
                    const float delta = 0.05f;
                    const float slopeBelow = (outputDb (curve, endDb) - outputDb (curve, endDb - delta)) / delta;
                    const float slopeAbove = (outputDb (curve, endDb + delta) - outputDb (curve, endDb)) / delta;
                    EXPECT_NEAR (slopeBelow, slopeAbove, 5.0e-3f);
                }
            }
        }
    }

    TEST (TransferCurve, NaNAndSilenceGetUnityGain)
    {
        TransferCurve curve;
        configure (curve, -20.0f, 4.0f, 1.92f);

        // These three comparisons are exact on purpose: silence and NaN have to give 1 itself, not
        // a value close to it.
        EXPECT_EQ (curve.getGain (std::numeric_limits<float>::quiet_NaN()), 1.0f);
        EXPECT_EQ (curve.getGain (0.0f), 1.0f);
        EXPECT_EQ (curve.getGain (levelFloor * 0.5f), 1.0f);
    }

    // Below -96 dBFS the curve takes the knee at n = 0; with a knee that starts below the floor this
    // used to give up to +9.4 dB of gain.
    TEST (TransferCurve, GainNeverExceedsOneBelowTheFloor)
    {
        TransferCurve curve;
        configure (curve, -60.0f, 10000.0f, 1.92f);
        // The case only tests something if the knee begins under the floor; otherwise both levels
        // would simply lie below the knee.
        ASSERT_LT (curve.kneeLowLevel, levelFloor);

        // This level is about -106 dBFS, 10 dB under the floor. The curve's output is held at its
        // value for -96 dBFS there, so dividing by the smaller level would push the gain above 1
        // without a cap.
        EXPECT_EQ (curve.getGain (5.02e-6f), 1.0f);
        // About -98.4 dBFS, between the floor and the level above. Some reduction by the knee is
        // allowed here, but no boost.
        EXPECT_LE (curve.getGain (1.2e-5f), 1.0f);
    }

    TEST (TransferCurve, GainStaysBetweenZeroAndOneForEveryLegalSetting)
    {
        const auto levels = levelSweep();

        for (const float ratio : legalRatios)
            for (const float thresholdDb : { -60.0f, -45.0f, -20.0f, 0.0f })
                for (const float knee : { 0.0f, 0.5f, 1.92f })
                {
                    SCOPED_TRACE (::testing::Message() << "threshold " << thresholdDb << " dB, ratio " << ratio << ", knee " << knee);
                    TransferCurve curve;
                    configure (curve, thresholdDb, ratio, knee);

                    for (const float level : levels)
                    {
                        const float gain = curve.getGain (level);
                        // Zero is a legal result: threshold -60 dB, ratio -0.1 and +20 dBFS give
                        // -880 dB, or 1e-44, which is below the normal float range. A NaN gain
                        // fails too, since both comparisons are then false.
                        ASSERT_TRUE (gain >= 0.0f && gain <= 1.0f) << "gain " << gain << " at " << levelToDb (level) << " dBFS";
                    }
                }
    }

    //==============================================================================
    // The owner thread alone derives the curve; settings stored elsewhere wait for applyPendingSettings.
    TEST (TransferCurve, StoredSettingsTakeEffectWhenTheOwnerAppliesThem)
    {
        TransferCurve curve;
        configure (curve, -20.0f, 4.0f, 0.0f);
        const float input = dBToLevel (-10.0f);
        ASSERT_NEAR (levelToDb (curve.getGain (input)), -7.5f, 1.0e-3f);

        // Only stored so far, so the next check must still see the 4:1 gain of -7.5 dB. As a
        // limiter the curve gives -20 - (-10) = -10 dB.
        curve.setRatio (10000.0f);
        EXPECT_NEAR (levelToDb (curve.getGain (input)), -7.5f, 1.0e-3f);

        curve.applyPendingSettings();
        EXPECT_NEAR (levelToDb (curve.getGain (input)), -10.0f, 1.0e-3f);

        // Applying again with nothing new stored must leave the curve as it is.
        curve.applyPendingSettings();
        EXPECT_NEAR (levelToDb (curve.getGain (input)), -10.0f, 1.0e-3f);
    }

    // No setter is called, so this pins the default settings: once applied, they must leave every
    // level of the sweep unchanged to within 1e-5.
    TEST (TransferCurve, FreshCurveGivesUnityGainOnceApplied)
    {
        TransferCurve curve;
        curve.applyPendingSettings();

        for (const float level : levelSweep())
            ASSERT_NEAR (curve.getGain (level), 1.0f, 1.0e-5f) << "at " << levelToDb (level) << " dBFS";
    }

    // Compares bit for bit, since equal settings must lead to equal coefficients. The helper has
    // to return void for ASSERT_EQ to compile, and a failure leaves only this helper, not the
    // calling test.
    void expectSameGains (const TransferCurve& actual, const TransferCurve& expected)
    {
        for (const float level : levelSweep())
            ASSERT_EQ (actual.getGain (level), expected.getGain (level)) << "at " << levelToDb (level) << " dBFS";
    }

    // The knee is applied before the ratio turns negative, and a negative ratio shrinks the knee.
    // Each apply must therefore derive the curve from all three current settings, not just from
    // the one that changed.
    TEST (TransferCurve, SettingsAppliedOneByOneGiveTheSameCurveAsAllAtOnce)
    {
        TransferCurve stepwise;
        stepwise.setKnee (1.92f);
        stepwise.applyPendingSettings();
        stepwise.setRatio (-10.0f);
        stepwise.applyPendingSettings();
        stepwise.setThreshold (normalisedThreshold (-30.0f));
        stepwise.applyPendingSettings();

        TransferCurve atOnce;
        configure (atOnce, -30.0f, -10.0f, 1.92f);

        expectSameGains (stepwise, atOnce);
    }

    TEST (TransferCurve, NaNSettingsAreRefused)
    {
        TransferCurve curve;
        configure (curve, -20.0f, 4.0f, 1.0f);

        const float nan = std::numeric_limits<float>::quiet_NaN();
        // Each setting is tried with NaN, and the curve must go on as if none of the calls had
        // been made. The comparison is with a second curve that never saw a NaN.
        curve.setThreshold (nan);
        curve.setRatio (nan);
        curve.setKnee (nan);
        curve.applyPendingSettings();

        TransferCurve expected;
        configure (expected, -20.0f, 4.0f, 1.0f);
        expectSameGains (curve, expected);
    }

    TEST (TransferCurve, SettingsStoredFromAnotherThreadAreNeverLost)
    {
        TransferCurve curve;
        configure (curve, -20.0f, 4.0f, 1.0f);

        std::atomic<bool> writerDone { false };
        const int changes = 20000;
        // Plain floats are enough: only the writer touches them while it runs, and the owner reads
        // them after join, which orders those reads after the writes.
        float lastThreshold = 0.0f, lastRatio = 0.0f, lastKnee = 0.0f;

        std::thread writer ([&]
                            {
                            // The fixed seed repeats the same settings on each run; only the
                            // interleaving of the two threads varies.
                            std::mt19937 random (1234);
                            std::uniform_real_distribution<float> thresholdDb (-60.0f, 0.0f), knee (0.0f, 1.92f);

                            for (int i = 0; i < changes; ++i)
                            {
                                lastThreshold = normalisedThreshold (thresholdDb (random));
                                lastRatio = legalRatios[random() % std::size (legalRatios)];
                                lastKnee = knee (random);
                                // The three stores are separate, so the owner may apply a new
                                // threshold with an old ratio or knee. Any such mix still consists
                                // of legal values, which is why the range check holds throughout.
                                curve.setThreshold (lastThreshold);
                                curve.setRatio (lastRatio);
                                curve.setKnee (lastKnee);
                            }

                            writerDone.store (true, std::memory_order_release); });

        // The owner keeps applying and evaluating while the settings change under it.
        bool gainsInRange = true;
        const auto levels = levelSweep();

        while (! writerDone.load (std::memory_order_acquire))
        {
            curve.applyPendingSettings();

            for (const float level : levels)
            {
                const float gain = curve.getGain (level);
                // Failures are collected instead of asserted on the spot. A fatal assertion would
                // return from the test while the writer is still joinable, and destroying a
                // joinable std::thread terminates the program.
                gainsInRange = gainsInRange && gain >= 0.0f && gain <= 1.0f;
            }
        }

        writer.join();
        // The writer may have stored its last settings after the loop's final apply, so one more
        // is needed before comparing.
        curve.applyPendingSettings();

        EXPECT_TRUE (gainsInRange);

        TransferCurve expected;
        expected.setThreshold (lastThreshold);
        expected.setRatio (lastRatio);
        expected.setKnee (lastKnee);
        expected.applyPendingSettings();
        expectSameGains (curve, expected);
    }

    //==============================================================================
    TEST (TransferCurve, ComputeGainWithAnInstantFollowerIsTheStaticGain)
    {
        // The graph relies on this: its follower has zero times.
        for (const int mode : { 0, 1 })
        {
            SCOPED_TRACE (mode);
            TransferCurve curve, reference;
            configure (curve, -30.0f, 4.0f, 1.0f);
            // The reference is only asked for its static gain and has no follower state, so any
            // lag in computeGain would show as a difference. The comparison is exact and covers
            // both follower modes.
            configure (reference, -30.0f, 4.0f, 1.0f);
            curve.followerMode = mode;

            auto levels = levelSweep();
            levels.insert (levels.end(), levels.rbegin(), levels.rend());

            for (const float level : levels)
                ASSERT_EQ (curve.computeGain (level, 0), reference.getGain (level)) << "at " << levelToDb (level) << " dBFS";
        }
    }

    // Mode 0 smooths the level and then looks up its gain; mode 1 looks up the gain and then
    // smooths that. After one time constant the results are far apart: about -8.49 dB for mode 0,
    // which is -11.31 x 0.75, and about -3.13 dB for mode 1, from 1 - 0.822 x 0.368 = 0.698.
    TEST (TransferCurve, ComputeGainFollowsTheLevelOrTheGainAsTheModeSays)
    {
        // 0 dBFS at -20 dB threshold and 4:1 gives -15 dB; then silence for one 10 ms release time constant.
        const float sampleRate = 48000.0f, releaseMs = 10.0f;
        // 10 ms at 48 kHz are 480 samples. Rounding to nearest keeps a float product slightly
        // under 480 from losing one.
        const int timeConstant = (int) std::lround (releaseMs * sampleRate * 0.001f);
        const float e = std::exp (-1.0f);

        // Level follower: the level falls to 1/e (-8.69 dBFS), whose static gain is -(20 - 8.69) x 0.75 dB.
        // Gain follower: the linear gain recovers 1 - 1/e of its way from -15 dB to unity.
        const struct
        {
            int mode;
            float expectedGainDb;
        } cases[] { { 0, -(20.0f + levelToDb (e)) * 0.75f }, { 1, levelToDb (1.0f - (1.0f - dBToLevel (-15.0f)) * e) } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.mode);
            TransferCurve curve;
            configure (curve, -20.0f, 4.0f, 0.0f);
            curve.followerMode = c.mode;
            // The coefficient is applied once per sample, so 480 silent samples multiply the
            // remaining distance by exp(-1 / 480) to the power of 480, which is 1 / e.
            curve.follower.releaseCoef = std::exp (-1.0f / (releaseMs * sampleRate * 0.001f));
            curve.follower.releaseTimeMs = releaseMs;

            // A single sample already reaches the full -15 dB, because only the release is changed
            // and the attack stays instant. This call also sets the state from which the release
            // below starts.
            EXPECT_NEAR (levelToDb (curve.computeGain (1.0f, 0)), -15.0f, 1.0e-3f);

            // The other channel keeps its own state.
            EXPECT_EQ (curve.computeGain (0.0f, 1), 1.0f);

            float gain = 0.0f;

            for (int i = 0; i < timeConstant; ++i)
                gain = curve.computeGain (0.0f, 0);

            EXPECT_NEAR (levelToDb (gain), c.expectedGainDb, 0.01f);
        }
    }
    //==============================================================================
    // getGain takes one logarithm and one power of two and no division. Any float evaluation of the
    // plain steps (n, then y, then 10^((1 - y) * -96 / 20) / L) carries rounding noise: about 1e-6
    // relative where the curve is a line, far more inside a narrow knee, whose parabola has
    // coefficients of the order of 1 / width. So getGain and the plain steps in float are both held
    // to a first-order bound of that noise around the exact result of the same coefficients.
    struct PlainGain
    {
        float gain;
        // noise is relative: the permitted absolute error is noise times exact.
        double exact, noise;
    };

    // Evaluates the coefficients the curve has already derived, so it judges the evaluation in
    // getGain and not the derivation. Example for a hard knee, threshold -20, ratio 4, input -10
    // dBFS: n = 0.8958, y = 0.25 n + 0.59375 = 0.8177, the output is (1 - y) x -96 = -17.5 dB, and
    // dividing by the level leaves -7.5 dB.
    PlainGain plainGain (const TransferCurve& c, float level)
    {
        // Both ends are exclusive, and everything outside takes the sloped line, even levels below
        // the knee. Callers have to sort those out first, as they should get unity gain.
        const bool knee = level > c.kneeLowLevel && level < c.kneeHighLevel;
        const float n = level < levelFloor ? 0.0f : (-96.0f - 20.0f * std::log10 (level)) / -96.0f;
        const float y = knee ? (c.kneeA * n * n + c.kneeB * n) + c.kneeC : c.slope * n + c.intercept;
        const float gain = std::min (std::pow (10.0f, (1.0f - y) * -96.0f / 20.0f) / level, 1.0f);

        // The float coefficients are widened, not recomputed, so exact and gain differ only by the
        // rounding of the steps themselves.
        const double a = c.kneeA, b = c.kneeB, s = c.slope;
        const double nd = level < levelFloor ? 0.0 : 1.0 + 20.0 / 96.0 * std::log10 ((double) level);
        const double yd = knee ? (a * nd * nd + b * nd) + (double) c.kneeC : s * nd + (double) c.intercept;
        // 4.8 is 96 / 20, which turns the normalised distance below 0 dBFS into a power of ten.
        const double xd = (1.0 - yd) * -4.8;
        const double exact = std::min (std::pow (10.0, xd) / (double) level, 1.0);

        // Rounding of n (logarithm, scaling), of y (its terms) and of the exponent, carried to the gain.
        const double eps = std::ldexp (1.0, -24);
        // eps is 2^-24, the largest relative error of one float rounding. Under the floor n is the
        // constant 0 and carries no error.
        const double dn = level < levelFloor ? 0.0 : eps * (5.0 * std::fabs (1.0 - nd) + 2.0 * std::fabs (nd));
        // The error of n reaches y through the slope at that point, 2an + b in the knee and s on
        // the line; the rounding of each term comes on top. In a narrow knee a and b are large and
        // nearly cancel, which makes this the dominant part.
        const double dy = knee ? std::fabs (2.0 * a * nd + b) * dn
                                     + eps * (2.0 * std::fabs (a) * nd * nd + std::fabs (b * nd) + std::fabs (a * nd * nd + b * nd) + std::fabs (yd))
                               : std::fabs (s) * dn + eps * (std::fabs (s * nd) + std::fabs (yd));
        const double dx = 4.8 * (dy + eps * std::fabs (1.0 - yd)) + 2.0 * eps * std::fabs (xd);

        // A small error dx in the exponent changes 10^x by the relative amount ln(10) x dx. The
        // last three eps cover the power, the division and the result.
        return { gain, exact, std::log (10.0) * dx + 3.0 * eps };
    }

    TEST (TransferCurve, GainMatchesThePlainStepsWithinTheirRoundingNoise)
    {
        std::vector<float> levels;

        // 0.05 is not exact in binary, so these levels drift slightly off the grid. That does no
        // harm, since each one is compared with the exact result for its own value.
        for (float dB = -140.0f; dB <= 20.0f; dB += 0.05f)
            levels.push_back (dBToLevel (dB));

        for (const float ratio : legalRatios)
            for (const float thresholdDb : { -96.0f, -80.0f, -60.0f, -45.0f, -30.0f, -20.0f, -10.0f, -3.0f, 0.0f })
                for (const float knee : { 0.0f, 0.001f, 0.01f, 0.1f, 0.5f, 1.0f, 1.92f })
                {
                    SCOPED_TRACE (::testing::Message() << "threshold " << thresholdDb << " dB, ratio " << ratio << ", knee " << knee);
                    TransferCurve curve;
                    configure (curve, thresholdDb, ratio, knee);

                    for (const float level : levels)
                    {
                        const float gain = curve.getGain (level);

                        // The second condition matters for a hard knee: a level equal to both ends
                        // is not above the lower one, yet it belongs to the line and is held to
                        // the noise bound instead of to unity.
                        if (! (level > curve.kneeLowLevel) && ! (level >= curve.kneeHighLevel))
                        {
                            ASSERT_EQ (gain, 1.0f) << "below the knee at " << levelToDb (level) << " dBFS";
                            continue;
                        }

                        const auto plain = plainGain (curve, level);

                        // Down to -600 dB; below, both forms underflow in their own ways.
                        if (plain.exact < 1.0e-30)
                            continue;

                        ASSERT_LE (std::fabs (gain - plain.exact), plain.noise * plain.exact)
                            << "gain " << gain << ", exact " << plain.exact << " at " << levelToDb (level) << " dBFS";
                        // Holding the plain float steps to the same bound tests the bound itself.
                        // If it were too tight for ordinary rounding, it would fail here as well.
                        ASSERT_LE (std::fabs (plain.gain - plain.exact), plain.noise * plain.exact)
                            << "plain gain " << plain.gain << ", exact " << plain.exact << " at " << levelToDb (level) << " dBFS";
                    }
                }
    }

    TEST (TransferCurve, UnusualLevelsGetThePlainGain)
    {
        // An extreme threshold moves the knee down to 0; infinity and 0 then take the plain steps.
        TransferCurve curve;
        // This value is already on the normalised scale and stands for (1 + 10) x -96 = -1056
        // dBFS. As a linear level that is far below the smallest float, so the knee's end becomes
        // exactly 0 and even a level of 0 counts as above it.
        curve.setThreshold (-10.0f);
        curve.setRatio (4.0f);
        curve.applyPendingSettings();
        ASSERT_EQ (curve.kneeHighLevel, 0.0f);

        const float inf = std::numeric_limits<float>::infinity();

        for (const float level : { 0.0f, std::numeric_limits<float>::denorm_min(), 1.0e-40f, inf })
        {
            SCOPED_TRACE (level);
            const auto plain = plainGain (curve, level);
            const float gain = curve.getGain (level);

            // Infinity ends as infinity divided by infinity, which is NaN, and std::min passes
            // that on when it is the first argument. NaN never compares equal, so this case needs
            // a branch of its own.
            if (std::isnan (plain.gain))
                EXPECT_TRUE (std::isnan (gain));
            else
                EXPECT_EQ (gain, plain.gain);
        }

        // Unlike infinity, a NaN input must still give unity, even with the knee's end at 0.
        EXPECT_EQ (curve.getGain (std::numeric_limits<float>::quiet_NaN()), 1.0f);
    }
} // namespace
