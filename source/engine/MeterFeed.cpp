#include "MeterFeed.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
# include <emmintrin.h>
#endif

namespace
{
    /** foldMeterPoint of `count` points in turn. The fold keeps largest and smallest values, which
    no order of the steps changes: the points are folded in interleaved runs (short chains of max
    steps, four points in three registers with the gains negated, so that the smallest gain is the
    largest negated one) and the runs' results are folded together. A NaN never enters a run, so
    folding the runs loses nothing. */
    void foldMeterRun (MeterPoint& into, const MeterPoint* points, int count) noexcept
    {
        int i = 0;

#if defined(__SSE2__)
        static_assert (sizeof (MeterPoint) == 3 * sizeof (float), "points are read as packed floats");

        if (count >= 8)
        {
            // Four points fill three registers: (in, out, gain, in) (out, gain, in, out) (gain, in, out, gain).
            const __m128 negate[3] = { _mm_setr_ps (0.0f, 0.0f, -0.0f, 0.0f),
                                       _mm_setr_ps (0.0f, -0.0f, 0.0f, 0.0f),
                                       _mm_setr_ps (-0.0f, 0.0f, 0.0f, -0.0f) };
            const MeterPoint start[4] = { into, into, into, into };
            const float* const startFloats = &start[0].input;

            __m128 runs[2][3];

            for (int r = 0; r < 3; ++r)
                runs[0][r] = runs[1][r] = _mm_xor_ps (_mm_loadu_ps (startFloats + 4 * r), negate[r]);

            const float* const floats = &points[0].input;

            // _mm_max_ps (p, run) is p > run ? p : run, lane by lane: foldMeterPoint's selection.
            for (; i + 8 <= count; i += 8)
                for (int half = 0; half < 2; ++half)
                    for (int r = 0; r < 3; ++r)
                    {
                        const __m128 p = _mm_xor_ps (_mm_loadu_ps (floats + 3 * (i + 4 * half) + 4 * r), negate[r]);
                        runs[half][r] = _mm_max_ps (p, runs[half][r]);
                    }

            MeterPoint lanes[4];
            float* const laneFloats = &lanes[0].input;

            for (int r = 0; r < 3; ++r)
                _mm_storeu_ps (laneFloats + 4 * r, _mm_xor_ps (_mm_max_ps (runs[1][r], runs[0][r]), negate[r]));

            for (const auto& lane : lanes)
                foldMeterPoint (into, lane);
        }
#endif

        for (; i < count; ++i)
            foldMeterPoint (into, points[i]);
    }
} // namespace

int meterFrameLength (double sampleRate) noexcept
{
    // nearbyint rounds ties to even in the default rounding mode.
    const double samples = std::nearbyint (sampleRate * MeterFramePacer::frameMs / 1000.0);
    return samples >= 1.0 && samples < 1.0e9 ? (int) samples : 1;
}

//==============================================================================
MeterFrameFifo::MeterFrameFifo (int k)
    : capacity (std::max (k, 2)),
      slots (new Slot[(size_t) capacity])
{
}

void MeterFrameFifo::push (const MeterPoint* points, int count, int frameLength) noexcept
{
    push (points, points, count, frameLength);
}

void MeterFrameFifo::push (const MeterPoint* first, const MeterPoint* second, int count, int frameLength) noexcept
{
    while (count > 0)
    {
        // The sample that takes the counter above frameLength closes the frame (after a change of
        // the length, the next sample does).
        const int run = std::min (count, std::max (1, frameLength - frameCounter + 1));

        // A frame keeps largest and smallest values: the channels' runs fold one after the other.
        foldMeterRun (filling, first, run);

        if (second != first)
            foldMeterRun (filling, second, run);

        frameCounter += run;
        first += run;
        second += run;
        count -= run;

        if (frameCounter > frameLength)
            closeFrame();
    }
}

void MeterFrameFifo::closeFrame() noexcept
{
    frameCounter = 1;

    const auto frame = produced.load (std::memory_order_relaxed);
    auto& slot = slots[(size_t) (frame % (std::uint64_t) capacity)];

    // The count published at the last close says that this slot's old frame is being replaced;
    // the fence keeps that count ahead of the slot's new values, so a reader that copies any of
    // them also sees the count and discards its copy.
    std::atomic_thread_fence (std::memory_order_release);

    slot.input.store (filling.input, std::memory_order_relaxed);
    slot.output.store (filling.output, std::memory_order_relaxed);
    slot.gain.store (filling.gain, std::memory_order_relaxed);

    produced.store (frame + 1, std::memory_order_release);

    filling = MeterPoint();
}

bool MeterFrameFifo::readFrame (std::uint64_t frame, MeterPoint& result) const noexcept
{
    const auto& slot = slots[(size_t) (frame % (std::uint64_t) capacity)];

    result.input = slot.input.load (std::memory_order_relaxed);
    result.output = slot.output.load (std::memory_order_relaxed);
    result.gain = slot.gain.load (std::memory_order_relaxed);

    std::atomic_thread_fence (std::memory_order_acquire);

    // The producer starts replacing this frame once it has published frame + capacity - 1.
    return produced.load (std::memory_order_relaxed) - frame < (std::uint64_t) capacity;
}

std::uint64_t MeterFrameFifo::catchUp() noexcept
{
    const auto newest = produced.load (std::memory_order_acquire);
    const auto oldestKept = newest - std::min<std::uint64_t> (newest, (std::uint64_t) capacity - 1);

    if (consumed.load (std::memory_order_relaxed) < oldestKept)
        consumed.store (oldestKept, std::memory_order_relaxed);

    return newest;
}

int MeterFrameFifo::getPendingFrames() const noexcept
{
    const auto newest = produced.load (std::memory_order_acquire);
    const auto taken = consumed.load (std::memory_order_relaxed);
    return (int) std::min<std::uint64_t> (newest - taken, (std::uint64_t) capacity - 1);
}

MeterPoint MeterFrameFifo::takeFrame() noexcept
{
    // A failed copy means the producer lapped the frame; catching up skips it. The producer closes
    // a frame every few milliseconds at most, so a second attempt practically always succeeds.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const auto newest = catchUp();
        const auto frame = consumed.load (std::memory_order_relaxed);

        if (frame == newest)
            break;

        MeterPoint result;
        const bool intact = readFrame (frame, result);
        consumed.store (frame + 1, std::memory_order_relaxed);

        if (intact)
            return result;
    }

    return {};
}

MeterPoint MeterFrameFifo::dropFrames (int count) noexcept
{
    MeterPoint merged;

    for (; count > 0; --count)
    {
        const auto newest = catchUp();
        const auto frame = consumed.load (std::memory_order_relaxed);

        if (frame == newest)
            break;

        MeterPoint value;
        if (readFrame (frame, value))
            foldMeterPoint (merged, value);

        consumed.store (frame + 1, std::memory_order_relaxed);
    }

    return merged;
}

void MeterFrameFifo::dropAllFrames() noexcept
{
    consumed.store (produced.load (std::memory_order_acquire), std::memory_order_relaxed);
}

//==============================================================================
int MeterFramePacer::framesDueAt (double nowMs) noexcept
{
    const double elapsed = nowMs - lastMs;

    if (! (elapsed > minimumGapMs))
        return 0;

    lastMs = nowMs;
    return consumePendingFrames (elapsed / frameMs);
}

int MeterFramePacer::consumePendingFrames (double frames) noexcept
{
    frameFraction += frames;

    const double due = std::nearbyint (frameFraction);

    if (! (due >= 1.0))
        return 0;

    frameFraction -= due;
    return due < 1.0e6 ? (int) due : 1000000;
}

//==============================================================================
MeterFeed::MeterFeed()
    : meters { MeterFrameFifo (meterFrames), MeterFrameFifo (meterFrames) },
      history (historyFrames)
{
}

MeterPoint MeterFeed::takeMeterFrame (int channel, int framesDue) noexcept
{
    auto& fifo = meters[(size_t) channel];
    auto& carry = meterCarry[(size_t) channel];

    MeterPoint result = carry;
    foldMeterPoint (result, fifo.takeFrame());
    carry = framesDue > 1 ? fifo.dropFrames (framesDue - 1) : MeterPoint();

    return result;
}

void MeterFeed::resetMeterReaders() noexcept
{
    for (size_t c = 0; c < meters.size(); ++c)
    {
        meters[c].dropAllFrames();
        meterCarry[c] = MeterPoint();
    }
}
