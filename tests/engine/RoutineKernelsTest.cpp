/*
 * Compares the fast forms in the routines namespace, and the engine's compiled loops, with plainer
 * forms of the same steps. The first tests take single kernels: powers of linked gains, static
 * gains of many levels with a fixed and a ramping threshold, and the envelope follower's steps.
 * The last two run whole processors twice on the same seeded noise, once with routinesByPointer
 * off and once with it on, and compare the outputs. Apart from the powers, which may differ by a
 * millionth, results are mostly compared by their bits, so a change in the order of float
 * operations in one form has to be made in the other too.
 */
#include <gtest/gtest.h>

#include "engine/RoutineSupport.h"
#include "processor/Constants.h"
#include "support/ProcessorFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

// The block routines' own forms of the per-sample steps, against the straightforward forms they
// stand in for.

TEST (RoutineKernels, LinkedGainsRaisedToTheBalanceExponentsStayWithinAMillionthOfThePower)
{
    // Gains are drawn by their logarithm, which spreads them evenly over the decades from about
    // 1.6e-5 to 1 instead of crowding them near 1.
    std::mt19937 random (5);
    std::uniform_real_distribution<float> logGains (-4.8f, 0.0f);
    std::uniform_real_distribution<float> exponents (0.0f, 1.0f);

    for (int i = 0; i < 20000; ++i)
    {
        const float g = std::pow (10.0f, logGains (random));
        const float e = exponents (random);
        // The reference is computed in double, so its own rounding is far smaller than the
        // tolerance. That tolerance is relative: for a result of 0.001 it is 1.0e-9.
        const double exact = std::pow ((double) g, (double) e);

        // One object is built from the gain and then raised to an exponent, while balancedGain
        // gets the gain's log10 from its caller. Both have to meet the same bound.
        routines::BalancedGains balanced (g);
        ASSERT_NEAR (balanced.raisedTo (e), exact, 1.0e-6 * exact) << g << " ^ " << e;
        ASSERT_NEAR (EngineCore::balancedGain (g, std::log10 (g), e), exact, 1.0e-6 * exact) << g << " ^ " << e;
    }
}

TEST (RoutineKernels, LinkedGainsKeepTheSpecialExponentsAndGains)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // The logarithm handed to balancedGain is minus infinity for a gain of 0 and NaN for -0.5 and
    // NaN, so these gains also show that such a logarithm does not reach the result.
    for (float g : { 0.25f, 1.0f, 1.0e-5f, 0.0f, -0.5f, nan })
    {
        SCOPED_TRACE (g);
        routines::BalancedGains balanced (g);

        // g to the power 0 is no compression, even for a gain of 0.
        EXPECT_EQ (balanced.raisedTo (0.0f), 1.0f);
        EXPECT_EQ (EngineCore::balancedGain (g, std::log10 (g), 0.0f), 1.0f);

        if (g > 0.0f)
        {
            // g to the power 1 is g itself, bit for bit.
            EXPECT_EQ (balanced.raisedTo (1.0f), g);
            EXPECT_EQ (EngineCore::balancedGain (g, std::log10 (g), 1.0f), g);
        }
        else
        {
            // NaN comes here as well, because g > 0 is false for it. A gain that is not positive
            // gives 0 for the nonzero exponents tested, where a plain power would give NaN for
            // -0.5 to the power 0.5.
            EXPECT_EQ (balanced.raisedTo (0.5f), 0.0f);
            EXPECT_EQ (balanced.raisedTo (1.0f), 0.0f);
            EXPECT_EQ (EngineCore::balancedGain (g, std::log10 (g), 0.5f), 0.0f);
        }
    }
}

//==============================================================================
namespace
{
    // Stricter than ==, which holds 0.0 and -0.0 for equal, and at the same time able to match NaN
    // with NaN, provided that sign and payload agree.
    bool sameBits (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof a) == 0;
    }

    /** Levels across the whole float range: every binade from the smallest denormal to the largest
    float, the knee's surroundings, and the special values. */
    std::vector<float> testLevels (const TransferCurve& curve)
    {
        // The seed is fixed, so the curves are tested with the same random levels; the levels
        // around the knee differ from curve to curve.
        std::mt19937 random (11);
        std::uniform_real_distribution<float> mantissa (1.0f, 2.0f);
        std::vector<float> levels;

        // Eight levels for each of 277 exponents make 2216. With e = -149 the value lies between
        // 2^-150 and 2^-149, so it rounds to the smallest denormal or, for a mantissa of exactly
        // 1, to 0.
        for (int e = -149; e <= 127; ++e)
            for (int i = 0; i < 8; ++i)
                levels.push_back (std::ldexp (mantissa (random), e - 1));

        // A few floats either side of the knee's ends and of the level floor.
        for (float edge : { curve.kneeLowLevel, curve.kneeHighLevel, levelFloor })
        {
            // Three steps of one float each way, with the edge itself, make seven levels per edge.
            // These show whether both forms put a level exactly on the boundary, or right beside
            // it, into the same part of the curve.
            float below = edge, above = edge;
            levels.push_back (edge);

            for (int i = 0; i < 3; ++i)
            {
                below = std::nextafter (below, 0.0f);
                above = std::nextafter (above, std::numeric_limits<float>::max());
                levels.insert (levels.end(), { below, above });
            }
        }

        const float inf = std::numeric_limits<float>::infinity();
        levels.insert (levels.end(), { 0.0f, -0.0f, -1.0f, -1.0e-30f, inf, -inf, std::numeric_limits<float>::quiet_NaN(),
                                       std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max() });

        // Shuffling puts levels from different parts of the curve next to each other. In the
        // sorted order a group handled together would mostly lie in one part, and the choice made
        // per level would hardly be tested.
        std::shuffle (levels.begin(), levels.end(), random);
        return levels;
    }
} // namespace

TEST (RoutineKernels, StaticGainsOfManyLevelsAreTheCurvesGainsBitForBit)
{
    const struct
    {
        float thresholdDb, ratio, knee;
    } settings[] = { { -20.0f, 4.0f, 0.0f }, { -20.0f, 4.0f, 0.4f }, { -60.0f, 1000.0f, 1.92f }, { 0.0f, 1.0f, 0.0f }, { -96.0f, 2.0f, 0.0f }, { -40.0f, -3.0f, 1.0f }, { -6.0f, 9.9f, 0.05f }, { -30.0f, 0.5f, 0.2f }, { -10.0f, -1.0f, 0.0f }, { -50.0f, 1.5f, 1.92f } };

    for (const auto& setting : settings)
    {
        SCOPED_TRACE (testing::Message() << setting.thresholdDb << " dB, ratio " << setting.ratio << ", knee " << setting.knee);

        TransferCurve curve;
        // Maps decibels to the curve's own scale, on which -96 dB is 0 and 0 dB is 1: -20 dB
        // becomes (-96 + 20) / -96, about 0.79.
        curve.setThreshold ((-96.0f - setting.thresholdDb) / -96.0f);
        curve.setRatio (setting.ratio);
        curve.setKnee (setting.knee);
        // The settings have to be applied before testLevels runs, as that reads the knee's ends
        // and getGain is the reference for the results.
        curve.applyPendingSettings();

        const auto levels = testLevels (curve);

        // Both forms, the baseline's and (where this processor runs it) the AVX2 one.
        for (bool avx2 : { false, true })
        {
            // Calling the AVX2 form on a processor without these instructions would end the
            // program, so there the baseline is tested alone.
            if (avx2 && ! routines::detail::processorHasAvx2)
                continue;

            SCOPED_TRACE (avx2 ? "AVX2" : "baseline");
            // A new vector for each form starts at zero, so results of the form before cannot
            // stand in for gains that this one fails to write.
            std::vector<float> gains (levels.size());
            (avx2 ? routines::detail::staticGainsAvx2 : routines::detail::staticGainsWide) (curve, levels.data(), gains.data(), (int) levels.size());

            // The reference is getGain, called for one level at a time on the same curve.
            for (size_t i = 0; i < levels.size(); ++i)
                ASSERT_TRUE (sameBits (gains[i], curve.getGain (levels[i]))) << "level " << levels[i] << ": " << gains[i] << " vs " << curve.getGain (levels[i]);
        }
    }
}

// While the threshold ramps, each level takes the curve of its own sample's step.
TEST (RoutineKernels, RampedStaticGainsAreTheGainsOfEachStepsCurveBitForBit)
{
    for (float knee : { 0.0f, 0.4f, 1.92f })
    {
        SCOPED_TRACE (testing::Message() << "knee " << knee);

        TransferCurve curve;
        curve.setThreshold (0.75f);
        curve.setRatio (4.0f);
        curve.setKnee (knee);
        curve.applyPendingSettings();

        // Levels of every kind; each batch's steps move the threshold down to near 0 and back.
        const auto levels = testLevels (curve);
        // Levels are taken in full batches of the length CurveSteps holds; a remainder shorter
        // than that is left out by the loop's condition.
        const int count = routines::CurveSteps::length;
        int step = 0;

        for (size_t start = 0; start + (size_t) count <= levels.size(); start += (size_t) count)
        {
            routines::CurveSteps steps;
            float expected[routines::CurveSteps::length];

            // `step` runs on across the batches while j starts again at 0, so the ramp continues
            // from one batch into the next.
            for (int j = 0; j < count; ++j, ++step)
            {
                // A triangle of 400 steps: 0.8005 at step 0, 0.0005 at step 200 and 0.7965 at step
                // 399. The small offset keeps the threshold above 0.
                const float t = 0.0005f + std::fabs (0.8f - 0.004f * (float) (step % 400));
                curve.setThreshold (t);
                curve.applyPendingSettings();
                // The step is recorded and the expected gain taken while the curve stands at this
                // threshold. After the loop the curve holds the last step, so neither could be had
                // from it any more.
                steps.record (curve, j);
                expected[j] = curve.getGain (levels[start + (size_t) j]);
            }

            steps.count = count;
            // Kept for comparison after each form has run. The second form gets the curve as the
            // first left it, so a form that does not end on the last step would also disturb what
            // follows.
            const float lastOffset = curve.lineLogOffset, lastKneeB = curve.kneeB;

            for (bool avx2 : { false, true })
            {
                if (avx2 && ! routines::detail::processorHasAvx2)
                    continue;

                float gains[routines::CurveSteps::length];
                (avx2 ? routines::detail::staticGainsRampedAvx2 : routines::detail::staticGainsRampedWide) (curve, steps, levels.data() + start, gains, count);

                for (int j = 0; j < count; ++j)
                    ASSERT_TRUE (sameBits (gains[j], expected[j])) << (avx2 ? "AVX2" : "baseline") << ", level " << levels[start + (size_t) j]
                                                                   << " at step " << j << ": " << gains[j] << " vs " << expected[j];

                // The curve is the one of the last step again.
                EXPECT_TRUE (sameBits (curve.lineLogOffset, lastOffset));
                EXPECT_TRUE (sameBits (curve.kneeB, lastKneeB));
            }
        }
    }
}

// Two followers with the same settings get the same input: one through its own followGain and
// followLevel, the other through FollowerSteps. Release kind, hold, follower type, channel count
// and batching combine to 48 runs, since each can lead to a different path through the steps.
TEST (RoutineKernels, FollowerStepsAreTheFollowersStepsBitForBit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // Release times for the plain release and for both variants of the program-dependent one.
    enum class Release
    {
        plain,
        slowerThanFast,
        fasterThanFast
    };

    for (Release release :
         { Release::plain, Release::slowerThanFast, Release::fasterThanFast })
        for (int holdSamples : { 0, 3 })
            for (bool gainFollower : { false, true })
                for (int detectors : { 1, 2 })
                    for (bool batched : { false, true })
                    {
                        SCOPED_TRACE (
                            testing::Message()
                            << "release " << (int) release << ", hold " << holdSamples
                            << (gainFollower ? ", gain" : ", level") << " follower, "
                            << detectors << " channels" << (batched ? ", batched" : ""));

                        // `reference` is stepped by its own methods, `follower` by FollowerSteps.
                        // The loop below sets both alike, as any difference in settings would show
                        // up as a difference in bits.
                        EnvelopeFollower reference, follower;

                        for (auto* f : { &reference, &follower })
                        {
                            f->attackCoef = 0.9f;
                            f->releaseCoef = 0.99f;
                            f->holdSamples.store (holdSamples);

                            if (release != Release::plain)
                            {
                                // 300 ms or 2 ms at 4.8 kHz, against the 35 ms of the fast
                                // coefficient.
                                f->numerator = -1.0f;
                                f->attackTimeMs = 0.5f;
                                f->releaseTimeMs =
                                    release == Release::slowerThanFast ? 300.0f : 2.0f;
                                // 300 ms are 1440 samples at 4.8 per millisecond, which gives
                                // about 0.9993; 2 ms are 9.6 samples and give about 0.901. The 35
                                // ms of the fast coefficient are 168 samples or about 0.994, so
                                // the two times lie on either side of it.
                                f->releaseCoef = std::exp (-1.0f / (f->releaseTimeMs * 4.8f));
                                f->autoReleaseOn = true;
                                // Comes last, after the times, the release coefficient and the
                                // switch are set, so that the update finds the finished settings.
                                f->updateAutoRelease (4800.0f);
                            }
                        }

                        // Makes sure that the settings really turned the program-dependent release
                        // on or left it off; otherwise several of the runs would test the same
                        // path.
                        ASSERT_EQ (follower.programDependent, release != Release::plain);

                        // Signals that rise and fall at random, and values the clamp has
                        // to catch.
                        std::mt19937 random (3);
                        std::uniform_real_distribution<float> values (0.0f, 1.2f);
                        std::vector<float> inputs[2];

                        for (auto& channel : inputs)
                        {
                            // The scale changes after 250 samples between 1 and 0.01, so the
                            // follower gets long falls and rises besides the random movement from
                            // sample to sample.
                            for (int i = 0; i < 3000; ++i)
                                channel.push_back (values (random) * (i % 500 < 250 ? 1.0f : 0.01f));

                            // Nine special values go in at random places, which makes each channel
                            // 3009 samples long. The two channels get them at places drawn
                            // separately, so a NaN in one can meet an ordinary value in the other.
                            for (float special :
                                 { nan, inf, -inf, -1.0f, 150.0f, 1.0e-30f, 0.0f, nan, 0.5f })
                                channel.insert (
                                    channel.begin() + (std::ptrdiff_t) (random() % channel.size()),
                                    special);
                        }

                        const int count = (int) inputs[0].size();
                        std::vector<float> expected[2];

                        // Channels take turns within a sample. The order matters as soon as they
                        // share state, and `blend`, compared at the end, has no channel index.
                        for (int i = 0; i < count; ++i)
                            for (int d = 0; d < detectors; ++d)
                                expected[d].push_back (
                                    gainFollower
                                        ? reference.followGain (inputs[d][(size_t) i], d)
                                        : reference.followLevel (inputs[d][(size_t) i], d));

                        // Copies of the inputs, which the steps below overwrite in place with
                        // their results.
                        std::vector<float> actual[2] = { inputs[0], inputs[1] };
                        {
                            // `steps` lives in a block of its own, so it is gone before the states
                            // are compared. Those are read from the follower itself, to which the
                            // steps hand them back.
                            routines::FollowerSteps steps (follower);

                            // In runs of uneven length, as the routines' batches end with
                            // the block.
                            for (int start = 0; start < count; start += 61)
                            {
                                // 3009 samples make 49 runs of 61 and a last one of 20. State must
                                // carry over from run to run, because the reference went through
                                // the samples without a break.
                                const int n = std::min (61, count - start);

                                if (batched)
                                {
                                    // follow takes one pointer per channel and the channel count
                                    // as a template argument, so the array's size has to fit the
                                    // first argument of the call chosen below.
                                    float* const one[1] = { actual[0].data() + start };
                                    float* const two[2] = { actual[0].data() + start,
                                                            actual[1].data() + start };

                                    if (detectors == 1)
                                        gainFollower ? steps.follow<1, true> (one, n)
                                                     : steps.follow<1, false> (one, n);
                                    else
                                        gainFollower ? steps.follow<2, true> (two, n)
                                                     : steps.follow<2, false> (two, n);
                                }
                                else
                                {
                                    for (int i = start; i < start + n; ++i)
                                        for (int d = 0; d < detectors; ++d)
                                        {
                                            // A reference into `actual`: the sample is the input
                                            // of the step and is then replaced by its result, as
                                            // in the batched form.
                                            auto& v = actual[d][(size_t) i];
                                            v = gainFollower ? steps.followGain (v, d)
                                                             : steps.followLevel (v, d);
                                        }
                                }
                            }
                        }

                        for (int d = 0; d < detectors; ++d)
                            for (int i = 0; i < count; ++i)
                                ASSERT_TRUE (
                                    sameBits (actual[d][(size_t) i], expected[d][(size_t) i]))
                                    << "channel " << d << ", sample " << i << ": "
                                    << actual[d][(size_t) i] << " vs "
                                    << expected[d][(size_t) i];

                        // The states went back to the follower.
                        for (int d = 0; d < 2; ++d)
                        {
                            // Both channels are compared even when a single one was stepped. The
                            // second must then still hold its initial state, which shows that the
                            // steps did not write beyond their channels.
                            EXPECT_TRUE (
                                sameBits (follower.levelState[d], reference.levelState[d]));
                            EXPECT_TRUE (
                                sameBits (follower.gainState[d], reference.gainState[d]));
                            EXPECT_EQ (follower.holdCounters[d], reference.holdCounters[d]);
                            EXPECT_TRUE (sameBits (follower.channelReleaseCoefs[d],
                                                   reference.channelReleaseCoefs[d]));
                            EXPECT_TRUE (sameBits (follower.releaseReference[d],
                                                   reference.releaseReference[d]));
                            EXPECT_TRUE (sameBits (follower.interpScale[d],
                                                   reference.interpScale[d]));
                            EXPECT_TRUE (sameBits (follower.interpOffset[d],
                                                   reference.interpOffset[d]));
                        }

                        EXPECT_TRUE (sameBits (follower.blend, reference.blend));
                    }
}

// A release step that is not one of the follower's own runs through the follower's pointer.
TEST (RoutineKernels, FollowerStepsRunAReleaseStepOfTheirOwnThroughTheFollower)
{
    // Static because a lambda that captures something cannot become a plain function pointer. It
    // is set to 0 again on the next line, as it would otherwise keep its count when the test is
    // repeated in one process.
    static int calls = 0;
    calls = 0;

    EnvelopeFollower follower;
    follower.attackCoef = 0.5f;
    follower.programDependent = true;
    // The replacement copies the input straight into the gain state, a result that an ordinary
    // release with a time constant would not give, so its use can be seen in the values.
    follower.gainReleaseStep = [] (EnvelopeFollower& f, const float& input, const int& channel) noexcept
    {
        ++calls;
        f.gainState[channel] = input;
    };

    {
        routines::FollowerSteps steps (follower);
        // The gain state starts at 1. With a coefficient of 0.5 the first value gives 0.5 * 1 +
        // 0.5 * 0.2 = 0.6; 0.9 lies above that, so it is a release and is taken over as it is.
        // From there 0.4 gives 0.65, and 0.95 is a release again.
        float values[] = { 0.2f, 0.9f, 0.4f, 0.95f };
        float* const one[1] = { values };
        steps.follow<1, true> (one, 4);

        // An attack (halfway to 0.2), a release to 0.9, an attack halfway to 0.4, a release.
        EXPECT_FLOAT_EQ (values[0], 0.6f);
        EXPECT_FLOAT_EQ (values[1], 0.9f);
        EXPECT_FLOAT_EQ (values[2], 0.65f);
        EXPECT_FLOAT_EQ (values[3], 0.95f);
    }

    // Two of the four values were releases. Attacks must not go through the pointer, or the count
    // would be higher.
    EXPECT_EQ (calls, 2);
    // Read after the block has closed, so this also shows that the last state came back to the
    // follower.
    EXPECT_FLOAT_EQ (follower.gainState[0], 0.95f);
}

//==============================================================================
namespace
{
    // The cases are written as bare lists of values, so the order of the fields gives the flags
    // their meaning. A new one belongs at the end with a default; put in between, it would shift
    // the flags of the existing cases without an error.
    struct EngineCase
    {
        const char* name;
        bool filter, meters, levelFollower, automation, sideChain, mono, autoRelease = false;
        /** Blocks of 100, 480 and 480 samples in turn: a threshold ramp (twice its first block's
        length) then ends within the next block, off the batches' bounds. */
        bool varyingBlocks = false;
    };

    /** One processor of a case, in a mode, fed `blocks` blocks of the same seeded noise. */
    struct KernelRun
    {
        // Turns a mode number into settings. Mode 7, for example, has 7 % 6 = 1, so no mid/side, 7
        // % 3 = 1, so feedback, and is at least 6, so look-ahead. The two runs of a comparison
        // must differ in `byPointer` alone.
        KernelRun (const EngineCase& c, int mode, bool linked, bool byPointer)
            : fixture ({ c.mono ? 1 : 2, c.sideChain ? ProcessorFixture::SideChain::stereo : ProcessorFixture::SideChain::disabled, 48000.0, 480 })
        {
            using namespace ParameterIDs;
            const bool audition = mode % 3 == 2;
            fixture.setParameter (CHAN_TYPE_ID, (mode % 6) >= 3 ? 1.0f : 0.0f);
            // Audition comes first: feedback is left off whenever mode % 3 is 2.
            fixture.setParameter (FEEDBACK_ID, ! audition && mode % 3 == 1 ? 1.0f : 0.0f);
            fixture.setParameter (CH_LINK_ID, linked ? 1.0f : 0.0f);
            fixture.setProperty (StateIDs::AHE_ON_OFF_ID, mode >= 6);
            fixture.setProperty (StateIDs::AUDITION_ID, audition);
            fixture.setProperty (StateIDs::AHE_ID, 2.0);
            fixture.setProperty (StateIDs::SIDECHAIN_SET_ID, c.sideChain);
            fixture.setParameter (THRESHOLD_ID, -24.0f);
            fixture.setParameter (KNEE_ID, 0.3f);
            fixture.setParameter (ATTACK_ID, 2.0f);
            fixture.setParameter (RELEASE_ID, 40.0f);
            fixture.setParameter (CH_BALLANCE_ID, -4.0f);
            fixture.setParameter (DRYWET_ID, 70.0f);
            fixture.setParameter (FILTER_ON_OFF_ID, c.filter ? 1.0f : 0.0f);
            fixture.setParameter (FILTER_FREQ_ID, 500.0f);
            fixture.setParameter (FOLLOWER_ID, c.levelFollower ? 0.0f : 1.0f);
            fixture.setParameter (HOLD_ID, c.levelFollower ? 2.0f : 0.0f);
            fixture.setParameter (AUTO_REL_ID, c.autoRelease ? 1.0f : 0.0f);
            // Tied to `linked`, so that the cases with meters compare the input meter with this
            // switch both on and off.
            fixture.engine().inputMeterShowsKey.store (c.meters && linked);
            fixture.processor->levelMetersEnabled.store (c.meters);
            fixture.processor->levelHistoryEnabled.store (c.meters);
            // Chosen before the first block, so that the whole run goes through one kind of
            // routine and its state is not a mixture of both.
            fixture.engine().routinesByPointer = byPointer;
        }

        /** The output samples and the meter frames of `blocks` blocks. */
        std::vector<float> run (const EngineCase& c, int blocks)
        {
            // Seeded inside the call, so two runs of the same case get the same noise however
            // often and in whatever order they are made.
            std::mt19937 random (31);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
            std::vector<float> result;

            for (int b = 0; b < blocks; ++b)
            {
                // Used by the cases with varying blocks. The number of samples follows from the
                // block's index, so both runs cut the signal at the same places.
                const int lengths[] = { 100, 480, 480 };
                auto buffer = fixture.makeBuffer (c.varyingBlocks ? lengths[b % 3] : 480);

                // Levels that step across the threshold, and a threshold that moves now and then.
                const float level = 0.02f + 0.3f * (float) ((b * 7) % 5);

                // The scale goes through 0.02, 0.62, 1.22, 0.32 and 0.92 and then starts again.
                // The first lies below the threshold of -24 dB, about 0.063, and the others let
                // the noise rise above it.
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (ch, i, level * noise (random));

                // The threshold goes to -20, -23, -26 and -22 dB in blocks 0, 3, 6 and 9. The
                // blocks in between leave time for a ramp to end.
                if (c.automation && b % 3 == 0)
                    fixture.setParameter (ParameterIDs::THRESHOLD_ID, -20.0f - (float) (b % 7));

                fixture.process (buffer);

                // Takes the output channels alone; with a side-chain the buffer can hold further
                // channels that belong to the key.
                for (int ch = 0; ch < (c.mono ? 1 : 2); ++ch)
                    result.insert (result.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + buffer.getNumSamples());

                if (c.meters)
                {
                    auto& feed = fixture.engine().meterFeed;

                    for (int ch = 0; ch < (c.mono ? 1 : 2); ++ch)
                    {
                        const auto p = feed.takeMeterFrame (ch, 1);
                        result.insert (result.end(), { p.input, p.output, p.gain });
                    }

                    // Emptied after each block, so the number of frames counts as well: a run that
                    // wrote one more or one fewer would return a vector of another length.
                    while (feed.getHistoryFifo().getPendingFrames() > 0)
                    {
                        const auto p = feed.takeHistoryFrame();
                        result.insert (result.end(), { p.input, p.output, p.gain });
                    }
                }
            }

            // The engine's state at the end joins the samples. A difference that has not yet
            // reached the output, for instance in a gain meant for the next sample, fails the
            // comparison too.
            const auto& e = fixture.engine();
            result.insert (result.end(), { e.levels[0], e.levels[1], e.gains[0], e.gains[1], e.nextGains[0], e.nextGains[1],
                                           e.linkedGain, e.midSample, e.sideSample, e.wetMid, e.wetSide,
                                           e.dspCurve.follower.gainState[0], e.dspCurve.follower.gainState[1],
                                           e.dspCurve.follower.levelState[0], e.dspCurve.follower.levelState[1] });
            return result;
        }

        ProcessorFixture fixture;
    };
} // namespace

// Each case runs in twelve modes, linked and unlinked, once through the compiled loops and once
// through the routines called by pointer. The mono case skips the linked half, which leaves 228
// pairs of runs.
TEST (RoutineKernels, TheCompiledLoopsGiveTheSampleBySampleRoutinesResultsBitForBit)
{
    const EngineCase cases[] = {
        { "plain", false, false, false, false, false, false },
        { "filter and meters", true, true, false, false, false, false },
        { "level follower with hold", false, false, true, false, false, false },
        { "moving threshold", false, true, false, true, false, false },
        { "side-chain key through the filter", true, false, false, false, true, false },
        { "mono", true, true, false, false, false, true },
        { "automatic release", false, false, false, false, false, false, true },
        { "automatic release, level follower with hold", false, true, true, false, false, false, true },
        { "moving threshold, level follower with hold", true, false, true, true, false, false },
        { "moving threshold, blocks of varying length", false, true, false, true, true, false, false, true },
    };

    for (const auto& c : cases)
        for (int mode = 0; mode < 12; ++mode)
            for (bool linked : { false, true })
            {
                // One channel has no partner to be linked with.
                if (c.mono && linked)
                    continue;

                SCOPED_TRACE (testing::Message() << c.name << ", mode " << mode << (linked ? ", linked" : ""));

                // Long enough for the look-ahead delay (200 ms) to pass the processed audio.
                const int blocks = mode >= 6 ? 26 : 8;
                // Each run builds a processor of its own, so no delay line, follower state or
                // meter frame passes from one to the other.
                const auto compiled = KernelRun (c, mode, linked, false).run (c, blocks);
                const auto reference = KernelRun (c, mode, linked, true).run (c, blocks);

                // Checked first, since the loop below uses the length of one vector as the index
                // range of both.
                ASSERT_EQ (compiled.size(), reference.size());

                for (size_t i = 0; i < compiled.size(); ++i)
                    ASSERT_TRUE (sameBits (compiled[i], reference[i])) << "value " << i << ": " << compiled[i] << " vs " << reference[i];
            }
}

// In the linked look-ahead modes the compiled loops ramp the first gain ring alone while the two
// rings are alike, and the second follows it. Links switched off and on, the lines cleared by a
// plain mode in between, and a moving threshold must leave every output as the sample-by-sample
// routines, which ramp both rings, give it.
TEST (RoutineKernels, TheSecondGainRingFollowsTheFirstOnlyWhileTheyAreAlike)
{
    using namespace ParameterIDs;
    const EngineCase c { "link switches", false, false, false, false, false, false };

    // The look-ahead modes without audition: 8 and 11, for which mode % 3 is 2, are left out.
    for (int mode : { 6, 7, 9, 10 })
    {
        SCOPED_TRACE (testing::Message() << "mode " << mode);
        std::vector<float> outputs[2];
        // Record whether the compiled run met both situations. Without them the outputs could
        // agree although the second ring was at no time left to follow the first, and the test
        // would show nothing about it.
        bool followed = false, parted = false;

        for (bool byPointer : { false, true })
        {
            KernelRun run (c, mode, true, byPointer);
            auto& fixture = run.fixture;
            fixture.setParameter (RATIO_ID, 4.2144203f); // 4:1
            // Created anew for each of the two runs, so that both get the same noise.
            std::mt19937 random (41);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

            // The key reaches the detection after the 200 ms delay (20 blocks): linked, per
            // channel, linked again (the rings now apart), a plain mode that leaves the lines to
            // be cleared, then linked look-ahead again under a moving threshold. The right
            // channel is quieter, so that per channel the gains differ.
            for (int b = 0; b < 100; ++b)
            {
                fixture.setParameter (CH_LINK_ID, (b >= 30 && b < 45) ? 0.0f : 1.0f);
                // Off for block 55 alone, which turns mode 6 into mode 0, or mode 10 into mode 4,
                // for a single block.
                fixture.setProperty (StateIDs::AHE_ON_OFF_ID, b != 55);

                // Even blocks set a new threshold: -23 dB at block 80, -25 dB at block 82. The odd
                // ones keep it, so both kinds of block occur under linked look-ahead.
                if (b >= 80 && b % 2 == 0)
                    fixture.setParameter (THRESHOLD_ID, -20.0f - (float) (b % 7));

                auto buffer = fixture.makeBuffer (480);
                const float level = 0.02f + 0.3f * (float) ((b * 7) % 5);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (ch, i, level * (ch == 0 ? 1.0f : 0.4f) * noise (random));

                fixture.process (buffer);

                // The bool serves as the index: 0 holds the output of the compiled loops, 1 that
                // of the routines by pointer.
                for (int ch = 0; ch < 2; ++ch)
                    outputs[byPointer].insert (outputs[byPointer].end(), buffer.getReadPointer (ch),
                                               buffer.getReadPointer (ch) + buffer.getNumSamples());

                // The flags are read after each block and from the compiled run alone, as they say
                // which way its loops went. Both hold once set, because the rings can part and be
                // alike again before the run ends.
                if (! byPointer)
                {
                    followed = followed || fixture.engine().secondRingFollows;
                    // Counted from block 30 on, when the link is first switched off, so that a
                    // difference noted earlier cannot pass for the effect of the switch.
                    parted = parted || (b >= 30 && ! fixture.engine().ringsAlike);
                }
            }
        }

        EXPECT_TRUE (followed);
        EXPECT_TRUE (parted);
        ASSERT_EQ (outputs[0].size(), outputs[1].size());

        for (size_t i = 0; i < outputs[0].size(); ++i)
            ASSERT_TRUE (sameBits (outputs[0][i], outputs[1][i])) << "value " << i << ": " << outputs[0][i] << " vs " << outputs[1][i];
    }
}
