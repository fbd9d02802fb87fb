#pragma once

#include "engine/TransferCurve.h"

namespace routines
{
    /** The terms getGain reads, sample by sample over a batch of up to `length` samples while the
    threshold ramps, side by side: each as the sample's step left it. The threshold ramp derives
    them (CurveThresholdRamp), the batched gains read them (staticGainsRamped); samples that take
    no threshold step are recorded from the curve. Audio thread. */
    struct CurveSteps
    {
        static constexpr int length = 64;

        float kneeLow[length], kneeHigh[length], slopeHi[length], slopeLo[length], offset[length], slope[length];
        int folded[length];
        float kneeA[length], kneeB[length], kneeC[length], lineSlope[length], intercept[length];
        int count = 0;

        /** Sample j's terms as they are in the curve now. */
        void record (const TransferCurve& c, int j) noexcept
        {
            kneeLow[j] = c.kneeLowLevel;
            kneeHigh[j] = c.kneeHighLevel;
            slopeHi[j] = c.lineLogSlopeHi;
            slopeLo[j] = c.lineLogSlopeLo;
            offset[j] = c.lineLogOffset;
            slope[j] = c.lineLogSlope;
            folded[j] = c.lineFolded ? 1 : 0;
            kneeA[j] = c.kneeA;
            kneeB[j] = c.kneeB;
            kneeC[j] = c.kneeC;
            lineSlope[j] = c.slope;
            intercept[j] = c.intercept;
        }

        /** Sample j's terms back in the curve, for getGain itself. */
        void install (TransferCurve& c, int j) const noexcept
        {
            c.kneeLowLevel = kneeLow[j];
            c.kneeHighLevel = kneeHigh[j];
            c.lineLogSlopeHi = slopeHi[j];
            c.lineLogSlopeLo = slopeLo[j];
            c.lineLogOffset = offset[j];
            c.lineLogSlope = slope[j];
            c.lineFolded = folded[j] != 0;
            c.kneeA = kneeA[j];
            c.kneeB = kneeB[j];
            c.kneeC = kneeC[j];
            c.slope = lineSlope[j];
            c.intercept = intercept[j];
        }
    };
} // namespace routines
