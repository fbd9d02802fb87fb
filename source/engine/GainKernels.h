#pragma once

#include "engine/CurveSteps.h"
#include "engine/TransferCurve.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
# include <emmintrin.h>
#endif

// Inlines everything a function calls: for the filters' per-sample steps in the key loops, and in
// the block routines for the curve's gain and the follower's steps, so that the chain from one
// sample's gain to the next (feedback detection) keeps its values in registers.
#if defined(__GNUC__)
# define QORWREN_FLATTEN __attribute__ ((flatten))
#else
# define QORWREN_FLATTEN
#endif

// Inlined into its callers, so that a loop of these steps is compiled with the callers'
// instruction set and vectoriser settings (the kernels' baseline and AVX2 forms).
#if defined(__GNUC__)
# define QORWREN_ALWAYS_INLINE __attribute__ ((always_inline)) inline
#else
# define QORWREN_ALWAYS_INLINE inline
#endif

// The kernels' loops are written for the vectoriser; it is asked for at every optimisation level
// that runs them, so that the tests' builds check the code the release build runs.
#if defined(__GNUC__) && ! defined(__clang__)
# define QORWREN_VECTORISE __attribute__ ((optimize ("tree-vectorize", "vect-cost-model=dynamic")))
#else
# define QORWREN_VECTORISE
#endif

// Where the processor has AVX2 (without FMA: every product and sum stays a single rounding, as in
// the scalar form) a kernel also runs eight lanes wide: a second copy of it compiled for AVX2.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
# define QORWREN_AVX2_CLONE 1
#endif

// The curve and the follower as the block routines run them: the same results, bit for bit, as
// TransferCurve::getGain and computeGain and the follower's steps, in forms that keep a block's
// state in registers or take many levels at once. Audio thread (the owner of the curve).
namespace routines
{
    /** The envelope follower's steps on local copies of its states: bit for bit
    EnvelopeFollower::followLevel and followGain (the step templates of EnvelopeFollower.h), but with
    the settings, the states and the program-dependent release of both channels in registers
    instead of reloaded and stored for every sample. The states go back to the follower when the
    block ends. The settings change only between blocks. A release step that is not one of the
    follower's own (never installed by updateAutoRelease) runs through the follower itself. */
    class FollowerSteps
    {
    public:
        explicit FollowerSteps (EnvelopeFollower& f) noexcept
            : envelope (f), kind (kindOf (f)), k (f.stepSettings()), blend (f.blend)
        {
            for (int c = 0; c < 2; ++c)
            {
                levelState[c] = f.levelState[c];
                gainState[c] = f.gainState[c];
                holdCounters[c] = f.holdCounters[c];
                release[c] = { f.channelReleaseCoefs[c], f.releaseReference[c], f.attackLevel[c], f.attackTerm[c],
                               f.referenceTerm[c], f.interpScale[c], f.interpOffset[c] };
            }
        }

        ~FollowerSteps()
        {
            if (kind == Kind::byFollower)
                return;

            for (int c = 0; c < 2; ++c)
            {
                envelope.levelState[c] = levelState[c];
                envelope.gainState[c] = gainState[c];
                envelope.holdCounters[c] = holdCounters[c];

                if (kind != Kind::plain)
                {
                    const auto& r = release[c];
                    envelope.channelReleaseCoefs[c] = r.coef;
                    envelope.releaseReference[c] = r.reference;
                    envelope.attackLevel[c] = r.attackLevel;
                    envelope.attackTerm[c] = r.attackTerm;
                    envelope.referenceTerm[c] = r.referenceTerm;
                    envelope.interpScale[c] = r.scale;
                    envelope.interpOffset[c] = r.offset;
                }
            }

            envelope.blend = blend;
        }

        float followLevel (float level, int channel) noexcept { return step<false> (level, channel); }
        float followGain (float gain, int channel) noexcept { return step<true> (gain, channel); }

        /** followLevel or followGain (`gainFollower`) of `count` values of each of `detectors`
        channels (1 or 2), in place, sample by sample. */
        template <int detectors, bool gainFollower>
        void follow (float* const (&values)[(std::size_t) detectors], int count) noexcept
        {
            static_assert (detectors == 1 || detectors == 2);

            switch (kind)
            {
                case Kind::plain:
#if defined(__SSE2__)
                    followInLanes<detectors, gainFollower> (values, count);
#else
                    followOnLocals<detectors, gainFollower, Kind::plain> (values, count);
#endif
                    return;

                case Kind::programDependent:
                    followOnLocals<detectors, gainFollower, Kind::programDependent> (values, count);
                    return;

                case Kind::programDependentInverted:
                    followOnLocals<detectors, gainFollower, Kind::programDependentInverted> (values, count);
                    return;

                case Kind::byFollower:
                    for (int j = 0; j < count; ++j)
                        for (int d = 0; d < detectors; ++d)
                            values[d][j] = gainFollower ? envelope.followGain (values[d][j], d) : envelope.followLevel (values[d][j], d);

                    return;
            }
        }

    private:
        enum class Kind
        {
            plain,
            programDependent,
            programDependentInverted,
            byFollower
        };

        static Kind kindOf (const EnvelopeFollower& f) noexcept
        {
            if (! f.programDependent)
                return Kind::plain;

            if (f.levelReleaseStep == &EnvelopeFollower::autoReleaseLevel && f.gainReleaseStep == &EnvelopeFollower::autoReleaseGain)
                return Kind::programDependent;

            if (f.levelReleaseStep == &EnvelopeFollower::autoReleaseLevelInverted && f.gainReleaseStep == &EnvelopeFollower::autoReleaseGainInverted)
                return Kind::programDependentInverted;

            return Kind::byFollower;
        }

        struct Release
        {
            float coef, reference, attackLevel, attackTerm, referenceTerm, scale, offset;
        };

        /** One step of channel c as `kind` runs it (a constant, or the block's kind). */
        template <bool gainFollower, Kind stepKind, typename Float, typename Int>
        static float stepOf (float input, follower::Channel<Float, Int>& c, const follower::Settings& k, float& blend,
                             follower::PowerOfTenGuess& power) noexcept
        {
            if constexpr (stepKind == Kind::plain)
            {
                return follower::plainStep<gainFollower> (input, c, k);
            }
            else
            {
                constexpr bool inverted = stepKind == Kind::programDependentInverted;
                return follower::programDependentStep<gainFollower> (
                    input, c, k, blend, [&k, &blend, &power] (auto& channel, float x)
                    { follower::releaseStep<inverted> (x, channel, k, blend, power); },
                    power);
            }
        }

        template <bool gainFollower>
        float step (float input, int channel) noexcept
        {
            auto& r = release[channel];
            follower::Channel<float&, int&> c { gainFollower ? gainState[channel] : levelState[channel], holdCounters[channel],
                                                r.coef, r.reference, r.attackLevel, r.attackTerm, r.referenceTerm, r.scale, r.offset };

            switch (kind)
            {
                case Kind::plain: return stepOf<gainFollower, Kind::plain> (input, c, k, blend, powers[channel]);
                case Kind::programDependent: return stepOf<gainFollower, Kind::programDependent> (input, c, k, blend, powers[channel]);
                case Kind::programDependentInverted: return stepOf<gainFollower, Kind::programDependentInverted> (input, c, k, blend, powers[channel]);
                case Kind::byFollower: break;
            }

            return gainFollower ? envelope.followGain (input, channel) : envelope.followLevel (input, channel);
        }

        /** follow on locals, so that the stores of the values cannot be taken for stores of the
        states; the channels' steps alternate, so that their chains overlap. */
        template <int detectors, bool gainFollower, Kind stepKind>
        void followOnLocals (float* const (&values)[(std::size_t) detectors], int count) noexcept
        {
            follower::Channel<float, int> channels[(std::size_t) detectors];
            follower::PowerOfTenGuess guesses[(std::size_t) detectors];
            float blendOfBlock = blend;

            for (int d = 0; d < detectors; ++d)
            {
                const auto& r = release[d];
                channels[d] = { gainFollower ? gainState[d] : levelState[d], holdCounters[d],
                                r.coef, r.reference, r.attackLevel, r.attackTerm, r.referenceTerm, r.scale, r.offset };
            }

            const follower::Settings settings = k;

            for (int j = 0; j < count; ++j)
            {
#pragma GCC unroll 2
                for (int d = 0; d < detectors; ++d)
                    values[d][j] = stepOf<gainFollower, stepKind> (values[d][j], channels[d], settings, blendOfBlock, guesses[d]);
            }

            for (int d = 0; d < detectors; ++d)
            {
                const auto& c = channels[d];
                (gainFollower ? gainState[d] : levelState[d]) = c.state;
                holdCounters[d] = c.hold;
                release[d] = { c.coef, c.reference, c.attackLevel, c.attackTerm, c.referenceTerm, c.scale, c.offset };
            }

            blend = blendOfBlock;
        }

#if defined(__SSE2__)
        /** The plain step's constants in lanes. */
        struct LaneSettings
        {
            LaneSettings (const follower::Settings& k, bool gainFollower) noexcept
                : attackCoefs (_mm_set1_ps (k.attackCoef)),
                  releaseCoefs (_mm_set1_ps (k.releaseCoef)),
                  restLimit (_mm_set1_ps (gainFollower ? 1.0f : k.floor)),
                  holdLength (_mm_set1_epi32 (k.holdSamples))
            {
            }

            __m128 attackCoefs, releaseCoefs, restLimit;
            __m128i holdLength;
        };

        /** follower::plainStep lane by lane, with the choices as bit masks: attack and release
        alternate at random from one sample to the next, and a branch on them would be
        mispredicted often. `usedLanes`: the lanes (as bits) whose clamp matters. */
        template <bool gainFollower>
        static QORWREN_ALWAYS_INLINE __m128 stepInLanes (__m128 input, __m128 state, __m128i& hold, const LaneSettings& k, int usedLanes) noexcept
        {
            const __m128i zero = _mm_setzero_si128();
            const __m128 hundred = _mm_set1_ps (100.0f);
            const __m128 infinity = _mm_set1_ps (std::numeric_limits<float>::infinity());
            const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));

            const __m128 attack = gainFollower ? _mm_cmplt_ps (input, state) : _mm_cmplt_ps (state, input);
            const __m128i holding = _mm_cmpgt_epi32 (hold, zero);
            const __m128 resting = gainFollower ? _mm_cmplt_ps (state, k.restLimit) : _mm_cmplt_ps (k.restLimit, state);
            const __m128 releasing = _mm_andnot_ps (attack, _mm_andnot_ps (_mm_castsi128_ps (holding), resting));

            // The three outcomes' masks are ready before the moved states: one selection of three
            // keeps the chain from one state to the next a step shorter than two of two.
            const __m128 difference = _mm_sub_ps (state, input);
            const __m128 attacked = _mm_add_ps (_mm_mul_ps (difference, k.attackCoefs), input);
            const __m128 released = _mm_add_ps (_mm_mul_ps (difference, k.releaseCoefs), input);
            const __m128 kept = _mm_andnot_ps (_mm_or_ps (attack, releasing), state);
            __m128 next = _mm_or_ps (_mm_or_ps (_mm_and_ps (attack, attacked), _mm_and_ps (releasing, released)), kept);

            const __m128i attackBits = _mm_castps_si128 (attack);
            hold = _mm_or_si128 (_mm_and_si128 (attackBits, k.holdLength), _mm_andnot_si128 (attackBits, _mm_add_epi32 (hold, holding)));

            // A moving lane whose step rounded to nothing goes one float on toward its input
            // (follower::unstalled). Long runs of such steps end every slow release, so the lanes
            // are mended in place; the common case costs one comparison and a predicted branch.
            __m128 stalled = _mm_and_ps (_mm_or_ps (attack, releasing), _mm_cmpeq_ps (next, state));

            if (__builtin_expect ((_mm_movemask_ps (stalled) & usedLanes) != 0, 0))
            {
                const __m128 coefs = _mm_or_ps (_mm_and_ps (attack, k.attackCoefs), _mm_andnot_ps (attack, k.releaseCoefs));
                stalled = _mm_and_ps (stalled, _mm_and_ps (_mm_and_ps (_mm_cmpneq_ps (state, input), _mm_cmpgt_ps (state, _mm_setzero_ps())),
                                                           _mm_cmplt_ps (coefs, _mm_set1_ps (1.0f))));

                // Up: one more in the bits of a positive float; down: one less.
                const __m128i up = _mm_castps_si128 (_mm_cmpgt_ps (input, state));
                const __m128i step = _mm_sub_epi32 (_mm_set1_epi32 (-1), _mm_add_epi32 (up, up));
                const __m128 nudged = _mm_castsi128_ps (_mm_add_epi32 (_mm_castps_si128 (state), step));
                next = _mm_or_ps (_mm_and_ps (stalled, nudged), _mm_andnot_ps (stalled, next));
            }

            // The clamp, lane by lane, only when a lane needs it.
            const __m128 outside = _mm_or_ps (_mm_or_ps (_mm_cmpgt_ps (next, hundred), _mm_cmpeq_ps (_mm_and_ps (next, magnitude), infinity)),
                                              _mm_or_ps (_mm_cmplt_ps (next, _mm_setzero_ps()), _mm_cmpunord_ps (next, next)));

            if (__builtin_expect ((_mm_movemask_ps (outside) & usedLanes) != 0, 0))
            {
                alignas (16) float lanes[4];
                _mm_store_ps (lanes, next);

                for (float& lane : lanes)
                    lane = follower::clampState (lane);

                next = _mm_load_ps (lanes);
            }

            return next;
        }

        /** The plain follow with the channels in the lanes of one register (stepInLanes). */
        template <int detectors, bool gainFollower>
        void followInLanes (float* const (&values)[(std::size_t) detectors], int count) noexcept
        {
            float* const first = values[0];
            float* const second = values[detectors - 1];
            const int usedLanes = detectors == 2 ? 3 : 1;

            __m128 state = _mm_setr_ps (gainFollower ? gainState[0] : levelState[0], gainFollower ? gainState[1] : levelState[1], 0.0f, 0.0f);
            __m128i hold = _mm_setr_epi32 (holdCounters[0], holdCounters[1], 0, 0);
            const LaneSettings lanes (k, gainFollower);

            for (int j = 0; j < count; ++j)
            {
                const __m128 input = _mm_unpacklo_ps (_mm_load_ss (first + j), _mm_load_ss (second + j));
                state = stepInLanes<gainFollower> (input, state, hold, lanes, usedLanes);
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

    public:
        /** The plain steps of both channels for a chain of samples in which each step's input waits
        for the step before (feedback detection): each channel's state in a register of its own
        (every lane alike), so that the two chains stay apart and no state passes through
        memory. The states go back to the steps when it is destroyed. Only while isPlain. */
        template <bool gainFollower>
        class ChainSteps
        {
        public:
            explicit ChainSteps (FollowerSteps& s) noexcept
                : steps (s), lanes (s.k, gainFollower)
            {
                for (int c = 0; c < 2; ++c)
                {
                    state[c] = _mm_set1_ps (gainFollower ? s.gainState[c] : s.levelState[c]);
                    hold[c] = _mm_set1_epi32 (s.holdCounters[c]);
                }
            }

            ~ChainSteps()
            {
                for (int c = 0; c < 2; ++c)
                {
                    (gainFollower ? steps.gainState[c] : steps.levelState[c]) = _mm_cvtss_f32 (state[c]);
                    steps.holdCounters[c] = _mm_cvtsi128_si32 (hold[c]);
                }
            }

            ChainSteps (const ChainSteps&) = delete;
            ChainSteps& operator= (const ChainSteps&) = delete;

            /** followGain or followLevel (as gainFollower) of channel c. Every lane takes the
            same step: a broadcast costs the chain less than clearing the other lanes. */
            float operator() (float input, int c) noexcept
            {
                state[c] = stepInLanes<gainFollower> (_mm_set1_ps (input), state[c], hold[c], lanes, 1);
                return _mm_cvtss_f32 (state[c]);
            }

        private:
            FollowerSteps& steps;
            const LaneSettings lanes;
            __m128 state[2];
            __m128i hold[2];
        };

        /** True while the steps are the plain ones, which ChainSteps takes. */
        bool isPlain() const noexcept { return kind == Kind::plain; }
#endif

    private:
        EnvelopeFollower& envelope;
        const Kind kind;
        const follower::Settings k;
        float blend;
        float levelState[2], gainState[2];
        int holdCounters[2];
        Release release[2];
        follower::PowerOfTenGuess powers[2];
    };

    /** getGain's plain cases without a branch: a level below the knee (gain 1), and one on the line
    above it, where the gain is one power of two of the level's logarithm (the steps of getGain
    and fastmath::exp2). The curve's settings are taken when it is made. */
    struct CurveLine
    {
        explicit CurveLine (const TransferCurve& curve) noexcept
            : kneeLow (curve.kneeLowLevel),
              kneeHigh (curve.kneeHighLevel),
              floor (levelFloor),
              slopeHi (curve.lineLogSlopeHi),
              slopeLo (curve.lineLogSlopeLo),
              offset (curve.lineLogOffset),
              slope (curve.lineLogSlope),
              folded (curve.lineFolded ? 1 : 0)
        {
        }

        /** curve.getGain (level), bit for bit, where `full` comes back 0; where it comes back 1 (in the
        knee, below the level floor, not a positive normal float, extreme line settings) the gain
        is getGain's to give. The choices are selections of bits: a conditional expression would
        be compiled as a branch around the float steps (a loop of these is vectorised). */
        float gainOf (float level, int& full) const noexcept
        {
            return gainOf (level, kneeLow, kneeHigh, floor, slopeHi, slopeLo, offset, slope, folded, full);
        }

        /** gainOf with the curve's terms given (those of one sample while the threshold ramps). */
        static float gainOf (float level, float kneeLow, float kneeHigh, float floor, float slopeHi, float slopeLo,
                             float offset, float slope, int folded, int& full) noexcept
        {
            using namespace fastmath::detail;

            const int inKnee = (level > kneeLow) & (level < kneeHigh);
            const int above = level >= kneeHigh;
            const int below = ! inKnee & ! above;

            const auto log = fastmath::splitLog (level);
            const float logGain = ((slopeHi * log.exponent + offset) + slopeLo * log.exponent) + slope * log.fractionLog2();

            const float shifted = logGain + roundingShift;
            // Unsigned, so that the lanes whose result is replaced cannot overflow.
            const std::uint32_t k = bitsOf (shifted) - (std::uint32_t) roundingShiftBits;
            const float z = logGain - (shifted - roundingShift);
            const float power = exp2Polynomial (z) * floatOf ((k + 127u) << 23);

            const int line = above & ! inKnee & folded & fastmath::isPositiveNormal (level) & ! (level < floor)
                             & (std::fabs (logGain) <= 126.0f);

            // std::min (power, 1.0f), and 1 below the knee.
            const std::uint32_t capped = 0u - (std::uint32_t) (1.0f < power);
            const std::uint32_t lineBits = (bitsOf (1.0f) & capped) | (bitsOf (power) & ~capped);
            const std::uint32_t one = 0u - (std::uint32_t) below;

            full = ! below & ! line;
            return floatOf ((bitsOf (1.0f) & one) | (lineBits & ~one));
        }

        float kneeLow, kneeHigh, floor, slopeHi, slopeLo, offset, slope;
        int folded;
    };

    /** staticGains with the terms of each level's own sample (`steps`, count at most steps.count):
    getGain as the curve was at that sample. The curve's terms are those of the last step again
    when it returns. */
    void staticGainsRamped (TransferCurve& curve, const CurveSteps& steps, const float* levels, float* gains, int count) noexcept;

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
        void staticGainsRampedWide (TransferCurve& curve, const CurveSteps& steps, const float* levels, float* gains, int count) noexcept;
        void staticGainsRampedAvx2 (TransferCurve& curve, const CurveSteps& steps, const float* levels, float* gains, int count) noexcept;

        /** Every AVX2 kernel (these and the look-ahead ring's lowering) runs while set: set when the
        library loads where the processor has AVX2. The tests clear it between blocks to run the
        baseline forms and compare them bit for bit; nothing else writes it. */
        extern bool hasAvx2;

        /** Whether the processor has AVX2, as detected when the library loaded. */
        extern const bool processorHasAvx2;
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

        /** A chain of `count` samples whose levels wait for the gains before them (feedback
        detection): body (j, gainOf) for each sample j in order, where gainOf (level, channel)
        gives the gains of operator(). While the follower's steps are the plain ones, they run
        on registers (FollowerSteps::ChainSteps) for the whole chain. */
        template <typename Body>
        void chainOf (int count, Body&& body) noexcept
        {
#if defined(__SSE2__)
            if (follower.isPlain())
            {
                if (levelFirst)
                {
                    FollowerSteps::ChainSteps<false> steps (follower);
                    const auto gainOf = [this, &steps] (float level, int channel)
                    { return curve.getGain (steps (level, channel)); };

                    for (int j = 0; j < count; ++j)
                        body (j, gainOf);
                }
                else
                {
                    FollowerSteps::ChainSteps<true> steps (follower);
                    const auto gainOf = [this, &steps] (float level, int channel)
                    { return steps (curve.getGain (level), channel); };

                    for (int j = 0; j < count; ++j)
                        body (j, gainOf);
                }

                return;
            }
#endif

            for (int j = 0; j < count; ++j)
                body (j, *this);
        }

        /** The gains of `count` levels of each of `detectors` channels at once, for a curve that
        does not change meanwhile or, with `steps`, one whose terms of each sample are given: `levels` become the curve's inputs (the followed levels when
        the level is followed first) and `gains` the gains. */
        template <int detectors>
        void gainsOf (float* const (&levels)[(std::size_t) detectors], float* const (&gains)[(std::size_t) detectors], int count,
                      const CurveSteps* steps = nullptr) noexcept
        {
            if (levelFirst)
                follower.follow<detectors, false> (levels, count);

            for (int d = 0; d < detectors; ++d)
            {
                if (steps != nullptr)
                    staticGainsRamped (curve, *steps, levels[d], gains[d], count);
                else
                    staticGains (curve, levels[d], gains[d], count);
            }

            if (! levelFirst)
                follower.follow<detectors, true> (gains, count);
        }

    private:
        TransferCurve& curve;
        const bool levelFirst;
        FollowerSteps follower;
    };

} // namespace routines
