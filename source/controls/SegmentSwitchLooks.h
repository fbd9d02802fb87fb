#pragma once

#include "controls/SwitchSlider_LAF.h"

/** Look of the side-chain filter-type switch: three segments (high-pass, band-pass, low-pass)
    with filter icons, kept as on and off images at twice the display size. A segment is drawn
    selected only while the filter is on (active). Message thread.
*/
class SwitchFilterType_LAF : public SwitchSlider_LAF
{
public:
    SwitchFilterType_LAF() = default;
    ~SwitchFilterType_LAF() override;

    /** One segment is a third of the width less the gap. Message thread. */
    void setSwitchGeometry (const float& x, const float& y, const float& width, const float& height) override;

    /** Draws the three segments from the images, rendering them first when redraw is set.
        Message thread. */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;

    juce::Image onLeft, onMiddle, onRight, offLeft, offMiddle, offRight;

private:
    void renderImages();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchFilterType_LAF)
};

/** Look of the envelope-follower switch: two segments, a straight line (left) and a curve
    (right), kept as on and off images at twice the display size. Message thread.
*/
class SwitchFollower_LAF : public SwitchSlider_LAF
{
public:
    SwitchFollower_LAF() = default;
    ~SwitchFollower_LAF() override;

    /** One segment is half the width less the gap. Message thread. */
    void setSwitchGeometry (const float& x, const float& y, const float& width, const float& height) override;

    /** Draws the two segments from the images, rendering them first when redraw is set.
        Message thread. */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;

    juce::Image onRight, offRight, onLeft, offLeft;

private:
    void renderImages();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchFollower_LAF)
};
