#include "engine/EnvelopeFollower.h"

namespace
{
// One program-dependent release step on `state`: the state moves with the channel's present
// coefficient, then the coefficient follows the interpolation (linear in 10^(blend * state)) that
// gives slowCoef at the last attack level and fastCoef at the release reference.
template <bool inverted>
void programDependentRelease (EnvelopeFollower& f, float& state, const float& input, const int& channel) noexcept
{
    float coef = f.channelReleaseCoefs[channel];
    state = (state - input) * coef + input;

    const bool interpolating = inverted ? coef < f.fastCoef : coef > f.fastCoef;

    if (interpolating)
    {
        coef = EnvelopeFollower::safeDivide (powerOfTen (state * f.blend) - f.interpOffset[channel],
                                             f.interpScale[channel]);

        if constexpr (inverted)
        {
            // With a release of a few microseconds slowCoef is nearly 0 and the interpolation loses
            // its precision; a negative coefficient would throw the state past its input.
            if (coef > f.fastCoef || coef < 0.0f)
                coef = f.fastCoef;
        }
        else
        {
            if (coef < f.fastCoef || coef > 1.0f)
                coef = f.fastCoef;
        }
    }
    else
    {
        f.releaseReference[channel] = state;
        coef = f.fastCoef;
    }

    f.channelReleaseCoefs[channel] = coef;
}
} // namespace

void EnvelopeFollower::autoReleaseLevel (EnvelopeFollower& f, const float& input, const int& channel) noexcept
{
    programDependentRelease<false> (f, f.levelState[channel], input, channel);
}

void EnvelopeFollower::autoReleaseLevelInverted (EnvelopeFollower& f, const float& input, const int& channel) noexcept
{
    programDependentRelease<true> (f, f.levelState[channel], input, channel);
}

void EnvelopeFollower::autoReleaseGain (EnvelopeFollower& f, const float& input, const int& channel) noexcept
{
    programDependentRelease<false> (f, f.gainState[channel], input, channel);
}

void EnvelopeFollower::autoReleaseGainInverted (EnvelopeFollower& f, const float& input, const int& channel) noexcept
{
    programDependentRelease<true> (f, f.gainState[channel], input, channel);
}

float EnvelopeFollower::followLevelProgramDependent (float level, int channel) noexcept
{
    const float state = levelState[channel];

    if (level > state)
    {
        const float attacked = (state - level) * attackCoef + level;
        levelState[channel] = attacked;
        prepareRelease (attacked, channel);
        holdCounters[channel] = holdSamples.load (std::memory_order_relaxed);
    }
    else if (holdCounters[channel] > 0)
    {
        --holdCounters[channel];
    }
    else if (state > levelFloor)
    {
        levelReleaseStep (*this, level, channel);
    }

    levelState[channel] = clampState (levelState[channel]);
    return levelState[channel];
}

float EnvelopeFollower::followGainProgramDependent (float gain, int channel) noexcept
{
    const float state = gainState[channel];

    if (state > gain)
    {
        const float attacked = (state - gain) * attackCoef + gain;
        gainState[channel] = attacked;
        prepareRelease (attacked, channel);
        holdCounters[channel] = holdSamples.load (std::memory_order_relaxed);
    }
    else if (holdCounters[channel] > 0)
    {
        --holdCounters[channel];
    }
    else if (state < 1.0f)
    {
        gainReleaseStep (*this, gain, channel);
    }

    gainState[channel] = clampState (gainState[channel]);
    return gainState[channel];
}

void EnvelopeFollower::prepareRelease (float attackedState, int channel) noexcept
{
    blend = blendSetting;
    attackLevel[channel] = attackedState;
    attackTerm[channel] = powerOfTen (attackLevel[channel] * blend);
    referenceTerm[channel] = powerOfTen (releaseReference[channel] * blend);
    interpOffset[channel] = safeDivide (attackTerm[channel] * fastCoef - referenceTerm[channel] * slowCoef, fastMinusSlow);
    interpScale[channel] = safeDivide (attackTerm[channel] - interpOffset[channel], slowCoef);

    // 10^(state * blend) is attackTerm itself: the release starts at slowCoef unless a division saturated.
    channelReleaseCoefs[channel] = safeDivide (attackTerm[channel] - interpOffset[channel], interpScale[channel]);
}

void EnvelopeFollower::updateAutoRelease (const float& sampleRate) noexcept
{
    fastCoef = std::exp (numerator / (sampleRate * 35.0f * 0.001f));
    slowCoef = releaseTimeMs >= 0.01f ? releaseCoef : std::exp (numerator / (sampleRate * 0.001f * 0.001f));

    if (std::fabs (releaseTimeMs - attackTimeMs) > 0.001f)
    {
        fastMinusSlow = fastCoef - slowCoef;

        if (slowCoef <= fastCoef)
        {
            levelReleaseStep = autoReleaseLevelInverted;
            gainReleaseStep = autoReleaseGainInverted;
        }
        else
        {
            levelReleaseStep = autoReleaseLevel;
            gainReleaseStep = autoReleaseGain;
        }

        programDependent = true;
    }
    else
    {
        programDependent = false;
    }

    blendSetting = 0.2f;
}
