#pragma once

#include <memory>

#include "controls/MySlider.h"
#include "controls/SwitchSlider_LAF.h"

/** A slider drawn as a switch with discrete positions. Its look lays out one hit area per
    position; a press and a release in the same area move the switch to that area's position, in
    one change gesture. Two positions here; the filter-type switch has three.

    The switch owns its look. The slide handlers below serve the switches that slide instead
    (LikeSwitchSlider and the channel-balance switch). Message thread only.
*/
class SwitchSlider : public MySlider
{
public:
    /** Takes ownership of look (not null) and installs it. */
    explicit SwitchSlider (SwitchSlider_LAF* look);
    ~SwitchSlider() override;

    //==============================================================================
    /** Lights the area under the pointer (the last area when it is in none). Message thread. */
    void mouseEnter (const juce::MouseEvent&) override;

    /** Follows the pointer from area to area. Message thread. */
    void mouseMove (const juce::MouseEvent&) override;

    /** Clears the hover. Message thread. */
    void mouseExit (const juce::MouseEvent&) override;

    /** Notes the area of a press without shift, ctrl or alt; the switch acts on release.
        Message thread. */
    void mouseDown (const juce::MouseEvent&) override;

    /** Lights the pressed area only while the pointer is in it. Message thread. */
    void mouseDrag (const juce::MouseEvent&) override;

    /** A release in the other area than the current position's, after a press in that same
        area, moves the switch there. Message thread. */
    void mouseUp (const juce::MouseEvent&) override;

    /** The wheel does nothing on a switch. Message thread. */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

    /** Nothing to re-anchor. Message thread. */
    void modifierKeysChanged (const juce::ModifierKeys&) override {}

    /** Notes the change; with valueBoxEnabled the value box shows the value. Message thread. */
    void valueChanged() override;

    /** Bounds truncated to integers; a changed GUI scale reaches the look first. Message thread. */
    void setBoundsScaled (const float& x, const float& y, const float& width, const float& height) override;

    /** Each kind passes its geometry to the look, sets its title font for the GUI scale and sets
        its bounds. Message thread. */
    virtual void setSwitchBounds (const float& x, const float& y, const float& width, const float& height) = 0;

    //==============================================================================
    /** A slide is under way (a press without ctrl, until the release). */
    bool dragging = false;

    /** The value box follows the value and shows while the pointer is over a sliding switch. */
    bool valueBoxEnabled = false;

    std::unique_ptr<SwitchSlider_LAF> look;

    /** The pointer is over the switch. */
    bool hovering = false;

    /** Area in which the current press began: 0 none, 1 first, 2 last, 3 middle. */
    int pressedArea = 0;

    /** A wheel movement opened a gesture that the pointer's exit or the next release closes. */
    bool wheelGestureOpen = false;

protected:
    /** The area containing the integer point p: 1 leftArea, 3 middleArea, 2 rightArea, 0 none. */
    int areaAt (juce::Point<int> p) const;

    /** Sets the hover area, repainting when it changes. */
    void setHoverArea (int area);

    /** Takes the area under p as the hover area when p is in one; true when that changed it. */
    bool followHover (juce::Point<int> p);

    /** Moves the switch to position, with the change inside one gesture of its own: the binding
        sees begin, value, end. */
    void changeTo (double position);

    /** Look geometry, title font and component bounds, in this order (integers truncated). */
    void placeSwitch (float x, float y, float lookWidth, float boundsWidth, float height, bool setTitleFont);

    //==============================================================================
    // The handlers of a switch that slides: ctrl-click resets, a horizontal drag moves the value
    // by sensitivity times the range per component width, the wheel by at least 0.01.
    void slideEnter();
    void slideExit();
    void slideDown (const juce::MouseEvent&);
    void slideDrag (const juce::MouseEvent&, float sensitivity);
    void slideUp();
    void slideWheel (const juce::MouseEvent&, const juce::MouseWheelDetails&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchSlider)
};

/** A continuous control drawn as a switch whose knob slides along a track: dragged
    horizontally, moved by the wheel, reset by a ctrl-click. Message thread only. */
class LikeSwitchSlider : public SwitchSlider
{
public:
    /** Takes ownership of look (not null) and installs it. */
    explicit LikeSwitchSlider (SwitchSlider_LAF* look);
    ~LikeSwitchSlider() override;

    /** Shows the value box when valueBoxEnabled. Message thread. */
    void mouseEnter (const juce::MouseEvent&) override;

    /** A sliding switch keeps no hover area. Message thread. */
    void mouseMove (const juce::MouseEvent&) override {}

    /** Hides the value box when valueBoxEnabled and closes an open wheel gesture. Message thread. */
    void mouseExit (const juce::MouseEvent&) override;

    /** Opens a gesture and starts a slide, or resets the value with ctrl; a double click does
        nothing. Message thread. */
    void mouseDown (const juce::MouseEvent&) override;

    /** Moves the value by dragSensitivity of the range per component width (a quarter of that
        with shift). Message thread. */
    void mouseDrag (const juce::MouseEvent&) override;

    /** Ends the slide and its gesture. Message thread. */
    void mouseUp (const juce::MouseEvent&) override;

    /** Moves the value by 0.15 of the travel per wheel unit, at least 0.01. Message thread. */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    /** Re-anchors a slide when shift or alt changes. Message thread. */
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    /** Fraction of the range that one component width of drag covers. */
    float dragSensitivity = 0.4f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LikeSwitchSlider)
};
