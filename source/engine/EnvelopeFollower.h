#pragma once

#include "engine/LevelScale.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

/** The follower's steps on one channel, shared by EnvelopeFollower's own per-sample calls and the
    block routines' copies that keep a block's states in registers (routines::FollowerSteps): one
    form of each step, so the two give the same results bit for bit. */
namespace follower
{
    /** The constants a step reads, taken once per call or per block. */
    struct Settings
    {
        float attackCoef, releaseCoef, floor;
        int holdSamples;
        float fastCoef, slowCoef, fastMinusSlow, blendSetting;
    };

    /** One channel's state as a step works on it: the followed state, the hold counter and the
    program-dependent release of the channel. References to a follower's fields, or values (the
    locals of a block). */
    template <typename Float, typename Int>
    struct Channel
    {
        Float state;
        Int hold;
        Float coef, reference, attackLevel, attackTerm, referenceTerm, scale, offset;
    };

    /** Above 100 or infinite: 1; below 0 or NaN: 0. */
    inline float clampState (float state) noexcept
    {
        if (state > 100.0f || std::isinf (state))
            return 1.0f;

        if (state < 0.0f || std::isnan (state))
            return 0.0f;

        return state;
    }

    /** See EnvelopeFollower::safeDivide. */
    inline float safeDivide (float a, float b) noexcept
    {
        // The common case first, in one comparison: the operands differ and the quotient is below 1.
        if (std::fabs (a) < std::fabs (b))
            return a / b;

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

    /** The state a step with coefficient `coef` moved to; or, where the step rounded to no move at all
    while the state is still short of its input, the next float toward the input. A step
    (difference times one less the coefficient) below half a float step would otherwise leave the
    state short of its input for good, the gain a little low forever; from there the state reaches
    its input within half a time constant. A coefficient of 1 or more keeps the state on purpose;
    states are positive, anything else is left to the clamp. */
    inline float unstalled (float moved, float state, float input, float coef) noexcept
    {
        // The common case first, in one comparison.
        if (__builtin_expect (moved != state, 1) || state == input || ! (state > 0.0f) || ! (coef < 1.0f))
            return moved;

        const std::uint32_t bits = fastmath::detail::bitsOf (state);
        return fastmath::detail::floatOf (input > state ? bits + 1u : bits - 1u);
    }

    /** The input moves the state toward it (the level rises above it, the gain falls below it). */
    template <bool gainFollower>
    inline bool attacks (float input, float state) noexcept
    {
        return gainFollower ? state > input : input > state;
    }

    /** A state that may release: a level above the floor, a gain below 1. */
    template <bool gainFollower>
    inline bool mayRelease (float state, const Settings& k) noexcept
    {
        return gainFollower ? state < 1.0f : state > k.floor;
    }

    /** One step without the program-dependent release. The choices are conditional expressions; the
    compiler makes them branches or selections. */
    template <bool gainFollower, typename Float, typename Int>
    inline float plainStep (float input, Channel<Float, Int>& c, const Settings& k) noexcept
    {
        const float s = c.state;
        const int h = c.hold;
        const bool attack = attacks<gainFollower> (input, s);
        const bool moving = attack | ((h <= 0) & mayRelease<gainFollower> (s, k));
        const float coef = attack ? k.attackCoef : k.releaseCoef;
        const float moved = unstalled ((s - input) * coef + input, s, input, coef);

        c.hold = attack ? k.holdSamples : h - (int) (h > 0);
        c.state = clampState (moving ? moved : s);
        return c.state;
    }

    /** The release coefficient (10^(blend * state) - offset) / scale for one power of two 2^k of the
    range reduction of 10^x, as constant + (10^r - 1) * slope: the subtraction and the division
    leave the chain from one release state to the next, and the 1 of 10^r is never rounded in.
    The terms are made in double precision (they change only with the attack level or the power
    of two) and the constant is kept as two floats, so the coefficient, a number a little below
    1, is rounded once. Not `usable` where a term would not be finite (a scale of 0 or NaN, a huge
    quotient); the release then divides as safeDivide does. */
    struct ReleaseTerms
    {
        ReleaseTerms() = default;

        ReleaseTerms (float twoToK, float offset, float scale) noexcept
        {
            const double reciprocal = 1.0 / (double) scale;
            const double constant = ((double) twoToK - (double) offset) * reciprocal;
            constantHi = (float) constant;
            constantLo = (float) (constant - (double) constantHi);
            slope = (float) ((double) twoToK * reciprocal);
            usable = std::fabs (constant) < 1.0e37 && std::fabs (slope) < 1.0e37f;
        }

        /** The coefficient for the reduced argument r = blend * state - k log10 (2). */
        float coefficientAt (float r) const noexcept
        {
            return constantHi + (fastmath::detail::pow10PolynomialMinusOne (r) * slope + constantLo);
        }

        float constantHi = 0.0f, constantLo = 0.0f, slope = 0.0f;
        bool usable = false;
    };

    /** The release coefficient where ReleaseTerms are not usable, or 10^x leaves the fast range. */
    inline float dividedReleaseCoefficient (float argument, float offset, float scale) noexcept
    {
        return safeDivide (powerOfTen (argument) - offset, scale);
    }

    /** The reduced argument of the release coefficient after a release step that moved the state
    to difference * coef + input: blend times that, less kf log10 (2), taken apart so that it waits
    only for the coefficient. */
    inline float reducedReleaseArgument (float blendedDifference, float coef, float blendedInput, float kfHi, float kfLo) noexcept
    {
        return blendedDifference * coef + ((blendedInput - kfHi) - kfLo);
    }

    /** 10^x and the release coefficient for the steps, computed afresh on every call. PowerOfTenGuess
    gives the same results bit for bit, faster. */
    struct PlainPowerOfTen
    {
        float operator() (float x) const noexcept { return powerOfTen (x); }

        /** After an attack step has set the release's offset and scale. */
        void retune (float, float) const noexcept {}

        /** The coefficient of the release at `state` (= difference * coef + input) for the channel's
        offset and scale. */
        float releaseCoefficient (float state, float blendedDifference, float coef, float blendedInput, float blend, float offset,
                                  float scale) const noexcept
        {
            using namespace fastmath::detail;
            const float argument = state * blend;

            if (std::fabs (argument) <= 37.5f)
            {
                const float shifted = argument * log2of10 + roundingShift;
                const float kf = shifted - roundingShift;
                const ReleaseTerms terms (twoToThe ((std::int32_t) bitsOf (shifted) - roundingShiftBits), offset, scale);

                if (terms.usable)
                    return terms.coefficientAt (reducedReleaseArgument (blendedDifference, coef, blendedInput, kf * log10of2Hi, kf * log10of2Lo));
            }

            return dividedReleaseCoefficient (argument, offset, scale);
        }
    };

    /** PlainPowerOfTen, bit for bit, with the integer of the range reduction of 10^x guessed from the
    previous call and the release's terms kept from one call to the next: the state of a release
    moves little from one sample to the next, so the integer rarely changes, and with the guess the
    reduced argument no longer waits for the rounding that finds it (the rounding only checks the
    guess). */
    struct PowerOfTenGuess
    {
        float operator() (float x) noexcept
        {
            using namespace fastmath::detail;

            if (! (std::fabs (x) <= 37.5f))
                return powerOfTen (x);

            const float shifted = x * log2of10 + roundingShift;

            if (__builtin_expect (bitsOf (shifted) != shiftedBits, 0))
                retarget (shifted);

            return pow10Polynomial ((x - kfHi) - kfLo) * twoToK;
        }

        void retune (float offset, float scale) noexcept
        {
            tunedOffset = offset;
            tunedScale = scale;
            terms = ReleaseTerms (twoToK, offset, scale);
        }

        float releaseCoefficient (float state, float blendedDifference, float coef, float blendedInput, float blend, float offset,
                                  float scale) noexcept
        {
            using namespace fastmath::detail;
            const float argument = state * blend;

            if (! (std::fabs (argument) <= 37.5f))
                return dividedReleaseCoefficient (argument, offset, scale);

            if (__builtin_expect ((bitsOf (offset) != bitsOf (tunedOffset)) | (bitsOf (scale) != bitsOf (tunedScale)), 0))
                retune (offset, scale);

            const float shifted = argument * log2of10 + roundingShift;

            if (__builtin_expect (bitsOf (shifted) != shiftedBits, 0))
                retarget (shifted);

            if (__builtin_expect (! terms.usable, 0))
                return dividedReleaseCoefficient (argument, offset, scale);

            return terms.coefficientAt (reducedReleaseArgument (blendedDifference, coef, blendedInput, kfHi, kfLo));
        }

    private:
        // The steps of fastmath::pow10 that depend on the integer alone, and the terms made with them.
        void retarget (float shifted) noexcept
        {
            using namespace fastmath::detail;

            shiftedBits = bitsOf (shifted);
            const float kf = shifted - roundingShift;
            kfHi = kf * log10of2Hi;
            kfLo = kf * log10of2Lo;
            twoToK = twoToThe ((std::int32_t) shiftedBits - roundingShiftBits);
            terms = ReleaseTerms (twoToK, tunedOffset, tunedScale);
        }

        std::uint32_t shiftedBits = (std::uint32_t) fastmath::detail::roundingShiftBits;
        float kfHi = 0.0f, kfLo = 0.0f, twoToK = 1.0f;

        // Made for no release yet: the first release coefficient retunes.
        float tunedOffset = std::numeric_limits<float>::quiet_NaN(), tunedScale = std::numeric_limits<float>::quiet_NaN();
        ReleaseTerms terms;
    };

    /** After an attack step: sets up the release that follows, so that it starts at slowCoef and
    reaches fastCoef where the previous program-dependent release ended. */
    template <typename Float, typename Int, typename Power = PlainPowerOfTen>
    inline void prepareRelease (float attacked, Channel<Float, Int>& c, const Settings& k, float& blend, Power&& power = {}) noexcept
    {
        blend = k.blendSetting;
        c.attackLevel = attacked;
        c.attackTerm = power (c.attackLevel * blend);
        c.referenceTerm = powerOfTen (c.reference * blend);
        c.offset = safeDivide (c.attackTerm * k.fastCoef - c.referenceTerm * k.slowCoef, k.fastMinusSlow);
        c.scale = safeDivide (c.attackTerm - c.offset, k.slowCoef);

        // 10^(state * blend) is attackTerm itself, so the release starts at slowCoef, unless a division
        // above saturated or met a zero: only then does the division decide. Taking slowCoef itself,
        // not the quotient that rounds to about it, keeps the division off the chain from the attack
        // to the first release step.
        const float numerator = c.attackTerm - c.offset;
        const float scale = c.scale;

        if (__builtin_expect (fastmath::isPositiveNormal (std::fabs (numerator)) & fastmath::isPositiveNormal (std::fabs (scale))
                                  & (std::fabs (scale) < 3.40282347e+37f),
                              1))
            c.coef = k.slowCoef;
        else
            c.coef = safeDivide (numerator, scale);

        power.retune (c.offset, c.scale);
    }

    /** One program-dependent release step: the state moves with the channel's present coefficient,
    then the coefficient follows the interpolation (linear in 10^(blend * state)) that gives
    slowCoef at the last attack level and fastCoef at the release reference. `inverted` while
    fastCoef >= slowCoef. */
    template <bool inverted, typename Float, typename Int, typename Power = PlainPowerOfTen>
    inline void releaseStep (float input, Channel<Float, Int>& c, const Settings& k, float blend, Power&& power = {}) noexcept
    {
        float coef = c.coef;
        const float difference = c.state - input;
        c.state = unstalled (difference * coef + input, c.state, input, coef);

        const bool interpolating = inverted ? coef < k.fastCoef : coef > k.fastCoef;

        if (interpolating)
        {
            coef = power.releaseCoefficient (c.state, blend * difference, coef, blend * input, blend, c.offset, c.scale);

            // A coefficient in its range (fastCoef to 1, or 0 to fastCoef) is one unsigned comparison
            // of its bits, and a branch the processor predicts: a selection here would lengthen the
            // chain from one state to the next. The range is an interval of bits while fastCoef is a
            // positive float (at most 1 for the default release); the checks below decide the rest.
            using fastmath::detail::bitsOf;
            const std::uint32_t low = inverted ? bitsOf (0.0f) : bitsOf (k.fastCoef);
            const std::uint32_t high = inverted ? bitsOf (k.fastCoef) : bitsOf (1.0f);
            const bool inRange = (bitsOf (coef) - low <= high - low) & (low <= high) & (high <= 0x7fffffffu);

            if (__builtin_expect (! inRange, 0))
            {
                if constexpr (inverted)
                {
                    // With a release of a few microseconds slowCoef is nearly 0 and the interpolation loses
                    // its precision; a negative coefficient would throw the state past its input.
                    if (coef > k.fastCoef || coef < 0.0f)
                        coef = k.fastCoef;
                }
                else
                {
                    if (coef < k.fastCoef || coef > 1.0f)
                        coef = k.fastCoef;
                }
            }
        }
        else
        {
            c.reference = c.state;
            coef = k.fastCoef;
        }

        c.coef = coef;
    }

    /** One step with the program-dependent release; `release` (channel, input) is the release step,
    `power` the 10^x of the attack step. */
    template <bool gainFollower, typename Float, typename Int, typename Release, typename Power = PlainPowerOfTen>
    inline float programDependentStep (float input, Channel<Float, Int>& c, const Settings& k, float& blend, Release&& release,
                                       Power&& power = {}) noexcept
    {
        const float s = c.state;

        if (attacks<gainFollower> (input, s))
        {
            const float attacked = unstalled ((s - input) * k.attackCoef + input, s, input, k.attackCoef);
            c.state = attacked;
            prepareRelease (attacked, c, k, blend, power);
            c.hold = k.holdSamples;
        }
        else if (c.hold > 0)
        {
            --c.hold;
        }
        else if (mayRelease<gainFollower> (s, k))
        {
            release (c, input);
        }

        // Nearly every state lies in [0, 100], which is one unsigned comparison of its bits and a
        // branch the processor predicts; the clamp's NaN test would otherwise be a selection in the
        // chain from one state to the next.
        if (__builtin_expect (fastmath::detail::bitsOf (c.state) > fastmath::detail::bitsOf (100.0f), 0))
            c.state = clampState (c.state);

        return c.state;
    }
} // namespace follower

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
    float followLevel (const float& level, const int& channel) noexcept;

    /** One sample of the gain follower; returns the new gain state of the channel (0 or 1). */
    float followGain (const float& gain, const int& channel) noexcept;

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
    static float safeDivide (const float& a, const float& b) noexcept { return follower::safeDivide (a, b); }

    /** The constants of the steps as the fields hold them now. */
    follower::Settings stepSettings() const noexcept
    {
        return { attackCoef, releaseCoef, levelFloor, holdSamples.load (std::memory_order_relaxed),
                 fastCoef, slowCoef, fastMinusSlow, blendSetting };
    }

    /** The fields of channel c (0 or 1) for a step on the level state or the gain state. */
    follower::Channel<float&, int&> channelOf (float (&states)[2], int c) noexcept
    {
        return { states[c], holdCounters[c], channelReleaseCoefs[c], releaseReference[c], attackLevel[c],
                 attackTerm[c], referenceTerm[c], interpScale[c], interpOffset[c] };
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
    template <bool gainFollower>
    float follow (float input, int channel) noexcept;
};

template <bool gainFollower>
inline float EnvelopeFollower::follow (float input, int channel) noexcept
{
    const auto k = stepSettings();
    auto c = channelOf (gainFollower ? gainState : levelState, channel);

    if (! programDependent)
        return follower::plainStep<gainFollower> (input, c, k);

    const ReleaseStep step = gainFollower ? gainReleaseStep : levelReleaseStep;
    return follower::programDependentStep<gainFollower> (input, c, k, blend, [this, step, channel] (auto&, float x)
                                                         { step (*this, x, channel); });
}

inline float EnvelopeFollower::followLevel (const float& level, const int& channel) noexcept
{
    return follow<false> (level, channel);
}

inline float EnvelopeFollower::followGain (const float& gain, const int& channel) noexcept
{
    return follow<true> (gain, channel);
}
