#include "engine/EngineCore.h"

#include "engine/RoutineSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The routines of the six look-ahead modes. Audio and key pass through delay lines of
// delayLength samples; detection reads the key lookAheadSamples ahead of the audio it acts on,
// and the gain ring carries each gain to the moment its audio leaves the delay. Gains as in the
// plain routines: a audio input gain, dg detector gain, mk makeup, ms master, wt and dr the wet
// and dry fractions, all current ramp values. Audio thread only; nothing here allocates or locks.

namespace
{
    /** At the start of every block that runs through the lines: lines left idle while a plain
        mode ran hold old audio, which must not be replayed. */
    void takeLookAheadLines (EngineCore& engine) noexcept
    {
        if (! engine.lookAheadLinesInUse)
        {
            engine.clearLookAhead();
            engine.lookAheadLinesInUse = true;
        }
    }

    /** The key sample of channel c, through the channel's filter while the filter is on, times
        the detector gain: what the key line stores. */
    float keyForDelay (EngineCore::FilterPair& filters, bool filterOn, int channel, float key, float dg) noexcept
    {
        return (filterOn ? filters[(size_t) channel].processSample (key) : key) * dg;
    }

    /** The end of a channel's sample in the member routines: its lines take the input sample x
        and the key k (filtered, times dg), and move on. */
    void keepLinesRunning (EngineCore& e, int channel, float x, float k) noexcept
    {
        auto& la = e.lookAhead[(size_t) channel];
        const auto w = (size_t) la.writeIndex;
        la.audioDelay[w] = x;
        la.keyDelay[w] = keyForDelay (*e.activeFilters, e.routineFlags.filterOn, channel, k, e.detectorGainRamp.current);
        la.advance();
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

    /** The look-ahead slots of `count` samples of `lineCount` lines while no ramp runs, in runs over
    which no line's slot wraps: body (from, to, slots) takes samples from to to, whose slots run
    on one by one from slots. The first sample reads each line's look-ahead slot as it stands;
    the later ones the offset of the look-ahead in samples (see SlotWalk). */
    template <std::size_t lineCount, typename Body>
    void forLookAheadSlots (LookAheadChannel* const (&lines)[lineCount], int lookAheadSamples, int count, Body&& body) noexcept
    {
        int slots[lineCount];

        for (std::size_t c = 0; c < lineCount; ++c)
            slots[c] = lines[c]->lookAheadIndex;

        body (0, 1, slots);

        for (std::size_t c = 0; c < lineCount; ++c)
        {
            SlotWalk walk (*lines[c], lookAheadSamples);
            walk.advance();
            slots[c] = walk.lookAhead;
        }

        for (int from = 1; from < count;)
        {
            int run = count - from;

            for (std::size_t c = 0; c < lineCount; ++c)
                run = std::min (run, lines[c]->size() - slots[c]);

            body (from, from + run, slots);
            from += run;

            for (std::size_t c = 0; c < lineCount; ++c)
                slots[c] = slots[c] + run == lines[c]->size() ? 0 : slots[c] + run;
        }
    }

    //==============================================================================
    // What both families share, sample by sample: the output of a channel, the lines' writes, the
    // mid and side of the delayed audio and the levels of the delayed key.

    /** The left/right output of delayed sample d with gain gOut. */
    inline float leftRightOut (const RampValues& v, float gOut, float d) noexcept
    {
        const float da = d * v.a;
        return ((((v.mk * v.wt) * gOut) * da) + d * v.dr) * v.ms;
    }

    /** The mid/side output of channel c (sign +1 for channel 0, -1 for channel 1). */
    inline float midSideOut (const RampValues& v, float sign, float wetMid, float wetSide, float mid, float side) noexcept
    {
        return ((sign * wetSide + wetMid) * v.wt + (sign * side + mid) * v.dr) * v.ms;
    }

    /** The mid and side of two delayed samples, (L + R) / 2 and (L - R) / 2. */
    inline std::array<float, 2> midAndSide (float dL, float dR) noexcept
    {
        return { (dR + dL) * 0.5f, (dL - dR) * 0.5f };
    }

    /** The mid and side levels of two delayed key samples, with weights u (1 when linked). */
    inline std::array<float, 2> midSideKeyLevels (float kd0, float kd1, float u0, float u1) noexcept
    {
        return { (std::abs (kd0 + kd1) * 0.5f) * u0, (std::abs (kd0 - kd1) * 0.5f) * u1 };
    }

    /** The delayed mid/side detector levels of the look-ahead slots: the larger of the two when
    linked, else each with its key weight. */
    inline std::array<float, 2> midSideDetectorLevels (float kL, float kR, const RampValues& v, bool linked) noexcept
    {
        if (linked)
        {
            const float peak = std::max (std::abs (kL + kR) * 0.5f, std::abs (kL - kR) * 0.5f);
            return { peak, peak };
        }

        return { (std::abs (kL + kR) * v.keyWeights[0]) * 0.5f, (std::abs (kL - kR) * v.keyWeights[1]) * 0.5f };
    }

    /** The channel's lines take this sample's audio and key (the key filtered as read, times dg). */
    inline void storeInLines (LookAheadChannel& la, size_t w, float x, float key, const RampValues& v) noexcept
    {
        la.audioDelay[w] = x;
        la.keyDelay[w] = key * v.dg;
    }

    //==============================================================================
    /** A batch of the look-ahead routines while no ramp runs: the detector levels of the look-ahead
    slots and their gains, the gains handed to each ring with feedback and the due gains (raised
    to the balance exponents when linked) it gives back, and the keys the lines store. */
    struct LookAheadBatch
    {
        Batch detection;
        float ringGain[2][batchLength];
        float due[2][batchLength];
        float keys[2][batchLength];
    };

    /** Equal bits: the gains a ring takes, compared as the ring would tell them apart. */
    inline bool sameGains (float a, float b) noexcept
    {
        return fastmath::detail::bitsOf (a) == fastmath::detail::bitsOf (b);
    }

    /** The rings' ramps for a batch of `count` samples: while the two rings are alike and take the
    same gains, the first ramps and the second follows it (see Engine::ringsAlike). */
    template <int channels>
    void rampRings (Engine& e, LookAheadChannel* const (&lines)[2], const float* const (&gains)[2], float (&due)[2][batchLength],
                    int count) noexcept
    {
        if constexpr (channels == 2)
        {
            if (e.ringsAlike && (gains[0] == gains[1] || std::memcmp (gains[0], gains[1], sizeof (float) * (size_t) count) == 0))
            {
                lines[0]->rampGains (gains[0], due[0], count, e.lookAheadSamples);
                lines[1]->followRing (*lines[0]);
                std::copy (due[0], due[0] + count, due[1]);
                e.secondRingFollows = true;
                return;
            }
        }

        // Each ring on its own, or the first alone: they may part from here on.
        e.keepSecondRing();
        e.ringsAlike = false;

        for (int c = 0; c < channels; ++c)
            lines[c]->rampGains (gains[c], due[c], count, e.lookAheadSamples);
    }

    /** The batch's detection: levels from the key lines' look-ahead slots, then the gains, all at
    once without feedback, sample by sample with it (each takes the gain before it, and the ring
    the gain that was in force, as the deferred gains are). */
    template <Detection detection, int channels, bool midSide>
    void detectBatch (Engine& e, DetectionState& s, GainComputer& computer, const RampValues& v,
                      LookAheadChannel* const (&lines)[2], int count, LookAheadBatch& b) noexcept
    {
        constexpr bool linked = isLinked (detection);
        constexpr bool feedback = isFeedback (detection);
        constexpr int detectors = linked ? 1 : channels;
        auto& d = b.detection;

        if constexpr (midSide)
        {
            const float* const keys[2] = { lines[0]->keyDelay.data(), lines[1]->keyDelay.data() };

            forLookAheadSlots<2> (lines, e.lookAheadSamples, count, [&] (int from, int to, const int (&slots)[2])
                                  {
            const float* const left = keys[0] + slots[0] - from;
            const float* const right = keys[1] + slots[1] - from;

            for (int j = from; j < to; ++j)
            {
                const auto levels = midSideDetectorLevels (left[j], right[j], v, linked);
                d.level[0][j] = d.curveInput[0][j] = levels[0];
                d.level[1][j] = d.curveInput[1][j] = levels[1];
            } });

            if constexpr (linked)
                s.linkedPeak = 0.0f;
        }
        else
        {
            for (int c = 0; c < channels; ++c)
            {
                LookAheadChannel* const line[1] = { lines[c] };
                const float* const keys = lines[c]->keyDelay.data();
                const float weight = linked ? 1.0f : v.keyWeights[(size_t) c];
                float* const levels = d.level[c];
                float* const curveInputs = d.curveInput[c];

                forLookAheadSlots<1> (line, e.lookAheadSamples, count, [&] (int from, int to, const int (&slots)[1])
                                      {
                const float* const key = keys + slots[0] - from;

                for (int j = from; j < to; ++j)
                {
                    const float level = std::abs (key[j]);
                    levels[j] = curveInputs[j] = linked ? level : level * weight;
                } });
            }

            if constexpr (linked)
            {
                for (int j = 0; j < count; ++j)
                {
                    float peak = s.linkedPeak;

                    for (int c = 0; c < channels; ++c)
                        peak = std::max (d.level[c][j], peak);

                    s.linkedPeak = 0.0f;
                    d.curveInput[0][j] = peak;
                }
            }
        }

        // The gains each ring takes: the detection's own without feedback.
        const float* ringGains[2] = { b.ringGain[0], b.ringGain[1] };

        if constexpr (! feedback)
        {
            d.takeGains<detectors> (computer, count, e);

            for (int c = 0; c < channels; ++c)
                ringGains[c] = d.gain[linked ? 0 : c];

            for (int c = 0; c < (linked ? 2 : channels); ++c)
                s.gains[(size_t) c] = d.gain[linked ? 0 : c][count - 1];
        }
        else
        {
            // Unlike the plain feedback detector, no makeup factor in the per-channel forms. The
            // gains in locals: the chain from one sample's gain to the next passes no store.
            auto gains = s.gains;
            auto nextGains = s.nextGains;

            computer.chainOf (count, [&] (int j, auto&& gainOf)
                              {
            for (int c = 0; c < channels; ++c)
                b.ringGain[c][j] = gains[(size_t) c];

            if constexpr (linked)
            {
                const float peak = d.curveInput[0][j];
                const float g = midSide ? gainOf ((peak * gains[0]) * v.mk, 0) : gainOf ((gains[0] * peak) * v.mk, 0);
                nextGains[0] = nextGains[1] = g;
            }
            else if constexpr (midSide)
            {
                nextGains[0] = gainOf (d.level[0][j] * gains[0], 0);
                nextGains[1] = gainOf (gains[1] * d.level[1][j], 1);
            }
            else
            {
// Unrolled, so that the channels' chains interleave and their states stay in registers.
#pragma GCC unroll 2
                for (int c = 0; c < channels; ++c)
                    nextGains[(size_t) c] = gainOf (gains[(size_t) c] * d.level[c][j], c);
            }

            for (int c = 0; c < channels; ++c)
                gains[(size_t) c] = nextGains[(size_t) c]; });

            s.gains = gains;
            s.nextGains = nextGains;
        }

        // The rings for the whole batch (they read nothing the batch writes), then the exponents.
        rampRings<channels> (e, lines, ringGains, b.due, count);

        if constexpr (linked)
        {
            for (int c = 0; c < channels; ++c)
            {
                const float exponent = v.balanceExponents[(size_t) c];

                // The exponent 1 (a centred balance's, and one channel's of any other) as a constant:
                // the loop then takes no branch and is vectorised.
                if (exponent == 1.0f)
                    for (int j = 0; j < count; ++j)
                        b.due[c][j] = BalancedGains (b.due[c][j]).raisedTo (1.0f);
                else
                    for (int j = 0; j < count; ++j)
                        b.due[c][j] = BalancedGains (b.due[c][j]).raisedTo (exponent);
            }
        }
    }

    /** Slots from w on that the batch can take without wrapping, for each of `channels` lines. */
    template <int channels>
    int unwrappedRun (LookAheadChannel* const (&lines)[2], const int (&w)[2], int wanted) noexcept
    {
        for (int c = 0; c < channels; ++c)
            wanted = std::min (wanted, lines[c]->size() - w[c]);

        return wanted;
    }

    //==============================================================================
    template <Detection detection, int channels, bool batched>
    QORWREN_FLATTEN void runLeftRightLookAhead (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
    {
        constexpr bool linked = isLinked (detection);
        constexpr bool feedback = isFeedback (detection);
        constexpr bool deferred = feedback;

        const int numSamples = buffer.getNumSamples();
        const bool showKey = e.routineFlags.inputMeterShowsKey;

        RampedValues ramps (e);
        KeyReader key (e, KeyReader::Channels::ofProcessedChannels);
        MeterSink meters (e);
        DetectionState s (e);
        GainComputer gainOf (e.dspCurve);
        float* audio[2] = { buffer.getWritePointer (0), buffer.getWritePointer (channels - 1) };
        LookAheadChannel* const lines[2] = { &e.lookAhead[0], &e.lookAhead[(size_t) channels - 1] };

        const auto meterPoint = [&] (int c, const RampValues& v, size_t w, float gOut, float d, float out)
        {
            // The key that belongs to the audio leaving now.
            const auto ci = (size_t) c;
            s.levels[ci] = linked ? std::abs (lines[c]->keyDelay[w]) : std::abs (lines[c]->keyDelay[w]) * v.keyWeights[ci];
            const float input = showKey ? std::abs (s.levels[ci]) : std::abs (d * v.a);
            meters.push (c, { input, std::abs (out), gOut * v.wt + v.dr });
        };

        if constexpr (batched)
        {
            const RampValues& v = ramps.current(); // the values of the whole block: no ramp but the threshold's runs
            LookAheadBatch b;

            for (int start = 0; start < numSamples; start += batchLength)
            {
                const int count = std::min (batchLength, numSamples - start);
                int w[2] = { lines[0]->writeIndex, lines[channels - 1]->writeIndex };

                detectBatch<detection, channels, false> (e, s, gainOf, v, lines, count, b);
                key.read<channels> (start, count, b.keys);

                // The detection's curve inputs and gains are done with: they keep the audio and the
                // key that leave the lines, for the meters.
                auto& leaving = b.detection.curveInput;
                auto& leavingKey = b.detection.gain;

                for (int c = 0; c < channels; ++c)
                {
                    float* const samples = audio[c] + start;
                    const float* const gOut = b.due[c];
                    const float* const keys = b.keys[c];
                    auto& la = *lines[c];

                    for (int done = 0; done < count;)
                    {
                        const int run = std::min (count - done, la.size() - w[c]);
                        float* const audioLine = la.audioDelay.data() + w[c];
                        float* const keyLine = la.keyDelay.data() + w[c];

                        if (meters.isOn())
                        {
                            std::copy (audioLine, audioLine + run, leaving[c] + done);
                            std::copy (keyLine, keyLine + run, leavingKey[c] + done);
                        }

                        for (int k = 0; k < run; ++k)
                        {
                            const float d = audioLine[k];
                            const float x = samples[done + k];
                            samples[done + k] = leftRightOut (v, gOut[done + k], d);
                            audioLine[k] = x;
                            keyLine[k] = keys[done + k] * v.dg;
                        }

                        done += run;
                        w[c] = w[c] + run == la.size() ? 0 : w[c] + run;
                    }

                    s.levels[(size_t) c] = b.detection.level[c][count - 1];
                }

                if (meters.isOn())
                {
                    for (int j = 0; j < count; ++j)
                    {
                        for (int c = 0; c < channels; ++c)
                        {
                            // The key that belongs to the audio leaving now.
                            const auto ci = (size_t) c;
                            const float level = std::abs (leavingKey[c][j]);
                            s.levels[ci] = linked ? level : level * v.keyWeights[ci];
                            const float input = showKey ? std::abs (s.levels[ci]) : std::abs (leaving[c][j] * v.a);
                            meters.push (c, { input, std::abs (audio[c][start + j]), b.due[c][j] * v.wt + v.dr });
                        }
                    }
                }
            }

            return;
        }

        // Sample by sample, each ring ramps on its own; one channel's ring alone parts them.
        e.keepSecondRing();

        if constexpr (! linked || channels < 2)
            e.ringsAlike = false;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto& v = ramps.next();

            if constexpr (linked)
            {
                for (int c = 0; c < channels; ++c)
                {
                    const auto& la = *lines[c];
                    s.levels[(size_t) c] = std::abs (la.keyDelay[(size_t) la.lookAheadIndex]);
                    s.linkedPeak = std::max (s.levels[(size_t) c], s.linkedPeak);
                }

                // The balance exponents act on the due gain, after the ring.
                const float g = feedback ? gainOf ((s.gains[0] * s.linkedPeak) * v.mk, 0) : gainOf (s.linkedPeak, 0);
                auto& slots = s.slots (deferred);
                slots[0] = g;
                slots[1] = g;
                s.linkedPeak = 0.0f;
                e.ringsAlike = e.ringsAlike && sameGains (s.gains[0], s.gains[1]);
            }

#pragma GCC unroll 2
            for (int c = 0; c < channels; ++c)
            {
                const auto ci = (size_t) c;
                auto& la = *lines[c];
                const auto w = (size_t) la.writeIndex;

                if constexpr (! linked)
                {
                    s.levels[ci] = std::abs (la.keyDelay[(size_t) la.lookAheadIndex]) * v.keyWeights[ci];

                    // Unlike the plain feedback detector, no makeup factor here.
                    if constexpr (feedback)
                        s.slots (deferred)[ci] = gainOf (s.gains[ci] * s.levels[ci], c);
                    else
                        s.gains[ci] = gainOf (s.levels[ci], c);
                }

                // Both before the output: without a side chain the key is the input itself.
                const float x = audio[ci][i];
                const float k = key (c, i);
                la.rampGain (s.gains[ci], e.lookAheadSamples);

                const float gOut = linked ? BalancedGains (la.dueGain).raisedTo (v.balanceExponents[ci]) : la.dueGain;
                const float d = la.audioDelay[w];
                const float out = leftRightOut (v, gOut, d);
                audio[ci][i] = out;

                if (meters.isOn())
                    meterPoint (c, v, w, gOut, d, out);

                storeInLines (la, w, x, k, v);
                la.advance();

                if constexpr (deferred)
                    s.gains[ci] = s.nextGains[ci];
            }
        }
    }

    //==============================================================================
    template <Detection detection, int channels, bool batched>
    QORWREN_FLATTEN void runMidSideLookAhead (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
    {
        constexpr bool linked = isLinked (detection);
        constexpr bool feedback = isFeedback (detection);
        constexpr bool deferred = feedback;
        static_assert (! batched || channels == 2, "the batches read both channels' lines ahead");

        const int numSamples = buffer.getNumSamples();
        const bool showKey = e.routineFlags.inputMeterShowsKey;
        const bool metersOn = e.routineFlags.metersOn;

        RampedValues ramps (e);
        KeyReader key (e, KeyReader::Channels::ofProcessedChannels);
        MeterSink meters (e);
        DetectionState s (e);
        GainComputer gainOf (e.dspCurve);
        float* audio[2] = { buffer.getWritePointer (0), buffer.getWritePointer (channels - 1) };
        LookAheadChannel* const lines[2] = { &e.lookAhead[0], &e.lookAhead[1] };
        auto& left = *lines[0];
        auto& right = *lines[1];

        // The levels the meters show: the key that belongs to the audio leaving now.
        const auto meterLevels = [&] (const RampValues& v, size_t w0, size_t w1)
        {
            const auto levels = midSideKeyLevels (left.keyDelay[w0], right.keyDelay[w1], linked ? 1.0f : v.keyWeights[0], linked ? 1.0f : v.keyWeights[1]);
            s.levels[0] = levels[0];
            s.levels[1] = levels[1];
        };

        const auto meterPoint = [&] (int c, const RampValues& v, float due)
        {
            const auto ci = (size_t) c;
            const float component = c == 0 ? s.midSample : s.sideSample;
            const float wet = c == 0 ? s.wetMid : s.wetSide;
            const float input = showKey ? std::abs (s.levels[ci]) : std::abs (component * v.a);

            // The master scales the whole mix, as it does in the audio.
            meters.push (c, { input, std::abs ((wet * v.wt + component * v.dr) * v.ms), v.wt * due + v.dr });
        };

        if constexpr (batched)
        {
            const RampValues& v = ramps.current(); // the values of the whole block: no ramp but the threshold's runs
            LookAheadBatch b;

            for (int start = 0; start < numSamples; start += batchLength)
            {
                const int count = std::min (batchLength, numSamples - start);
                int w[2] = { left.writeIndex, right.writeIndex };

                detectBatch<detection, 2, true> (e, s, gainOf, v, lines, count, b);
                key.read<2> (start, count, b.keys);

                for (int done = 0; done < count;)
                {
                    const int run = unwrappedRun<2> (lines, w, count - done);
                    float* const audioLines[2] = { left.audioDelay.data() + w[0], right.audioDelay.data() + w[1] };
                    float* const keyLines[2] = { left.keyDelay.data() + w[0], right.keyDelay.data() + w[1] };

                    if (metersOn)
                    {
                        for (int k = 0; k < run; ++k)
                        {
                            const int j = done + k;
                            const auto ms = midAndSide (audioLines[0][k], audioLines[1][k]);
                            s.midSample = ms[0];
                            s.sideSample = ms[1];
                            s.wetMid = ((b.due[0][j] * s.midSample) * v.mk) * v.a;
                            s.wetSide = ((b.due[1][j] * s.sideSample) * v.mk) * v.a;
                            meterLevels (v, (size_t) (w[0] + k), (size_t) (w[1] + k));

                            for (int c = 0; c < 2; ++c)
                            {
                                const float x = audio[c][start + j];
                                audio[c][start + j] = midSideOut (v, c == 0 ? 1.0f : -1.0f, s.wetMid, s.wetSide, s.midSample, s.sideSample);
                                meterPoint (c, v, b.due[c][j]);
                                audioLines[c][k] = x;
                                keyLines[c][k] = b.keys[c][j] * v.dg;
                            }
                        }
                    }
                    else
                    {
                        float* const outLeft = audio[0] + start + done;
                        float* const outRight = audio[1] + start + done;
                        const float* const dueMid = b.due[0] + done;
                        const float* const dueSide = b.due[1] + done;

                        // The state as the run's last sample leaves it, taken before its lines change.
                        const auto last = midAndSide (audioLines[0][run - 1], audioLines[1][run - 1]);
                        s.midSample = last[0];
                        s.sideSample = last[1];
                        s.wetMid = ((dueMid[run - 1] * last[0]) * v.mk) * v.a;
                        s.wetSide = ((dueSide[run - 1] * last[1]) * v.mk) * v.a;

                        for (int k = 0; k < run; ++k)
                        {
                            const auto ms = midAndSide (audioLines[0][k], audioLines[1][k]);
                            const float wetMid = ((dueMid[k] * ms[0]) * v.mk) * v.a;
                            const float wetSide = ((dueSide[k] * ms[1]) * v.mk) * v.a;
                            const float x0 = outLeft[k], x1 = outRight[k];
                            outLeft[k] = midSideOut (v, 1.0f, wetMid, wetSide, ms[0], ms[1]);
                            outRight[k] = midSideOut (v, -1.0f, wetMid, wetSide, ms[0], ms[1]);
                            audioLines[0][k] = x0;
                            audioLines[1][k] = x1;
                        }

                        for (int c = 0; c < 2; ++c)
                            for (int k = 0; k < run; ++k)
                                keyLines[c][k] = b.keys[c][done + k] * v.dg;

                        if constexpr (! linked)
                        {
                            s.levels[0] = b.detection.level[0][done + run - 1];
                            s.levels[1] = b.detection.level[1][done + run - 1];
                        }
                    }

                    done += run;

                    for (int c = 0; c < 2; ++c)
                        w[c] = w[c] + run == lines[c]->size() ? 0 : w[c] + run;
                }
            }

            return;
        }

        // Sample by sample, each ring ramps on its own.
        e.keepSecondRing();

        for (int i = 0; i < numSamples; ++i)
        {
            // The linked step comes before the ramps here.
            if constexpr (linked)
            {
                const auto mid = midAndSide (left.audioDelay[(size_t) left.writeIndex],
                                             channels > 1 ? right.audioDelay[(size_t) right.writeIndex] : 0.0f);
                s.midSample = mid[0];
                s.sideSample = mid[1];

                const auto& before = ramps.current();
                const float peak = midSideDetectorLevels (left.keyDelay[(size_t) left.lookAheadIndex],
                                                          right.keyDelay[(size_t) right.lookAheadIndex], before, true)[0];
                const float g = feedback ? gainOf ((peak * s.gains[0]) * before.mk, 0) : gainOf (peak, 0);
                auto& slots = s.slots (deferred);
                slots[0] = g;
                slots[1] = g;
                s.linkedPeak = 0.0f;

                if (metersOn)
                    meterLevels (before, (size_t) left.writeIndex, (size_t) right.writeIndex);
            }

            const auto& v = ramps.next();

            if constexpr (! linked)
            {
                const auto levels = midSideDetectorLevels (left.keyDelay[(size_t) left.lookAheadIndex],
                                                           right.keyDelay[(size_t) right.lookAheadIndex], v, false);
                s.levels[0] = levels[0];
                s.levels[1] = levels[1];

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

                const auto mid = midAndSide (left.audioDelay[(size_t) left.writeIndex], right.audioDelay[(size_t) right.writeIndex]);
                s.midSample = mid[0];
                s.sideSample = mid[1];
            }

            e.ringsAlike = e.ringsAlike && sameGains (s.gains[0], s.gains[1]);
            left.rampGain (s.gains[0], e.lookAheadSamples);
            right.rampGain (s.gains[1], e.lookAheadSamples);

            const float due[2] = { linked ? BalancedGains (left.dueGain).raisedTo (v.balanceExponents[0]) : left.dueGain,
                                   linked ? BalancedGains (right.dueGain).raisedTo (v.balanceExponents[1]) : right.dueGain };
            s.wetMid = ((due[0] * s.midSample) * v.mk) * v.a;
            s.wetSide = ((due[1] * s.sideSample) * v.mk) * v.a;

            if (! linked && metersOn)
                meterLevels (v, (size_t) left.writeIndex, (size_t) right.writeIndex);

// Up to the processed channels only: a mid/side setting left over on a mono bus must
// never write a second channel.
#pragma GCC unroll 2
            for (int c = 0; c < channels; ++c)
            {
                const auto ci = (size_t) c;
                auto& la = *lines[c];
                const auto w = (size_t) la.writeIndex;

                // Both before the output: without a side chain the key is the input itself.
                const float x = audio[ci][i];
                const float k = key (c, i);
                audio[ci][i] = midSideOut (v, c == 0 ? 1.0f : -1.0f, s.wetMid, s.wetSide, s.midSample, s.sideSample);

                if (meters.isOn())
                    meterPoint (c, v, due[c]);

                storeInLines (la, w, x, k, v);
                la.advance();

                if constexpr (deferred)
                    s.gains[ci] = s.nextGains[ci];
            }
        }
    }

    /** Whether the key lines' levels of a block's batches can be read ahead: no ramp runs (or, where
    `thresholdSteps` is true, the threshold's alone: a feed-forward detection that takes its gains
    after the sample's ramp step), and the look-ahead slots of a batch are never written within it. */
    bool lookAheadBatches (const Engine& e, int channels, bool thresholdSteps) noexcept
    {
        if (e.rampsRunning && ! (thresholdSteps && thresholdRampsAlone (e)))
            return false;

        for (int c = 0; c < channels; ++c)
            if (! SlotWalk (e.lookAhead[(size_t) c], e.lookAheadSamples).readsAheadOfWrites (batchLength))
                return false;

        return true;
    }

    template <Detection detection>
    struct LeftRightLookAhead
    {
        static void perSample (Engine& e, juce::AudioBuffer<float>& buffer, bool catchingUp) noexcept
        {
            e.leftRightLookAheadSamples (buffer, catchingUp);
        }

        template <int channels>
        struct Run
        {
            static void run (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
            {
                if (lookAheadBatches (e, channels, ! isFeedback (detection)))
                    runLeftRightLookAhead<detection, channels, true> (e, buffer);
                else
                    runLeftRightLookAhead<detection, channels, false> (e, buffer);
            }
        };
    };

    template <Detection detection>
    struct MidSideLookAhead
    {
        static void perSample (Engine& e, juce::AudioBuffer<float>& buffer, bool catchingUp) noexcept
        {
            e.midSideLookAheadSamples (buffer, catchingUp);
        }

        template <int channels>
        struct Run
        {
            static void run (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
            {
                // The linked mid/side step takes its gain before the sample's ramp step.
                if constexpr (channels == 2)
                    if (lookAheadBatches (e, 2, ! isFeedback (detection) && ! isLinked (detection)))
                        return runMidSideLookAhead<detection, 2, true> (e, buffer);

                runMidSideLookAhead<detection, channels, false> (e, buffer);
            }
        };
    };

    /** The compiled routine of a look-ahead mode and its detection. The per-sample routine takes
    the blocks the loops are not compiled for: while the rings catch up, for another channel count,
    and in a block whose link switch is ahead of the installed routines. */
    template <template <Detection> class Family, Detection detection>
    void runLookAhead (Engine& e, juce::AudioBuffer<float>& buffer) noexcept
    {
        if (! e.startLookAheadBlock())
            return;

        const bool catchingUp = e.lookAheadCatchingUp();

        if (catchingUp || e.routineFlags.linked != isLinked (detection)
            || ! forChannelCount<Family<detection>::template Run> (e, buffer))
            Family<detection>::perSample (e, buffer, catchingUp);
    }

    template <template <Detection> class Family>
    EngineCore::CompiledRoutine lookAheadRoutineOf (bool linked, bool feedback) noexcept
    {
        if (linked)
            return feedback ? &runLookAhead<Family, Detection::linkedFeedback> : &runLookAhead<Family, Detection::linked>;
        return feedback ? &runLookAhead<Family, Detection::perChannelFeedback> : &runLookAhead<Family, Detection::perChannel>;
    }
} // namespace

EngineCore::CompiledRoutine EngineCore::lookAheadModeRoutine (int mode, bool linked, bool feedback) noexcept
{
    switch (mode)
    {
        case leftRightLookAhead:
        case leftRightLookAheadFeedback: return lookAheadRoutineOf<LeftRightLookAhead> (linked, feedback);
        case midSideLookAhead:
        case midSideLookAheadFeedback: return lookAheadRoutineOf<MidSideLookAhead> (linked, feedback);
        default: return nullptr;
    }
}

bool EngineCore::startLookAheadBlock() noexcept
{
    if (lookAhead[0].size() <= 0)
        return false;

    takeLookAheadLines (*this);
    takeRoutineFlags();
    return true;
}

//==============================================================================
// Storage

void EngineCore::prepareLookAhead (int length)
{
    for (auto& channel : lookAhead)
        channel.prepare (length);

    ringsAlike = true;
    secondRingFollows = false;
}

void EngineCore::clearLookAhead() noexcept
{
    for (auto& channel : lookAhead)
        channel.clear();

    ringsAlike = true;
    secondRingFollows = false;
}

void EngineCore::keepSecondRing() noexcept
{
    if (secondRingFollows)
        lookAhead[1].copyRingFrom (lookAhead[0]);

    secondRingFollows = false;
}

bool EngineCore::lookAheadCatchingUp() noexcept
{
    if (lookAhead[0].passedWithoutRamps())
    {
        secondRingFollows = false;
        ringsAlike = false;

        for (auto& channel : lookAhead)
            channel.restartAtReadSlot();
    }

    return lookAhead[0].catchingUp (lookAheadSamples);
}

void EngineCore::detectLeftRightLookAheadSlot (int channel) noexcept
{
    const auto ci = (size_t) channel;
    const auto& la = lookAhead[ci];
    levels[ci] = std::abs (la.keyDelay[(size_t) la.lookAheadIndex]) * keyWeights[ci];

    // Unlike the plain feedback detector, no makeup factor here.
    if (gainsDeferred)
        *gainSlots[ci] = dspCurve.computeGain (gains[ci] * levels[ci], channel);
    else
        gains[ci] = dspCurve.computeGain (levels[ci], channel);
}

void EngineCore::detectMidSideLookAheadSlots() noexcept
{
    const auto& left = lookAhead[0];
    const auto& right = lookAhead[1];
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
}

void EngineCore::seedLeftRightLookAhead (juce::AudioBuffer<float>& buffer, int sample) noexcept
{
    (this->*linkedGainRoutine) (buffer, sample);

    for (int c = 0; c < processedChannels; ++c)
    {
        const auto ci = (size_t) c;

        if (! routineFlags.linked)
            detectLeftRightLookAheadSlot (c);

        lookAhead[ci].seedGain (gains[ci]);

        if (gainsDeferred)
            gains[ci] = nextGains[ci];
    }
}

void EngineCore::seedMidSideLookAhead (juce::AudioBuffer<float>& buffer, int sample) noexcept
{
    if (routineFlags.linked)
        (this->*linkedGainRoutine) (buffer, sample);
    else
        detectMidSideLookAheadSlots();

    for (size_t c = 0; c < 2; ++c)
    {
        lookAhead[c].seedGain (gains[c]);

        if (gainsDeferred)
            gains[c] = nextGains[c];
    }
}

void EngineCore::rampLookAheadGain (const int& channel) noexcept
{
    // One ring alone: the two may part from here on.
    keepSecondRing();
    ringsAlike = false;
    lookAhead[(size_t) channel].rampGain (gains[(size_t) channel], lookAheadSamples);
}

void EngineCore::delayInactive (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& key) noexcept
{
    if (! startLookAheadBlock())
        return;

    const int numSamples = buffer.getNumSamples();
    const int keyCount = key.getNumChannels();

    // Nothing here moves the ramps: the detector gain and the meters' gain hold for the block,
    // and each channel runs through its lines on its own.
    const float dg = detectorGainRamp.current;
    const float meterGain = wetDryRamp.wet + wetDryRamp.dry;

    for (int c = 0; c < processedChannels; ++c)
    {
        auto& la = lookAhead[(size_t) c];
        auto& filter = (*activeFilters)[(size_t) c];
        float* const samples = buffer.getWritePointer (c);
        const float* const keys = keyCount > 0 ? key.getReadPointer (c % keyCount) : nullptr;

        // In runs that do not wrap, so that the plain copies vectorise.
        for (int done = 0; done < numSamples;)
        {
            const int run = std::min (numSamples - done, la.size() - la.writeIndex);
            float* const audioLine = la.audioDelay.data() + la.writeIndex;
            float* const keyLine = la.keyDelay.data() + la.writeIndex;
            float* const out = samples + done;

            // The key before the output: without a side chain the key is the input itself.
            if (routineFlags.filterOn)
                for (int k = 0; k < run; ++k)
                    keyLine[k] = filter.processSample (keys != nullptr ? keys[done + k] : 0.0f) * dg;
            else if (keys != nullptr)
                for (int k = 0; k < run; ++k)
                    keyLine[k] = keys[done + k] * dg;
            else
                std::fill (keyLine, keyLine + run, 0.0f * dg);

            for (int k = 0; k < run; ++k)
            {
                const float x = out[k];
                out[k] = audioLine[k];
                audioLine[k] = x;
            }

            for (int k = 0; k < run; ++k)
                la.advance();

            done += run;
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

void EngineCore::processLeftRightLookAhead (juce::AudioBuffer<float>& buffer)
{
    if (startLookAheadBlock())
        leftRightLookAheadSamples (buffer, lookAheadCatchingUp());
}

void EngineCore::leftRightLookAheadSamples (juce::AudioBuffer<float>& buffer, bool catchingUp) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const bool linked = routineFlags.linked;

    for (int i = 0; i < numSamples; ++i)
    {
        if (rampsRunning)
            advanceParameterRamps();

        if (catchingUp && lookAhead[0].catchingUp (lookAheadSamples))
            seedLeftRightLookAhead (buffer, i);

        (this->*linkedGainRoutine) (buffer, i);

        for (int c = 0; c < processedChannels; ++c)
        {
            const auto ci = (size_t) c;
            auto& la = lookAhead[ci];
            const auto w = (size_t) la.writeIndex;

            if (! linked)
                detectLeftRightLookAheadSlot (c);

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

            keepLinesRunning (*this, c, x, k);

            if (gainsDeferred)
                gains[ci] = nextGains[ci];
        }
    }
}

namespace
{
    /** The linked left/right detector level: each channel's level at its look-ahead slot, and
        the largest of them in linkedPeak. */
    void takeLinkedLeftRightPeak (EngineCore& e) noexcept
    {
        for (int c = 0; c < e.processedChannels; ++c)
        {
            const auto& la = e.lookAhead[(size_t) c];
            e.levels[(size_t) c] = std::abs (la.keyDelay[(size_t) la.lookAheadIndex]);
            e.linkedPeak = std::max (e.levels[(size_t) c], e.linkedPeak);
        }
    }
}

void EngineCore::computeLinkedGainLeftRightLookAhead (juce::AudioBuffer<float>&, int)
{
    takeLinkedLeftRightPeak (*this);

    // The balance exponents act on the due gain, after the ring.
    const float g = dspCurve.computeGain (linkedPeak, 0);
    gains[0] = gains[1] = g;
    linkedPeak = 0.0f;
}

void EngineCore::computeLinkedGainLeftRightLookAheadFeedback (juce::AudioBuffer<float>&, int)
{
    takeLinkedLeftRightPeak (*this);

    const float g = dspCurve.computeGain ((gains[0] * linkedPeak) * makeupRamp.current, 0);
    *gainSlots[0] = g;
    *gainSlots[1] = g;
    linkedPeak = 0.0f;
}

void EngineCore::processLeftRightLookAheadAudition (juce::AudioBuffer<float>& buffer)
{
    if (! startLookAheadBlock())
        return;

    const int numSamples = buffer.getNumSamples();

    for (int i = 0; i < numSamples; ++i)
    {
        if (rampsRunning)
            advanceParameterRamps();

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
            keepLinesRunning (*this, c, x, k);
        }
    }
}

//==============================================================================
// Mid/side

void EngineCore::processMidSideLookAhead (juce::AudioBuffer<float>& buffer)
{
    if (startLookAheadBlock())
        midSideLookAheadSamples (buffer, lookAheadCatchingUp());
}

void EngineCore::midSideLookAheadSamples (juce::AudioBuffer<float>& buffer, bool catchingUp) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const bool linked = routineFlags.linked;
    auto& left = lookAhead[0];
    auto& right = lookAhead[1];

    for (int i = 0; i < numSamples; ++i)
    {
        if (catchingUp && left.catchingUp (lookAheadSamples))
            seedMidSideLookAhead (buffer, i);

        // The linked step comes before the ramps here.
        (this->*linkedGainRoutine) (buffer, i);

        if (rampsRunning)
            advanceParameterRamps();

        const float a = audioInputGainRamp.current;
        const float mk = makeupRamp.current;

        if (! linked)
        {
            detectMidSideLookAheadSlots();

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

            keepLinesRunning (*this, c, x, k);

            if (gainsDeferred)
                gains[ci] = nextGains[ci];
        }
    }
}

namespace
{
    /** The linked mid/side detection's first half: the mid and side sums of the audio leaving
        now, and the larger of the two half-scaled key levels at the look-ahead slots in
        linkedPeak. */
    void takeLinkedMidSidePeak (EngineCore& e) noexcept
    {
        auto& left = e.lookAhead[0];
        auto& right = e.lookAhead[1];
        const float dL = left.audioDelay[(size_t) left.writeIndex];
        const float dR = e.processedChannels > 1 ? right.audioDelay[(size_t) right.writeIndex] : 0.0f;

        e.midSample = dL + dR;
        e.sideSample = dL - dR;

        const float kL = left.keyDelay[(size_t) left.lookAheadIndex];
        const float kR = right.keyDelay[(size_t) right.lookAheadIndex];
        const float lm = std::abs (kL + kR) * 0.5f;
        const float ls = std::abs (kL - kR) * 0.5f;
        e.linkedPeak = std::max (lm, ls);
    }

    /** Its second half, once the gain is set: the mid and side halved, and the levels the
        meters show (the key that belongs to the audio leaving now). */
    void finishLinkedMidSide (EngineCore& e) noexcept
    {
        e.linkedPeak = 0.0f;
        e.midSample *= 0.5f;
        e.sideSample *= 0.5f;

        if (e.routineFlags.metersOn)
        {
            const float kd0 = e.lookAhead[0].keyDelay[(size_t) e.lookAhead[0].writeIndex];
            const float kd1 = e.lookAhead[1].keyDelay[(size_t) e.lookAhead[1].writeIndex];
            e.levels[0] = std::abs (kd1 + kd0) * 0.5f;
            e.levels[1] = std::abs (kd0 - kd1) * 0.5f;
        }
    }
}

void EngineCore::computeLinkedGainMidSideLookAhead (juce::AudioBuffer<float>&, int)
{
    takeLinkedMidSidePeak (*this);

    const float g = dspCurve.computeGain (linkedPeak, 0);
    gains[0] = gains[1] = g;
    finishLinkedMidSide (*this);
}

void EngineCore::computeLinkedGainMidSideLookAheadFeedback (juce::AudioBuffer<float>&, int)
{
    takeLinkedMidSidePeak (*this);

    const float g = dspCurve.computeGain ((linkedPeak * gains[0]) * makeupRamp.current, 0);
    *gainSlots[0] = g;
    *gainSlots[1] = g;
    finishLinkedMidSide (*this);
}

void EngineCore::processMidSideLookAheadAudition (juce::AudioBuffer<float>& buffer)
{
    if (! startLookAheadBlock())
        return;

    const int numSamples = buffer.getNumSamples();
    auto& left = lookAhead[0];
    auto& right = lookAhead[1];

    for (int i = 0; i < numSamples; ++i)
    {
        if (rampsRunning)
            advanceParameterRamps();

        const float meterGain = wetDryRamp.dry + wetDryRamp.wet;
        const float u0 = routineFlags.linked ? 1.0f : keyWeights[0];
        const float u1 = routineFlags.linked ? 1.0f : keyWeights[1];

        const float kd0 = left.keyDelay[(size_t) left.writeIndex];
        const float kd1 = right.keyDelay[(size_t) right.writeIndex];
        midSample = ((kd0 + kd1) * 0.5f) * u0;
        sideSample = ((kd0 - kd1) * 0.5f) * u1;

        for (int c = 0; c < processedChannels; ++c)
        {
            const float x = buffer.getSample (c, i);
            const float k = keyBuffer->getSample (c % keyChannels, i);
            const float s = c == 0 ? 1.0f : -1.0f;

            buffer.setSample (c, i, s * sideSample + midSample);

            if (routineFlags.metersOn)
                handOverMeterPoint (c, { 0.0f, std::abs (c == 0 ? midSample : sideSample), meterGain });

            // The audio line keeps running, so leaving audition never replays old audio.
            keepLinesRunning (*this, c, x, k);
        }
    }
}
