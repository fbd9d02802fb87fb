#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The 21 automatable parameters in host order, with their ranges, steps, skews and defaults. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** Maps the ratio control's value to the compression ratio. 10000 stands for an infinite ratio.
    Any thread; float arithmetic. */
float ratioFromControlValue (const float& v);

/** Maps a ratio back to the ratio control's value (the inverse of ratioFromControlValue).
    Any thread; float arithmetic. */
float ratioToKnobPosition (const float& x);
