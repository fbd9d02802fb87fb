#pragma once

#include <atomic>

#include "controls/SwitchSlider_LAF.h"

/** Look of the channel-balance switch: a flat dark track across the whole switch and a narrow
    accent-coloured marker at the balance. It keeps no images and fills both shapes at every
    repaint; the shapes are laid out again only after redraw is raised. Message thread.
*/
class SwitchChannelSlider_LAF : public SwitchSlider_LAF
{
public:
    /** channelMode: the processor's channel-mode value (not owned, may be null); kept, never read. */
    explicit SwitchChannelSlider_LAF (const std::atomic<float>* channelMode);
    ~SwitchChannelSlider_LAF() override;

    /** Keeps the geometry and asks for a new layout of the shapes, whatever the scale.
        Message thread. */
    void setSwitchGeometry (const float& x, const float& y, const float& width, const float& height) override;

    /** The marker travels from W/32 to W - W/32 of the switch's width W. Message thread. */
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    /** Fills the track and the marker at sliderPos. Message thread. */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;

    const std::atomic<float>* channelMode = nullptr;

private:
    void layOutShapes (const juce::Slider&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchChannelSlider_LAF)
};
