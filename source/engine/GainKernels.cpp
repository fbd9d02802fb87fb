/*
 * Turns arrays of levels into gains in two passes: a branch-free loop computes each gain and flags
 * the levels it can't settle, then a scalar loop redoes the flagged ones through getGain. One pair
 * of templates-by-inlining serves a fixed curve and a curve whose terms change per sample, and
 * thin wrappers compile each body for the baseline and for AVX2. The public entry points choose a
 * wrapper on every call by reading the shared flag hasAvx2. The fixed form leaves the curve
 * untouched, while the ramped form may rewrite its terms on the way and so needs it mutable.
 */
#include "engine/GainKernels.h"

#include <algorithm>
#include <cstdint>

// The first loop of staticGainsOf is written for the vectoriser (QORWREN_VECTORISE), and runs
// eight lanes wide where the processor has AVX2 (QORWREN_AVX2_CLONE).
namespace routines
{
    namespace
    {
#if defined(__GNUC__)
        __attribute__ ((always_inline))
#endif
        inline void
            staticGainsOf (const TransferCurve& curve, const float* levels, float* gains, int count) noexcept
        {
            const CurveLine line (curve);

            // Working in short runs keeps the flags in a small stack array and confines the second
            // pass to runs that need it: a count of 150 is handled as 64, 64 and 22.
            constexpr int run = 64;
            std::uint8_t full[run];

            for (int start = 0; start < count; start += run)
            {
                const int n = std::min (run, count - start);
                const float* in = levels + start;
                float* out = gains + start;
                int anyFull = 0;

                for (int i = 0; i < n; ++i)
                {
                    int f;
                    // Where f comes back 1, the value stored here is provisional and is
                    // overwritten below.
                    out[i] = line.gainOf (in[i], f);
                    full[i] = (std::uint8_t) f;
                    anyFull |= f;
                }

                if (anyFull != 0)
                    for (int i = 0; i < n; ++i)
                        if (full[i] != 0)
                            out[i] = curve.getGain (in[i]);
            }
        }

#if defined(__GNUC__)
        __attribute__ ((always_inline))
#endif
        inline void
            staticGainsRampedOf (TransferCurve& curve, const CurveSteps& steps, const float* levels, float* gains, int count) noexcept
        {
            // Samples past steps.count have no terms, so their gains stay unwritten. The flag
            // array below relies on steps.count being at most CurveSteps::length.
            count = std::min (count, steps.count);
            const float floor = levelFloor;
            std::uint8_t full[CurveSteps::length];
            int anyFull = 0;

            for (int i = 0; i < count; ++i)
            {
                int f;
                gains[i] = CurveLine::gainOf (levels[i], steps.kneeLow[i], steps.kneeHigh[i], floor, steps.slopeHi[i], steps.slopeLo[i],
                                              steps.offset[i], steps.slope[i], steps.folded[i], f);
                full[i] = (std::uint8_t) f;
                anyFull |= f;
            }

            // Leaves the curve as the caller passed it, and also keeps an empty block from
            // reaching the install of step -1 at the end.
            if (anyFull == 0)
                return;

            for (int i = 0; i < count; ++i)
            {
                if (full[i] != 0)
                {
                    // getGain reads the curve's own terms, so those of sample i must be in place
                    // before the call.
                    steps.install (curve, i);
                    gains[i] = curve.getGain (levels[i]);
                }
            }

            // Uses steps.count rather than count, so the curve ends on the block's last step even
            // when fewer levels were asked for.
            steps.install (curve, steps.count - 1);
        }
    } // namespace

    namespace detail
    {
        QORWREN_VECTORISE void staticGainsRampedWide (TransferCurve& curve, const CurveSteps& steps, const float* levels, float* gains, int count) noexcept
        {
            staticGainsRampedOf (curve, steps, levels, gains, count);
        }

#if QORWREN_AVX2_CLONE
        __attribute__ ((target ("avx2"))) QORWREN_VECTORISE void staticGainsRampedAvx2 (TransferCurve& curve, const CurveSteps& steps, const float* levels, float* gains, int count) noexcept
        {
            staticGainsRampedOf (curve, steps, levels, gains, count);
        }
#else
        // Keeps the name defined in builds without the clone; it then gives the baseline result.
        void staticGainsRampedAvx2 (TransferCurve& curve, const CurveSteps& steps, const float* levels, float* gains, int count) noexcept
        {
            staticGainsRampedOf (curve, steps, levels, gains, count);
        }
#endif

    } // namespace detail

    namespace detail
    {
        QORWREN_VECTORISE void staticGainsWide (const TransferCurve& curve, const float* levels, float* gains, int count) noexcept
        {
            staticGainsOf (curve, levels, gains, count);
        }

#if QORWREN_AVX2_CLONE
        __attribute__ ((target ("avx2"))) QORWREN_VECTORISE void staticGainsAvx2 (const TransferCurve& curve, const float* levels, float* gains, int count) noexcept
        {
            staticGainsOf (curve, levels, gains, count);
        }

        // Taken while the library loads, before any thread asks: no lazy initialisation (and no lock)
        // on the audio thread.
        static bool detectAvx2() noexcept
        {
            // Needed before the query below, because this runs during static initialisation, when
            // the processor data may not have been filled in yet.
            __builtin_cpu_init();
            return __builtin_cpu_supports ("avx2");
        }

        const bool processorHasAvx2 = detectAvx2();
#else
        const bool processorHasAvx2 = false;

        void staticGainsAvx2 (const TransferCurve& curve, const float* levels, float* gains, int count) noexcept
        {
            staticGainsOf (curve, levels, gains, count);
        }
#endif

        // Must stay below processorHasAvx2, since dynamic initialisation within a file follows
        // definition order. Until it has run, the flag reads false and calls take the baseline
        // form.
        bool hasAvx2 = processorHasAvx2;
    } // namespace detail

    void staticGains (const TransferCurve& curve, const float* levels, float* gains, int count) noexcept
    {
        if (detail::hasAvx2)
            detail::staticGainsAvx2 (curve, levels, gains, count);
        else
            detail::staticGainsWide (curve, levels, gains, count);
    }
} // namespace routines

namespace routines
{
    void staticGainsRamped (TransferCurve& curve, const CurveSteps& steps, const float* levels, float* gains, int count) noexcept
    {
        if (detail::hasAvx2)
            detail::staticGainsRampedAvx2 (curve, steps, levels, gains, count);
        else
            detail::staticGainsRampedWide (curve, steps, levels, gains, count);
    }
} // namespace routines
