/*
 * Builds the plug-in's parameters from one static table and converts between the ratio control's
 * value and the compression ratio. The layout builder walks the table in order, so a row's
 * position is the host's parameter order, and lookups by identifier return pointers into the same
 * table. The two ratio functions are piecewise and share their break points, so a change to one
 * needs the matching change in the other.
 */
#include "ParameterLayout.h"

#include "Constants.h"

#include <cmath>

namespace
{
    // The framework's skew for a centre value, evaluated in float like the framework does.
    float skewForCentre (float start, float end, float centre)
    {
        // The framework raises a 0 to 1 proportion to the skew, so this exponent puts the centre
        // at 0.5. For 0 to 250 with centre 30 the proportion is 0.12 and the skew about 0.327. The
        // centre must lie strictly between start and end.
        return std::log (0.5f) / std::log ((centre - start) / (end - start));
    }

    using K = ParameterDefinition::Kind;
}

const std::array<ParameterDefinition, 21>& parameterDefinitions()
{
    // Built once, on the first call, and kept until the program ends, so references and pointers
    // into it stay valid. The size is fixed: a surplus row does not compile, while a shortfall
    // leaves an entry with a null id.
    static const std::array<ParameterDefinition, 21> definitions { {
        { "INPUT_ID", K::floating, -24.0f, 24.0f, 0.01f, 1.0f, 0.0f },
        { "OUTPUT_ID", K::floating, -24.0f, 24.0f, 0.01f, 1.0f, 0.0f },
        { "FEEDBACK_ID", K::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
        { "THRESHOLD_ID", K::floating, -60.0f, 0.0f, 0.01f, 1.0f, -6.0f },
        { "RATIO_ID", K::floating, 0.0f, 9.9f, 0.0001f, 1.0f, 4.2144203f },
        { "KNEE_ID", K::floating, 0.0f, 1.92f, 0.001f, 1.0f, 0.0f },
        { "ATTACK_ID", K::floating, 0.0f, 250.0f, 0.001f, skewForCentre (0.0f, 250.0f, 30.0f), 10.0f },
        { "RELEASE_ID", K::floating, 0.0f, 2500.0f, 0.001f, skewForCentre (0.0f, 2500.0f, 300.0f), 100.0f },
        { "AUTO_REL_ID", K::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
        { "HOLD_ID", K::floating, 0.0f, 200.0f, 0.01f, 1.0f, 0.0f },
        { "FOLLOWER_ID", K::integer, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
        { "DIODE_ID", K::floating, -1.0f, -0.4f, 0.01f, 1.0f, -0.7f },
        { "FILTER_FREQ_ID", K::floating, 15.0f, 20000.0f, 0.1f, skewForCentre (15.0f, 20000.0f, 1000.0f), 15.0f },
        { "FILTER_TYPE_ID", K::integer, 0.0f, 2.0f, 1.0f, 1.0f, 0.0f },
        { "FILTER_ON_OFF_ID", K::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
        { "CHAN_TYPE_ID", K::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
        { "CH_BALLANCE_ID", K::floating, -96.0f, 96.0f, 0.01f, 1.0f, 0.0f },
        { "CH_LINK_ID", K::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
        { "DRYWET_ID", K::floating, 0.0f, 100.0f, 0.1f, 1.0f, 100.0f },
        { "MASTER_ID", K::floating, -24.0f, 24.0f, 0.01f, 1.0f, 0.0f },
        { "ON_OFF_ID", K::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
    } };
    return definitions;
}

const ParameterDefinition* findParameterDefinition (const juce::String& id)
{
    // The match is exact and case-sensitive.
    for (const auto& definition : parameterDefinitions())
        if (id == definition.id)
            return &definition;
    return nullptr;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& definition : parameterDefinitions())
    {
        const auto id = ParameterIDs::parameterID (definition.id);
        const auto name = ParameterIDs::displayName (definition.id);

        switch (definition.kind)
        {
            case K::floating:
                layout.add (std::make_unique<juce::AudioParameterFloat> (id, name, definition.range(), definition.defaultValue));
                break;
            case K::integer:
                // Interval and skew are not passed on here, and the casts drop fractions, so
                // integer rows need whole numbers.
                layout.add (std::make_unique<juce::AudioParameterInt> (id, name, (int) definition.start, (int) definition.end, (int) definition.defaultValue));
                break;
            case K::boolean:
                layout.add (std::make_unique<juce::AudioParameterBool> (id, name, definition.defaultValue != 0.0f));
                break;
        }
    }

    return layout;
}

float ratioFromControlValue (const float& v)
{
    // Covers ratios 1 to 10 logarithmically: the default control value 4.2144203 gives 10^0.602, a
    // ratio of 4.
    if (v >= 0.0f && v <= 7.0f)
        return std::pow (10.0f, v / 7.0f);

    if (v > 7.0f && v <= 8.0f)
    {
        // At 7 this would give 1 + 9 = 10, so it joins the branch above without a jump.
        const float r = std::pow (10.0f, (v - 7.0f) * 1.96f) + 9.0f;
        return r > 99.99f ? 10000.0f : r;
    }

    if (v > 8.0f && v <= 9.0f)
    {
        // Negative ratios run from about -100 just above 8 to -1 at 9; 8.5 gives -10.
        const float r = -std::pow (10.0f, 2.0f * (9.0f - v));
        return std::abs (r) > 99.99f ? 10000.0f : r;
    }

    // Continues from -1 at 9 in a straight line: 9.9 gives -0.1.
    return (v - 2.0f) - 8.0f;
}

float ratioToKnobPosition (const float& x)
{
    if (x >= 0.0f)
    {
        // The control has no position for ratios below 1, so they land on its start.
        if (x <= 1.0f)
            return 0.0f;
        if (x <= 10.0f)
            return 7.0f * std::log10 (x);
        // A ratio of 19 gives 1 / 1.96 + 7, about 7.51.
        if (x <= 99.99f)
            return std::log10 (x - 9.0f) / 1.96f + 7.0f;
        return 8.0f;
    }

    if (x >= -1.0f)
        return (x + 8.0f) + 2.0f;
    if (x <= -99.99f)
        return 8.0f;
    // Undoes the negative branch: -10 gives 9 - 0.5 = 8.5.
    return 9.0f - 0.5f * std::log10 (std::abs (x));
}
