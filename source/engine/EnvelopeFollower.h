#pragma once

#include "engine/LevelScale.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

/** The compressor's time behaviour: attack, release, hold and the program-dependent release, for
    two channels. It follows either the detector level before the static curve (followLevel) or the
    gain after it (followGain).

    Every time constant is a one-pole coefficient q that moves a state s toward an input x as
    s <- (s - x) * q + x; q = 0 makes the state jump to the input, which is how the graph's follower
    stays instantaneous.

    Threads: the follower belongs to the thread that owns its curve (the audio thread for the
    engine's, the message thread for the graph's). Only holdSamples may be stored from another
    thread. */
struct EnvelopeFollower
{
    /** A program-dependent release step: moves the state of one channel toward the input. */
    using ReleaseStep = void (*) (EnvelopeFollower&, const float& input, const int& channel) noexcept;

    /** One sample of the level follower; returns the new level state of the channel (0 or 1). */
    float followLevel (const float& level, const int& channel) noexcept
    {
        if (programDependent)
            return followLevelProgramDependent (level, channel);

        // Attack, hold and release as one expression: on a signal that crosses its envelope at
        // random, branches would be mispredicted about every other sample.
        const float state = levelState[channel];
        const int hold = holdCounters[channel];
        const bool attack = level > state;
        const bool moving = attack | ((hold <= 0) & (state > levelFloor));
        const float moved = (state - level) * select (attack, attackCoef, releaseCoef) + level;

        holdCounters[channel] = select (attack, holdSamples.load (std::memory_order_relaxed), hold - (int) (hold > 0));
        levelState[channel] = clampState (select (moving, moved, state));
        return levelState[channel];
    }

    /** One sample of the gain follower; returns the new gain state of the channel (0 or 1). */
    float followGain (const float& gain, const int& channel) noexcept
    {
        if (programDependent)
            return followGainProgramDependent (gain, channel);

        const float state = gainState[channel];
        const int hold = holdCounters[channel];
        const bool attack = state > gain;
        const bool moving = attack | ((hold <= 0) & (state < 1.0f));
        const float moved = (state - gain) * select (attack, attackCoef, releaseCoef) + gain;

        holdCounters[channel] = select (attack, holdSamples.load (std::memory_order_relaxed), hold - (int) (hold > 0));
        gainState[channel] = clampState (select (moving, moved, state));
        return gainState[channel];
    }

    /** Recomputes the program-dependent release from releaseCoef, the two times and numerator.
        Owner thread; sampleRate in Hz. */
    void updateAutoRelease (const float& sampleRate) noexcept;

    /** Release steps on the level state: the default one while fastCoef < slowCoef, the inverted one
        otherwise. */
    static void autoReleaseLevel (EnvelopeFollower& follower, const float& input, const int& channel) noexcept;
    static void autoReleaseLevelInverted (EnvelopeFollower& follower, const float& input, const int& channel) noexcept;

    /** The same two release steps on the gain state. */
    static void autoReleaseGain (EnvelopeFollower& follower, const float& input, const int& channel) noexcept;
    static void autoReleaseGainInverted (EnvelopeFollower& follower, const float& input, const int& channel) noexcept;

    /** a / b, except that equal operands give 1 and a quotient that would overflow saturates at
        +-3.40282347e+37 (a tenth of the largest float); a zero divisor counts as positive. */
    static float safeDivide (const float& a, const float& b) noexcept
    {
        if (a == b)
            return 1.0f;

        if (std::fabs (a) > std::fabs (b))
        {
            const float sign = ((a < 0.0f) != (b < 0.0f)) ? -1.0f : 1.0f;
            const float divisor = std::fabs (b);

            if (divisor < 1.17549435e-37f || (divisor < 10.0f && std::fabs (a) >= divisor * 3.40282347e+37f))
                return sign * 3.40282347e+37f;
        }

        return a / b;
    }

    ReleaseStep levelReleaseStep = autoReleaseLevel;
    ReleaseStep gainReleaseStep = autoReleaseGain;

    float levelState[2] { 0.0f, 0.0f };
    float gainState[2] { 1.0f, 1.0f };

    /** Channels in use; the engine resets this many on a change of the follower mode. */
    int channelCount = 1;

    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;

    /** The diode value k (-1 to -0.4), numerator of every time constant. */
    float numerator = 0.0f;

    /** The times, in ms, that attackCoef and releaseCoef were made from. */
    float attackTimeMs = 0.0f;
    float releaseTimeMs = 0.0f;

    int holdCounters[2] { 0, 0 };

    /** Hold length in samples; any thread may store it. */
    std::atomic<int> holdSamples { 0 };

    bool autoReleaseOn = false;
    bool programDependent = false;

    /** Coefficients of a 35 ms time constant and of the release time. */
    float fastCoef = 0.0f;
    float slowCoef = 0.0f;
    float fastMinusSlow = 0.0f;

    float blendSetting = 1.0f;
    float blend = 0.0f;

    float channelReleaseCoefs[2] { 0.0f, 0.0f };
    float releaseReference[2] { 1.0f, 1.0f };
    float attackLevel[2] { 1.0f, 1.0f };
    float attackTerm[2] { 0.0f, 0.0f };
    float referenceTerm[2] { 0.0f, 0.0f };
    float interpScale[2] { 0.0f, 0.0f };
    float interpOffset[2] { 0.0f, 0.0f };

private:
    /** followLevel and followGain while the program-dependent release is in force. */
    float followLevelProgramDependent (float level, int channel) noexcept;
    float followGainProgramDependent (float gain, int channel) noexcept;

    /** c ? a : b without a branch. */
    static int select (bool c, int a, int b) noexcept
    {
        const int mask = -(int) c;
        return (a & mask) | (b & ~mask);
    }

    static float select (bool c, float a, float b) noexcept
    {
        std::uint32_t ua, ub;
        std::memcpy (&ua, &a, sizeof ua);
        std::memcpy (&ub, &b, sizeof ub);
        const std::uint32_t mask = 0u - (std::uint32_t) c;
        const std::uint32_t r = (ua & mask) | (ub & ~mask);
        float result;
        std::memcpy (&result, &r, sizeof result);
        return result;
    }

    /** After an attack step: sets up the release that follows, so that it starts at slowCoef and
        reaches fastCoef where the previous program-dependent release ended. */
    void prepareRelease (float attackedState, int channel) noexcept;

    // Above 100 or infinite: 1; below 0 or NaN: 0.
    static float clampState (float state) noexcept
    {
        if (state > 100.0f || std::isinf (state))
            return 1.0f;

        if (state < 0.0f || std::isnan (state))
            return 0.0f;

        return state;
    }
};
