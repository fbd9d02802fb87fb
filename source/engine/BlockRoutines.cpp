#include "engine/EngineCore.h"

#include "engine/RoutineSupport.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// The routines of the six modes without look-ahead. Every gain they read is the current value of
// its ramp: a the audio input gain, dg the detector gain, mk makeup, ms master, wt and dr the wet
// and dry fractions. Audio thread only; nothing here allocates or locks.
//
// selectModeRoutines stores the loop compiled for the mode and its detection (plainModeRoutine),
// which processBlock calls; it holds the settings of the block in locals. Its arithmetic is the
// per-sample routines' own, in their order, so the results are the same bit for bit, but for the
// linked gains raised to the balance exponents (BalancedGains: the float logarithm, and g itself
// for the exponent 1). The member routines below run sample by sample through the routine
// members: the reference the compiled loops are tested against.

namespace
{
    using namespace routines;

    //==============================================================================
    // The per-sample arithmetic that the compiled loops and the routine members share.

    /** The detector level of a left/right channel: its key, weighted and scaled by dg. */
    inline float weightedLevel (float weight, float dg, float key) noexcept
    {
        return std::abs ((weight * dg) * key);
    }

    /** A key sample of the mid/side routines: scaled by dg and halved. */
    inline float halfScaled (float key, float dg) noexcept
    {
        return key * dg * 0.5f;
    }

    /** The mid and side levels of the half-scaled keys l0 and l1: |l0 + l1| and |l0 - l1|, each
    times its weight where the channels are not linked. */
    struct MidSideLevels
    {
        float mid, side;

        static MidSideLevels linked (float level0, float level1) noexcept
        {
            return { std::abs (level0 + level1), std::abs (level0 - level1) };
        }

        static MidSideLevels weighted (float level0, float level1, const std::array<float, 2>& weights) noexcept
        {
            return { std::abs ((level0 + level1) * weights[0]), std::abs ((level0 - level1) * weights[1]) };
        }
    };

    /** A left/right channel's output for the input sample x and the gain g, and its meter point
    (the input meter shows the detector level `level` with showKey). */
    inline float leftRightOutput (const RampValues& v, float x, float g) noexcept
    {
        return ((((v.mk * v.wt) * g) * (x * v.a)) + x * v.dr) * v.ms;
    }

    inline MeterPoint leftRightMeterPoint (const RampValues& v, float x, float g, float out, float level, bool showKey) noexcept
    {
        return { showKey ? std::abs (level) : std::abs (x * v.a), std::abs (out), v.wt * g + v.dr };
    }

    /** Channel c (0 left, 1 right) of the mid/side output: the wet mid and side, and the dry ones,
    recombined; and its meter point (the master scales the whole mix, as it does in the audio). */
    inline float midSideOutput (const RampValues& v, int c, float wetMid, float wetSide, float mid, float side) noexcept
    {
        const float sign = c == 0 ? 1.0f : -1.0f;
        return ((sign * wetSide + wetMid) * v.wt + (sign * side + mid) * v.dr) * v.ms;
    }

    inline MeterPoint midSideMeterPoint (const RampValues& v, int c, float wetMid, float wetSide, float mid, float side, float gain,
                                         float level, bool showKey) noexcept
    {
        const float x = c == 0 ? mid : side;
        const float w = c == 0 ? wetMid : wetSide;
        return { showKey ? std::abs (level) : std::abs (x * v.a), std::abs ((w * v.wt + x * v.dr) * v.ms), v.wt * gain + v.dr };
    }

    /** The audition's mid and side of the first `channels` keys (keyOf (k), scaled by hd, half the
    detector gain), each key level stored in levels[k]; the weights apply where the channels are
    not linked and there are two. */
    template <typename KeyOf>
    inline void auditionMidSide (int channels, KeyOf&& keyOf, float hd, bool linked, const std::array<float, 2>& weights,
                                 std::array<float, 2>& levels, float& mid, float& side) noexcept
    {
        mid = 0.0f;
        side = 0.0f;

#pragma GCC unroll 2
        for (int k = 0; k < channels; ++k)
        {
            const float level = keyOf (k) * hd;
            levels[(size_t) k] = level;
            mid += level;

            if (k == 0)
            {
                side += level;
            }
            else
            {
                side -= level;

                if (! linked)
                {
                    mid *= weights[0];
                    side *= weights[1];
                }
            }
        }
    }

    /** The wet mid or side: the halved sum times its gain, makeup and the audio input gain. */
    inline float wetOf (float halfSum, float gain, float mk, float a) noexcept
    {
        return ((halfSum * gain) * mk) * a;
    }

    //==============================================================================
    /** Left/right, modes 0 and 1. `batched` (feed-forward detection while no ramp but the
    threshold's runs): the curve's static gains of a batch of samples are taken before the samples
    are processed one by one; the static gain is a function of its input and of the curve of its
    sample alone (the threshold's steps change nothing else), so every result is the one of the
    plain per-sample order. */
    template <Detection detection, int channels, bool batched>
    QORWREN_FLATTEN void runLeftRight (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
    {
        constexpr bool linked = isLinked (detection);
        constexpr bool feedback = isFeedback (detection);
        constexpr bool deferred = feedback;
        static_assert (! (batched && feedback), "feedback detection needs each sample's gain before the next");

        const int numSamples = buffer.getNumSamples();
        const bool showKey = e.routineFlags.inputMeterShowsKey;
        const int keyChannelsRead = std::min (e.keyChannels, 2);
        auto& curve = e.dspCurve;

        RampedValues ramps (e);
        KeyReader key (e, linked ? KeyReader::Channels::ofKeyChannels : KeyReader::Channels::ofProcessedChannels);
        MeterSink meters (e);
        DetectionState s (e);
        GainComputer computer (curve);
        Batch batch;
        float* audio[2] = { buffer.getWritePointer (0), buffer.getWritePointer (channels - 1) };

        const int runLength = batched ? batchLength : numSamples;

        for (int start = 0; start < numSamples; start += runLength)
        {
            const int count = std::min (runLength, numSamples - start);

            if constexpr (batched)
            {
                const auto& v = ramps.current(); // the values of the whole block: no ramp but the threshold's runs

                // The keys of the batch first (the filters' chains side by side), into `gain`, which
                // takes the gains only further on.
                auto& keys = batch.gain;

                if (linked ? keyChannelsRead > 1 : channels > 1)
                    key.read<2> (start, count, keys);
                else
                    key.read<1> (start, count, keys);

                for (int j = 0; j < count; ++j)
                {
                    if constexpr (linked)
                    {
                        float peak = s.linkedPeak;

#pragma GCC unroll 2
                        for (int k = 0; k < keyChannelsRead; ++k)
                            peak = std::max (peak, std::abs (keys[k][j] * v.dg));

                        s.linkedPeak = 0.0f;
                        batch.level[0][j] = peak;
                        batch.curveInput[0][j] = peak;
                    }
                    else
                    {
#pragma GCC unroll 2
                        for (int c = 0; c < channels; ++c)
                        {
                            const float level = weightedLevel (v.keyWeights[(size_t) c], v.dg, keys[c][j]);
                            batch.level[c][j] = level;
                            batch.curveInput[c][j] = level;
                        }
                    }
                }

                batch.takeGains<linked ? 1 : channels> (computer, count, e);
            }

            const auto sample = [&] (int j, auto&& gainOf)
            {
                const int i = start + j;
                // Batched, the threshold's steps were taken with the gains.
                const auto& v = batched ? ramps.current() : ramps.next();

                if constexpr (linked)
                {
                    float g;

                    if constexpr (batched)
                    {
                        g = batch.gain[0][j];
                        s.linkedPeak = batch.level[0][j];
                    }
                    else
                    {
// The detection state has two channels: a side chain with more is read up to its second.
#pragma GCC unroll 2
                        for (int k = 0; k < keyChannelsRead; ++k)
                        {
                            const float level = std::abs (key (k, i) * v.dg);
                            s.levels[(size_t) k] = level;
                            s.linkedPeak = std::max (s.linkedPeak, level);
                        }

                        g = s.linkedGainOfPeak<feedback> (gainOf, v.mk);
                    }

                    s.storeBalancedGains (g, v.balanceExponents, deferred);

                    s.levels[0] = s.levels[1] = s.linkedPeak;
                    s.linkedPeak = 0.0f;
                }

                // Each channel's detection depends on its own state only, and its key is no output
                // sample of another channel: the detections of both channels come first, so that
                // their chains (one sample's gain waits for the previous one with feedback) overlap.
                if constexpr (! linked)
                {
#pragma GCC unroll 2
                    for (int c = 0; c < channels; ++c)
                    {
                        const auto ci = (size_t) c;

                        if constexpr (batched)
                        {
                            s.levels[ci] = batch.level[c][j];
                            s.gains[ci] = batch.gain[c][j];
                        }
                        else
                        {
                            const float k = key (c, i);
                            s.levels[ci] = weightedLevel (v.keyWeights[ci], v.dg, k);

                            // The previous gain times the level stands for the compressed output.
                            if constexpr (feedback)
                                s.slots (deferred)[ci] = gainOf ((s.gains[ci] * s.levels[ci]) * v.mk, c);
                            else
                                s.gains[ci] = gainOf (s.levels[ci], c);
                        }
                    }
                }

#pragma GCC unroll 2
                for (int c = 0; c < channels; ++c)
                {
                    const auto ci = (size_t) c;
                    float* const samples = audio[ci];
                    const float x = samples[i];
                    const float g = s.gains[ci];
                    const float out = leftRightOutput (v, x, g);
                    samples[i] = out;

                    if (meters.isOn())
                        meters.push (c, leftRightMeterPoint (v, x, g, out, s.levels[ci], showKey));

                    if constexpr (deferred)
                        s.gains[ci] = s.nextGains[ci];
                }
            };

            // With feedback each sample's gain waits for the one before: the chain keeps the
            // follower's states in registers.
            if constexpr (feedback)
                computer.chainOf (count, sample);
            else
                for (int j = 0; j < count; ++j)
                    sample (j, computer);
        }
    }

    //==============================================================================
    /** Mid/side, modes 3 and 4; `batched` as for runLeftRight. */
    template <Detection detection, int channels, bool batched>
    QORWREN_FLATTEN void runMidSide (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
    {
        constexpr bool linked = isLinked (detection);
        constexpr bool feedback = isFeedback (detection);
        constexpr bool deferred = feedback;
        static_assert (! (batched && feedback), "feedback detection needs each sample's gain before the next");

        const int numSamples = buffer.getNumSamples();
        const bool showKey = e.routineFlags.inputMeterShowsKey;
        auto& curve = e.dspCurve;

        RampedValues ramps (e);
        KeyReader key (e, KeyReader::Channels::ofProcessedChannels);
        MeterSink meters (e);
        DetectionState s (e);
        GainComputer computer (curve);
        Batch batch;
        float* audio[2] = { buffer.getWritePointer (0), buffer.getWritePointer (channels - 1) };

        // The half-scaled key levels of both channels, keyOf (k) the key of channel k.
        const auto keyLevels = [] (auto&& keyOf, float dg, float& level0, float& level1)
        {
            level0 = 0.0f;
            level1 = 0.0f;

#pragma GCC unroll 2
            for (int k = 0; k < channels; ++k)
                (k == 0 ? level0 : level1) = halfScaled (keyOf (k), dg);
        };

        const int runLength = batched ? batchLength : numSamples;

        for (int start = 0; start < numSamples; start += runLength)
        {
            const int count = std::min (runLength, numSamples - start);

            if constexpr (batched)
            {
                const auto& v = ramps.current(); // the values of the whole block: no ramp but the threshold's runs

                // The keys of the batch first (the filters' chains side by side), into `gain`, which
                // takes the gains only further on.
                auto& keys = batch.gain;
                key.read<channels> (start, count, keys);

                for (int j = 0; j < count; ++j)
                {
                    float level0, level1;
                    keyLevels ([&keys, j] (int k)
                               { return keys[k][j]; },
                               v.dg, level0, level1);

                    if constexpr (linked)
                    {
                        const auto l = MidSideLevels::linked (level0, level1);
                        const float peak = std::max (s.linkedPeak, std::max (l.mid, l.side));
                        s.linkedPeak = 0.0f;

                        batch.level[0][j] = l.mid;
                        batch.level[1][j] = l.side;
                        batch.curveInput[0][j] = peak;
                    }
                    else
                    {
                        const auto l = MidSideLevels::weighted (level0, level1, v.keyWeights);

                        batch.level[0][j] = l.mid;
                        batch.level[1][j] = l.side;
                        batch.curveInput[0][j] = l.mid;
                        batch.curveInput[1][j] = l.side;
                    }
                }

                batch.takeGains<linked ? 1 : 2> (computer, count, e);
            }

            const auto sample = [&] (int j, auto&& gainOf)
            {
                const int i = start + j;
                // Batched, the threshold's steps were taken with the gains.
                const auto& v = batched ? ramps.current() : ramps.next();

                // The unhalved input sums.
                float mid = 0.0f, side = 0.0f;

#pragma GCC unroll 2
                for (int k = 0; k < channels; ++k)
                {
                    const float x = audio[(size_t) k][i];
                    mid += x;
                    side += k == 0 ? x : -x;
                }

                if constexpr (linked)
                {
                    float g;

                    if constexpr (batched)
                    {
                        s.levels[0] = batch.level[0][j];
                        s.levels[1] = batch.level[1][j];
                        g = batch.gain[0][j];
                    }
                    else
                    {
                        float level0, level1;
                        keyLevels ([&key, i] (int k)
                                   { return key (k, i); },
                                   v.dg, level0, level1);

                        const auto l = MidSideLevels::linked (level0, level1);
                        s.levels[0] = l.mid;
                        s.levels[1] = l.side;
                        s.linkedPeak = std::max (s.linkedPeak, std::max (l.mid, l.side));

                        g = s.linkedGainOfPeak<feedback> (gainOf, v.mk);
                    }

                    s.storeBalancedGains (g, v.balanceExponents, deferred);

                    s.midSample = mid * 0.5f;
                    s.sideSample = side * 0.5f;
                }
                else
                {
                    float lm, ls;

                    if constexpr (batched)
                    {
                        lm = batch.level[0][j];
                        ls = batch.level[1][j];
                        s.gains[0] = batch.gain[0][j];
                        s.midSample = mid * 0.5f;
                        s.gains[1] = batch.gain[1][j];
                        s.sideSample = side * 0.5f;
                    }
                    else
                    {
                        float level0, level1;
                        keyLevels ([&key, i] (int k)
                                   { return key (k, i); },
                                   v.dg, level0, level1);

                        const auto l = MidSideLevels::weighted (level0, level1, v.keyWeights);
                        lm = l.mid;
                        ls = l.side;

                        if constexpr (feedback)
                            s.slots (deferred)[0] = gainOf ((lm * s.gains[0]) * v.mk, 0);
                        else
                            s.gains[0] = gainOf (lm, 0);

                        s.midSample = mid * 0.5f;

                        if constexpr (feedback)
                            s.slots (deferred)[1] = gainOf ((ls * s.gains[1]) * v.mk, 1);
                        else
                            s.gains[1] = gainOf (ls, 1);

                        s.sideSample = side * 0.5f;
                    }

                    s.levels[0] = lm;
                    s.levels[1] = ls;
                }

                // With feedback the new gains apply from the next sample: this one uses the previous gains.
                s.wetMid = wetOf (s.midSample, s.gains[0], v.mk, v.a);
                s.wetSide = wetOf (s.sideSample, s.gains[1], v.mk, v.a);

                if constexpr (linked)
                    s.linkedPeak = 0.0f;

// Up to the processed channels only: a mid/side setting left over on a mono bus must
// never write a second channel.
#pragma GCC unroll 2
                for (int c = 0; c < channels; ++c)
                {
                    const auto ci = (size_t) c;
                    audio[ci][i] = midSideOutput (v, c, s.wetMid, s.wetSide, s.midSample, s.sideSample);

                    if (meters.isOn())
                        meters.push (c, midSideMeterPoint (v, c, s.wetMid, s.wetSide, s.midSample, s.sideSample, s.gains[ci], s.levels[ci], showKey));

                    if constexpr (deferred)
                        s.gains[ci] = s.nextGains[ci];
                }
            };

            // With feedback each sample's gain waits for the one before: the chain keeps the
            // follower's states in registers.
            if constexpr (feedback)
                computer.chainOf (count, sample);
            else
                for (int j = 0; j < count; ++j)
                    sample (j, computer);
        }
    }

    //==============================================================================
    template <int channels>
    void runLeftRightAudition (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
    {
        const int numSamples = buffer.getNumSamples();
        const bool linked = e.routineFlags.linked;

        RampedValues ramps (e);
        KeyReader key (e, KeyReader::Channels::ofProcessedChannels);
        MeterSink meters (e);
        DetectionState s (e);
        float* audio[2] = { buffer.getWritePointer (0), buffer.getWritePointer (channels - 1) };

        for (int i = 0; i < numSamples; ++i)
        {
            const auto& v = ramps.next();
            const float meterGain = v.dr + v.wt;

#pragma GCC unroll 2
            for (int c = 0; c < channels; ++c)
            {
                const auto ci = (size_t) c;
                const float w = linked ? 1.0f : v.keyWeights[ci];
                const float level = key (c, i) * (w * v.dg);

                s.levels[ci] = level;
                audio[ci][i] = level;

                if (meters.isOn())
                    meters.push (c, { 0.0f, std::abs (level), meterGain });
            }
        }
    }

    template <int channels>
    void runMidSideAudition (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
    {
        const int numSamples = buffer.getNumSamples();
        const bool linked = e.routineFlags.linked;

        RampedValues ramps (e);
        KeyReader key (e, KeyReader::Channels::ofProcessedChannels);
        MeterSink meters (e);
        DetectionState s (e);
        float* audio[2] = { buffer.getWritePointer (0), buffer.getWritePointer (channels - 1) };

        for (int i = 0; i < numSamples; ++i)
        {
            const auto& v = ramps.next();
            float mid, side;
            auditionMidSide (
                channels, [&key, i] (int k)
                { return key (k, i); },
                v.dg * 0.5f, linked, v.keyWeights, s.levels, mid, side);

            s.midSample = mid;
            s.sideSample = side;

            const float meterGain = v.dr + v.wt;

#pragma GCC unroll 2
            for (int c = 0; c < channels; ++c)
            {
                const float sign = c == 0 ? 1.0f : -1.0f;
                audio[(size_t) c][i] = sign * side + mid;

                if (meters.isOn())
                    meters.push (c, { 0.0f, std::abs (c == 0 ? mid : side), meterGain });
            }
        }
    }

    /** The two channel layouts of the routines without look-ahead. */
    enum class Layout
    {
        leftRight,
        midSide
    };

    /** The compiled routine of a layout and a detection, for forChannelCount. */
    template <Layout layout, Detection detection>
    struct Routine
    {
        template <int channels, bool batched>
        static void runWith (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
        {
            if constexpr (layout == Layout::leftRight)
                runLeftRight<detection, channels, batched> (e, buffer);
            else
                runMidSide<detection, channels, batched> (e, buffer);
        }

        template <int channels>
        struct Run
        {
            static void run (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
            {
                if constexpr (isFeedback (detection))
                    runWith<channels, false> (e, buffer);
                else if (runsBatched<detection> (e))
                    runWith<channels, true> (e, buffer);
                else
                    runWith<channels, false> (e, buffer);
            }
        };
    };

    template <Layout layout>
    struct Audition
    {
        template <int channels>
        struct Run
        {
            static void run (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
            {
                if constexpr (layout == Layout::leftRight)
                    runLeftRightAudition<channels> (e, buffer);
                else
                    runMidSideAudition<channels> (e, buffer);
            }
        };
    };

    /** Runs a compiled routine for the processed channel count; with no channel, the member routine
    (which then does nothing but step the ramps). */
    template <template <int> class Run>
    void runCompiled (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
    {
        e.takeRoutineFlags();

        if (! forChannelCount<Run> (e, buffer))
            (e.*e.modeBlockRoutine) (buffer);
    }

    template <Layout layout, Detection detection>
    void runDetection (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
    {
        runCompiled<Routine<layout, detection>::template Run> (e, buffer);
    }

    template <Layout layout>
    void runAudition (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
    {
        runCompiled<Audition<layout>::template Run> (e, buffer);
    }

    /** The routine members sample by sample: the linked gain, then for each processed channel its
    detection and `output` (channel, sample, the detection's input sample); with deferred gains
    the new gain of a channel applies from the next sample. */
    template <typename Output>
    void runRoutineMembers (Engine& e, juce::AudioBuffer<float>& buffer, Output&& output)
    {
        const int numSamples = buffer.getNumSamples();

        for (int i = 0; i < numSamples; ++i)
        {
            if (e.rampsRunning)
                e.advanceParameterRamps();

            (e.*e.linkedGainRoutine) (buffer, i);

            for (int c = 0; c < e.processedChannels; ++c)
            {
                output (c, i, (e.*e.channelDetectRoutine) (buffer, c, i));

                if (e.gainsDeferred)
                    e.gains[(size_t) c] = e.nextGains[(size_t) c];
            }
        }
    }
} // namespace

EngineCore::CompiledRoutine EngineCore::plainModeRoutine (int mode, bool linked, bool feedback) noexcept
{
    const auto detection = [linked, feedback] (auto leftRightOrMidSide)
    {
        constexpr Layout layout = decltype (leftRightOrMidSide)::value;
        if (linked)
            return feedback ? &runDetection<layout, Detection::linkedFeedback> : &runDetection<layout, Detection::linked>;
        return feedback ? &runDetection<layout, Detection::perChannelFeedback> : &runDetection<layout, Detection::perChannel>;
    };

    using LeftRight = std::integral_constant<Layout, Layout::leftRight>;
    using MidSide = std::integral_constant<Layout, Layout::midSide>;

    switch (mode)
    {
        case leftRight:
        case leftRightFeedback: return detection (LeftRight {});
        case leftRightAudition: return &runAudition<Layout::leftRight>;
        case midSide:
        case midSideFeedback: return detection (MidSide {});
        case midSideAudition: return &runAudition<Layout::midSide>;
        default: return nullptr;
    }
}

//==============================================================================
// Meter hand-over

void EngineCore::pushMeterPoint (int channel, const MeterPoint& point) noexcept
{
    jassert (channel >= 0 && channel < MeterFeed::meterChannels);

    meterPoints[(size_t) channel] = point;
    meterFeed.pushMeterPoint (channel, point, sampleRate);

    if (meterFeed.levelHistoryEnabled.load (std::memory_order_relaxed))
        foldMeterPoint (levelHistoryPoint, point);
}

void EngineCore::pushHistoryFold() noexcept
{
    if (meterFeed.levelHistoryEnabled.load (std::memory_order_relaxed))
        meterFeed.pushHistoryPoint (levelHistoryPoint, sampleRate);

    levelHistoryPoint = MeterPoint();
}

void EngineCore::handOverMeterPoint (int channel, const MeterPoint& point) noexcept
{
    pushMeterPoint (channel, point);

    if (channel == processedChannels - 1)
        pushHistoryFold();
}

//==============================================================================
// Shared helpers

void EngineCore::takeRoutineFlags() noexcept
{
    routineFlags.filterOn = filterOn.load (std::memory_order_relaxed);
    routineFlags.inputMeterShowsKey = inputMeterShowsKey.load (std::memory_order_relaxed);
    routineFlags.linked = channelsLinked.load (std::memory_order_relaxed);
    routineFlags.metersOn = levelMetersOn();
}

float EngineCore::keySampleOfChannel (int channel, int sample) noexcept
{
    const float k = keyBuffer->getSample (channel % keyChannels, sample);
    return routineFlags.filterOn ? (*activeFilters)[(size_t) channel].processSample (k) : k;
}

float EngineCore::keySampleOfKeyChannel (int keyChannel, int sample) noexcept
{
    const float k = keyBuffer->getSample (keyChannel, sample);
    return routineFlags.filterOn ? (*activeFilters)[(size_t) keyChannel].processSample (k) : k;
}

float EngineCore::balancedGain (float gain, float logGain, float exponent) noexcept
{
    // 10^(log10 (0) x 0) would be NaN: an exponent of 0 means no compression, a gain of 0 stays 0.
    if (exponent == 0.0f)
        return 1.0f;

    if (! (gain > 0.0f))
        return 0.0f;

    // g to the power 1 is g itself.
    if (exponent == 1.0f)
        return gain;

    return powerOfTen (logGain * exponent);
}

//==============================================================================
// Left/right

void EngineCore::processLeftRight (juce::AudioBuffer<float>& buffer)
{
    takeRoutineFlags();

    runRoutineMembers (*this, buffer, [this, &buffer] (int c, int i, float x)
                       {
        const RampValues v (*this);
        const float g = gains[(size_t) c];
        const float out = leftRightOutput (v, x, g);
        buffer.setSample (c, i, out);

        if (routineFlags.metersOn)
            handOverMeterPoint (c, leftRightMeterPoint (v, x, g, out, levels[(size_t) c], routineFlags.inputMeterShowsKey)); });
}

float EngineCore::detectLeftRight (juce::AudioBuffer<float>& buffer, int channel, int sample)
{
    const auto c = (size_t) channel;
    const float k = keySampleOfChannel (channel, sample);

    levels[c] = weightedLevel (keyWeights[c], detectorGainRamp.current, k);
    gains[c] = dspCurve.computeGain (levels[c], channel);

    return buffer.getSample (channel, sample);
}

float EngineCore::detectLeftRightFeedback (juce::AudioBuffer<float>& buffer, int channel, int sample)
{
    const auto c = (size_t) channel;
    const float k = keySampleOfChannel (channel, sample);

    levels[c] = weightedLevel (keyWeights[c], detectorGainRamp.current, k);

    // The previous gain times the level stands for the compressed output.
    const float detectorInput = (gains[c] * levels[c]) * makeupRamp.current;
    *gainSlots[c] = dspCurve.computeGain (detectorInput, channel);

    return buffer.getSample (channel, sample);
}

float EngineCore::readInputSample (juce::AudioBuffer<float>& buffer, int channel, int sample)
{
    return buffer.getSample (channel, sample);
}

void EngineCore::computeLinkedGainNone (juce::AudioBuffer<float>&, int) {}

void EngineCore::computeLinkedGainLeftRight (juce::AudioBuffer<float>&, int sample)
{
    const float dg = detectorGainRamp.current;

    // The detection state has two channels: a side chain with more is read up to its second.
    const int channels = std::min (keyChannels, 2);

    for (int k = 0; k < channels; ++k)
    {
        const float v = std::abs (keySampleOfKeyChannel (k, sample) * dg);
        levels[(size_t) k] = v;
        linkedPeak = std::max (linkedPeak, v);
    }

    const float g = dspCurve.computeGain (linkedPeak, 0);
    const float lg = fastmath::log10 (g);
    gains[0] = balancedGain (g, lg, balanceExponents[0]);
    gains[1] = balancedGain (g, lg, balanceExponents[1]);

    levels[0] = levels[1] = linkedPeak;
    linkedPeak = 0.0f;
}

void EngineCore::computeLinkedGainLeftRightFeedback (juce::AudioBuffer<float>&, int sample)
{
    const float dg = detectorGainRamp.current;
    const int channels = std::min (keyChannels, 2);

    for (int k = 0; k < channels; ++k)
    {
        const float v = std::abs (keySampleOfKeyChannel (k, sample) * dg);
        levels[(size_t) k] = v;
        linkedPeak = std::max (linkedPeak, v);
    }

    const float g = dspCurve.computeGain ((linkedGain * linkedPeak) * makeupRamp.current, 0);
    linkedGain = g;

    const float lg = fastmath::log10 (g);
    *gainSlots[0] = balancedGain (g, lg, balanceExponents[0]);
    *gainSlots[1] = balancedGain (g, lg, balanceExponents[1]);

    levels[0] = levels[1] = linkedPeak;
    linkedPeak = 0.0f;
}

void EngineCore::processLeftRightAudition (juce::AudioBuffer<float>& buffer)
{
    takeRoutineFlags();

    const int numSamples = buffer.getNumSamples();

    for (int i = 0; i < numSamples; ++i)
    {
        if (rampsRunning)
            advanceParameterRamps();

        const float dg = detectorGainRamp.current;
        const float meterGain = wetDryRamp.dry + wetDryRamp.wet;

        for (int c = 0; c < processedChannels; ++c)
        {
            const float w = routineFlags.linked ? 1.0f : keyWeights[(size_t) c];
            const float v = keySampleOfChannel (c, i) * (w * dg);

            levels[(size_t) c] = v;
            buffer.setSample (c, i, v);

            if (routineFlags.metersOn)
                handOverMeterPoint (c, { 0.0f, std::abs (v), meterGain });
        }
    }
}

//==============================================================================
// Mid/side

void EngineCore::processMidSide (juce::AudioBuffer<float>& buffer)
{
    takeRoutineFlags();

    // Up to processedChannels only: a mid/side setting left over on a mono bus must never write
    // a second channel.
    runRoutineMembers (*this, buffer, [this, &buffer] (int c, int i, float)
                       {
        const RampValues v (*this);
        buffer.setSample (c, i, midSideOutput (v, c, wetMid, wetSide, midSample, sideSample));

        if (routineFlags.metersOn)
            handOverMeterPoint (c, midSideMeterPoint (v, c, wetMid, wetSide, midSample, sideSample, gains[(size_t) c],
                                                      levels[(size_t) c], routineFlags.inputMeterShowsKey)); });
}

EngineCore::MidSideInputs EngineCore::readMidSideInputs (const juce::AudioBuffer<float>& buffer, int sample) noexcept
{
    MidSideInputs in;
    const float dg = detectorGainRamp.current;

    for (int k = 0; k < processedChannels; ++k)
    {
        const float v = halfScaled (keySampleOfChannel (k, sample), dg);
        const float x = buffer.getSample (k, sample);

        (k == 0 ? in.level0 : in.level1) = v;
        in.mid += x;
        in.side += k == 0 ? x : -x;
    }

    return in;
}

float EngineCore::detectMidSide (juce::AudioBuffer<float>& buffer, int channel, int sample)
{
    if (channel != 0)
        return 0.0f;

    const auto in = readMidSideInputs (buffer, sample);

    const auto l = MidSideLevels::weighted (in.level0, in.level1, keyWeights);
    const float lm = l.mid;
    gains[0] = dspCurve.computeGain (lm, 0);
    midSample = in.mid * 0.5f;

    const float ls = l.side;
    gains[1] = dspCurve.computeGain (ls, 1);
    sideSample = in.side * 0.5f;

    levels[0] = lm;
    levels[1] = ls;

    const float mk = makeupRamp.current;
    const float a = audioInputGainRamp.current;
    wetMid = wetOf (midSample, gains[0], mk, a);
    wetSide = wetOf (sideSample, gains[1], mk, a);

    return 0.0f;
}

float EngineCore::detectMidSideFeedback (juce::AudioBuffer<float>& buffer, int channel, int sample)
{
    if (channel != 0)
        return 0.0f;

    const auto in = readMidSideInputs (buffer, sample);

    const float mk = makeupRamp.current;
    const float a = audioInputGainRamp.current;

    const auto l = MidSideLevels::weighted (in.level0, in.level1, keyWeights);
    const float lm = l.mid;
    *gainSlots[0] = dspCurve.computeGain ((lm * gains[0]) * mk, 0);
    midSample = in.mid * 0.5f;

    const float ls = l.side;
    *gainSlots[1] = dspCurve.computeGain ((ls * gains[1]) * mk, 1);
    sideSample = in.side * 0.5f;

    levels[0] = lm;
    levels[1] = ls;

    // The new gains apply from the next sample: this one uses the previous gains.
    wetMid = wetOf (midSample, gains[0], mk, a);
    wetSide = wetOf (sideSample, gains[1], mk, a);

    return 0.0f;
}

float EngineCore::detectNone (juce::AudioBuffer<float>&, int, int)
{
    return 0.0f;
}

void EngineCore::computeLinkedGainMidSide (juce::AudioBuffer<float>& buffer, int sample)
{
    const auto in = readMidSideInputs (buffer, sample);

    const auto l = MidSideLevels::linked (in.level0, in.level1);
    const float lm = l.mid;
    const float ls = l.side;
    levels[0] = lm;
    levels[1] = ls;
    linkedPeak = std::max (linkedPeak, std::max (lm, ls));

    const float g = dspCurve.computeGain (linkedPeak, 0);
    const float lg = fastmath::log10 (g);
    gains[0] = balancedGain (g, lg, balanceExponents[0]);
    gains[1] = balancedGain (g, lg, balanceExponents[1]);

    midSample = in.mid * 0.5f;
    sideSample = in.side * 0.5f;

    const float mk = makeupRamp.current;
    const float a = audioInputGainRamp.current;
    wetMid = wetOf (midSample, gains[0], mk, a);
    wetSide = wetOf (sideSample, gains[1], mk, a);
    linkedPeak = 0.0f;
}

void EngineCore::computeLinkedGainMidSideFeedback (juce::AudioBuffer<float>& buffer, int sample)
{
    const auto in = readMidSideInputs (buffer, sample);

    const auto l = MidSideLevels::linked (in.level0, in.level1);
    const float lm = l.mid;
    const float ls = l.side;
    levels[0] = lm;
    levels[1] = ls;
    linkedPeak = std::max (linkedPeak, std::max (lm, ls));

    const float mk = makeupRamp.current;
    const float a = audioInputGainRamp.current;

    const float g = dspCurve.computeGain ((linkedPeak * linkedGain) * mk, 0);
    linkedGain = g;

    const float lg = fastmath::log10 (g);
    *gainSlots[0] = balancedGain (g, lg, balanceExponents[0]);
    *gainSlots[1] = balancedGain (g, lg, balanceExponents[1]);

    midSample = in.mid * 0.5f;
    sideSample = in.side * 0.5f;
    wetMid = wetOf (midSample, gains[0], mk, a);
    wetSide = wetOf (sideSample, gains[1], mk, a);
    linkedPeak = 0.0f;
}

void EngineCore::processMidSideAudition (juce::AudioBuffer<float>& buffer)
{
    takeRoutineFlags();

    const int numSamples = buffer.getNumSamples();

    for (int i = 0; i < numSamples; ++i)
    {
        if (rampsRunning)
            advanceParameterRamps();

        float mid, side;
        auditionMidSide (
            processedChannels, [this, i] (int k)
            { return keySampleOfChannel (k, i); },
            detectorGainRamp.current * 0.5f,
            routineFlags.linked, keyWeights, levels, mid, side);

        midSample = mid;
        sideSample = side;

        const float meterGain = wetDryRamp.dry + wetDryRamp.wet;

        for (int c = 0; c < processedChannels; ++c)
        {
            const float s = c == 0 ? 1.0f : -1.0f;
            buffer.setSample (c, i, s * side + mid);

            if (routineFlags.metersOn)
                handOverMeterPoint (c, { 0.0f, std::abs (c == 0 ? mid : side), meterGain });
        }
    }
}
