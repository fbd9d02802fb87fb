/*
 * Tests an audio engine block by block: which routines a mode selects, when changed settings come
 * into force, what switched-off and bypassed paths put out, and whether processing allocates or
 * stays finite. Most tests share the Driver fixture, which prepares one engine, writes settings
 * into its atomics, raises the matching flags and then runs blocks in place. A stored setting does
 * nothing by itself; the next active block with samples takes it over, so the tests store first,
 * flag second, process third and look at the engine's state last. The ProcessorBlocks tests go the
 * same way through a complete processor, with parameters and state properties in place of the
 * atomics.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "engine/EngineCore.h"
#include "processor/Constants.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"

namespace
{
    using Engine = EngineCore;

    /** The modes' switches: audition, look-ahead, mid/side and feedback. */
    struct Switches
    {
        bool audition, lookAhead, midSide, feedback;
    };

    // The inverse of the mode numbering: 6 for look-ahead, plus 3 for mid/side, plus 0 for plain,
    // 1 for feedback or 2 for audition. Mode 10 gives 10 % 3 = 1, so feedback, 10 >= 6, so
    // look-ahead, and 10 % 6 = 4, so mid/side. Audition modes come back with feedback off, because
    // that switch does not alter their number.
    Switches switchesOf (int mode)
    {
        const bool audition = mode % 3 == 2;
        return { audition, mode >= 6, (mode % 6) >= 3, ! audition && mode % 3 == 1 };
    }

    // Draws from the caller's generator and moves it on, so successive calls give different noise
    // while a fixed seed keeps a whole test repeatable. Every channel of the buffer is filled,
    // including ones the engine may not process.
    void fillNoise (juce::AudioBuffer<float>& buffer, std::mt19937& random, float amplitude = 0.5f)
    {
        std::uniform_real_distribution<float> distribution (-amplitude, amplitude);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, distribution (random));
    }

    // Stricter than comparing floats: 0 and -0 count as different, and a NaN equals itself when
    // its bits agree. The length comes from `a`, so `b` needs at least as many samples, and both
    // need `channels` channels.
    bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels)
    {
        for (int c = 0; c < channels; ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }

    bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    return false;

        return true;
    }

    /** An engine prepared at 48 kHz for a stereo main bus, driven the way the processor and the
    listeners drive it. */
    struct Driver : public ::testing::Test
    {
        static constexpr double rate = 48000.0;
        static constexpr int blockSize = 512;

        void SetUp() override { engine.prepare (rate, 2, 2); }

        // The same buffer is both the output and the main key, as in-place processing has it. The
        // side chain passed along has no channels, so a test that selects key source 1 gets an
        // empty key bus.
        void process (juce::AudioBuffer<float>& buffer) { engine.processBlock (buffer, buffer, sideChain); }

        // The switches have to be stored before updateProcessingMode, which derives the mode
        // number from them. The assertion ends only this helper when it fails; the calling test
        // carries on.
        void setMode (int mode, bool linked = false)
        {
            const auto s = switchesOf (mode);
            engine.auditionOn.store (s.audition);
            engine.lookAheadOn.store (s.lookAhead);
            engine.midSideOn.store (s.midSide ? 1 : 0);
            engine.feedbackOn.store (s.feedback);
            engine.channelsLinked.store (linked);
            engine.updateProcessingMode();
            ASSERT_EQ (engine.processingMode.load(), mode);
        }

        /** The on/off switch as its listener hands it over, with every gain at unity and all wet. */
        void switchPlugin (bool on)
        {
            // Unity gains and a fully wet mix leave the on/off fade as the only level change, so a
            // test can compare output and input directly.
            engine.inputGain.store (1.0f);
            engine.audioInputGainSetting.store (1.0f);
            engine.detectorGainSetting.store (1.0f);
            engine.makeupGain.store (1.0f);
            engine.masterGain.store (1.0f);
            engine.wetSetting.store (1.0f);
            engine.drySetting.store (0.0f);
            engine.pluginOn.store (on);

            for (auto* ramp : { &engine.audioInputGainRamp, &engine.detectorGainRamp, &engine.makeupRamp, &engine.masterRamp })
                ramp->target.store (1.0f);

            // Switching off is a fade to fully dry rather than a stop: wet goes to 0 while dry
            // goes to 1.
            engine.wetDryRamp.wetTarget.store (on ? 1.0f : 0.0f);
            engine.wetDryRamp.dryTarget.store (on ? 0.0f : 1.0f);

            // Set only when switching on. On switching off the flag must stay up so that blocks
            // still run the fade; the engine lowers it itself once the fade has ended.
            if (on)
                engine.processingActive.store (true);

            // The requests go up last, after the values they announce, so that a block which sees
            // a request finds the new targets in place.
            engine.onOffTransitionRequest.store (true);
            engine.parametersChanged.store (true);
        }

        /** Silent blocks until the running fade has ended. */
        void runBlocks (int count, int size = blockSize)
        {
            // The count is up to the caller. With blocks of 512 samples, one block leaves an
            // on/off fade running and the second one ends it, which several tests rely on.
            juce::AudioBuffer<float> buffer (2, size);

            for (int i = 0; i < count; ++i)
            {
                // Cleared on each pass, because the block is processed in place and would
                // otherwise feed its own output back in.
                buffer.clear();
                process (buffer);
            }
        }

        /** Feeds `blocks` blocks of noise and returns the input and the output, one after the other. */
        std::pair<juce::AudioBuffer<float>, juce::AudioBuffer<float>> runNoise (int blocks, bool bypassed = false)
        {
            // The noise is kept apart from the processed blocks, since each block is overwritten
            // with its output and the caller needs both to compare.
            juce::AudioBuffer<float> input (2, blocks * blockSize), output (2, blocks * blockSize);
            fillNoise (input, random);

            for (int b = 0; b < blocks; ++b)
            {
                juce::AudioBuffer<float> block (2, blockSize);

                for (int c = 0; c < 2; ++c)
                    block.copyFrom (c, 0, input, c, b * blockSize, blockSize);

                // The bypass path is a separate entry point of the engine, used by a host that
                // bypasses the plug-in. It gets the same audio and an empty side chain, so the
                // results of both paths can be compared with one check.
                if (bypassed)
                    engine.processBypassed (block, block, juce::AudioBuffer<float>());
                else
                    process (block);

                for (int c = 0; c < 2; ++c)
                    output.copyFrom (c, b * blockSize, block, c, 0, blockSize);
            }

            return { std::move (input), std::move (output) };
        }

        /** The output is the input delayed by exactly the look-ahead length, silence before it. */
        void expectDelayedByTheLatency (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)
        {
            // The length is read after the run and counts samples. The check only means something
            // if the input is longer than the delay, which is why callers feed 40 blocks, 20480
            // samples; with fewer samples than the delay it would see nothing but the leading
            // silence.
            const int length = engine.delayLength.load();

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < input.getNumSamples(); ++i)
                {
                    // With a length of 480, samples 0 to 479 must be exactly 0 and sample 480 must
                    // equal input sample 0. The comparison is exact because a delay only copies
                    // samples; a gain or a fade on this path would show up here.
                    const float expected = i < length ? 0.0f : input.getSample (c, i - length);
                    ASSERT_EQ (output.getSample (c, i), expected) << "channel " << c << ", sample " << i;
                }
        }

        Engine engine;
        juce::AudioBuffer<float> sideChain; // the disabled side-chain bus: no channels
        // A fixed seed, so a failing sample index can be reproduced.
        std::mt19937 random { 20240611 };
    };
} // namespace

//==============================================================================
TEST_F (Driver, TheSwitchesSelectTheModeAndItsRoutines)
{
    struct Row
    {
        bool audition, lookAhead, midSide, feedback;
        int mode;
        Engine::ModeBlockRoutine block;
        Engine::LinkedGainRoutine linked;
    };

    // All 16 combinations of the four switches, mapped to 12 modes. With audition on, feedback
    // makes no difference, so those rows come in pairs with the same number and routines. The last
    // column holds for linked channels only.
    const Row rows[] = {
        { false, false, false, false, 0, &Engine::processLeftRight, &Engine::computeLinkedGainLeftRight },
        { false, false, false, true, 1, &Engine::processLeftRight, &Engine::computeLinkedGainLeftRightFeedback },
        { true, false, false, false, 2, &Engine::processLeftRightAudition, &Engine::computeLinkedGainNone },
        { true, false, false, true, 2, &Engine::processLeftRightAudition, &Engine::computeLinkedGainNone },
        { false, false, true, false, 3, &Engine::processMidSide, &Engine::computeLinkedGainMidSide },
        { false, false, true, true, 4, &Engine::processMidSide, &Engine::computeLinkedGainMidSideFeedback },
        { true, false, true, false, 5, &Engine::processMidSideAudition, &Engine::computeLinkedGainNone },
        { true, false, true, true, 5, &Engine::processMidSideAudition, &Engine::computeLinkedGainNone },
        { false, true, false, false, 6, &Engine::processLeftRightLookAhead, &Engine::computeLinkedGainLeftRightLookAhead },
        { false, true, false, true, 7, &Engine::processLeftRightLookAhead, &Engine::computeLinkedGainLeftRightLookAheadFeedback },
        { true, true, false, false, 8, &Engine::processLeftRightLookAheadAudition, &Engine::computeLinkedGainNone },
        { true, true, false, true, 8, &Engine::processLeftRightLookAheadAudition, &Engine::computeLinkedGainNone },
        { false, true, true, false, 9, &Engine::processMidSideLookAhead, &Engine::computeLinkedGainMidSideLookAhead },
        { false, true, true, true, 10, &Engine::processMidSideLookAhead, &Engine::computeLinkedGainMidSideLookAheadFeedback },
        { true, true, true, false, 11, &Engine::processMidSideLookAheadAudition, &Engine::computeLinkedGainNone },
        { true, true, true, true, 11, &Engine::processMidSideLookAheadAudition, &Engine::computeLinkedGainNone },
    };

    // One engine goes through the whole table, so each pass has to write all five switches; one
    // left out would keep its value from the row before.
    for (const auto& row : rows)
        for (bool linked : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "audition " << row.audition << ", look-ahead " << row.lookAhead << ", mid/side "
                                             << row.midSide << ", feedback " << row.feedback << ", linked " << linked);

            engine.auditionOn.store (row.audition);
            engine.lookAheadOn.store (row.lookAhead);
            engine.midSideOn.store (row.midSide ? 1 : 0);
            engine.feedbackOn.store (row.feedback);
            engine.channelsLinked.store (linked);
            engine.updateProcessingMode();

            EXPECT_EQ (engine.processingMode.load(), row.mode);
            // Expected even where the number has not moved, as between the unlinked and the linked
            // pass of a row. Linking is not part of the number but does change the routines, so
            // the flag must go up on every update.
            EXPECT_TRUE (engine.modeChanged.load());

            engine.selectModeRoutines();

            EXPECT_FALSE (engine.modeChanged.load());
            EXPECT_EQ (engine.activeMode, row.mode);
            EXPECT_TRUE (engine.modeBlockRoutine == row.block);
            // Unlinked channels get their gains from the per-channel detection, so the linked
            // routine must then be the empty one in every mode.
            EXPECT_TRUE (engine.linkedGainRoutine == (linked ? row.linked : &Engine::computeLinkedGainNone));
        }
}

TEST_F (Driver, TheChannelDetectionFollowsTheSwitchesWhateverTheMode)
{
    struct Row
    {
        bool linked, midSide, feedback;
        Engine::ChannelDetectRoutine detect;
    };

    // Linking decides first: linked mid/side needs no detection per channel, and linked left/right
    // only reads the input sample, in both cases whatever feedback says. Only unlinked channels
    // distinguish between feedback and plain detection.
    const Row rows[] = {
        { true, true, false, &Engine::detectNone },
        { true, true, true, &Engine::detectNone },
        { true, false, false, &Engine::readInputSample },
        { true, false, true, &Engine::readInputSample },
        { false, true, false, &Engine::detectMidSide },
        { false, true, true, &Engine::detectMidSideFeedback },
        { false, false, false, &Engine::detectLeftRight },
        { false, false, true, &Engine::detectLeftRightFeedback },
    };

    for (const auto& row : rows)
        for (bool audition : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "linked " << row.linked << ", mid/side " << row.midSide << ", feedback "
                                             << row.feedback << ", audition " << audition);
            engine.channelsLinked.store (row.linked);
            engine.midSideOn.store (row.midSide ? 1 : 0);
            engine.feedbackOn.store (row.feedback);
            engine.auditionOn.store (audition);
            engine.updateProcessingMode();
            engine.selectModeRoutines();
            EXPECT_TRUE (engine.channelDetectRoutine == row.detect);
        }
}

TEST_F (Driver, AModeOutsideTheTableUsesTheFirstRow)
{
    // Linked, because an unlinked engine would select the empty linked routine for every mode and
    // could not show that row 0 was used.
    engine.channelsLinked.store (true);

    // The first number past the table, a negative one and one far outside. The switches can only
    // produce 0 to 11, so the number is stored directly instead of going through
    // updateProcessingMode.
    for (int mode : { 12, -1, 1000 })
    {
        SCOPED_TRACE (mode);
        engine.processingMode.store (mode);
        engine.selectModeRoutines();
        EXPECT_EQ (engine.activeMode, 0);
        EXPECT_TRUE (engine.modeBlockRoutine == &Engine::processLeftRight);
        EXPECT_TRUE (engine.linkedGainRoutine == &Engine::computeLinkedGainLeftRight);
    }
}

// Runs a feedback mode with key source 1 and watches when the engine picks both up: not while
// inactive, but at the first active block, even though the selected key bus has no channels here.
TEST_F (Driver, AModeChangeTakesEffectAtTheNextActiveBlockWithItsKeyBusAndGainDeferral)
{
    engine.keySource.store (1);
    setMode (1);

    runBlocks (1);
    EXPECT_TRUE (engine.modeChanged.load()) << "inactive blocks take nothing over";
    EXPECT_EQ (engine.keyBus, 0);

    switchPlugin (true);
    runBlocks (1);
    EXPECT_FALSE (engine.modeChanged.load());
    EXPECT_EQ (engine.activeMode, 1);
    EXPECT_EQ (engine.keyBus, 1);
    EXPECT_TRUE (engine.gainsDeferred);
    // In a feedback mode the detection writes into nextGains, so that a gain computed from one
    // sample is first applied to the next one. The slots are pointers, so leaving the mode must
    // point them back at gains, as the end of this test checks.
    EXPECT_EQ (engine.gainSlots[0], &engine.nextGains[0]);
    EXPECT_EQ (engine.gainSlots[1], &engine.nextGains[1]);

    setMode (0);
    runBlocks (1);
    EXPECT_FALSE (engine.gainsDeferred);
    EXPECT_EQ (engine.gainSlots[0], &engine.gains[0]);
    EXPECT_EQ (engine.gainSlots[1], &engine.gains[1]);
}

//==============================================================================
TEST_F (Driver, SwitchedOffModesWithoutLookAheadPassTheAudioBitForBit)
{
    // Modes 0 to 5 are the ones without look-ahead. The engine needs no new prepare between them:
    // nothing is delayed, so no audio of one mode can turn up in the next.
    for (int mode = 0; mode < 6; ++mode)
    {
        SCOPED_TRACE (mode);
        setMode (mode);

        for (bool bypassed : { false, true })
        {
            auto [input, output] = runNoise (3, bypassed);
            EXPECT_TRUE (sameBits (input, output, 2));
        }
    }
}

TEST_F (Driver, SwitchedOffLookAheadModesDelayTheAudioByExactlyTheLatency)
{
    for (int mode = 6; mode < 12; ++mode)
    {
        SCOPED_TRACE (mode);
        // Empties the delay line. Without it the noise of the previous mode would come out first,
        // where the check expects silence.
        engine.prepare (rate, 2, 2);
        setMode (mode);
        auto [input, output] = runNoise (40);
        expectDelayedByTheLatency (input, output);
    }
}

TEST_F (Driver, TheHostsBypassDelaysLikeTheSwitchedOffPath)
{
    // The plug-in is switched on here, yet the bypass path must neither compress nor fade. It must
    // still delay, or the audio would jump in time against the latency of the normal path.
    setMode (6);
    switchPlugin (true);
    auto [input, output] = runNoise (40, true);
    expectDelayedByTheLatency (input, output);
}

TEST_F (Driver, AnEmptyKeyBusPassesTheAudioOrDelaysItInLookAheadModesAndTheFadeStillEnds)
{
    // The side chain of this fixture has no channels, so key source 1 leaves the detector without
    // a signal. The audio then has to pass unchanged from the first sample on, even while the
    // switch-on fade is counting down.
    engine.keySource.store (1);
    setMode (0);
    switchPlugin (true);

    auto [input, output] = runNoise (4);
    EXPECT_TRUE (sameBits (input, output, 2));
    // The fade must advance although nothing is compressed. If it stood still, the later
    // switch-off could never finish and processingActive would stay up.
    EXPECT_FALSE (engine.transitionRunning);

    switchPlugin (false);
    runBlocks (2);
    EXPECT_FALSE (engine.processingActive.load());

    // Starts the look-ahead part with an empty delay line, which the leading silence in the check
    // depends on.
    engine.prepare (rate, 2, 2);
    switchPlugin (true);
    setMode (6);
    auto [delayedInput, delayedOutput] = runNoise (40);
    expectDelayedByTheLatency (delayedInput, delayedOutput);
}

//==============================================================================
TEST_F (Driver, AZeroSampleBlockTakesNothingOver)
{
    switchPlugin (true);
    engine.detectorSettingsChanged.store (true);
    // A target away from unity together with a restart request, so the engine has a real ramp to
    // start if it wrongly acts on the empty block.
    engine.makeupRamp.target.store (2.0f);
    engine.makeupRamp.restartRequested.store (true);

    // Two channels but no samples, which is a block a host may send. A request consumed here would
    // be lost, since there is no sample to apply it to.
    juce::AudioBuffer<float> empty (2, 0);
    process (empty);

    EXPECT_TRUE (engine.parametersChanged.load());
    EXPECT_TRUE (engine.onOffTransitionRequest.load());
    EXPECT_TRUE (engine.detectorSettingsChanged.load());
    EXPECT_TRUE (engine.makeupRamp.restartRequested.load());
    EXPECT_FALSE (engine.rampsRunning);

    runBlocks (1);
    EXPECT_FALSE (engine.parametersChanged.load());
    EXPECT_TRUE (engine.transitionRunning);
    // A ramp step divided over zero samples would be infinite or NaN, and the current value would
    // carry it into later blocks.
    EXPECT_TRUE (std::isfinite (engine.makeupRamp.current));
}

// A plain TEST under its own suite name, because the Driver fixture would prepare the engine, and
// GoogleTest does not allow TEST and TEST_F in one suite.
TEST (DriverUnprepared, PassesTheAudioThroughAndTakesNothingOver)
{
    Engine engine;
    engine.pluginOn.store (true);
    engine.processingActive.store (true);
    engine.onOffTransitionRequest.store (true);
    engine.parametersChanged.store (true);
    engine.lookAheadOn.store (true);
    engine.updateProcessingMode();

    std::mt19937 random { 7 };
    juce::AudioBuffer<float> buffer (2, 256);
    fillNoise (buffer, random);
    juce::AudioBuffer<float> input (buffer);

    // Both entry points run one after the other on the same buffer; the comparison with the copy
    // taken before covers both at once. Look-ahead is on, but without a prepare no delay may be
    // applied.
    engine.processBlock (buffer, buffer, juce::AudioBuffer<float>());
    engine.processBypassed (buffer, buffer, juce::AudioBuffer<float>());

    EXPECT_TRUE (sameBits (input, buffer, 2));
    EXPECT_TRUE (engine.parametersChanged.load());
    EXPECT_TRUE (engine.modeChanged.load());
}

TEST_F (Driver, APendingSwitchIsTakenOverEvenWhenProcessingWasFoundInactive)
{
    // A switch-on that raced with the end of a switch-off: the request is pending, the flag false.
    switchPlugin (true);
    // Lowers the flag that switchPlugin has just raised. The pending request alone must be enough
    // to bring processing back, or the switch-on would be lost until the next change.
    engine.processingActive.store (false);

    runBlocks (1);
    EXPECT_TRUE (engine.processingActive.load());
    EXPECT_FALSE (engine.onOffTransitionRequest.load());
    EXPECT_TRUE (engine.transitionRunning);

    runBlocks (1);
    EXPECT_FALSE (engine.transitionRunning);
    // The end of a fade lowers this flag only after a switch-off; here the fade led to on, so
    // processing has to go on.
    EXPECT_TRUE (engine.processingActive.load());
}

TEST_F (Driver, UnprocessedOutputChannelsAreCleared)
{
    Engine mono;
    // One processed channel and two output channels. The second channel still holds the host's
    // noise and must come out as exact silence.
    mono.prepare (rate, 1, 2);
    mono.processingActive.store (true);

    juce::AudioBuffer<float> buffer (2, 64);
    fillNoise (buffer, random);
    mono.processBlock (buffer, buffer, sideChain);

    EXPECT_EQ (buffer.getMagnitude (1, 0, 64), 0.0f);
}

//==============================================================================
TEST_F (Driver, TheFirstActiveBlockAfterAPrepareTakesEveryDetectorSettingOverAtTheRate)
{
    // No change flag is raised for these settings: after a prepare the first active block has to
    // read them all regardless.
    engine.attackMs.store (10.0f);
    engine.releaseMs.store (250.0f);
    engine.holdMs.store (1.9f);
    engine.diode.store (-1.0f);
    engine.followerMode.store (1);
    switchPlugin (true);
    runBlocks (1);

    auto& follower = engine.dspCurve.follower;
    // A time constant in samples turned into a one-pole coefficient: 10 ms at 48 kHz are 480
    // samples, giving exp (-1 / 480), about 0.9979. At 96 kHz the same time is 960 samples, so the
    // coefficient has to be computed again.
    EXPECT_FLOAT_EQ (follower.attackCoef, std::exp (-1.0f / (10.0f * 48000.0f * 0.001f)));
    EXPECT_FLOAT_EQ (follower.releaseCoef, std::exp (-1.0f / (250.0f * 48000.0f * 0.001f)));
    // Hold counts whole milliseconds: 1.9 ms is cut to 1 ms, which is 48 samples here and 96 at
    // the doubled rate.
    EXPECT_EQ (follower.holdSamples.load(), 48);
    EXPECT_EQ (follower.channelCount, 2);

    // A new rate brings every setting into force again at that rate.
    engine.prepare (96000.0, 2, 2);
    runBlocks (1);
    EXPECT_FLOAT_EQ (follower.attackCoef, std::exp (-1.0f / (10.0f * 96000.0f * 0.001f)));
    EXPECT_FLOAT_EQ (follower.releaseCoef, std::exp (-1.0f / (250.0f * 96000.0f * 0.001f)));
    EXPECT_EQ (follower.holdSamples.load(), 96);
}

TEST_F (Driver, DetectorSettingsTakeEffectInTheirOwnWays)
{
    engine.diode.store (-1.0f);
    switchPlugin (true);
    runBlocks (1);
    auto& follower = engine.dspCurve.follower;

    // Follows the two-level flags of the detector: one flag names the setting, and
    // detectorSettingsChanged tells the block to look at the individual ones at all. Both must be
    // up before the block runs.
    const auto change = [this] (std::atomic<bool>& flag)
    {
        flag.store (true);
        engine.detectorSettingsChanged.store (true);
        runBlocks (1);
    };

    // Whole milliseconds of hold only.
    engine.holdMs.store (0.9f);
    change (engine.holdChanged);
    EXPECT_EQ (follower.holdSamples.load(), 0);

    // Times below a microsecond give an instant follower.
    engine.attackMs.store (0.0005f);
    change (engine.attackChanged);
    // Exactly 0, so that the follower takes over a new value in one sample. Half a microsecond
    // lies below the limit.
    EXPECT_EQ (follower.attackCoef, 0.0f);

    // The same follower mode again resets nothing; another mode resets the states.
    follower.releaseReference[0] = 0.5f;
    // Stores the mode already in force and raises its flag anyway. The 0.5 planted above shows
    // whether the states were reset; a needless reset would be audible as a jump in gain.
    engine.followerMode.store (engine.dspCurve.followerMode);
    change (engine.followerChanged);
    EXPECT_EQ (follower.releaseReference[0], 0.5f);

    follower.levelState[1] = 0.5f;
    engine.followerMode.store (0);
    change (engine.followerChanged);
    EXPECT_EQ (engine.dspCurve.followerMode, 0);
    EXPECT_EQ (follower.levelState[1], 0.0f);
    EXPECT_EQ (follower.releaseReference[1], 0.0f);

    // The program-dependent release follows the release, the diode and its switch, not the attack.
    engine.autoRelease.store (true);
    change (engine.autoReleaseChanged);
    ASSERT_TRUE (follower.autoReleaseOn);
    const float fast = follower.fastCoef;
    // A marker in place of the computed coefficient. It survives as long as nothing recalculates
    // it, so the attack change must leave 0.25 and the release change must bring the earlier value
    // back.
    follower.fastCoef = 0.25f;

    engine.attackMs.store (30.0f);
    change (engine.attackChanged);
    EXPECT_EQ (follower.fastCoef, 0.25f);

    engine.releaseMs.store (400.0f);
    change (engine.releaseChanged);
    EXPECT_EQ (follower.fastCoef, fast);

    engine.autoRelease.store (false);
    change (engine.autoReleaseChanged);
    EXPECT_FALSE (follower.autoReleaseOn);
    EXPECT_FALSE (follower.programDependent);
}

TEST_F (Driver, ResetForgetsTheFollowerFilterAndDetectionStates)
{
    switchPlugin (true);
    runBlocks (2);

    auto& follower = engine.dspCurve.follower;
    // Values that differ from the reset state are planted by hand, so the checks below cannot pass
    // just because silence left the states where they were.
    follower.levelState[0] = 0.7f;
    follower.gainState[1] = 0.3f;
    follower.holdCounters[0] = 12;
    engine.gains = { 0.5f, 0.5f };
    engine.levels = { 0.2f, 0.2f };

    // One sample of 1 charges the memory of each filter. After the reset a zero going in must give
    // exactly zero; anything else would be a leftover of this sample.
    for (auto* pair : { &engine.highPassFilters, &engine.bandPassFilters, &engine.lowPassFilters })
        for (auto& filter : *pair)
            filter.processSample (1.0f);

    engine.reset();

    EXPECT_EQ (follower.levelState[0], 0.0f);
    // Gains rest at 1 and levels at 0. A gain state reset to 0 would mute the audio until the
    // follower had recovered.
    EXPECT_EQ (follower.gainState[1], 1.0f);
    EXPECT_EQ (follower.holdCounters[0], 0);
    EXPECT_EQ (engine.gains[0], 1.0f);
    EXPECT_EQ (engine.levels[1], 0.0f);

    for (auto* pair : { &engine.highPassFilters, &engine.bandPassFilters, &engine.lowPassFilters })
        for (auto& filter : *pair)
            EXPECT_EQ (filter.processSample (0.0f), 0.0f);
}

TEST_F (Driver, ResetLeavesNoOldAudioInTheLookAheadDelay)
{
    setMode (6);
    // Only fills the delay line; the returned audio is not needed. Without a working reset its
    // tail would appear in the first samples of the next run.
    runNoise (4);
    engine.reset();

    auto [input, output] = runNoise (40);
    expectDelayedByTheLatency (input, output);
}

//==============================================================================
TEST (AllocationCounter, SeesAnAllocationOnItsThread)
{
    AllocationCounter::Scope allocations;
    // The volatile pointer keeps the compiler from removing the new/delete pair, which it may
    // otherwise do. This test backs the zero counts elsewhere: they mean something only if the
    // counter does see an allocation. The delete adds nothing to the count.
    auto* volatile p = new int (1);
    delete p;
    EXPECT_EQ (allocations.count(), 1u);
}

TEST_F (Driver, ProcessingAllocatesNothingInAnyModeAcrossSettingChanges)
{
    switchPlugin (true);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::AudioBuffer<float> key (2, blockSize);

    for (int mode = 0; mode < 12; ++mode)
        for (bool linked : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "mode " << mode << ", linked " << linked);
            setMode (mode, linked);
            engine.keySource.store (mode % 2);

            // Six blocks bring each combination of filter on or off (block % 2) with the three
            // filter types (block % 3) exactly once per mode.
            for (int block = 0; block < 6; ++block)
            {
                // Between blocks, as listeners do: filter, ramps, look-ahead time and detector.
                engine.filterOn.store (block % 2 == 0);
                engine.filterType.store (block % 3);
                engine.filterFrequency.store (200.0f + 300.0f * (float) block);
                engine.filterChanged.store (true);
                engine.thresholdRamp.target.store (0.5f + 0.05f * (float) block);
                engine.thresholdRamp.restartRequested.store (true);
                engine.makeupRamp.target.store (1.0f + 0.1f * (float) block);
                engine.makeupRamp.restartRequested.store (true);
                engine.balanceRamp.target.store (3.0f * (float) block);
                engine.balanceRamp.restartRequested.store (true);
                // From 0 to 10 ms, so the delay changes its length between blocks. The memory for
                // it must already be there when the block runs.
                engine.lookAheadMs.store (2.0f * (float) block);
                engine.lookAheadChanged.store (true);
                engine.parametersChanged.store (true);
                engine.attackMs.store (1.0f + (float) block);
                engine.attackChanged.store (true);
                engine.autoRelease.store (block % 2 == 1);
                engine.autoReleaseChanged.store (true);
                engine.detectorSettingsChanged.store (true);
                fillNoise (buffer, random);
                fillNoise (key, random);

                // Opened after the settings and the noise, so only processBlock is counted.
                AllocationCounter::Scope allocations;
                engine.processBlock (buffer, buffer, key);
                EXPECT_EQ (allocations.count(), 0u);
            }
        }
}

TEST_F (Driver, OddBlocksAndBadSamplesLeaveTheOutputFiniteAgain)
{
    for (int mode = 0; mode < 12; ++mode)
    {
        SCOPED_TRACE (mode);
        engine.prepare (rate, 2, 2);
        engine.reset();
        engine.filterOn.store (true);
        // Ratio 4 and the threshold below make the detector and the curve really work on the
        // noise; at unity gain a bad value in the gain path could go unnoticed.
        engine.dspCurve.setRatio (4.0f);
        engine.thresholdRamp.target.store (0.5f);
        engine.thresholdRamp.restartRequested.store (true);
        // Even modes run linked and odd ones per channel, so each mode is seen with one kind of
        // detection here.
        setMode (mode, mode % 2 == 0);
        switchPlugin (true);

        // Blocks of 1 sample, and one far larger than prepared, with denormal input.
        juce::AudioBuffer<float> buffer (2, 1);
        for (int i = 0; i < 8; ++i)
        {
            // 1.0e-39 lies below the smallest normal float, about 1.18e-38, so these samples are
            // denormal.
            buffer.setSample (0, 0, 1.0e-39f);
            buffer.setSample (1, 0, -1.0e-39f);
            process (buffer);
            ASSERT_TRUE (allFinite (buffer));
        }

        // 4096 samples, eight times the block size used elsewhere, to show that no internal buffer
        // limits the length of a block.
        juce::AudioBuffer<float> large (2, 8 * blockSize);
        fillNoise (large, random);
        process (large);
        ASSERT_TRUE (allFinite (large));

        // A NaN and an infinite sample: the output is finite again after the look-ahead length
        // (look-ahead modes) plus two blocks.
        juce::AudioBuffer<float> block (2, blockSize);
        fillNoise (block, random);
        // The filter is on because a recursive filter feeds its output back: one NaN in its memory
        // would stay there for good unless the engine clears it. The two channels get different
        // bad values at different positions.
        block.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
        block.setSample (1, 20, std::numeric_limits<float>::infinity());
        process (block);

        // The division rounds down, hence the + 1: a delay of 600 samples gives 600 / 512 + 1 = 2
        // blocks, and with the two general ones four blocks may still be bad. The bad samples have
        // to leave the delay line first.
        const int settleBlocks = 2 + (mode >= 6 ? engine.delayLength.load() / blockSize + 1 : 0);

        for (int b = 0; b < settleBlocks; ++b)
        {
            fillNoise (block, random);
            process (block);
        }

        for (int b = 0; b < 4; ++b)
        {
            fillNoise (block, random);
            process (block);
            EXPECT_TRUE (allFinite (block)) << "block " << b;
        }
    }
}

//==============================================================================
namespace
{
    /** A sine of `amplitude` at 1 kHz over the main channels of a host buffer, from sample `start` on. */
    void fillSine (juce::AudioBuffer<float>& buffer, int channels, int start, float amplitude)
    {
        // `start` keeps the phase running from block to block. A period is 48 samples and 512 is
        // no multiple of it, so a sine restarted in each block would jump at the border. Channels
        // from `channels` on keep their contents.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (start + i) / 48000.0));
    }

    // Sets the same switches as Driver::setMode, but by the route a host or editor takes:
    // mid/side, feedback and linking are parameters, while look-ahead and audition are properties
    // of the state.
    void setModeThroughTheProcessor (ProcessorFixture& fixture, int mode, bool linked)
    {
        const auto s = switchesOf (mode);
        fixture.setParameter (ParameterIDs::CHAN_TYPE_ID, s.midSide ? 1.0f : 0.0f);
        fixture.setParameter (ParameterIDs::FEEDBACK_ID, s.feedback ? 1.0f : 0.0f);
        fixture.setParameter (ParameterIDs::CH_LINK_ID, linked ? 1.0f : 0.0f);
        fixture.setProperty (StateIDs::AHE_ON_OFF_ID, s.lookAhead);
        fixture.setProperty (StateIDs::AUDITION_ID, s.audition);
    }
} // namespace

TEST (ProcessorBlocks, TheFirstBlocksAfterConstructionFadeInFromSilence)
{
    ProcessorFixture fixture;
    auto buffer = fixture.makeBuffer (512);
    float peaks[3] {};

    // -20 dB, below the default threshold: once faded in, the output is the input.
    for (int block = 0; block < 3; ++block)
    {
        fillSine (buffer, 2, block * 512, 0.1f);
        const juce::AudioBuffer<float> input (buffer);
        fixture.process (buffer);

        if (block == 0)
        {
            // Sample 1 is used because the sine starts at 0. Its input is 0.1 * sin (2 pi / 48),
            // about 0.0131, so the output may reach no more than about 2.6e-5.
            EXPECT_LT (std::abs (buffer.getSample (0, 1)), std::abs (input.getSample (0, 1)) / 500.0f + 1e-9f);
        }

        if (block == 2)
        {
            // Bit for bit, so by now the fade must rest at exactly 1 and the gain must be exactly
            // 1; a value merely close to it would fail.
            EXPECT_TRUE (sameBits (input, buffer, 2));
        }

        peaks[block] = buffer.getMagnitude (0, 0, 512);
    }

    EXPECT_LT (peaks[0], peaks[1]);
    EXPECT_LT (peaks[1], peaks[2]);
    // The sine hits its crest on a sample, 12 samples into each period, so the peak of a full
    // block is the amplitude itself.
    EXPECT_NEAR (peaks[2], 0.1f, 1e-3f);
}

TEST (ProcessorBlocks, AllocateNothingInAnyModeAcrossParameterChanges)
{
    ProcessorFixture fixture ({ 2, ProcessorFixture::SideChain::stereo, 48000.0, 512 });
    auto buffer = fixture.makeBuffer (512);
    std::mt19937 random { 99 };

    for (int mode = 0; mode < 12; ++mode)
        for (bool linked : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "mode " << mode << ", linked " << linked);
            setModeThroughTheProcessor (fixture, mode, linked);

            for (int block = 0; block < 4; ++block)
            {
                fixture.setParameter (ParameterIDs::THRESHOLD_ID, -10.0f - 5.0f * (float) block);
                fixture.setParameter (ParameterIDs::OUTPUT_ID, (float) block);
                fixture.setParameter (ParameterIDs::FILTER_FREQ_ID, 100.0f + 400.0f * (float) block);
                fixture.setParameter (ParameterIDs::FILTER_TYPE_ID, (float) (block % 3));
                fixture.setParameter (ParameterIDs::FILTER_ON_OFF_ID, block % 2 == 0 ? 1.0f : 0.0f);
                fixture.setParameter (ParameterIDs::ATTACK_ID, 1.0f + (float) block);
                // Off in the third block and on again in the fourth, so both fades run under the
                // counter in every mode.
                fixture.setParameter (ParameterIDs::ON_OFF_ID, block == 2 ? 0.0f : 1.0f);
                fixture.setProperty (StateIDs::AHE_ID, 2.0 * block);
                fixture.setProperty (StateIDs::SIDECHAIN_SET_ID, block % 2 == 1);
                fillNoise (buffer, random);

                // The listeners behind the parameter changes have run by now, and what they
                // allocate is not counted; the limit applies to the audio callback alone.
                AllocationCounter::Scope allocations;
                fixture.process (buffer);
                EXPECT_EQ (allocations.count(), 0u);
            }
        }
}

TEST (ProcessorBlocks, ABadSampleLeavesTheOutputFiniteAgainInEveryMode)
{
    for (int mode = 0; mode < 12; ++mode)
        for (bool linked : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "mode " << mode << ", linked " << linked);
            // A new processor for each combination, so a bad value that one mode fails to clear
            // cannot make the next one fail.
            ProcessorFixture fixture;
            setModeThroughTheProcessor (fixture, mode, linked);
            // Far below the sine of 0.5, about -6 dB, so compression is at work when the bad
            // samples arrive.
            fixture.setParameter (ParameterIDs::THRESHOLD_ID, -40.0f);
            fixture.setParameter (ParameterIDs::FILTER_ON_OFF_ID, 1.0f);

            auto buffer = fixture.makeBuffer (512);
            int start = 0;
            const auto next = [&]
            {
                fillSine (buffer, 2, start, 0.5f);
                start += 512;
            };

            // Lets the fade-in after construction end first; it takes two blocks of this size.
            for (int b = 0; b < 4; ++b)
            {
                next();
                fixture.process (buffer);
            }

            next();
            buffer.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
            buffer.setSample (1, 200, std::numeric_limits<float>::infinity());
            fixture.process (buffer);

            const int settleBlocks = 2 + (mode >= 6 ? fixture.engine().delayLength.load() / 512 + 1 : 0);

            for (int b = 0; b < settleBlocks; ++b)
            {
                next();
                fixture.process (buffer);
            }

            for (int b = 0; b < 4; ++b)
            {
                // Refilled each time: the buffer holds the previous output, and a bad sample in it
                // would otherwise go in again as input.
                next();
                fixture.process (buffer);
                EXPECT_TRUE (allFinite (buffer)) << "block " << b;
            }
        }
}
