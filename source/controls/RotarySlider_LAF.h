#pragma once

#include "Rotary_LAF_interface.h"

/** Look of the accent knobs: a track arc with a dot at each end, a disc and a light pointer cap.

    One rebuild (when `redraw` is raised) renders everything that does not move into images at
    twice the display size, and the pointer cap into an image rotated at drawing time, so that an
    ordinary repaint only draws four images. The rebuild takes its geometry from the slider being
    painted; every knob sharing the look must have that slider's size. Message thread only.
*/
class RotarySlider_LAF : public Rotary_LAF_interface
{
public:
    RotarySlider_LAF() = default;

    /** Disc, track arc and dots. */
    juce::Colour knobColour { 0xffff6528 };

    /** Pointer cap (and the ratio look's end dot). */
    juce::Colour pointerColour { 0xffffffd2 };

    /** Draws the slider from the cached images, rebuilding them first when `redraw` is raised.
        x and y are ignored: the images cover the whole component. Message thread. */
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    /** The four rendered images, for tests and benchmarks: track, disc, pointer cap (2x) and the
        pointer's shadow (1x). Null before the first rebuild. */
    const juce::Image& getFixedLayer() const noexcept { return fixedLayer; }
    const juce::Image& getDiscLayer() const noexcept { return discLayer; }
    const juce::Image& getPointerLayer() const noexcept { return pointerLayer; }
    const juce::Image& getPointerShadowLayer() const noexcept { return pointerShadowLayer; }

protected:
    /** Builds the track paths for a travel of radius r from start to end (radians clockwise from
        12 o'clock) around the centre of slider. Called by the rebuild only. */
    virtual void buildKnobPaths (juce::Slider& slider, const float& radius, const float& startAngle,
                                 const float& endAngle);

    /** Paints the track, its dots and their shadows into g, a context on the 2x fixed layer.
        Called by the rebuild only. */
    virtual void paintKnob (juce::Graphics& g, juce::Slider& slider);

    /** The light-to-dark diagonal sheen over an image of twice W x H, with alpha a, inset by
        distance c at both ends. */
    static juce::ColourGradient sheenGradient (float width, float height, float c, juce::uint8 a);

    /** Paints the track into g (the 2x fixed layer): the shadows of the dots, the outline and, when
        given, the tail's dotted outline; the accent arc and the green tail with their sheen; the
        start dot in the knob colour and the end dot in endDotColour. */
    void paintTrack (juce::Graphics& g, juce::Slider& slider, const juce::Path* tail, const juce::Path* tailDots,
                     juce::Colour endDotColour) const;

    juce::Path trackArc;
    juce::Path trackOutline;
    juce::Path startDot;
    juce::Path endDot;
    juce::PathStrokeType outlineStroke { 1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    juce::Path pointerShape;

    /** Dash and gap of the ratio look's dotted outlines, in display pixels at every scale. */
    const float dotPattern[2] { 1.0f, 2.5f };

    juce::Image fixedLayer;
    juce::Image discLayer;
    juce::Image pointerLayer;
    juce::Image pointerShadowLayer;

private:
    void dropTrackShadow (juce::Graphics& g, const juce::Path& path) const;
    void buildPointerShape (float centre, float f);
    void renderKnobImages (juce::Slider& slider);
    void paintDisc (juce::Graphics& g, int width, int height) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotarySlider_LAF)
};

/** Look of the ratio knob: as the accent knob, with a dotted arc over the finite ratios, a green
    arc over the last part of the travel and the click band that the ratio knob's press tests.
    Message thread only. */
class RatioSlider_LAF : public RotarySlider_LAF
{
public:
    RatioSlider_LAF() = default;

    /** Ring 8s wide on the arc's circle from 3 o'clock clockwise to the end angle, in the
        knob's coordinates; empty before the first rebuild. */
    const juce::Path& getClickBand() const noexcept { return clickBand; }

protected:
    void buildKnobPaths (juce::Slider& slider, const float& radius, const float& startAngle,
                         const float& endAngle) override;
    void paintKnob (juce::Graphics& g, juce::Slider& slider) override;

    juce::Path tailArc;
    juce::Path tailOutline;
    juce::PathStrokeType tailStroke { 1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    juce::Path clickBand;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RatioSlider_LAF)
};
