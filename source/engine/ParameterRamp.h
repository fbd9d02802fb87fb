#pragma once

#include <atomic>
#include <cmath>

/** value >= target; false when either side is NaN. */
inline bool isAtOrAbove (const float& value, const float& target) noexcept { return value >= target; }

/** value <= target; false when either side is NaN. */
inline bool isAtOrBelow (const float& value, const float& target) noexcept { return value <= target; }

using RampEndTest = bool (*) (const float&, const float&);

/** test (value, target), with the two end tests of the ramps inlined: the ramps run it every
    sample, where a call through the pointer would cost more than the comparison. */
inline bool passesEndTest (RampEndTest test, const float& value, const float& target) noexcept
{
    if (test == isAtOrAbove)
        return isAtOrAbove (value, target);

    if (test == isAtOrBelow)
        return isAtOrBelow (value, target);

    return test (value, target);
}

/** One smoothed engine value. `target` and `restartRequested` are written by setting threads;
    everything else belongs to the audio thread.

    A run lasts a fixed number of samples (twice the block in which it starts) and lands exactly on
    its target: besides the end test it counts the steps left, because a step below half an ulp of
    `current` would never reach the target. */
struct ParameterRamp
{
    std::atomic<float> target { 0.0f };
    float current = 0.0f;
    float step = 0.0f;
    bool active = false;
    /** Samples left until the ramp lands on its target; guards against steps below an ulp. */
    int remainingSteps = 0;
    std::atomic<bool> restartRequested { false };
    RampEndTest endTest = isAtOrAbove;
    /** The target the present run lands on, read once when it starts (audio thread). */
    float endValue = 0.0f;

    /** Starts a run of `steps` samples (at least 1) from `current` toward `target`. Audio thread.
        Returns true when the value moves, so that the caller sets its flag; a step of exactly 0
        leaves the caller's flag as it was. A non-finite target is refused. */
    bool start (int steps) noexcept
    {
        const float t = target.load (std::memory_order_relaxed);

        if (! std::isfinite (t))
            return false;

        const float s = (t - current) / (float) steps;
        endValue = t;
        step = s;
        remainingSteps = steps;

        if (s == 0.0f || ! std::isfinite (s))
        {
            // Nothing to ramp (or a difference too small or too large for a step): land at once.
            current = t;
            step = 0.0f;
            return false;
        }

        endTest = s < 0.0f ? isAtOrBelow : isAtOrAbove;
        return true;
    }

    /** The values the next advances will give, up to `maximum` of them and the run's end
        (none once it has landed); returns how many were written. Audio thread. */
    int upcomingValues (float* into, int maximum) const noexcept
    {
        float value = current;
        int remaining = remainingSteps;
        bool landed = false;
        return stepsOf (value, remaining, landed, into, maximum);
    }

    /** `maximum` advances at most, as many as the run has left: each step's value into `into`,
        and `active` cleared where it lands. Returns the steps taken. Audio thread. */
    int advanceRun (float* into, int maximum) noexcept
    {
        // The fields as locals for the whole run: the stores of the values cannot alias them.
        float value = current;
        int remaining = remainingSteps;
        bool landed = false;
        const int taken = stepsOf (value, remaining, landed, into, maximum);
        current = value;
        remainingSteps = remaining;

        if (landed)
            active = false;

        return taken;
    }

    /** One sample of the run; clears `flag` when the run lands. Audio thread. */
    void advance (bool& flag) noexcept
    {
        current += step;

        if (--remainingSteps <= 0 || passesEndTest (endTest, current, endValue))
        {
            current = endValue;
            flag = false;
        }
    }

private:
    /** advance's steps on `value` and `remaining`, up to `maximum` or the landing. */
    int stepsOf (float& value, int& remaining, bool& landed, float* into, int maximum) const noexcept
    {
        // The end tests of the ramps inlined, as in passesEndTest.
        if (endTest == isAtOrAbove)
            return stepsOf (value, remaining, landed, into, maximum, [] (float v, float t)
                            { return isAtOrAbove (v, t); });

        if (endTest == isAtOrBelow)
            return stepsOf (value, remaining, landed, into, maximum, [] (float v, float t)
                            { return isAtOrBelow (v, t); });

        return stepsOf (value, remaining, landed, into, maximum, endTest);
    }

    template <typename EndTest>
    int stepsOf (float& value, int& remaining, bool& landed, float* into, int maximum, EndTest test) const noexcept
    {
        const float s = step, end = endValue;

        for (int i = 0; i < maximum; ++i)
        {
            value += s;

            if (--remaining <= 0 || test (value, end))
            {
                value = end;
                into[i] = end;
                landed = true;
                return i + 1;
            }

            into[i] = value;
        }

        return maximum;
    }
};

/** The wet and dry fractions, ramped together: while it steps, dry follows as 1 - wet. */
struct WetDryRamp
{
    std::atomic<float> wetTarget { 0.0f };
    std::atomic<float> dryTarget { 0.0f };
    float wet = 0.0f;
    float dry = 1.0f;
    float step = 0.0f;
    bool active = false;
    int remainingSteps = 0;
    std::atomic<bool> restartRequested { false };
    RampEndTest endTest = isAtOrAbove;
    /** The targets the present run lands on (audio thread). */
    float wetEnd = 0.0f;
    float dryEnd = 1.0f;

    /** As ParameterRamp::start, for `wet`; `dry` lands on its own target. */
    bool start (int steps) noexcept
    {
        const float w = wetTarget.load (std::memory_order_relaxed);
        const float d = dryTarget.load (std::memory_order_relaxed);

        if (! std::isfinite (w) || ! std::isfinite (d))
            return false;

        const float s = (w - wet) / (float) steps;
        wetEnd = w;
        dryEnd = d;
        step = s;
        remainingSteps = steps;

        if (s == 0.0f || ! std::isfinite (s))
        {
            wet = w;
            dry = d;
            step = 0.0f;
            return false;
        }

        endTest = s < 0.0f ? isAtOrBelow : isAtOrAbove;
        return true;
    }

    /** One sample of the run; clears `flag` when the run lands. Audio thread. */
    void advance (bool& flag) noexcept
    {
        wet += step;
        dry = 1.0f - wet;

        if (--remainingSteps <= 0 || passesEndTest (endTest, wet, wetEnd))
        {
            wet = wetEnd;
            dry = dryEnd;
            flag = false;
        }
    }
};
