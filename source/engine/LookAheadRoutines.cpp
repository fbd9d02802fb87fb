#include "CompressorEngine.h"

#include <algorithm>
#include <cmath>

// The routines of the six look-ahead modes. Audio and key pass through delay lines of
// delayLength samples; detection reads the key lookAheadSamples ahead of the audio it acts on,
// and the gain ring carries each gain to the moment its audio leaves the delay. Gains as in the
// plain routines: a audio input gain, dg detector gain, mk makeup, ms master, wt and dr the wet
// and dry fractions, all current ramp values. Audio thread only; nothing here allocates or locks.

namespace
{
    /** At the start of every block that runs through the lines: lines left idle while a plain
        mode ran hold old audio, which must not be replayed. */
    void takeLookAheadLines (CompressorEngine& engine) noexcept
    {
        if (! engine.lookAheadLinesInUse)
        {
            engine.clearLookAhead();
            engine.lookAheadLinesInUse = true;
        }
    }

    /** The key sample of channel c, through the channel's filter while the filter is on, times
        the detector gain: what the key line stores. */
    float keyForDelay (CompressorEngine::FilterPair& filters, bool filterOn, int channel, float key, float dg) noexcept
    {
        return (filterOn ? filters[(size_t) channel].processSample (key) : key) * dg;
    }
}

//==============================================================================
// Storage

void CompressorEngine::prepareLookAhead (int length)
{
    for (auto& channel : lookAhead)
        channel.prepare (length);
}

void CompressorEngine::clearLookAhead() noexcept
{
    for (auto& channel : lookAhead)
        channel.clear();
}

void CompressorEngine::rampLookAheadGain (const int& channel) noexcept
{
    lookAhead[(size_t) channel].rampGain (gains[(size_t) channel], lookAheadSamples);
}

void CompressorEngine::delayInactive (juce::AudioBuffer<float>& buffer) noexcept
{
    if (lookAhead[0].size() <= 0)
        return;

    takeLookAheadLines (*this);

    takeRoutineFlags();
    const int numSamples = buffer.getNumSamples();

    for (int i = 0; i < numSamples; ++i)
    {
        const float dg = detectorGainRamp.current;
        const float meterGain = wetDryRamp.wet + wetDryRamp.dry;

        for (int c = 0; c < processedChannels; ++c)
        {
            auto& la = lookAhead[(size_t) c];
            const auto w = (size_t) la.writeIndex;

            const float x = buffer.getSample (c, i);
            buffer.setSample (c, i, la.audioDelay[w]);

            if (routineFlags.metersOn)
                handOverMeterPoint (c, { 0.0f, 0.0f, meterGain });

            la.audioDelay[w] = x;
            la.keyDelay[w] = (routineFlags.filterOn ? (*activeFilters)[(size_t) c].processSample (0.0f) : 0.0f) * dg;
            la.advance();
        }
    }
}

//==============================================================================
// Left/right

void CompressorEngine::processLeftRightLookAhead (juce::AudioBuffer<float>& buffer)
{
    if (lookAhead[0].size() <= 0)
        return;

    takeLookAheadLines (*this);

    takeRoutineFlags();
    const int numSamples = buffer.getNumSamples();
    const bool linked = routineFlags.linked;

    for (int i = 0; i < numSamples; ++i)
    {
        if (rampsRunning)
            advanceParameterRamps();

        (this->*linkedGainRoutine) (buffer, i);

        for (int c = 0; c < processedChannels; ++c)
        {
            const auto ci = (size_t) c;
            auto& la = lookAhead[ci];
            const auto w = (size_t) la.writeIndex;

            if (! linked)
            {
                levels[ci] = std::abs (la.keyDelay[(size_t) la.lookAheadIndex]) * keyWeights[ci];

                // Unlike the plain feedback detector, no makeup factor here.
                if (gainsDeferred)
                    *gainSlots[ci] = dspCurve.computeGain (gains[ci] * levels[ci], c);
                else
                    gains[ci] = dspCurve.computeGain (levels[ci], c);
            }

            const float x = buffer.getSample (c, i);
            const float k = keyBuffer->getSample (c % keyChannels, i);

            rampLookAheadGain (c);

            const float due = la.dueGain;
            const float gOut = linked ? balancedGain (due, std::log10 (due), balanceExponents[ci]) : due;

            const float a = audioInputGainRamp.current;
            const float mk = makeupRamp.current;
            const float ms = masterRamp.current;
            const float wt = wetDryRamp.wet;
            const float dr = wetDryRamp.dry;

            const float d = la.audioDelay[w];
            const float da = d * a;
            const float out = ((((mk * wt) * gOut) * da) + d * dr) * ms;
            buffer.setSample (c, i, out);

            if (routineFlags.metersOn)
            {
                // The key that belongs to the audio leaving now.
                levels[ci] = linked ? std::abs (la.keyDelay[w]) : std::abs (la.keyDelay[w]) * keyWeights[ci];
                const float input = routineFlags.inputMeterShowsKey ? std::abs (levels[ci]) : std::abs (da);
                handOverMeterPoint (c, { input, std::abs (out), gOut * wt + dr });
            }

            la.audioDelay[w] = x;
            la.keyDelay[w] = keyForDelay (*activeFilters, routineFlags.filterOn, c, k, detectorGainRamp.current);
            la.advance();

            if (gainsDeferred)
                gains[ci] = nextGains[ci];
        }
    }
}

void CompressorEngine::computeLinkedGainLeftRightLookAhead (juce::AudioBuffer<float>&, int)
{
    for (int c = 0; c < processedChannels; ++c)
    {
        const auto& la = lookAhead[(size_t) c];
        levels[(size_t) c] = std::abs (la.keyDelay[(size_t) la.lookAheadIndex]);
        linkedPeak = std::max (levels[(size_t) c], linkedPeak);
    }

    // The balance exponents act on the due gain, after the ring.
    const float g = dspCurve.computeGain (linkedPeak, 0);
    gains[0] = gains[1] = g;
    linkedPeak = 0.0f;
}

void CompressorEngine::computeLinkedGainLeftRightLookAheadFeedback (juce::AudioBuffer<float>&, int)
{
    for (int c = 0; c < processedChannels; ++c)
    {
        const auto& la = lookAhead[(size_t) c];
        levels[(size_t) c] = std::abs (la.keyDelay[(size_t) la.lookAheadIndex]);
        linkedPeak = std::max (levels[(size_t) c], linkedPeak);
    }

    const float g = dspCurve.computeGain ((gains[0] * linkedPeak) * makeupRamp.current, 0);
    *gainSlots[0] = g;
    *gainSlots[1] = g;
    linkedPeak = 0.0f;
}

void CompressorEngine::processLeftRightLookAheadAudition (juce::AudioBuffer<float>& buffer)
{
    if (lookAhead[0].size() <= 0)
        return;

    takeLookAheadLines (*this);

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
            auto& la = lookAhead[(size_t) c];
            const auto w = (size_t) la.writeIndex;

            const float x = buffer.getSample (c, i);
            const float k = keyBuffer->getSample (c % keyChannels, i);

            // The key as it was delayLength samples ago, in step with the reported latency.
            const float out = (routineFlags.linked ? 1.0f : keyWeights[(size_t) c]) * la.keyDelay[w];
            buffer.setSample (c, i, out);

            if (routineFlags.metersOn)
                handOverMeterPoint (c, { 0.0f, std::abs (out), meterGain });

            // The audio line keeps running, so leaving audition never replays old audio.
            la.audioDelay[w] = x;
            la.keyDelay[w] = dg * (routineFlags.filterOn ? (*activeFilters)[(size_t) c].processSample (k) : k);
            la.advance();
        }
    }
}

//==============================================================================
// Mid/side

void CompressorEngine::processMidSideLookAhead (juce::AudioBuffer<float>& buffer)
{
    if (lookAhead[0].size() <= 0)
        return;

    takeLookAheadLines (*this);

    takeRoutineFlags();
    const int numSamples = buffer.getNumSamples();
    const bool linked = routineFlags.linked;
    auto& left = lookAhead[0];
    auto& right = lookAhead[1];

    for (int i = 0; i < numSamples; ++i)
    {
        // The linked step comes before the ramps here.
        (this->*linkedGainRoutine) (buffer, i);

        if (rampsRunning)
            advanceParameterRamps();

        const float a = audioInputGainRamp.current;
        const float mk = makeupRamp.current;

        if (! linked)
        {
            const float kL = left.keyDelay[(size_t) left.lookAheadIndex];
            const float kR = right.keyDelay[(size_t) right.lookAheadIndex];
            levels[0] = (std::abs (kL + kR) * keyWeights[0]) * 0.5f;
            levels[1] = (std::abs (kL - kR) * keyWeights[1]) * 0.5f;

            // Unlike the plain feedback detector, no makeup factor here.
            if (gainsDeferred)
            {
                *gainSlots[0] = dspCurve.computeGain (levels[0] * gains[0], 0);
                *gainSlots[1] = dspCurve.computeGain (gains[1] * levels[1], 1);
            }
            else
            {
                gains[0] = dspCurve.computeGain (levels[0], 0);
                gains[1] = dspCurve.computeGain (levels[1], 1);
            }

            const float dL = left.audioDelay[(size_t) left.writeIndex];
            const float dR = right.audioDelay[(size_t) right.writeIndex];
            midSample = (dR + dL) * 0.5f;
            sideSample = (dL - dR) * 0.5f;

            rampLookAheadGain (0);
            rampLookAheadGain (1);

            wetMid = ((left.dueGain * midSample) * mk) * a;
            wetSide = ((right.dueGain * sideSample) * mk) * a;

            if (routineFlags.metersOn)
            {
                const float kd0 = left.keyDelay[(size_t) left.writeIndex];
                const float kd1 = right.keyDelay[(size_t) right.writeIndex];
                levels[0] = (std::abs (kd0 + kd1) * 0.5f) * keyWeights[0];
                levels[1] = (std::abs (kd0 - kd1) * 0.5f) * keyWeights[1];
            }
        }
        else
        {
            rampLookAheadGain (0);
            rampLookAheadGain (1);

            wetMid = ((balancedGain (left.dueGain, std::log10 (left.dueGain), balanceExponents[0]) * midSample) * mk) * a;
            wetSide = ((balancedGain (right.dueGain, std::log10 (right.dueGain), balanceExponents[1]) * sideSample) * mk) * a;
        }

        // Up to processedChannels only: a mid/side setting left over on a mono bus must never
        // write a second channel.
        for (int c = 0; c < processedChannels; ++c)
        {
            const auto ci = (size_t) c;
            auto& la = lookAhead[ci];
            const auto w = (size_t) la.writeIndex;

            const float x = buffer.getSample (c, i);
            const float k = keyBuffer->getSample (c % keyChannels, i);

            const float ms = masterRamp.current;
            const float wt = wetDryRamp.wet;
            const float dr = wetDryRamp.dry;
            const float s = c == 0 ? 1.0f : -1.0f;

            const float out = ((s * wetSide + wetMid) * wt + (s * sideSample + midSample) * dr) * ms;
            buffer.setSample (c, i, out);

            if (routineFlags.metersOn)
            {
                const float due = la.dueGain;
                const float gc = linked ? balancedGain (due, std::log10 (due), balanceExponents[ci]) : due;
                const float component = c == 0 ? midSample : sideSample;
                const float wet = c == 0 ? wetMid : wetSide;
                const float input = routineFlags.inputMeterShowsKey ? std::abs (levels[ci]) : std::abs (component * a);

                // The master scales the whole mix, as it does in the audio.
                handOverMeterPoint (c, { input, std::abs ((wet * wt + component * dr) * ms), wt * gc + dr });
            }

            la.audioDelay[w] = x;
            la.keyDelay[w] = keyForDelay (*activeFilters, routineFlags.filterOn, c, k, detectorGainRamp.current);
            la.advance();

            if (gainsDeferred)
                gains[ci] = nextGains[ci];
        }
    }
}

void CompressorEngine::computeLinkedGainMidSideLookAhead (juce::AudioBuffer<float>&, int)
{
    auto& left = lookAhead[0];
    auto& right = lookAhead[1];
    const float dL = left.audioDelay[(size_t) left.writeIndex];
    const float dR = processedChannels > 1 ? right.audioDelay[(size_t) right.writeIndex] : 0.0f;

    midSample = dL + dR;
    sideSample = dL - dR;

    const float kL = left.keyDelay[(size_t) left.lookAheadIndex];
    const float kR = right.keyDelay[(size_t) right.lookAheadIndex];
    const float lm = std::abs (kL + kR) * 0.5f;
    const float ls = std::abs (kL - kR) * 0.5f;
    linkedPeak = std::max (lm, ls);

    const float g = dspCurve.computeGain (linkedPeak, 0);
    gains[0] = gains[1] = g;
    linkedPeak = 0.0f;

    midSample *= 0.5f;
    sideSample *= 0.5f;

    if (routineFlags.metersOn)
    {
        const float kd0 = left.keyDelay[(size_t) left.writeIndex];
        const float kd1 = right.keyDelay[(size_t) right.writeIndex];
        levels[0] = std::abs (kd1 + kd0) * 0.5f;
        levels[1] = std::abs (kd0 - kd1) * 0.5f;
    }
}

void CompressorEngine::computeLinkedGainMidSideLookAheadFeedback (juce::AudioBuffer<float>&, int)
{
    auto& left = lookAhead[0];
    auto& right = lookAhead[1];
    const float dL = left.audioDelay[(size_t) left.writeIndex];
    const float dR = processedChannels > 1 ? right.audioDelay[(size_t) right.writeIndex] : 0.0f;

    midSample = dL + dR;
    sideSample = dL - dR;

    const float kL = left.keyDelay[(size_t) left.lookAheadIndex];
    const float kR = right.keyDelay[(size_t) right.lookAheadIndex];
    const float lm = std::abs (kL + kR) * 0.5f;
    const float ls = std::abs (kL - kR) * 0.5f;
    linkedPeak = std::max (lm, ls);

    const float g = dspCurve.computeGain ((linkedPeak * gains[0]) * makeupRamp.current, 0);
    *gainSlots[0] = g;
    *gainSlots[1] = g;
    linkedPeak = 0.0f;

    midSample *= 0.5f;
    sideSample *= 0.5f;

    if (routineFlags.metersOn)
    {
        const float kd0 = left.keyDelay[(size_t) left.writeIndex];
        const float kd1 = right.keyDelay[(size_t) right.writeIndex];
        levels[0] = std::abs (kd1 + kd0) * 0.5f;
        levels[1] = std::abs (kd0 - kd1) * 0.5f;
    }
}

void CompressorEngine::processMidSideLookAheadAudition (juce::AudioBuffer<float>& buffer)
{
    if (lookAhead[0].size() <= 0)
        return;

    takeLookAheadLines (*this);

    takeRoutineFlags();
    const int numSamples = buffer.getNumSamples();
    auto& left = lookAhead[0];
    auto& right = lookAhead[1];

    for (int i = 0; i < numSamples; ++i)
    {
        if (rampsRunning)
            advanceParameterRamps();

        const float dg = detectorGainRamp.current;
        const float meterGain = wetDryRamp.dry + wetDryRamp.wet;
        const float u0 = routineFlags.linked ? 1.0f : keyWeights[0];
        const float u1 = routineFlags.linked ? 1.0f : keyWeights[1];

        const float kd0 = left.keyDelay[(size_t) left.writeIndex];
        const float kd1 = right.keyDelay[(size_t) right.writeIndex];
        midSample = ((kd0 + kd1) * 0.5f) * u0;
        sideSample = ((kd0 - kd1) * 0.5f) * u1;

        for (int c = 0; c < processedChannels; ++c)
        {
            auto& la = lookAhead[(size_t) c];
            const auto w = (size_t) la.writeIndex;

            const float x = buffer.getSample (c, i);
            const float k = keyBuffer->getSample (c % keyChannels, i);
            const float s = c == 0 ? 1.0f : -1.0f;

            buffer.setSample (c, i, s * sideSample + midSample);

            if (routineFlags.metersOn)
                handOverMeterPoint (c, { 0.0f, std::abs (c == 0 ? midSample : sideSample), meterGain });

            // The audio line keeps running, so leaving audition never replays old audio.
            la.audioDelay[w] = x;
            la.keyDelay[w] = dg * (routineFlags.filterOn ? (*activeFilters)[(size_t) c].processSample (k) : k);
            la.advance();
        }
    }
}
