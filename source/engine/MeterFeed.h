#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

/** Input level, output level and applied gain of one channel and sample, all linear. The input
    is the detector level while the input meter shows the key; the gain is wet x gain + dry, so 1
    means no reduction. */
struct MeterPoint
{
    float input = 0.0f;
    float output = 0.0f;
    float gain = 1.0f;
};

/** Folds a point into a running frame value: the larger input, the larger output, the smaller
    gain. A NaN value of the point leaves the stored one as it was. */
inline void foldMeterPoint (MeterPoint& into, const MeterPoint& point) noexcept
{
    // Written so that a NaN comparison is false and keeps the stored value, and as selections
    // (single max and min instructions), since which channel is louder changes at random.
    into.input = point.input > into.input ? point.input : into.input;
    into.output = point.output > into.output ? point.output : into.output;
    into.gain = point.gain < into.gain ? point.gain : into.gain;
}

/** Samples per display frame of 16.666... ms: round (sample rate x 16.666666666666668 / 1000),
    ties to even, at least 1. 800 at 48 kHz, 735 at 44.1 kHz, 1600 at 96 kHz. */
int meterFrameLength (double sampleRate) noexcept;

//==============================================================================
/** A lane group of display frames (input, output and gain lanes of `capacity` frames) between
    exactly one producer thread (the audio thread) and one reader at a time (the message thread).

    The producer folds points into the frame it is filling, closes it every `frameLength` points
    and publishes it under its own monotonic frame count; the reader keeps its own count. No slot
    is ever written by the reader, and a frame the producer overwrites while the reader copies it
    is detected and skipped, so neither side waits for the other.

    Contract seen by the reader: at most capacity - 1 closed frames are pending; when the reader
    is behind, the oldest ones are dropped; an empty FIFO reads as the reset values (0, 0, 1).
    Sized at construction; nothing allocates afterwards. */
class MeterFrameFifo
{
public:
    /** capacity: frames per lane (K), at least 2. */
    explicit MeterFrameFifo (int capacity);

    int getCapacity() const noexcept { return capacity; }

    //==============================================================================
    // Producer side (audio thread only)

    /** Folds a point into the frame being filled; closes the frame after `frameLength` points. */
    void push (const MeterPoint& point, int frameLength) noexcept
    {
        foldMeterPoint (filling, point);

        if (++frameCounter > frameLength)
            closeFrame();
    }

    /** push for `count` points in order: the points of each frame are folded as one run. Out of
        line, as it runs once per run of points and keeps its callers' per-sample code small. */
    void push (const MeterPoint* points, int count, int frameLength) noexcept;

    /** push for `count` samples of two channels at once, as if each sample's two points were
        first folded into one (the level history's point): the same frames, without the per-sample
        fold. `second` may be `first` (one channel). */
    void push (const MeterPoint* first, const MeterPoint* second, int count, int frameLength) noexcept;

    //==============================================================================
    // Reader side (one thread at a time, normally the message thread)

    /** Closed frames not yet taken, 0 to capacity - 1. */
    int getPendingFrames() const noexcept;

    /** Takes the oldest pending frame, or the reset values when none is pending. */
    MeterPoint takeFrame() noexcept;

    /** Drops up to `count` pending frames, oldest first, and returns them folded into one value
        (the reset values when none was pending). */
    MeterPoint dropFrames (int count) noexcept;

    /** Drops every pending frame (the reader's reset when its component becomes visible). */
    void dropAllFrames() noexcept;

private:
    struct Slot
    {
        std::atomic<float> input { 0.0f }, output { 0.0f }, gain { 1.0f };
    };

    void closeFrame() noexcept;

    /** Reads frame number `frame` into `result`; false when the producer has overwritten it. */
    bool readFrame (std::uint64_t frame, MeterPoint& result) const noexcept;

    /** The reader's count moved up to the oldest frame still pending; returns the producer's count. */
    std::uint64_t catchUp() noexcept;

    const int capacity;
    std::unique_ptr<Slot[]> slots;

    /** Frames closed so far (written by the producer only). */
    std::atomic<std::uint64_t> produced { 0 };
    /** Frames taken or dropped by the reader (written by the reader only). */
    std::atomic<std::uint64_t> consumed { 0 };

    // Producer state
    MeterPoint filling;
    int frameCounter = 1;
};

//==============================================================================
/** Paces a display reader: on a vertical blank that comes more than 15 ms after the last
    consumption, the elapsed time divided by 16.666666666666668 ms is added to a fraction
    accumulator and its rounded value is the number of frames due; the remainder is carried.
    Time is passed in, so the pacing runs without a display. Reader thread only. */
class MeterFramePacer
{
public:
    static constexpr double frameMs = 16.666666666666668;
    static constexpr double minimumGapMs = 15.0;

    /** Starts pacing at `nowMs` with nothing carried (construction or becoming visible). */
    void restart (double nowMs) noexcept
    {
        lastMs = nowMs;
        frameFraction = 0.0;
    }

    /** A vertical blank at `nowMs`: the frames due now, 0 when within 15 ms of the last
        consumption or when less than half a frame has accumulated. */
    int framesDueAt (double nowMs) noexcept;

    /** Adds `frames` to the accumulator; returns round (sum) with ties to even and carries the
        rest, or returns 0 and keeps the sum when that is below 1. */
    int consumePendingFrames (double frames) noexcept;

    double getCarriedFraction() const noexcept { return frameFraction; }
    double getLastConsumption() const noexcept { return lastMs; }

private:
    double lastMs = 0.0;
    double frameFraction = 0.0;
};

//==============================================================================
/** The frame FIFOs between the engine and the editor's meters, owned by the processor (through
    its engine) so that they outlive every component that reads them: one group per meter
    channel (4 frames each) and one for the level history (128 frames).

    The audio thread pushes only while the enable flags are set; the editor's components set and
    clear the flags and read the FIFOs on the message thread, and never pass pointers of their
    own to the audio thread. */
class MeterFeed
{
public:
    static constexpr int meterChannels = 2;
    static constexpr int meterFrames = 4;
    static constexpr int historyFrames = 128;

    MeterFeed();

    /** Set by the level meters while they exist; the engine feeds them only while set. Any thread. */
    std::atomic<bool> levelMetersEnabled { false };
    /** Set by the level history while it is visible; fed only while both flags are set. Any thread. */
    std::atomic<bool> levelHistoryEnabled { false };

    //==============================================================================
    // Producer side (audio thread)

    /** Folds a channel's point into its meter frame. sampleRate gives the frame length. */
    void pushMeterPoint (int channel, const MeterPoint& point, double sampleRate) noexcept
    {
        meters[(size_t) channel].push (point, frameLengthFor (sampleRate));
    }

    /** Folds one sample's point (already folded over the channels) into the history frame. */
    void pushHistoryPoint (const MeterPoint& point, double sampleRate) noexcept
    {
        history.push (point, frameLengthFor (sampleRate));
    }

    /** The frame length at `sampleRate`, kept from the last rate seen: a block's routine asks once
        and pushes with it (see MeterFrameFifo::push). */
    int frameLengthFor (double sampleRate) noexcept
    {
        if (sampleRate != frameRate)
        {
            frameRate = sampleRate;
            frameLength = meterFrameLength (sampleRate);
        }

        return frameLength;
    }

    //==============================================================================
    // Reader side (message thread)

    MeterFrameFifo& getMeterFifo (int channel) noexcept { return meters[(size_t) channel]; }
    MeterFrameFifo& getHistoryFifo() noexcept { return history; }

    /** The level meters' take for one channel when `framesDue` (at least 1) frames are due: the
        oldest pending frame; the surplus of the count is dropped from the queue and merged into the
        channel's next take, so the meters catch up without missing a peak. Reset values when
        nothing is pending. */
    MeterPoint takeMeterFrame (int channel, int framesDue) noexcept;

    /** The level history's take of one frame: the oldest pending frame or the reset values. */
    MeterPoint takeHistoryFrame() noexcept { return history.takeFrame(); }

    /** The meters' reset on becoming visible: nothing pending, nothing carried. */
    void resetMeterReaders() noexcept;

    /** The history's reset on becoming visible: nothing pending. */
    void resetHistoryReader() noexcept { history.dropAllFrames(); }

private:
    std::array<MeterFrameFifo, meterChannels> meters;
    MeterFrameFifo history;

    // Producer: the frame length of the last rate seen.
    double frameRate = -1.0;
    int frameLength = 1;

    // Reader: frames merged into each channel's next take.
    std::array<MeterPoint, meterChannels> meterCarry;
};
