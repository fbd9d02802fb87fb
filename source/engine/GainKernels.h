#pragma once

#include "engine/TransferCurve.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

// The curve and the follower as the block routines run them: the same results, bit for bit, as
// TransferCurve::getGain and computeGain and the follower's steps, in forms that keep a block's
// state in registers or take many levels at once. Audio thread (the owner of the curve).
namespace routines
{
/** The plain steps of the envelope follower on local copies of its states: bit for bit
    EnvelopeFollower::followLevel and followGain while the program-dependent release is off, but
    with the coefficients, the hold length and the states in registers instead of reloaded and
    stored for every sample. The choices are left to the compiler (branches, mostly): a predicted
    branch keeps the choice off the chain from one sample's state to the next, which measured
    faster on programme material than the follower's own bit selections. The states go back to the follower when the block ends. While the
    program-dependent release is in force (it changes only between blocks) the follower's own
    steps run instead. */
class FollowerSteps
{
public:
    explicit FollowerSteps (EnvelopeFollower& f) noexcept
        : follower (f),
          plain (! f.programDependent),
          attackCoef (f.attackCoef),
          releaseCoef (f.releaseCoef),
          floor (levelFloor),
          holdSamples (f.holdSamples.load (std::memory_order_relaxed)),
          levelState { f.levelState[0], f.levelState[1] },
          gainState { f.gainState[0], f.gainState[1] },
          holdCounters { f.holdCounters[0], f.holdCounters[1] }
    {
    }

    ~FollowerSteps()
    {
        if (! plain)
            return;

        for (int c = 0; c < 2; ++c)
        {
            follower.levelState[c] = levelState[c];
            follower.gainState[c] = gainState[c];
            follower.holdCounters[c] = holdCounters[c];
        }
    }

    float followLevel (float level, int channel) noexcept
    {
        if (! plain)
            return follower.followLevel (level, channel);

        return step<false> (level, levelState[channel], holdCounters[channel]);
    }

    float followGain (float gain, int channel) noexcept
    {
        if (! plain)
            return follower.followGain (gain, channel);

        return step<true> (gain, gainState[channel], holdCounters[channel]);
    }

    /** followLevel or followGain (`gainFollower`) of `count` values of each of `detectors`
        channels (1 or 2), in place, sample by sample. */
    template <int detectors, bool gainFollower>
    void follow (float* const (&values)[(std::size_t) detectors], int count) noexcept
    {
        static_assert (detectors == 1 || detectors == 2);

        if (! plain)
        {
            for (int j = 0; j < count; ++j)
                for (int d = 0; d < detectors; ++d)
                    values[d][j] = gainFollower ? follower.followGain (values[d][j], d) : follower.followLevel (values[d][j], d);

            return;
        }

       #if defined(__SSE2__)
        followInLanes<detectors, gainFollower> (values, count);
       #else
        // Locals, so that the stores of the values cannot be taken for stores of the states.
        float states[detectors];
        int holds[detectors];

        for (int d = 0; d < detectors; ++d)
        {
            states[d] = gainFollower ? gainState[d] : levelState[d];
            holds[d] = holdCounters[d];
        }

        for (int j = 0; j < count; ++j)
            for (int d = 0; d < detectors; ++d)
                values[d][j] = step<gainFollower> (values[d][j], states[d], holds[d]);

        for (int d = 0; d < detectors; ++d)
        {
            (gainFollower ? gainState[d] : levelState[d]) = states[d];
            holdCounters[d] = holds[d];
        }
       #endif
    }

private:
    /** One plain step of the level follower or of the gain follower (`gainFollower`). */
    template <bool gainFollower>
    float step (float input, float& state, int& hold) const noexcept
    {
        const float s = state;
        const int h = hold;
        const bool attack = gainFollower ? s > input : input > s;
        const bool moving = attack | ((h <= 0) & (gainFollower ? s < 1.0f : s > floor));
        const float moved = (s - input) * (attack ? attackCoef : releaseCoef) + input;

        hold = attack ? holdSamples : h - (int) (h > 0);
        state = clampState (moving ? moved : s);
        return state;
    }

   #if defined(__SSE2__)
    /** follow with the channels in the lanes of one register and the choices as bit masks: over a
        run of samples, attack and release alternate at random, and a branch on them would be
        mispredicted often. The step is the one of `step`, lane by lane. */
    template <int detectors, bool gainFollower>
    void followInLanes (float* const (&values)[(std::size_t) detectors], int count) noexcept
    {
        float* const first = values[0];
        float* const second = values[detectors - 1];
        const int usedLanes = detectors == 2 ? 3 : 1;

        __m128 state = _mm_setr_ps (gainFollower ? gainState[0] : levelState[0], gainFollower ? gainState[1] : levelState[1], 0.0f, 0.0f);
        __m128i hold = _mm_setr_epi32 (holdCounters[0], holdCounters[1], 0, 0);

        const __m128 attackCoefs = _mm_set1_ps (attackCoef);
        const __m128 releaseCoefs = _mm_set1_ps (releaseCoef);
        const __m128 restLimit = _mm_set1_ps (gainFollower ? 1.0f : floor);
        const __m128i holdLength = _mm_set1_epi32 (holdSamples);
        const __m128i zero = _mm_setzero_si128();
        const __m128 hundred = _mm_set1_ps (100.0f);
        const __m128 infinity = _mm_set1_ps (std::numeric_limits<float>::infinity());
        const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const auto blend = [] (__m128 mask, __m128 a, __m128 b) { return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b)); };

        for (int j = 0; j < count; ++j)
        {
            const __m128 input = _mm_unpacklo_ps (_mm_load_ss (first + j), _mm_load_ss (second + j));

            const __m128 attack = gainFollower ? _mm_cmplt_ps (input, state) : _mm_cmplt_ps (state, input);
            const __m128i holding = _mm_cmpgt_epi32 (hold, zero);
            const __m128 resting = gainFollower ? _mm_cmplt_ps (state, restLimit) : _mm_cmplt_ps (restLimit, state);
            const __m128 moving = _mm_or_ps (attack, _mm_andnot_ps (_mm_castsi128_ps (holding), resting));

            const __m128 difference = _mm_sub_ps (state, input);
            const __m128 moved = blend (attack, _mm_add_ps (_mm_mul_ps (difference, attackCoefs), input),
                                        _mm_add_ps (_mm_mul_ps (difference, releaseCoefs), input));
            __m128 next = blend (moving, moved, state);

            const __m128i attackBits = _mm_castps_si128 (attack);
            hold = _mm_or_si128 (_mm_and_si128 (attackBits, holdLength), _mm_andnot_si128 (attackBits, _mm_add_epi32 (hold, holding)));

            // The clamp, lane by lane, only when a lane needs it.
            const __m128 outside = _mm_or_ps (_mm_or_ps (_mm_cmpgt_ps (next, hundred), _mm_cmpeq_ps (_mm_and_ps (next, magnitude), infinity)),
                                              _mm_or_ps (_mm_cmplt_ps (next, _mm_setzero_ps()), _mm_cmpunord_ps (next, next)));

            if ((_mm_movemask_ps (outside) & usedLanes) != 0)
            {
                alignas (16) float lanes[4];
                _mm_store_ps (lanes, next);

                for (float& lane : lanes)
                    lane = clampState (lane);

                next = _mm_load_ps (lanes);
            }

            state = next;
            _mm_store_ss (first + j, state);

            if constexpr (detectors == 2)
                _mm_store_ss (second + j, _mm_shuffle_ps (state, state, _MM_SHUFFLE (1, 1, 1, 1)));
        }

        alignas (16) float states[4];
        alignas (16) int holds[4];
        _mm_store_ps (states, state);
        _mm_store_si128 (reinterpret_cast<__m128i*> (holds), hold);

        for (int d = 0; d < detectors; ++d)
        {
            (gainFollower ? gainState[d] : levelState[d]) = states[d];
            holdCounters[d] = holds[d];
        }
    }
   #endif

    // The follower's clamp: above 100 or infinite, 1; below 0 or NaN, 0.
    static float clampState (float state) noexcept
    {
        if (state > 100.0f || std::isinf (state))
            return 1.0f;

        if (state < 0.0f || std::isnan (state))
            return 0.0f;

        return state;
    }

    EnvelopeFollower& follower;
    const bool plain;
    const float attackCoef, releaseCoef, floor;
    const int holdSamples;
    float levelState[2], gainState[2];
    int holdCounters[2];
};

/** curve.getGain (levels[i]) for `count` levels, bit for bit: the levels below the knee and those
    above it, where the gain is one power of two of the level's logarithm, in a loop the compiler
    vectorises; the other levels (in the knee, below the level floor, not positive normal floats)
    and extreme line settings through getGain itself. */
void staticGains (const TransferCurve& curve, const float* levels, float* gains, int count) noexcept;

namespace detail
{
    /** staticGains in the lanes of the baseline instruction set, and with AVX2 (the same loop);
        staticGains takes the latter where the processor has it (hasAvx2). For the tests. */
    void staticGainsWide (const TransferCurve& curve, const float* levels, float* gains, int count) noexcept;
    void staticGainsAvx2 (const TransferCurve& curve, const float* levels, float* gains, int count) noexcept;
    extern const bool hasAvx2;
} // namespace detail

/** The gain of one channel for one level, as TransferCurve::computeGain composes the curve and
    the follower (in the order of the curve's follower mode), with the follower's steps on locals. */
class GainComputer
{
public:
    explicit GainComputer (TransferCurve& c) noexcept
        : curve (c), levelFirst (c.followerMode == 0), follower (c.follower)
    {
    }

    float operator() (float level, int channel) noexcept
    {
        if (levelFirst)
            return curve.getGain (follower.followLevel (level, channel));

        return follower.followGain (curve.getGain (level), channel);
    }

    /** The gains of `count` levels of each of `detectors` channels at once, for a curve that
        does not change meanwhile: `levels` become the curve's inputs (the followed levels when
        the level is followed first) and `gains` the gains. */
    template <int detectors>
    void gainsOf (float* const (&levels)[(std::size_t) detectors], float* const (&gains)[(std::size_t) detectors], int count) noexcept
    {
        if (levelFirst)
            follower.follow<detectors, false> (levels, count);

        for (int d = 0; d < detectors; ++d)
            staticGains (curve, levels[d], gains[d], count);

        if (! levelFirst)
            follower.follow<detectors, true> (gains, count);
    }

private:
    TransferCurve& curve;
    const bool levelFirst;
    FollowerSteps follower;
};


} // namespace routines
