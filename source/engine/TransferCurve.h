#pragma once

#include "engine/EnvelopeFollower.h"
#include "engine/LevelScale.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

// Inlined into its callers, so that a loop of the curve's steps is compiled with the callers'
// instruction set and vectoriser settings (the batched kernels of GainKernels.cpp).
#if defined(__GNUC__)
# define QORWREN_CURVE_INLINE __attribute__ ((always_inline)) inline
#else
# define QORWREN_CURVE_INLINE inline
#endif

/** The compressor's static characteristic on the normalised 96 dB level scale (LevelScale.h):
    below the knee y = n (gain 1), above it y = T + (n - T) / r, joined by a parabola centred on the
    threshold T. It owns the envelope follower and combines the two into the gain of one channel.

    Threads. A curve belongs to one thread, its owner: the audio thread for the engine's curve, the
    message thread for the graph's.
    - Any thread may call setThreshold, setRatio and setKnee; they store the setting and raise
      settingsChanged.
    - Only the owner calls applyPendingSettings, rampThreshold, the update operations, getGain and
      computeGain, and only the owner touches followerMode, the derived fields and the follower
      (except its holdSamples).
    The owner is thus the single writer of the derived fields, so they never mix two settings for
    longer than until the next applyPendingSettings. */
struct TransferCurve
{
    //==============================================================================
    /** The threshold on the normalised scale, (-96 - dB) / -96; any thread. A NaN is refused, as it
        would turn every gain into NaN. */
    void setThreshold (float normalisedThreshold) noexcept;

    /** Compression ratio; magnitudes above 999 limit; any thread. A NaN is refused. */
    void setRatio (float newRatio) noexcept;

    /** The knee control value (0 to 1.92); any thread. A NaN is refused. */
    void setKnee (float newKnee) noexcept;

    /** Owner thread (for the engine's curve: at the start of every block). When a setting changed
        since the last call, recomputes the derived fields: updateRatio, kneeWidth = kneeScale x knee,
        updateThresholdAndKnee. */
    void applyPendingSettings() noexcept;

    /** The most thresholds prepareThresholdRun takes at once. */
    static constexpr int thresholdRunLength = 64;

    /** Owner thread, while the threshold ramps: the thresholds of the ramp's coming steps, in
        order (the present step's first; at most thresholdRunLength). Their powers are computed
        together, several in one vector register, and rampThreshold takes them over step by step
        (for an exact match of the value only). Does nothing unless wantsThresholdRun. */
    void prepareThresholdRun (const float* thresholds, int count) noexcept;

    /** True while rampThreshold would compute its powers alone: the prepared run is used up, or a
        derivation from the settings made it void. Owner thread. */
    bool wantsThresholdRun() const noexcept { return rampTermsCurrent && thresholdRun.next >= thresholdRun.count; }

    /** Owner thread, once per sample while the threshold ramps: stores the threshold and recomputes
        the derived fields as applyPendingSettings does, with the same results. Only the terms that
        depend on the threshold are computed afresh (or taken from the prepared run); the ratio and
        knee terms are the ones derived last, unless a setting was stored meanwhile. */
    void rampThreshold (float normalisedThreshold) noexcept
    {
        threshold.store (normalisedThreshold, std::memory_order_relaxed);

        // A setting stored meanwhile is taken over at once; its flag stays raised for
        // applyPendingSettings, as the derivation is the same.
        if (takesThresholdSteps())
            deriveFromThreshold (normalisedThreshold);
        else
            deriveFromSettings();
    }

    /** True while rampThreshold derives from the threshold alone (no setting stored since the
        last derivation). Owner thread. */
    bool takesThresholdSteps() const noexcept
    {
        return rampTermsCurrent && ! settingsChanged.load (std::memory_order_acquire);
    }

    /** rampThreshold for `count` steps (at most thresholdRunLength) while takesThresholdSteps, the
        steps' thresholds given in order: the terms getGain reads at each step go to `steps` (its
        arrays kneeLow, kneeHigh, slopeHi, slopeLo, offset, slope, folded, kneeA, kneeB, kneeC,
        lineSlope and intercept, from index 0), and the curve is left as the last step leaves it.
        The same operations as rampThreshold, so the same values bit for bit, but lane by lane:
        the steps depend on their own threshold only. Owner thread. */
    template <typename Steps>
    QORWREN_CURVE_INLINE void rampThresholdSteps (const float* thresholds, int count, Steps& steps) noexcept
    {
        count = std::min (count, thresholdRunLength);

        if (count <= 0)
            return;

        // In registers: the stores to `steps` cannot alias them.
        const RampTerms k = rampTerms;

        if (k.hardKnee)
            thresholdStepsOf<true> (k, thresholds, count, steps);
        else
            thresholdStepsOf<false> (k, thresholds, count, steps);

        // The curve after the last step. A soft knee's vertex stays as the last step at or above
        // 0.001 left it.
        const int last = count - 1;

        if (! k.hardKnee && thresholds[last] < 0.001f)
        {
            for (int j = last - 1; j >= 0; --j)
            {
                if (! (thresholds[j] < 0.001f))
                {
                    k.deriveStep (thresholds[j], steps.offset[j], steps.kneeLow[j], steps.kneeHigh[j], *this);
                    break;
                }
            }
        }

        k.deriveStep (thresholds[last], steps.offset[last], steps.kneeLow[last], steps.kneeHigh[last], *this);
        threshold.store (thresholds[last], std::memory_order_relaxed);

        // A prepared run belongs to steps taken one by one; these ones passed it.
        thresholdRun.next = thresholdRun.count = 0;
    }

    //==============================================================================
    /** The static gain for one linear level; never above 1. A NaN level gives 1. Owner thread. */
    float getGain (const float& level) const noexcept
    {
        const bool inKnee = level > kneeLowLevel && level < kneeHighLevel;

        if (! inKnee && ! (level >= kneeHighLevel))
            return 1.0f;

        // Zero, denormal and infinite levels (the knee may start at 0 with extreme settings).
        if (! fastmath::isPositiveNormal (level))
            return getGainOfUnusualLevel (level);

        // One logarithm serves n and the division by the level.
        const auto log = fastmath::splitLog (level);

        if (! inKnee && lineFolded && ! (level < levelFloor))
        {
            // Above the knee: log2 of the gain is linear in log2 of the level.
            const float logGain = ((lineLogSlopeHi * log.exponent + lineLogOffset) + lineLogSlopeLo * log.exponent)
                                  + lineLogSlope * log.fractionLog2();
            return std::min (fastmath::exp2 (logGain), 1.0f);
        }

        const float n = level < levelFloor ? 0.0f : normalisedLevelOf (log);
        const float y = inKnee ? (kneeA * n * n + kneeB * n) + kneeC : slope * n + intercept;

        // Levels below the floor take the knee at n = 0, which can lie above them: never boost.
        return std::min (fromNormalisedLevelOver (y, level, log), 1.0f);
    }

    /** The ratio terms, after ratio or threshold changed. Owner thread. */
    void updateRatio() noexcept;

    /** Line, knee points and knee parabola, after threshold, ratio or kneeWidth changed. Owner thread. */
    void updateThresholdAndKnee() noexcept;

    /** The knee parabola alone; called by updateThresholdAndKnee. Owner thread. */
    void updateKneeCoefficients() noexcept;

    /** The gain of one channel (0 or 1) for one sample, curve and follower in the order of
        followerMode. Owner thread. */
    float computeGain (const float& level, const int& channel) noexcept
    {
        if (followerMode == 0)
            return getGain (follower.followLevel (level, channel));

        return follower.followGain (getGain (level), channel);
    }

    //==============================================================================
    /** 0: follow the level, then apply the curve; 1: apply the curve, then follow the gain. Owner thread. */
    int followerMode = 1;

    // Settings, stored from any thread.
    std::atomic<float> threshold { 1.0f };
    std::atomic<float> ratio { 1.0f };
    std::atomic<float> knee { 0.0f };

    /** Raised after a setting was stored; consumed by applyPendingSettings. Starts raised, so that the
        first call derives the curve of the initial settings (gain 1) instead of using zeroed fields. */
    std::atomic<bool> settingsChanged { true };

    // Derived fields, owner thread only.
    float kneeWidth = 0.0f;
    float vertexN = 0.0f;
    float vertexY = 0.0f;
    float hardKneeThreshold = 0.0f;
    float kneeStartIn = 0.0f;
    float kneeStartOut = 0.0f;
    float kneeEndIn = 0.0f;
    float kneeEndOut = 0.0f;
    float kneeLowLevel = 0.0f;
    float kneeHighLevel = 0.0f;
    float invRatio = 0.0f;
    float ratioTerm = 0.0f;
    float kneeA = 0.0f;
    float kneeB = 0.0f;
    float kneeC = 0.0f;
    float kneeScale = 0.0f;
    float slope = 0.0f;
    float intercept = 0.0f;

    /** The line above the knee as getGain evaluates it, derived with slope and intercept: with
        y = slope n + intercept, log2 of the gain 10^((1 - y) * -96 / 20) / L is
        (slope - 1) log2 L - 4.8 log2 (10) (1 - slope - intercept). lineLogSlope is slope - 1, also
        split into a part of 15 significant bits (exact times any float exponent) and the rest;
        lineLogOffset is the constant term. lineFolded is false where these are not finite, and
        getGain then takes the plain steps. Owner thread only. */
    float lineLogSlope = 0.0f;
    float lineLogSlopeHi = 0.0f;
    float lineLogSlopeLo = 0.0f;
    float lineLogOffset = 0.0f;
    bool lineFolded = false;

    EnvelopeFollower follower;

private:
    void deriveFromSettings() noexcept;

    /** The terms the threshold ramp keeps, from the ratio and knee terms just derived. */
    void updateRampTerms() noexcept;

    static std::uint32_t bitsOf (float x) noexcept
    {
        std::uint32_t b;
        std::memcpy (&b, &x, sizeof b);
        return b;
    }

    /** The knee levels and the line offset of t without a prepared run (out of line: rare). */
    void deriveThresholdTermsAlone (float t, float& offset, float& lowLevel, float& highLevel) noexcept;

    template <typename From, typename To>
    static void copyThresholdTerms (const From& from, To& to) noexcept
    {
        to.lineLogOffset = from.lineLogOffset;
        to.kneeLowLevel = from.kneeLowLevel;
        to.kneeHighLevel = from.kneeHighLevel;
        to.hardKneeThreshold = from.hardKneeThreshold;
        to.intercept = from.intercept;
        to.kneeStartIn = from.kneeStartIn;
        to.kneeStartOut = from.kneeStartOut;
        to.kneeEndIn = from.kneeEndIn;
        to.kneeEndOut = from.kneeEndOut;
        to.vertexN = from.vertexN;
        to.vertexY = from.vertexY;
        to.kneeA = from.kneeA;
        to.kneeB = from.kneeB;
        to.kneeC = from.kneeC;
        to.lineFolded = from.lineFolded;
    }

    /** The derived fields a threshold step changes; the others keep the values of the settings. */
    struct ThresholdTerms
    {
        float lineLogOffset, kneeLowLevel, kneeHighLevel, hardKneeThreshold, intercept;
        float kneeStartIn, kneeStartOut, kneeEndIn, kneeEndOut, vertexN, vertexY, kneeA, kneeB, kneeC;
        bool lineFolded;
    };

    /** 96 / 20 log2 (10): the line's logarithmic terms per unit of the normalised scale. */
    static constexpr double rampOctavesPerUnit = 96.0 / 20.0 * 3.32192809488736234787;

    /** What a threshold step computes from: the ratio and knee terms, and the products of
        updateThresholdAndKnee and updateKneeCoefficients that leave the threshold out. A copy of
        them lets a run of steps keep them in registers. */
    struct RampTerms
    {
        bool hardKnee = true;
        bool lineSlopeFinite = false;
        double oneMinusSlope = 1.0;
        float ratioTerm = 0.0f;
        float slope = 0.0f;
        float kneeWidth = 0.0f;
        float kneeHalfWidth = 0.0f;
        float kneeEndOutOffset = 0.0f;
        float vertexNOffset = 0.0f;
        float vertexYOffset = 0.0f;
        float kneeA = 0.0f;

        /** The normalised levels of the knee's ends for a threshold t, as updateThresholdAndKnee
            takes them. */
        float kneeStartOf (float t) const noexcept { return hardKnee ? t : t - kneeHalfWidth; }
        float kneeEndOf (float t) const noexcept { return t + kneeHalfWidth; }

        /** lineLogOffset for a threshold t, as updateLineFold computes it. */
        float lineLogOffsetOf (float t) const noexcept
        {
            return (float) (-rampOctavesPerUnit * (oneMinusSlope - (double) (ratioTerm * t)));
        }

        /** updateRatio and updateThresholdAndKnee for a new threshold t with the ratio and knee
            terms unchanged, given t's line offset and knee levels: the same operations on the
            same values, so the same fields bit for bit. The fields go to `f`: the curve itself,
            or the ThresholdTerms of one step of a run. */
        template <typename Fields>
        void deriveStep (float t, float offset, float lowLevel, float highLevel, Fields& f) const noexcept
        {
            if (hardKnee)
                deriveStepOf<true> (t, offset, lowLevel, highLevel, f);
            else
                deriveStepOf<false> (t, offset, lowLevel, highLevel, f);
        }

        /** deriveStep for a hard knee (hard, as hardKnee) or a soft one. Without a branch on t,
            so that a loop of these is vectorised: where the parabola degenerates into the line
            (t below 0.001) its terms are computed all the same and left unused. The choices are
            selections of bits: a conditional expression would move the division into a branch
            of its own. */
        template <bool hard, typename Fields>
        QORWREN_CURVE_INLINE void deriveStepOf (float t, float offset, float lowLevel, float highLevel, Fields& f) const noexcept
        {
            f.lineLogOffset = offset;
            f.kneeLowLevel = lowLevel;
            f.kneeHighLevel = highLevel;
            f.hardKneeThreshold = t;
            f.intercept = ratioTerm * t;
            f.lineFolded = lineSlopeFinite & std::isfinite (offset);

            if constexpr (hard)
            {
                f.kneeStartIn = f.kneeStartOut = f.kneeEndIn = f.kneeEndOut = t;
            }
            else
            {
                const float x = kneeHalfWidth;
                f.kneeStartIn = t - x;
                f.kneeStartOut = t - x;
                f.kneeEndIn = t + x;
                f.kneeEndOut = kneeEndOutOffset + t;

                const std::uint32_t line = 0u - (std::uint32_t) (t < 0.001f);
                const auto choose = [line] (float ofLine, float ofParabola) noexcept
                {
                    return fastmath::detail::floatOf ((bitsOf (ofLine) & line) | (bitsOf (ofParabola) & ~line));
                };

                const float w = kneeWidth;
                const float vertexN = vertexNOffset + t;
                const float vertexY = vertexYOffset + t;
                f.vertexN = choose (f.vertexN, vertexN);
                f.vertexY = choose (f.vertexY, vertexY);
                f.kneeA = choose (0.0f, kneeA);
                f.kneeB = choose (slope, vertexN * 2.0f / w);
                f.kneeC = choose (f.intercept, vertexY - vertexN * vertexN / w);
            }
        }
    };

    /** deriveStep of t, its offset and knee levels taken from the prepared run where it has
        them. The fields go to the curve. */
    void deriveFromThreshold (float t) noexcept
    {
        auto& run = thresholdRun;
        float offset, lowLevel, highLevel;

        if (run.next < run.count && run.thresholdBits[run.next] == bitsOf (t))
        {
            offset = run.lineLogOffset[run.next];
            lowLevel = run.kneeLowLevel[run.next];
            highLevel = run.kneeHighLevel[run.next];
            ++run.next;
        }
        else
        {
            deriveThresholdTermsAlone (t, offset, lowLevel, highLevel);
        }

        rampTerms.deriveStep (t, offset, lowLevel, highLevel, *this);
    }

    /** fromNormalisedLevel (n) as fastmath::pow10's steps without its range check: the same
        value where isLevelInRange (n). No branch, so that a loop of these is vectorised. */
    static QORWREN_CURVE_INLINE float levelInRangeOf (float n) noexcept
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

    static QORWREN_CURVE_INLINE bool isLevelInRange (float n) noexcept { return std::fabs ((1.0f - n) * -96.0f / 20.0f) <= 37.5f; }

    /** fromNormalisedLevel (n), given levelInRangeOf (n). */
    static float levelOf (float n, float inRange) noexcept { return isLevelInRange (n) ? inRange : fromNormalisedLevel (n); }

    /** The terms of rampThresholdSteps for `steps`, every step in its own lane, for a hard knee
        (hard, as k.hardKnee) or a soft one. One pass; the knee levels outside the range of the
        plain powers are mended after it. */
    template <bool hard, typename Steps>
    QORWREN_CURVE_INLINE void thresholdStepsOf (const RampTerms k, const float* thresholds, int count, Steps& steps) const noexcept
    {
        const float slopeHi = lineLogSlopeHi, slopeLo = lineLogSlopeLo, logSlope = lineLogSlope, lineSlope = slope;

        // What a hard knee's steps leave as it is.
        ThresholdTerms kept;
        copyThresholdTerms (*this, kept);
        int anyOutside = 0;

        for (int j = 0; j < count; ++j)
        {
            const float t = thresholds[j];
            float offset, lowLevel, highLevel;
            anyOutside |= levelsInRangeOf<hard> (k, t, offset, lowLevel, highLevel);

            ThresholdTerms f = kept;
            k.template deriveStepOf<hard> (t, offset, lowLevel, highLevel, f);
            steps.kneeLow[j] = lowLevel;
            steps.kneeHigh[j] = highLevel;
            steps.offset[j] = offset;
            steps.folded[j] = f.lineFolded ? 1 : 0;
            steps.kneeA[j] = f.kneeA;
            steps.kneeB[j] = f.kneeB;
            steps.kneeC[j] = f.kneeC;
            steps.intercept[j] = f.intercept;
            steps.slopeHi[j] = slopeHi;
            steps.slopeLo[j] = slopeLo;
            steps.slope[j] = logSlope;
            steps.lineSlope[j] = lineSlope;
        }

        if (anyOutside != 0)
            mendLevels<hard> (k, thresholds, count, steps.kneeLow, steps.kneeHigh);
    }

    /** The line offsets and knee levels of `count` thresholds (at most thresholdRunLength), as
        deriveStep takes them, for a hard knee (hard, as k.hardKnee) or a soft one. `k` by value:
        the stores of the results cannot alias it. */
    template <bool hard>
    static QORWREN_CURVE_INLINE void thresholdLevelsOf (const RampTerms k, const float* thresholds, int count, float* offsets,
                                                        float* lowLevels, float* highLevels) noexcept
    {
        int anyOutside = 0;

        for (int i = 0; i < count; ++i)
            anyOutside |= levelsInRangeOf<hard> (k, thresholds[i], offsets[i], lowLevels[i], highLevels[i]);

        if (anyOutside != 0)
            mendLevels<hard> (k, thresholds, count, lowLevels, highLevels);
    }

    /** The line offset and knee levels of threshold t, the levels by levelInRangeOf; returns 1
        where a level is out of its range (see mendLevels), else 0. */
    template <bool hard>
    static QORWREN_CURVE_INLINE int levelsInRangeOf (const RampTerms& k, float t, float& offset, float& lowLevel, float& highLevel) noexcept
    {
        const float kneeStart = hard ? t : t - k.kneeHalfWidth;
        const float kneeEnd = t + k.kneeHalfWidth;
        offset = k.lineLogOffsetOf (t);
        lowLevel = levelInRangeOf (kneeStart);
        highLevel = hard ? lowLevel : levelInRangeOf (kneeEnd);
        return (int) ! isLevelInRange (kneeStart) | (int) (! hard && ! isLevelInRange (kneeEnd));
    }

    /** The knee levels of levelsInRangeOf, as fromNormalisedLevel gives them. */
    template <bool hard>
    static void mendLevels (const RampTerms& k, const float* thresholds, int count, float* lowLevels, float* highLevels) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            lowLevels[i] = levelOf (k.kneeStartOf (thresholds[i]), lowLevels[i]);
            highLevels[i] = hard ? lowLevels[i] : levelOf (k.kneeEndOf (thresholds[i]), highLevels[i]);
        }
    }

    // The threshold ramp's terms, derived with the ratio and knee terms (owner thread only).
    // rampTermsCurrent is set by the derivation from the settings alone, and cleared by the update
    // operations (another writer of the fields) and where the infinite ratio was replaced by 1.
    bool rampTermsCurrent = false;
    bool ratioReplaced = false;
    RampTerms rampTerms;
    /** The powers and line offsets of the ramp's coming thresholds (see prepareThresholdRun). */
    struct ThresholdRun
    {
        std::uint32_t thresholdBits[thresholdRunLength] {};
        float kneeLowLevel[thresholdRunLength] {};
        float kneeHighLevel[thresholdRunLength] {};
        float lineLogOffset[thresholdRunLength] {};
        int next = 0, count = 0;
    };

    ThresholdRun thresholdRun;

    void updateLineFold() noexcept;

    /** getGain for a level that is not a positive normal float, in the plain form. */
    float getGainOfUnusualLevel (float level) const noexcept;
};
