#include <gtest/gtest.h>

#include "processor/Constants.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

// When a look-ahead mode resumes (switched on, un-bypassed, audition left), the audio already in
// the delay must leave compressed by gains detected from its own key, not at unity: no burst
// above what the same mode without look-ahead gives at the same moment of the programme.
namespace
{
    using namespace ParameterIDs;
    using namespace StateIDs;

    enum class Event
    {
        switchOn,
        unBypass,
        leaveAudition
    };

    const char* nameOf (Event e)
    {
        return e == Event::switchOn ? "switch-on" : (e == Event::unBypass ? "un-bypass" : "leaving audition");
    }

    struct Run
    {
        juce::AudioBuffer<float> output;
        int eventSample = 0;
        int latency = 0;
        float wetAfterOneBlock = 0.0f, wetAfterTwoBlocks = 0.0f;
        std::size_t allocations = 0;
    };

    constexpr int blockSize = 512;

    /** Stereo noise peaking at -6 dBFS. */
    juce::AudioBuffer<float> programme (int samples)
    {
        juce::AudioBuffer<float> signal (2, samples);
        std::mt19937 random (18);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < samples; ++i)
                signal.setSample (c, i, noise (random));

        return signal;
    }

    /** A limiter (threshold -40 dB, ratio infinite, attack 0.1 ms, release 100 ms, +12 dB out) in
        `mode` (0 to 11) with or without its look-ahead, taken out of processing and back by
        `event` while the programme plays. */
    Run render (int mode, bool linked, Event event, double sampleRate, double lookAheadMs)
    {
        ProcessorFixture fixture ({ 2, ProcessorFixture::SideChain::disabled, sampleRate, blockSize });
        const bool audition = mode % 3 == 2;
        fixture.setParameter (THRESHOLD_ID, -40.0f);
        fixture.setParameter (RATIO_ID, 8.0f); // infinite
        fixture.setParameter (ATTACK_ID, 0.1f);
        fixture.setParameter (RELEASE_ID, 100.0f);
        fixture.setParameter (OUTPUT_ID, 12.0f);
        fixture.setParameter (CHAN_TYPE_ID, (mode % 6) >= 3 ? 1.0f : 0.0f);
        fixture.setParameter (FEEDBACK_ID, mode % 3 == 1 ? 1.0f : 0.0f);
        fixture.setParameter (CH_LINK_ID, linked ? 1.0f : 0.0f);
        fixture.setProperty (AHE_ON_OFF_ID, mode >= 6);
        fixture.setProperty (AHE_ID, lookAheadMs);
        fixture.setProperty (AUDITION_ID, audition);

        // Blocks of 0.3 s before the pause, 0.3 s of pause, then the delay's length and 0.3 s.
        const auto blocksOf = [&] (double seconds)
        { return (int) std::ceil (seconds * sampleRate / blockSize); };
        const int before = blocksOf (0.3), pause = blocksOf (0.3);
        const int after = blocksOf (0.5);
        const auto signal = programme ((before + pause + after) * blockSize);

        Run run;
        run.output.setSize (2, signal.getNumSamples());
        run.eventSample = (before + pause) * blockSize;
        run.latency = fixture.processor->getLatencySamples();
        auto buffer = fixture.makeBuffer (blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < before + pause + after; ++b)
        {
            if (b == before)
            {
                if (event == Event::switchOn)
                    fixture.setParameter (ON_OFF_ID, 0.0f);
                else if (event == Event::leaveAudition)
                    fixture.setProperty (AUDITION_ID, true);
            }

            if (b == before + pause)
            {
                if (event == Event::switchOn)
                    fixture.setParameter (ON_OFF_ID, 1.0f);
                else if (event == Event::leaveAudition)
                    fixture.setProperty (AUDITION_ID, false);
            }

            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, signal, c, b * blockSize, blockSize);

            {
                AllocationCounter::Scope scope;

                if (event == Event::unBypass && b >= before && b < before + pause)
                    fixture.processor->processBlockBypassed (buffer, midi);
                else
                    fixture.process (buffer);

                if (b >= before)
                    run.allocations += scope.count();
            }

            for (int c = 0; c < 2; ++c)
                run.output.copyFrom (c, 0 + b * blockSize, buffer, c, 0, blockSize);

            if (b == before + pause)
                run.wetAfterOneBlock = fixture.engine().wetDryRamp.wet;

            if (b == before + pause + 1)
                run.wetAfterTwoBlocks = fixture.engine().wetDryRamp.wet;
        }

        return run;
    }

    float peak (const juce::AudioBuffer<float>& buffer, int start, int length)
    {
        float largest = 0.0f;

        for (int c = 0; c < 2; ++c)
            for (int i = start; i < start + length; ++i)
                largest = std::max (largest, std::abs (buffer.getSample (c, i)));

        return largest;
    }
}

TEST (LookAheadResume, NoWindowAfterTheEventIsLouderThanWithoutLookAhead)
{
    for (const double sampleRate : { 48000.0, 96000.0 })
        for (const double lookAheadMs : { 5.0, 50.0, 200.0 })
            for (int mode = 6; mode < 12; ++mode)
                for (const bool linked : { false, true })
                    for (const Event event : { Event::switchOn, Event::unBypass, Event::leaveAudition })
                    {
                        // The audition modes have no audition to leave.
                        if (event == Event::leaveAudition && mode % 3 == 2)
                            continue;

                        SCOPED_TRACE (testing::Message() << "mode " << mode << (linked ? " linked" : "") << ", " << nameOf (event) << ", look-ahead "
                                                         << lookAheadMs << " ms, " << sampleRate << " Hz");

                        const auto withLookAhead = render (mode, linked, event, sampleRate, lookAheadMs);
                        const auto plain = render (mode - 6, linked, event, sampleRate, lookAheadMs);
                        ASSERT_EQ (plain.latency, 0);
                        const int latency = withLookAhead.latency;
                        ASSERT_GT (latency, 0);

                        const int window = (int) std::lround (0.01 * sampleRate);
                        const int start = withLookAhead.eventSample;
                        const int end = withLookAhead.output.getNumSamples();
                        const auto levelDb = [] (const juce::AudioBuffer<float>& b, int from, int length)
                        { return juce::Decibels::gainToDecibels (peak (b, from, length), -200.0f); };

                        // The unlinked look-ahead feedback detectors leave out the makeup gain the
                        // plain ones take in, so they compress less with +12 dB out whatever the
                        // event: their steady excess, long after the event, is allowed.
                        const int steady = 15 * window;
                        const float allowed = 1.0f + std::max (0.0f, levelDb (withLookAhead.output, end - steady, steady) - levelDb (plain.output, end - steady - latency, steady));
                        float worstDb = -100.0f;
                        int worstAt = 0;

                        for (int from = start; from + window <= end; from += window)
                        {
                            const float db = levelDb (withLookAhead.output, from, window) - levelDb (plain.output, from - latency, window);

                            if (db > worstDb)
                            {
                                worstDb = db;
                                worstAt = from - start;
                            }
                        }

                        EXPECT_EQ (withLookAhead.allocations, 0u);
                        EXPECT_LE (worstDb, allowed) << "at " << 1000.0 * worstAt / sampleRate << " ms after the event";

                        // The switch-on fade still crossfades from the untouched audio over two blocks.
                        if (event == Event::switchOn)
                        {
                            EXPECT_NEAR (withLookAhead.wetAfterOneBlock, 0.5f, 0.01f);
                            EXPECT_EQ (withLookAhead.wetAfterTwoBlocks, 1.0f);
                        }
                    }
}
