#include "engine/EngineCore.h"

#include <cmath>

void EngineCore::startParameterRamps (const float& blockSize) noexcept
{
    parametersChanged.exchange (false, std::memory_order_acquire);

    // Every run lasts twice the block it starts in and lands exactly on its target.
    const int steps = juce::jmax (1, (int) std::ceil (2.0f * blockSize));

    const auto startLane = [this, steps] (ParameterRamp& ramp, int lane)
    {
        if (ramp.start (steps))
            transitionLanes[(size_t) lane] = true;
    };

    const auto startRamp = [this, steps] (ParameterRamp& ramp)
    {
        if (ramp.restartRequested.exchange (false, std::memory_order_acquire) && ramp.start (steps))
        {
            ramp.active = true;
            rampsRunning = true;
        }
    };

    if (onOffTransitionRequest.exchange (false, std::memory_order_acquire))
    {
        // The transition takes over the lane records: their regular runs stop here, on the audio
        // thread, so no other thread ever writes an active flag. The threshold is no lane and
        // keeps its run; it pauses while the transition steps.
        audioInputGainRamp.active = false;
        detectorGainRamp.active = false;
        makeupRamp.active = false;
        masterRamp.active = false;
        wetDryRamp.active = false;

        startLane (audioInputGainRamp, audioInputLane);
        startLane (detectorGainRamp, detectorLane);
        startLane (makeupRamp, makeupLane);
        startLane (masterRamp, masterLane);

        if (wetDryRamp.start (steps))
            transitionLanes[wetDryLane] = true;

        bool anyLane = false;
        for (auto lane : transitionLanes)
            anyLane = anyLane || lane;

        if (anyLane)
        {
            transitionRunning = true;
            rampsRunning = true;
        }
        else
        {
            // Nothing to fade: the switch completes at once instead of never.
            transitionRunning = false;
            processingActive.store (pluginOn.load (std::memory_order_relaxed));
        }
    }

    startRamp (audioInputGainRamp);
    startRamp (detectorGainRamp);
    startRamp (makeupRamp);
    startRamp (masterRamp);
    startRamp (balanceRamp);

    if (wetDryRamp.restartRequested.exchange (false, std::memory_order_acquire) && wetDryRamp.start (steps))
    {
        wetDryRamp.active = true;
        rampsRunning = true;
    }

    startRamp (thresholdRamp);

    if (lookAheadChanged.exchange (false, std::memory_order_acquire))
    {
        lookAheadTarget = lookAheadTargetFor (lookAheadMs.load (std::memory_order_relaxed), sampleRate,
                                              delayLength.load (std::memory_order_relaxed));
        const float s = (float) (lookAheadTarget - lookAheadSamples) / (float) steps;
        lookAheadStep = s;
        lookAheadRemainingSteps = steps;

        if (s != 0.0f)
        {
            lookAheadEndTest = s < 0.0f ? isAtOrBelow : isAtOrAbove;
            lookAheadRampActive = true;
            rampsRunning = true;
        }
    }

    if (filterChanged.exchange (false, std::memory_order_acquire))
        rebuildSideChainFilters();
}

void EngineCore::advanceParameterRamps() noexcept
{
    if (transitionRunning)
    {
        const bool on = pluginOn.load (std::memory_order_relaxed);
        auto& lanes = transitionLanes;

        if (on)
        {
            if (lanes[audioInputLane])
                audioInputGainRamp.advance (lanes[audioInputLane]);
            if (lanes[detectorLane])
                detectorGainRamp.advance (lanes[detectorLane]);
            if (lanes[makeupLane])
                makeupRamp.advance (lanes[makeupLane]);
            if (lanes[masterLane])
                masterRamp.advance (lanes[masterLane]);
            if (lanes[wetDryLane])
                wetDryRamp.advance (lanes[wetDryLane]);
        }
        else
        {
            if (lanes[wetDryLane])
                wetDryRamp.advance (lanes[wetDryLane]);
            if (lanes[makeupLane])
                makeupRamp.advance (lanes[makeupLane]);
            if (lanes[masterLane])
                masterRamp.advance (lanes[masterLane]);
            if (lanes[detectorLane])
                detectorGainRamp.advance (lanes[detectorLane]);
            if (lanes[audioInputLane])
                audioInputGainRamp.advance (lanes[audioInputLane]);
        }

        if (! (lanes[0] || lanes[1] || lanes[2] || lanes[3] || lanes[4]))
        {
            processingActive.store (on);
            transitionRunning = false;
        }

        return;
    }

    if (audioInputGainRamp.active)
        audioInputGainRamp.advance (audioInputGainRamp.active);
    if (detectorGainRamp.active)
        detectorGainRamp.advance (detectorGainRamp.active);
    if (makeupRamp.active)
        makeupRamp.advance (makeupRamp.active);
    if (masterRamp.active)
        masterRamp.advance (masterRamp.active);

    if (balanceRamp.active)
    {
        balanceRamp.advance (balanceRamp.active);

        if (processedChannels >= 2)
            updateBalanceTerms (balanceRamp.current);
    }

    if (thresholdRamp.active)
        curveThresholdRamp.step (thresholdRamp, dspCurve);

    if (lookAheadRampActive)
    {
        lookAheadPosition += lookAheadStep;
        lookAheadSamples = (int) std::lrint (lookAheadPosition);

        if (--lookAheadRemainingSteps <= 0 || passesEndTest (lookAheadEndTest, (float) lookAheadSamples, (float) lookAheadTarget))
        {
            lookAheadSamples = lookAheadTarget;
            lookAheadPosition = (float) lookAheadTarget;
            lookAheadRampActive = false;
        }
    }

    if (wetDryRamp.active)
        wetDryRamp.advance (wetDryRamp.active);

    if (! (audioInputGainRamp.active || detectorGainRamp.active || makeupRamp.active || masterRamp.active
           || balanceRamp.active || thresholdRamp.active || lookAheadRampActive || wetDryRamp.active))
        rampsRunning = false;
}

int EngineCore::advanceThresholdRampAlone (routines::CurveSteps& steps, int count) noexcept
{
    // A setting stored during the run is taken over from the next batch on, as if stored after
    // this one: the ramp's values first, then each step's curve terms, lane by lane.
    const int taken = curveThresholdRamp.takeSteps (thresholdRamp, dspCurve, steps, count);

    // The only ramp: the run is over where it lands.
    if (! thresholdRamp.active)
        rampsRunning = false;

    return taken;
}

void EngineCore::updateBalanceTerms (float balanceDb) noexcept
{
    // The attenuated channel gets an exponent below 1 for linked gains and a key weight (a cut of
    // |b| dB, or the exponent where that is smaller) for unlinked detection.
    const auto attenuate = [this] (size_t channel, float magnitudeDb)
    {
        if (magnitudeDb >= 96.0f)
        {
            balanceExponents[channel] = 0.0f;
            keyWeights[channel] = 0.0f;
            return;
        }

        const float e = 1.0f - magnitudeDb / 96.0f;
        const float power = powerOfTen ((1.0f - e) * -96.0f / 20.0f);
        balanceExponents[channel] = e;
        keyWeights[channel] = power < e ? power : e;
    };

    if (std::isnan (balanceDb))
        balanceDb = 0.0f;

    if (balanceDb >= 0.0f)
    {
        balanceExponents[1] = 1.0f;
        keyWeights[1] = 1.0f;
        attenuate (0, balanceDb);
    }
    else
    {
        balanceExponents[0] = 1.0f;
        keyWeights[0] = 1.0f;
        attenuate (1, -balanceDb);
    }
}

int EngineCore::lookAheadTargetFor (double milliseconds, double rate, int length) noexcept
{
    const int highest = juce::jmax (1, length - 1);
    const double samples = milliseconds * rate / 1000.0;

    // A state property can carry any number: clamp in double before it becomes an int.
    if (! std::isfinite (samples))
        return 1;

    const double rounded = std::nearbyint (samples); // ties to even in the default rounding mode

    if (rounded < 1.0)
        return 1;

    if (rounded >= (double) length)
        return highest;

    return (int) rounded;
}
