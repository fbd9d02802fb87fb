/*
 * Checks the envelope follower sample by sample: one-pole attack and release, hold, clamping, safe
 * division and automatic release, and the guessed power of ten against the plain one. Many tests
 * treat level and gain following as mirror images and go through follow and stateOf with a Kind,
 * so one body covers both directions. The tests write coefficients and states straight into the
 * follower's fields, and the follower carries its state from call to call, so the order of calls
 * within a test is part of what is checked. For automatic release, setTimes has to run before
 * samples are fed. Random inputs come from fixed seeds, so a failing run can be repeated.
 */
#include "engine/EnvelopeFollower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <tuple>
#include <vector>

namespace
{
    // The one-pole coefficient of t ms at a sample rate, as the engine makes it from the diode value k.
    float coefficient (float ms, float sampleRate, float k)
    {
        // Times under 0.001 ms give 0, an instant step, which also keeps a time of 0 out of the
        // divisor. Otherwise 10 ms at 48000 Hz with k = -1 is exp(-1/480), about 0.99792. A k
        // nearer to 0 lengthens the effective time.
        return ms < 0.001f ? 0.0f : std::exp (k / (ms * sampleRate * 0.001f));
    }

    // Gives the follower its times the way the engine does.
    void setTimes (EnvelopeFollower& f, float attackMs, float releaseMs, float sampleRate, float k, bool autoRelease)
    {
        // updateAutoRelease is handed just the sample rate, so the diode value, the times and
        // their coefficients must be in the fields before it runs.
        f.numerator = k;
        f.attackTimeMs = attackMs;
        f.attackCoef = coefficient (attackMs, sampleRate, k);
        f.releaseTimeMs = releaseMs;
        f.releaseCoef = coefficient (releaseMs, sampleRate, k);
        f.autoReleaseOn = autoRelease;

        // With automatic release off, the fields it derives (fastCoef, blend, the release steps)
        // keep whatever they held, so tests that read them pass true.
        if (autoRelease)
            f.updateAutoRelease (sampleRate);
    }

    // The two kinds attack in opposite directions: a level attacks upward from a resting 0, a gain
    // attacks downward from a resting 1.
    enum class Kind
    {
        level,
        gain
    };

    // Lets SCOPED_TRACE and the failure messages name the kind instead of printing a bare value.
    std::ostream& operator<< (std::ostream& os, Kind kind)
    {
        return os << (kind == Kind::level ? "level follower" : "gain follower");
    }

    float follow (EnvelopeFollower& f, Kind kind, float input, int channel = 0)
    {
        return kind == Kind::level ? f.followLevel (input, channel) : f.followGain (input, channel);
    }

    // Returns a reference, so a test can seed the state before a step as well as read it
    // afterwards.
    float& stateOf (EnvelopeFollower& f, Kind kind, int channel = 0)
    {
        return kind == Kind::level ? f.levelState[channel] : f.gainState[channel];
    }

    // The reset the engine applies when it switches to a follower.
    void resetAsOnModeChange (EnvelopeFollower& f, Kind kind)
    {
        // Rest is silence for a level and unity for a gain. The release reference starts at the
        // same value as the state, so that the automatic release does not measure from a leftover
        // of an earlier mode.
        const float start = kind == Kind::level ? 0.0f : 1.0f;
        stateOf (f, kind) = start;
        f.releaseReference[0] = start;
    }

    // A NaN compares unequal to itself, so tests that expect one check with isnan rather than
    // EXPECT_EQ.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    //==============================================================================
    TEST (EnvelopeFollower, OnePoleCoversOneMinusOneOverEOfAStepInOneTimeConstant)
    {
        const struct
        {
            const char* what;
            Kind kind;
            float start, input, timeMs, sampleRate, k;
        } cases[] { { "level attack", Kind::level, 0.0f, 1.0f, 10.0f, 48000.0f, -1.0f },
                    { "level attack, diode -0.5 doubles the time", Kind::level, 0.0f, 1.0f, 10.0f, 48000.0f, -0.5f },
                    { "level release", Kind::level, 1.0f, 0.0f, 100.0f, 44100.0f, -1.0f },
                    { "gain attack", Kind::gain, 1.0f, 0.25f, 5.0f, 96000.0f, -1.0f },
                    { "gain release, diode -0.4", Kind::gain, 0.25f, 1.0f, 250.0f, 48000.0f, -0.4f } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            EnvelopeFollower f;
            stateOf (f, c.kind) = c.start;
            // Both coefficients get the same value, so the result does not depend on which of the
            // two the step's direction selects.
            f.attackCoef = f.releaseCoef = coefficient (c.timeMs, c.sampleRate, c.k);

            // One time constant in samples, stretched by the diode value: 10 ms at 48000 Hz is 480
            // samples with k = -1 and 960 with k = -0.5. The 250 ms case with k = -0.4 runs for
            // 30000.
            const int samples = (int) std::lround (c.timeMs * c.sampleRate * 0.001f / -c.k);
            float state = c.start;

            for (int i = 0; i < samples; ++i)
                state = follow (f, c.kind, c.input);

            // After one time constant 1/e of the distance, about 0.368, is left: an attack from 0
            // to 1 ends near 0.632, a release from 1 to 0 near 0.368. The tolerance leaves room
            // for rounding that builds up over thousands of float steps.
            EXPECT_NEAR (state, c.input + (c.start - c.input) * std::exp (-1.0f), 1.0e-3f);
        }
    }

    TEST (EnvelopeFollower, InstantFollowerReturnsItsInput)
    {
        std::mt19937 random (42);
        // The ranges stay where a release is possible: levels start at twice the floor and gains
        // stay below 1, because a state at the floor or at unity does not release and would not
        // follow its input back.
        std::uniform_real_distribution<float> levels (levelFloor * 2.0f, 2.0f), gains (0.001f, 1.0f);
        EnvelopeFollower f;

        for (int i = 0; i < 10000; ++i)
        {
            const float level = levels (random);
            const float gain = gains (random);
            ASSERT_EQ (f.followLevel (level, 0), level);
            ASSERT_EQ (f.followGain (gain, 1), gain);
        }
    }

    TEST (EnvelopeFollower, ChannelsKeepTheirOwnState)
    {
        EnvelopeFollower f;
        f.attackCoef = f.releaseCoef = 0.5f;

        // Each kind is driven on a different channel, so a state shared between channels, or
        // between the two kinds, would show in one of the untouched values below.
        f.followLevel (1.0f, 0);
        f.followGain (0.5f, 1);

        EXPECT_EQ (f.levelState[0], 0.5f);
        EXPECT_EQ (f.levelState[1], 0.0f);
        EXPECT_EQ (f.gainState[0], 1.0f);
        // The gain state starts at 1, so half the way to 0.5 is 0.75, while the level goes from 0
        // halfway to 1.
        EXPECT_EQ (f.gainState[1], 0.75f);
    }

    //==============================================================================
    TEST (EnvelopeFollower, HoldDelaysTheReleaseByExactlyHoldSamples)
    {
        // A hold of 0 skips the inner loop, so there the very first quiet sample has to release.
        for (const Kind kind : { Kind::level, Kind::gain })
            for (const int hold : { 0, 1, 5, 480 })
            {
                SCOPED_TRACE (::testing::Message() << kind << ", hold " << hold);
                EnvelopeFollower f;
                f.holdSamples.store (hold);

                // Instant attack and release, so the hold alone keeps the state.
                const float loud = kind == Kind::level ? 1.0f : 0.25f;
                // For a gain, quiet is the larger value: the release climbs back to unity.
                const float quiet = kind == Kind::level ? 0.0f : 1.0f;
                ASSERT_EQ (follow (f, kind, loud), loud);

                // The attack sample itself does not use up the hold. With a hold of 5, quiet
                // samples 1 to 5 still return the loud value and the sixth returns the quiet one.
                for (int i = 1; i <= hold; ++i)
                    ASSERT_EQ (follow (f, kind, quiet), loud) << "sample " << i << " after the attack";

                EXPECT_EQ (follow (f, kind, quiet), quiet);
            }
    }

    TEST (EnvelopeFollower, EveryAttackStepRestartsTheHold)
    {
        for (const Kind kind : { Kind::level, Kind::gain })
        {
            SCOPED_TRACE (kind);
            EnvelopeFollower f;
            f.holdSamples.store (5);

            // Half way is an attack for both kinds, up from 0 or down from 1, and the second value
            // goes further in the same direction, so it counts as an attack again.
            const float first = 0.5f;
            const float second = kind == Kind::level ? 1.0f : 0.25f;
            const float quiet = kind == Kind::level ? 0.0f : 1.0f;

            follow (f, kind, first);

            // Uses up three of the five held samples. If the second attack did not reload the
            // hold, two would be left and the third quiet sample below would already release.
            for (int i = 0; i < 3; ++i)
                follow (f, kind, quiet);

            follow (f, kind, second);

            for (int i = 0; i < 5; ++i)
                ASSERT_EQ (follow (f, kind, quiet), second) << "sample " << i + 1 << " after the second attack";

            EXPECT_EQ (follow (f, kind, quiet), quiet);
        }
    }

    //==============================================================================
    TEST (EnvelopeFollower, LevelStateAtTheFloorDoesNotReleaseButRisesAgain)
    {
        EnvelopeFollower f;
        f.releaseCoef = 0.5f;

        // The floor itself is included: a state equal to it stays put, although the input is 0 and
        // the release coefficient would halve it.
        f.levelState[0] = levelFloor;
        EXPECT_EQ (f.followLevel (0.0f, 0), levelFloor);

        f.levelState[0] = levelFloor * 0.5f;
        EXPECT_EQ (f.followLevel (0.0f, 0), levelFloor * 0.5f);

        // The floor stops further release but does not clamp the result. One step halves 1.5
        // floors to 0.75 floors, which is below the floor, so the next step leaves it there.
        f.levelState[0] = levelFloor * 1.5f;
        EXPECT_EQ (f.followLevel (0.0f, 0), levelFloor * 0.75f);
        EXPECT_EQ (f.followLevel (0.0f, 0), levelFloor * 0.75f);

        // Staying at the floor must not block an attack. The attack coefficient was not set here,
        // and the default attack is instant, so the input comes back exactly.
        EXPECT_EQ (f.followLevel (0.1f, 0), 0.1f);
    }

    TEST (EnvelopeFollower, GainStateAtOrAboveOneDoesNotRelease)
    {
        EnvelopeFollower f;
        f.releaseCoef = 0.5f;

        // The input of 2 lies above the state, so this is the release direction; a state at unity
        // must still not follow it.
        f.gainState[0] = 1.0f;
        EXPECT_EQ (f.followGain (2.0f, 0), 1.0f);

        f.gainState[0] = 1.5f;
        EXPECT_EQ (f.followGain (2.0f, 0), 1.5f);

        // The control case: below unity the same coefficient does release, 0.5 going halfway to 1
        // and giving 0.75.
        f.gainState[0] = 0.5f;
        EXPECT_EQ (f.followGain (1.0f, 0), 0.75f);
    }

    TEST (EnvelopeFollower, ClampResetsStatesOutOfRange)
    {
        const struct
        {
            // A magnitude above 100 resets to 1, infinities of either sign included; a negative or
            // NaN result becomes 0. The limit is inclusive, so 100 stays. In the last case the
            // state is valid and the NaN comes in through the input.
            float state, input, expected;
        } cases[] { { 150.0f, 0.0f, 1.0f }, { inf, 0.0f, 1.0f }, { -inf, 0.0f, 1.0f }, { -0.5f, 0.0f, 0.0f }, { nan, 0.0f, 0.0f }, { 100.0f, 0.0f, 100.0f }, { 50.0f, 0.0f, 50.0f }, { 0.5f, nan, 0.0f } };

        for (const bool autoRelease : { false, true })
            for (const Kind kind : { Kind::level, Kind::gain })
                for (const auto& c : cases)
                {
                    SCOPED_TRACE (::testing::Message() << kind << (autoRelease ? ", automatic release" : "") << ", state " << c.state
                                                       << ", input " << c.input);
                    EnvelopeFollower f;

                    if (autoRelease)
                        setTimes (f, 10.0f, 100.0f, 48000.0f, -1.0f, true);

                    // Coefficients of 1 keep the state as it is, so only the clamp acts.
                    f.attackCoef = f.releaseCoef = 1.0f;
                    // Automatic release works with a coefficient per channel, so that one has to
                    // be pinned to 1 as well. This must follow setTimes, which writes the attack
                    // and release coefficients itself.
                    f.channelReleaseCoefs[0] = 1.0f;
                    stateOf (f, kind) = c.state;

                    EXPECT_EQ (follow (f, kind, c.input), c.expected);
                    // The stored state must be clamped along with the returned value, or the next
                    // sample would start from the bad one.
                    EXPECT_EQ (stateOf (f, kind), c.expected);
                }
    }

    TEST (EnvelopeFollower, NaNInputDuringTheHoldKeepsTheState)
    {
        EnvelopeFollower f;
        f.holdSamples.store (2);
        f.followLevel (0.5f, 0);

        // A NaN is not greater than the state, so it does not count as an attack and the hold
        // returns the stored 0.5. Without a hold, a NaN input ends as 0, as the clamp test shows.
        EXPECT_EQ (f.followLevel (nan, 0), 0.5f);
    }

    //==============================================================================
    TEST (EnvelopeFollower, SafeDivideGuardsEqualOperandsAndOverflow)
    {
        // A tenth of the largest finite float. Quotients of greater magnitude are cut to it with
        // their sign kept.
        const float saturated = 3.40282347e+37f;
        const struct
        {
            // Equal operands give 1 before anything is divided, which covers 0/0, inf/inf and
            // -0/0. Limiting acts on the quotient, not the operands: 1e30/1e-8 would be 1e38 and
            // saturates, while 1e38/20 is 5e36 and passes unchanged.
            float a, b, expected;
        } cases[] { { 1.0f, 0.0f, saturated },
                    { -1.0f, 0.0f, -saturated },
                    { 1.0f, -0.0f, saturated }, // a zero divisor counts as positive
                    { -1.0f, -1.0e-38f, saturated },
                    { 1.0e30f, 1.0e-8f, saturated },
                    { -1.0e30f, 1.0e-8f, -saturated },
                    { 0.0f, 0.0f, 1.0f },
                    { -2.5f, -2.5f, 1.0f },
                    { inf, inf, 1.0f },
                    { 1.0e-40f, 1.0e-40f, 1.0f },
                    { 1.0f, 2.0f, 0.5f },
                    { 6.0f, -3.0f, -2.0f },
                    { 1.0e38f, 20.0f, 5.0e36f },
                    { 0.0f, 0.0001f, 0.0f },
                    { -0.0f, 0.0f, 1.0f },
                    { -3.0f, 3.0f, -1.0f },
                    { 0.25f, -0.5f, -0.5f } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (::testing::Message() << c.a << " / " << c.b);
            EXPECT_FLOAT_EQ (EnvelopeFollower::safeDivide (c.a, c.b), c.expected);
        }

        // Two NaNs are not equal operands, so the result is NaN and not 1.
        EXPECT_TRUE (std::isnan (EnvelopeFollower::safeDivide (nan, nan)));
        EXPECT_TRUE (std::isnan (EnvelopeFollower::safeDivide (nan, 1.0f)));
        EXPECT_TRUE (std::isnan (EnvelopeFollower::safeDivide (1.0f, nan)));
    }

    //==============================================================================
    TEST (EnvelopeFollower, AutomaticReleaseChoosesItsVariantFromTheReleaseTime)
    {
        // Two comparisons are at work. Release against attack, with a tolerance of 0.001 ms,
        // decides whether the release depends on the programme; release against 35 ms decides the
        // inverted variant. A release of 20.002 ms with a 20 ms attack passes the first and is
        // inverted by the second.
        const struct
        {
            const char* what;
            float attackMs, releaseMs;
            bool programDependent, inverted;
        } cases[] { { "release longer than 35 ms", 10.0f, 300.0f, true, false },
                    { "release shorter than 35 ms", 10.0f, 20.0f, true, true },
                    { "release below 0.01 ms", 10.0f, 0.005f, true, true },
                    { "equal times", 20.0f, 20.0f, false, false },
                    { "times equal within 0.001 ms", 20.0f, 20.0005f, false, false },
                    { "times 0.002 ms apart", 20.0f, 20.002f, true, true } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            EnvelopeFollower f;
            setTimes (f, c.attackMs, c.releaseMs, 48000.0f, -1.0f, true);

            // 35 ms at 48000 Hz is 1680 samples. The fast coefficient does not depend on the times
            // set, so it is expected even where the times are equal.
            EXPECT_NEAR (f.fastCoef, std::exp (-1.0 / 1680.0), 1.0e-7);
            EXPECT_FLOAT_EQ (f.blendSetting, 0.2f);
            EXPECT_EQ (f.programDependent, c.programDependent);

            if (c.programDependent)
            {
                EXPECT_TRUE (f.levelReleaseStep == (c.inverted ? &EnvelopeFollower::autoReleaseLevelInverted : &EnvelopeFollower::autoReleaseLevel));
                EXPECT_TRUE (f.gainReleaseStep == (c.inverted ? &EnvelopeFollower::autoReleaseGainInverted : &EnvelopeFollower::autoReleaseGain));
            }
        }
    }

    // The per-sample coefficient of a release after an attack to the loud input, measured from the
    // state: (s[n+1] - x) / (s[n] - x). Stops once the state is within 0.005 of the quiet input.
    std::vector<double> measureRelease (EnvelopeFollower& f, Kind kind)
    {
        const float loud = kind == Kind::level ? 1.0f : 0.1f;
        const float quiet = kind == Kind::level ? 0.0f : 1.0f;
        resetAsOnModeChange (f, kind);

        // At 48000 Hz this is 100 ms, ten time constants of the 10 ms attack the callers set,
        // which leaves the state within about 0.00005 of the loud input.
        for (int i = 0; i < 4800; ++i)
            follow (f, kind, loud);

        std::vector<double> coefficients;
        double distance = std::abs ((double) stateOf (f, kind) - quiet);

        // The count limit ends the loop if a release stalls before it gets close to the quiet
        // input.
        while (distance > 0.005 && coefficients.size() < 1000000)
        {
            // A one-pole step multiplies the distance to its input by the coefficient, so the
            // ratio of two successive distances gives that coefficient back.
            const double next = std::abs ((double) follow (f, kind, quiet) - quiet);
            coefficients.push_back (next / distance);
            distance = next;
        }

        return coefficients;
    }

    // The effective coefficient over a window of samples, which averages out the state's rounding.
    double windowCoefficient (const std::vector<double>& coefficients, size_t start, size_t length)
    {
        // The geometric mean. The ratios telescope to last distance over first distance, so
        // rounding errors of the samples in between cancel.
        double product = 1.0;

        for (size_t i = start; i < start + length; ++i)
            product *= coefficients[i];

        return std::pow (product, 1.0 / (double) length);
    }

    struct ProgramDependentCase
    {
        Kind kind;
        float releaseMs;
    };

    // GoogleTest prints a parameter through this operator, so a failing instance is shown by its
    // kind and release time instead of its raw bytes.
    std::ostream& operator<< (std::ostream& os, const ProgramDependentCase& c)
    {
        return os << c.kind << ", release " << c.releaseMs << " ms";
    }

    class ProgramDependentRelease : public ::testing::TestWithParam<ProgramDependentCase>
    {
    };

    // A release starts with the coefficient of the set time and moves steadily toward the 35 ms one
    // as the state approaches the reference: faster for long releases, slower for short ones.
    TEST_P (ProgramDependentRelease, StartsAtTheReleaseTimeAndMovesToThirtyFiveMs)
    {
        const auto& c = GetParam();
        const float sampleRate = 48000.0f;
        EnvelopeFollower f;
        setTimes (f, 10.0f, c.releaseMs, sampleRate, -1.0f, true);
        ASSERT_TRUE (f.programDependent);

        // This is the coefficient of the set time, not always the slower one: for 20 ms it is
        // exp(-1/960), about 0.99896, below the 35 ms value of about 0.99940. For 300 ms it is
        // about 0.99993, above it.
        const double slow = coefficient (c.releaseMs, sampleRate, -1.0f);
        const double fast = std::exp (-1.0 / (35.0 * 48.0));
        const bool speedsUp = c.releaseMs > 35.0f;

        const auto coefficients = measureRelease (f, c.kind);
        const size_t window = 256;
        // Guards the window loop: a release that ended early would leave too few windows to show a
        // trend.
        ASSERT_GT (coefficients.size(), 20 * window);

        EXPECT_NEAR (coefficients.front(), slow, 1.0e-6);
        EXPECT_NEAR (windowCoefficient (coefficients, 0, 16), slow, 0.1 * std::abs (slow - fast)) << "no jump at the start";
        EXPECT_NEAR (windowCoefficient (coefficients, coefficients.size() - window, window), fast, 1.0e-5);

        double previous = windowCoefficient (coefficients, 0, window);

        // The windows do not overlap, and a remainder shorter than a window is left out.
        for (size_t start = window; start + window <= coefficients.size(); start += window)
        {
            const double current = windowCoefficient (coefficients, start, window);

            // A smaller coefficient is a faster release, so a release that speeds up must not let
            // the windows rise. The margin of 2e-7 allows for rounding that the averaging leaves
            // behind.
            if (speedsUp)
                ASSERT_LE (current, previous + 2.0e-7) << "window at " << start;
            else
                ASSERT_GE (current, previous - 2.0e-7) << "window at " << start;

            previous = current;
        }
    }

    // On a programme of random attacks and releases, every attack sets the coefficient to the release
    // time's own, and every interpolated coefficient is the interpolation of its step's state within
    // an ulp of a number just below 1 (the float state, offset and scale taken as exact).
    TEST_P (ProgramDependentRelease, EveryCoefficientIsTheInterpolationOfItsState)
    {
        const auto& c = GetParam();
        const float sampleRate = 48000.0f;
        EnvelopeFollower f;
        setTimes (f, 10.0f, c.releaseMs, sampleRate, -1.0f, true);
        resetAsOnModeChange (f, c.kind);

        std::mt19937 random (7);
        std::uniform_real_distribution<float> levels (0.0f, 1.0f);
        float level = 0.5f;
        int attacks = 0, interpolated = 0;
        double worst = 0.0;

        for (int i = 0; i < 96000; ++i)
        {
            if (i % 4000 == 0)
                level = levels (random);

            // The difference of two uniform values favours small ones, so the input often falls
            // below the state and releases are frequent. The absolute value makes the result
            // independent of which draw is evaluated first.
            const float noise = std::abs (levels (random) - levels (random)) * level;
            const float input = c.kind == Kind::level ? std::max (noise, levelFloor) : 1.0f - noise;
            const float before = stateOf (f, c.kind);
            // Saved before the step, so that a coefficient which was merely kept can be told from
            // one newly computed.
            const float previousCoef = f.channelReleaseCoefs[0];
            follow (f, c.kind, input);
            const float coef = f.channelReleaseCoefs[0];

            if (c.kind == Kind::level ? input > before : input < before)
            {
                ASSERT_EQ (coef, f.slowCoef) << "sample " << i;
                ++attacks;
            }
            else if (coef != f.fastCoef && coef != previousCoef)
            {
                // Steps that kept their coefficient or fell back to fastCoef are left out, as they
                // hold no interpolation of this state. For the rest the formula is repeated in
                // double, so that its own rounding hardly counts.
                const double state = stateOf (f, c.kind);
                const double exact = (std::pow (10.0, state * (double) f.blend) - f.interpOffset[0]) / f.interpScale[0];
                worst = std::max (worst, std::abs (coef - exact));
                ++interpolated;
            }
        }

        // The two counts keep the test from passing on a run that hardly reached either branch.
        EXPECT_GT (attacks, 1000);
        EXPECT_GT (interpolated, 10000);
        // Floats just below 1 are 2^-24 apart, about 5.96e-8.
        EXPECT_LE (worst, 6.0e-8);
    }

    // One release time on each side of 35 ms, so both the normal and the inverted step run for
    // each kind.
    INSTANTIATE_TEST_SUITE_P (EnvelopeFollower,
                              ProgramDependentRelease,
                              ::testing::Values (ProgramDependentCase { Kind::level, 300.0f },
                                                 ProgramDependentCase { Kind::gain, 300.0f },
                                                 ProgramDependentCase { Kind::level, 20.0f },
                                                 ProgramDependentCase { Kind::gain, 20.0f }));

    TEST (EnvelopeFollower, EqualTimesUseThePlainRelease)
    {
        for (const Kind kind : { Kind::level, Kind::gain })
        {
            SCOPED_TRACE (kind);
            EnvelopeFollower f;
            setTimes (f, 10.0f, 10.0f, 48000.0f, -1.0f, true);
            ASSERT_FALSE (f.programDependent);

            const auto coefficients = measureRelease (f, kind);
            ASSERT_GT (coefficients.size(), 1000u);

            const double plain = coefficient (10.0f, 48000.0f, -1.0f);
            // The first and the last coefficients must both be that of 10 ms, about 0.99792. A
            // drift toward the 35 ms value of 0.99940 would miss the tolerance by far.
            EXPECT_NEAR (coefficients.front(), plain, 1.0e-6);
            EXPECT_NEAR (windowCoefficient (coefficients, coefficients.size() - 64, 64), plain, 1.0e-6);
        }
    }

    // With a release of a few microseconds the interpolated coefficient used to turn negative, throwing
    // the state past its input: the gain rose above unity and the level fell to 0.
    TEST (EnvelopeFollower, NoStepThrowsTheStatePastItsInput)
    {
        std::mt19937 random (7);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);

        for (const Kind kind : { Kind::level, Kind::gain })
            for (const float releaseMs : { 0.0f, 0.005f, 0.009f, 0.02f, 5.0f, 20.0f, 35.0f, 300.0f })
                for (const float attackMs : { 0.0f, 0.05f, 10.0f, 100.0f })
                    for (const float sampleRate : { 44100.0f, 192000.0f })
                        for (const float k : { -1.0f, -0.4f })
                        {
                            SCOPED_TRACE (::testing::Message() << kind << ", attack " << attackMs << " ms, release " << releaseMs
                                                               << " ms, " << sampleRate << " Hz, diode " << k);
                            EnvelopeFollower f;
                            setTimes (f, attackMs, releaseMs, sampleRate, k, true);
                            resetAsOnModeChange (f, kind);

                            // Bursts of random levels (or of the gains a curve gives them), with pauses.
                            float amplitude = 1.0f;

                            for (int i = 0; i < 20000; ++i)
                            {
                                // A new amplitude every 500 samples, 0 in about a third of the
                                // draws, so releases also run for longer stretches without attacks
                                // between them.
                                if (i % 500 == 0)
                                    amplitude = random() % 3 == 0 ? 0.0f : unit (random);

                                const float level = amplitude * unit (random);
                                // Maps levels of 0 to 1 to gains of 1 down to 0.1, so louder input
                                // means a lower gain.
                                const float input = kind == Kind::level ? level : 1.0f - 0.9f * level;
                                const float before = stateOf (f, kind);
                                const float after = follow (f, kind, input);
                                const float tolerance = 1.0e-6f;

                                // With a coefficient between 0 and 1 a step lands between the old
                                // state and the input. A negative coefficient would carry it past
                                // the input, one above 1 away from it.
                                ASSERT_GE (after, std::min (before, input) - tolerance) << "sample " << i;
                                ASSERT_LE (after, std::max (before, input) + tolerance) << "sample " << i;
                            }
                        }
    }

    //==============================================================================
    // A release coefficient outside [fastCoef, 1] (or [0, fastCoef]) becomes fastCoef, also where that
    // range is empty: with a positive numerator fastCoef exceeds 1.
    TEST (EnvelopeFollower, ReleaseCoefficientsOutsideTheirRangeBecomeTheFastOne)
    {
        for (const float k : { -1.0f, 0.5f })
            for (const float releaseMs : { 5.0f, 300.0f })
            {
                SCOPED_TRACE (::testing::Message() << "diode " << k << ", release " << releaseMs << " ms");
                EnvelopeFollower f;
                setTimes (f, 10.0f, releaseMs, 48000.0f, k, true);
                f.levelState[0] = 0.5f;
                f.followLevel (0.9f, 0);

                for (int i = 0; i < 50; ++i)
                {
                    f.followLevel (0.0f, 0);
                    const float coef = f.channelReleaseCoefs[0];
                    // A positive k turns the order of the coefficients around: 300 ms gives
                    // exp(0.5/14400), below the fast exp(0.5/1680), and so counts as inverted,
                    // while 5 ms does not and is left with the empty range from fastCoef down to
                    // 1.
                    const bool inverted = f.slowCoef <= f.fastCoef;
                    const float low = inverted ? 0.0f : f.fastCoef;
                    const float high = inverted ? f.fastCoef : 1.0f;

                    // Written as a negation so that a NaN coefficient, which fails both
                    // comparisons, also has to have been replaced.
                    if (! (coef >= low && coef <= high))
                    {
                        ASSERT_EQ (coef, f.fastCoef) << "step " << i;
                    }
                }
            }
    }

    //==============================================================================
    // The release steps of the block routines take 10^x with the integer of its reduction guessed
    // from the previous call; a wrong guess must never show in the result.
    TEST (EnvelopeFollower, GuessedPowersOfTenAreThePowersOfTenBitForBit)
    {
        std::mt19937 random (17);
        std::uniform_real_distribution<float> steps (-0.02f, 0.02f);
        std::uniform_real_distribution<float> jumps (-40.0f, 40.0f);
        follower::PowerOfTenGuess guessed;
        float x = 0.0f;

        for (int i = 0; i < 200000; ++i)
        {
            // Mostly small moves, as a release's state makes them, now and then a jump (out of the
            // fast range too), and the special values.
            x = i % 1000 == 0 ? jumps (random) : x + steps (random);
            const float special[] = { 0.0f, -0.0f, nan, inf, -inf, 37.5f, -37.5f, 38.0f, 0.150515f };
            // The special value replaces only the argument and leaves x alone, so the following
            // call returns to the walk with a guess left over from the special one.
            const float argument = i % 5000 == 1 ? special[(size_t) (i / 5000) % std::size (special)] : x;

            const float expected = powerOfTen (argument);
            const float actual = guessed (argument);

            if (std::isnan (expected))
                ASSERT_TRUE (std::isnan (actual)) << argument;
            else
                ASSERT_EQ (actual, expected) << "10^" << argument;
        }
    }

    // The same for the release coefficient, whose terms the guess also keeps from call to call: a
    // retune after an attack, offsets and scales changed without one, and terms that cannot be used
    // (a zero, denormal, NaN or huge scale) must all give the plain results.
    TEST (EnvelopeFollower, GuessedReleaseCoefficientsAreThePlainOnesBitForBit)
    {
        std::mt19937 random (23);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        const follower::PlainPowerOfTen plain;
        follower::PowerOfTenGuess guessed;
        const float blend = 0.2f;
        float state = 0.5f, coef = 0.9998f, offset = 1500.0f, scale = 1500.0f;
        const float oddScales[] = { 0.0f, -0.0f, 1.0e-40f, nan, inf, 3.0e38f, -2.0e-3f, 1.0f };
        const float oddOffsets[] = { nan, -inf, 1.0e38f, 0.0f };

        for (int i = 0; i < 200000; ++i)
        {
            if (i % 997 == 0)
            {
                offset = (unit (random) - 0.5f) * 4000.0f;
                scale = (unit (random) - 0.3f) * 4000.0f;

                // Only every third change announces itself. After the others the terms kept from
                // earlier calls are out of date, and the guess has to notice that from its
                // arguments.
                if (i % 3 == 0)
                    guessed.retune (offset, scale);
            }

            // An odd scale stays in use until the next regular change, so it meets many steps. The
            // periods 997, 4999 and 7919 share no factor, so odd scales and odd offsets meet in
            // changing combinations.
            if (i % 4999 == 0)
                scale = oddScales[(size_t) (i / 4999) % std::size (oddScales)];

            if (i % 7919 == 0)
                offset = oddOffsets[(size_t) (i / 7919) % std::size (oddOffsets)];

            // A release's small moves, now and then a jump (out of the fast range too).
            const float input = i % 1500 == 0 ? (unit (random) - 0.5f) * 400.0f : state * unit (random);
            const float difference = state - input;
            state = difference * coef + input;

            // A non-finite state would carry on into every later step and leave nothing but NaN to
            // compare.
            if (! std::isfinite (state))
                state = 0.5f;

            // One tuple feeds both calls, so they get identical bits. The second and fourth values
            // are the parts of the exponent: blend * difference * coef + blend * input equals
            // blend * state, apart from rounding.
            const auto args = std::make_tuple (state, blend * difference, coef, blend * input, blend, offset, scale);
            const float expected = std::apply ([&] (auto... a)
                                               { return plain.releaseCoefficient (a...); },
                                               args);
            const float actual = std::apply ([&] (auto... a)
                                             { return guessed.releaseCoefficient (a...); },
                                             args);

            if (std::isnan (expected))
                ASSERT_TRUE (std::isnan (actual)) << "step " << i;
            else
                ASSERT_EQ (actual, expected) << "step " << i << ", state " << state << ", offset " << offset << ", scale " << scale;

            // The plain result drives the next step, as in a real release. Values of magnitude 1
            // or more, or not finite, are swapped for 0.9998 so that the state does not run away.
            coef = std::isfinite (expected) && std::abs (expected) < 1.0f ? expected : 0.9998f;
        }
    }
} // namespace
