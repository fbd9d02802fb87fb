#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>
#include <algorithm>

#include "engine/EngineCore.h"
#include "support/AllocationCounter.h"

namespace
{
    using Filter = EngineCore::Filter;

    /** Steady-state gain of a filter for a sine: one second to settle, then the RMS of one second. */
    double measureGain (Filter& filter, double rate, double frequency)
    {
        filter.reset();

        const int settle = (int) rate;
        const int measure = (int) rate;
        double sumOfSquares = 0.0;

        for (int i = 0; i < settle + measure; ++i)
        {
            const auto x = (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate);
            const auto y = filter.processSample (x);

            if (i >= settle)
                sumOfSquares += (double) y * y;
        }

        return std::sqrt (2.0 * sumOfSquares / measure);
    }

    enum Type
    {
        highPass,
        bandPass,
        lowPass
    };

    /** The analog second-order prototype at the frequency the bilinear transform maps f to. */
    double expectedGain (Type type, double rate, double cutoff, double q, double frequency)
    {
        const double w = std::tan (juce::MathConstants<double>::pi * frequency / rate)
                         / std::tan (juce::MathConstants<double>::pi * cutoff / rate);
        const double denominator = std::sqrt ((1.0 - w * w) * (1.0 - w * w) + (w / q) * (w / q));

        switch (type)
        {
            case highPass: return w * w / denominator;
            case bandPass: return (w / q) / denominator;
            case lowPass: return 1.0 / denominator;
        }

        return 0.0;
    }

    Filter& filterOf (EngineCore& engine, Type type, size_t channel)
    {
        switch (type)
        {
            case highPass: return engine.highPassFilters[channel];
            case bandPass: return engine.bandPassFilters[channel];
            case lowPass: break;
        }

        return engine.lowPassFilters[channel];
    }

    double qOf (Type type) { return type == bandPass ? 1.0 : 0.5; }

    const char* nameOf (Type type) { return type == highPass ? "high-pass" : type == bandPass ? "band-pass"
                                                                                              : "low-pass"; }

    /** Runs one active block so that pending filter changes are taken over. */
    void processOneBlock (EngineCore& engine, int channels)
    {
        juce::AudioBuffer<float> buffer (channels, 64);
        buffer.clear();
        engine.processingActive.store (true);
        engine.processBlock (buffer, buffer, juce::AudioBuffer<float>());
    }
} // namespace

TEST (SideChainFilters, MatchTheirDesignsAtTheRealRate)
{
    EngineCore engine;
    engine.prepare (48000.0, 2, 2);
    engine.filterFrequency.store (1000.0f);
    engine.rebuildSideChainFilters();

    for (auto type : { highPass, bandPass, lowPass })
        for (size_t channel : { 0u, 1u })
            for (double frequency : { 100.0, 1000.0, 5000.0 })
            {
                SCOPED_TRACE (testing::Message() << nameOf (type) << ", channel " << channel << ", " << frequency << " Hz");
                const double expected = expectedGain (type, 48000.0, 1000.0, qOf (type), frequency);
                EXPECT_NEAR (measureGain (filterOf (engine, type, channel), 48000.0, frequency), expected, 0.01 * expected);
            }
}

TEST (SideChainFilters, AFrequencyChangeWithTheFilterOffRebuildsEveryFilterOfBothChannels)
{
    // A mono main bus: the second channel still serves a stereo side chain in linked detection.
    EngineCore engine;
    engine.prepare (44100.0, 1, 1);
    processOneBlock (engine, 1);

    engine.filterOn.store (false);
    engine.filterFrequency.store (2000.0f);
    engine.filterChanged.store (true);
    engine.parametersChanged.store (true);
    processOneBlock (engine, 1);

    // At its own frequency a design with Q 0.5 passes half the amplitude, the band-pass all of it.
    for (auto type : { highPass, bandPass, lowPass })
        for (size_t channel : { 0u, 1u })
        {
            SCOPED_TRACE (testing::Message() << nameOf (type) << ", channel " << channel);
            EXPECT_NEAR (measureGain (filterOf (engine, type, channel), 44100.0, 2000.0), type == bandPass ? 1.0 : 0.5, 0.005);
        }
}

TEST (SideChainFilters, FrequenciesAtOrAboveHalfTheRateGiveStableDesigns)
{
    for (double rate : { 32000.0, 22050.0 })
    {
        SCOPED_TRACE (rate);
        EngineCore engine;
        engine.prepare (rate, 2, 2);
        engine.filterFrequency.store (20000.0f);
        engine.rebuildSideChainFilters();

        for (auto type : { highPass, bandPass, lowPass })
        {
            SCOPED_TRACE (nameOf (type));
            auto& filter = filterOf (engine, type, 0);
            const auto c = filter.getCoefficients();

            for (size_t i = 0; i < 5; ++i)
                EXPECT_TRUE (std::isfinite (c[i]));

            // Poles inside the unit circle: |a2| < 1 and |a1| < 1 + a2.
            EXPECT_LT (std::abs (c[4]), 1.0f);
            EXPECT_LT (std::abs (c[3]), 1.0f + c[4]);
        }

        // The low-pass still passes the lower part of the band unchanged.
        EXPECT_NEAR (measureGain (engine.lowPassFilters[1], rate, 200.0), 1.0, 0.01);
    }
}

TEST (SideChainFilters, HaveTheirStandInsFromConstructionAndRebuildWithoutAllocating)
{
    EngineCore engine;

    // The stand-ins for 48 kHz: channel 0 a high-pass at 15 Hz with Q 0.5, channel 1 a first-order
    // high-pass at 20 Hz.
    EXPECT_NEAR (measureGain (engine.highPassFilters[0], 48000.0, 15.0), 0.5, 0.005);
    EXPECT_NEAR (measureGain (engine.highPassFilters[1], 48000.0, 20.0), std::sqrt (0.5), 0.005);
    EXPECT_NEAR (measureGain (engine.highPassFilters[1], 48000.0, 2.0), 0.0995, 0.003);

    engine.prepare (48000.0, 2, 2);
    engine.filterFrequency.store (300.0f);

    {
        AllocationCounter::Scope allocations;
        engine.rebuildSideChainFilters();
        EXPECT_EQ (allocations.count(), 0u);
    }

    // Both channels of every type take the new frequency, second order.
    for (auto type : { highPass, bandPass, lowPass })
        for (size_t channel : { 0u, 1u })
        {
            SCOPED_TRACE (testing::Message() << nameOf (type) << ", channel " << channel);
            const auto c = filterOf (engine, type, channel).getCoefficients();
            EXPECT_NE (c[2], 0.0f);
            EXPECT_NE (c[4], 0.0f);
            const double expected = expectedGain (type, 48000.0, 300.0, qOf (type), 300.0);
            EXPECT_NEAR (measureGain (filterOf (engine, type, channel), 48000.0, 300.0), expected, 0.01 * expected);
        }
}

TEST (SideChainFilters, StatesLeftNaNAreClearedAfterAnActiveBlockWhileTheFilterIsOn)
{
    EngineCore engine;
    engine.prepare (48000.0, 2, 2);
    engine.filterOn.store (true);
    processOneBlock (engine, 2);

    for (auto& filter : *engine.activeFilters)
        filter.processSample (std::numeric_limits<float>::quiet_NaN());

    processOneBlock (engine, 2);

    for (auto& filter : *engine.activeFilters)
        EXPECT_EQ (filter.processSample (0.0f), 0.0f);
}

TEST (SideChainFilters, ComputeWhatTheFrameworksFilterComputesBitForBit)
{
    // The key filter is our own inline section; the stored sessions' results were made with the
    // framework's filter, so both must agree exactly for every design, including first order.
    const EngineCore::FilterDesign designs[] = {
        EngineCore::makeFilterDesign (0, 44100.0, 15.0f, 0.5f),
        EngineCore::makeFilterDesign (1, 48000.0, 1000.0f, 1.0f),
        EngineCore::makeFilterDesign (2, 96000.0, 19000.0f, 0.5f),
        EngineCore::makeFilterDesign (2, 22050.0, 20000.0f, 0.5f),
        []
        { const auto d = juce::dsp::IIR::ArrayCoefficients<float>::makeFirstOrderHighPass (48000.0, 20.0f);
             return EngineCore::FilterDesign { d[0], d[1], 0.0f, d[2], d[3], 0.0f }; }(),
    };

    juce::Random random (7);
    constexpr int length = 4096;
    std::vector<float> input (length);

    for (int i = 0; i < length; ++i)
    {
        // Level steps of 60 dB, so that small states and large ones both occur.
        input[(size_t) i] = (random.nextFloat() * 2.0f - 1.0f) * ((i / 512) % 2 == 0 ? 1.0f : 0.001f);
    }

    for (const auto& design : designs)
    {
        juce::dsp::IIR::Filter<float> theirs (new juce::dsp::IIR::Coefficients<float> (design));
        std::vector<float> expected (length);
        for (int i = 0; i < length; ++i)
            expected[(size_t) i] = theirs.processSample (input[(size_t) i]);

        // Sample by sample, in runs of one channel, and in runs of two channels side by side.
        Filter single, run, first, second;
        for (auto* f : { &single, &run, &first, &second })
            f->setCoefficients (design);

        std::vector<float> runOut (length), firstOut (length), secondOut (length);
        for (int start = 0; start < length; start += 61)
        {
            const int count = std::min (61, length - start);
            run.processSamples (input.data() + start, runOut.data() + start, count);
            Filter::processSamples (first, second, input.data() + start, input.data() + start,
                                    firstOut.data() + start, secondOut.data() + start, count);
        }

        for (int i = 0; i < length; ++i)
        {
            const auto at = (size_t) i;
            ASSERT_EQ (single.processSample (input[at]), expected[at]) << "sample " << i;
            ASSERT_EQ (runOut[at], expected[at]) << "sample " << i;
            ASSERT_EQ (firstOut[at], expected[at]) << "sample " << i;
            ASSERT_EQ (secondOut[at], expected[at]) << "sample " << i;
        }
    }
}
