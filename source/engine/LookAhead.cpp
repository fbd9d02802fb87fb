#include "engine/LookAhead.h"

#include <algorithm>
#include <cassert>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

// The ring is lowered and the segments are searched with the very operations of a plain slot-by-slot
// loop (IEEE single-precision products, sums, quotients and comparisons), four slots at a time where
// SSE2 is available; the results are bit for bit those of the plain loop.

namespace
{
    /** ring[k] = the smaller of ring[k] and (firstStep + k) * slope + startGain, for count slots. */
    void lowerRun (float* ring, int count, int firstStep, float slope, float startGain) noexcept
    {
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
#endif

        for (; k < count; ++k)
        {
            const float line = (float) (firstStep + k) * slope + startGain;
            ring[k] = line < ring[k] ? line : ring[k];
        }
    }

    /** The first k below count whose slope is steeper upward than the line from its start to the
        new gain at slot `target`, that is slope[k] > (gain - startGain[k]) / span; count when none. */
    int findSteeper (const float* slope, const int* start, const float* startGain, int count,
                     float gain, int target, int length) noexcept
    {
        int k = 0;

#if defined(__SSE2__)
        const __m128i targets = _mm_set1_epi32 (target);
        const __m128i lengths = _mm_set1_epi32 (length);
        const __m128i ones = _mm_set1_epi32 (1);
        const __m128 gains = _mm_set1_ps (gain);

        for (; k + 4 <= count; k += 4)
        {
            __m128i span = _mm_sub_epi32 (targets, _mm_loadu_si128 (reinterpret_cast<const __m128i*> (start + k)));
            span = _mm_add_epi32 (span, _mm_and_si128 (_mm_cmplt_epi32 (span, ones), lengths));
            const __m128 lineSlope = _mm_div_ps (_mm_sub_ps (gains, _mm_loadu_ps (startGain + k)), _mm_cvtepi32_ps (span));
            const int steeper = _mm_movemask_ps (_mm_cmpgt_ps (_mm_loadu_ps (slope + k), lineSlope));

            if (steeper != 0)
                return k + __builtin_ctz ((unsigned) steeper);
        }
#endif

        for (; k < count; ++k)
        {
            const int span = target > start[k] ? target - start[k] : length - start[k] + target;

            if (slope[k] > (gain - startGain[k]) / (float) span)
                return k;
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

int LookAheadChannel::findFirstSteeperSegment (float gain) const noexcept
{
    // Segments 1 onwards, in at most two contiguous runs of the circular queues.
    const int first = queueSlot (1);
    const int count = segmentCount - 1;
    const int beforeWrap = std::min (count, length - first);
    const auto& q = segmentQueues;

    const int inFirstRun = findSteeper (q.slope.data() + first, q.start.data() + first, q.startGain.data() + first,
                                        beforeWrap, gain, lookAheadIndex, length);

    if (inFirstRun < beforeWrap)
        return 1 + inFirstRun;

    return 1 + beforeWrap + findSteeper (q.slope.data(), q.start.data(), q.startGain.data(),
                                         count - beforeWrap, gain, lookAheadIndex, length);
}

void LookAheadChannel::storeSegment (int h, float slope, int start, int span) noexcept
{
    const auto q = (std::size_t) queueSlot (h);
    segmentQueues.slope[q] = slope;
    segmentQueues.start[q] = start;
    segmentQueues.end[q] = lookAheadIndex;
    segmentQueues.length[q] = span;
    segmentQueues.remaining[q] = span;
    segmentQueues.startGain[q] = gainRing[(std::size_t) start];
}

void LookAheadChannel::lower (int start, float slope, int span) noexcept
{
    float* ring = gainRing.data();
    const int slots = span - 1;
    const int beforeWrap = std::min (slots, length - 1 - start);
    const float startGain = ring[start];

    lowerRun (ring + start + 1, beforeWrap, 1, slope, startGain);
    lowerRun (ring, slots - beforeWrap, beforeWrap + 1, slope, startGain);
}

void LookAheadChannel::rampGain (float gain, int lookAheadSamples) noexcept
{
    if (length <= 0)
        return;

    dropSegmentsBehindLookAhead();

    float* ring = gainRing.data();
    const int w = writeIndex;
    const int j = lookAheadIndex;

    ring[j] = gain;

    if (lookAheadOffset <= 0)
    {
        dueGain = ring[w];
    }
    else
    {
        const int p = (j == 0 ? length : j) - 1;

        if (ring[p] > ring[j])
        {
            // The gain fell: find the first pending segment that is less steep than the line
            // from its start to the new gain; it and every later one give way to that line.
            int start = w;
            int span = distance (start, j);
            float slope = (gain - ring[start]) / (float) span;
            int h = 0;

            if (segmentCount > 0 && ! (segment (0).slope > slope))
            {
                h = findFirstSteeperSegment (gain);

                start = h < segmentCount ? segmentQueues.start[(std::size_t) queueSlot (h)]
                                         : segmentQueues.end[(std::size_t) queueSlot (segmentCount - 1)];
                span = distance (start, j);
                slope = (gain - ring[start]) / (float) span;
            }

            // Pending ends are distinct slots between the read and the look-ahead slot, so the
            // queue always has room; never overwrite the front if it ever had none.
            assert (h < length);

            if (h < length)
            {
                storeSegment (h, slope, start, span);
                segmentCount = h + 1;
            }

            lower (start, slope, span);
        }

        dueGain = ring[w];
        ring[w] = 1.0f;

        if (segmentCount > 0 && --segmentQueues.remaining[(std::size_t) segmentQueues.front] <= 0)
        {
            segmentQueues.front = queueSlot (1);
            --segmentCount;
        }
    }

    lookAheadOffset = std::clamp (lookAheadSamples, 0, length - 1);
}
