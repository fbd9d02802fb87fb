#include "CompressorEngine.h"

#include <algorithm>
#include <cmath>

// The routines of the six modes without look-ahead. Every gain they read is the current value of
// its ramp: a the audio input gain, dg the detector gain, mk makeup, ms master, wt and dr the wet
// and dry fractions. Audio thread only; nothing here allocates or locks.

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

    return powerOfTen (logGain * exponent);
}

//==============================================================================
// Left/right

void CompressorEngine::processLeftRight (juce::AudioBuffer<float>& buffer)
{
    takeRoutineFlags();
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
    const float lg = std::log10 (g);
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

    const float lg = std::log10 (g);
    *gainSlots[0] = balancedGain (g, lg, balanceExponents[0]);
    *gainSlots[1] = balancedGain (g, lg, balanceExponents[1]);

    levels[0] = levels[1] = linkedPeak;
    linkedPeak = 0.0f;
}

void CompressorEngine::processLeftRightAudition (juce::AudioBuffer<float>& buffer)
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

void CompressorEngine::processMidSide (juce::AudioBuffer<float>& buffer)
{
    takeRoutineFlags();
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
    const float lg = std::log10 (g);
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

    const float lg = std::log10 (g);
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
