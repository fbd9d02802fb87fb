#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "engine/EngineCore.h"
#include "engine/LookAhead.h"
#include "processor/Constants.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"

namespace
{
    //==============================================================================
    /** The look-ahead gain ring written out as plainly as possible, slot by slot: a queue whose
    front removal moves every entry forward, a lowering loop over every slot of the last
    segment. Two rules keep the queue bounded: a segment whose end is no longer strictly between
    the read and the look-ahead slot is dropped, and a full queue is never appended to. The
    engine's faster structures must give bit for bit the same due gains. */
    class PlainLookAhead
    {
    public:
        explicit PlainLookAhead (int length) : L (length), ring ((size_t) length, 1.0f) {}

        /** One sample: the gain for the look-ahead slot in, the due gain out; then the indices move on. */
        float step (float gain, int lookAheadSamples)
        {
            // After samples that passed without a ramp, the ring starts free.
            if (position != stepped + 1)
            {
                std::fill (ring.begin(), ring.end(), 1.0f);
                queue.clear();
            }

            stepped = position++;
            const auto kept = std::remove_if (queue.begin(), queue.end(), [this] (const Segment& s)
                                              { return ! strictlyAhead (s.end); });
            paths.dropped += (int) (queue.end() - kept);
            queue.erase (kept, queue.end());

            float due;
            ring[(size_t) j] = gain;

            if (offset <= 0)
            {
                due = ring[(size_t) w];
            }
            else
            {
                const int p = (j == 0 ? L : j) - 1;

                if (ring[(size_t) p] > ring[(size_t) j])
                    lowerAheadOfFall (gain);

                due = ring[(size_t) w];
                ring[(size_t) w] = 1.0f;

                if (! queue.empty() && --queue.front().remaining <= 0)
                    queue.erase (queue.begin());
            }

            // While catching up, the seeds move the offset on.
            const int wanted = std::clamp (lookAheadSamples, 0, L - 1);

            if (! (catchingUp && offset < wanted))
            {
                catchingUp = false;
                offset = wanted;
            }

            w = (w + 1) % L;
            j = (offset + w) % L;
            return due;
        }

        /** The ramps restarted at the read slot, for audio whose gains were never computed: a free
        ring, no segment, offset 0, catching up. */
        void restart()
        {
            std::fill (ring.begin(), ring.end(), 1.0f);
            queue.clear();
            offset = 0;
            j = w;
            stepped = position - 1;
            catchingUp = true;
        }

        bool isCatchingUp (int lookAheadSamples) const { return catchingUp && offset < std::clamp (lookAheadSamples, 0, L - 1); }

        /** Within a sample, before its step: one more look-ahead slot's gain, stored and lowered ahead
        of as a step does; the look-ahead slot moves on. */
        void seed (float gain)
        {
            ring[(size_t) j] = gain;

            if (offset > 0 && ring[(size_t) ((j == 0 ? L : j) - 1)] > gain)
                lowerAheadOfFall (gain);

            offset = std::min (offset + 1, L - 1);
            j = (w + offset) % L;
        }

        /** A sample that passes the lines without a ramp (switched off, audition, no key). */
        void idle()
        {
            ++position;
            w = (w + 1) % L;
            j = (offset + w) % L;
        }

        int pending() const { return (int) queue.size(); }
        int largestQueue = 0;

        /** How often each branch ran, so that a run can show it went through all of them. */
        struct Paths
        {
            int replacedFront = 0, replacedLater = 0, appended = 0, dropped = 0;
        };
        Paths paths;

    private:
        struct Segment
        {
            float slope;
            int start, end, length, remaining;
        };

        int span (int from, int to) const { return to > from ? to - from : L - from + to; }

        /** The segment walk and the lowering along the last segment, for a gain that fell at j. */
        void lowerAheadOfFall (float gain)
        {
            int E = w;
            int F = span (E, j);
            float G = (gain - ring[(size_t) E]) / (float) F;
            bool replaced = false;

            for (size_t h = 0; h < queue.size(); ++h)
            {
                if (queue[h].slope > G)
                {
                    ++(h == 0 ? paths.replacedFront : paths.replacedLater);
                    queue[h] = { G, E, j, F, F };
                    queue.resize (h + 1);
                    replaced = true;
                    break;
                }

                E = queue[h].end;
                F = span (E, j);
                G = (gain - ring[(size_t) E]) / (float) F;
            }

            if (! replaced && (int) queue.size() < L)
            {
                queue.push_back ({ G, E, j, F, F });
                ++paths.appended;
            }

            largestQueue = std::max (largestQueue, (int) queue.size());

            const Segment& last = queue.back();
            const float K = ring[(size_t) last.start];

            for (int o = 1; o < last.length; ++o)
            {
                const auto slot = (size_t) ((last.start + o) % L);
                ring[slot] = std::min (ring[slot], (float) o * last.slope + K);
            }
        }

        bool strictlyAhead (int slot) const
        {
            const int fromRead = (slot - w + L) % L;
            return fromRead > 0 && fromRead < (j - w + L) % L;
        }

        int L;
        std::vector<float> ring;
        std::vector<Segment> queue;
        int w = 0, j = 0, offset = 0;
        long long position = 0, stepped = -1;
        bool catchingUp = false;
    };

    /** One sample through the engine's channel, as the routines drive it. */
    float stepChannel (LookAheadChannel& channel, float gain, int lookAheadSamples)
    {
        channel.rampGain (gain, lookAheadSamples);
        const float due = channel.dueGain;
        channel.advance();
        return due;
    }

    bool sameBits (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }

    /** Gains in stretches of different characters: chaos, smooth falls and rises, steps, and
    slow crescendos whose descent is buried in rounding, which defeat any shortcut by geometry. */
    class GainSource
    {
    public:
        explicit GainSource (unsigned seed) : random (seed) {}

        float next()
        {
            if (--left <= 0)
            {
                kind = std::uniform_int_distribution<int> (0, 5) (random);
                left = std::uniform_int_distribution<int> (1, 3000) (random);
                target = std::uniform_real_distribution<float> (0.01f, 1.0f) (random);
                rate = std::uniform_real_distribution<float> (0.0001f, 0.3f) (random);
            }

            switch (kind)
            {
                case 0: gain = std::uniform_real_distribution<float> (0.0f, 1.0f) (random); break;
                case 1: gain = (gain - target) * (1.0f - rate) + target; break;
                case 2:
                    if (std::uniform_int_distribution<int> (0, 200) (random) == 0)
                        gain = target;
                    break;
                case 3: gain *= 0.99999f; break;
                case 4: gain = std::uniform_real_distribution<float> (0.0f, 1.0e-36f) (random); break;
                default: gain = std::clamp (gain + std::normal_distribution<float> (-0.0005f, 0.003f) (random), 0.0f, 1.0f); break;
            }

            return gain;
        }

    private:
        std::mt19937 random;
        int kind = 0, left = 0;
        float gain = 1.0f, target = 1.0f, rate = 0.1f;
    };
} // namespace

//==============================================================================
TEST (LookAheadChannel, PrepareSizesEverythingAndClearsIt)
{
    LookAheadChannel channel;
    channel.prepare (64);

    for (int i = 0; i < 200; ++i)
    {
        channel.audioDelay[(size_t) channel.writeIndex] = 0.5f;
        channel.keyDelay[(size_t) channel.writeIndex] = 0.25f;
        stepChannel (channel, i % 2 == 0 ? 0.2f : 0.9f, 10);
    }

    channel.prepare (48);

    EXPECT_EQ (channel.size(), 48);
    EXPECT_EQ ((int) channel.audioDelay.size(), 48);
    EXPECT_EQ ((int) channel.keyDelay.size(), 48);
    EXPECT_EQ ((int) channel.gainRing.size(), 48);
    EXPECT_TRUE (std::all_of (channel.audioDelay.begin(), channel.audioDelay.end(), [] (float v)
                              { return v == 0.0f; }));
    EXPECT_TRUE (std::all_of (channel.keyDelay.begin(), channel.keyDelay.end(), [] (float v)
                              { return v == 0.0f; }));
    EXPECT_TRUE (std::all_of (channel.gainRing.begin(), channel.gainRing.end(), [] (float v)
                              { return v == 1.0f; }));
    EXPECT_EQ (channel.writeIndex, 0);
    EXPECT_EQ (channel.lookAheadIndex, 0);
    EXPECT_EQ (channel.lookAheadOffset, 0);
    EXPECT_EQ (channel.segmentCount, 0);
    EXPECT_EQ (channel.dueGain, 1.0f);
}

TEST (LookAheadChannel, AFallingStepRampsLinearlyAndLandsWhenItsSampleLeaves)
{
    // 5 ms at 48 kHz in a 200 ms line.
    constexpr int length = 9600, lookAhead = 240, stepAt = 1000;
    LookAheadChannel channel;
    channel.prepare (length);

    std::vector<float> due;

    for (int t = 0; t < stepAt + 2 * lookAhead; ++t)
        due.push_back (stepChannel (channel, t < stepAt ? 1.0f : 0.5f, lookAhead));

    const float slope = -0.5f / (float) lookAhead;

    for (int t = 0; t <= stepAt; ++t)
        ASSERT_EQ (due[(size_t) t], 1.0f) << t;

    for (int o = 1; o < lookAhead; ++o)
        ASSERT_EQ (due[(size_t) (stepAt + o)], (float) o * slope + 1.0f) << o;

    // The sample that caused the step leaves the delay lookAhead samples after it was detected.
    EXPECT_EQ (due[(size_t) (stepAt + lookAhead)], 0.5f);

    for (int t = stepAt + lookAhead; t < (int) due.size(); ++t)
        ASSERT_EQ (due[(size_t) t], 0.5f) << t;

    EXPECT_EQ (channel.segmentCount, 0);
}

TEST (LookAheadChannel, ASecondDropKeepsTheDueGainFallingAndLandsOnEachStep)
{
    constexpr int length = 4800, lookAhead = 240, firstAt = 500;

    struct Case
    {
        float first, second;
        int secondAfter;
    };

    // Deeper drops (a steeper segment replaces the pending one) and a shallower one (a new
    // segment continues from the end of the steeper pending one).
    const Case cases[] = { { 0.7f, 0.3f, 100 }, { 0.9f, 0.1f, 10 }, { 0.5f, 0.45f, 200 }, { 0.3f, 0.25f, 100 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.first << " then " << c.second << " after " << c.secondAfter);
        LookAheadChannel channel;
        channel.prepare (length);
        const int secondAt = firstAt + c.secondAfter;
        std::vector<float> due;

        for (int t = 0; t < secondAt + 2 * lookAhead; ++t)
            due.push_back (stepChannel (channel, t < firstAt ? 1.0f : (t < secondAt ? c.first : c.second), lookAhead));

        for (size_t t = 1; t < due.size(); ++t)
            ASSERT_LE (due[t], due[t - 1]) << t;

        EXPECT_LE (due[(size_t) (firstAt + lookAhead)], c.first);
        EXPECT_EQ (due[(size_t) (secondAt + lookAhead)], c.second);
        EXPECT_EQ (due.back(), c.second);
    }
}

TEST (LookAheadChannel, ARisingGainWritesNoRampAndTakesEffectAtItsOwnSlot)
{
    constexpr int length = 960, lookAhead = 100, fallAt = 10, riseAt = 500;
    LookAheadChannel channel;
    channel.prepare (length);
    std::vector<float> due;

    for (int t = 0; t < riseAt + 2 * lookAhead; ++t)
    {
        due.push_back (stepChannel (channel, t < fallAt ? 1.0f : (t < riseAt ? 0.5f : 0.8f), lookAhead));

        if (t >= riseAt)
        {
            ASSERT_EQ (channel.segmentCount, 0) << t;
        }
    }

    for (int t = fallAt + lookAhead; t < riseAt + lookAhead; ++t)
        ASSERT_EQ (due[(size_t) t], 0.5f) << t;

    for (int t = riseAt + lookAhead; t < (int) due.size(); ++t)
        ASSERT_EQ (due[(size_t) t], 0.8f) << t;
}

TEST (LookAheadChannel, ALookAheadOfOneSampleRampsWithinThatSample)
{
    LookAheadChannel channel;
    channel.prepare (100);
    const float gains[] = { 1.0f, 1.0f, 0.4f, 0.4f, 0.2f, 0.9f, 0.9f, 0.1f, 0.1f };
    std::vector<float> due;

    for (float g : gains)
        due.push_back (stepChannel (channel, g, 1));

    // The first sample runs before any look-ahead is in use and the second reads a slot nothing
    // wrote yet; from then on each gain is due one sample after it was detected.
    EXPECT_EQ (due[0], gains[0]);
    EXPECT_EQ (due[1], 1.0f);

    for (size_t t = 2; t < due.size(); ++t)
        EXPECT_EQ (due[t], gains[t - 1]) << t;
}

TEST (LookAheadChannel, TheQueueNeverOverflowsOrWrapsWhileTheLookAheadJumps)
{
    // The look-ahead slot moves by several slots per sample, both ways: pending ends fall behind
    // it and must be dropped, or the next span would wrap around the whole ring.
    constexpr int length = 64;
    LookAheadChannel channel;
    channel.prepare (length);
    PlainLookAhead model (length);
    std::mt19937 random (7);
    int lookAhead = 1;

    for (int t = 0; t < 200000; ++t)
    {
        if (t % 5 == 0)
            lookAhead = std::clamp (lookAhead + std::uniform_int_distribution<int> (-9, 9) (random), 1, length - 1);

        const float gain = std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
        const float expected = model.step (gain, lookAhead);
        const float actual = stepChannel (channel, gain, lookAhead);

        ASSERT_TRUE (sameBits (actual, expected)) << "sample " << t << ": " << actual << " vs " << expected;
        ASSERT_EQ (channel.segmentCount, model.pending()) << t;
        ASSERT_LT (channel.segmentCount, length - 1) << t;

        for (int h = 0; h < channel.segmentCount; ++h)
        {
            const auto s = channel.segment (h);
            ASSERT_GE (s.length, 1);
            ASSERT_LT (s.length, length);
        }
    }

    EXPECT_LT (model.largestQueue, length - 1);
    EXPECT_GT (model.paths.dropped, 1000);
}

TEST (LookAheadChannel, StretchesWithoutRampsLeaveAFreeRingAndNoPendingRamps)
{
    // While switched off, in audition or without a key, the lines run and the ring stands still;
    // its gains then belong to other audio, so ramping starts afresh. Restarted at the read slot,
    // each sample then seeds one more look-ahead slot before its own ramp, until the offset is
    // back at the look-ahead.
    for (const bool restart : { false, true })
        for (int length : { 50, 3000 })
        {
            SCOPED_TRACE (testing::Message() << "length " << length << (restart ? ", restarted at the read slot" : ""));
            LookAheadChannel channel;
            channel.prepare (length);
            PlainLookAhead model (length);
            GainSource gains (restart ? 31 : 21);
            std::mt19937 random (restart ? 32 : 22);
            int lookAhead = length / 3;
            int restarts = 0;

            for (int t = 0; t < 100000; ++t)
            {
                if (std::uniform_int_distribution<int> (0, 999) (random) == 0)
                {
                    for (int idle = std::uniform_int_distribution<int> (1, 2 * length) (random); idle > 0; --idle)
                    {
                        model.idle();
                        channel.advance();
                    }

                    ASSERT_TRUE (channel.passedWithoutRamps());

                    if (restart)
                    {
                        model.restart();
                        channel.restartAtReadSlot();
                        ++restarts;
                    }
                    else
                    {
                        ASSERT_EQ (stepChannel (channel, 1.0f, lookAhead), model.step (1.0f, lookAhead));
                        ASSERT_EQ (channel.segmentCount, 0);
                    }
                }

                if (std::uniform_int_distribution<int> (0, 499) (random) == 0)
                    lookAhead = std::uniform_int_distribution<int> (1, length - 1) (random);

                ASSERT_EQ (channel.catchingUp (lookAhead), model.isCatchingUp (lookAhead)) << t;

                if (model.isCatchingUp (lookAhead))
                {
                    const float seed = gains.next();
                    model.seed (seed);
                    channel.seedGain (seed);
                }

                const float gain = gains.next();
                const float expected = model.step (gain, lookAhead);
                const float actual = stepChannel (channel, gain, lookAhead);
                ASSERT_TRUE (sameBits (actual, expected)) << "sample " << t << ": " << actual << " vs " << expected;
                ASSERT_EQ (channel.segmentCount, model.pending()) << t;
                ASSERT_FALSE (channel.passedWithoutRamps());
            }

            EXPECT_EQ (restarts > 50, restart);
        }
}

TEST (LookAheadChannel, MatchesThePlainRingForRandomGainsAndLookAheads)
{
    struct Case
    {
        int length;
        unsigned seed;
    };

    const Case cases[] = { { 2, 1 }, { 3, 2 }, { 17, 3 }, { 100, 4 }, { 441, 5 }, { 2000, 6 } };

    // Also as the audio thread runs it, with denormals flushed to zero: tiny gains then round
    // differently, in the model and in the channel alike.
    for (bool flushDenormals : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "length " << c.length << ", seed " << c.seed << ", flushing " << flushDenormals);
            std::optional<juce::ScopedNoDenormals> flushing;

            if (flushDenormals)
                flushing.emplace();

            LookAheadChannel channel;
            channel.prepare (c.length);
            PlainLookAhead model (c.length);
            GainSource gains (c.seed);
            std::mt19937 random (c.seed);
            int lookAhead = 1, target = 1;

            for (int t = 0; t < 30 * c.length + 20000; ++t)
            {
                // A look-ahead that ramps toward changing targets, by up to a few slots per sample.
                if (std::uniform_int_distribution<int> (0, 999) (random) == 0)
                    target = std::uniform_int_distribution<int> (0, c.length) (random);

                if (lookAhead != target)
                    lookAhead += std::clamp (target - lookAhead, -3, 3);

                const float gain = gains.next();
                const float expected = model.step (gain, lookAhead);
                const float actual = stepChannel (channel, gain, lookAhead);
                ASSERT_TRUE (sameBits (actual, expected)) << "sample " << t << ": " << actual << " vs " << expected;
                ASSERT_EQ (channel.segmentCount, model.pending()) << t;
            }

            if (c.length >= 100)
            {
                EXPECT_GT (model.paths.replacedFront, 100);
                EXPECT_GT (model.paths.replacedLater, 100);
                EXPECT_GT (model.paths.appended, 100);
                EXPECT_GT (model.paths.dropped, 10);
                EXPECT_GT (model.largestQueue, c.length / 10);
            }
        }
}

TEST (LookAheadChannel, MatchesThePlainRingThroughASmoothCrescendo)
{
    // A rising level above a 4:1 threshold, followed with a fast attack: every sample falls by
    // less than the rounding of the ramp lines, the hardest case for any shortcut, at 200 ms.
    constexpr int length = 9600, samples = 32000;
    LookAheadChannel channel;
    channel.prepare (length);
    PlainLookAhead model (length);
    float state = 1.0f;

    for (int t = 0; t < samples; ++t)
    {
        const float db = -60.0f + 60.0f * (float) t / (float) samples;
        const float target = db > -40.0f ? std::pow (10.0f, -0.75f * (db + 40.0f) / 20.0f) : 1.0f;
        state = (state - target) * (state > target ? 0.81f : 0.99998f) + target;

        const float expected = model.step (state, length - 1);
        const float actual = stepChannel (channel, state, length - 1);
        ASSERT_TRUE (sameBits (actual, expected)) << "sample " << t << ": " << actual << " vs " << expected;
        ASSERT_EQ (channel.segmentCount, model.pending()) << t;
    }

    EXPECT_GT (model.largestQueue, 1000);
}

TEST (LookAheadChannel, BatchesGiveTheSampleBySampleDueGains)
{
    // As the batched routines drive it: a run of gains at a time with one look-ahead, which
    // changes between runs, and now and then a stretch without ramps. Random gains, and a smooth
    // crescendo whose queue grows long.
    struct Case
    {
        int length;
        bool crescendo;
        unsigned seed;
    };

    const Case cases[] = { { 2, false, 31 }, { 5, false, 32 }, { 100, false, 33 }, { 2000, false, 34 }, { 9600, true, 35 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "length " << c.length << (c.crescendo ? ", crescendo" : ""));
        LookAheadChannel channel;
        channel.prepare (c.length);
        PlainLookAhead model (c.length);
        GainSource source (c.seed);
        std::mt19937 random (c.seed);
        int lookAhead = std::max (c.length / 2, 1);
        float state = 1.0f;
        long long t = 0;
        float gains[64], due[64];

        while (t < 30 * c.length + 40000)
        {
            if (! c.crescendo && std::uniform_int_distribution<int> (0, 199) (random) == 0)
            {
                for (int idle = std::uniform_int_distribution<int> (1, 2 * c.length) (random); idle > 0; --idle)
                {
                    model.idle();
                    channel.advance();
                }
            }

            if (! c.crescendo && std::uniform_int_distribution<int> (0, 9) (random) == 0)
                lookAhead = std::clamp (lookAhead + std::uniform_int_distribution<int> (-c.length / 4 - 1, c.length / 4 + 1) (random), 0, c.length);

            const int count = std::uniform_int_distribution<int> (1, 64) (random);

            for (int k = 0; k < count; ++k)
            {
                if (c.crescendo)
                {
                    const float db = -60.0f + 60.0f * (float) (t + k) / 32000.0f;
                    const float target = db > -40.0f ? std::pow (10.0f, -0.75f * (db + 40.0f) / 20.0f) : 1.0f;
                    state = (state - target) * (state > target ? 0.81f : 0.99998f) + target;
                    gains[k] = state;
                }
                else
                {
                    gains[k] = source.next();
                }
            }

            const int ahead = c.crescendo ? c.length - 1 : lookAhead;
            channel.rampGains (gains, due, count, ahead);

            for (int k = 0; k < count; ++k, ++t)
            {
                const float expected = model.step (gains[k], ahead);
                ASSERT_TRUE (sameBits (due[k], expected)) << "sample " << t << ": " << due[k] << " vs " << expected;
            }

            ASSERT_EQ (channel.segmentCount, model.pending()) << t;
            ASSERT_TRUE (sameBits (channel.dueGain, due[count - 1])) << t;
        }

        EXPECT_GT (model.largestQueue, c.crescendo ? 1000 : 0);
    }
}

//==============================================================================
namespace
{
    /** An engine prepared for a stereo main bus, driven sample by sample through its look-ahead
    ramp and rampLookAheadGain, as the look-ahead routines drive them. */
    struct EngineRun
    {
        EngineCore engine;
        std::array<std::unique_ptr<PlainLookAhead>, 2> models;

        void prepare (double rate)
        {
            engine.prepare (rate, 2, 2);
            const int length = engine.delayLength.load();

            for (auto& m : models)
                m = std::make_unique<PlainLookAhead> (length);
        }

        void setLookAheadMs (float ms)
        {
            engine.lookAheadMs.store (ms);
            engine.lookAheadChanged.store (true);
        }

        /** Runs `samples` samples in blocks of `blockSize`; every due gain must match the models'. */
        void run (int samples, int blockSize, GainSource& gainsOf0, GainSource& gainsOf1)
        {
            for (int start = 0; start < samples; start += blockSize)
            {
                engine.startParameterRamps ((float) blockSize);

                for (int i = 0; i < blockSize; ++i)
                {
                    if (engine.rampsRunning)
                        engine.advanceParameterRamps();

                    for (int c = 0; c < 2; ++c)
                    {
                        const float gain = (c == 0 ? gainsOf0 : gainsOf1).next();
                        engine.gains[(size_t) c] = gain;
                        const float expected = models[(size_t) c]->step (gain, engine.lookAheadSamples);

                        engine.rampLookAheadGain (c);
                        auto& channel = engine.lookAhead[(size_t) c];
                        const float actual = channel.dueGain;
                        channel.advance();

                        ASSERT_TRUE (sameBits (actual, expected)) << "channel " << c << ", sample " << start + i << ": "
                                                                  << actual << " vs " << expected;
                    }
                }
            }
        }
    };
} // namespace

TEST (LookAheadEngine, DueGainsMatchThePlainRingAcrossLookAheadChangesAndARePrepare)
{
    EngineRun run;
    GainSource left (11), right (12);
    std::mt19937 random (13);

    run.prepare (96000.0);
    ASSERT_EQ (run.engine.delayLength.load(), 19200);

    // Times up to past the line's length, in blocks small enough for the look-ahead slot to jump
    // by several slots per sample.
    for (int stretch = 0; stretch < 12; ++stretch)
    {
        run.setLookAheadMs (std::uniform_real_distribution<float> (0.0f, 250.0f) (random));
        ASSERT_NO_FATAL_FAILURE (run.run (6000, stretch % 2 == 0 ? 64 : 512, left, right));
    }

    ASSERT_GT (run.engine.lookAheadSamples, 1);

    // Down to 44.1 kHz in the middle of gain reduction: nothing of the old line survives and the
    // look-ahead stays inside the shorter line.
    run.prepare (44100.0);
    ASSERT_EQ (run.engine.delayLength.load(), 8820);
    EXPECT_LE (run.engine.lookAheadSamples, 8819);
    EXPECT_LE (run.engine.lookAheadTarget, 8819);

    for (const auto& channel : run.engine.lookAhead)
    {
        EXPECT_EQ (channel.size(), 8820);
        EXPECT_EQ (channel.segmentCount, 0);
        EXPECT_EQ (channel.lookAheadOffset, 0);
        EXPECT_EQ (channel.dueGain, 1.0f);
        EXPECT_TRUE (std::all_of (channel.gainRing.begin(), channel.gainRing.end(), [] (float v)
                                  { return v == 1.0f; }));
    }

    for (int stretch = 0; stretch < 12; ++stretch)
    {
        run.setLookAheadMs (std::uniform_real_distribution<float> (0.0f, 250.0f) (random));
        ASSERT_NO_FATAL_FAILURE (run.run (4000, stretch % 2 == 0 ? 32 : 256, left, right));
    }

    for (const auto& model : run.models)
    {
        EXPECT_GT (model->paths.replacedFront, 0);
        EXPECT_GT (model->paths.replacedLater, 0);
        EXPECT_GT (model->paths.appended, 0);
        EXPECT_GT (model->paths.dropped, 0);
    }
}

TEST (LookAheadEngine, ResetAndPrepareLeaveNoOldStateAndTheLookAheadInsideTheLine)
{
    EngineCore engine;
    engine.prepare (96000.0, 2, 2);
    engine.lookAheadSamples = 19000;
    engine.lookAheadTarget = 19000;
    engine.lookAheadPosition = 19000.0f;

    for (int i = 0; i < 30000; ++i)
        for (int c = 0; c < 2; ++c)
        {
            auto& channel = engine.lookAhead[(size_t) c];
            channel.audioDelay[(size_t) channel.writeIndex] = 0.5f;
            engine.gains[(size_t) c] = i % 3 == 0 ? 0.1f : 0.9f;
            engine.rampLookAheadGain (c);
            channel.advance();
        }

    engine.prepare (44100.0, 2, 2);

    EXPECT_EQ (engine.lookAheadSamples, 8819);
    EXPECT_EQ (engine.lookAheadTarget, 8819);
    EXPECT_EQ (engine.lookAheadPosition, 8819.0f);

    for (const auto& channel : engine.lookAhead)
    {
        EXPECT_EQ (channel.size(), 8820);
        EXPECT_EQ (channel.writeIndex, 0);
        EXPECT_EQ (channel.segmentCount, 0);
        EXPECT_TRUE (std::all_of (channel.audioDelay.begin(), channel.audioDelay.end(), [] (float v)
                                  { return v == 0.0f; }));
    }
}

//==============================================================================
namespace
{
    using namespace ParameterIDs;
    using namespace StateIDs;

    /** A processor whose compression never acts (threshold 0 dB, hard knee, signals below it) with
    unity gains and fully wet, in look-ahead mode `mode`: the output is the audio, or in audition
    the key, delayed by the look-ahead line alone. */
    void setTransparentLookAheadMode (ProcessorFixture& fixture, int mode, bool linked)
    {
        fixture.setParameter (THRESHOLD_ID, 0.0f);
        fixture.setParameter (KNEE_ID, 0.0f);
        fixture.setParameter (INPUT_ID, 0.0f);
        fixture.setParameter (OUTPUT_ID, 0.0f);
        fixture.setParameter (MASTER_ID, 0.0f);
        fixture.setParameter (DRYWET_ID, 100.0f);
        fixture.setParameter (CH_BALLANCE_ID, 0.0f);
        fixture.setParameter (FILTER_ON_OFF_ID, 0.0f);
        fixture.setParameter (CHAN_TYPE_ID, mode == 9 || mode == 10 || mode == 11 ? 1.0f : 0.0f);
        fixture.setParameter (FEEDBACK_ID, mode == 7 || mode == 10 ? 1.0f : 0.0f);
        fixture.setParameter (CH_LINK_ID, linked ? 1.0f : 0.0f);
        fixture.setProperty (AUDITION_ID, mode == 8 || mode == 11);
        fixture.setProperty (AHE_ON_OFF_ID, true);
        fixture.setProperty (AHE_ID, 5.0);
    }

    /** Runs `input` (two channels) through the processor in blocks and returns the output. */
    juce::AudioBuffer<float> runThrough (ProcessorFixture& fixture, const juce::AudioBuffer<float>& input)
    {
        const int blockSize = fixture.setup.blockSize;
        juce::AudioBuffer<float> output (2, input.getNumSamples());
        auto block = fixture.makeBuffer (blockSize);

        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, input.getNumSamples() - start);
            block.setSize (block.getNumChannels(), n, false, false, true);
            block.clear();

            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, input, c, start, n);

            fixture.process (block);

            for (int c = 0; c < 2; ++c)
                output.copyFrom (c, start, block, c, 0, n);
        }

        return output;
    }

    juce::AudioBuffer<float> silence (int samples)
    {
        juce::AudioBuffer<float> b (2, samples);
        b.clear();
        return b;
    }

    juce::AudioBuffer<float> noise (int samples, unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> value (-0.25f, 0.25f);
        juce::AudioBuffer<float> b (2, samples);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < samples; ++i)
                b.setSample (c, i, value (random));

        return b;
    }

    /** The samples of `output` where it differs from `input` delayed by `delay` (silence before). */
    int samplesOffTheDelayedInput (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int delay, int from = 0)
    {
        int off = 0;

        for (int c = 0; c < 2; ++c)
            for (int i = from; i < output.getNumSamples(); ++i)
                if (output.getSample (c, i) != (i >= delay ? input.getSample (c, i - delay) : 0.0f))
                    ++off;

        return off;
    }
} // namespace

TEST (LookAheadProcessor, ReportsTheLineLengthAsLatencyOnOffInAuditionAndWithoutAKey)
{
    struct Case
    {
        double rate;
        int length;
    };

    for (const auto& c : { Case { 44100.0, 8820 }, Case { 48000.0, 9600 }, Case { 96000.0, 19200 } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz");
        ProcessorFixture fixture ({ 2, ProcessorFixture::SideChain::disabled, c.rate, 512 });
        auto& processor = *fixture.processor;

        EXPECT_EQ (processor.getLatencySamples(), 0);
        fixture.setProperty (AHE_ON_OFF_ID, true);
        EXPECT_EQ (fixture.engine().delayLength.load(), c.length);
        EXPECT_EQ (processor.getLatencySamples(), c.length);

        fixture.setParameter (ON_OFF_ID, 0.0f);
        EXPECT_EQ (processor.getLatencySamples(), c.length);
        fixture.setParameter (ON_OFF_ID, 1.0f);
        fixture.setProperty (AUDITION_ID, true);
        EXPECT_EQ (processor.getLatencySamples(), c.length);
        fixture.setProperty (AUDITION_ID, false);
        fixture.setProperty (SIDECHAIN_SET_ID, true); // the side-chain bus is disabled: no key
        EXPECT_EQ (processor.getLatencySamples(), c.length);

        // A prepare reports it again for its own rate.
        processor.prepareToPlay (c.rate * 2.0, 512);
        EXPECT_EQ (processor.getLatencySamples(), 2 * c.length);

        fixture.setProperty (AHE_ON_OFF_ID, false);
        EXPECT_EQ (processor.getLatencySamples(), 0);
    }
}

TEST (LookAheadProcessor, AnImpulseComesOutExactlyTheLatencyLateInEveryLookAheadMode)
{
    enum class State
    {
        on,
        off,
        emptyKey
    };

    for (int mode = 6; mode < 12; ++mode)
        for (bool linked : { false, true })
            for (auto state : { State::on, State::off, State::emptyKey })
            {
                SCOPED_TRACE (testing::Message() << "mode " << mode << ", linked " << linked << ", state " << (int) state);
                ProcessorFixture fixture;
                setTransparentLookAheadMode (fixture, mode, linked);

                if (state == State::off)
                    fixture.setParameter (ON_OFF_ID, 0.0f);
                else if (state == State::emptyKey)
                    fixture.setProperty (SIDECHAIN_SET_ID, true);

                runThrough (fixture, silence (4 * 512));

                const int latency = fixture.processor->getLatencySamples();
                ASSERT_EQ (latency, 9600);

                auto input = silence (latency + 2000);
                input.setSample (0, 100, 0.5f);
                const auto output = runThrough (fixture, input);

                EXPECT_EQ (samplesOffTheDelayedInput (input, output, latency), 0);
                EXPECT_EQ (output.getSample (0, 100 + latency), 0.5f);
            }
}

TEST (LookAheadProcessor, LeavingLookAheadAuditionPlaysOnlyTheAudioOfTheLastLatency)
{
    ProcessorFixture fixture;
    setTransparentLookAheadMode (fixture, 6, false);
    runThrough (fixture, silence (4 * 512));
    const int latency = fixture.processor->getLatencySamples();

    // Blocks before, during and after a second of audition: the audio line runs throughout.
    const auto before = noise (48 * 512, 1);
    const auto during = noise (96 * 512, 2);
    const auto after = noise (48 * 512, 3);
    runThrough (fixture, before);
    fixture.setProperty (AUDITION_ID, true);
    runThrough (fixture, during);
    fixture.setProperty (AUDITION_ID, false);
    const auto output = runThrough (fixture, after);

    juce::AudioBuffer<float> input (2, during.getNumSamples() + after.getNumSamples());

    for (int c = 0; c < 2; ++c)
    {
        input.copyFrom (c, 0, during, c, 0, during.getNumSamples());
        input.copyFrom (c, during.getNumSamples(), after, c, 0, after.getNumSamples());
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (c, i), input.getSample (c, during.getNumSamples() + i - latency)) << c << ", " << i;
}

TEST (LookAheadProcessor, AfterAuditionNoGainComputedBeforeItActsOnNewAudio)
{
    // Loud audio fills the ring with gain reduction; after a quiet second of audition, quiet
    // audio passes at unity from the first sample on.
    ProcessorFixture fixture;
    setTransparentLookAheadMode (fixture, 6, false);
    fixture.setParameter (THRESHOLD_ID, -40.0f);
    fixture.setParameter (RATIO_ID, 8.0f);
    fixture.setParameter (ATTACK_ID, 0.0f);
    fixture.setParameter (RELEASE_ID, 0.0f);
    fixture.setProperty (AHE_ID, 100.0);
    runThrough (fixture, silence (8 * 512));
    const int latency = fixture.processor->getLatencySamples();

    juce::AudioBuffer<float> loud (2, 48 * 512), quiet (2, 96 * 512);

    for (auto* b : { &loud, &quiet })
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < b->getNumSamples(); ++i)
                b->setSample (c, i, b == &loud ? 0.5f : 0.001f);

    runThrough (fixture, loud);
    fixture.setProperty (AUDITION_ID, true);
    runThrough (fixture, quiet);
    fixture.setProperty (AUDITION_ID, false);
    const auto output = runThrough (fixture, quiet);

    // The audio of the last latency before leaving audition was quiet, like all after it.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < output.getNumSamples() - latency; ++i)
            ASSERT_EQ (output.getSample (c, i), 0.001f) << c << ", " << i;
}

TEST (LookAheadProcessor, EnteringLookAheadFromAPlainModeReplaysNoOldAudio)
{
    ProcessorFixture fixture;
    setTransparentLookAheadMode (fixture, 6, false);
    runThrough (fixture, silence (4 * 512));
    const int latency = fixture.processor->getLatencySamples();

    runThrough (fixture, noise (48 * 512, 4));
    fixture.setProperty (AHE_ON_OFF_ID, false);
    runThrough (fixture, noise (48 * 512, 5));
    fixture.setProperty (AHE_ON_OFF_ID, true);

    // Back in look-ahead, the line starts silent: first the latency of silence, then the audio.
    const auto input = noise (48 * 512, 6);
    const auto output = runThrough (fixture, input);
    EXPECT_EQ (samplesOffTheDelayedInput (input, output, latency), 0);
}

TEST (LookAheadProcessor, ADetectedStepIsInPlaceWhenItsAudioLeavesTheDelay)
{
    // A constant level that jumps 30 dB: with attack 0 the gain is computed in full at detection,
    // and the look-ahead ramps it in before the loud audio arrives.
    ProcessorFixture fixture;
    setTransparentLookAheadMode (fixture, 6, false);
    fixture.setParameter (THRESHOLD_ID, -40.0f);
    fixture.setParameter (RATIO_ID, 5.0f);
    fixture.setParameter (ATTACK_ID, 0.0f);
    fixture.setParameter (RELEASE_ID, 0.0f);
    runThrough (fixture, silence (8 * 512));

    const int latency = fixture.processor->getLatencySamples();
    const int lookAhead = 240, stepAt = 1000;
    juce::AudioBuffer<float> input (2, stepAt + latency + 1000);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (c, i, i < stepAt ? 0.001f : 0.03f);

    const auto output = runThrough (fixture, input);
    const auto gainAt = [&] (int i)
    { return output.getSample (0, i) / input.getSample (0, i - latency); };

    const int arrival = stepAt + latency;
    const float reduced = gainAt (arrival);
    EXPECT_LT (reduced, 0.5f);

    // Quiet audio before the ramp passes untouched; the ramp falls over the look-ahead to the gain
    // the loud audio gets, and never below it.
    EXPECT_FLOAT_EQ (gainAt (arrival - lookAhead - 1), 1.0f);

    for (int i = arrival - lookAhead; i < arrival; ++i)
    {
        ASSERT_LE (gainAt (i), gainAt (i - 1) * 1.000001f) << i;
        ASSERT_GE (gainAt (i), reduced * 0.999999f) << i;
    }

    EXPECT_NEAR (gainAt (arrival - lookAhead / 2), (1.0f + reduced) / 2.0f, 0.01f);
    EXPECT_FLOAT_EQ (gainAt (arrival + 500), reduced);
}

TEST (LookAheadProcessor, OnASteadyLevelEachModeGivesItsPlainModesOutputDelayed)
{
    // Once the gain has settled, the look-ahead only delays: the output is the plain mode's,
    // bit for bit, the latency later. Different levels left and right give the side component
    // something to do. Feedback on a steady level settles into a two-sample cycle of nearly
    // equal gains, which the ring flattens to its lower gain (every fall is ramped in ahead),
    // and its look-ahead form leaves the makeup out of the detector: at 0 dB of makeup it comes
    // within the cycle's width of the plain mode.
    struct Case
    {
        int lookAheadMode, plainMode;
        float makeupDb, tolerance;
    };

    const Case cases[] = { { 6, 0, 3.0f, 0.0f }, { 9, 3, 3.0f, 0.0f }, { 7, 1, 0.0f, 5.0e-4f }, { 10, 4, 0.0f, 5.0e-4f } };

    for (const auto& c : cases)
        for (bool linked : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "mode " << c.lookAheadMode << ", linked " << linked);
            ProcessorFixture lookAhead, plain;

            for (auto* f : { &lookAhead, &plain })
            {
                setTransparentLookAheadMode (*f, c.lookAheadMode, linked);
                f->setParameter (THRESHOLD_ID, -20.0f);
                f->setParameter (RATIO_ID, 4.0f);
                f->setParameter (ATTACK_ID, 0.0f);
                f->setParameter (RELEASE_ID, 0.0f);
                f->setParameter (OUTPUT_ID, c.makeupDb);
                f->setParameter (DRYWET_ID, 80.0f);
            }

            plain.setProperty (AHE_ON_OFF_ID, false);
            ASSERT_EQ (plain.engine().processingMode.load(), c.plainMode);
            ASSERT_EQ (lookAhead.engine().processingMode.load(), c.lookAheadMode);

            const int latency = lookAhead.processor->getLatencySamples();
            juce::AudioBuffer<float> input (2, 2 * latency + 4096);

            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                input.setSample (0, i, 0.5f);
                input.setSample (1, i, 0.2f);
            }

            const auto delayed = runThrough (lookAhead, input);
            const auto direct = runThrough (plain, input);
            float largestDifference = 0.0f;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = latency + 2048; i < input.getNumSamples(); ++i)
                    largestDifference = std::max (largestDifference, std::abs (delayed.getSample (ch, i) - direct.getSample (ch, i - latency)));

            EXPECT_LE (largestDifference, c.tolerance);
            EXPECT_LT (std::abs (direct.getSample (0, input.getNumSamples() - 1)), 0.45f);
        }
}

TEST (LookAheadProcessor, SwitchedOffInALookAheadModeTheMetersShowNoLevelAndUnityGain)
{
    ProcessorFixture fixture;
    setTransparentLookAheadMode (fixture, 6, false);
    fixture.setParameter (ON_OFF_ID, 0.0f);
    runThrough (fixture, noise (8 * 512, 9));

    auto& feed = fixture.engine().meterFeed;
    feed.levelMetersEnabled.store (true);
    feed.resetMeterReaders();
    runThrough (fixture, noise (8 * 512, 10));

    for (int c = 0; c < 2; ++c)
    {
        ASSERT_GT (feed.getMeterFifo (c).getPendingFrames(), 0);

        while (feed.getMeterFifo (c).getPendingFrames() > 0)
        {
            const auto frame = feed.getMeterFifo (c).takeFrame();
            EXPECT_EQ (frame.input, 0.0f);
            EXPECT_EQ (frame.output, 0.0f);
            EXPECT_EQ (frame.gain, 1.0f);
        }
    }
}
