#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <initializer_list>

#include "controls/RoundedShapes.h"

/** Base look of every switch. It holds the size of one segment or knob, the shapes that the
    switches hit-test and draw, the hover area that the switch's mouse handlers write, the flags
    that the editor and the companion buttons set, and the bookkeeping of the cached images.

    The looks draw through drawLinearSlider and place the value range with getSliderLayout.
    Message thread, except the three atomic flags, which any thread may write; the writers ask
    for the repaint that shows them.
*/
class SwitchSlider_LAF : public juce::LookAndFeel_V4
{
public:
    SwitchSlider_LAF();
    ~SwitchSlider_LAF() override;

    /** Lays the look out for the switch's geometry (in editor pixels). Message thread. */
    virtual void setSwitchGeometry (const float& x, const float& y, const float& width, const float& height) = 0;

    /** Applies the last geometry again and asks for new images: the GUI scale changed.
        Message thread. */
    virtual void updateScale();

    /** The value range spans from the middle of the first segment to the middle of the last; no
        text box. Message thread. */
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    /** The opacity of a segment or knob: 0.85 while pressed, halved while the plug-in is off. */
    static float partOpacity (bool pressed, bool pluginOn);

    /** True when the pointer (as the GUI seams report it) lies within component's bounds,
        whether or not the component takes mouse clicks. Message thread. */
    static bool isPointerWithin (const juce::Component& component);

    /** Gives shape the area (its integer rectangle truncated), filled, with the corner radii
        top-left, top-right, bottom-right, bottom-left, and rebuilds its path. */
    static void layOutShape (RoundedCornersPath& shape, juce::Rectangle<float> area,
                             float topLeft, float topRight, float bottomRight, float bottomLeft);

    //==============================================================================
    /** Hit area under the pointer, written by the switch: 0 none, 1 leftArea, 2 rightArea,
        3 middleArea. */
    int hoverArea = 0;

    /** Size of one segment, or of the knob of a slider-like look, in editor pixels. */
    float partWidth = 30.0f;
    float partHalfWidth = 15.0f;
    float partHeight = 20.0f;
    float partHalfHeight = 10.0f;

    /** Its integer size is one segment's (the filter button takes it). */
    RoundedCornersPath partShape;
    /** The track of the channel and zoom looks. */
    RoundedCornersPath trackShape;
    /** The hit areas and shapes of the first, the middle (filter type only) and the last segment. */
    RoundedCornersPath leftArea;
    RoundedCornersPath middleArea;
    RoundedCornersPath rightArea;
    /** Kept at its defaults; nothing draws it. */
    RoundedCornersPath endShape;

    /** GUI scale of the last rendering. */
    float renderScale = 1.0f;

    /** GUI scale seen by the last setSwitchGeometry (-1: none yet). */
    float geometryScale = -1.0f;

    /** The geometry last given to setSwitchGeometry. */
    struct Geometry
    {
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    };
    Geometry switchGeometry;

    /** The images must be rendered before the next drawing. */
    std::atomic<bool> redraw { true };

    /** The plug-in is on: full opacity, otherwise half. Written by the editor's on/off dimming. */
    std::atomic<bool> pluginOn { true };

    /** The companion toggle (filter or look-ahead button) is on. */
    std::atomic<bool> active { false };

protected:
    /** Keeps the geometry for updateScale. */
    void storeGeometry (const float& x, const float& y, const float& width, const float& height);

    /** Asks for new images when the GUI scale changed since the last geometry. */
    void followScaleChange();

    /** Sets the segment or knob size and its halves, and partShape's integer size (truncated, never below 0). */
    void setPartSize (float width, float height);

    /** Draws image at half size with its left edge at x (editor pixels), at opacity.
        An invalid image or an empty clip draws nothing. */
    static void drawHalfSize (juce::Graphics&, const juce::Image& image, float x, float opacity);

    //==============================================================================
    // Shared by the segment looks.

    /** The geometry of a switch of `segments` equal segments, each width / segments - gap wide. */
    void setSegmentGeometry (const float& x, const float& y, const float& width, const float& height, int segments);

    /** Takes the GUI scale as renderScale and lays out the hit areas (left, middle when there are
        three segments, right) for the current segment size, one gap apart. */
    void layOutSegmentAreas (int segments);

    /** One segment's image, its left edge in editor pixels and its hit area's number. */
    struct SegmentImage
    {
        const juce::Image& image;
        float x;
        int area;
    };

    /** Draws the segments at half size: at 0.85 while pressed (the button down on the slider with
        the pointer inside it and over the segment's area), halved while the plug-in is off. */
    void drawSegments (juce::Graphics&, const juce::Slider&, std::initializer_list<SegmentImage>) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchSlider_LAF)
};
