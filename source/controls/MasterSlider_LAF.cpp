#include "MasterSlider_LAF.h"

#include "processor/Constants.h"

void MasterSlider_LAF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // The scale the knob laid itself out with; an unusable one keeps the last.
    if (redraw && isRenderableScale (getScaleForRebuild()))
    {
        redraw = false;
        renderScale = getScaleForRebuild();
    }

    const auto s = renderScale;
    const auto d = (float) juce::jmin (width, height) - 2.0f * s;
    const auto r = d / 2.0f;
    const auto cx = (float) (x + width / 2);
    const auto cy = (float) (y + height / 2);
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const auto toKnob = juce::AffineTransform::rotation (angle).translated (cx, cy);
    const auto opacity = (slider.isEnabled() ? 1.0f : 0.5f) * alpha;

    g.setColour (greyColour.withMultipliedAlpha (opacity));
    g.fillEllipse (cx - r, cy - r, d, d);

    // A dot 0.71r out in the pointer's direction and a bar across it through the centre.
    juce::Path marks;
    marks.addEllipse (-r / 4.0f, -0.96f * r, r / 2.0f, r / 2.0f);
    marks.addRectangle (-r, -r / 9.0f, 2.0f * r, 2.0f * r / 9.0f);
    g.setColour (darkColour.withMultipliedAlpha (opacity));
    g.fillPath (marks, toKnob);
}
