#include "controls/SwitchChannelSlider_LAF.h"

#include "processor/Constants.h"

namespace
{
    const juce::Colour trackColour { 0xff181818 };
}

SwitchChannelSlider_LAF::SwitchChannelSlider_LAF (const std::atomic<float>* channelModeToKeep)
    : channelMode (channelModeToKeep)
{
}

SwitchChannelSlider_LAF::~SwitchChannelSlider_LAF() = default;

void SwitchChannelSlider_LAF::setSwitchGeometry (const float& x, const float& y, const float& width, const float& height)
{
    storeGeometry (x, y, width, height);
    redraw = true;
}

juce::Slider::SliderLayout SwitchChannelSlider_LAF::getSliderLayout (juce::Slider& slider)
{
    const auto w = (float) slider.getWidth();
    const auto m = w * 0.0625f;

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { juce::roundToInt (m * 0.5f), 0, juce::roundToInt (w - m), slider.getHeight() };
    return layout;
}

void SwitchChannelSlider_LAF::drawLinearSlider (juce::Graphics& g, int, int, int, int height, float sliderPos,
                                                float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    if (redraw.exchange (false))
        layOutShapes (slider);

    const auto on = pluginOn.load();

    g.setColour (trackColour.withAlpha ((juce::uint8) (on ? 255 : 128)));
    trackShape.draw (g, false, false);

    partShape.area.setPosition (sliderPos - partHalfWidth, (float) (height / 2) - partHalfHeight);
    partShape.hitArea.setPosition ((int) sliderPos - partShape.hitArea.getWidth() / 2,
                                   height / 2 - partShape.hitArea.getHeight() / 2);
    partShape.rebuildPath();

    g.setColour (accentColour.withAlpha (partOpacity (slider.isMouseButtonDown(), on)));
    partShape.draw (g, false, false);
}

void SwitchChannelSlider_LAF::layOutShapes (const juce::Slider& slider)
{
    const auto w = (float) slider.getWidth();
    const auto h = (float) slider.getHeight();

    layOutShape (trackShape, { 0.0f, 0.0f, w, h }, 0.0f, 0.0f, 0.0f, 0.0f);
    setPartSize ((float) trackShape.hitArea.getWidth() * 0.0625f, h);
    layOutShape (partShape, { 0.0f, 0.0f, partWidth, h }, 0.0f, 0.0f, 0.0f, 0.0f);
}
