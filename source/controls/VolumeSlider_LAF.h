#pragma once

#include "Rotary_LAF_interface.h"

/** Look of the input and output faders: a dark vertical track, an accent value bar from the
    middle of the travel to the thumb, and a light thumb with an accent marker.

    The thumb is rendered once per rebuild (when `redraw` is raised) into two images at twice the
    display size, with the scale the owner gave to setScale (the GUI scale until it gives one),
    and drawn at the thumb's position at every paint; both faders sharing the look must have the
    width of the fader painted first.
    Message thread only.
*/
class VolumeSlider_LAF : public Rotary_LAF_interface
{
public:
    VolumeSlider_LAF() = default;

    /** The slider width the thumb images were rendered for, in display pixels. */
    float sliderWidth = 0.0f;

    /** The thumb's height at display size: 2 x round (10s). */
    float thumbHeight = 0.0f;

    /** Fill of the thumb: the palette's light colour. */
    juce::Colour thumbColour { 0xffffffd2 };

    /** The value range runs from t / 2 below the top edge to t / 2 above the bottom edge, with
        t = 2 x round (10s) and s the scale the fader laid itself out with, so the thumb's centre
        reaches both ends while the thumb stays inside the component. No text box. Message thread. */
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

    /** Draws the track, the value bar up to sliderPos (the pixel y of the value) and the thumb,
        rendering the thumb images first when `redraw` is raised. x, the minimum and maximum
        positions and the style are not used. Message thread. */
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

    /** The rendered images, for tests: the thumb with its shadows, marker and gloss, and the
        thumb's shape filled dark; both at twice the display size, null before the first rebuild. */
    const juce::Image& getThumbImage() const noexcept { return thumbImage; }
    const juce::Image& getThumbBacking() const noexcept { return thumbBacking; }

private:
    // The thumb's height in display pixels at GUI scale s: 2 x round (10s).
    static int thumbHeightFor (float s) noexcept;

    void renderThumbImage();

    juce::Image thumbImage;
    juce::Image thumbBacking;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeSlider_LAF)
};
