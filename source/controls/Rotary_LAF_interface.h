#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Base of the knob and fader looks: they render their images at twice the display size and
    re-render them only when `redraw` is raised (at construction and by setScale).

    The owner (the editor's layout, or a master knob laying itself out) hands its own GUI scale to
    setScale; the rebuilds render with that scale from then on, so two editors of different sizes
    never render each other's images. Until the owner gives one, they render with the GUI scale.
    Message thread only.
*/
class Rotary_LAF_interface : public juce::LookAndFeel_V4
{
public:
    Rotary_LAF_interface() = default;

    /** Paths and images must be rebuilt at the next drawing. */
    bool redraw = true;

    /** The value last given to setScale: the GUI scale the next rebuild renders with. */
    float scale = 1.0f;

    /** The scale of the last rebuild; every size of the rendered images is a multiple of it. */
    float renderScale = 1.0f;

    /** Opacity factor of the drawing, written by the editor's on/off dimming (1.0 on, 0.5 off). */
    float alpha = 1.0f;

    /** Takes the GUI scale the owner laid out with and raises `redraw`. Message thread. */
    virtual void setScale (const float& newScale);

    /** The scale the next rebuild renders with: the one given to setScale, or the GUI scale while
        none was given. */
    float getScaleForRebuild() const noexcept;

    /** True when s can be rendered with: a finite scale of at least one editor pixel in 446.
        A scale of 0 would make dash lengths 0, and dashing a stroke with them never ends. */
    static bool isRenderableScale (float s) noexcept;

private:
    bool scaleGiven = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Rotary_LAF_interface)
};
