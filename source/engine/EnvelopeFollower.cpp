/*
 * Derives the two coefficients of the program-dependent release and picks the step for their
 * order; followLevel and followGain then reach that step through levelReleaseStep and
 * gainReleaseStep.
 */
#include "engine/EnvelopeFollower.h"

void EnvelopeFollower::autoReleaseLevel (EnvelopeFollower& f, const float& input, const int& channel) noexcept
{
    // The channel is a set of references, so the step writes into f's own fields.
    auto c = f.channelOf (f.levelState, channel);
    follower::releaseStep<false> (input, c, f.stepSettings(), f.blend);
}

void EnvelopeFollower::autoReleaseLevelInverted (EnvelopeFollower& f, const float& input, const int& channel) noexcept
{
    auto c = f.channelOf (f.levelState, channel);
    follower::releaseStep<true> (input, c, f.stepSettings(), f.blend);
}

void EnvelopeFollower::autoReleaseGain (EnvelopeFollower& f, const float& input, const int& channel) noexcept
{
    auto c = f.channelOf (f.gainState, channel);
    follower::releaseStep<false> (input, c, f.stepSettings(), f.blend);
}

void EnvelopeFollower::autoReleaseGainInverted (EnvelopeFollower& f, const float& input, const int& channel) noexcept
{
    auto c = f.channelOf (f.gainState, channel);
    follower::releaseStep<true> (input, c, f.stepSettings(), f.blend);
}

void EnvelopeFollower::updateAutoRelease (const float& sampleRate) noexcept
{
    fastCoef = std::exp (numerator / (sampleRate * 35.0f * 0.001f));
    // releaseCoef must already match releaseTimeMs and this rate.
    slowCoef = releaseTimeMs >= 0.01f ? releaseCoef : std::exp (numerator / (sampleRate * 0.001f * 0.001f));

    if (std::fabs (releaseTimeMs - attackTimeMs) > 0.001f)
    {
        fastMinusSlow = fastCoef - slowCoef;

        // At 48 kHz with numerator -1, fastCoef is about 0.99940: a 250 ms release gives 0.99992
        // (default step), 10 ms gives 0.99792 (inverted). Equality counts as inverted.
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

    // Reaches `blend` only at the next attack step, in prepareRelease, so a release under way
    // keeps its exponent scale.
    blendSetting = 0.2f;
}
