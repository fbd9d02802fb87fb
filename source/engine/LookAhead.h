#pragma once

#include <algorithm>
#include <array>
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

    /** True when samples passed through the lines without a rampGain since the last one (the
        switched-off, bypassed, audition and empty-key paths): the gains of the audio now in the
        lines were never computed. */
    bool passedWithoutRamps() const noexcept { return length > 0 && readPosition != rampedPosition + 1; }

    /** Starts the ramps afresh at the read slot, for audio whose gains were never computed: a
        free ring, no pending segment and the look-ahead offset 0; seedGain then takes the gains
        of the slots ahead one more per sample, until the offset is back at the look-ahead. */
    void restartAtReadSlot() noexcept;

    /** True while the offset, restarted at the read slot, is still short of `lookAheadSamples`:
        each sample then takes a seedGain before its rampGain. */
    bool catchingUp (int lookAheadSamples) const noexcept
    {
        return catchUp && lookAheadOffset < std::clamp (lookAheadSamples, 0, length - 1);
    }

    /** Within a sample, before its rampGain: the gain of the look-ahead slot, which is stored
        there (the ring lowered ahead of it when it fell, as rampGain does); the look-ahead slot
        and offset then move on by one. The due gain, the read slot and the segments' counts are
        left to the rampGain. */
    void seedGain (float gain) noexcept;

    /** rampGain, then advance, for `count` samples: `gains` are the gains of the samples'
        look-ahead slots, `dueGains` receives each sample's dueGain. */
    void rampGains (const float* gains, float* dueGains, int count, int lookAheadSamples) noexcept;

    /** Moves both indices on by one sample. Samples that pass through the lines without a
        rampGain (the switched-off, audition and empty-key paths) leave the ring and the queue
        as they were; the next rampGain then starts from a free ring, since their gains belong
        to audio that has left or moved on meanwhile. */
    void advance() noexcept
    {
        ++readPosition;
        writeIndex = writeIndex + 1 == length ? 0 : writeIndex + 1;
        lookAheadIndex = wrap (lookAheadOffset + writeIndex);
    }

    /** The pending segment h, 0 being the front (h below segmentCount). */
    LookAheadSegment segment (int h) const noexcept;

    /** The gain of a ring slot: `gainRing` with the last ramp line applied (see `pendingLine`). */
    float gainAt (int slot) const noexcept;

    /** What a rampGains or rampGain that `leader` has just taken leaves here, for a channel of the
        same size whose ring and queue were the leader's and took the same gains: the indices,
        positions and offsets, the due gain, the pending line and the queue's front and count.
        The slots of the ring and the queue are left as they were; copyRingFrom takes them. */
    void followRing (const LookAheadChannel& leader) noexcept;

    /** followRing, and the slots of the leader's ring, queue and bounds: this channel's ring
        becomes the leader's; its delay lines stay its own. Same size; no allocation. */
    void copyRingFrom (const LookAheadChannel& leader) noexcept;

    std::vector<float> audioDelay;
    std::vector<float> keyDelay;
    /** The ring's slots, except that the last ramp line is only applied where a later line may
        not lie below it, or when it gives way; read slots through gainAt. */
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

    /** A ramp line not yet written into the ring: slot start + o takes the smaller of its value
        and o * slope + startGain for o from `first` to `last`. Lowering the ring along a segment
        is the same operation on every slot it spans, and the next falling gain usually draws a
        line that lies below this one on most of them: those slots are then never written. */
    struct PendingLine
    {
        int start = 0;
        float slope = 0.0f;
        float startGain = 1.0f;
        int first = 1;
        int last = 0;

        bool isEmpty() const noexcept { return last < first; }
    };

    /** An upper bound, for a run of queue entries, of the gain below which the new gain must lie
        for any of their slopes to count as steeper: every entry's bound is linear in how far the
        look-ahead slot has moved since `reference`, so their largest is convex in it and lies
        under the chord from `atReference` to `atHorizon` (`horizon` slots on). A new gain above
        the chord passes the whole run without a division. */
    struct SlopeBound
    {
        long long reference = 0;
        double atReference = 0.0;
        double atHorizon = 0.0;
        bool usable = false;
    };

    /** The bounds of consecutive runs of `entries` queue slots. */
    struct SlopeBoundLevel
    {
        int entries;
        std::vector<SlopeBound> bounds;
    };

    static constexpr int shortRun = 64;
    static constexpr int longRun = 16 * shortRun;

    int wrap (int slot) const noexcept { return slot >= length ? slot - length : slot; }
    int queueSlot (int h) const noexcept { return wrap (segmentQueues.front + h); }

    /** Slots from `from` forward to `to`; a whole lap when they coincide. */
    int distance (int from, int to) const noexcept { return to > from ? to - from : length - from + to; }

    void freeRing() noexcept;
    void dropSegmentsBehindLookAhead() noexcept;
    /** The first pending segment (from `from` on, at least 1) that is steeper than the line from
        its start to the new gain (segmentCount when none), and that line's slope when there is one. */
    int findFirstSteeperSegment (float gain, float& lineSlopeFound, int from) noexcept;
    /** The same from the front on, whose line starts at the read slot with the gain `frontGain`;
        at least one segment pending. */
    int findSteeperFromFront (float gain, float frontGain, float& lineSlopeFound) noexcept;
    void storeSegment (int h, float slope, int start, int span, float startGain) noexcept;
    bool passesRun (SlopeBoundLevel& level, int first, float gain, long long lookAheadPosition) noexcept;
    void boundEntry (SlopeBound& bound, bool fresh, float slope, int span, float startGain) noexcept;

    /** rampGain's step, inlined into rampGains. */
    void rampOne (float gain, int lookAheadSamples) noexcept;

    /** Samples taken together by rampGains while the look-ahead holds (see takeStretch). */
    static constexpr int stretchLength = 64;

    /** rampGains' steady step for `count` samples (at most stretchLength, the look-ahead and the
        ring's part behind it): the gains stored at once, then each falling gain's lowering, then
        the due gains read and freed at once. False, with nothing done, when the pending line lies
        in the way. */
    bool takeStretch (const float* gains, float* dueGains, int count, float previous) noexcept;

    /** The segment search, the new segment and the lowering for a gain that fell below the one
        before it, at the current indices. */
    void lowerAheadOfFall (float gain) noexcept;

    /** The front's count taken down by `samples` samples, fronts that are spent leaving. */
    void countDownSegments (int samples) noexcept;

    /** Stores `gain` in a slot; the pending line no longer touches it. */
    void assignSlot (int slot, float gain) noexcept;

    /** Lowers the ring along the line from `start` (whose gain is startGain) with `slope` over
        the span - 1 slots after it. */
    void lower (int start, float slope, float startGain, int span) noexcept;

    /** Writes the pending line into the ring for o from `first` to `last`. */
    void applyPendingLine (int first, int last) noexcept;

    SegmentQueues segmentQueues;
    /** Long runs, and within them the short runs that are searched entry by entry when they fail. */
    SlopeBoundLevel longBounds { longRun, {} };
    SlopeBoundLevel shortBounds { shortRun, {} };
    long long boundHorizon = 1;
    PendingLine pendingLine;

    /** Samples read since the last clear: the read slot's absolute position. */
    long long readPosition = 0;
    /** readPosition at the last rampGain (-1 when none since the last clear). */
    long long rampedPosition = -1;
    /** The look-ahead offset in use at the last rampGain. */
    int rampedOffset = -1;
    /** Set by restartAtReadSlot until the offset is back at the look-ahead. */
    bool catchUp = false;
    int length = 0;
};
