#pragma once

#include <cstddef>
#include <vector>

/** One pending ramp segment of a channel's gain ring: from slot `start` to slot `end`, `length`
    slots long, changing by `slope` per slot; `remaining` counts down once the audio reaches it. */
struct LookAheadSegment
{
    float slope = 0.0f;
    int start = 0;
    int end = 0;
    int length = 0;
    int remaining = 0;
};

/** The look-ahead storage of one channel: the audio and key delay lines, the gain ring that
    carries each computed gain until its audio leaves the delay, and the queue of ramp segments
    along which the ring is lowered ahead of a falling gain, so that the gain is in place when
    the loud sample arrives.

    All three are indexed alike: the slot `writeIndex` is read first and then written, so what
    leaves a line is what was written size() samples ago; `lookAheadIndex` runs `lookAheadOffset`
    slots ahead of it.

    Threads: prepare sizes everything (host's preparing thread, no block running); everything
    else runs on the audio thread and allocates nothing. */
class LookAheadChannel
{
public:
    /** Sizes both lines, the ring and the queue to `length` slots and clears them. Allocates. */
    void prepare (int length);

    /** Silence in both lines, a free ring (1.0), no pending segment, indices and offset 0, due
        gain 1. */
    void clear() noexcept;

    /** The number of slots (0 before prepare). */
    int size() const noexcept { return length; }

    /** Once per sample, after the channel's gain for the look-ahead slot is known: writes it
        there, lowers the ring ahead of it when the gain fell, leaves the gain of the slot
        leaving now in `dueGain` and frees that slot. The offset then takes `lookAheadSamples`
        (kept within 0 to size() - 1). */
    void rampGain (float gain, int lookAheadSamples) noexcept;

    /** Moves both indices on by one sample. */
    void advance() noexcept
    {
        writeIndex = writeIndex + 1 == length ? 0 : writeIndex + 1;
        lookAheadIndex = wrap (lookAheadOffset + writeIndex);
    }

    /** The pending segment h, 0 being the front (h below segmentCount). */
    LookAheadSegment segment (int h) const noexcept;

    std::vector<float> audioDelay;
    std::vector<float> keyDelay;
    std::vector<float> gainRing;
    int writeIndex = 0;
    int lookAheadIndex = 0;
    int lookAheadOffset = 0;
    float dueGain = 1.0f;
    int segmentCount = 0;

private:
    /** The pending segments as parallel circular queues of size() entries from `front`.
        `startGain` keeps the ring's value at the start slot, which stays put while the segment
        before it is pending: the slope search then reads contiguous memory only. */
    struct SegmentQueues
    {
        std::vector<float> slope;
        std::vector<int> start;
        std::vector<int> end;
        std::vector<int> length;
        std::vector<int> remaining;
        std::vector<float> startGain;
        int front = 0;
    };

    int wrap (int slot) const noexcept { return slot >= length ? slot - length : slot; }
    int queueSlot (int h) const noexcept { return wrap (segmentQueues.front + h); }

    /** Slots from `from` forward to `to`; a whole lap when they coincide. */
    int distance (int from, int to) const noexcept { return to > from ? to - from : length - from + to; }

    void dropSegmentsBehindLookAhead() noexcept;
    int findFirstSteeperSegment (float gain) const noexcept;
    void storeSegment (int h, float slope, int start, int span) noexcept;
    void lower (int start, float slope, int span) noexcept;

    SegmentQueues segmentQueues;
    int length = 0;
};
