/*
 * Drives the processor through changing settings, rates and input, and checks the samples, engine
 * state and meter frames that come out. One test changes random parameters between short pieces of
 * noise, another plants a NaN or an infinity in twelve engine modes and waits for it to wash out.
 * A third changes the sample rate during gain reduction and measures the attack that follows, and
 * the last runs automation and meter reading on threads of their own beside the audio. The helpers
 * share the caller's random generator, whose fixed seed repeats the same noise on the next run.
 */
#include <gtest/gtest.h>

#include "processor/Constants.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"

#include <cmath>
#include <random>
#include <thread>

// What a plug-in validator throws at the engine: automation at any moment, odd block sizes,
// rate changes, state restores from another thread and bad samples.
namespace
{
    // Zero is let through before the magnitude test, since it too lies below min(). Other values
    // below the smallest normal float are denormals and count as bad just like NaN and infinity,
    // so a tail that decays into denormals fails a test.
    bool isBad (float x) { return ! std::isfinite (x) || (x != 0.0f && std::abs (x) < std::numeric_limits<float>::min()); }

    // The caller gives the channel count because a buffer may carry more channels than the outputs
    // to check. It must not exceed the buffer's own count.
    int countBad (const juce::AudioBuffer<float>& b, int channels)
    {
        int bad = 0;
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                bad += isBad (b.getSample (c, i)) ? 1 : 0;
        return bad;
    }

    // Channels are filled one after the other from the same generator, so they hold different
    // noise and the caller's sequence moves on.
    void fillNoise (juce::AudioBuffer<float>& b, std::mt19937& random, float level)
    {
        std::uniform_real_distribution<float> noise (-level, level);
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (c, i, noise (random));
    }

    // Processes `buffer` the way a host with sample-accurate automation splits it: in pieces of at
    // most 32 samples, with a random parameter change before each piece.
    size_t processWithAutomation (ProcessorFixture& f, juce::AudioBuffer<float>& buffer, std::mt19937& random)
    {
        auto& params = f.processor->getParameters();
        std::uniform_int_distribution<int> pick (0, params.size() - 1);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        size_t allocations = 0;

        // jmax (1, ...) lets the loop run once for an empty buffer, so processBlock also gets a
        // block of 0 samples. A buffer of 17 samples makes one piece, one of 512 makes 16.
        for (int start = 0; start < juce::jmax (1, buffer.getNumSamples()); start += 32)
        {
            params[pick (random)]->setValueNotifyingHost (unit (random));
            const int n = juce::jmin (32, buffer.getNumSamples() - start);
            // The piece refers to the buffer's own memory from `start` on, so processing it
            // changes the caller's buffer in place.
            juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, juce::jmax (0, n));
            juce::MidiBuffer midi;
            // The scope opens after the parameter change and after the piece is built, which keeps
            // their allocations out of the count.
            AllocationCounter::Scope scope;
            f.processor->processBlock (piece, midi);
            allocations += scope.count();
        }
        return allocations;
    }
}

TEST (Robustness, AutomationFuzzKeepsTheOutputFiniteWithoutAllocating)
{
    std::mt19937 random (20261226);
    const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };
    // These are the sizes before splitting: 4096 becomes 128 pieces of 32 samples. The upper bound
    // of pickBlock below has to stay the last index of this array.
    const int blockSizes[] = { 0, 1, 17, 512, 4096 };
    std::uniform_int_distribution<int> pickBlock (0, 4);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    ProcessorFixture::Setup setup;
    setup.sideChain = ProcessorFixture::SideChain::stereo;
    ProcessorFixture f (setup);

    juce::MemoryBlock savedState;
    // Taken before the first random change, so the later restores bring back the state the fixture
    // started with.
    f.processor->getStateInformation (savedState);

    for (double rate : rates)
    {
        SCOPED_TRACE (rate);
        // The same processor is prepared again for the next rate, with whatever settings and state
        // the previous rate left behind.
        f.processor->prepareToPlay (rate, 512);

        for (int block = 0; block < 120; ++block)
        {
            // State properties as presets and host blobs carry them.
            f.setProperty (StateIDs::AHE_ON_OFF_ID, unit (random) < 0.5f);
            f.setProperty (StateIDs::AHE_ID, (double) (unit (random) * 250.0f));
            f.setProperty (StateIDs::SIDECHAIN_SET_ID, unit (random) < 0.3f);
            f.setProperty (StateIDs::AUDITION_ID, unit (random) < 0.2f);

            if (block % 10 == 0)
            {
                // The restore runs on another thread but is joined at once, so it falls between
                // two blocks and not inside one. The join also keeps the captured references valid
                // for the thread's whole life.
                std::thread restorer ([&]
                                      { f.processor->setStateInformation (savedState.getData(), (int) savedState.getSize()); });
                restorer.join();
            }

            auto buffer = f.makeBuffer (blockSizes[pickBlock (random)]);
            fillNoise (buffer, random, 1.0f);
            EXPECT_EQ (processWithAutomation (f, buffer, random), 0u);
            ASSERT_EQ (countBad (buffer, f.processor->getTotalNumOutputChannels()), 0) << "block " << block;
        }
    }
}

// The first parameter is the engine mode from 0 to 11, the second the bad sample value.
class BadSampleRecovery : public ::testing::TestWithParam<std::tuple<int, float>>
{
};

TEST_P (BadSampleRecovery, OutputIsFiniteAgainAndNoStateStaysNaN)
{
    const auto [mode, badValue] = GetParam();
    ProcessorFixture f;
    auto& e = f.engine();

    // The mode number is taken apart into settings. Mode 10, for example, gives 10 % 6 = 4, so
    // mid/side, 10 % 3 = 1, so feedback, and being at least 6 it has the look-ahead on.
    const bool midSide = (mode % 6) >= 3;
    const int kind = mode % 3;
    f.setParameter (ParameterIDs::CHAN_TYPE_ID, midSide ? 1.0f : 0.0f);
    f.setParameter (ParameterIDs::FEEDBACK_ID, kind == 1 ? 1.0f : 0.0f);
    f.setProperty (StateIDs::AUDITION_ID, kind == 2);
    f.setProperty (StateIDs::AHE_ON_OFF_ID, mode >= 6);
    f.setProperty (StateIDs::AHE_ID, 5.0);
    f.setParameter (ParameterIDs::FILTER_ON_OFF_ID, 1.0f);
    f.setParameter (ParameterIDs::THRESHOLD_ID, -30.0f);
    f.setParameter (ParameterIDs::AUTO_REL_ID, 1.0f);

    std::mt19937 random ((std::mt19937::result_type) mode);
    auto buffer = f.makeBuffer (512);
    for (int i = 0; i < 4; ++i)
    {
        fillNoise (buffer, random, 0.5f);
        f.process (buffer);
    }
    // Confirms that the settings above led to the mode under test; otherwise the case would pass
    // for a different one.
    ASSERT_EQ (e.processingMode.load(), mode);

    fillNoise (buffer, random, 0.5f);
    buffer.setSample (0, 100, badValue);
    f.process (buffer);

    // The look-ahead delay carries the bad sample for its length; after that, two blocks.
    const int recoveryBlocks = (mode >= 6 ? e.delayLength.load() / 512 + 1 : 0) + 2;
    // Output of these blocks may still be bad and is not checked. With a delay of 8820 samples the
    // count is 8820 / 512 + 1 + 2 = 20 blocks; without look-ahead it is 2.
    for (int i = 0; i < recoveryBlocks; ++i)
    {
        fillNoise (buffer, random, 0.5f);
        f.process (buffer);
    }

    for (int i = 0; i < 2; ++i)
    {
        fillNoise (buffer, random, 0.5f);
        f.process (buffer);
        EXPECT_EQ (countBad (buffer, 2), 0);
    }

    // The states are checked besides the output, because a NaN could sit in one that the current
    // mode does not play out. Both channels are checked although the bad sample entered the first
    // alone.
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_TRUE (std::isfinite (e.gains[(size_t) c]));
        EXPECT_TRUE (std::isfinite (e.nextGains[(size_t) c]));
        EXPECT_TRUE (std::isfinite (e.levels[(size_t) c]));
        EXPECT_TRUE (std::isfinite (e.dspCurve.follower.levelState[c]));
        EXPECT_TRUE (std::isfinite (e.dspCurve.follower.gainState[c]));
        EXPECT_TRUE (std::isfinite (e.dspCurve.follower.channelReleaseCoefs[c]));
    }
    EXPECT_TRUE (std::isfinite (e.linkedGain));
    EXPECT_TRUE (std::isfinite (e.wetMid) && std::isfinite (e.wetSide));
}

INSTANTIATE_TEST_SUITE_P (EveryMode, BadSampleRecovery,
                          ::testing::Combine (::testing::Range (0, 12),
                                              ::testing::Values (std::numeric_limits<float>::quiet_NaN(),
                                                                 std::numeric_limits<float>::infinity())));

TEST (Robustness, RateChangeDuringGainReductionKeepsTimeConstantsTrueAtTheNewRate)
{
    ProcessorFixture::Setup setup;
    setup.sampleRate = 96000.0;
    ProcessorFixture f (setup);
    auto& e = f.engine();

    f.setParameter (ParameterIDs::DIODE_ID, -1.0f);
    f.setParameter (ParameterIDs::THRESHOLD_ID, -40.0f);
    f.setParameter (ParameterIDs::RATIO_ID, 7.0f); // 10:1
    f.setParameter (ParameterIDs::ATTACK_ID, 5.0f);
    f.setParameter (ParameterIDs::RELEASE_ID, 50.0f);
    f.setProperty (StateIDs::AHE_ON_OFF_ID, true);
    f.setProperty (StateIDs::AHE_ID, 200.0);

    std::mt19937 random (3);
    auto buffer = f.makeBuffer (512);
    for (int i = 0; i < 100; ++i)
    {
        fillNoise (buffer, random, 0.8f);
        f.process (buffer);
    }
    // Without reduction at this point the rate change would not meet a follower at work.
    ASSERT_LT (e.gains[0], 0.5f); // well into gain reduction

    f.processor->prepareToPlay (44100.0, 512);
    // 200 ms at 44.1 kHz are 8820 samples; at the former 96 kHz they were 19200.
    EXPECT_EQ (e.delayLength.load(), 8820);

    // With the look-ahead off, the step below is not delayed. The 40 silent blocks are 20480
    // samples or 464 ms, more than nine release time constants of 50 ms, so the gain is back near
    // 1 before the step.
    f.setProperty (StateIDs::AHE_ON_OFF_ID, false);
    for (int i = 0; i < 40; ++i)
    {
        buffer.clear();
        f.process (buffer);
    }

    // A DC step well above the threshold: the gain follower falls from 1 toward the static gain
    // with the attack time constant at 44.1 kHz (one time constant = 5 ms = 220.5 samples).
    const float level = 0.5f;
    const float staticGain = e.dspCurve.getGain (level);
    const int tau = juce::roundToInt (0.005 * 44100.0);
    juce::AudioBuffer<float> step (2, 2048);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (step.getWritePointer (c), level, step.getNumSamples());
    f.process (step);

    const float gainAtTau = step.getSample (0, tau - 1) / level;
    // After one time constant exp (-1), or 37 %, of the way to the static gain is left. A
    // coefficient still made for 96 kHz would leave about 63 % after the same samples, far outside
    // the tolerance of 0.01.
    const float expected = staticGain + (1.0f - staticGain) * std::exp (-1.0f);
    EXPECT_NEAR (gainAtTau, expected, 0.01f);
}

TEST (CrossThreadAutomation, ListenersOnAnotherThreadWhileTheAudioThreadProcessesAndMetersAreRead)
{
    ProcessorFixture f;
    std::atomic<bool> running { true };
    f.processor->levelMetersEnabled.store (true);
    f.processor->levelHistoryEnabled.store (true);
    auto* ratio = f.processor->valueTreeState.getParameter (ParameterIDs::RATIO_ID);
    auto* knee = f.processor->valueTreeState.getParameter (ParameterIDs::KNEE_ID);
    auto* threshold = f.processor->valueTreeState.getParameter (ParameterIDs::THRESHOLD_ID);
    auto* onOff = f.processor->valueTreeState.getParameter (ParameterIDs::ON_OFF_ID);

    std::thread automation ([&]
                            {
        std::mt19937 random (11);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        for (int i = 0; i < 4000 && running.load(); ++i)
        {
            ratio->setValueNotifyingHost (unit (random));
            knee->setValueNotifyingHost (unit (random));
            threshold->setValueNotifyingHost (unit (random));
            if (i % 50 == 0)
                onOff->setValueNotifyingHost (unit (random) < 0.5f ? 0.0f : 1.0f);
        } });

    // The editor's meters, reading on their own thread as the display asks.
    int badFrames = 0;
    // badFrames is a plain int: the reader alone writes it, and the test reads it after the join.
    std::thread reader ([&]
                        {
        auto& feed = f.processor->engine.meterFeed;
        while (running.load())
        {
            for (int c = 0; c < 2; ++c)
                badFrames += std::isfinite (feed.takeMeterFrame (c, 1).gain) ? 0 : 1;
            badFrames += std::isfinite (feed.takeHistoryFrame().output) ? 0 : 1;
            std::this_thread::yield();
        } });

    std::mt19937 random (12);
    auto buffer = f.makeBuffer (256);
    // Bad samples are summed here and judged after the joins. A fatal assertion inside the loop
    // would return while the threads are still joinable, and destroying such a thread ends the
    // program.
    int bad = 0;
    for (int block = 0; block < 400; ++block)
    {
        fillNoise (buffer, random, 0.7f);
        f.process (buffer);
        bad += countBad (buffer, 2);
    }
    // The flag has to fall before the joins, since the reader loops until it does. Automation may
    // have ended earlier, after its 4000 rounds.
    running.store (false);
    automation.join();
    reader.join();
    EXPECT_EQ (bad, 0);
    EXPECT_EQ (badFrames, 0);
}
