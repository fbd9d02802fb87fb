#include "CompressorEngine.h"

#include "engine/RoutineSupport.h"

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
// The look-ahead routines of the detections, compiled for each, with the block's settings in
// locals (see BlockRoutines.cpp); the arithmetic is the per-sample routines' own, in their order.

namespace
{
using namespace routines;

/** A channel's read slot, write slot and look-ahead slot sample by sample while no ramp runs: the
    look-ahead offset is then the look-ahead in samples from the first rampGain of the block on. */
struct SlotWalk
{
    SlotWalk (const LookAheadChannel& la, int lookAheadSamples) noexcept
        : length (la.size()),
          offset (std::clamp (lookAheadSamples, 0, la.size() - 1)),
          write (la.writeIndex),
          lookAhead (la.lookAheadIndex)
    {
    }

    void advance() noexcept
    {
        write = write + 1 == length ? 0 : write + 1;
        lookAhead = offset + write >= length ? offset + write - length : offset + write;
    }

    /** True when no look-ahead slot of the next `count` samples is written before it is read:
        the key lines' levels of a batch can then be read ahead of the batch. */
    bool readsAheadOfWrites (int count) const noexcept { return offset + count <= length; }

    const int length, offset;
    int write, lookAhead;
};

//==============================================================================
template <Detection detection, int channels, bool batched>
void runLeftRightLookAhead (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
{
    constexpr bool linked = isLinked (detection);
    constexpr bool feedback = isFeedback (detection);
    constexpr bool deferred = feedback;
    static_assert (! (batched && feedback), "feedback detection needs each sample's gain before the next");

    const int numSamples = buffer.getNumSamples();
    const bool showKey = e.routineFlags.inputMeterShowsKey;

    RampedValues ramps (e);
    KeyReader key (e, KeyReader::Channels::ofProcessedChannels);
    MeterSink meters (e);
    DetectionState s (e);
    GainComputer gainOf (e.dspCurve);
    Batch batch;
    float* audio[2] = { buffer.getWritePointer (0), buffer.getWritePointer (channels - 1) };
    LookAheadChannel* lines[2] = { &e.lookAhead[0], &e.lookAhead[(size_t) channels - 1] };
    int writeSlots[2] = { 0, 0 }; // batched: the write slots, the rings having moved on already

    const int runLength = batched ? batchLength : numSamples;

    for (int start = 0; start < numSamples; start += runLength)
    {
        const int count = std::min (runLength, numSamples - start);

        if constexpr (batched)
        {
            const auto& v = ramps.next(); // no ramp runs: the values of the whole block

            for (int c = 0; c < channels; ++c)
            {
                const auto& la = *lines[c];
                SlotWalk walk (la, e.lookAheadSamples);

                for (int j = 0; j < count; ++j)
                {
                    const float level = std::abs (la.keyDelay[(size_t) walk.lookAhead]);

                    if constexpr (linked)
                        batch.level[c][j] = level;
                    else
                        batch.level[c][j] = batch.curveInput[c][j] = level * v.keyWeights[(size_t) c];

                    walk.advance();
                }
            }

            if constexpr (linked)
            {
                for (int j = 0; j < count; ++j)
                {
                    float peak = s.linkedPeak;

                    for (int c = 0; c < channels; ++c)
                        peak = std::max (batch.level[c][j], peak);

                    s.linkedPeak = 0.0f;
                    batch.curveInput[0][j] = peak;
                }
            }

            batch.takeGains<linked ? 1 : channels> (gainOf, count);

            // The ring of each channel for the whole batch (it reads nothing the batch writes),
            // the due gains into `curveInput`, which is done with.
            for (int c = 0; c < channels; ++c)
            {
                writeSlots[c] = lines[c]->writeIndex;
                lines[c]->rampGains (batch.gain[linked ? 0 : c], batch.curveInput[c], count, e.lookAheadSamples);
            }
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
                    for (int c = 0; c < channels; ++c)
                        s.levels[(size_t) c] = batch.level[c][j];

                    g = batch.gain[0][j];
                }
                else
                {
                    for (int c = 0; c < channels; ++c)
                    {
                        const auto& la = *lines[c];
                        s.levels[(size_t) c] = std::abs (la.keyDelay[(size_t) la.lookAheadIndex]);
                        s.linkedPeak = std::max (s.levels[(size_t) c], s.linkedPeak);
                    }

                    // The balance exponents act on the due gain, after the ring.
                    if constexpr (feedback)
                        g = gainOf ((s.gains[0] * s.linkedPeak) * v.mk, 0);
                    else
                        g = gainOf (s.linkedPeak, 0);
                }

                auto& slots = s.slots (deferred);
                slots[0] = g;
                slots[1] = g;
                s.linkedPeak = 0.0f;
            }

            #pragma GCC unroll 2
            for (int c = 0; c < channels; ++c)
            {
                const auto ci = (size_t) c;
                auto& la = *lines[c];
                const auto w = (size_t) (batched ? writeSlots[c] : la.writeIndex);

                if constexpr (! linked)
                {
                    if constexpr (batched)
                    {
                        s.levels[ci] = batch.level[c][j];
                        s.gains[ci] = batch.gain[c][j];
                    }
                    else
                    {
                        s.levels[ci] = std::abs (la.keyDelay[(size_t) la.lookAheadIndex]) * v.keyWeights[ci];

                        // Unlike the plain feedback detector, no makeup factor here.
                        if constexpr (feedback)
                            s.slots (deferred)[ci] = gainOf (s.gains[ci] * s.levels[ci], c);
                        else
                            s.gains[ci] = gainOf (s.levels[ci], c);
                    }
                }

                const float x = audio[ci][i];
                const float k = key.raw (c, i);

                if constexpr (! batched)
                    la.rampGain (s.gains[ci], e.lookAheadSamples);

                const float due = batched ? batch.curveInput[c][j] : la.dueGain;
                const float gOut = linked ? BalancedGains (due).raisedTo (v.balanceExponents[ci]) : due;

                const float d = la.audioDelay[w];
                const float da = d * v.a;
                const float out = ((((v.mk * v.wt) * gOut) * da) + d * v.dr) * v.ms;
                audio[ci][i] = out;

                if (meters.isOn())
                {
                    // The key that belongs to the audio leaving now.
                    s.levels[ci] = linked ? std::abs (la.keyDelay[w]) : std::abs (la.keyDelay[w]) * v.keyWeights[ci];
                    const float input = showKey ? std::abs (s.levels[ci]) : std::abs (da);
                    meters.push (c, { input, std::abs (out), gOut * v.wt + v.dr });
                }

                la.audioDelay[w] = x;
                la.keyDelay[w] = (key.isFiltered() ? key.filter (c).processSample (k) : k) * v.dg;

                if constexpr (batched)
                    writeSlots[c] = writeSlots[c] + 1 == la.size() ? 0 : writeSlots[c] + 1;
                else
                    la.advance();

                if constexpr (deferred)
                    s.gains[ci] = s.nextGains[ci];
            }
        }
    }
}

//==============================================================================
template <Detection detection, int channels, bool batched>
void runMidSideLookAhead (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
{
    constexpr bool linked = isLinked (detection);
    constexpr bool feedback = isFeedback (detection);
    constexpr bool deferred = feedback;
    static_assert (! (batched && feedback), "feedback detection needs each sample's gain before the next");
    static_assert (! batched || channels == 2, "the batches read both channels' lines ahead");

    const int numSamples = buffer.getNumSamples();
    const bool showKey = e.routineFlags.inputMeterShowsKey;
    const bool metersOn = e.routineFlags.metersOn;

    RampedValues ramps (e);
    KeyReader key (e, KeyReader::Channels::ofProcessedChannels);
    MeterSink meters (e);
    DetectionState s (e);
    GainComputer gainOf (e.dspCurve);
    Batch batch;
    float* audio[2] = { buffer.getWritePointer (0), buffer.getWritePointer (channels - 1) };
    auto& left = e.lookAhead[0];
    auto& right = e.lookAhead[1];

    // Batched, the rings run ahead for the whole batch: the write slots and due gains of the
    // samples come from here then.
    int writeSlots[2] = { 0, 0 };
    const auto writeSlot = [&] (const LookAheadChannel& la, int c) { return (size_t) (batched ? writeSlots[c] : la.writeIndex); };

    const int runLength = batched ? batchLength : numSamples;

    for (int start = 0; start < numSamples; start += runLength)
    {
        const int count = std::min (runLength, numSamples - start);

        if constexpr (batched)
        {
            const auto& v = ramps.current(); // no ramp runs: the values of the whole block
            SlotWalk walkLeft (left, e.lookAheadSamples), walkRight (right, e.lookAheadSamples);

            for (int j = 0; j < count; ++j)
            {
                const float kL = left.keyDelay[(size_t) walkLeft.lookAhead];
                const float kR = right.keyDelay[(size_t) walkRight.lookAhead];

                if constexpr (linked)
                {
                    batch.curveInput[0][j] = std::max (std::abs (kL + kR) * 0.5f, std::abs (kL - kR) * 0.5f);
                }
                else
                {
                    batch.level[0][j] = batch.curveInput[0][j] = (std::abs (kL + kR) * v.keyWeights[0]) * 0.5f;
                    batch.level[1][j] = batch.curveInput[1][j] = (std::abs (kL - kR) * v.keyWeights[1]) * 0.5f;
                }

                walkLeft.advance();
                walkRight.advance();
            }

            batch.takeGains<linked ? 1 : 2> (gainOf, count);

            // The due gains into `curveInput`, which is done with.
            writeSlots[0] = left.writeIndex;
            writeSlots[1] = right.writeIndex;
            left.rampGains (batch.gain[0], batch.curveInput[0], count, e.lookAheadSamples);
            right.rampGains (batch.gain[linked ? 0 : 1], batch.curveInput[1], count, e.lookAheadSamples);
        }

        for (int j = 0; j < count; ++j)
        {
            const int i = start + j;

            // The linked step comes before the ramps here.
            if constexpr (linked)
            {
                const float dL = left.audioDelay[writeSlot (left, 0)];
                const float dR = channels > 1 ? right.audioDelay[writeSlot (right, 1)] : 0.0f;

                s.midSample = dL + dR;
                s.sideSample = dL - dR;

                float g;

                if constexpr (batched)
                {
                    g = batch.gain[0][j];
                }
                else
                {
                    const float kL = left.keyDelay[(size_t) left.lookAheadIndex];
                    const float kR = right.keyDelay[(size_t) right.lookAheadIndex];
                    const float lm = std::abs (kL + kR) * 0.5f;
                    const float ls = std::abs (kL - kR) * 0.5f;
                    s.linkedPeak = std::max (lm, ls);

                    if constexpr (feedback)
                        g = gainOf ((s.linkedPeak * s.gains[0]) * ramps.current().mk, 0);
                    else
                        g = gainOf (s.linkedPeak, 0);
                }

                auto& slots = s.slots (deferred);
                slots[0] = g;
                slots[1] = g;
                s.linkedPeak = 0.0f;

                s.midSample *= 0.5f;
                s.sideSample *= 0.5f;

                if (metersOn)
                {
                    const float kd0 = left.keyDelay[writeSlot (left, 0)];
                    const float kd1 = right.keyDelay[writeSlot (right, 1)];
                    s.levels[0] = std::abs (kd1 + kd0) * 0.5f;
                    s.levels[1] = std::abs (kd0 - kd1) * 0.5f;
                }
            }

            const auto& v = ramps.next();

            if constexpr (! linked)
            {
                if constexpr (batched)
                {
                    s.levels[0] = batch.level[0][j];
                    s.levels[1] = batch.level[1][j];
                    s.gains[0] = batch.gain[0][j];
                    s.gains[1] = batch.gain[1][j];
                }
                else
                {
                    const float kL = left.keyDelay[(size_t) left.lookAheadIndex];
                    const float kR = right.keyDelay[(size_t) right.lookAheadIndex];
                    s.levels[0] = (std::abs (kL + kR) * v.keyWeights[0]) * 0.5f;
                    s.levels[1] = (std::abs (kL - kR) * v.keyWeights[1]) * 0.5f;

                    // Unlike the plain feedback detector, no makeup factor here.
                    if constexpr (feedback)
                    {
                        s.nextGains[0] = gainOf (s.levels[0] * s.gains[0], 0);
                        s.nextGains[1] = gainOf (s.gains[1] * s.levels[1], 1);
                    }
                    else
                    {
                        s.gains[0] = gainOf (s.levels[0], 0);
                        s.gains[1] = gainOf (s.levels[1], 1);
                    }
                }

                const float dL = left.audioDelay[writeSlot (left, 0)];
                const float dR = right.audioDelay[writeSlot (right, 1)];
                s.midSample = (dR + dL) * 0.5f;
                s.sideSample = (dL - dR) * 0.5f;

                if constexpr (! batched)
                {
                    left.rampGain (s.gains[0], e.lookAheadSamples);
                    right.rampGain (s.gains[1], e.lookAheadSamples);
                }

                s.wetMid = (((batched ? batch.curveInput[0][j] : left.dueGain) * s.midSample) * v.mk) * v.a;
                s.wetSide = (((batched ? batch.curveInput[1][j] : right.dueGain) * s.sideSample) * v.mk) * v.a;

                if (metersOn)
                {
                    const float kd0 = left.keyDelay[writeSlot (left, 0)];
                    const float kd1 = right.keyDelay[writeSlot (right, 1)];
                    s.levels[0] = (std::abs (kd0 + kd1) * 0.5f) * v.keyWeights[0];
                    s.levels[1] = (std::abs (kd0 - kd1) * 0.5f) * v.keyWeights[1];
                }
            }
            else
            {
                if constexpr (! batched)
                {
                    left.rampGain (s.gains[0], e.lookAheadSamples);
                    right.rampGain (s.gains[1], e.lookAheadSamples);
                }

                const float dueLeft = batched ? batch.curveInput[0][j] : left.dueGain;
                const float dueRight = batched ? batch.curveInput[1][j] : right.dueGain;
                s.wetMid = ((BalancedGains (dueLeft).raisedTo (v.balanceExponents[0]) * s.midSample) * v.mk) * v.a;
                s.wetSide = ((BalancedGains (dueRight).raisedTo (v.balanceExponents[1]) * s.sideSample) * v.mk) * v.a;
            }

            // Up to the processed channels only: a mid/side setting left over on a mono bus must
            // never write a second channel.
            #pragma GCC unroll 2
            for (int c = 0; c < channels; ++c)
            {
                const auto ci = (size_t) c;
                auto& la = e.lookAhead[ci];
                const auto w = writeSlot (la, c);

                const float x = audio[ci][i];
                const float k = key.raw (c, i);
                const float sign = c == 0 ? 1.0f : -1.0f;

                const float out = ((sign * s.wetSide + s.wetMid) * v.wt + (sign * s.sideSample + s.midSample) * v.dr) * v.ms;
                audio[ci][i] = out;

                if (meters.isOn())
                {
                    const float due = batched ? batch.curveInput[c][j] : la.dueGain;
                    const float gc = linked ? BalancedGains (due).raisedTo (v.balanceExponents[ci]) : due;
                    const float component = c == 0 ? s.midSample : s.sideSample;
                    const float wet = c == 0 ? s.wetMid : s.wetSide;
                    const float input = showKey ? std::abs (s.levels[ci]) : std::abs (component * v.a);

                    // The master scales the whole mix, as it does in the audio.
                    meters.push (c, { input, std::abs ((wet * v.wt + component * v.dr) * v.ms), v.wt * gc + v.dr });
                }

                la.audioDelay[w] = x;
                la.keyDelay[w] = (key.isFiltered() ? key.filter (c).processSample (k) : k) * v.dg;

                if constexpr (batched)
                    writeSlots[c] = writeSlots[c] + 1 == la.size() ? 0 : writeSlots[c] + 1;
                else
                    la.advance();

                if constexpr (deferred)
                    s.gains[ci] = s.nextGains[ci];
            }
        }
    }
}

/** The detection of a look-ahead routine: per channel (with feedback while the gains are
    deferred) or the installed linked routine, when it agrees with the link flag of the block and
    with the deferral; false otherwise. */
bool lookAheadDetection (const Engine& e, bool midSide, Detection& detection) noexcept
{
    const auto routine = e.linkedGainRoutine;
    const bool deferred = e.gainsDeferred;

    if (! e.routineFlags.linked)
    {
        detection = deferred ? Detection::perChannelFeedback : Detection::perChannel;
        return true;
    }

    const auto plain = midSide ? &Engine::computeLinkedGainMidSideLookAhead : &Engine::computeLinkedGainLeftRightLookAhead;
    const auto withFeedback = midSide ? &Engine::computeLinkedGainMidSideLookAheadFeedback : &Engine::computeLinkedGainLeftRightLookAheadFeedback;

    if (routine == plain && ! deferred)
        detection = Detection::linked;
    else if (routine == withFeedback && deferred)
        detection = Detection::linkedFeedback;
    else
        return false;

    return true;
}

/** Whether the key lines' levels of a block's batches can be read ahead: no ramp runs, and the
    look-ahead slots of a batch are never written within it. */
bool lookAheadBatches (const Engine& e, int channels) noexcept
{
    if (e.rampsRunning)
        return false;

    for (int c = 0; c < channels; ++c)
        if (! SlotWalk (e.lookAhead[(size_t) c], e.lookAheadSamples).readsAheadOfWrites (batchLength))
            return false;

    return true;
}

template <Detection detection>
struct LeftRightLookAhead
{
    template <int channels>
    struct Run
    {
        static void run (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
        {
            if constexpr (isFeedback (detection))
                runLeftRightLookAhead<detection, channels, false> (e, buffer);
            else if (lookAheadBatches (e, channels))
                runLeftRightLookAhead<detection, channels, true> (e, buffer);
            else
                runLeftRightLookAhead<detection, channels, false> (e, buffer);
        }
    };
};

template <Detection detection>
struct MidSideLookAhead
{
    template <int channels>
    struct Run
    {
        static void run (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
        {
            if constexpr (! isFeedback (detection) && channels == 2)
                if (lookAheadBatches (e, 2))
                    return runMidSideLookAhead<detection, 2, true> (e, buffer);

            runMidSideLookAhead<detection, channels, false> (e, buffer);
        }
    };
};

template <template <Detection> class Family>
bool runDetection (Engine& e, juce::AudioBuffer<float>& buffer, Detection detection) noexcept
{
    switch (detection)
    {
        case Detection::perChannel:         return forChannelCount<Family<Detection::perChannel>::template Run> (e, buffer);
        case Detection::perChannelFeedback: return forChannelCount<Family<Detection::perChannelFeedback>::template Run> (e, buffer);
        case Detection::linked:             return forChannelCount<Family<Detection::linked>::template Run> (e, buffer);
        case Detection::linkedFeedback:     return forChannelCount<Family<Detection::linkedFeedback>::template Run> (e, buffer);
    }

    return false;
}
} // namespace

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

    // Nothing here moves the ramps: the detector gain and the meters' gain hold for the block,
    // and each channel runs through its lines on its own.
    const float dg = detectorGainRamp.current;
    const float meterGain = wetDryRamp.wet + wetDryRamp.dry;

    for (int c = 0; c < processedChannels; ++c)
    {
        auto& la = lookAhead[(size_t) c];
        auto& filter = (*activeFilters)[(size_t) c];
        float* const samples = buffer.getWritePointer (c);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto w = (size_t) la.writeIndex;
            const float x = samples[i];
            samples[i] = la.audioDelay[w];
            la.audioDelay[w] = x;
            la.keyDelay[w] = (routineFlags.filterOn ? filter.processSample (0.0f) : 0.0f) * dg;
            la.advance();
        }
    }

    if (routineFlags.metersOn)
    {
        routines::MeterSink meters (*this);

        for (int i = 0; i < numSamples; ++i)
            for (int c = 0; c < processedChannels; ++c)
                meters.push (c, { 0.0f, 0.0f, meterGain });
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

    if (Detection detection; ! routinesByPointer && lookAheadDetection (*this, false, detection) && runDetection<LeftRightLookAhead> (*this, buffer, detection))
        return;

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
            const float gOut = linked ? balancedGain (due, fastmath::log10 (due), balanceExponents[ci]) : due;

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

    if (Detection detection; ! routinesByPointer && lookAheadDetection (*this, true, detection) && runDetection<MidSideLookAhead> (*this, buffer, detection))
        return;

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

            wetMid = ((balancedGain (left.dueGain, fastmath::log10 (left.dueGain), balanceExponents[0]) * midSample) * mk) * a;
            wetSide = ((balancedGain (right.dueGain, fastmath::log10 (right.dueGain), balanceExponents[1]) * sideSample) * mk) * a;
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
                const float gc = linked ? balancedGain (due, fastmath::log10 (due), balanceExponents[ci]) : due;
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
