/*
 * Turns the threshold, ratio and knee settings into the line, knee edges and parabola that getGain
 * evaluates per sample. The setters only store a value and raise a flag; applyPendingSettings
 * consumes the flag and derives everything in one pass. The steps of that pass build on each
 * other: the ratio terms scale the knee width, and both shape the knee. The last function is
 * getGain's slow path for zero, denormal and infinite levels.
 */
#include "engine/TransferCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

void TransferCurve::setThreshold (float normalisedThreshold) noexcept
{
    if (std::isnan (normalisedThreshold))
        return;

    threshold.store (normalisedThreshold, std::memory_order_relaxed);
    // Stored after the value with release order, so the owner that sees the flag through its
    // acquire exchange also sees the setting.
    settingsChanged.store (true, std::memory_order_release);
}

void TransferCurve::setRatio (float newRatio) noexcept
{
    if (std::isnan (newRatio))
        return;

    ratio.store (newRatio, std::memory_order_relaxed);
    settingsChanged.store (true, std::memory_order_release);
}

void TransferCurve::setKnee (float newKnee) noexcept
{
    if (std::isnan (newKnee))
        return;

    knee.store (newKnee, std::memory_order_relaxed);
    settingsChanged.store (true, std::memory_order_release);
}

void TransferCurve::applyPendingSettings() noexcept
{
    // Clear the flag before reading the settings: a setting stored meanwhile raises it again.
    if (settingsChanged.exchange (false, std::memory_order_acquire))
        deriveFromSettings();
}

void TransferCurve::deriveFromSettings() noexcept
{
    // Must run first: it sets the kneeScale used on the next line and the ratio terms that
    // updateThresholdAndKnee reads.
    updateRatio();
    kneeWidth = kneeScale * knee.load (std::memory_order_relaxed);
    updateThresholdAndKnee();
    // Set last, because both update operations clear it.
    fieldsOfSettings = ! ratioReplaced;
}

void TransferCurve::updateRatio() noexcept
{
    const float r = ratio.load (std::memory_order_relaxed);
    const bool limiting = std::fabs (r) > 999.0f;
    ++derivations;
    fieldsOfSettings = false;

    hardKneeThreshold = threshold.load (std::memory_order_relaxed);
    // Ratio 4 gives invRatio 0.25 and ratioTerm 0.75; a limiting ratio gives a flat line at the
    // threshold.
    invRatio = limiting ? 0.0f : 1.0f / r;
    ratioTerm = limiting ? 1.0f : (r - 1.0f) / r;
    kneeScale = r > 0.0f ? 1.0f
                         : std::log10 (std::fabs (r) + 0.9f) / std::log10 (100.9f) * 0.99f + 0.01f;
}

void TransferCurve::updateThresholdAndKnee() noexcept
{
    // An infinite ratio is replaced by 1; the terms of updateRatio stay as computed. Only the
    // infinity itself is replaced, never a ratio that another thread stored meanwhile.
    ++derivations;
    fieldsOfSettings = false;
    ratioReplaced = false;

    if (float r = ratio.load (std::memory_order_relaxed); std::isinf (r))
        ratioReplaced = ratio.compare_exchange_strong (r, 1.0f, std::memory_order_relaxed);

    const float t = threshold.load (std::memory_order_relaxed);
    const float m = ratioTerm;
    const float w = kneeWidth;

    slope = invRatio;
    // From y = T + (n - T) / r: with T = 0.8 and r = 4 the line is 0.25 n + 0.6, which meets y = n
    // at 0.8.
    intercept = m * t;
    updateLineFold();

    // With equal edges no level lies strictly between them, so getGain never reads the parabola,
    // whose terms would divide by this width.
    if (w < 0.001f)
    {
        kneeStartIn = hardKneeThreshold;
        kneeStartOut = hardKneeThreshold;
        kneeEndIn = hardKneeThreshold;
        kneeEndOut = hardKneeThreshold;
    }
    else
    {
        // With w = 0.4, T = 0.8 and r = 4, x is 0.075: the knee runs from 0.725 to 0.875, where
        // its output 0.81875 lies on the line.
        const float x = w * 0.25f * m;
        kneeStartIn = t - x;
        kneeStartOut = t - x;
        kneeEndIn = t + x;
        kneeEndOut = invRatio * x + t;
        updateKneeCoefficients();
    }

    // The edges as linear levels let getGain pick the segment before taking any logarithm.
    kneeLowLevel = fromNormalisedLevel (kneeStartIn);
    kneeHighLevel = fromNormalisedLevel (kneeEndIn);
}

void TransferCurve::updateKneeCoefficients() noexcept
{
    const float t = threshold.load (std::memory_order_relaxed);
    const float m = ratioTerm;
    const float w = kneeWidth;

    if (t < 0.001f)
    {
        // The parabola degenerates into the line.
        kneeA = 0.0f;
        kneeB = slope;
        kneeC = intercept;
    }
    else
    {
        vertexN = (2.0f - m) * (w * 0.25f) + t;
        vertexY = (1.0f - m) * (w * 0.25f) + t;
        // Expanded form of vertexY - (n - vertexN)² / w, whose slope is 1 at the knee's start and
        // invRatio at its end.
        kneeA = -1.0f / w;
        kneeB = vertexN * 2.0f / w;
        kneeC = vertexY - vertexN * vertexN / w;
    }
}

void TransferCurve::updateLineFold() noexcept
{
    // In double, so that rounding these terms does not bias every gain above the knee.
    const double logSlope = (double) slope - 1.0;

    lineLogSlope = (float) logSlope;
    lineLogOffset = lineLogOffsetOf (1.0 - (double) slope, intercept);

    // The upper 15 significant bits: times an exponent of at most 8 bits it stays exact.
    std::uint32_t bits;
    std::memcpy (&bits, &lineLogSlope, sizeof bits);
    bits &= 0xfffffe00u;
    std::memcpy (&lineLogSlopeHi, &bits, sizeof bits);
    // Taken from the double, so the two parts together also recover what rounding lineLogSlope
    // lost.
    lineLogSlopeLo = (float) (logSlope - (double) lineLogSlopeHi);

    lineFolded = std::isfinite (lineLogSlope) && std::isfinite (lineLogOffset) && std::isfinite (lineLogSlopeLo);
}

float TransferCurve::getGainOfUnusualLevel (float level) const noexcept
{
    const float n = toNormalisedLevel (level);
    const float y = (level > kneeLowLevel && level < kneeHighLevel) ? (kneeA * n * n + kneeB * n) + kneeC
                                                                    : slope * n + intercept;
    // At level 0 a positive output divides to infinity, which the cap turns into gain 1.
    return std::min (fromNormalisedLevel (y) / level, 1.0f);
}
