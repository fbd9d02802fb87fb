/*
 * Drives the engine's parameter ramps by hand, without rendering audio, and checks where they
 * stand after exact numbers of samples. A test stores targets and raises request flags as a
 * listener would, calls startParameterRamps once with the block size to turn the requests into
 * ramps, then calls advanceParameterRamps once per sample. A ramp lasts two blocks, so the sample
 * counts below are mostly twice the block size passed in. The on/off switch fades the gain and
 * wet/dry lanes together and holds the other ramps still meanwhile. The last test compares a
 * batched threshold run with the same steps taken singly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/EngineCore.h"
#include "engine/GainKernels.h"
#include "support/CurveStepsExpect.h"

namespace
{
    // Maps dB onto the 0 to 1 scale the threshold ramp and the curve share: 0 dB gives 1, -96 dB
    // gives 0, and -20 dB gives 76 / 96, about 0.792. Expected values go through this same
    // function, so they can be compared exactly.
    float normalisedThreshold (float dB) { return (-96.0f - dB) / -96.0f; }

    /** An engine prepared at 48 kHz for two channels, with the flags of prepare consumed, and the
    setting side of the ramps as the listeners drive it. */
    struct Ramps : public ::testing::Test
    {
        void SetUp() override
        {
            engine.prepare (48000.0, 2, 2);
            // Consumes what prepare left pending, so that a test sees only the ramps it asks for
            // itself.
            engine.startParameterRamps (512.0f);
        }

        // Leaves a request pending; nothing moves until the next startParameterRamps. The target
        // is stored before the flags, so whoever sees a flag also finds the new target.
        void requestRamp (ParameterRamp& ramp, float target)
        {
            ramp.target.store (target);
            ramp.restartRequested.store (true);
            engine.parametersChanged.store (true);
        }

        /** The on/off switch as its listener hands it over. */
        void switchPlugin (bool on)
        {
            engine.pluginOn.store (on);

            // The off values are those that leave the signal alone: unity for the four gains,
            // fully dry for the mix. Switching on aims the same lanes at the stored settings
            // instead.
            engine.audioInputGainRamp.target.store (on ? engine.audioInputGainSetting.load() : 1.0f);
            engine.detectorGainRamp.target.store (on ? engine.detectorGainSetting.load() : 1.0f);
            engine.makeupRamp.target.store (on ? engine.makeupGain.load() : 1.0f);
            engine.masterRamp.target.store (on ? engine.masterGain.load() : 1.0f);
            engine.wetDryRamp.wetTarget.store (on ? engine.wetSetting.load() : 0.0f);
            engine.wetDryRamp.dryTarget.store (on ? engine.drySetting.load() : 1.0f);

            // Switching on activates processing at once, since the fade in needs it. Switching off
            // leaves the flag set here, because the fade out still has to be processed; the engine
            // clears it when the fade has ended.
            if (on)
                engine.processingActive.store (true);

            // Raised after the lane targets, which the transition reads when startParameterRamps
            // picks up the request.
            engine.onOffTransitionRequest.store (true);
            engine.parametersChanged.store (true);
        }

        // Stores the on values without requesting anything: they take effect when switchPlugin
        // (true) copies them to the lane targets. Dry is derived as 1 - wet, so a wet of 0 makes
        // the on and off mixes coincide.
        void settings (float audioInput, float detector, float makeup, float master, float wet)
        {
            engine.audioInputGainSetting.store (audioInput);
            engine.detectorGainSetting.store (detector);
            engine.makeupGain.store (makeup);
            engine.masterGain.store (master);
            engine.wetSetting.store (wet);
            engine.drySetting.store (1.0f - wet);
        }

        void advance (int samples)
        {
            for (int i = 0; i < samples; ++i)
                engine.advanceParameterRamps();
        }

        /** Switches on with the settings given and lets the fade finish. */
        void runSwitchedOn()
        {
            settings (2.0f, 3.0f, 1.5f, 0.5f, 0.7f);
            switchPlugin (true);
            engine.startParameterRamps (512.0f);
            // Two blocks of 512, the full length of the fade.
            advance (1024);
            ASSERT_FALSE (engine.transitionRunning);
        }

        EngineCore engine;
    };
} // namespace

TEST_F (Ramps, AChangeLandsExactlyOnItsTargetAfterTwoBlocksAndStaysThere)
{
    struct Case
    {
        int blockSize;
        float from, to;
        bool reachesOnlyAtTheEnd; // a change large against the float resolution
    };

    // The small changes test landing where rounding matters. From 1 to 1.001152 over 32768 steps
    // is about 3.5e-8 a step, while half an ulp at 1 is about 6e-8, so adding the step to the
    // value gives 1 again. A ramp that waited for the sum to arrive would never end.
    const Case cases[] = {
        { 512, 1.0f, 2.0f, true },
        { 512, 2.0f, 0.25f, true },
        { 256, 0.0f, 15.848933f, true },
        { 1, 1.0f, 0.5f, true },
        { 512, 1.0f, 1.0011520f, false }, // 0.01 dB
        { 16384, 1.0f, 1.0011520f, false }, // steps below half an ulp of the value
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.blockSize << " samples, " << c.from << " to " << c.to);

        auto& ramp = engine.makeupRamp;
        // Sets the start value directly, since the ramp left by the previous case stands at
        // another one.
        ramp.current = c.from;
        requestRamp (ramp, c.to);
        engine.startParameterRamps ((float) c.blockSize);
        ASSERT_TRUE (ramp.active);
        ASSERT_TRUE (engine.rampsRunning);

        const int length = 2 * c.blockSize;

        if (c.reachesOnlyAtTheEnd)
        {
            // One sample before the end the ramp must still be running and off its target, which
            // shows that the landing comes neither early nor late. With a block size of 1 that is
            // after the first of two steps.
            advance (length - 1);
            EXPECT_TRUE (ramp.active);
            EXPECT_NE (ramp.current, c.to);
            advance (1);
        }
        else
        {
            advance (length);
        }

        EXPECT_FALSE (ramp.active);
        EXPECT_EQ (ramp.current, c.to);

        // Further calls after the landing must not push the value past its target, and by then the
        // engine must have noticed that nothing is left to run.
        advance (3);
        EXPECT_EQ (ramp.current, c.to);
        EXPECT_FALSE (engine.rampsRunning);
    }
}

// On the normalised scale 0.01 dB is about 1.04e-4. Spread over 8192 steps that is 1.3e-8 each,
// below half an ulp of a value near 0.79 (3e-8), so the threshold has the same rounding problem as
// the gains. The curve keeps its own copy of the threshold, which must match the target too.
TEST_F (Ramps, ASmallThresholdChangeEndsWithLargeBlocksAndLeavesTheCurveAtTheTarget)
{
    auto& ramp = engine.thresholdRamp;
    ramp.current = normalisedThreshold (-20.0f);
    requestRamp (ramp, normalisedThreshold (-19.99f));
    engine.startParameterRamps (4096.0f);
    ASSERT_TRUE (ramp.active);

    advance (8192);

    EXPECT_FALSE (ramp.active);
    EXPECT_FALSE (engine.rampsRunning);
    EXPECT_EQ (ramp.current, normalisedThreshold (-19.99f));
    EXPECT_EQ (engine.dspCurve.threshold.load(), normalisedThreshold (-19.99f));
}

TEST_F (Ramps, ARestartMidRampContinuesFromThePresentValue)
{
    auto& ramp = engine.masterRamp;
    ramp.current = 1.0f;
    requestRamp (ramp, 2.0f);
    engine.startParameterRamps (512.0f);
    advance (300);

    const float reached = ramp.current;
    // After 300 of 1024 steps from 1 to 2 the value is near 1 + 300 / 1024 = 1.293.
    EXPECT_GT (reached, 1.25f);
    EXPECT_LT (reached, 1.35f);

    requestRamp (ramp, 0.5f);
    engine.startParameterRamps (256.0f);
    // The restart itself must not move the value; a jump here would be audible as a click.
    EXPECT_EQ (ramp.current, reached);

    float previous = reached;
    // The new ramp takes its length from the new block size, 2 * 256 = 512 samples, and its step
    // from the value reached, not from the old start or the old target.
    const float step = (0.5f - reached) / 512.0f;

    for (int i = 0; i < 512; ++i)
    {
        engine.advanceParameterRamps();
        ASSERT_LT (ramp.current, previous);
        ASSERT_NEAR (ramp.current - previous, step, 1e-6f);
        previous = ramp.current;
    }

    EXPECT_EQ (ramp.current, 0.5f);
    EXPECT_FALSE (ramp.active);
}

TEST_F (Ramps, ATargetEqualToTheValueStartsNothing)
{
    auto& ramp = engine.balanceRamp;
    requestRamp (ramp, ramp.current);
    engine.startParameterRamps (512.0f);

    EXPECT_FALSE (ramp.active);
    EXPECT_FALSE (engine.rampsRunning);
    // The request counts as handled although no ramp starts; flags left standing would be taken up
    // again at the next block.
    EXPECT_FALSE (ramp.restartRequested.load());
    EXPECT_FALSE (engine.parametersChanged.load());
}

//==============================================================================
TEST_F (Ramps, TheFirstSwitchOnFadesEveryLaneInFromTheConstructionValues)
{
    settings (2.0f, 3.0f, 1.5f, 0.5f, 0.7f);
    switchPlugin (true);
    engine.startParameterRamps (512.0f);

    EXPECT_TRUE (engine.transitionRunning);
    EXPECT_TRUE (engine.processingActive.load());

    advance (512);
    // Half way through, the values reveal where the lanes began. Master at 0.25 is half of 0.5 and
    // input at 1 is half of 2, so the gains start from 0, as does wet. Dry at 0.65 lies midway
    // between 1 and 0.3, so it starts from 1.
    EXPECT_NEAR (engine.masterRamp.current, 0.25f, 1e-5f);
    EXPECT_NEAR (engine.audioInputGainRamp.current, 1.0f, 1e-5f);
    EXPECT_NEAR (engine.wetDryRamp.wet, 0.35f, 1e-5f);
    EXPECT_NEAR (engine.wetDryRamp.dry, 0.65f, 1e-5f);

    // Sample 1023 of 1024: the transition must last until the very last step.
    advance (511);
    EXPECT_TRUE (engine.transitionRunning);
    advance (1);

    EXPECT_FALSE (engine.transitionRunning);
    EXPECT_TRUE (engine.processingActive.load());
    EXPECT_EQ (engine.audioInputGainRamp.current, 2.0f);
    EXPECT_EQ (engine.detectorGainRamp.current, 3.0f);
    EXPECT_EQ (engine.makeupRamp.current, 1.5f);
    EXPECT_EQ (engine.masterRamp.current, 0.5f);
    EXPECT_EQ (engine.wetDryRamp.wet, 0.7f);
    EXPECT_EQ (engine.wetDryRamp.dry, 1.0f - 0.7f);

    // The running flag is checked only after one more call, once the lanes have landed.
    advance (1);
    EXPECT_FALSE (engine.rampsRunning);
}

TEST_F (Ramps, ASwitchOffStaysActiveUntilTheLastLaneLandsOnItsOffValue)
{
    runSwitchedOn();

    switchPlugin (false);
    engine.startParameterRamps (512.0f);
    ASSERT_TRUE (engine.transitionRunning);

    // Processing has to stay active up to the last sample of the fade. Were it cleared earlier,
    // the output would jump from the part-faded mix to the off state.
    advance (1023);
    EXPECT_TRUE (engine.processingActive.load());
    advance (1);

    EXPECT_FALSE (engine.processingActive.load());
    EXPECT_FALSE (engine.transitionRunning);

    for (float gain : { engine.audioInputGainRamp.current, engine.detectorGainRamp.current,
                        engine.makeupRamp.current, engine.masterRamp.current })
        EXPECT_EQ (gain, 1.0f);

    EXPECT_EQ (engine.wetDryRamp.wet, 0.0f);
    EXPECT_EQ (engine.wetDryRamp.dry, 1.0f);
}

TEST_F (Ramps, ASwitchThatMovesNoLaneCompletesAtTheNextBlock)
{
    // Gains at 0 dB and dry/wet at 0 %: the on and off values coincide.
    settings (1.0f, 1.0f, 1.0f, 1.0f, 0.0f);
    switchPlugin (true);
    engine.startParameterRamps (512.0f);
    // This first fade does move lanes, as they still start from their construction values. It
    // brings them to the settings, which here equal the off values.
    advance (1024);
    ASSERT_TRUE (engine.processingActive.load());

    switchPlugin (false);
    engine.startParameterRamps (512.0f);
    // With no lane to move there is no landing that could finish the switch, so
    // startParameterRamps has to complete it itself, without a single advance. Otherwise
    // processing would stay active after switching off.
    EXPECT_FALSE (engine.transitionRunning);
    EXPECT_FALSE (engine.processingActive.load());

    switchPlugin (true);
    engine.startParameterRamps (512.0f);
    EXPECT_FALSE (engine.transitionRunning);
    EXPECT_TRUE (engine.processingActive.load());
}

TEST_F (Ramps, SwitchingOffAndOnWithinABlockTurnsTheLanesBackTowardTheSettings)
{
    runSwitchedOn();

    switchPlugin (false);
    engine.startParameterRamps (512.0f);
    advance (300);
    const float master = engine.masterRamp.current;
    // Master is on its way from 0.5 to the off value 1, at about 0.5 + 0.5 * 300 / 1024 = 0.646.
    ASSERT_GT (master, 0.5f);

    switchPlugin (true);
    engine.startParameterRamps (512.0f);
    // The lanes turn round from the value reached, and the pending switch off must not complete
    // later and clear processingActive.
    EXPECT_EQ (engine.masterRamp.current, master);

    advance (1024);
    EXPECT_FALSE (engine.transitionRunning);
    EXPECT_TRUE (engine.processingActive.load());
    EXPECT_EQ (engine.masterRamp.current, 0.5f);
    EXPECT_EQ (engine.wetDryRamp.wet, 0.7f);
}

TEST_F (Ramps, ASwitchTakesOverTheLaneRampsAndPausesTheOthersUntilItEnds)
{
    runSwitchedOn();

    const float thresholdFrom = engine.thresholdRamp.current;
    requestRamp (engine.thresholdRamp, normalisedThreshold (-30.0f));
    requestRamp (engine.balanceRamp, 12.0f);
    requestRamp (engine.makeupRamp, 3.0f);
    engine.lookAheadMs.store (5.0f);
    // The look-ahead has a flag of its own; parametersChanged was already raised by the requests
    // above. At 48 kHz its 5 ms are 240 samples.
    engine.lookAheadChanged.store (true);
    engine.startParameterRamps (512.0f);
    // Stops half way, with 512 steps left for the ramps that the switch is about to interrupt.
    advance (512);

    const float threshold = engine.thresholdRamp.current;
    const float balance = engine.balanceRamp.current;
    const int lookAhead = engine.lookAheadSamples;
    ASSERT_NE (threshold, thresholdFrom);
    ASSERT_GT (balance, 0.0f);
    ASSERT_GT (lookAhead, 1);

    switchPlugin (false);
    engine.startParameterRamps (512.0f);

    // The interrupted makeup ramp is taken over by its lane; the others hold still meanwhile.
    advance (1024);
    EXPECT_FALSE (engine.transitionRunning);
    EXPECT_FALSE (engine.makeupRamp.active);
    EXPECT_EQ (engine.makeupRamp.current, 1.0f);
    EXPECT_EQ (engine.thresholdRamp.current, threshold);
    EXPECT_EQ (engine.balanceRamp.current, balance);
    EXPECT_EQ (engine.lookAheadSamples, lookAhead);

    // Then they continue where they stopped and land on their targets.
    advance (512);
    // The 512 steps left over suffice, with no new startParameterRamps: the pause kept both the
    // position and the remaining count.
    EXPECT_EQ (engine.thresholdRamp.current, normalisedThreshold (-30.0f));
    EXPECT_EQ (engine.dspCurve.threshold.load(), normalisedThreshold (-30.0f));
    EXPECT_EQ (engine.balanceRamp.current, 12.0f);
    EXPECT_EQ (engine.lookAheadSamples, 240);
    EXPECT_FALSE (engine.rampsRunning);
}

//==============================================================================
TEST_F (Ramps, BalanceGivesTheAttenuatedChannelAnExponentAndAKeyWeight)
{
    struct Case
    {
        float balance, exponent0, weight0, exponent1, weight1;
    };

    // A positive balance attenuates channel 0, a negative one channel 1. The exponent is 1 -
    // |balance| / 96, so 6 gives 0.9375; the weight is the attenuation as a gain, 10^(-6 / 20) =
    // 0.5012. At 96 the formula would still give 1.6e-5, but the weight is expected to be 0, a
    // fully silenced key.
    const Case cases[] = {
        { 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
        { 6.0f, 0.9375f, 0.5011872f, 1.0f, 1.0f },
        { 48.0f, 0.5f, 0.0039810717f, 1.0f, 1.0f },
        { 96.0f, 0.0f, 0.0f, 1.0f, 1.0f },
        { -6.0f, 1.0f, 1.0f, 0.9375f, 0.5011872f },
        { -95.0f, 1.0f, 1.0f, 1.0f / 96.0f, 1.7782794e-5f },
        { -96.0f, 1.0f, 1.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.balance);
        engine.updateBalanceTerms (c.balance);
        // The tolerance is relative, so an expected 0 has to be met exactly.
        EXPECT_NEAR (engine.balanceExponents[0], c.exponent0, 1e-5f * c.exponent0);
        EXPECT_NEAR (engine.keyWeights[0], c.weight0, 1e-5f * c.weight0);
        EXPECT_NEAR (engine.balanceExponents[1], c.exponent1, 1e-5f * c.exponent1);
        EXPECT_NEAR (engine.keyWeights[1], c.weight1, 1e-5f * c.weight1);
    }
}

TEST_F (Ramps, TheBalanceRampDerivesItsTermsOnlyWithTwoChannels)
{
    requestRamp (engine.balanceRamp, 6.0f);
    engine.startParameterRamps (64.0f);
    advance (128);
    EXPECT_FLOAT_EQ (engine.balanceExponents[0], 0.9375f);

    EngineCore mono;
    mono.prepare (48000.0, 1, 1);
    mono.balanceRamp.target.store (6.0f);
    mono.balanceRamp.restartRequested.store (true);
    mono.startParameterRamps (64.0f);

    for (int i = 0; i < 128; ++i)
        mono.advanceParameterRamps();

    // In mono the ramp still runs and lands, but the terms keep their neutral value of 1, so the
    // single channel is not attenuated.
    EXPECT_EQ (mono.balanceRamp.current, 6.0f);
    EXPECT_EQ (mono.balanceExponents[0], 1.0f);
    EXPECT_EQ (mono.keyWeights[0], 1.0f);
}

//==============================================================================
TEST (LookAheadTarget, IsClampedIntoTheDelayLine)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        double milliseconds, rate;
        int length, expected;
    };

    // The result stays within 1 and length - 1: 200 ms would be 9600 samples and becomes 9599. A
    // huge finite time clamps to the top, whereas NaN and either infinity fall to 1. With a length
    // of 0 the upper bound would be -1, and the lower bound wins.
    const Case cases[] = {
        { 0.0, 48000.0, 9600, 1 },
        { 5.0, 48000.0, 9600, 240 },
        { 200.0, 48000.0, 9600, 9599 },
        { 1e30, 48000.0, 9600, 9599 },
        { nan, 48000.0, 9600, 1 },
        { inf, 48000.0, 9600, 1 },
        { -inf, 48000.0, 9600, 1 },
        { -5.0, 48000.0, 9600, 1 },
        { 2.5, 1000.0, 200, 2 }, // ties to even
        { 3.5, 1000.0, 200, 4 },
        { 5.0, 44100.0, 8820, 220 }, // 220.5 samples
        { 5.0, 48000.0, 0, 1 }, // not prepared
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.milliseconds << " ms at " << c.rate);
        EXPECT_EQ (EngineCore::lookAheadTargetFor (c.milliseconds, c.rate, c.length), c.expected);
    }
}

TEST_F (Ramps, TheLookAheadRampMovesInWholeSamplesAndLandsOnItsTarget)
{
    engine.lookAheadMs.store (5.0f);
    engine.lookAheadChanged.store (true);
    engine.parametersChanged.store (true);
    engine.startParameterRamps (512.0f);
    ASSERT_EQ (engine.lookAheadTarget, 240);

    int previous = engine.lookAheadSamples;

    // It ends when the rounded position reaches the target, at the latest after two blocks.
    for (int i = 0; i < 1024; ++i)
    {
        if (i == 1000)
        {
            // Guards against an early landing: after 1000 of the 1024 steps the ramp must still be
            // under way.
            EXPECT_TRUE (engine.lookAheadRampActive);
        }

        engine.advanceParameterRamps();
        ASSERT_GE (engine.lookAheadSamples, previous);
        // At most 239 samples spread over 1024 calls is under a quarter of a sample per call, so
        // the rounded delay may repeat but must never skip a sample or go back.
        ASSERT_LE (engine.lookAheadSamples - previous, 1);
        previous = engine.lookAheadSamples;
    }

    EXPECT_FALSE (engine.lookAheadRampActive);
    EXPECT_EQ (engine.lookAheadSamples, 240);
    EXPECT_EQ (engine.lookAheadPosition, 240.0f);
}

namespace
{
    /** A batch's ramp steps as the routines take them: the threshold's run at once, the rest (after
    it lands, or after a setting that needs the full derivation) sample by sample. */
    void takeBatchSteps (EngineCore& e, routines::CurveSteps& steps, int count, bool batched)
    {
        // The run returns how many steps it took, possibly fewer than count, and the loop goes on
        // from that index. Without batching j starts at 0 and the loop takes the whole batch.
        int j = batched ? e.advanceThresholdRampAlone (steps, count) : 0;

        for (; j < count; ++j)
        {
            if (e.rampsRunning)
                e.advanceParameterRamps();

            // Recorded also when no ramp runs, so that the entries after a landing hold the
            // settled curve.
            steps.record (e.dspCurve, j);
        }
    }
} // namespace

TEST (ThresholdRun, TakesTheSampleBySampleStepsBitForBitThroughALandingAndASettingMidRun)
{
    // Soft and hard knee; the run (80 steps) lands inside the last batch. Near the bottom of the
    // scale a soft knee's vertex stays where the last step at or above 0.001 left it: the run
    // passes that point within the first batch or within the last.
    struct Case
    {
        float knee, fromDb, toDb;
    };

    // On the normalised scale -95.856 dB is 0.0015. Falling to 0 in 80 steps it passes 0.001 at
    // step 27, inside the first batch of 32. From -90 dB, which is 0.0625, it passes at step 79,
    // inside the last batch.
    for (const auto& c : { Case { 0.5f, -20.0f, -30.0f }, Case { 0.0f, -20.0f, -30.0f }, Case { 0.5f, -95.856f, -96.0f },
                           Case { 0.5f, -90.0f, -96.0f } })
    {
        const float knee = c.knee;
        SCOPED_TRACE (testing::Message() << "from " << c.fromDb << " dB to " << c.toDb << " dB");
        EngineCore engines[2];
        routines::CurveSteps steps[2];

        for (auto& e : engines)
        {
            e.prepare (48000.0, 2, 2);
            e.startParameterRamps (512.0f);
            e.dspCurve.setRatio (4.0f);
            e.dspCurve.setKnee (knee);
            e.dspCurve.setThreshold (normalisedThreshold (c.fromDb));
            // Derives the curve from the settings before the ramp begins, so both engines start
            // from the same state.
            e.dspCurve.applyPendingSettings();
            // The ramp's value has to agree with the curve's threshold, or the first step would
            // start from somewhere else.
            e.thresholdRamp.current = normalisedThreshold (c.fromDb);
            e.thresholdRamp.target.store (normalisedThreshold (c.toDb));
            e.thresholdRamp.restartRequested.store (true);
            e.parametersChanged.store (true);
            // A block size of 40 gives the 80 steps. The first two batches take 64 of them, so the
            // landing falls on the 16th sample of the third.
            e.startParameterRamps (40.0f);
            ASSERT_TRUE (e.thresholdRamp.active);
        }

        // A ratio stored in the second batch is derived at once; the third starts a block.
        const int lengths[] = { 32, 32, 64 };

        for (int batch = 0; batch < 3; ++batch)
        {
            for (auto& e : engines)
            {
                // The ratio is stored but not applied, which makes the batched engine deal with a
                // pending setting in the middle of its run.
                if (batch == 1)
                    e.dspCurve.setRatio (6.0f);

                if (batch == 2)
                    e.dspCurve.applyPendingSettings();
            }

            // Engine 0 goes sample by sample and is the reference; engine 1 takes the batched run.
            for (int k = 0; k < 2; ++k)
                takeBatchSteps (engines[k], steps[k], lengths[batch], k == 1);

            for (int j = 0; j < lengths[batch]; ++j)
            {
                SCOPED_TRACE (testing::Message() << "knee " << knee << ", batch " << batch << ", sample " << j);
                expectSameStep (steps[1], steps[0], j);
            }
        }

        const auto& a = engines[0];
        const auto& b = engines[1];
        EXPECT_FALSE (b.rampsRunning);
        EXPECT_FALSE (b.thresholdRamp.active);
        EXPECT_EQ (a.thresholdRamp.current, b.thresholdRamp.current);
        // Equal counts show that the run also keeps the ramp's bookkeeping, not just its value.
        EXPECT_EQ (a.thresholdRamp.remainingSteps, b.thresholdRamp.remainingSteps);
        EXPECT_EQ (a.dspCurve.threshold.load(), b.dspCurve.threshold.load());

        const auto& ca = a.dspCurve;
        const auto& cb = b.dspCurve;

        // The derived terms must match exactly as well, since later blocks go on from them. A term
        // the run failed to write back could leave the recorded steps right and still spoil what
        // follows.
        for (const auto field : { &TransferCurve::lineLogOffset, &TransferCurve::kneeLowLevel, &TransferCurve::kneeHighLevel,
                                  &TransferCurve::hardKneeThreshold, &TransferCurve::intercept, &TransferCurve::kneeStartIn,
                                  &TransferCurve::kneeStartOut, &TransferCurve::kneeEndIn, &TransferCurve::kneeEndOut,
                                  &TransferCurve::vertexN, &TransferCurve::vertexY, &TransferCurve::kneeA, &TransferCurve::kneeB,
                                  &TransferCurve::kneeC, &TransferCurve::slope, &TransferCurve::invRatio, &TransferCurve::lineLogSlope })
            EXPECT_EQ (ca.*field, cb.*field);

        EXPECT_EQ (ca.lineFolded, cb.lineFolded);
    }
}
