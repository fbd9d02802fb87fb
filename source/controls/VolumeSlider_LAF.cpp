#include "VolumeSlider_LAF.h"

#include "MySlider.h"
#include "PathShadow.h"
#include "processor/Constants.h"

#include <cmath>

namespace
{
    const juce::Colour trackColour { 0xff181818 };

    // Whole pixels derived from the scale: nearest integer, ties to even.
    int roundPixels (float v) { return (int) std::lrint (v); }

    juce::Path line (float x, float y1, float y2)
    {
        juce::Path p;
        p.startNewSubPath (x, y1);
        p.lineTo (x, y2);
        return p;
    }

    juce::Image newImage (int width, int height)
    {
        return { juce::Image::ARGB, width, height, true, juce::NativeImageType() };
    }
}

int VolumeSlider_LAF::thumbHeightFor (float s) noexcept
{
    return 2 * roundPixels (10.0f * s);
}

juce::Slider::SliderLayout VolumeSlider_LAF::getSliderLayout (juce::Slider& slider)
{
    // The range inset follows the scale the fader laid itself out with, which its editor set just
    // before; the process-wide scale may already belong to another editor.
    auto s = getScaleForRebuild();
    if (auto* fader = dynamic_cast<MySlider*> (&slider))
        s = fader->scale;
    if (! isRenderableScale (s))
        s = renderScale;

    const auto t = thumbHeightFor (s);
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { 0, t / 2, slider.getWidth(), juce::jmax (0, slider.getHeight() - t) };
    return layout;
}

void VolumeSlider_LAF::drawLinearSlider (juce::Graphics& g, int, int y, int width, int height, float sliderPos,
                                         float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // A scale that cannot be rendered with or a fader of no width leaves the flag raised, so the
    // first paint that can render does.
    const auto rebuildScale = getScaleForRebuild();
    if (redraw && isRenderableScale (rebuildScale) && width > 0)
    {
        redraw = false;
        renderScale = rebuildScale;
        sliderWidth = (float) width;
        thumbHeight = (float) thumbHeightFor (renderScale);
        renderThumbImage();
    }

    const auto u = alpha * (slider.isMouseButtonDown() ? 0.85f : 1.0f);
    const auto w = (float) width;
    const auto cx = w / 2.0f;
    const auto thickness = 0.06f * w;

    juce::Graphics::ScopedSaveState state (g);

    g.setColour (trackColour);
    g.strokePath (line (cx, thumbHeight / 2.0f, thumbHeight / 2.0f + (float) height),
                  { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });

    g.setColour (accentColour.withMultipliedAlpha (u));
    g.strokePath (line (cx, (float) y + (float) height / 2.0f, sliderPos),
                  { thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt });

    // The backing is opaque, so a pressed or dimmed thumb shows darker, never see-through.
    const auto place = juce::AffineTransform::scale (0.5f).translated (0.0f, sliderPos - thumbHeight / 2.0f);
    g.setOpacity (1.0f);
    g.drawImageTransformed (thumbBacking, place);
    g.setOpacity (u);
    g.drawImageTransformed (thumbImage, place);
}

void VolumeSlider_LAF::renderThumbImage()
{
    const auto s = renderScale;
    const auto a = 2.0f * sliderWidth;
    const auto b = 2.0f * thumbHeight;
    const auto c = 4.0f * s;
    const auto fw = a - 8.0f * s;
    const auto fh = b - 8.0f * s;

    // Square images wide enough for the thumb; a fader narrower than its thumb is tall gets an
    // image tall enough not to cut the thumb off.
    const auto imageWidth = (int) a;
    const auto imageHeight = juce::jmax (imageWidth, (int) std::ceil (b));
    thumbImage = newImage (imageWidth, imageHeight);
    thumbBacking = newImage (imageWidth, imageHeight);

    juce::Path shape;
    shape.addRoundedRectangle (c, c, fw, fh, 4.0f * s);

    {
        juce::Graphics g (thumbBacking);
        g.setColour (darkColour);
        g.fillPath (shape);
    }

    juce::Graphics g (thumbImage);
    const auto r1 = roundPixels (s);
    const auto r2 = roundPixels (2.0f * s);

    PathShadow { juce::Colour (0x33000000), r1, r1, r2, r2 }.drawOuter (g, shape);

    g.setColour (thumbColour);
    g.fillPath (shape);

    // A flat hexagon across the thumb, 2c tall and pointed at both ends: the upper half with its
    // corners rounded, and the same half turned about the thumb's centre.
    juce::Path upperHalf;
    upperHalf.startNewSubPath (c, b / 2.0f);
    upperHalf.lineTo (fw / 3.0f + c, b / 2.0f - c);
    upperHalf.lineTo (2.0f * fw / 3.0f + c, b / 2.0f - c);
    upperHalf.lineTo (a - c, b / 2.0f);
    auto marker = upperHalf.createPathWithRoundedCorners (5.0f * s);
    auto lowerHalf = marker;
    lowerHalf.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi, a / 2.0f, b / 2.0f));
    marker.addPath (lowerHalf);
    marker.closeSubPath();
    g.setColour (accentColour);
    g.fillPath (marker);

    PathShadow { juce::Colour (0x33ffffff), r2, r2, r1, r1 }.drawInner (g, shape);
    PathShadow { juce::Colour (0x33000000), -r1, -r1, r1, r1 }.drawInner (g, shape);

    g.reduceClipRegion (shape);
    g.setGradientFill ({ juce::Colour (0x1affffff), c, fh / 4.0f + c,
                         juce::Colour (0x33000000), a - c, 3.0f * fh / 4.0f + c, false });
    g.fillAll();
}
