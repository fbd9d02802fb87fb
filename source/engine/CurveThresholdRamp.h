#pragma once

#include "engine/CurveSteps.h"
#include "engine/ParameterRamp.h"
#include "engine/TransferCurve.h"

#include <atomic>
#include <cstdint>

/** The threshold ramp's way into the engine's curve. At every step of the ramp the curve takes the
    fields that applyPendingSettings would derive for the step's threshold, bit for bit. Only the
    fields that depend on the threshold are computed, from the ratio and knee terms of the curve's
    last derivation from its settings, and always the same way: the terms getGain reads by one
    routine (deriveSteps) for a run of steps at once, side by side (vectorised, in the baseline or
    the AVX2 form), the knee's ends and vertex by applyShape. A sample-by-sample step installs its
    step from a run of the ramp's coming steps, prepared ahead; a batch takes a run of its own
    samples' steps. While a setting awaits its derivation, or the last derivation replaced the
    infinite ratio, a step derives the curve from the settings instead.

    Serves one curve. Audio thread only (the owner of the engine's curve). */
class CurveThresholdRamp
{
public:
    /** One sample of `ramp` (which must be active): advances it by one step, stores its new value
        as the curve's threshold and derives the curve for it. A setting stored meanwhile is taken
        over at once; its flag stays raised for applyPendingSettings, as the derivation is the same. */
    void step (ParameterRamp& ramp, TransferCurve& curve) noexcept
    {
        ramp.advance (ramp.active);

        // By value: the curve's steps then start from the register, not from a reload of the
        // value just stored.
        const float t = ramp.current;
        curve.threshold.store (t, std::memory_order_relaxed);

        if (! curve.settingsChanged.load (std::memory_order_acquire))
        {
            if (runHasStep (curve, t))
            {
                installStep (curve, t);
                return;
            }

            if (curve.fieldsOfSettings)
            {
                prepareRun (ramp, curve);
                installStep (curve, t);
                return;
            }
        }

        curve.deriveFromSettings();
    }

    /** step for up to `count` samples (at most routines::CurveSteps::length) at once: each sample's
        terms into `steps` from index 0, and the curve (with its threshold) as the last step leaves
        it. Stops where the ramp lands. Takes none while step would derive from the settings, so that
        the samples one by one take a stored setting over. Returns the samples taken. */
    int takeSteps (ParameterRamp& ramp, TransferCurve& curve, routines::CurveSteps& steps, int count) noexcept;

    /** The knee's geometry for any threshold t: the products of the update operations that leave
        the threshold out. */
    struct Shape
    {
        bool hardKnee = true;
        float kneeHalfWidth = 0.0f, kneeEndOutOffset = 0.0f, vertexNOffset = 0.0f, vertexYOffset = 0.0f;

        float kneeStartOf (float t) const noexcept { return hardKnee ? t : t - kneeHalfWidth; }
        float kneeEndOf (float t) const noexcept { return hardKnee ? t : t + kneeHalfWidth; }
        float vertexNOf (float t) const noexcept { return vertexNOffset + t; }
        float vertexYOf (float t) const noexcept { return vertexYOffset + t; }
    };

    /** The curve's geometry terms as its last derivation left them. */
    static Shape shapeOf (const TransferCurve& curve) noexcept;

private:
    /** The terms getGain reads for `count` thresholds (at most routines::CurveSteps::length) into
        `steps` from index 0, as the curve derives them after its present state. Needs
        curve.fieldsOfSettings. */
    static void deriveSteps (const TransferCurve& curve, const float* thresholds, int count, routines::CurveSteps& steps) noexcept;

    /** The knee's ends and, where the parabola does not degenerate into the line (t below 0.001),
        its vertex for threshold t, as updateThresholdAndKnee leaves them. */
    static void applyShape (const Shape& k, float t, TransferCurve& c) noexcept
    {
        c.hardKneeThreshold = t;
        c.kneeStartIn = c.kneeStartOut = k.kneeStartOf (t);
        c.kneeEndIn = k.kneeEndOf (t);

        if (k.hardKnee)
        {
            c.kneeEndOut = t;
            return;
        }

        c.kneeEndOut = k.kneeEndOutOffset + t;

        if (! (t < 0.001f))
        {
            c.vertexN = k.vertexNOf (t);
            c.vertexY = k.vertexYOf (t);
        }
    }

    /** A run of the ramp's present and coming steps for the steps one by one. */
    void prepareRun (const ParameterRamp& ramp, const TransferCurve& curve) noexcept;

    /** True while the run holds the step of threshold t next, derived from the curve's present terms. */
    bool runHasStep (const TransferCurve& curve, float t) const noexcept
    {
        return next < run.count && runDerivation == curve.derivations
               && fastmath::detail::bitsOf (runThresholds[next]) == fastmath::detail::bitsOf (t);
    }

    /** The run's next step (of threshold t) into the curve: the terms a threshold step changes. */
    void installStep (TransferCurve& c, float t) noexcept
    {
        const int j = next++;
        c.kneeLowLevel = run.kneeLow[j];
        c.kneeHighLevel = run.kneeHigh[j];
        c.lineLogOffset = run.offset[j];
        c.lineFolded = run.folded[j] != 0;
        c.kneeA = run.kneeA[j];
        c.kneeB = run.kneeB[j];
        c.kneeC = run.kneeC[j];
        c.intercept = run.intercept[j];
        applyShape (runShape, t, c);
    }

    routines::CurveSteps run;
    float runThresholds[routines::CurveSteps::length] {};
    Shape runShape;
    int next = 0;
    /** The curve's update operations when the run was derived (TransferCurve::derivations). */
    std::uint32_t runDerivation = 0;
};
