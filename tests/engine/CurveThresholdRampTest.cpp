#include "engine/CurveThresholdRamp.h"
#include "engine/GainKernels.h"
#include "support/CurveStepsExpect.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
    float normalisedThreshold (float dB) { return (-96.0f - dB) / -96.0f; }

    void configure (TransferCurve& curve, float thresholdDb, float ratio, float knee)
    {
        curve.setThreshold (normalisedThreshold (thresholdDb));
        curve.setRatio (ratio);
        curve.setKnee (knee);
        curve.applyPendingSettings();
    }

    /** Every derived field of a curve, and its ratio (the first derivation after the infinite
        ratio replaces it by 1). */
    std::vector<float> fieldsOf (const TransferCurve& c)
    {
        return { c.kneeWidth, c.vertexN, c.vertexY, c.hardKneeThreshold, c.kneeStartIn, c.kneeStartOut, c.kneeEndIn,
                 c.kneeEndOut, c.kneeLowLevel, c.kneeHighLevel, c.invRatio, c.ratioTerm, c.kneeA, c.kneeB, c.kneeC,
                 c.kneeScale, c.slope, c.intercept, c.lineLogSlope, c.lineLogSlopeHi, c.lineLogSlopeLo, c.lineLogOffset,
                 c.lineFolded ? 1.0f : 0.0f, c.ratio.load(), c.threshold.load() };
    }

    void expectSameFields (const TransferCurve& actual, const TransferCurve& expected)
    {
        const auto a = fieldsOf (actual), e = fieldsOf (expected);

        for (size_t f = 0; f < e.size(); ++f)
            EXPECT_TRUE (sameField (a[f], e[f])) << "field " << f << ": " << a[f] << " vs " << e[f];
    }

    /** Runs the test body with the baseline form of the kernels, then with the AVX2 form where the
        processor has it. */
    template <typename Body>
    void forEachKernelForm (Body&& body)
    {
        for (const bool avx2 : { false, true })
        {
            if (avx2 && ! routines::detail::processorHasAvx2)
                continue;

            SCOPED_TRACE (avx2 ? "AVX2" : "baseline");
            routines::detail::hasAvx2 = avx2;
            body();
        }

        routines::detail::hasAvx2 = routines::detail::processorHasAvx2;
    }

    /** The engine's uses of the ramp: steps one by one, batches, a restart toward another target,
        a setting stored mid-run and the next block's start that takes it over. */
    enum class Use
    {
        steps,
        batch,
        restartTowardMiddle,
        restartTowardEnd,
        storeRatio,
        blockStart
    };

    struct Action
    {
        Use use;
        int count; // of samples, or of the restarted run's steps
    };

    struct Case
    {
        float ratio, knee, fromDb, toDb;
    };
} // namespace

// A threshold ramp computes only the threshold's terms, many steps at once; every field must
// still be the one applyPendingSettings gives for the same settings and threshold, at every step,
// whichever way the step was taken.
TEST (CurveThresholdRamp, EveryStepGivesTheFieldsOfAFullDerivationBitForBit)
{
    const float infinity = std::numeric_limits<float>::infinity();

    // A run of 97 steps, restarted after 28 toward the middle (the run prepared ahead then no
    // longer fits) and landing within a batch; after that a second run back to the end, with a
    // ratio stored in it.
    const Action schedule[] = {
        { Use::steps, 5 },
        { Use::batch, 20 },
        { Use::steps, 3 },
        { Use::restartTowardMiddle, 60 },
        { Use::steps, 10 },
        { Use::batch, 64 },
        { Use::restartTowardEnd, 97 },
        { Use::steps, 4 },
        { Use::storeRatio, 0 },
        { Use::batch, 8 },
        { Use::steps, 2 },
        { Use::blockStart, 0 },
        { Use::batch, 64 },
        { Use::steps, 40 },
    };

    std::vector<Case> cases;

    // Hard and soft knees; thresholds down below 0.001 (where a soft knee's parabola degenerates
    // into the line) and up from there; knee levels beyond the range of the plain powers.
    for (const float ratio : { 4.0f, 1.0f, 10000.0f, -10.0f, -0.1f, infinity })
        for (const float knee : { 0.0f, 0.0009f, 0.5f, 1.92f })
            for (const auto& range : { std::pair { -6.0f, -40.0f }, std::pair { -90.0f, -96.5f }, std::pair { -96.5f, -60.0f },
                                       std::pair { -20.0f, 900.0f } })
                cases.push_back ({ ratio, knee, range.first, range.second });

    forEachKernelForm ([&]
                       {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (::testing::Message() << "ratio " << c.ratio << ", knee " << c.knee << ", " << c.fromDb << " to " << c.toDb << " dB");

            TransferCurve ramped, full;
            configure (ramped, c.fromDb, c.ratio, c.knee);
            configure (full, c.fromDb, c.ratio, c.knee);

            // `reference` takes the same steps one by one; `full` derives each of its values.
            CurveThresholdRamp curveRamp;
            ParameterRamp ramp, reference;
            const float from = normalisedThreshold (c.fromDb), to = normalisedThreshold (c.toDb);

            for (auto* r : { &ramp, &reference })
            {
                r->current = from;
                r->target.store (to);
                r->active = r->start (97);
            }

            const auto fullStep = [&]
            {
                reference.advance (reference.active);
                full.setThreshold (reference.current);
                full.applyPendingSettings();
            };

            const auto stepOneByOne = [&]
            {
                curveRamp.step (ramp, ramped);
                fullStep();
                expectSameFields (ramped, full);
            };

            for (const auto& action : schedule)
            {
                switch (action.use)
                {
                    case Use::steps:
                        for (int i = 0; i < action.count && ramp.active; ++i)
                            stepOneByOne();
                        break;

                    case Use::batch:
                    {
                        routines::CurveSteps steps, expected;
                        const int taken = ramp.active ? curveRamp.takeSteps (ramp, ramped, steps, action.count) : 0;

                        for (int j = 0; j < taken; ++j)
                        {
                            fullStep();
                            expected.record (full, j);
                            expectSameStep (steps, expected, j);
                        }

                        expectSameFields (ramped, full);

                        // None while a stored setting awaits the derivation: the samples take
                        // their steps one by one.
                        if (taken == 0)
                            for (int i = 0; i < action.count && ramp.active; ++i)
                                stepOneByOne();
                        break;
                    }

                    case Use::restartTowardMiddle:
                    case Use::restartTowardEnd:
                        for (auto* r : { &ramp, &reference })
                        {
                            r->target.store (action.use == Use::restartTowardMiddle ? (from + to) * 0.5f : to);
                            r->active = r->start (action.count);
                        }
                        break;

                    case Use::storeRatio:
                        ramped.setRatio (6.0f);
                        full.setRatio (6.0f);
                        break;

                    case Use::blockStart:
                        ramped.applyPendingSettings();
                        break;
                }

                ASSERT_EQ (ramp.active, reference.active);
                ASSERT_EQ (ramp.current, reference.current);
            }

            EXPECT_FALSE (ramp.active);
            EXPECT_EQ (ramped.ratio.load(), 6.0f);
        } });
}
