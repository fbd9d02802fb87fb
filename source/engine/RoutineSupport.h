#pragma once

#include "engine/EngineCore.h"
#include "engine/FastMath.h"
#include "engine/GainKernels.h"

#include <array>

// What the block routines of both families (with and without look-ahead) share while they run a
// block: the ramp values of a sample, the key reader, the meter hand-over and the detection
// state, each taken over once per block so that the per-sample loop works on locals.
// Audio thread only.

namespace routines
{
    using Engine = EngineCore;

    /** Samples whose static gains are taken together while no ramp runs (see staticGains). */
    constexpr int batchLength = 64;

    /** The values of a sample that only the ramps change: a the audio input gain, dg the detector
    gain, mk makeup, ms master, wt and dr the wet and dry fractions, the key weights and the
    balance exponents. */
    struct RampValues
    {
        float a, dg, mk, ms, wt, dr;
        std::array<float, 2> keyWeights, balanceExponents;

        explicit RampValues (const Engine& e) noexcept
            : a (e.audioInputGainRamp.current),
              dg (e.detectorGainRamp.current),
              mk (e.makeupRamp.current),
              ms (e.masterRamp.current),
              wt (e.wetDryRamp.wet),
              dr (e.wetDryRamp.dry),
              keyWeights (e.keyWeights),
              balanceExponents (e.balanceExponents)
        {
        }
    };

    /** The ramp values sample by sample. Only advanceParameterRamps changes them, and nothing starts
    a ramp during a block, so while no ramp runs at the block's start they stay as read. */
    class RampedValues
    {
    public:
        explicit RampedValues (Engine& e) noexcept : engine (e), values (e) {}

        /** The values as they are, before the sample's step. */
        const RampValues& current() const noexcept { return values; }

        /** The start of a sample: steps the ramps while they run; returns the sample's values. */
        const RampValues& next() noexcept
        {
            if (engine.rampsRunning)
            {
                engine.advanceParameterRamps();
                values = RampValues (engine);
            }

            return values;
        }

    private:
        Engine& engine;
        RampValues values;
    };

    /** The key of the block: channel (c mod keyChannels) for channel c, or key channel k itself,
    passed through filter c of the active pair while the filter is on (one step per read). */
    class KeyReader
    {
    public:
        enum class Channels
        {
            ofProcessedChannels, // key channel c mod keyChannels for channel c
            ofKeyChannels // key channel k for k below min (keyChannels, 2)
        };

        KeyReader (Engine& e, Channels which) noexcept
            : filters (e.activeFilters->data()), filtered (e.routineFlags.filterOn)
        {
            const int keyChannels = e.keyChannels;

            for (int c = 0; c < 2; ++c)
            {
                const int source = which == Channels::ofProcessedChannels ? c % keyChannels : juce::jmin (c, keyChannels - 1);
                channels[(size_t) c] = e.keyBuffer->getReadPointer (source);
            }
        }

        float operator() (int channel, int sample) noexcept
        {
            const float k = channels[(size_t) channel][sample];
            return filtered ? filters[channel].processSample (k) : k;
        }

        /** The keys of `count` samples from `start` of channels 0 to `keyCount` - 1 (1 or 2), the
        channels side by side (each filter's chain runs alongside the other's). */
        template <int keyCount>
        QORWREN_FLATTEN void read (int start, int count, float (*into)[batchLength]) noexcept
        {
            const float* const first = channels[0] + start;
            const float* const second = keyCount > 1 ? channels[1] + start : nullptr;

            if (! filtered)
            {
                for (int j = 0; j < count; ++j)
                {
                    into[0][j] = first[j];

                    if constexpr (keyCount > 1)
                        into[1][j] = second[j];
                }

                return;
            }

            if constexpr (keyCount > 1)
                Engine::Filter::processSamples (filters[0], filters[1], first, second, into[0], into[1], count);
            else
                filters[0].processSamples (first, into[0], count);
        }

        /** The unfiltered sample, for the key lines of the look-ahead modes (they filter it later). */
        float raw (int channel, int sample) const noexcept { return channels[(size_t) channel][sample]; }

        bool isFiltered() const noexcept { return filtered; }
        Engine::Filter& filter (int channel) noexcept { return filters[channel]; }

    private:
        std::array<const float*, 2> channels {};
        Engine::Filter* filters;
        const bool filtered;
    };

    /** The meter hand-over of a block: each channel's point to its meter, and the level history's
    point of each sample, the channels' points folded. The frame length and the history flag are
    taken once per block, and the points reach the FIFOs in runs (in their order, a run at the
    latest when the block ends): the history takes both channels' runs at once, which folds them
    as the sample's point would be. Nothing reads the engine's points during a block, so they are
    written once per run (the run's last); the engine's history fold stays empty, as it is between
    samples. */
    class MeterSink
    {
    public:
        explicit MeterSink (Engine& e) noexcept
            : engine (e),
              on (e.routineFlags.metersOn),
              historyOn (e.meterFeed.levelHistoryEnabled.load (std::memory_order_relaxed)),
              lastChannel (e.processedChannels - 1),
              frameLength (on ? e.meterFeed.frameLengthFor (e.sampleRate) : 1)
        {
        }

        ~MeterSink() { flush(); }

        bool isOn() const noexcept { return on; }

        void push (int channel, const MeterPoint& point) noexcept
        {
            points[channel][pending] = point;

            if (channel == lastChannel && ++pending == runLength)
                flush();
        }

    private:
        void flush() noexcept
        {
            if (pending == 0)
                return;

            for (int c = 0; c <= lastChannel; ++c)
            {
                engine.meterPoints[(size_t) c] = points[c][pending - 1];
                engine.meterFeed.getMeterFifo (c).push (points[c], pending, frameLength);
            }

            if (historyOn)
                engine.meterFeed.getHistoryFifo().push (points[0], points[lastChannel], pending, frameLength);

            pending = 0;
        }

        static constexpr int runLength = 64;

        Engine& engine;
        const bool on, historyOn;
        const int lastChannel;
        const int frameLength;
        MeterPoint points[MeterFeed::meterChannels][runLength];
        int pending = 0;
    };

    /** The detection state as locals for the block, written back when the block ends. Nothing the
    routines call during a block (ramps, curve, meters) reads it from the engine. */
    struct DetectionState
    {
        explicit DetectionState (Engine& e) noexcept
            : engine (e),
              levels (e.levels),
              gains (e.gains),
              nextGains (e.nextGains),
              linkedGain (e.linkedGain),
              linkedPeak (e.linkedPeak),
              midSample (e.midSample),
              sideSample (e.sideSample),
              wetMid (e.wetMid),
              wetSide (e.wetSide)
        {
        }

        ~DetectionState()
        {
            engine.levels = levels;
            engine.gains = gains;
            engine.nextGains = nextGains;
            engine.linkedGain = linkedGain;
            engine.linkedPeak = linkedPeak;
            engine.midSample = midSample;
            engine.sideSample = sideSample;
            engine.wetMid = wetMid;
            engine.wetSide = wetSide;
        }

        /** Where detection stores a new gain: nextGains while the gains are deferred, else gains. */
        std::array<float, 2>& slots (bool deferred) noexcept { return deferred ? nextGains : gains; }

        /** The linked gain of linkedPeak; feedback detection takes the peak times the last linked
        gain and the make-up, and keeps the new gain as the last one. */
        template <bool feedback, typename GainOf>
        float linkedGainOfPeak (GainOf& gainOf, float makeup) noexcept
        {
            if constexpr (feedback)
            {
                linkedGain = gainOf ((linkedGain * linkedPeak) * makeup, 0);
                return linkedGain;
            }
            else
            {
                return gainOf (linkedPeak, 0);
            }
        }

        /** A linked gain raised to each channel's balance exponent, into the slots. */
        void storeBalancedGains (float g, const std::array<float, 2>& exponents, bool deferred) noexcept;

        Engine& engine;
        std::array<float, 2> levels, gains, nextGains;
        float linkedGain, linkedPeak, midSample, sideSample, wetMid, wetSide;
    };

    /** g raised to a balance exponent, as 10^(log10 (g) x e): 1 for the exponent 0, 0 for a gain of
    0 or less (or NaN), g itself for the exponent 1. The logarithm is taken once, and only for an
    exponent that needs it. */
    class BalancedGains
    {
    public:
        explicit BalancedGains (float g) noexcept : gain (g) {}

        float raisedTo (float exponent) noexcept
        {
            if (exponent == 0.0f)
                return 1.0f;

            if (! (gain > 0.0f))
                return 0.0f;

            if (exponent == 1.0f)
                return gain;

            if (! haveLog)
            {
                logGain = fastmath::log10 (gain);
                haveLog = true;
            }

            return powerOfTen (logGain * exponent);
        }

    private:
        const float gain;
        float logGain = 0.0f;
        bool haveLog = false;
    };

    inline void DetectionState::storeBalancedGains (float g, const std::array<float, 2>& exponents, bool deferred) noexcept
    {
        BalancedGains balanced (g);
        auto& into = slots (deferred);
        into[0] = balanced.raisedTo (exponents[0]);
        into[1] = balanced.raisedTo (exponents[1]);
    }

    //==============================================================================
    /** The detections of the left/right and mid/side routines. */
    enum class Detection
    {
        perChannel,
        perChannelFeedback,
        linked,
        linkedFeedback
    };

    constexpr bool isLinked (Detection d) { return d == Detection::linked || d == Detection::linkedFeedback; }
    constexpr bool isFeedback (Detection d) { return d == Detection::perChannelFeedback || d == Detection::linkedFeedback; }

    /** True while the threshold's is the only ramp that runs (no on/off transition either): its
    steps change nothing but the curve's terms, so a batch can take all its steps first. */
    inline bool thresholdRampsAlone (const Engine& e) noexcept
    {
        return e.thresholdRamp.active && ! e.transitionRunning
               && ! (e.audioInputGainRamp.active || e.detectorGainRamp.active || e.makeupRamp.active || e.masterRamp.active
                     || e.balanceRamp.active || e.wetDryRamp.active || e.lookAheadRampActive);
    }

    /** Per batch: the detector level of each detector channel, the curve's input made of it and the
    gain. */
    struct Batch
    {
        float level[2][batchLength];
        float curveInput[2][batchLength];
        float gain[2][batchLength];
        CurveSteps curveSteps;

        /** The gains of the curve inputs (the levels, as gainsOf takes them) of `detectors` channels.
        While the threshold ramps (alone, see thresholdRampsAlone) the batch's ramp steps are taken
        here, each sample's gain with the curve of its own step; the samples then take no step. */
        template <int detectors>
        void takeGains (GainComputer& gainOf, int count, Engine& e) noexcept
        {
            const CurveSteps* steps = nullptr;

            if (e.rampsRunning)
            {
                static_assert (CurveSteps::length >= batchLength);

                // The ramp's steps in one run; the samples after it lands, or after a setting that
                // needs the full derivation, one by one.
                int j = thresholdRampsAlone (e) ? e.advanceThresholdRampAlone (curveSteps, count) : 0;

                for (; j < count; ++j)
                {
                    if (e.rampsRunning)
                        e.advanceParameterRamps();

                    curveSteps.record (e.dspCurve, j);
                }

                curveSteps.count = count;
                steps = &curveSteps;
            }

            if constexpr (detectors == 1)
            {
                float* const inputs[1] = { curveInput[0] };
                float* const gains[1] = { gain[0] };
                gainOf.gainsOf<1> (inputs, gains, count, steps);
            }
            else
            {
                float* const inputs[2] = { curveInput[0], curveInput[1] };
                float* const gains[2] = { gain[0], gain[1] };
                gainOf.gainsOf<2> (inputs, gains, count, steps);
            }
        }
    };

    /** Runs `run<1>` or `run<2>` for the processed channel count; false for another count. */
    template <template <int> class Run>
    bool forChannelCount (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
    {
        switch (e.processedChannels)
        {
            case 1: Run<1>::run (e, buffer); return true;
            case 2: Run<2>::run (e, buffer); return true;
            default: return false;
        }
    }

    /** Feed-forward detection takes its static gains in batches while no ramp runs, or while the
    threshold's runs alone. */
    template <Detection detection>
    bool runsBatched (const Engine& e) noexcept
    {
        return ! isFeedback (detection) && (! e.rampsRunning || thresholdRampsAlone (e));
    }
} // namespace routines
