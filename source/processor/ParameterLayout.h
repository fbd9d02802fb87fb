#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/** How one automatable parameter is stored: its framework type, range, step, skew and default. */
struct ParameterDefinition
{
    enum class Kind
    {
        floating,
        integer,
        boolean
    };

    const char* id;
    Kind kind;
    float start, end, interval, skew;
    float defaultValue;

    /** The parameter's range (for int and bool parameters their whole-number span). */
    juce::NormalisableRange<float> range() const { return { start, end, interval, skew }; }
};

/** The 21 parameters in host order. */
const std::array<ParameterDefinition, 21>& parameterDefinitions();

/** The definition of a parameter identifier, or null for a text that names no parameter. */
const ParameterDefinition* findParameterDefinition (const juce::String& id);

/** The layout of the parameter tree, built from parameterDefinitions(). */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** Maps the ratio control's value to the compression ratio. 10000 stands for an infinite ratio.
    Any thread; float arithmetic. */
float ratioFromControlValue (const float& v);

/** Maps a ratio back to the ratio control's value (the inverse of ratioFromControlValue).
    Any thread; float arithmetic. */
float ratioToKnobPosition (const float& x);
