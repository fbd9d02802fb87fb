#include "engine/CurveThresholdRamp.h"

#include "engine/GainKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
    using fastmath::detail::bitsOf;
    using fastmath::detail::floatOf;
    using routines::CurveSteps;

    /** What a threshold step computes from: the ratio and knee terms of the curve's last
        derivation from its settings and the products of the update operations that leave the
        threshold out, and what a hard knee's step keeps as the curve has it. */
    struct Terms
    {
        explicit Terms (const TransferCurve& c) noexcept
            : shape (CurveThresholdRamp::shapeOf (c))
        {
            ratioTerm = c.ratioTerm;
            slope = c.slope;
            kneeWidth = c.kneeWidth;
            kneeA = -1.0f / c.kneeWidth;
            oneMinusSlope = 1.0 - (double) c.slope;
            lineSlopeFinite = std::isfinite (c.lineLogSlope) && std::isfinite (c.lineLogSlopeLo);
            logSlope = c.lineLogSlope;
            logSlopeHi = c.lineLogSlopeHi;
            logSlopeLo = c.lineLogSlopeLo;
            keptKneeA = c.kneeA;
            keptKneeB = c.kneeB;
            keptKneeC = c.kneeC;
        }

        CurveThresholdRamp::Shape shape;
        bool lineSlopeFinite;
        double oneMinusSlope;
        float ratioTerm, slope, kneeWidth, kneeA;
        float logSlope, logSlopeHi, logSlopeLo;

        /** What a hard knee's steps keep: the parabola. */
        float keptKneeA, keptKneeB, keptKneeC;
    };

    /** fromNormalisedLevel (n) as fastmath::pow10's steps without its range check: the same value
        where isLevelInRange (n). No branch, so that a loop of these is vectorised. */
    QORWREN_ALWAYS_INLINE float levelInRangeOf (float n) noexcept
    {
        using namespace fastmath::detail;

        const float x = (1.0f - n) * -96.0f / 20.0f;
        const float shifted = x * log2of10 + roundingShift;
        // Unsigned, so that the values replaced by levelOf cannot overflow.
        const std::uint32_t k = bitsOf (shifted) - (std::uint32_t) roundingShiftBits;
        const float kf = shifted - roundingShift;
        const float r = (x - kf * log10of2Hi) - kf * log10of2Lo;
        return pow10Polynomial (r) * floatOf ((k + 127u) << 23);
    }

    QORWREN_ALWAYS_INLINE bool isLevelInRange (float n) noexcept { return std::fabs ((1.0f - n) * -96.0f / 20.0f) <= 37.5f; }

    /** fromNormalisedLevel (n), given levelInRangeOf (n). */
    float levelOf (float n, float inRange) noexcept { return isLevelInRange (n) ? inRange : fromNormalisedLevel (n); }

    /** The terms of every step, each step in its own lane, for a hard knee (hard, as
        k.shape.hardKnee) or a soft one: the same operations on the same values as the update
        operations, so the same terms bit for bit. `k` by value: the stores of the steps cannot
        alias it. One pass without a branch on the threshold: where a soft knee's parabola
        degenerates into the line (thresholds below 0.001) its terms are computed all the same and
        left unused, and the choices are selections of bits (a conditional expression would move
        the division into a branch of its own). The knee levels outside the range of the plain
        powers are mended after it. */
    template <bool hard>
    QORWREN_ALWAYS_INLINE void stepsOf (const Terms k, const float* thresholds, int count, CurveSteps& s) noexcept
    {
        int anyOutside = 0;

        for (int j = 0; j < count; ++j)
        {
            const float t = thresholds[j];
            const float kneeStart = hard ? t : t - k.shape.kneeHalfWidth;
            const float kneeEnd = t + k.shape.kneeHalfWidth;
            const float intercept = k.ratioTerm * t;
            const float offset = TransferCurve::lineLogOffsetOf (k.oneMinusSlope, intercept);
            const float lowLevel = levelInRangeOf (kneeStart);
            anyOutside |= (int) ! isLevelInRange (kneeStart) | (int) (! hard && ! isLevelInRange (kneeEnd));

            s.kneeLow[j] = lowLevel;
            s.kneeHigh[j] = hard ? lowLevel : levelInRangeOf (kneeEnd);
            s.offset[j] = offset;
            s.folded[j] = (int) (k.lineSlopeFinite & std::isfinite (offset));
            s.intercept[j] = intercept;
            s.slopeHi[j] = k.logSlopeHi;
            s.slopeLo[j] = k.logSlopeLo;
            s.slope[j] = k.logSlope;
            s.lineSlope[j] = k.slope;

            if constexpr (hard)
            {
                s.kneeA[j] = k.keptKneeA;
                s.kneeB[j] = k.keptKneeB;
                s.kneeC[j] = k.keptKneeC;
            }
            else
            {
                const std::uint32_t line = 0u - (std::uint32_t) (t < 0.001f);
                const auto choose = [line] (float ofLine, float ofParabola) noexcept
                {
                    return floatOf ((bitsOf (ofLine) & line) | (bitsOf (ofParabola) & ~line));
                };

                const float w = k.kneeWidth;
                const float vertexN = k.shape.vertexNOf (t);
                const float vertexY = k.shape.vertexYOf (t);
                s.kneeA[j] = choose (0.0f, k.kneeA);
                s.kneeB[j] = choose (k.slope, vertexN * 2.0f / w);
                s.kneeC[j] = choose (intercept, vertexY - vertexN * vertexN / w);
            }
        }

        if (anyOutside != 0)
        {
            const auto& shape = k.shape;

            for (int j = 0; j < count; ++j)
            {
                s.kneeLow[j] = levelOf (shape.kneeStartOf (thresholds[j]), s.kneeLow[j]);
                s.kneeHigh[j] = hard ? s.kneeLow[j] : levelOf (shape.kneeEndOf (thresholds[j]), s.kneeHigh[j]);
            }
        }
    }

    QORWREN_ALWAYS_INLINE void deriveStepsOf (const Terms& k, const float* thresholds, int count, CurveSteps& steps) noexcept
    {
        if (k.shape.hardKnee)
            stepsOf<true> (k, thresholds, count, steps);
        else
            stepsOf<false> (k, thresholds, count, steps);
    }

    QORWREN_VECTORISE void deriveStepsWide (const Terms& k, const float* thresholds, int count, CurveSteps& steps) noexcept
    {
        deriveStepsOf (k, thresholds, count, steps);
    }

#if QORWREN_AVX2_CLONE
    __attribute__ ((target ("avx2"))) QORWREN_VECTORISE void deriveStepsAvx2 (const Terms& k, const float* thresholds, int count, CurveSteps& steps) noexcept
    {
        deriveStepsOf (k, thresholds, count, steps);
    }
#else
    void deriveStepsAvx2 (const Terms& k, const float* thresholds, int count, CurveSteps& steps) noexcept
    {
        deriveStepsOf (k, thresholds, count, steps);
    }
#endif
} // namespace

CurveThresholdRamp::Shape CurveThresholdRamp::shapeOf (const TransferCurve& c) noexcept
{
    // In their order of evaluation in the update operations.
    const float m = c.ratioTerm;
    const float w = c.kneeWidth;

    Shape k;
    k.hardKnee = w < 0.001f;
    k.kneeHalfWidth = w * 0.25f * m;
    k.kneeEndOutOffset = c.invRatio * k.kneeHalfWidth;
    k.vertexNOffset = (2.0f - m) * (w * 0.25f);
    k.vertexYOffset = (1.0f - m) * (w * 0.25f);
    return k;
}

void CurveThresholdRamp::deriveSteps (const TransferCurve& curve, const float* thresholds, int count, CurveSteps& steps) noexcept
{
    const Terms k (curve);
    count = std::clamp (count, 0, CurveSteps::length);

    if (routines::detail::hasAvx2)
        deriveStepsAvx2 (k, thresholds, count, steps);
    else
        deriveStepsWide (k, thresholds, count, steps);
}

void CurveThresholdRamp::prepareRun (const ParameterRamp& ramp, const TransferCurve& curve) noexcept
{
    runThresholds[0] = ramp.current;
    const int count = 1 + (ramp.active ? ramp.upcomingValues (runThresholds + 1, CurveSteps::length - 1) : 0);

    deriveSteps (curve, runThresholds, count, run);
    run.count = count;
    runShape = shapeOf (curve);
    next = 0;
    runDerivation = curve.derivations;
}

int CurveThresholdRamp::takeSteps (ParameterRamp& ramp, TransferCurve& curve, CurveSteps& steps, int count) noexcept
{
    if (count <= 0 || ! ramp.active || curve.settingsChanged.load (std::memory_order_acquire) || ! curve.fieldsOfSettings)
        return 0;

    float thresholds[CurveSteps::length];
    const int taken = ramp.advanceRun (thresholds, std::min (count, CurveSteps::length));
    deriveSteps (curve, thresholds, taken, steps);

    // The curve after the last step. A soft knee's vertex stays as the last step at or above
    // 0.001 left it.
    const int last = taken - 1;
    const Shape shape = shapeOf (curve);

    if (! shape.hardKnee && thresholds[last] < 0.001f)
    {
        for (int j = last - 1; j >= 0; --j)
        {
            if (! (thresholds[j] < 0.001f))
            {
                applyShape (shape, thresholds[j], curve);
                break;
            }
        }
    }

    steps.install (curve, last);
    applyShape (shape, thresholds[last], curve);
    curve.threshold.store (thresholds[last], std::memory_order_relaxed);

    // These steps passed a run prepared for the steps one by one.
    run.count = next = 0;
    return taken;
}
