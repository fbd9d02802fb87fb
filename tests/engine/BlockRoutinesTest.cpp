/*
 * Checks what the engine's block routines compute, sample by sample, against results worked out
 * independently: a static compression curve, a JUCE reference filter, or the plain input. Each
 * case builds a Rig, whose engine starts switched on with its ramps at rest, so the first sample
 * is already comparable and no fade has to be waited for. Settings and the mode are stored before
 * the first block, then Rig::process cuts a long buffer into blocks and works in place. The later
 * tests read the meter feed and count allocations.
 */
#include <gtest/gtest.h>

#include "engine/EngineCore.h"
#include "processor/ListenerConversions.h"
#include "support/AllocationCounter.h"

#include <cmath>
#include <limits>
#include <random>

namespace
{
    constexpr double rate = 48000.0;
    // 10 ms at 48 kHz. Test signals are often longer, so they also cross block borders.
    constexpr int blockSize = 480;

    // One set of switches with a label for failure messages. The tests pick entries from the
    // tables below by index, for example 0, 1, 4 and 5 for the cases without feedback, so the
    // order of the tables must not change.
    struct ModeCase
    {
        const char* name;
        bool midSide, feedback, audition, linked;
    };

    // Modes 0 to 5, each per channel and linked.
    const ModeCase compressingModes[] = {
        { "leftRight", false, false, false, false },
        { "leftRight linked", false, false, false, true },
        { "leftRightFeedback", false, true, false, false },
        { "leftRightFeedback linked", false, true, false, true },
        { "midSide", true, false, false, false },
        { "midSide linked", true, false, false, true },
        { "midSideFeedback", true, true, false, false },
        { "midSideFeedback linked", true, true, false, true },
    };

    // Feedback stays off in these, since it makes no difference to an audition mode.
    const ModeCase auditionModes[] = {
        { "leftRightAudition", false, false, true, false },
        { "leftRightAudition linked", false, false, true, true },
        { "midSideAudition", true, false, true, false },
        { "midSideAudition linked", true, false, true, true },
    };

    /** An engine prepared at 48 kHz, switched on with every ramp at rest: unity gains, fully wet,
        a follower that follows at once, threshold -20 dB and ratio 4 with a hard knee. */
    struct Rig
    {
        EngineCore engine;

        explicit Rig (int channels = 2)
        {
            engine.prepare (rate, channels, channels);

            // setGain writes the target and the current value alike, so no ramp runs and the first
            // sample already has unity gain.
            for (auto* ramp : { &engine.audioInputGainRamp, &engine.detectorGainRamp, &engine.makeupRamp, &engine.masterRamp })
                setGain (*ramp, 1.0f);

            setWetDry (1.0f, 0.0f);
            // Both flags are stored directly, without an on/off request, so there is no fade-in to
            // falsify the first samples.
            engine.pluginOn.store (true);
            engine.processingActive.store (true);
            // No change flags are needed here: the first active block after a prepare reads the
            // detector settings anyway. Later changes have to go through setTimes.
            engine.attackMs.store (0.0f);
            engine.releaseMs.store (0.0f);
            engine.diode.store (-1.0f);
            setCurve (-20.0f, 4.0f);
        }

        static void setGain (ParameterRamp& ramp, float gain)
        {
            ramp.target.store (gain);
            ramp.current = gain;
        }

        // Sets the targets and the current values together for the same reason as setGain: a
        // difference between them would make the mix glide.
        void setWetDry (float wet, float dry)
        {
            engine.wetDryRamp.wetTarget.store (wet);
            engine.wetDryRamp.dryTarget.store (dry);
            engine.wetDryRamp.wet = wet;
            engine.wetDryRamp.dry = dry;
        }

        void setCurve (float thresholdDb, float ratio)
        {
            // Goes to the curve directly instead of through the threshold ramp. The decibel value
            // is converted first, because the curve takes a normalised threshold.
            engine.dspCurve.setThreshold (normalisedThreshold (thresholdDb));
            engine.dspCurve.setRatio (ratio);
            engine.dspCurve.setKnee (0.0f);
        }

        void setTimes (float attack, float release)
        {
            engine.attackMs.store (attack);
            engine.releaseMs.store (release);
            // The individual flags say which time has changed; the common one makes the next block
            // look at them.
            engine.attackChanged.store (true);
            engine.releaseChanged.store (true);
            engine.detectorSettingsChanged.store (true);
        }

        // `sideChain` chooses between the side-chain bus and the main bus as the key. A test that
        // passes true must also hand a key buffer to process.
        void setMode (const ModeCase& m, bool sideChain = false)
        {
            engine.midSideOn.store (m.midSide ? 1 : 0);
            engine.feedbackOn.store (m.feedback);
            engine.auditionOn.store (m.audition);
            engine.channelsLinked.store (m.linked);
            engine.keySource.store (sideChain ? 1 : 0);
            engine.updateProcessingMode();
        }

        /** Processes `main` in place in blocks, with `side` as the side-chain bus. */
        void process (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>& side)
        {
            for (int start = 0; start < main.getNumSamples(); start += blockSize)
            {
                // The last block may be shorter: 2000 samples give four blocks of 480 and one of
                // 80. `side` needs at least as many samples as `main`, or no channels at all.
                const int n = std::min (blockSize, main.getNumSamples() - start);
                // As the processor hands them over: the block, the main bus and the side chain.
                juce::AudioBuffer<float> block (main.getArrayOfWritePointers(), main.getNumChannels(), start, n);
                // These buffers refer to the samples of `main` and `side` and copy nothing, so the
                // engine writes straight into the caller's buffer. The main key has only the
                // processed channels: with a mono engine and a two-channel buffer the block has
                // two channels and the key one.
                const juce::AudioBuffer<float> mainKey (main.getArrayOfWritePointers(), engine.processedChannels, start, n);
                const juce::AudioBuffer<float> key (side.getArrayOfWritePointers(), side.getNumChannels(), start, n);
                engine.processBlock (block, mainKey, key);
            }
        }

        void process (juce::AudioBuffer<float>& main)
        {
            juce::AudioBuffer<float> none;
            process (main, none);
        }
    };

    // The same seed gives the same signal, so main and key noise need different seeds to be
    // independent.
    juce::AudioBuffer<float> noise (int channels, int samples, float amplitude, unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> value (-amplitude, amplitude);
        juce::AudioBuffer<float> b (channels, samples);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                b.setSample (c, i, value (random));
        return b;
    }

    // 997 shares no factor with 48000, so the samples keep falling on new phases for a whole
    // second; 1 kHz would repeat the same 48 levels.
    juce::AudioBuffer<float> sine (int channels, int samples, float amplitude, double hz = 997.0)
    {
        juce::AudioBuffer<float> b (channels, samples);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                b.setSample (c, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate));
        return b;
    }

    juce::AudioBuffer<float> constant (int channels, int samples, float value)
    {
        juce::AudioBuffer<float> b (channels, samples);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), value, samples);
        return b;
    }

    /** The static curve of a hard knee: the output level of a linear input level. */
    double staticOutput (double level, double thresholdDb, double ratio)
    {
        // With level 0.5, threshold -20 and ratio 4: the level is -6.02 dB, 13.98 dB over the
        // threshold, so the output is -20 + 13.98 / 4 = -16.5 dB, about 0.150. Level 0 gives minus
        // infinity and comes back unchanged.
        const double db = 20.0 * std::log10 (level);
        return db <= thresholdDb ? level : std::pow (10.0, (thresholdDb + (db - thresholdDb) / ratio) / 20.0);
    }

    double staticGain (double level, double thresholdDb, double ratio)
    {
        // Needs a level above 0, since 0 / 0 would be NaN. For the level 0.5 above the gain is
        // about 0.299.
        return staticOutput (level, thresholdDb, ratio) / level;
    }
}

//==============================================================================
TEST (BlockRoutines, RatioOneWithUnityGainsPassesTheInputWhateverTheKey)
{
    for (const auto& m : compressingModes)
    {
        SCOPED_TRACE (m.name);
        Rig rig;
        // At ratio 1 the curve gives the level back, so the gain is 1 however far the key exceeds
        // the threshold. The threshold of -60 dB puts nearly all of the noise above it.
        rig.setCurve (-60.0f, 1.0f);
        rig.setMode (m, true);

        const auto input = noise (2, 4800, 0.9f, 1);
        auto key = noise (2, 4800, 1.0f, 2);
        auto buffer = input;
        rig.process (buffer, key);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_NEAR (buffer.getSample (c, i), input.getSample (c, i), 2e-6f) << "channel " << c << " sample " << i;
    }
}

TEST (BlockRoutines, FullyDryGivesInputTimesDryTimesMaster)
{
    for (const auto& m : compressingModes)
    {
        SCOPED_TRACE (m.name);
        Rig rig;
        // A strong setting on purpose: with wet at 0, any compressed signal leaking into the
        // output would differ clearly from half the input.
        rig.setCurve (-40.0f, 8.0f);
        rig.setWetDry (0.0f, 1.0f);
        Rig::setGain (rig.engine.masterRamp, 0.5f);
        rig.setMode (m);

        const auto input = noise (2, 2400, 0.9f, 3);
        auto buffer = input;
        rig.process (buffer);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_NEAR (buffer.getSample (c, i), input.getSample (c, i) * 0.5f, 1e-6f) << "channel " << c << " sample " << i;
    }
}

TEST (BlockRoutines, ASineAboveThresholdFollowsTheStaticCurveWithZeroTimes)
{
    // Identical channels: left/right detects each the same, mid/side sees the whole signal as mid.
    const ModeCase modes[] = { compressingModes[0], compressingModes[1], compressingModes[4], compressingModes[5] };

    for (const auto& m : modes)
    {
        SCOPED_TRACE (m.name);
        Rig rig;
        rig.setMode (m);

        const auto input = sine (2, 2400, 0.5f);
        auto buffer = input;
        rig.process (buffer);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float x = input.getSample (0, i);
            // Left out around the zero crossings, where the tolerance, relative to the expected
            // value, becomes extremely small.
            if (std::abs (x) < 1e-3f)
                continue;

            // With zero times the gain follows each single sample, not the envelope of the sine:
            // samples up to 0.1 pass unchanged and louder ones are reduced by the curve.
            const double expected = staticOutput (std::abs (x), -20.0, 4.0);
            ASSERT_NEAR (std::abs (buffer.getSample (0, i)), expected, expected * 1e-4) << "sample " << i;
            ASSERT_EQ (buffer.getSample (1, i), buffer.getSample (0, i)) << "sample " << i;
        }

        if (m.midSide)
        {
            EXPECT_EQ (rig.engine.levels[1], 0.0f); // identical channels have no side
        }
    }
}

TEST (BlockRoutines, AttackAndReleaseApproachTheStaticGainWithTheirTimeConstants)
{
    const ModeCase modes[] = { compressingModes[0], compressingModes[1], compressingModes[4], compressingModes[5] };
    const int attackSamples = 480; // 10 ms
    const int releaseSamples = 2400; // 50 ms

    for (const auto& m : modes)
    {
        SCOPED_TRACE (m.name);
        Rig rig;
        rig.setTimes (10.0f, 50.0f);
        rig.setMode (m);

        // Silence, then a level of -6 dBFS for 0.2 s, then -46 dBFS (below the threshold).
        const int start = 960, stop = start + 9600, end = stop + 9600;
        auto buffer = constant (2, end, 0.5f);
        for (int c = 0; c < 2; ++c)
        {
            buffer.clear (c, 0, start);
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c, stop), 0.005f, end - stop);
        }

        const auto input = buffer;
        rig.process (buffer);

        const double settled = staticGain (0.5, -20.0, 4.0);
        const auto gainAt = [&] (int i)
        { return buffer.getSample (0, i) / input.getSample (0, i); };

        // After one time constant 1/e of the way is still to go: the gain runs from 1 to about
        // 0.299 and should be near 0.299 + 0.701 * 0.368 = 0.557. The - 1 is there because the
        // first loud sample already makes a step.
        EXPECT_NEAR ((gainAt (start + attackSamples - 1) - settled) / (1.0 - settled), std::exp (-1.0), 2e-3);
        EXPECT_NEAR (gainAt (stop - 1), settled, 1e-5);
        // The same for the release, measured as the reduction that is left: about 0.701 * 0.368 =
        // 0.258, so a gain near 0.742.
        EXPECT_NEAR ((1.0 - gainAt (stop + releaseSamples - 1)) / (1.0 - settled), std::exp (-1.0), 2e-3);
        EXPECT_NEAR (buffer.getSample (1, stop + 100), buffer.getSample (0, stop + 100), 1e-9);
    }
}

TEST (BlockRoutines, FeedbackAppliesTheNewGainOneSampleLater)
{
    // Lies inside the third block, 40 samples after its start, so the delay of one sample cannot
    // be mixed up with a change at a block border.
    const int step = 1000;

    for (const auto& m : compressingModes)
    {
        if (! m.feedback)
            continue;

        SCOPED_TRACE (m.name);

        auto run = [step] (const ModeCase& mode)
        {
            Rig rig;
            rig.setMode (mode);
            auto buffer = constant (2, 2000, 0.5f);
            buffer.clear (0, 0, step);
            buffer.clear (1, 0, step);
            rig.process (buffer);
            return buffer;
        };

        // The same case without feedback, as the reference for the gain that the loud sample calls
        // for.
        ModeCase plain = m;
        plain.feedback = false;

        const auto fed = run (m);
        const auto forward = run (plain);

        // The first loud sample passes at the previous gain, 1; the gain the plain mode applies
        // to it arrives with the next sample.
        EXPECT_FLOAT_EQ (fed.getSample (0, step), 0.5f);
        EXPECT_LT (forward.getSample (0, step), 0.5f);
        // Only this one sample can be compared. The loud sample before it left the feedback run at
        // gain 1, so both detectors saw 0.5; from here on the fed-back level is already reduced
        // and the two runs go apart.
        EXPECT_NEAR (fed.getSample (0, step + 1), forward.getSample (0, step), 1e-6f);
        EXPECT_NEAR (fed.getSample (1, step + 1), forward.getSample (1, step), 1e-6f);
    }
}

TEST (BlockRoutines, LinkedWithFullBalanceLeavesChannelZeroUncompressed)
{
    const ModeCase modes[] = { compressingModes[1], compressingModes[3] };

    for (const auto& m : modes)
    {
        SCOPED_TRACE (m.name);
        Rig rig;
        rig.setMode (m);
        // Far enough to one side to bring the exponent of channel 0 to 0, and a gain raised to 0
        // is 1. The ramp takes over the target only with its restart request and parametersChanged
        // raised as well.
        rig.engine.balanceRamp.target.store (96.0f);
        rig.engine.balanceRamp.restartRequested.store (true);
        rig.engine.parametersChanged.store (true);

        // The balance ramps in over two blocks of silence.
        auto silence = constant (2, 2 * blockSize, 0.0f);
        rig.process (silence);
        ASSERT_EQ (rig.engine.balanceExponents[0], 0.0f);

        const auto input = sine (2, 2400, 0.5f);
        auto buffer = input;
        rig.process (buffer);

        // Sample 0 of the sine is 0 and would show nothing.
        for (int i = 1; i < buffer.getNumSamples(); ++i)
        {
            ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i)) << "sample " << i;

            const float x = input.getSample (1, i);
            // Only well above the threshold of 0.1: at 0.2 the static curve already asks for a
            // gain of about 0.6, which leaves room below 0.9 for the feedback mode, whose gain
            // comes from the sample before.
            if (std::abs (x) > 0.2f)
            {
                ASSERT_LT (std::abs (buffer.getSample (1, i)), std::abs (x) * 0.9f) << "sample " << i;
            }
        }
    }
}

TEST (BlockRoutines, BalancedGainsAreNeverNaN)
{
    const float minusInfinity = -std::numeric_limits<float>::infinity();

    // The arguments are a gain, its base-10 logarithm and the balance exponent; the result is the
    // gain raised to the exponent, such as 0.25 to the power 0.5 = 0.5. For gain 0 and exponent 0
    // the product is 0 times minus infinity, which is NaN, so this case has to be caught and give
    // 1.
    EXPECT_EQ (EngineCore::balancedGain (0.0f, minusInfinity, 0.0f), 1.0f);
    EXPECT_EQ (EngineCore::balancedGain (0.25f, std::log10 (0.25f), 0.0f), 1.0f);
    EXPECT_EQ (EngineCore::balancedGain (0.0f, minusInfinity, 0.5f), 0.0f);
    EXPECT_NEAR (EngineCore::balancedGain (0.25f, std::log10 (0.25f), 0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR (EngineCore::balancedGain (0.25f, std::log10 (0.25f), 1.0f), 0.25f, 1e-6f);

    // A negative ratio drives the gain of a hot signal to 0; with the balance at +96 dB linked
    // detection then gives channel 0 gain 1 and channel 1 gain 0.
    for (const auto& m : { compressingModes[1], compressingModes[5] })
    {
        SCOPED_TRACE (m.name);
        Rig rig;
        rig.setCurve (-6.0f, -0.1f);
        rig.setMode (m);
        rig.engine.balanceRamp.target.store (96.0f);
        rig.engine.balanceRamp.restartRequested.store (true);
        rig.engine.parametersChanged.store (true);
        auto silence = constant (2, 2 * blockSize, 0.0f);
        rig.process (silence);

        // 1.0e4 is 80 dB, 86 dB over the threshold. Divided by -0.1 that puts the output at -866
        // dB and the gain at -946 dB, about 5e-48, which is below the smallest float and becomes
        // exactly 0.
        auto buffer = constant (2, blockSize, 1.0e4f);
        rig.process (buffer);

        EXPECT_EQ (rig.engine.gains[0], 1.0f);
        EXPECT_EQ (rig.engine.gains[1], 0.0f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    }
}

TEST (BlockRoutines, AuditionOutputsTheFilteredKeyTimesTheDetectorGain)
{
    for (const auto& m : auditionModes)
    {
        SCOPED_TRACE (m.name);
        Rig rig;
        rig.setMode (m, true);
        Rig::setGain (rig.engine.detectorGainRamp, 0.5f);
        rig.engine.filterFrequency.store (1000.0f);
        rig.engine.filterType.store (0);
        rig.engine.filterOn.store (true);
        rig.engine.filterChanged.store (true);
        rig.engine.parametersChanged.store (true);

        auto key = noise (2, 4800, 0.8f, 5);
        // The main signal has its own seed and must not be heard: an audition mode puts out the
        // key instead.
        auto buffer = noise (2, 4800, 0.8f, 6);
        rig.process (buffer, key);

        for (int c = 0; c < 2; ++c)
        {
            // Filter type 0 is compared with a high-pass of Q 0.5. The reference starts with empty
            // memory and runs through the whole key without a break, so an engine filter that lost
            // its state between blocks would fail.
            juce::dsp::IIR::Filter<float> reference (juce::dsp::IIR::Coefficients<float>::makeHighPass (rate, 1000.0f, 0.5f));

            for (int i = 0; i < key.getNumSamples(); ++i)
            {
                const float expected = reference.processSample (key.getSample (c, i)) * 0.5f;
                ASSERT_NEAR (buffer.getSample (c, i), expected, 1e-5f) << "channel " << c << " sample " << i;
            }
        }
    }
}

TEST (BlockRoutines, AMonoSideChainFeedsBothDetectors)
{
    for (const auto& m : { compressingModes[0], compressingModes[1] })
    {
        SCOPED_TRACE (m.name);
        Rig rig;
        rig.setMode (m, true);

        // One channel only, at a constant 0.5. With zero attack both main channels must have the
        // gain of about 0.299 from their first sample on; a detector reading a silent second
        // channel would leave channel 1 at gain 1.
        auto key = constant (1, 2400, 0.5f);
        const auto input = noise (2, 2400, 0.2f, 7);
        auto buffer = input;
        rig.process (buffer, key);

        const double g = staticGain (0.5, -20.0, 4.0);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 2400; ++i)
                ASSERT_NEAR (buffer.getSample (c, i), input.getSample (c, i) * g, 1e-6) << "channel " << c << " sample " << i;
    }
}

TEST (BlockRoutines, KeyChannelsBeyondTheSecondAreIgnored)
{
    Rig rig;
    // Linked detection combines the key channels, so one of the loud extra channels slipping in
    // would turn both outputs down.
    rig.setMode (compressingModes[1], true);

    // Six side-chain channels: only the first two count, and they are silent.
    auto key = constant (6, 2400, 0.9f);
    key.clear (0, 0, 2400);
    key.clear (1, 0, 2400);

    const auto input = noise (2, 2400, 0.05f, 8);
    auto buffer = input;
    rig.process (buffer, key);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 2400; ++i)
            ASSERT_NEAR (buffer.getSample (c, i), input.getSample (c, i), 1e-6f);
}

TEST (BlockRoutines, AStaleMidSideSettingOnAMonoBusTouchesOnlyItsChannel)
{
    for (const auto& m : { compressingModes[4], compressingModes[5], compressingModes[6], auditionModes[2] })
    {
        SCOPED_TRACE (m.name);
        // Prepared with one output channel, so the engine does not own channel 1 and may not even
        // clear it. The exact comparison also rules out a mid/side conversion there and back,
        // which could alter the last bits.
        Rig rig (1);
        rig.setCurve (-60.0f, 1.0f);
        rig.setMode (m);

        // Channel 1 stands for whatever the host put after the mono main bus.
        const auto input = noise (2, 2400, 0.5f, 9);
        auto buffer = input;
        rig.process (buffer);

        for (int i = 0; i < 2400; ++i)
        {
            ASSERT_EQ (buffer.getSample (1, i), input.getSample (1, i));
            // Left out for audition, where channel 0 carries the key and is not meant to be the
            // compressed input.
            if (! m.audition)
            {
                ASSERT_NEAR (buffer.getSample (0, i), input.getSample (0, i), 1e-6f);
            }
        }
    }
}

TEST (BlockRoutines, MetersShowTheRealOutputIncludingTheMaster)
{
    for (const auto& m : { compressingModes[0], compressingModes[4], compressingModes[5] })
    {
        SCOPED_TRACE (m.name);
        Rig rig;
        // Mix, master and input gain all differ from unity, so a meter that taps the signal at the
        // wrong stage shows a different number.
        rig.setWetDry (0.5f, 0.5f);
        Rig::setGain (rig.engine.masterRamp, 0.5f);
        Rig::setGain (rig.engine.audioInputGainRamp, 2.0f);
        rig.setMode (m);
        rig.engine.meterFeed.levelMetersEnabled.store (true);
        rig.engine.meterFeed.levelHistoryEnabled.store (true);

        // Exactly one meter frame of audio, so one frame must be waiting afterwards, no more and
        // no less.
        const int frame = meterFrameLength (rate);
        const auto input = sine (2, frame, 0.25f);
        auto buffer = input;
        rig.process (buffer);

        ASSERT_EQ (rig.engine.meterFeed.getMeterFifo (0).getPendingFrames(), 1);
        const auto point = rig.engine.meterFeed.getMeterFifo (0).takeFrame();

        const float peakOut = buffer.getMagnitude (0, 0, frame);
        const float peakIn = input.getMagnitude (0, 0, frame);
        EXPECT_NEAR (point.output, peakOut, 1e-6f);
        // The input meter sits behind the audio input gain of 2, while the expected gain below
        // uses the peak without it: the detector has its own gain.
        EXPECT_NEAR (point.input, peakIn * 2.0f, 1e-6f);

        // The smallest gain is wet x gain + dry of the loudest sample.
        const double g = staticGain (peakIn, -20.0, 4.0);
        // A peak of 0.25 gives a static gain of about 0.50, so the meter should show about 0.75.
        // The master of 0.5 is part of the output but not of this gain.
        EXPECT_NEAR (point.gain, 0.5 * g + 0.5, 1e-5);

        const auto history = rig.engine.meterFeed.takeHistoryFrame();
        EXPECT_NEAR (history.output, peakOut, 1e-6f);
        EXPECT_NEAR (history.gain, point.gain, 1e-6f);
    }
}

TEST (BlockRoutines, AuditionMetersShowTheKeyAtTheOutput)
{
    Rig rig;
    rig.setMode (auditionModes[0], true);
    rig.engine.meterFeed.levelMetersEnabled.store (true);

    const int frame = meterFrameLength (rate);
    auto key = sine (2, frame, 0.3f);
    auto buffer = noise (2, frame, 0.9f, 10);
    rig.process (buffer, key);

    const auto point = rig.engine.meterFeed.getMeterFifo (1).takeFrame();
    // In audition nothing of the main signal is used, so the input reads 0 despite the loud noise,
    // and without compression the gain reads 1.
    EXPECT_EQ (point.input, 0.0f);
    EXPECT_NEAR (point.output, key.getMagnitude (1, 0, frame), 1e-6f);
    EXPECT_EQ (point.gain, 1.0f);
}

TEST (BlockRoutines, ProcessingAllocatesNothingInAnyPlainMode)
{
    // Filled before any counting starts, since the vector itself allocates.
    std::vector<ModeCase> all (std::begin (compressingModes), std::end (compressingModes));
    all.insert (all.end(), std::begin (auditionModes), std::end (auditionModes));

    for (const auto& m : all)
    {
        SCOPED_TRACE (m.name);
        Rig rig;
        rig.setTimes (5.0f, 80.0f);
        rig.setMode (m, true);
        rig.engine.filterOn.store (true);
        rig.engine.meterFeed.levelMetersEnabled.store (true);
        rig.engine.meterFeed.levelHistoryEnabled.store (true);

        auto buffer = noise (2, 4 * blockSize, 0.9f, 11);
        auto key = noise (2, 4 * blockSize, 0.9f, 12);

        // The first block builds the filter designs in place; count from then on.
        juce::AudioBuffer<float> first (buffer.getArrayOfWritePointers(), 2, 0, blockSize);
        // These refer to the first 480 samples, so that part of the buffer is processed twice.
        // That does no harm, as only the allocations are checked.
        const juce::AudioBuffer<float> firstKey (key.getArrayOfWritePointers(), 2, 0, blockSize);
        rig.engine.processBlock (first, first, firstKey);

        AllocationCounter::Scope scope;
        // The buffers that process creates for each block are counted too. They only refer to
        // existing samples, and JUCE keeps the pointers for a few channels inside the object, so
        // they need no heap memory.
        rig.process (buffer, key);
        EXPECT_EQ (scope.count(), 0u);
    }
}
