#include "MeterFeed.h"

#include <algorithm>
#include <cmath>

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
