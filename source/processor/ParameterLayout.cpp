#include "ParameterLayout.h"

#include "Constants.h"

#include <cmath>

namespace
{
    // The framework's skew for a centre value, evaluated in float like the layout expects.
    float skewForCentre (float start, float end, float centre)
    {
        return std::log (0.5f) / std::log ((centre - start) / (end - start));
    }

    using Range = juce::NormalisableRange<float>;

    std::unique_ptr<juce::RangedAudioParameter> makeFloat (const juce::String& id, Range range, float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (ParameterIDs::parameterID (id),
                                                            ParameterIDs::displayName (id),
                                                            range,
                                                            defaultValue);
    }

    std::unique_ptr<juce::RangedAudioParameter> makeBool (const juce::String& id, bool defaultValue)
    {
        return std::make_unique<juce::AudioParameterBool> (ParameterIDs::parameterID (id),
                                                           ParameterIDs::displayName (id),
                                                           defaultValue);
    }

    std::unique_ptr<juce::RangedAudioParameter> makeInt (const juce::String& id, int minimum, int maximum, int defaultValue)
    {
        return std::make_unique<juce::AudioParameterInt> (ParameterIDs::parameterID (id),
                                                          ParameterIDs::displayName (id),
                                                          minimum,
                                                          maximum,
                                                          defaultValue);
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using namespace ParameterIDs;

    const auto timeSkew = skewForCentre (0.0f, 250.0f, 30.0f);
    const auto frequencySkew = skewForCentre (15.0f, 20000.0f, 1000.0f);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (makeFloat (INPUT_ID, Range (-24.0f, 24.0f, 0.01f, 1.0f), 0.0f));
    layout.add (makeFloat (OUTPUT_ID, Range (-24.0f, 24.0f, 0.01f, 1.0f), 0.0f));
    layout.add (makeBool (FEEDBACK_ID, false));
    layout.add (makeFloat (THRESHOLD_ID, Range (-60.0f, 0.0f, 0.01f, 1.0f), -6.0f));
    layout.add (makeFloat (RATIO_ID, Range (0.0f, 9.9f, 0.0001f, 1.0f), 4.2144203f));
    layout.add (makeFloat (KNEE_ID, Range (0.0f, 1.92f, 0.001f, 1.0f), 0.0f));
    layout.add (makeFloat (ATTACK_ID, Range (0.0f, 250.0f, 0.001f, timeSkew), 10.0f));
    layout.add (makeFloat (RELEASE_ID, Range (0.0f, 2500.0f, 0.001f, skewForCentre (0.0f, 2500.0f, 300.0f)), 100.0f));
    layout.add (makeBool (AUTO_REL_ID, false));
    layout.add (makeFloat (HOLD_ID, Range (0.0f, 200.0f, 0.01f, 1.0f), 0.0f));
    layout.add (makeInt (FOLLOWER_ID, 0, 1, 1));
    layout.add (makeFloat (DIODE_ID, Range (-1.0f, -0.4f, 0.01f, 1.0f), -0.7f));
    layout.add (makeFloat (FILTER_FREQ_ID, Range (15.0f, 20000.0f, 0.1f, frequencySkew), 15.0f));
    layout.add (makeInt (FILTER_TYPE_ID, 0, 2, 0));
    layout.add (makeBool (FILTER_ON_OFF_ID, false));
    layout.add (makeBool (CHAN_TYPE_ID, false));
    layout.add (makeFloat (CH_BALLANCE_ID, Range (-96.0f, 96.0f, 0.01f, 1.0f), 0.0f));
    layout.add (makeBool (CH_LINK_ID, false));
    layout.add (makeFloat (DRYWET_ID, Range (0.0f, 100.0f, 0.1f, 1.0f), 100.0f));
    layout.add (makeFloat (MASTER_ID, Range (-24.0f, 24.0f, 0.01f, 1.0f), 0.0f));
    layout.add (makeBool (ON_OFF_ID, true));
    return layout;
}

float ratioFromControlValue (const float& v)
{
    if (v >= 0.0f && v <= 7.0f)
        return std::pow (10.0f, v / 7.0f);

    if (v > 7.0f && v <= 8.0f)
    {
        const float r = std::pow (10.0f, (v - 7.0f) * 1.96f) + 9.0f;
        return r > 99.99f ? 10000.0f : r;
    }

    if (v > 8.0f && v <= 9.0f)
    {
        const float r = -std::pow (10.0f, 2.0f * (9.0f - v));
        return std::abs (r) > 99.99f ? 10000.0f : r;
    }

    return (v - 2.0f) - 8.0f;
}

float ratioToKnobPosition (const float& x)
{
    if (x >= 0.0f)
    {
        if (x <= 1.0f)
            return 0.0f;
        if (x <= 10.0f)
            return 7.0f * std::log10 (x);
        if (x <= 99.99f)
            return std::log10 (x - 9.0f) / 1.96f + 7.0f;
        return 8.0f;
    }

    if (x >= -1.0f)
        return (x + 8.0f) + 2.0f;
    if (x <= -99.99f)
        return 8.0f;
    return 9.0f - 0.5f * std::log10 (std::abs (x));
}
