#pragma once

#include "engine/EnvelopeFollower.h"
#include "engine/LevelScale.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

/** The compressor's static characteristic on the normalised 96 dB level scale (LevelScale.h):
    below the knee y = n (gain 1), above it y = T + (n - T) / r, joined by a parabola centred on the
    threshold T. It owns the envelope follower and combines the two into the gain of one channel.

    Threads. A curve belongs to one thread, its owner: the audio thread for the engine's curve, the
    message thread for the graph's.
    - Any thread may call setThreshold, setRatio and setKnee; they store the setting and raise
      settingsChanged.
    - Only the owner calls applyPendingSettings, the update operations, getGain and computeGain,
      and only the owner touches followerMode, the derived fields and the follower (except its
      holdSamples). The engine's threshold ramp (CurveThresholdRamp) runs on the owner's thread.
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

    /** lineLogOffset for 1 - slope (in double) and an intercept: the constant term of log2 of the
        gain above the knee (see lineLogSlope). Rounded once, from double. */
    static float lineLogOffsetOf (double oneMinusSlope, float lineIntercept) noexcept
    {
        return (float) (-octavesPerUnit * (oneMinusSlope - (double) lineIntercept));
    }

private:
    /** 96 / 20 log2 (10): the line's logarithmic terms per unit of the normalised scale. */
    static constexpr double octavesPerUnit = 96.0 / 20.0 * 3.32192809488736234787;

    //==============================================================================
    // The seam of the engine's threshold ramp (CurveThresholdRamp). Its steps compute only the
    // fields that depend on the threshold, from the ratio and knee terms of the last derivation
    // from the settings, and write them as the public fields; what it needs besides is here.
    friend class CurveThresholdRamp;

    /** updateRatio, kneeWidth = kneeScale x knee, updateThresholdAndKnee; leaves settingsChanged
        as it is. */
    void deriveFromSettings() noexcept;

    /** Counts the update operations: the ratio and knee terms may have changed when it moved. */
    std::uint32_t derivations = 0;

    /** True while the derived fields are those of deriveFromSettings, which kept the ratio: no
        update operation since, and no infinite ratio replaced by 1 (the next derivation then gives
        the terms of ratio 1, which the steps must start from). */
    bool fieldsOfSettings = false;

    bool ratioReplaced = false;

    void updateLineFold() noexcept;

    /** getGain for a level that is not a positive normal float, in the plain form. */
    float getGainOfUnusualLevel (float level) const noexcept;
};
