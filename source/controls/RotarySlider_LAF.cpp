/*
 * Draws a rotary slider from four cached layers: the track, the disc, the pointer and the
 * pointer's shadow. When redraw is raised, drawRotarySlider sets renderScale, builds the paths and
 * the pointer's shape from it, and then renders the layers from those, so this order matters.
 * Other paints only place the layers and turn the pointer with its shadow. RatioSlider_LAF builds
 * other paths, with a separate tail and a click band, and passes the tail to the shared
 * paintTrack.
 */
#include "RotarySlider_LAF.h"

#include "PathShadow.h"

#include <cmath>

namespace
{
    const juce::Colour shadowColour { 0x40000000 };
    const juce::Colour tailColour { 0xff00c800 };
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    // Whole pixels derived from the scale: nearest integer, ties to even.
    int roundPixels (float v) { return (int) std::lrint (v); }

    // The point at angle a (radians clockwise from 12 o'clock) and distance d from (cx, cy).
    juce::Point<float> pointOnCircle (float cx, float cy, float d, float a)
    {
        // The cosine is subtracted because y grows downwards: a = 0 gives (cx, cy - d) and a = pi
        // / 2 gives (cx + d, cy).
        return { cx + d * std::sin (a), cy - d * std::cos (a) };
    }

    juce::Path dotAt (juce::Point<float> centre, float diameter)
    {
        juce::Path dot;
        dot.addEllipse (centre.x - diameter / 2.0f, centre.y - diameter / 2.0f, diameter, diameter);
        return dot;
    }

    // Display-size paths are drawn into the images at twice their size.
    juce::Path scaledByTwo (const juce::Path& path)
    {
        auto copy = path;
        copy.applyTransform (juce::AffineTransform::scale (2.0f));
        return copy;
    }

    juce::Image newLayer (int width, int height)
    {
        return { juce::Image::ARGB, width, height, true, juce::NativeImageType() };
    }

    juce::PathStrokeType arcStroke (float thickness)
    {
        return { thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    }
}

//==============================================================================
void RotarySlider_LAF::drawRotarySlider (juce::Graphics& g, int, int, int width, int height, float sliderPos,
                                         float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // A scale that cannot be rendered with (an editor still being built) or a slider of no size
    // leaves the flag raised, so the first paint that can render does.
    if (redraw && isRenderableScale (getScaleForRebuild()) && slider.getWidth() > 0 && slider.getHeight() > 0)
    {
        redraw = false;
        // Set before the builders run, since they and the painting methods take their sizes from
        // this member.
        renderScale = getScaleForRebuild();
        const auto s = renderScale;
        // f is the disc's radius and r the track's, 4 * s further out: a size of 80 by 80 at scale
        // 1 gives 32 and 36.
        const auto f = ((float) juce::jmin (width, height) - 16.0f * s) / 2.0f;
        const auto r = f + 4.0f * s;
        buildKnobPaths (slider, r, rotaryStartAngle, rotaryEndAngle);
        buildPointerShape ((float) slider.getWidth() / 2.0f, f);
        renderKnobImages (slider);
    }

    const auto s = renderScale;
    const auto m = (float) slider.getWidth() / 2.0f;
    // sliderPos runs from 0 to 1 along the travel: halfway between 1.25 pi and 2.75 pi is 2 pi,
    // the pointer straight up.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const auto half = juce::AffineTransform::scale (0.5f);

    juce::Graphics::ScopedSaveState state (g);
    // Applies to each layer drawn below; a disabled slider with alpha 0.5 is drawn at 0.25.
    g.setOpacity ((slider.isEnabled() ? 1.0f : 0.5f) * alpha);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    g.drawImageTransformed (fixedLayer, half);
    g.drawImageTransformed (discLayer, half);
    // The shadow is moved after the rotation, so it falls to the lower right at every angle.
    g.drawImageTransformed (pointerShadowLayer,
                            juce::AffineTransform::rotation (angle, m, m).translated (2.0f * s, 2.0f * s));
    // Halving comes first, so the pointer turns about (m, m) in display pixels. The shadow's layer
    // already has display size and is therefore drawn without halving.
    g.drawImageTransformed (pointerLayer, half.rotated (angle, m, m));
}

void RotarySlider_LAF::buildPointerShape (float m, float f)
{
    // A cap of radius about 0.53f with a point reaching f (the disc's edge) at 12 o'clock: the
    // side goes from the tip four times as far down as to the right.
    const juce::Point<float> tip { m, m - f };
    const auto sideAngle = 0.9220209f * juce::MathConstants<float>::pi;
    // With f = 32 the point p lies about 3.9 to the right of the tip and 15.5 below it.
    const juce::Point<float> p { m + (f / 2.0f) * std::sin (sideAngle), (m - f) - (f / 2.0f) * std::cos (sideAngle) };
    // Angle and distance of p from the centre, so the arc below starts exactly at p; for f = 32
    // the distance is about 16.9.
    const auto b = std::atan2 (p.x - m, m - p.y);
    const auto d = std::hypot (p.x - m, p.y - m);

    pointerShape.clear();
    pointerShape.startNewSubPath (tip);
    pointerShape.lineTo (p);
    // Runs clockwise the long way round, from p to its mirror image on the left. The false joins
    // it to the line already drawn, and closing the path adds the left side up to the tip.
    pointerShape.addCentredArc (m, m, d, d, 0.0f, b, twoPi - b, false);
    pointerShape.closeSubPath();
}

void RotarySlider_LAF::buildKnobPaths (juce::Slider& slider, const float& r, const float& start, const float& end)
{
    const auto s = renderScale;
    const auto cx = (float) slider.getWidth() / 2.0f;
    const auto cy = (float) slider.getHeight() / 2.0f;

    // The paths outlive a rebuild and arcs are added to what they hold, so without clearing, the
    // old track would remain.
    trackArc.clear();
    trackArc.addCentredArc (cx, cy, r, r, 0.0f, start, end, true);

    // A single dash with no gap: a continuous outline of thickness 1 that casts the track's shadow.
    const float continuous[] { 10.0f * s, 0.0f };
    trackOutline.clear();
    outlineStroke.createDashedStroke (trackOutline, trackArc, continuous, 2, {}, 2.0f * s);

    startDot = dotAt (pointOnCircle (cx, cy, r, start), 5.0f * s);
    endDot = dotAt (pointOnCircle (cx, cy, r, end), 5.0f * s);
}

void RotarySlider_LAF::renderKnobImages (juce::Slider& slider)
{
    const auto w = slider.getWidth();
    const auto h = slider.getHeight();

    fixedLayer = newLayer (2 * w, 2 * h);
    discLayer = newLayer (2 * w, 2 * h);
    pointerLayer = newLayer (2 * w, 2 * h);
    // At display size, unlike the other three layers, which are drawn at half scale.
    pointerShadowLayer = newLayer (w, h);

    {
        juce::Graphics g (fixedLayer);
        paintKnob (g, slider);
    }
    {
        juce::Graphics g (discLayer);
        paintDisc (g, w, h);
    }
    {
        juce::Graphics g (pointerLayer);
        g.setColour (pointerColour);
        g.fillPath (scaledByTwo (pointerShape));
    }
    {
        juce::Graphics g (pointerShadowLayer);
        // Blur and spread are in display pixels here. The offset stays 0 because drawRotarySlider
        // moves the shadow after turning it. At scale 0.5 the value rounds to 0, which leaves a
        // hard shadow of the pointer's own size.
        const auto spread = roundPixels (renderScale);
        PathShadow { shadowColour, 0, 0, spread, spread }.drawOuter (g, pointerShape);
    }
}

juce::ColourGradient RotarySlider_LAF::sheenGradient (float w, float h, float c, juce::uint8 a)
{
    // Start of a diagonal from white at the upper left to black at the lower right, in pixels of
    // the double-size image. For w = h = 80 and c = 12, k is about 45.1 and the gradient runs from
    // (45.1, 45.1) to (114.9, 114.9).
    const auto k = std::sqrt (w * w + h * h) - juce::jmin (w, h) + c;
    return { juce::Colours::white.withAlpha (a), k, k,
             juce::Colours::black.withAlpha (a), 2.0f * w - k, 2.0f * h - k, false };
}

void RotarySlider_LAF::dropTrackShadow (juce::Graphics& g, const juce::Path& path) const
{
    // Offset, blur and spread share this value in double-size pixels: 2 at scale 1, which shows as
    // 1.
    const auto d = roundPixels (2.0f * renderScale);
    PathShadow { shadowColour, d, d, d, d }.drawOuter (g, path);
}

void RotarySlider_LAF::paintKnob (juce::Graphics& g, juce::Slider& slider)
{
    paintTrack (g, slider, nullptr, nullptr, knobColour);
}

// Takes paths in display size and paints them doubled. Either tail pointer may be null; a null
// tail becomes an empty path, so its strokes paint nothing.
void RotarySlider_LAF::paintTrack (juce::Graphics& g, juce::Slider& slider, const juce::Path* tail,
                                   const juce::Path* tailDots, juce::Colour endDotColour) const
{
    const auto s = renderScale;
    const auto start = scaledByTwo (startDot);
    const auto end = scaledByTwo (endDot);
    const auto arc = scaledByTwo (trackArc);
    const auto tailArc2x = tail != nullptr ? scaledByTwo (*tail) : juce::Path();

    // All shadows go down before any colour, so that none darkens a neighbouring part of the
    // track.
    dropTrackShadow (g, start);
    dropTrackShadow (g, end);
    dropTrackShadow (g, scaledByTwo (trackOutline));
    if (tailDots != nullptr)
        dropTrackShadow (g, scaledByTwo (*tailDots));

    const auto sheen = sheenGradient ((float) slider.getWidth(), (float) slider.getHeight(), 12.0f * s, 0x33);

    g.setColour (knobColour);
    g.strokePath (arc, arcStroke (2.8f * s));
    g.setColour (tailColour);
    g.strokePath (tailArc2x, arcStroke (4.0f * s));
    // The sheen is a translucent second coat over the same strokes, so it has to follow the plain
    // colours.
    g.setGradientFill (sheen);
    g.strokePath (arc, arcStroke (2.8f * s));
    g.strokePath (tailArc2x, arcStroke (4.0f * s));

    // The dots come after the arcs and cover their ends.
    g.setColour (knobColour);
    g.fillPath (start);
    g.setColour (endDotColour);
    g.fillPath (end);
    g.setGradientFill (sheen);
    g.fillPath (start);
    g.fillPath (end);
}

void RotarySlider_LAF::paintDisc (juce::Graphics& g, int w, int h) const
{
    const auto s = renderScale;
    const auto a = 16.0f * s;
    // For w = h = 80 at scale 1 this is 160 - 32 = 128, which shows as a radius of 32, the f of
    // drawRotarySlider. A slider too small for the margin gets 0 instead of a negative size.
    const auto d = juce::jmax (0.0f, (float) juce::jmin (2 * w, 2 * h) - 32.0f * s);
    const juce::Rectangle<float> disc { a, a, d, d };

    g.setColour (knobColour);
    g.fillEllipse (disc);
    g.setGradientFill (sheenGradient ((float) w, (float) h, 16.0f * s, 0x1a));
    g.fillEllipse (disc);

    auto rim = sheenGradient ((float) w, (float) h, 16.0f * s, 0x33);
    // Transparent in the middle, so the rim is light at the upper left, dark at the lower right
    // and fades out between them.
    rim.addColour (0.5, juce::Colour (0x00ffffff));
    g.setGradientFill (rim);
    // The inset of half the line's thickness keeps the rim's outer edge on the disc's edge.
    g.drawEllipse (disc.reduced (s), 2.0f * s);
}

//==============================================================================
void RatioSlider_LAF::buildKnobPaths (juce::Slider& slider, const float& r, const float& start, const float& end)
{
    const auto s = renderScale;
    const auto span = end - start;
    const auto cx = (float) slider.getWidth() / 2.0f;
    const auto cy = (float) slider.getHeight() / 2.0f;

    trackArc.clear();
    trackArc.startNewSubPath (pointOnCircle (cx, cy, r, start));
    // The track covers about 77 % of the travel and the tail starts at about 85 %, which leaves a
    // gap: on a span of 1.5 pi they meet the gap at about 1.15 pi and 1.27 pi after the start.
    trackArc.addCentredArc (cx, cy, r, r, 0.0f, start, start + span / 1.3f, false);
    trackOutline.clear();
    outlineStroke.createDashedStroke (trackOutline, trackArc, dotPattern, 2, {}, s);

    const auto tailStart = start + span / 1.18f;
    tailArc.clear();
    // Starting the subpath on the circle lets the arc, added with false, continue from there.
    tailArc.startNewSubPath (pointOnCircle (cx, cy, r, tailStart));
    tailArc.addCentredArc (cx, cy, r, r, 0.0f, tailStart, end, false);
    tailOutline.clear();
    tailStroke.createDashedStroke (tailOutline, tailArc, dotPattern, 2, {}, s);

    startDot = dotAt (pointOnCircle (cx, cy, r, start), 3.5f * s);
    endDot = dotAt (pointOnCircle (cx, cy, r, end), 3.5f * s);

    // From 3 o'clock (2.5 pi on the knob's travel) clockwise to the end angle.
    const auto bandStart = 2.5f * juce::MathConstants<float>::pi;
    // The band reaches 4 * s to either side of the track: with r = 36 at scale 1 it lies between
    // 32 and 40.
    const auto outer = r + 4.0f * s;
    const auto inner = r - 4.0f * s;
    clickBand.clear();
    clickBand.startNewSubPath (cx + inner, cy);
    clickBand.lineTo (cx + outer, cy);
    clickBand.addCentredArc (cx, cy, outer, outer, 0.0f, bandStart, end, false);
    clickBand.lineTo (pointOnCircle (cx, cy, inner, end));
    // The angles are swapped to run back along the inner edge, which makes the outline a closed
    // piece of a ring.
    clickBand.addCentredArc (cx, cy, inner, inner, 0.0f, end, bandStart, false);
    clickBand.closeSubPath();
}

void RatioSlider_LAF::paintKnob (juce::Graphics& g, juce::Slider& slider)
{
    // The end dot takes the pointer's colour here, while the start dot keeps the knob's.
    paintTrack (g, slider, &tailArc, &tailOutline, pointerColour);
}
