/*
 * Paints switches whose knob slides over a track, from images rendered at double size. When redraw
 * is set, a paint first sizes the knob from the slider and the GUI scale (takeKnobSize) and
 * renders track, knob and, for the half-width knobs, a mask; it then draws them at the slider
 * position, whose range getSliderLayout sets. Three looks share renderHalfWidthKnob and
 * drawBarredSlide and differ in icon, text and opacities, while the zoom look has a narrower knob,
 * no bar and its own rendering. Rendering must precede drawing, which uses the sizes it stores.
 */
#include "controls/SlideSwitchLooks.h"

#include "controls/GuiScale.h"
#include "controls/SwitchKinds.h"
#include "processor/Constants.h"

#include <cmath>

namespace
{
    // The track, and the knob's shadow under a translucent knob.
    const juce::Colour trackColour { 0xff181818 };

    RoundedCornersPath makeShape (juce::Rectangle<float> area, float topLeft, float topRight,
                                  float bottomRight, float bottomLeft)
    {
        RoundedCornersPath shape;
        SwitchSlider_LAF::layOutShape (shape, area, topLeft, topRight, bottomRight, bottomLeft);
        return shape;
    }
}

//==============================================================================
SlidingSwitch_LAF::SlidingSwitch_LAF (float divisor) : travelDivisor (divisor) {}

SlidingSwitch_LAF::~SlidingSwitch_LAF() = default;

void SlidingSwitch_LAF::setSwitchGeometry (const float& x, const float& y, const float& width, const float& height)
{
    storeGeometry (x, y, width, height);
    followScaleChange();
}

juce::Slider::SliderLayout SlidingSwitch_LAF::getSliderLayout (juce::Slider& slider)
{
    const auto w = (float) slider.getWidth();
    // The slider position is the knob's centre, so the travel stops half a knob short of each end:
    // with w = 40 and a divisor of 4 it runs from 10 to 30 under a knob of about 20. The divisor
    // must therefore be twice the one given to takeKnobSize (4 with 2, 10 with 5).
    const auto start = w / travelDivisor;

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { juce::roundToInt (start), 0, juce::roundToInt (w - 2.0f * start), slider.getHeight() };
    return layout;
}

void SlidingSwitch_LAF::takeKnobSize (const juce::Slider& slider, float knobDivisor)
{
    setPartSize ((float) slider.getWidth() / knobDivisor - getGuiScale().gap, (float) slider.getHeight());
    renderScale = getGuiScale().scale;
}

juce::Image SlidingSwitch_LAF::renderShape (int width, int height, const RoundedCornersPath& shape, juce::Colour colour,
                                            bool glossy, const std::function<void (juce::Graphics&)>& icon)
{
    // An image needs at least one pixel each way, so a collapsed switch gets a null image instead.
    if (width <= 0 || height <= 0)
        return {};

    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.setColour (colour);
    shape.draw (g, glossy, glossy);

    if (icon != nullptr)
    {
        g.setColour (darkColour);
        icon (g);
    }

    return image;
}

void SlidingSwitch_LAF::renderHalfWidthKnob (const juce::Slider& slider, juce::Image& knob, juce::Image& mask,
                                             juce::Image& track, const std::function<void (juce::Graphics&)>& icon)
{
    takeKnobSize (slider, 2.0f);

    const auto s = renderScale;
    const auto w = (float) slider.getWidth();
    const auto h = (float) slider.getHeight();
    const auto pw = partWidth;
    const auto ph = partHeight;
    // Rounded up to a whole number so that the image has an even width with the knob at its
    // middle: w = 41 and a gap of 1 give a half width of 19.5, an image of 40 pixels and a box
    // from 0.5 to 39.5.
    const auto halfImageWidth = std::ceil (w * 0.5f - getGuiScale().gap);

    track = renderShape ((int) (2.0f * w), (int) (2.0f * h),
                         makeShape ({ 0.0f, 0.0f, 2.0f * w, 2.0f * h }, 4.0f * s, 4.0f * s, 4.0f * s, 4.0f * s),
                         trackColour, false);

    // A switch too narrow for a knob gets none (and no mask): there is nothing to draw it in.
    if (pw <= 0.0f || halfImageWidth <= 0.0f || h <= 0.0f)
    {
        knob = mask = {};
        return;
    }

    const auto knobBox = makeShape ({ halfImageWidth - pw, 0.0f, 2.0f * pw, 2.0f * ph }, 4.0f * s, 4.0f * s, 4.0f * s, 4.0f * s);
    const auto imageWidth = (int) (2.0f * halfImageWidth);
    const auto imageHeight = (int) (2.0f * h);

    knob = renderShape (imageWidth, imageHeight, knobBox, lightColour, true, icon);
    // Same box as the knob, in the track's colour: laid under a translucent knob, it keeps the bar
    // from showing through.
    mask = renderShape (imageWidth, imageHeight, knobBox, trackColour, true);
}

void SlidingSwitch_LAF::drawBarredSlide (juce::Graphics& g, const juce::Slider& slider, float position,
                                         const juce::Image& knob, const juce::Image& mask, const juce::Image& track,
                                         Opacities opacities) const
{
    const auto knobX = position - partHalfWidth;

    drawHalfSize (g, track, 0.0f, opacities.track);

    // The bar ends at the knob's centre and the mask hides the part under the knob, so the order
    // bar, mask, knob matters. At a value of 0 or less, neither bar nor mask is drawn.
    if (slider.getValue() > 0.0)
    {
        g.setColour (accentColour);
        g.setOpacity (opacities.bar);
        g.fillRoundedRectangle (0.0f, 0.0f, position, partHeight, 2.0f * renderScale);
        drawHalfSize (g, mask, knobX, 1.0f);
    }

    drawHalfSize (g, knob, knobX, opacities.knob);
}

//==============================================================================
SwitchHold_LAF::SwitchHold_LAF() : SlidingSwitch_LAF (4.0f) {}

// The images go before the base's shapes and flags.
SwitchHold_LAF::~SwitchHold_LAF() = default;

SlidingSwitch_LAF::Opacities SwitchHold_LAF::opacities (bool pressed, bool isPluginOn) noexcept
{
    // The second value drops to 0.85 for a press only while the plug-in is on; when off it stays
    // at 0.5, pressed or not.
    return { isPluginOn ? 1.0f : 0.5f,
             isPluginOn ? (pressed ? 0.85f : 1.0f) : 0.5f,
             partOpacity (pressed, isPluginOn) };
}

void SwitchHold_LAF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float sliderPos, float, float,
                                       juce::Slider::SliderStyle, juce::Slider& slider)
{
    if (redraw.exchange (false))
    {
        // A padlock: the body below the centre, the open shackle over it.
        renderHalfWidthKnob (slider, knobImage, maskImage, trackImage, [this] (juce::Graphics& gi)
                             {
            // Runs inside renderHalfWidthKnob, after takeKnobSize, so these are the new sizes. A
            // full display size is half of the doubled size, which puts (pw, ph) at the knob's
            // centre in the image, give or take the rounding of its width.
            const auto s = renderScale;
            const auto pw = partWidth;
            const auto ph = partHeight;

            gi.fillRect (juce::Rectangle<float> (pw - 7.0f * s, ph + s, 14.0f * s, 10.0f * s));

            juce::Path shackle;
            // The legs end 2 * s below the centre while the body starts at s, so they overlap and
            // no gap shows.
            shackle.startNewSubPath (pw - 4.0f * s, ph + 2.0f * s);
            shackle.lineTo (pw - 4.0f * s, ph - 6.0f * s);
            shackle.lineTo (pw + 4.0f * s, ph - 6.0f * s);
            shackle.lineTo (pw + 4.0f * s, ph + 2.0f * s);
            gi.strokePath (shackle.createPathWithRoundedCorners (4.0f * s),
                           juce::PathStrokeType (2.4f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)); });
    }

    drawBarredSlide (g, slider, sliderPos, knobImage, maskImage, trackImage,
                     opacities (slider.isMouseButtonDown(), pluginOn));
}

//==============================================================================
SwitchLAH_LAF::SwitchLAH_LAF() : SlidingSwitch_LAF (4.0f) {}

SwitchLAH_LAF::~SwitchLAH_LAF() = default;

SlidingSwitch_LAF::Opacities SwitchLAH_LAF::opacities (bool pressed, bool isActive, bool isPluginOn) noexcept
{
    // The two dimmings multiply: inactive with the plug-in off gives 0.25, and a press takes the
    // last two values down to 0.2125.
    const auto e = (isActive ? 1.0f : 0.5f) * (isPluginOn ? 1.0f : 0.5f);
    const auto d = pressed ? 0.85f : 1.0f;
    return { e, e * d, e * d };
}

void SwitchLAH_LAF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float sliderPos, float, float,
                                      juce::Slider::SliderStyle, juce::Slider& slider)
{
    if (redraw.exchange (false))
    {
        renderHalfWidthKnob (slider, knobImage, maskImage, trackImage, {});

        // The mouse is down on the look-ahead button over the switch, not on the switch: the
        // switch's own pressed flag tells.
        auto* lookAhead = dynamic_cast<SwitchLookAH*> (&slider);
        // Points into the slider and is looked up at a rebuild only, so drawing a different slider
        // needs redraw raised first. For another slider type it is null and the knob is not shown
        // pressed.
        pressedFlag = lookAhead != nullptr ? &lookAhead->pressed : nullptr;
    }

    const auto pressed = pressedFlag != nullptr && *pressedFlag;
    drawBarredSlide (g, slider, sliderPos, knobImage, maskImage, trackImage, opacities (pressed, active, pluginOn));
}

//==============================================================================
SwitchMonitorSpeed_LAF::SwitchMonitorSpeed_LAF() : SlidingSwitch_LAF (4.0f) {}

SwitchMonitorSpeed_LAF::~SwitchMonitorSpeed_LAF() = default;

juce::String SwitchMonitorSpeed_LAF::valueText (double value)
{
    return juce::String (value, 0);
}

void SwitchMonitorSpeed_LAF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float sliderPos, float, float,
                                               juce::Slider::SliderStyle, juce::Slider& slider)
{
    if (redraw.exchange (false))
        renderHalfWidthKnob (slider, knobImage, maskImage, trackImage, {});

    const auto opacity = SwitchHold_LAF::opacities (slider.isMouseButtonDown(), pluginOn);
    drawBarredSlide (g, slider, sliderPos, knobImage, maskImage, trackImage, opacity);

    if (! knobImage.isValid())
        return;

    // The context's own font, only its height set.
    g.setColour (darkColour);
    g.setOpacity (opacity.knob);
    g.setFont (g.getCurrentFont().withHeight (12.0f * renderScale));
    // Drawn on each paint rather than kept in the knob image, because the text follows the value;
    // its box moves with the knob.
    g.drawText (valueText (slider.getValue()), partShape.hitArea.toFloat().translated (sliderPos - partHalfWidth, 0.0f),
                juce::Justification::centred, true);
}

//==============================================================================
SwitchZoom_LAF::SwitchZoom_LAF() : SlidingSwitch_LAF (10.0f) {}

SwitchZoom_LAF::~SwitchZoom_LAF() = default;

SlidingSwitch_LAF::Opacities SwitchZoom_LAF::opacities (bool pressed, bool isPluginOn) noexcept
{
    const auto o = isPluginOn ? 1.0f : 0.5f;
    return { o, o, partOpacity (pressed, isPluginOn) };
}

void SwitchZoom_LAF::renderImages (const juce::Slider& slider)
{
    takeKnobSize (slider, 5.0f);

    const auto s = renderScale;
    const auto gap = getGuiScale().gap;
    const auto w = (float) slider.getWidth();
    const auto h = (float) slider.getHeight();
    // A switch narrower than five gaps would give a negative width; the shapes then get 0 and the
    // knob image is dropped below.
    const auto pw = juce::jmax (0.0f, partWidth);
    const auto trackWidth = juce::jmax (0.0f, w - gap);

    // Rounded on the right only: the zoom label adjoins on the left.
    layOutShape (partShape, { 0.0f, 0.0f, pw, partHeight }, 0.0f, 2.0f * s, 2.0f * s, 0.0f);
    layOutShape (trackShape, { 0.0f, 0.0f, trackWidth, h }, 0.0f, 2.0f * s, 2.0f * s, 0.0f);

    // The image spans the full width but the shape stops a gap short, leaving a transparent strip
    // at the right.
    trackImage = trackWidth > 0.0f
                     ? renderShape ((int) (2.0f * w), (int) (2.0f * h),
                                    makeShape ({ 0.0f, 0.0f, 2.0f * trackWidth, 2.0f * h }, 0.0f, 4.0f * s, 4.0f * s, 0.0f),
                                    trackColour, false)
                     : juce::Image();

    // Wider than the knob, which sits at the left of the image: w = 100 and a gap of 2 give 96
    // pixels with a box of 36.
    const auto imageWidth = (int) (2.0f * std::ceil (w * 0.5f - gap));

    if (pw <= 0.0f || imageWidth <= 0)
    {
        knobImage = {};
        return;
    }

    // A magnifier: a ring above the centre with a handle down to the left.
    knobImage = renderShape (imageWidth, (int) (2.0f * h),
                             makeShape ({ 0.0f, 0.0f, 2.0f * pw, 2.0f * h }, 0.0f, 4.0f * s, 4.0f * s, 0.0f),
                             lightColour, true, [this] (juce::Graphics& gi)
                             {
        const auto s2 = renderScale;

        juce::Path magnifier;
        // Offsets are display sizes, doubled for the image. The ring starts at the knob's centre
        // and has a radius of 6 * s2; the handle's upper end is about 4.8 * s2 from the ring's
        // centre, so the two strokes join.
        magnifier.addEllipse (2.0f * partHalfWidth, 2.0f * (partHalfHeight - 4.0f * s2), 12.0f * s2, 12.0f * s2);
        magnifier.startNewSubPath (2.0f * (partHalfWidth - 5.0f * s2), 2.0f * (partHalfHeight + 5.0f * s2));
        magnifier.lineTo (2.0f * (partHalfWidth + s2), 2.0f * (partHalfHeight + 0.35f * s2));

        juce::Path outline;
        juce::PathStrokeType (2.4f * s2).createStrokedPath (outline, magnifier);
        gi.fillPath (outline); });
}

void SwitchZoom_LAF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float sliderPos, float, float,
                                       juce::Slider::SliderStyle, juce::Slider& slider)
{
    if (redraw.exchange (false))
        renderImages (slider);

    const auto opacity = opacities (slider.isMouseButtonDown(), pluginOn);
    drawHalfSize (g, trackImage, 0.0f, opacity.track);
    // The image's left edge is also the knob's, so moving it back by half a knob centres the knob
    // on sliderPos.
    drawHalfSize (g, knobImage, sliderPos - partHalfWidth, opacity.knob);
}
