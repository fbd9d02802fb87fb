#include "engine/GainKernels.h"

#include <algorithm>
#include <cstdint>

// The first loop of staticGainsOf is written for the vectoriser; it is asked for at every
// optimisation level that runs it, so that the tests' builds check the code the release build
// runs. Where the processor has AVX2 (without FMA: every product and sum stays a single rounding,
// as in the scalar form) the loop also runs eight lanes wide.
#if defined(__GNUC__) && ! defined(__clang__)
 #define QORWREN_VECTORISE __attribute__ ((optimize ("tree-vectorize", "vect-cost-model=dynamic")))
#else
 #define QORWREN_VECTORISE
#endif

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
 #define QORWREN_AVX2_CLONE 1
#endif

namespace routines
{
namespace
{
#if defined(__GNUC__)
__attribute__ ((always_inline))
#endif
inline void staticGainsOf (const TransferCurve& curve, const float* levels, float* gains, int count) noexcept
{
    using namespace fastmath::detail;

    const float kneeLow = curve.kneeLowLevel;
    const float kneeHigh = curve.kneeHighLevel;
    const float floor = levelFloor;
    const float slopeHi = curve.lineLogSlopeHi;
    const float slopeLo = curve.lineLogSlopeLo;
    const float offset = curve.lineLogOffset;
    const float slope = curve.lineLogSlope;
    const int folded = curve.lineFolded ? 1 : 0;

    constexpr int run = 64;
    std::uint8_t full[run];

    for (int start = 0; start < count; start += run)
    {
        const int n = std::min (run, count - start);
        const float* in = levels + start;
        float* out = gains + start;
        int anyFull = 0;

        // The steps of getGain and fastmath::exp2 above the knee, on every level; where they do
        // not apply the result is replaced below.
        for (int i = 0; i < n; ++i)
        {
            const float level = in[i];
            const int inKnee = (level > kneeLow) & (level < kneeHigh);
            const int above = level >= kneeHigh;
            const int below = ! inKnee & ! above;

            const auto log = fastmath::splitLog (level);
            const float logGain = ((slopeHi * log.exponent + offset) + slopeLo * log.exponent) + slope * log.fractionLog2();

            const float shifted = logGain + roundingShift;
            // Unsigned, so that the lanes whose result is replaced below cannot overflow.
            const std::uint32_t k = bitsOf (shifted) - (std::uint32_t) roundingShiftBits;
            const float z = logGain - (shifted - roundingShift);
            const float power = exp2Polynomial (z) * floatOf ((k + 127u) << 23);

            const int line = above & ! inKnee & folded & fastmath::isPositiveNormal (level) & ! (level < floor)
                             & (std::fabs (logGain) <= 126.0f);

            // std::min (power, 1.0f) and the choice of 1 below the knee as selections of bits:
            // a conditional expression would be compiled as a branch around the float steps.
            const std::uint32_t capped = 0u - (std::uint32_t) (1.0f < power);
            const std::uint32_t lineBits = (bitsOf (1.0f) & capped) | (bitsOf (power) & ~capped);
            const std::uint32_t one = 0u - (std::uint32_t) below;
            out[i] = floatOf ((bitsOf (1.0f) & one) | (lineBits & ~one));

            full[i] = (std::uint8_t) (! below & ! line);
            anyFull |= full[i];
        }

        if (anyFull != 0)
            for (int i = 0; i < n; ++i)
                if (full[i] != 0)
                    out[i] = curve.getGain (in[i]);
    }
}
} // namespace

namespace detail
{
    QORWREN_VECTORISE void staticGainsWide (const TransferCurve& curve, const float* levels, float* gains, int count) noexcept
    {
        staticGainsOf (curve, levels, gains, count);
    }

   #if QORWREN_AVX2_CLONE
    __attribute__ ((target ("avx2"))) QORWREN_VECTORISE
    void staticGainsAvx2 (const TransferCurve& curve, const float* levels, float* gains, int count) noexcept
    {
        staticGainsOf (curve, levels, gains, count);
    }

    // Taken while the library loads, before any thread asks: no lazy initialisation (and no lock)
    // on the audio thread.
    static bool detectAvx2() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2");
    }

    const bool hasAvx2 = detectAvx2();
   #else
    const bool hasAvx2 = false;

    void staticGainsAvx2 (const TransferCurve& curve, const float* levels, float* gains, int count) noexcept
    {
        staticGainsOf (curve, levels, gains, count);
    }
   #endif
} // namespace detail

void staticGains (const TransferCurve& curve, const float* levels, float* gains, int count) noexcept
{
    if (detail::hasAvx2)
        detail::staticGainsAvx2 (curve, levels, gains, count);
    else
        detail::staticGainsWide (curve, levels, gains, count);
}
} // namespace routines
