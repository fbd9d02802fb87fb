#include "engine/LookAhead.h"

#include "engine/GainKernels.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
# include <emmintrin.h>
#endif

#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
# include <immintrin.h>
# define QORWREN_LOWER_AVX2 1
#endif

// The ring is lowered and the segments are searched with the very operations of a plain slot-by-slot
// loop (IEEE single-precision products, sums, quotients and comparisons), four slots at a time where
// SSE2 is available and a ring is lowered eight at a time where the processor has AVX2 (without
// FMA: products and sums keep their own roundings); the results are bit for bit those of the plain
// loop.

namespace
{
    /** Bit k set where the gain of sample k is below the one before it (`previous` before the
        first), for count samples up to 64. */
    std::uint64_t fallingGains (const float* gains, int count, float previous) noexcept
    {
        std::uint64_t falls = previous > gains[0] ? 1u : 0u;
        int k = 1;

#if defined(__SSE2__)
        for (; k + 4 <= count; k += 4)
        {
            const int fell = _mm_movemask_ps (_mm_cmpgt_ps (_mm_loadu_ps (gains + k - 1), _mm_loadu_ps (gains + k)));
            falls |= (std::uint64_t) fell << k;
        }
#endif

        for (; k < count; ++k)
            falls |= (std::uint64_t) (gains[k - 1] > gains[k]) << k;

        return falls;
    }

    /** to[k] = from[k] for count values (a short run: no library call). */
    void copyRun (const float* from, float* to, int count) noexcept
    {
        int k = 0;

#if defined(__SSE2__)
        for (; k + 4 <= count; k += 4)
            _mm_storeu_ps (to + k, _mm_loadu_ps (from + k));
#endif

        for (; k < count; ++k)
            to[k] = from[k];
    }

    /** taken[k] = slots[k], then slots[k] = 1, for count slots. */
    void takeAndFree (float* slots, float* taken, int count) noexcept
    {
        int k = 0;

#if defined(__SSE2__)
        const __m128 ones = _mm_set1_ps (1.0f);

        for (; k + 4 <= count; k += 4)
        {
            _mm_storeu_ps (taken + k, _mm_loadu_ps (slots + k));
            _mm_storeu_ps (slots + k, ones);
        }
#endif

        for (; k < count; ++k)
        {
            taken[k] = slots[k];
            slots[k] = 1.0f;
        }
    }

#if QORWREN_LOWER_AVX2
    /** lowerRun for at least eight slots, eight at a time. */
    __attribute__ ((target ("avx2"))) void lowerRunAvx2 (float* ring, int count, int firstStep, float slope, float startGain) noexcept
    {
        const __m256 slopes = _mm256_set1_ps (slope);
        const __m256 starts = _mm256_set1_ps (startGain);
        const __m256 eight = _mm256_set1_ps (8.0f);
        const __m256i lanes = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);
        // Whole numbers below 2^24 stay exact when 8 is added as a float.
        __m256 steps = _mm256_cvtepi32_ps (_mm256_add_epi32 (_mm256_set1_epi32 (firstStep), lanes));
        int k = 0;

        for (; k + 8 <= count; k += 8)
        {
            const __m256 line = _mm256_add_ps (_mm256_mul_ps (steps, slopes), starts);
            // minps (a, b) is a < b ? a : b, the same choice as the plain loop, NaN included.
            _mm256_storeu_ps (ring + k, _mm256_min_ps (line, _mm256_loadu_ps (ring + k)));
            steps = _mm256_add_ps (steps, eight);
        }

        // The last few slots as one overlapping group (see lowerRun).
        if (k < count)
        {
            k = count - 8;
            const __m256 lastSteps = _mm256_cvtepi32_ps (_mm256_add_epi32 (_mm256_set1_epi32 (firstStep + k), lanes));
            const __m256 line = _mm256_add_ps (_mm256_mul_ps (lastSteps, slopes), starts);
            _mm256_storeu_ps (ring + k, _mm256_min_ps (line, _mm256_loadu_ps (ring + k)));
        }
    }
#endif

    /** ring[k] = the smaller of ring[k] and (firstStep + k) * slope + startGain, for count slots. */
    void lowerRun (float* ring, int count, int firstStep, float slope, float startGain) noexcept
    {
#if QORWREN_LOWER_AVX2
        if (count >= 8 && routines::detail::hasAvx2)
            return lowerRunAvx2 (ring, count, firstStep, slope, startGain);
#endif

        int k = 0;

#if defined(__SSE2__)
        const __m128 slopes = _mm_set1_ps (slope);
        const __m128 starts = _mm_set1_ps (startGain);
        const __m128 four = _mm_set1_ps (4.0f);
        // Whole numbers below 2^24 stay exact when 4 is added as a float.
        __m128 steps = _mm_cvtepi32_ps (_mm_setr_epi32 (firstStep, firstStep + 1, firstStep + 2, firstStep + 3));

        for (; k + 4 <= count; k += 4)
        {
            const __m128 line = _mm_add_ps (_mm_mul_ps (steps, slopes), starts);
            // minps (a, b) is a < b ? a : b, the same choice as below, NaN included.
            _mm_storeu_ps (ring + k, _mm_min_ps (line, _mm_loadu_ps (ring + k)));
            steps = _mm_add_ps (steps, four);
        }

        // Taking the smaller of a slot and the same line value twice leaves it as once, so the
        // last few slots go as one overlapping group of four rather than one by one.
        if (k < count && count >= 4)
        {
            k = count - 4;
            const int step = firstStep + k;
            const __m128 lastSteps = _mm_cvtepi32_ps (_mm_setr_epi32 (step, step + 1, step + 2, step + 3));
            const __m128 line = _mm_add_ps (_mm_mul_ps (lastSteps, slopes), starts);
            _mm_storeu_ps (ring + k, _mm_min_ps (line, _mm_loadu_ps (ring + k)));
            k = count;
        }
#endif

        for (; k < count; ++k)
        {
            const float line = (float) (firstStep + k) * slope + startGain;
            ring[k] = line < ring[k] ? line : ring[k];
        }
    }

    /** The first k below count whose slope is steeper upward than the line from its start to the
        new gain at slot `target`, that is slope[k] > (gain - startGain[k]) / span; count when none.
        The line's slope of the entry found goes to `lineSlopeFound`: the slope the new segment
        takes when it replaces that entry. `room` entries (at least count) may be read: entries
        past count are read in the last group of four and their outcome discarded. */
    int findSteeper (const float* slope, const int* start, const float* startGain, int count, int room,
                     float gain, int target, int length, float& lineSlopeFound) noexcept
    {
        int k = 0;

#if defined(__SSE2__)
        const __m128i targets = _mm_set1_epi32 (target);
        const __m128i lengths = _mm_set1_epi32 (length);
        const __m128i ones = _mm_set1_epi32 (1);
        const __m128 gains = _mm_set1_ps (gain);

        for (; k < count && k + 4 <= room; k += 4)
        {
            __m128i span = _mm_sub_epi32 (targets, _mm_loadu_si128 (reinterpret_cast<const __m128i*> (start + k)));
            span = _mm_add_epi32 (span, _mm_and_si128 (_mm_cmplt_epi32 (span, ones), lengths));
            const __m128 lineSlope = _mm_div_ps (_mm_sub_ps (gains, _mm_loadu_ps (startGain + k)), _mm_cvtepi32_ps (span));
            const int inQueue = count - k >= 4 ? 0xf : (1 << (count - k)) - 1;
            const int steeper = _mm_movemask_ps (_mm_cmpgt_ps (_mm_loadu_ps (slope + k), lineSlope)) & inQueue;

            if (steeper != 0)
            {
                alignas (16) float lineSlopes[4];
                _mm_store_ps (lineSlopes, lineSlope);
                const int lane = __builtin_ctz ((unsigned) steeper);
                lineSlopeFound = lineSlopes[lane];
                return k + lane;
            }
        }
#endif

        for (; k < count; ++k)
        {
            const int span = target > start[k] ? target - start[k] : length - start[k] + target;
            const float lineSlope = (gain - startGain[k]) / (float) span;

            if (slope[k] > lineSlope)
            {
                lineSlopeFound = lineSlope;
                return k;
            }
        }

        return count;
    }
}

void LookAheadChannel::prepare (int newLength)
{
    length = std::max (newLength, 0);
    const auto slots = (std::size_t) length;
    audioDelay.resize (slots);
    keyDelay.resize (slots);
    gainRing.resize (slots);
    segmentQueues.slope.resize (slots);
    segmentQueues.start.resize (slots);
    segmentQueues.end.resize (slots);
    segmentQueues.length.resize (slots);
    segmentQueues.remaining.resize (slots);
    segmentQueues.startGain.resize (slots);

    for (auto* level : { &longBounds, &shortBounds })
        level->bounds.resize ((std::size_t) ((length + level->entries - 1) / level->entries));

    boundHorizon = std::max (length / 4, 1);

    clear();
}

void LookAheadChannel::clear() noexcept
{
    std::fill (audioDelay.begin(), audioDelay.end(), 0.0f);
    std::fill (keyDelay.begin(), keyDelay.end(), 0.0f);
    std::fill (gainRing.begin(), gainRing.end(), 1.0f);
    writeIndex = 0;
    lookAheadIndex = 0;
    lookAheadOffset = 0;
    dueGain = 1.0f;
    segmentQueues.front = 0;
    segmentCount = 0;

    for (auto* level : { &longBounds, &shortBounds })
        std::fill (level->bounds.begin(), level->bounds.end(), SlopeBound {});

    pendingLine = {};
    readPosition = 0;
    rampedPosition = -1;
    rampedOffset = -1;
    catchUp = false;
}

void LookAheadChannel::restartAtReadSlot() noexcept
{
    freeRing();
    lookAheadOffset = 0;
    lookAheadIndex = writeIndex;
    rampedPosition = readPosition - 1;
    rampedOffset = -1;
    catchUp = length > 0;
}

void LookAheadChannel::seedGain (float gain) noexcept
{
    if (length <= 0)
        return;

    const int j = lookAheadIndex;
    assignSlot (j, gain);

    // The slot before holds the gain seeded or ramped last; the read slot itself has nothing to lower.
    if (lookAheadOffset > 0 && gainAt ((j == 0 ? length : j) - 1) > gain)
        lowerAheadOfFall (gain);

    lookAheadOffset = std::min (lookAheadOffset + 1, length - 1);
    lookAheadIndex = wrap (writeIndex + lookAheadOffset);
}

void LookAheadChannel::followRing (const LookAheadChannel& leader) noexcept
{
    assert (leader.length == length);
    writeIndex = leader.writeIndex;
    lookAheadIndex = leader.lookAheadIndex;
    lookAheadOffset = leader.lookAheadOffset;
    dueGain = leader.dueGain;
    segmentCount = leader.segmentCount;
    segmentQueues.front = leader.segmentQueues.front;
    boundHorizon = leader.boundHorizon;
    pendingLine = leader.pendingLine;
    readPosition = leader.readPosition;
    rampedPosition = leader.rampedPosition;
    rampedOffset = leader.rampedOffset;
}

void LookAheadChannel::copyRingFrom (const LookAheadChannel& leader) noexcept
{
    assert (leader.length == length);
    followRing (leader);

    const auto copy = [] (const auto& from, auto& to)
    { std::copy (from.begin(), from.end(), to.begin()); };
    const auto& q = leader.segmentQueues;
    copy (leader.gainRing, gainRing);
    copy (q.slope, segmentQueues.slope);
    copy (q.start, segmentQueues.start);
    copy (q.end, segmentQueues.end);
    copy (q.length, segmentQueues.length);
    copy (q.remaining, segmentQueues.remaining);
    copy (q.startGain, segmentQueues.startGain);
    copy (leader.longBounds.bounds, longBounds.bounds);
    copy (leader.shortBounds.bounds, shortBounds.bounds);
}

void LookAheadChannel::freeRing() noexcept
{
    std::fill (gainRing.begin(), gainRing.end(), 1.0f);
    segmentCount = 0;
    pendingLine = {};
}

LookAheadSegment LookAheadChannel::segment (int h) const noexcept
{
    const auto q = (std::size_t) queueSlot (h);
    return { segmentQueues.slope[q], segmentQueues.start[q], segmentQueues.end[q],
             segmentQueues.length[q], segmentQueues.remaining[q] };
}

void LookAheadChannel::dropSegmentsBehindLookAhead() noexcept
{
    // While the look-ahead time shrinks, the look-ahead slot can move back over pending ends; a
    // span measured from such an end would wrap around the whole ring. Ends lie in the order of
    // the queue, so only the back can be behind.
    if (segmentCount == 0)
        return;

    int lookAhead = lookAheadIndex - writeIndex;
    lookAhead += lookAhead < 0 ? length : 0;

    while (segmentCount > 0)
    {
        int fromRead = segmentQueues.end[(std::size_t) queueSlot (segmentCount - 1)] - writeIndex;
        fromRead += fromRead < 0 ? length : 0;

        if (fromRead > 0 && fromRead < lookAhead)
            break;

        --segmentCount;
    }
}

namespace
{
    // Relative and absolute slack of the bounds: rounding of single-precision differences and
    // quotients (half an ulp each), results flushed to zero, and this double-precision arithmetic.
    constexpr double relativeSlack = 1.0 / 16777216.0 + 1.0e-12;
    constexpr double flushSlack = 4.0 * (double) FLT_MIN;
}

bool LookAheadChannel::passesRun (SlopeBoundLevel& level, int first, float gain, long long lookAheadPosition) noexcept
{
    auto& bound = level.bounds[(std::size_t) (first / level.entries)];
    const double g = gain;
    const double passLevel = g - relativeSlack * std::abs (g) - flushSlack;

    const auto passes = [&]
    {
        const long long moved = lookAheadPosition - bound.reference;

        if (! bound.usable || moved < 0 || moved > boundHorizon)
            return false;

        const double chord = bound.atReference + (bound.atHorizon - bound.atReference) * ((double) moved / (double) boundHorizon)
                             + 1.0e-12 * (std::abs (bound.atReference) + std::abs (bound.atHorizon));
        return passLevel >= chord;
    };

    if (passes())
        return true;

    // A bound made recently fails because a steeper entry may be near; an older one is made
    // again from the run's pending entries but the front, which no search reads again. A run
    // that holds the whole ring is met twice when the queue wraps, so all of them, not only
    // those of this visit.
    const long long moved = lookAheadPosition - bound.reference;

    if (bound.usable && moved >= 0 && moved < boundHorizon / 8)
        return false;

    const int runStart = first - first % level.entries;
    const int runEnd = std::min (runStart + level.entries, length);
    const int pendingStart = queueSlot (1);
    const int pendingEnd = pendingStart + segmentCount - 1; // past the ring's end when wrapped
    bool fresh = true;

    const auto include = [&] (int from, int to)
    {
        for (int p = std::max (from, runStart); p < std::min (to, runEnd); ++p)
        {
            const auto q = (std::size_t) p;
            const int origin = segmentQueues.start[q];
            const int span = lookAheadIndex > origin ? lookAheadIndex - origin : length - origin + lookAheadIndex;
            boundEntry (bound, fresh, segmentQueues.slope[q], span, segmentQueues.startGain[q]);
            fresh = false;
        }
    };

    bound.reference = lookAheadPosition;
    bound.usable = false;
    include (pendingStart, std::min (pendingEnd, length));
    include (0, pendingEnd - length);

    return passes();
}

int LookAheadChannel::findSteeperFromFront (float gain, float frontGain, float& lineSlopeFound) noexcept
{
    const auto& q = segmentQueues;
    const int front = q.front;

#if defined(__SSE2__)
    // The front and the next three entries in one group of lanes, the front's drawn from the
    // read slot as its line is.
    if (front + 4 <= length)
    {
        const __m128 slopes = _mm_loadu_ps (q.slope.data() + front);
        const __m128 startGains = _mm_move_ss (_mm_loadu_ps (q.startGain.data() + front), _mm_set_ss (frontGain));
        const __m128i queuedStarts = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (q.start.data() + front));
        const __m128i starts = _mm_castps_si128 (_mm_move_ss (_mm_castsi128_ps (queuedStarts), _mm_castsi128_ps (_mm_cvtsi32_si128 (writeIndex))));

        __m128i span = _mm_sub_epi32 (_mm_set1_epi32 (lookAheadIndex), starts);
        span = _mm_add_epi32 (span, _mm_and_si128 (_mm_cmplt_epi32 (span, _mm_set1_epi32 (1)), _mm_set1_epi32 (length)));
        const __m128 lineSlope = _mm_div_ps (_mm_sub_ps (_mm_set1_ps (gain), startGains), _mm_cvtepi32_ps (span));
        const int inQueue = segmentCount >= 4 ? 0xf : (1 << segmentCount) - 1;
        const int steeper = _mm_movemask_ps (_mm_cmpgt_ps (slopes, lineSlope)) & inQueue;

        if (steeper != 0)
        {
            alignas (16) float lineSlopes[4];
            _mm_store_ps (lineSlopes, lineSlope);
            const int lane = __builtin_ctz ((unsigned) steeper);
            lineSlopeFound = lineSlopes[lane];
            return lane;
        }

        if (segmentCount <= 4)
            return segmentCount;

        return findFirstSteeperSegment (gain, lineSlopeFound, segmentCount <= shortRun ? 4 : 1);
    }
#endif

    const float frontSlope = (gain - frontGain) / (float) distance (writeIndex, lookAheadIndex);

    if (q.slope[(std::size_t) front] > frontSlope)
    {
        lineSlopeFound = frontSlope;
        return 0;
    }

    return findFirstSteeperSegment (gain, lineSlopeFound, 1);
}

int LookAheadChannel::findFirstSteeperSegment (float gain, float& lineSlopeFound, int from) noexcept
{
    // Segments `from` onwards, a run of the circular queues at a time: a run whose bound the gain
    // passes holds no steeper segment; short runs that fail are searched entry by entry.
    const auto& q = segmentQueues;

    // A short queue is searched entry by entry; its bounds are not kept (see storeSegment).
    if (segmentCount <= shortRun)
    {
        const int first = queueSlot (from);
        const int count = segmentCount - from;
        const int beforeWrap = std::min (count, length - first);
        int found = findSteeper (q.slope.data() + first, q.start.data() + first, q.startGain.data() + first,
                                 beforeWrap, length - first, gain, lookAheadIndex, length, lineSlopeFound);

        if (found == beforeWrap && count > beforeWrap)
            found += findSteeper (q.slope.data(), q.start.data(), q.startGain.data(), count - beforeWrap, length, gain,
                                  lookAheadIndex, length, lineSlopeFound);

        return from + found;
    }

    const long long lookAheadPosition = readPosition + lookAheadOffset;
    int h = from;

    const auto runLength = [this] (const SlopeBoundLevel& level, int segment, int first)
    {
        const int run = first / level.entries;
        return std::min (segmentCount - segment, std::min ((run + 1) * level.entries, length) - first);
    };

    while (h < segmentCount)
    {
        const int longFirst = queueSlot (h);
        const int longCount = runLength (longBounds, h, longFirst);

        if (passesRun (longBounds, longFirst, gain, lookAheadPosition))
        {
            h += longCount;
            continue;
        }

        for (const int end = h + longCount; h < end;)
        {
            const int first = queueSlot (h);
            const int count = std::min (runLength (shortBounds, h, first), end - h);

            if (! passesRun (shortBounds, first, gain, lookAheadPosition))
            {
                const int found = findSteeper (q.slope.data() + first, q.start.data() + first, q.startGain.data() + first,
                                               count, length - first, gain, lookAheadIndex, length, lineSlopeFound);

                if (found < count)
                    return h + found;
            }

            h += count;
        }
    }

    return segmentCount;
}

void LookAheadChannel::storeSegment (int h, float slope, int start, int span, float startGain) noexcept
{
    const auto q = (std::size_t) queueSlot (h);
    segmentQueues.slope[q] = slope;
    segmentQueues.start[q] = start;
    segmentQueues.end[q] = lookAheadIndex;
    segmentQueues.length[q] = span;
    segmentQueues.remaining[q] = span;
    segmentQueues.startGain[q] = startGain;

    // While the queue is short its runs are searched entry by entry: their bounds are only
    // marked stale, to be made again from the pending entries should the queue grow long.
    // The runs' lengths are constants: no division here.
    auto& longBound = longBounds.bounds[q / (std::size_t) longRun];
    auto& shortBound = shortBounds.bounds[q / (std::size_t) shortRun];

    if (h < shortRun)
    {
        longBound.usable = false;
        shortBound.usable = false;
    }
    else
    {
        boundEntry (longBound, q % (std::size_t) longRun == 0, slope, span, startGain);
        boundEntry (shortBound, q % (std::size_t) shortRun == 0, slope, span, startGain);
    }
}

void LookAheadChannel::boundEntry (SlopeBound& bound, bool fresh, float slope, int span, float startGain) noexcept
{
    // The entry's slope is not steeper while gain - u|gain| >= startGain + u|startGain| +
    // (slope + FLT_MIN) x span (plus the slack), and span grows one for one with the look-ahead
    // position: a line in the distance moved. Only entries stored since the run's first slot (or
    // since the front was replaced) can be pending, so the run starts afresh there.
    const long long lookAheadPosition = readPosition + lookAheadOffset;

    if (fresh)
        bound.reference = lookAheadPosition;

    const double spanAtReference = (double) span - (double) (lookAheadPosition - bound.reference);
    const double y = startGain;
    const double s = slope;
    const double atSpan = y + relativeSlack * std::abs (y) + flushSlack;
    const double perSlot = s + (double) FLT_MIN + relativeSlack * std::abs (s);
    const double atReference = atSpan + perSlot * spanAtReference;
    const double atHorizon = atSpan + perSlot * (spanAtReference + (double) boundHorizon);
    const bool finite = std::isfinite (atReference) && std::isfinite (atHorizon);

    if (fresh)
    {
        bound.atReference = atReference;
        bound.atHorizon = atHorizon;
        bound.usable = finite;
    }
    else
    {
        bound.atReference = std::max (bound.atReference, atReference);
        bound.atHorizon = std::max (bound.atHorizon, atHorizon);
        bound.usable = bound.usable && finite;
    }
}

float LookAheadChannel::gainAt (int slot) const noexcept
{
    const float stored = gainRing[(std::size_t) slot];

    if (pendingLine.isEmpty())
        return stored;

    int o = slot - pendingLine.start;
    o += o < 0 ? length : 0;

    if (o < pendingLine.first || o > pendingLine.last)
        return stored;

    const float line = (float) o * pendingLine.slope + pendingLine.startGain;
    return line < stored ? line : stored;
}

void LookAheadChannel::assignSlot (int slot, float gain) noexcept
{
    auto& line = pendingLine;

    if (! line.isEmpty())
    {
        int o = slot - line.start;
        o += o < 0 ? length : 0;

        // The slot is overwritten, so the line need not reach it any more; only a slot inside
        // the line's span (the look-ahead time shrank) makes the whole line be written first.
        if (o == line.first)
        {
            ++line.first;
        }
        else if (o == line.last)
        {
            --line.last;
        }
        else if (o > line.first && o < line.last)
        {
            applyPendingLine (line.first, line.last);
            line = {};
        }
    }

    gainRing[(std::size_t) slot] = gain;
}

void LookAheadChannel::applyPendingLine (int first, int last) noexcept
{
    if (last < first)
        return;

    float* ring = gainRing.data();
    const int firstSlot = wrap (pendingLine.start + first);
    const int count = last - first + 1;
    const int beforeWrap = std::min (count, length - firstSlot);

    lowerRun (ring + firstSlot, beforeWrap, first, pendingLine.slope, pendingLine.startGain);
    lowerRun (ring, count - beforeWrap, first + beforeWrap, pendingLine.slope, pendingLine.startGain);
}

void LookAheadChannel::lower (int start, float slope, float startGain, int span) noexcept
{
    const int last = span - 1;

    if (last < 1)
        return;

    auto& old = pendingLine;

    if (! old.isEmpty())
    {
        // Where the new line is certainly strictly below the old one (whatever the rounding of
        // either), min (min (ring, old), new) equals min (ring, new): the old line is written
        // only into the other slots. Positions count from the read slot.
        // old.start and writeIndex are slots and 1 <= old.first < length, so one wrap either way.
        int oldFromRead = old.start + old.first - writeIndex;
        oldFromRead += oldFromRead < 0 ? length : 0;
        oldFromRead -= oldFromRead >= length ? length : 0;
        int newFromRead = start - writeIndex;
        newFromRead += newFromRead < 0 ? length : 0;

        // The old line's o, and the new line's o at the same slot: o + shift.
        const int shift = oldFromRead - old.first - newFromRead;
        const int overlapFirst = std::max (old.first, 1 - shift);
        const int overlapLast = std::min (old.last, last - shift);
        int dominatedFirst = overlapFirst;
        int dominatedLast = overlapLast;

        if (overlapFirst <= overlapLast)
        {
            constexpr double u = 1.0 / 16777216.0; // half an ulp of 1, relative
            const double oldSlope = old.slope, oldStart = old.startGain, newSlope = slope, newStart = startGain;

            // Bounds of the rounding of o * slope + start in single precision (products and sums,
            // operands and results flushed to zero), and of this double-precision evaluation.
            const double magnitudes = std::abs (oldSlope) * old.last + std::abs (newSlope) * last;
            const double margin = (2.001 * u) * magnitudes + u * (std::abs (oldStart) + std::abs (newStart))
                                  + (4.0 + old.last + last) * (double) FLT_MIN
                                  + 1.0e-12 * (magnitudes + std::abs (oldStart) + std::abs (newStart));

            const auto difference = [=] (int o)
            { return ((double) (o + shift) * newSlope + newStart) - ((double) o * oldSlope + oldStart); };
            const auto below = [&] (int o)
            { return difference (o) < -margin; };

            // The difference is linear in o: the slots where it is below -margin form one run.
            // It holds the whole overlap when it holds both ends, and none of it when it holds
            // neither; otherwise it ends at the crossing. Crossings are kept inside the overlap
            // before they become whole numbers; NaN leaves nothing dominated.
            const double differenceSlope = newSlope - oldSlope;
            const bool firstBelow = below (overlapFirst);
            const bool lastBelow = below (overlapLast);

            if (firstBelow == lastBelow)
            {
                if (! firstBelow)
                    dominatedLast = overlapFirst - 1;
            }
            else if (differenceSlope > 0.0)
            {
                const double crossing = (-margin - difference (0)) / differenceSlope;
                dominatedLast = crossing >= (double) overlapLast ? overlapLast
                                                                 : (crossing >= (double) overlapFirst ? (int) std::floor (crossing) : overlapFirst - 1);
            }
            else if (differenceSlope < 0.0)
            {
                const double crossing = (-margin - difference (0)) / differenceSlope;
                dominatedFirst = crossing <= (double) overlapFirst ? overlapFirst
                                                                   : (crossing <= (double) overlapLast ? (int) std::ceil (crossing) : overlapLast + 1);
            }
            else if (! (differenceSlope == 0.0))
            {
                dominatedLast = overlapFirst - 1;
            }

            while (dominatedFirst <= dominatedLast && ! below (dominatedFirst))
                ++dominatedFirst;

            while (dominatedFirst <= dominatedLast && ! below (dominatedLast))
                --dominatedLast;
        }

        if (dominatedFirst <= dominatedLast)
        {
            applyPendingLine (old.first, dominatedFirst - 1);
            applyPendingLine (dominatedLast + 1, old.last);
        }
        else
        {
            applyPendingLine (old.first, old.last);
        }
    }

    pendingLine = { start, slope, startGain, 1, last };
}

void LookAheadChannel::rampGains (const float* gains, float* dueGains, int count, int lookAheadSamples) noexcept
{
    const int offset = length > 0 ? std::clamp (lookAheadSamples, 0, length - 1) : 0;
    int i = 0;

    // Samples after a stretch without ramps or a change of the look-ahead go the whole way; after
    // them the look-ahead slot moves on one slot per sample and no pending end can fall behind it.
    const auto steady = [&]
    { return offset > 0 && readPosition == rampedPosition + 1 && lookAheadOffset == offset && rampedOffset == offset; };

    for (; i < count && ! steady(); ++i)
    {
        rampOne (gains[i], lookAheadSamples);
        dueGains[i] = dueGain;
        advance();
    }

    if (i == count)
        return;

    // Steadily, slot p before the look-ahead slot holds the previous sample's gain as it was
    // written, so the gain falls exactly when it is below that one. Within a stretch no longer
    // than the look-ahead and than the ring's part behind the look-ahead slot, no slot written is
    // read and no lowering reaches a slot written after its own sample's.
    const int longestStretch = std::min ({ offset, length - offset, stretchLength });
    float previous = gainAt ((lookAheadIndex == 0 ? length : lookAheadIndex) - 1);

    while (i < count)
    {
        const int n = std::min (count - i, longestStretch);

        if (takeStretch (gains + i, dueGains + i, n, previous))
        {
            previous = gains[i + n - 1];
            i += n;
            continue;
        }

        // The pending line lies where the stretch would write or read past its first slot.
        rampOne (gains[i], lookAheadSamples);
        dueGains[i] = dueGain;
        advance();
        previous = gains[i];
        ++i;
    }

    dueGain = dueGains[count - 1];
}

bool LookAheadChannel::takeStretch (const float* gains, float* dueGains, int count, float previous) noexcept
{
    auto& line = pendingLine;
    const int w = writeIndex, j = lookAheadIndex;
    const long long position = readPosition;

    /** Slots from `from` forward to the pending line's first slot. */
    const auto toLine = [&] (int from)
    {
        int r = wrap (line.start + line.first) - from;
        return r + (r < 0 ? length : 0);
    };

    // The read slots must meet the line at its first slot (or not at all), the written ones not
    // at all.
    if (! line.isEmpty())
    {
        const int span = line.last - line.first + 1;
        const int fromRead = toLine (w);
        const int fromWrite = toLine (j);

        if (fromRead + span > length || fromWrite < count || fromWrite + span > length)
            return false;
    }

    // Every sample's gain is stored first: a falling gain lowers only slots of earlier samples.
    float* const ring = gainRing.data();

    {
        const int beforeWrap = std::min (count, length - j);
        copyRun (gains, ring + j, beforeWrap);
        copyRun (gains + beforeWrap, ring, count - beforeWrap);
    }

    std::uint64_t falls = fallingGains (gains, count, previous);

    // The falls in their order, each with the indices of its sample; the samples before it count
    // the front down and leave the pending line's slots they read with the line applied.
    int counted = 0;

    for (; falls != 0; falls &= falls - 1)
    {
        const int k = __builtin_ctzll (falls);
        countDownSegments (k - counted);
        counted = k;

        writeIndex = wrap (w + k);
        lookAheadIndex = wrap (j + k);
        readPosition = position + k;
        rampedPosition = readPosition;

        if (! line.isEmpty())
        {
            const int fromRead = toLine (w);

            if (fromRead < k)
            {
                const int read = std::min (k - fromRead, line.last - line.first + 1);
                applyPendingLine (line.first, line.first + read - 1);
                line.first += read;
            }
        }

        dropSegmentsBehindLookAhead();
        lowerAheadOfFall (gains[k]);
    }

    countDownSegments (count - counted);

    // The due gains: the read slots, then freed, with the pending line applied where it lies.
    {
        const int beforeWrap = std::min (count, length - w);
        takeAndFree (ring + w, dueGains, beforeWrap);
        takeAndFree (ring, dueGains + beforeWrap, count - beforeWrap);
    }

    if (! line.isEmpty())
    {
        const int from = toLine (w);
        const int to = std::min (count, from + line.last - line.first + 1);

        for (int k = from; k < to; ++k)
        {
            const float lineGain = (float) (line.first + k - from) * line.slope + line.startGain;
            dueGains[k] = lineGain < dueGains[k] ? lineGain : dueGains[k];
        }

        line.first += std::max (to - from, 0);
    }

    writeIndex = wrap (w + count);
    lookAheadIndex = wrap (j + count);
    readPosition = position + count;
    rampedPosition = readPosition - 1;
    return true;
}

inline void LookAheadChannel::countDownSegments (int samples) noexcept
{
    int* const remaining = segmentQueues.remaining.data();

    for (int left = samples; left > 0 && segmentCount > 0;)
    {
        // A front whose count is spent goes after one sample, as sample by sample.
        auto& front = segmentQueues.front;
        const int take = std::max (std::min (left, remaining[front]), 1);
        remaining[front] -= take;
        left -= take;

        if (remaining[front] <= 0)
        {
            front = wrap (front + 1);
            --segmentCount;
        }
    }
}

void LookAheadChannel::rampGain (float gain, int lookAheadSamples) noexcept
{
    rampOne (gain, lookAheadSamples);
}

inline void LookAheadChannel::rampOne (float gain, int lookAheadSamples) noexcept
{
    if (length <= 0)
        return;

    // After samples that passed without a ramp, the ring holds gains of audio that has left the
    // delay or was never analysed, and pending ends may lie behind the read slot.
    if (readPosition != rampedPosition + 1)
        freeRing();

    rampedPosition = readPosition;
    rampedOffset = lookAheadOffset;
    dropSegmentsBehindLookAhead();

    const int w = writeIndex;
    const int j = lookAheadIndex;

    assignSlot (j, gain);

    if (lookAheadOffset <= 0)
    {
        dueGain = gainAt (w);
    }
    else
    {
        const int p = (j == 0 ? length : j) - 1;

        // Slot j holds the gain just assigned; the pending line no longer reaches it.
        if (gainAt (p) > gain)
            lowerAheadOfFall (gain);

        dueGain = gainAt (w);
        assignSlot (w, 1.0f);
        countDownSegments (1);
    }

    // While the ring catches up, the seeds move the offset on.
    const int wanted = std::clamp (lookAheadSamples, 0, length - 1);

    if (! (catchUp && lookAheadOffset < wanted))
    {
        catchUp = false;
        lookAheadOffset = wanted;
    }
}

void LookAheadChannel::lowerAheadOfFall (float gain) noexcept
{
    // The gain fell: find the first pending segment that is less steep than the line from its
    // start to the new gain; it and every later one give way to that line.
    const int j = lookAheadIndex;
    int start = writeIndex;
    float startGain = gainAt (start);
    float slope = 0.0f;
    int h = 0;

    if (segmentCount == 0)
    {
        slope = (gain - startGain) / (float) distance (start, j);
    }
    else
    {
        // The search draws the line of the entry it finds (from the entry's kept start gain,
        // which is the ring's value there) to compare it.
        h = findSteeperFromFront (gain, startGain, slope);

        if (h == segmentCount)
        {
            start = segmentQueues.end[(std::size_t) queueSlot (segmentCount - 1)];
            startGain = gainAt (start);
            slope = (gain - startGain) / (float) distance (start, j);
        }
        else if (h > 0)
        {
            const auto q = (std::size_t) queueSlot (h);
            start = segmentQueues.start[q];
            startGain = segmentQueues.startGain[q];
        }
    }

    const int span = distance (start, j);

    // Pending ends are distinct slots between the read and the look-ahead slot, so the queue
    // always has room; never overwrite the front if it ever had none.
    assert (h < length);

    if (h < length)
    {
        storeSegment (h, slope, start, span, startGain);
        segmentCount = h + 1;
    }

    lower (start, slope, startGain, span);
}
