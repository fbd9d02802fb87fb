#include "controls/SwitchSlider_LAF.h"

#include "controls/GuiScale.h"
#include "controls/GuiSeams.h"

SwitchSlider_LAF::SwitchSlider_LAF() = default;

SwitchSlider_LAF::~SwitchSlider_LAF() = default;

void SwitchSlider_LAF::updateScale()
{
    setSwitchGeometry (switchGeometry.x, switchGeometry.y, switchGeometry.width, switchGeometry.height);
    redraw = true;
}

juce::Slider::SliderLayout SwitchSlider_LAF::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { (int) partHalfWidth, 0, (int) ((float) slider.getWidth() - partWidth), slider.getHeight() };
    return layout;
}

float SwitchSlider_LAF::partOpacity (bool pressed, bool pluginOn)
{
    return (pressed ? 0.85f : 1.0f) * (pluginOn ? 1.0f : 0.5f);
}

bool SwitchSlider_LAF::isPointerWithin (const juce::Component& component)
{
    return component.getLocalBounds().contains (component.getLocalPoint (nullptr, GuiSeams::getPointerScreenPosition()));
}

void SwitchSlider_LAF::storeGeometry (const float& x, const float& y, const float& width, const float& height)
{
    switchGeometry = { x, y, width, height };
}

void SwitchSlider_LAF::followScaleChange()
{
    const auto s = getGuiScale().scale;

    if (s != geometryScale)
    {
        geometryScale = s;
        redraw = true;
    }
}

void SwitchSlider_LAF::setPartSize (float width, float height)
{
    partWidth = width;
    partHalfWidth = width / 2.0f;
    partHeight = height;
    partHalfHeight = height / 2.0f;
    partShape.hitArea.setSize (juce::jmax (0, (int) width), juce::jmax (0, (int) height));
}

void SwitchSlider_LAF::layOutShape (RoundedCornersPath& shape, juce::Rectangle<float> area,
                                    float topLeft, float topRight, float bottomRight, float bottomLeft)
{
    shape.area = area;
    shape.hitArea = { (int) area.getX(), (int) area.getY(), (int) area.getWidth(), (int) area.getHeight() };
    shape.filled = 1;
    shape.corners.thickness = 1.0f;
    shape.corners.cornerTopLeft = topLeft;
    shape.corners.cornerTopRight = topRight;
    shape.corners.cornerBottomRight = bottomRight;
    shape.corners.cornerBottomLeft = bottomLeft;
    shape.rebuildPath();
}

void SwitchSlider_LAF::drawHalfSize (juce::Graphics& g, const juce::Image& image, float x, float opacity)
{
    if (! image.isValid() || g.isClipEmpty())
        return;

    g.setOpacity (opacity);
    g.drawImageTransformed (image, juce::AffineTransform::scale (0.5f).translated (x, 0.0f));
}

void SwitchSlider_LAF::setSegmentGeometry (const float& x, const float& y, const float& width, const float& height,
                                           int segments)
{
    storeGeometry (x, y, width, height);
    setPartSize (width / (float) segments - getGuiScale().gap, height);
    followScaleChange();
}

void SwitchSlider_LAF::layOutSegmentAreas (int segments)
{
    const auto s = getGuiScale().scale;
    const auto pitch = getGuiScale().gap + juce::jmax (0.0f, partWidth);
    const auto pw = juce::jmax (0.0f, partWidth);
    const auto ph = juce::jmax (0.0f, partHeight);
    renderScale = s;

    layOutShape (leftArea, { 0.0f, 0.0f, pw, ph }, 2.0f * s, 0.0f, 0.0f, 2.0f * s);
    if (segments == 3)
        layOutShape (middleArea, { pitch, 0.0f, pw, ph }, 0.0f, 0.0f, 0.0f, 0.0f);
    layOutShape (rightArea, { (float) (segments - 1) * pitch, 0.0f, pw, ph }, 0.0f, 2.0f * s, 2.0f * s, 0.0f);
}

void SwitchSlider_LAF::drawSegments (juce::Graphics& g, const juce::Slider& slider,
                                     std::initializer_list<SegmentImage> segments) const
{
    const auto on = pluginOn.load();
    const auto pointedAt = slider.isMouseButtonDown() && isPointerWithin (slider) ? hoverArea : 0;

    for (const auto& segment : segments)
        drawHalfSize (g, segment.image, segment.x, partOpacity (segment.area == pointedAt, on));
}
