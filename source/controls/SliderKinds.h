#pragma once

#include "controls/MasterSlider_LAF.h"
#include "controls/MySlider.h"
#include "controls/RotarySlider_LAF.h"

/*  The knobs and faders of the editor. Each kind keeps MySlider's value box, labels, gesture
    callbacks, double-click test, wheel and fine-mode re-anchoring, and adds its own press, drag
    and release. Knobs move by 0.004 of their travel per pixel of vertical drag (250 pixels for
    the whole travel, 250 / fineDragFactor with shift); faders by 48 value units per component
    height. Every handler runs on the message thread.
*/

/** What the three knobs share: a press that resets (ctrl) or anchors a vertical drag, the drag,
    the release, and presses taken only inside the knob's circle. */
class KnobSlider : public MySlider
{
public:
    KnobSlider() = default;

    /** Opens a gesture and either resets the value (ctrl) or anchors a drag; a double-click press
        does nothing. Message thread. */
    void mouseDown (const juce::MouseEvent&) override;

    /** Moves the value by the vertical distance from the anchor. Message thread. */
    void mouseDrag (const juce::MouseEvent&) override;

    /** Ends the press and its gesture. Message thread. */
    void mouseUp (const juce::MouseEvent&) override;

    /** Only the knob's circle takes presses. Message thread. */
    bool hitTest (int x, int y) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobSlider)
};

/** A knob drawn by a shared accent look: threshold, knee, attack, release, side-chain frequency,
    diode style and mix. */
class RotarySlider : public KnobSlider
{
public:
    /** Installs look (shared, not owned; it must outlive the slider). */
    explicit RotarySlider (RotarySlider_LAF* lookToUse);
    ~RotarySlider() override;

    /** Updates the fonts when the GUI scale changed, then sets the bounds (truncated). */
    void setBoundsScaled (const float& x, const float& y, const float& width, const float& height) override;

    /** The shared look (not owned). */
    RotarySlider_LAF* look;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotarySlider)
};

/** The ratio knob: a drag coming from the finite ratios stops at the infinite ratio (control value
    8) unless alt is held; a press on the look's click band jumps to the pressed angle and reverses
    the drag that follows; the "∞" label beside the knob sets the infinite ratio. */
class RatioSlider : public KnobSlider
{
public:
    /** The control value of the infinite ratio. */
    static constexpr float infiniteRatioValue = 8.0f;

    /** Installs look (shared, not owned; it must outlive the slider). The editor adds
        infinityLabel to its own tree. */
    explicit RatioSlider (RatioSlider_LAF* lookToUse);
    ~RatioSlider() override;

    /** As the other knobs; a press on the look's click band first jumps to the pressed angle and
        reverses the drag that follows. Message thread. */
    void mouseDown (const juce::MouseEvent&) override;

    /** As the other knobs, stopping at the infinite ratio. Message thread. */
    void mouseDrag (const juce::MouseEvent&) override;

    /** Ends the press and its gesture and restores the drag direction. Message thread. */
    void mouseUp (const juce::MouseEvent&) override;

    /** MySlider's exit, then the drag direction is restored. Message thread. */
    void mouseExit (const juce::MouseEvent&) override;

    /** Also gives the "∞" label the alpha. */
    void setLabelsAlpha (const float& alpha) override;

    /** Updates the fonts when the GUI scale changed, sets the bounds (truncated) and places the
        "∞" label at the knob's right edge. */
    void setBoundsScaled (const float& x, const float& y, const float& width, const float& height) override;

    /** Width in pixels of the "∞" label at GUI scale s: the glyph is drawn wider at small scales. */
    static float infinityLabelWidthFactor (float s);

    /** The shared look (not owned); its click band is tested by presses. */
    RatioSlider_LAF* look;

    /** "∞": a click sets the infinite ratio in one gesture. The editor adds and places it. */
    SliderValueLabel infinityLabel;

    /** -1 from a press on the click band until the release or the pointer's exit, else 1. */
    float dragDirection = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RatioSlider)
};

/** The master gain knob, with a look of its own. */
class MasterSlider : public KnobSlider
{
public:
    MasterSlider();
    ~MasterSlider() override;

    /** Hands the GUI scale to the look, sets the bounds (truncated) and the fonts, on every call. */
    void setBoundsScaled (const float& x, const float& y, const float& width, const float& height) override;

    /** The knob's own look. */
    MasterSlider_LAF look;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterSlider)
};

/** The input and output faders. */
class LinearSlider : public MySlider
{
public:
    /** Installs look (the faders' shared look, not owned; it must outlive the slider). */
    explicit LinearSlider (Rotary_LAF_interface* lookToUse);
    ~LinearSlider() override;

    /** Opens a gesture and either resets the value (ctrl) or starts dragging; a double-click press
        does nothing. Message thread. */
    void mouseDown (const juce::MouseEvent&) override;

    /** Moves the value by 48 units per component height from the anchor. Message thread. */
    void mouseDrag (const juce::MouseEvent&) override;

    /** Ends the press and its gesture. Message thread. */
    void mouseUp (const juce::MouseEvent&) override;

    /** Sets the bounds (truncated) and the title font, on every call. */
    void setBoundsScaled (const float& x, const float& y, const float& width, const float& height) override;

    /** A press without ctrl is dragging the fader. */
    bool dragging = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinearSlider)
};
