#pragma once

#include "Rotary_LAF_interface.h"

/** Look of the master knob: a grey disc with a dark bar through the centre and a dark dot in the
    pointer's direction, drawn directly at every paint (nothing is cached).

    It dims like the other knobs: drawn at (enabled ? 1 : 0.5) x `alpha`. Message thread only.
*/
class MasterSlider_LAF : public Rotary_LAF_interface
{
public:
    MasterSlider_LAF() = default;

    /** Written by the editor's on/off dimming; the drawing keeps its own grey and dark. */
    juce::Colour knobColour { 0xffff6528 };
    juce::Colour pointerColour { 0xffffffd2 };

    /** Draws the knob centred in (x, y, width, height). Message thread. */
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterSlider_LAF)
};
