#include "CompressorEngine.h"

#include "engine/RoutineSupport.h"

#include <algorithm>
#include <cmath>

// The routines of the six modes without look-ahead. Every gain they read is the current value of
// its ramp: a the audio input gain, dg the detector gain, mk makeup, ms master, wt and dr the wet
// and dry fractions. Audio thread only; nothing here allocates or locks.
//
// Each block routine runs the detection its routine members name as one loop compiled for it
// (the per-sample routines below are then not called), with the settings of the block in locals;
// the arithmetic is the per-sample routines' own, in their order, so the results are the same bit
// for bit, but for the linked gains raised to the balance exponents (BalancedGains: the float
// logarithm, and g itself for the exponent 1). Routine members in a combination that
// selectModeRoutines never installs run through the member pointers, sample by sample.

namespace
{
using namespace routines;

//==============================================================================
/** Left/right, modes 0 and 1. `batched` (feed-forward detection while no ramp runs): the curve's
    static gains of a batch of samples are taken before the samples are processed one by one; the
    curve does not change within the block then, and the static gain is a function of its input
    alone, so every result is the one of the plain per-sample order. */
template <Detection detection, int channels, bool batched>
void runLeftRight (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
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
    GainComputer gainOf (curve);
    Batch batch;
    float* audio[2] = { buffer.getWritePointer (0), buffer.getWritePointer (channels - 1) };

    const int runLength = batched ? batchLength : numSamples;

    for (int start = 0; start < numSamples; start += runLength)
    {
        const int count = std::min (runLength, numSamples - start);

        if constexpr (batched)
        {
            const auto& v = ramps.next(); // no ramp runs: the values of the whole block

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
                        const float level = std::abs ((v.keyWeights[(size_t) c] * v.dg) * keys[c][j]);
                        batch.level[c][j] = level;
                        batch.curveInput[c][j] = level;
                    }
                }
            }

            batch.takeGains<linked ? 1 : channels> (gainOf, count);
        }

        for (int j = 0; j < count; ++j)
        {
            const int i = start + j;
            const auto& v = ramps.next();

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

                    if constexpr (feedback)
                    {
                        g = gainOf ((s.linkedGain * s.linkedPeak) * v.mk, 0);
                        s.linkedGain = g;
                    }
                    else
                    {
                        g = gainOf (s.linkedPeak, 0);
                    }
                }

                BalancedGains balanced (g);
                auto& slots = s.slots (deferred);
                slots[0] = balanced.raisedTo (v.balanceExponents[0]);
                slots[1] = balanced.raisedTo (v.balanceExponents[1]);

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
                        s.levels[ci] = std::abs ((v.keyWeights[ci] * v.dg) * k);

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
                const float xa = x * v.a;
                const float out = ((((v.mk * v.wt) * g) * xa) + x * v.dr) * v.ms;
                samples[i] = out;

                if (meters.isOn())
                {
                    const float input = showKey ? std::abs (s.levels[ci]) : std::abs (xa);
                    meters.push (c, { input, std::abs (out), v.wt * g + v.dr });
                }

                if constexpr (deferred)
                    s.gains[ci] = s.nextGains[ci];
            }
        }
    }
}

//==============================================================================
/** Mid/side, modes 3 and 4; `batched` as for runLeftRight. */
template <Detection detection, int channels, bool batched>
void runMidSide (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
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
    GainComputer gainOf (curve);
    Batch batch;
    float* audio[2] = { buffer.getWritePointer (0), buffer.getWritePointer (channels - 1) };

    // The half-scaled key levels of both channels at sample i.
    const auto keyLevels = [&key] (int i, float dg, float& level0, float& level1)
    {
        level0 = 0.0f;
        level1 = 0.0f;

        #pragma GCC unroll 2
        for (int k = 0; k < channels; ++k)
            (k == 0 ? level0 : level1) = key (k, i) * dg * 0.5f;
    };

    const int runLength = batched ? batchLength : numSamples;

    for (int start = 0; start < numSamples; start += runLength)
    {
        const int count = std::min (runLength, numSamples - start);

        if constexpr (batched)
        {
            const auto& v = ramps.next(); // no ramp runs: the values of the whole block

            // The keys of the batch first (the filters' chains side by side), into `gain`, which
            // takes the gains only further on.
            auto& keys = batch.gain;
            key.read<channels> (start, count, keys);

            for (int j = 0; j < count; ++j)
            {
                // The half-scaled key levels of both channels, as keyLevels makes them.
                float level0 = 0.0f, level1 = 0.0f;

                #pragma GCC unroll 2
                for (int k = 0; k < channels; ++k)
                    (k == 0 ? level0 : level1) = keys[k][j] * v.dg * 0.5f;

                if constexpr (linked)
                {
                    const float lm = std::abs (level0 + level1);
                    const float ls = std::abs (level0 - level1);
                    const float peak = std::max (s.linkedPeak, std::max (lm, ls));
                    s.linkedPeak = 0.0f;

                    batch.level[0][j] = lm;
                    batch.level[1][j] = ls;
                    batch.curveInput[0][j] = peak;
                }
                else
                {
                    const float lm = std::abs ((level0 + level1) * v.keyWeights[0]);
                    const float ls = std::abs ((level0 - level1) * v.keyWeights[1]);

                    batch.level[0][j] = lm;
                    batch.level[1][j] = ls;
                    batch.curveInput[0][j] = lm;
                    batch.curveInput[1][j] = ls;
                }
            }

            batch.takeGains<linked ? 1 : 2> (gainOf, count);
        }

        for (int j = 0; j < count; ++j)
        {
            const int i = start + j;
            const auto& v = ramps.next();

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
                    keyLevels (i, v.dg, level0, level1);

                    const float lm = std::abs (level0 + level1);
                    const float ls = std::abs (level0 - level1);
                    s.levels[0] = lm;
                    s.levels[1] = ls;
                    s.linkedPeak = std::max (s.linkedPeak, std::max (lm, ls));

                    if constexpr (feedback)
                    {
                        g = gainOf ((s.linkedPeak * s.linkedGain) * v.mk, 0);
                        s.linkedGain = g;
                    }
                    else
                    {
                        g = gainOf (s.linkedPeak, 0);
                    }
                }

                BalancedGains balanced (g);
                auto& slots = s.slots (deferred);
                slots[0] = balanced.raisedTo (v.balanceExponents[0]);
                slots[1] = balanced.raisedTo (v.balanceExponents[1]);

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
                    keyLevels (i, v.dg, level0, level1);

                    lm = std::abs ((level0 + level1) * v.keyWeights[0]);

                    if constexpr (feedback)
                        s.slots (deferred)[0] = gainOf ((lm * s.gains[0]) * v.mk, 0);
                    else
                        s.gains[0] = gainOf (lm, 0);

                    s.midSample = mid * 0.5f;

                    ls = std::abs ((level0 - level1) * v.keyWeights[1]);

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
            s.wetMid = ((s.midSample * s.gains[0]) * v.mk) * v.a;
            s.wetSide = ((s.sideSample * s.gains[1]) * v.mk) * v.a;

            if constexpr (linked)
                s.linkedPeak = 0.0f;

            // Up to the processed channels only: a mid/side setting left over on a mono bus must
            // never write a second channel.
            #pragma GCC unroll 2
            for (int c = 0; c < channels; ++c)
            {
                const auto ci = (size_t) c;
                const float sign = c == 0 ? 1.0f : -1.0f;

                const float out = ((sign * s.wetSide + s.wetMid) * v.wt + (sign * s.sideSample + s.midSample) * v.dr) * v.ms;
                audio[ci][i] = out;

                if (meters.isOn())
                {
                    const float x = c == 0 ? s.midSample : s.sideSample;
                    const float w = c == 0 ? s.wetMid : s.wetSide;
                    const float input = showKey ? std::abs (s.levels[ci]) : std::abs (x * v.a);

                    // The master scales the whole mix, as it does in the audio.
                    meters.push (c, { input, std::abs ((w * v.wt + x * v.dr) * v.ms), v.wt * s.gains[ci] + v.dr });
                }

                if constexpr (deferred)
                    s.gains[ci] = s.nextGains[ci];
            }
        }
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
        const float hd = v.dg * 0.5f;
        float mid = 0.0f;
        float side = 0.0f;

        #pragma GCC unroll 2
        for (int k = 0; k < channels; ++k)
        {
            const float level = key (k, i) * hd;
            s.levels[(size_t) k] = level;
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
                    mid *= v.keyWeights[0];
                    side *= v.keyWeights[1];
                }
            }
        }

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

template <Detection detection>
struct LeftRight
{
    template <int channels>
    struct Run
    {
        static void run (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
        {
            if constexpr (isFeedback (detection))
                runLeftRight<detection, channels, false> (e, buffer);
            else if (runsBatched<detection> (e))
                runLeftRight<detection, channels, true> (e, buffer);
            else
                runLeftRight<detection, channels, false> (e, buffer);
        }
    };
};

template <Detection detection>
struct MidSide
{
    template <int channels>
    struct Run
    {
        static void run (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
        {
            if constexpr (isFeedback (detection))
                runMidSide<detection, channels, false> (e, buffer);
            else if (runsBatched<detection> (e))
                runMidSide<detection, channels, true> (e, buffer);
            else
                runMidSide<detection, channels, false> (e, buffer);
        }
    };
};

template <int channels>
struct LeftRightAudition
{
    static void run (Engine& e, juce::AudioBuffer<float>& buffer) noexcept { runLeftRightAudition<channels> (e, buffer); }
};

template <int channels>
struct MidSideAudition
{
    static void run (Engine& e, juce::AudioBuffer<float>& buffer) noexcept { runMidSideAudition<channels> (e, buffer); }
};

/** The detection that a left/right or mid/side block routine runs for the installed routine
    members, or false when they are not a pair that selectModeRoutines installs together (with
    the gain deferral that goes with them). */
bool installedDetection (const Engine& e, bool midSide, Detection& detection) noexcept
{
    const auto linkedRoutine = e.linkedGainRoutine;
    const auto detect = e.channelDetectRoutine;
    const auto none = &Engine::computeLinkedGainNone;

    if (! midSide)
    {
        if (linkedRoutine == none && detect == &Engine::detectLeftRight)
            detection = Detection::perChannel;
        else if (linkedRoutine == none && detect == &Engine::detectLeftRightFeedback)
            detection = Detection::perChannelFeedback;
        else if (linkedRoutine == &Engine::computeLinkedGainLeftRight && detect == &Engine::readInputSample)
            detection = Detection::linked;
        else if (linkedRoutine == &Engine::computeLinkedGainLeftRightFeedback && detect == &Engine::readInputSample)
            detection = Detection::linkedFeedback;
        else
            return false;
    }
    else
    {
        if (linkedRoutine == none && detect == &Engine::detectMidSide)
            detection = Detection::perChannel;
        else if (linkedRoutine == none && detect == &Engine::detectMidSideFeedback)
            detection = Detection::perChannelFeedback;
        else if (linkedRoutine == &Engine::computeLinkedGainMidSide && detect == &Engine::detectNone)
            detection = Detection::linked;
        else if (linkedRoutine == &Engine::computeLinkedGainMidSideFeedback && detect == &Engine::detectNone)
            detection = Detection::linkedFeedback;
        else
            return false;
    }

    return isFeedback (detection) == e.gainsDeferred;
}
} // namespace

//==============================================================================
// Meter hand-over

void CompressorEngine::pushMeterPoint (int channel, const MeterPoint& point) noexcept
{
    jassert (channel >= 0 && channel < MeterFeed::meterChannels);

    meterPoints[(size_t) channel] = point;
    meterFeed.pushMeterPoint (channel, point, sampleRate);

    if (meterFeed.levelHistoryEnabled.load (std::memory_order_relaxed))
        foldMeterPoint (levelHistoryPoint, point);
}

void CompressorEngine::pushHistoryFold() noexcept
{
    if (meterFeed.levelHistoryEnabled.load (std::memory_order_relaxed))
        meterFeed.pushHistoryPoint (levelHistoryPoint, sampleRate);

    levelHistoryPoint = MeterPoint();
}

void CompressorEngine::handOverMeterPoint (int channel, const MeterPoint& point) noexcept
{
    pushMeterPoint (channel, point);

    if (channel == processedChannels - 1)
        pushHistoryFold();
}

//==============================================================================
// Shared helpers

void CompressorEngine::takeRoutineFlags() noexcept
{
    routineFlags.filterOn = filterOn.load (std::memory_order_relaxed);
    routineFlags.inputMeterShowsKey = inputMeterShowsKey.load (std::memory_order_relaxed);
    routineFlags.linked = channelsLinked.load (std::memory_order_relaxed);
    routineFlags.metersOn = levelMetersOn();
}

float CompressorEngine::keySampleOfChannel (int channel, int sample) noexcept
{
    const float k = keyBuffer->getSample (channel % keyChannels, sample);
    return routineFlags.filterOn ? (*activeFilters)[(size_t) channel].processSample (k) : k;
}

float CompressorEngine::keySampleOfKeyChannel (int keyChannel, int sample) noexcept
{
    const float k = keyBuffer->getSample (keyChannel, sample);
    return routineFlags.filterOn ? (*activeFilters)[(size_t) keyChannel].processSample (k) : k;
}

float CompressorEngine::balancedGain (float gain, float logGain, float exponent) noexcept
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

void CompressorEngine::processLeftRight (juce::AudioBuffer<float>& buffer)
{
    takeRoutineFlags();

    if (Detection detection; ! routinesByPointer && installedDetection (*this, false, detection))
    {
        const bool ran = [&]
        {
            switch (detection)
            {
                case Detection::perChannel:         return forChannelCount<LeftRight<Detection::perChannel>::Run> (*this, buffer);
                case Detection::perChannelFeedback: return forChannelCount<LeftRight<Detection::perChannelFeedback>::Run> (*this, buffer);
                case Detection::linked:             return forChannelCount<LeftRight<Detection::linked>::Run> (*this, buffer);
                case Detection::linkedFeedback:     return forChannelCount<LeftRight<Detection::linkedFeedback>::Run> (*this, buffer);
            }

            return false;
        }();

        if (ran)
            return;
    }

    const int numSamples = buffer.getNumSamples();

    for (int i = 0; i < numSamples; ++i)
    {
        if (rampsRunning)
            advanceParameterRamps();

        (this->*linkedGainRoutine) (buffer, i);

        for (int c = 0; c < processedChannels; ++c)
        {
            const float x = (this->*channelDetectRoutine) (buffer, c, i);

            const float a = audioInputGainRamp.current;
            const float mk = makeupRamp.current;
            const float ms = masterRamp.current;
            const float wt = wetDryRamp.wet;
            const float dr = wetDryRamp.dry;
            const float g = gains[(size_t) c];

            const float xa = x * a;
            const float out = ((((mk * wt) * g) * xa) + x * dr) * ms;
            buffer.setSample (c, i, out);

            if (routineFlags.metersOn)
            {
                const float input = routineFlags.inputMeterShowsKey ? std::abs (levels[(size_t) c]) : std::abs (xa);
                handOverMeterPoint (c, { input, std::abs (out), wt * g + dr });
            }

            if (gainsDeferred)
                gains[(size_t) c] = nextGains[(size_t) c];
        }
    }
}

float CompressorEngine::detectLeftRight (juce::AudioBuffer<float>& buffer, int channel, int sample)
{
    const auto c = (size_t) channel;
    const float k = keySampleOfChannel (channel, sample);

    levels[c] = std::abs ((keyWeights[c] * detectorGainRamp.current) * k);
    gains[c] = dspCurve.computeGain (levels[c], channel);

    return buffer.getSample (channel, sample);
}

float CompressorEngine::detectLeftRightFeedback (juce::AudioBuffer<float>& buffer, int channel, int sample)
{
    const auto c = (size_t) channel;
    const float k = keySampleOfChannel (channel, sample);

    levels[c] = std::abs ((keyWeights[c] * detectorGainRamp.current) * k);

    // The previous gain times the level stands for the compressed output.
    const float detectorInput = (gains[c] * levels[c]) * makeupRamp.current;
    *gainSlots[c] = dspCurve.computeGain (detectorInput, channel);

    return buffer.getSample (channel, sample);
}

float CompressorEngine::readInputSample (juce::AudioBuffer<float>& buffer, int channel, int sample)
{
    return buffer.getSample (channel, sample);
}

void CompressorEngine::computeLinkedGainNone (juce::AudioBuffer<float>&, int) {}

void CompressorEngine::computeLinkedGainLeftRight (juce::AudioBuffer<float>&, int sample)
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

void CompressorEngine::computeLinkedGainLeftRightFeedback (juce::AudioBuffer<float>&, int sample)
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

void CompressorEngine::processLeftRightAudition (juce::AudioBuffer<float>& buffer)
{
    takeRoutineFlags();

    if (! routinesByPointer && forChannelCount<LeftRightAudition> (*this, buffer))
        return;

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

void CompressorEngine::processMidSide (juce::AudioBuffer<float>& buffer)
{
    takeRoutineFlags();

    if (Detection detection; ! routinesByPointer && installedDetection (*this, true, detection))
    {
        const bool ran = [&]
        {
            switch (detection)
            {
                case Detection::perChannel:         return forChannelCount<MidSide<Detection::perChannel>::Run> (*this, buffer);
                case Detection::perChannelFeedback: return forChannelCount<MidSide<Detection::perChannelFeedback>::Run> (*this, buffer);
                case Detection::linked:             return forChannelCount<MidSide<Detection::linked>::Run> (*this, buffer);
                case Detection::linkedFeedback:     return forChannelCount<MidSide<Detection::linkedFeedback>::Run> (*this, buffer);
            }

            return false;
        }();

        if (ran)
            return;
    }

    const int numSamples = buffer.getNumSamples();

    for (int i = 0; i < numSamples; ++i)
    {
        if (rampsRunning)
            advanceParameterRamps();

        (this->*linkedGainRoutine) (buffer, i);

        // Up to processedChannels only: a mid/side setting left over on a mono bus must never
        // write a second channel.
        for (int c = 0; c < processedChannels; ++c)
        {
            (this->*channelDetectRoutine) (buffer, c, i);

            const float ms = masterRamp.current;
            const float wt = wetDryRamp.wet;
            const float dr = wetDryRamp.dry;
            const float s = c == 0 ? 1.0f : -1.0f;

            const float out = ((s * wetSide + wetMid) * wt + (s * sideSample + midSample) * dr) * ms;
            buffer.setSample (c, i, out);

            if (routineFlags.metersOn)
            {
                const float x = c == 0 ? midSample : sideSample;
                const float w = c == 0 ? wetMid : wetSide;
                const float input = routineFlags.inputMeterShowsKey ? std::abs (levels[(size_t) c])
                                                                    : std::abs (x * audioInputGainRamp.current);

                // The master scales the whole mix, as it does in the audio.
                handOverMeterPoint (c, { input, std::abs ((w * wt + x * dr) * ms), wt * gains[(size_t) c] + dr });
            }

            if (gainsDeferred)
                gains[(size_t) c] = nextGains[(size_t) c];
        }
    }
}

CompressorEngine::MidSideInputs CompressorEngine::readMidSideInputs (const juce::AudioBuffer<float>& buffer, int sample) noexcept
{
    MidSideInputs in;
    const float dg = detectorGainRamp.current;

    for (int k = 0; k < processedChannels; ++k)
    {
        const float v = keySampleOfChannel (k, sample) * dg * 0.5f;
        const float x = buffer.getSample (k, sample);

        (k == 0 ? in.level0 : in.level1) = v;
        in.mid += x;
        in.side += k == 0 ? x : -x;
    }

    return in;
}

float CompressorEngine::detectMidSide (juce::AudioBuffer<float>& buffer, int channel, int sample)
{
    if (channel != 0)
        return 0.0f;

    const auto in = readMidSideInputs (buffer, sample);

    const float lm = std::abs ((in.level0 + in.level1) * keyWeights[0]);
    gains[0] = dspCurve.computeGain (lm, 0);
    midSample = in.mid * 0.5f;

    const float ls = std::abs ((in.level0 - in.level1) * keyWeights[1]);
    gains[1] = dspCurve.computeGain (ls, 1);
    sideSample = in.side * 0.5f;

    levels[0] = lm;
    levels[1] = ls;

    const float mk = makeupRamp.current;
    const float a = audioInputGainRamp.current;
    wetMid = ((midSample * gains[0]) * mk) * a;
    wetSide = ((sideSample * gains[1]) * mk) * a;

    return 0.0f;
}

float CompressorEngine::detectMidSideFeedback (juce::AudioBuffer<float>& buffer, int channel, int sample)
{
    if (channel != 0)
        return 0.0f;

    const auto in = readMidSideInputs (buffer, sample);

    const float mk = makeupRamp.current;
    const float a = audioInputGainRamp.current;

    const float lm = std::abs ((in.level0 + in.level1) * keyWeights[0]);
    *gainSlots[0] = dspCurve.computeGain ((lm * gains[0]) * mk, 0);
    midSample = in.mid * 0.5f;

    const float ls = std::abs ((in.level0 - in.level1) * keyWeights[1]);
    *gainSlots[1] = dspCurve.computeGain ((ls * gains[1]) * mk, 1);
    sideSample = in.side * 0.5f;

    levels[0] = lm;
    levels[1] = ls;

    // The new gains apply from the next sample: this one uses the previous gains.
    wetMid = ((midSample * gains[0]) * mk) * a;
    wetSide = ((sideSample * gains[1]) * mk) * a;

    return 0.0f;
}

float CompressorEngine::detectNone (juce::AudioBuffer<float>&, int, int)
{
    return 0.0f;
}

void CompressorEngine::computeLinkedGainMidSide (juce::AudioBuffer<float>& buffer, int sample)
{
    const auto in = readMidSideInputs (buffer, sample);

    const float lm = std::abs (in.level0 + in.level1);
    const float ls = std::abs (in.level0 - in.level1);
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
    wetMid = ((midSample * gains[0]) * mk) * a;
    wetSide = ((sideSample * gains[1]) * mk) * a;
    linkedPeak = 0.0f;
}

void CompressorEngine::computeLinkedGainMidSideFeedback (juce::AudioBuffer<float>& buffer, int sample)
{
    const auto in = readMidSideInputs (buffer, sample);

    const float lm = std::abs (in.level0 + in.level1);
    const float ls = std::abs (in.level0 - in.level1);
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
    wetMid = ((midSample * gains[0]) * mk) * a;
    wetSide = ((sideSample * gains[1]) * mk) * a;
    linkedPeak = 0.0f;
}

void CompressorEngine::processMidSideAudition (juce::AudioBuffer<float>& buffer)
{
    takeRoutineFlags();

    if (! routinesByPointer && forChannelCount<MidSideAudition> (*this, buffer))
        return;

    const int numSamples = buffer.getNumSamples();

    for (int i = 0; i < numSamples; ++i)
    {
        if (rampsRunning)
            advanceParameterRamps();

        const float hd = detectorGainRamp.current * 0.5f;
        float mid = 0.0f;
        float side = 0.0f;

        for (int k = 0; k < processedChannels; ++k)
        {
            const float v = keySampleOfChannel (k, i) * hd;
            levels[(size_t) k] = v;
            mid += v;

            if (k == 0)
            {
                side += v;
            }
            else
            {
                side -= v;

                if (! routineFlags.linked)
                {
                    mid *= keyWeights[0];
                    side *= keyWeights[1];
                }
            }
        }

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
